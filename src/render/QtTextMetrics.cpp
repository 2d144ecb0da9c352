#include "render/QtTextMetrics.h"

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
  return faces_.emplace(FontHeight, tFace{font, QFontMetrics(font)}).first->second;
}

int32_t TQtTextMetrics::TextWidth(QStringView Text, int32_t FontHeight) const {
  return Face(FontHeight).Metrics.horizontalAdvance(DrawableText(Text));
}

int32_t TQtTextMetrics::TextHeight(QStringView, int32_t FontHeight) const {
  return Face(FontHeight).Metrics.height();
}
