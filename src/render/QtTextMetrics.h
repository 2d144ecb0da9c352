// TQtTextMetrics: the measuring of the diagram font with Qt, for the layout (through
// ITextMetrics) and for the replay, which draws with exactly the fonts measured here.
//
// A font Height is negative as the canvas gives it: -18 is a character height of 18
// pixels, which Qt calls the pixel size. Glyph advances are hinted to whole pixels and
// kerning is off, so a text is as wide as the sum of its characters, as on the classic
// canvas the layout counts with ("M" of Liberation Mono, the stand-in for "Courier New",
// is 11 pixels wide at 18). Needs a QGuiApplication. An object serves one thread at a time:
// Qt's font objects are reentrant, not thread-safe, and faces are made as heights are met.
#pragma once

#include "view/TCanvas.h"

#include <QFont>
#include <QFontMetrics>
#include <QString>
#include <array>
#include <unordered_map>

inline constexpr const char* DiagramFontFamily = "Courier New";

// Text as measured and drawn: a control character (a tab above all) takes the cell of a
// blank, as the layout counts it, where Qt would jump to a tab stop or draw nothing. Shares
// the characters when there is nothing to replace.
QString DrawableText(QStringView Text);

class TQtTextMetrics final : public ITextMetrics {
 public:
  explicit TQtTextMetrics(const QString& Family = QString::fromLatin1(DiagramFontFamily));
  const QString& Family() const { return family_; }

  int32_t TextWidth(QStringView Text, int32_t FontHeight) const override;
  int32_t TextHeight(QStringView Text, int32_t FontHeight) const override;

  // The font and the distance from a text's top to its base line at a font Height.
  const QFont& Font(int32_t FontHeight) const { return Face(FontHeight).Font; }
  int32_t Ascent(int32_t FontHeight) const { return Face(FontHeight).Metrics.ascent(); }

 private:
  struct tFace {
    QFont Font;
    QFontMetrics Metrics;
    // A fixed-pitch face measures Latin-1 text as the sum of its characters' advances,
    // taken once each: shaping every text anew is most of a layout's time.
    bool FixedPitch = false;
    mutable std::array<int16_t, 256> Advances;
  };
  const tFace& Face(int32_t FontHeight) const;

  QString family_;
  // One face per Height met; a diagram uses two or three.
  mutable std::unordered_map<int32_t, tFace> faces_;
};
