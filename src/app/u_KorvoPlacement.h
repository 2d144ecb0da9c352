// u_KorvoPlacement: the main window as the placement of UtilitiesDx sees it, so that the
// placement rules stay apart from the widget and testable without one.
//
// The window is laid out in Qt's logical pixels, which Qt already scales to the screen: the
// window, its monitors and "Forms.ini" all count 96 of them per inch, so a stored size is
// used as it stands and nothing is scaled twice.
#pragma once

#include "settings/UtilitiesDx.h"

class TfrmKorvo;

constexpr int32_t LogicalPixelsPerInch = 96;

class TKorvoPlacement final : public IPlacementWindow {
 public:
  explicit TKorvoPlacement(TfrmKorvo& Form) : form_(Form) {}

  QString Name() const override;
  int32_t PixelsPerInch() const override { return LogicalPixelsPerInch; }
  int32_t CurrentPPI() const override { return LogicalPixelsPerInch; }
  QString StyleName() const override;
  void SetStyleName(const QString& Style) override;
  TColor Color() const override;
  void SetColor(TColor Color) override;
  QString FontName() const override;
  void SetFontName(const QString& Name) override;
  TColor FontColor() const override;
  void SetFontColor(TColor Color) override;
  int32_t FontHeight() const override;
  void SetFontHeight(int32_t Height) override;
  tWindowBounds Bounds() const override;
  void SetBounds(const tWindowBounds& Bounds) override;
  bool Maximized() const override;
  void SetMaximized(bool Maximized) override;
  // Qt keeps a position it is given; there is no other mode to leave.
  void SetPositionDesigned() override {}
  void SetDrawingSuspended(bool Suspended) override;
  tMonitorInfo MonitorNearest(const TRect& Rect) const override;
  // Logical pixels need no scaling of controls and fonts.
  void ScaleForPPI(int32_t) override {}

 private:
  TfrmKorvo& form_;
};
