// UtilitiesDx: the program's identity (its name, its folder, the user's data folder) and
// the placement of a window between runs: scaling base, style, colours, font, bounds and
// the maximised state, one section per window in DataDir + "Forms.ini".
//
// The placement works on IPlacementWindow rather than on a widget, so that its rules (the
// keys and their forms, the rescaling by pixels per inch, the fit into the monitor, the top
// edge of at least 10) hold for any window and can be checked without one. Colours are
// 32-bit $BBGGRR values; system colours keep their top byte ($FF00000F is clBtnFace).
#pragma once

#include "model/uGlobalData.h"
#include "settings/MemIniFile.h"  // EFCreateError

#include <QString>
#include <cstdint>

using TColor = int32_t;
constexpr TColor clBtnFace = TColor(0xFF00000F);

extern QString AppName;
extern QString ExeDir;   // the program's folder, ending with "/"
extern QString DataDir;  // <GenericDataLocation>/Kellerwerk/<AppName>/

// Sets the three globals and creates DataDir with its parents; false when DataDir could not
// be created (the settings then keep their defaults and saving them reports the file error).
// Needs the application object for ExeDir.
bool SetAppIdentity(const QString& Name);

struct tWindowBounds {
  int32_t Left = 0, Top = 0, Width = 0, Height = 0;
  friend bool operator==(const tWindowBounds&, const tWindowBounds&) = default;
};

struct tMonitorInfo {
  TRect Bounds;
  int32_t PixelsPerInch = 96;
};

// What the placement reads from and applies to a window.
class IPlacementWindow {
 public:
  virtual ~IPlacementWindow() = default;
  virtual QString Name() const = 0;           // the component name, the window's section
  virtual int32_t PixelsPerInch() const = 0;  // the scaling base the window is laid out for
  virtual int32_t CurrentPPI() const = 0;     // of the monitor the window is on now
  virtual QString StyleName() const = 0;
  virtual void SetStyleName(const QString& Style) = 0;
  virtual TColor Color() const = 0;
  virtual void SetColor(TColor Color) = 0;
  virtual QString FontName() const = 0;
  virtual void SetFontName(const QString& Name) = 0;
  virtual TColor FontColor() const = 0;
  virtual void SetFontColor(TColor Color) = 0;
  virtual int32_t FontHeight() const = 0;  // negative: a character height in pixels
  virtual void SetFontHeight(int32_t Height) = 0;
  virtual tWindowBounds Bounds() const = 0;  // also while maximised: the maximised bounds
  virtual void SetBounds(const tWindowBounds& Bounds) = 0;
  virtual bool Maximized() const = 0;
  virtual void SetMaximized(bool Maximized) = 0;  // false: the normal state
  virtual void SetPositionDesigned() = 0;         // stored edges are used unchanged
  virtual void SetDrawingSuspended(bool Suspended) = 0;
  virtual tMonitorInfo MonitorNearest(const TRect& Rect) const = 0;
  virtual void ScaleForPPI(int32_t PixelsPerInch) = 0;  // controls and fonts
};

// Applies the window's section of "Forms.ini"; a missing file or section keeps every value.
void LoadFormPlacement(IPlacementWindow& Form);
// Writes the window's section; raises EFCreateError when the file cannot be written (the
// old file stays as it was).
void SaveFormPlacement(IPlacementWindow& Form);
