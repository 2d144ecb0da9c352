#include "render/QtTextMetrics.h"

#include <QFontInfo>

#include <algorithm>
#include <cstdlib>

static bool IsControl(QChar C) { return C.unicode() < 0x20 || C.unicode() == 0x7F; }

QString DrawableText(QStringView Text) {
  if (std::none_of(Text.begin(), Text.end(), IsControl))
    return QString::fromRawData(Text.data(), Text.size());
  QString out = Text.toString();
  std::replace_if(out.begin(), out.end(), IsControl, QChar(u' '));
  return out;
}

TQtTextMetrics::TQtTextMetrics(const QString& Family) : family_(Family) {}

const TQtTextMetrics::tFace& TQtTextMetrics::Face(int32_t FontHeight) const {
  auto it = faces_.find(FontHeight);
  if (it != faces_.end()) return it->second;
  QFont font(family_);
  // A positive Height (a cell height, only from a hand-edited setting) is taken as the
  // character height of the same magnitude; 0 is the smallest size.
  font.setPixelSize(std::max(1, std::abs(std::clamp(FontHeight, -32767, 32767))));
  font.setStyleHint(QFont::TypeWriter);
  font.setHintingPreference(QFont::PreferFullHinting);
  font.setKerning(false);
  tFace face{font, QFontMetrics(font), QFontInfo(font).fixedPitch(), {}};
  face.Advances.fill(-1);
  return faces_.emplace(FontHeight, std::move(face)).first->second;
}

int32_t TQtTextMetrics::TextWidth(QStringView Text, int32_t FontHeight) const {
  const tFace& face = Face(FontHeight);
  if (face.FixedPitch) {
    int32_t width = 0;
    bool simple = true;
    for (QChar c : Text) {
      const char16_t u = c.unicode();
      // Beyond Latin-1, and the soft hyphen, shaping may differ from the sum.
      if (u >= 256 || u == 0xAD) {
        simple = false;
        break;
      }
      int16_t& advance = face.Advances[u];
      if (advance < 0)
        advance = int16_t(face.Metrics.horizontalAdvance(IsControl(c) ? QChar(u' ') : c));
      width += advance;
    }
    if (simple) return width;
  }
  return face.Metrics.horizontalAdvance(DrawableText(Text));
}

int32_t TQtTextMetrics::TextHeight(QStringView, int32_t FontHeight) const {
  return Face(FontHeight).Metrics.height();
}
