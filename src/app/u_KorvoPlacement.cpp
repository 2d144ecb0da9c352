/*
 * Passes each question and setting of the placement code straight to the main window, keeping no
 * state of its own beyond the reference to it. Colour, font name and font height live in the
 * window's own fields; bounds, state and style come from Qt. A stored window can thus be read and
 * put back through one interface.
 */
#include "app/u_KorvoPlacement.h"

#include "app/u_Korvo.h"

#include <QApplication>
#include <QScreen>
#include <QStyle>
#include <QStyleFactory>

QString TKorvoPlacement::Name() const { return form_.objectName(); }

QString TKorvoPlacement::StyleName() const { return QApplication::style()->name(); }

void TKorvoPlacement::SetStyleName(const QString& Style) {
  if (Style.compare(StyleName(), Qt::CaseInsensitive) == 0) return;
  // A style of another machine or platform is not there to switch to.
  if (QStyleFactory::keys().contains(Style, Qt::CaseInsensitive)) QApplication::setStyle(Style);
}

TColor TKorvoPlacement::Color() const { return form_.color_; }

void TKorvoPlacement::SetColor(TColor Color) {
  form_.color_ = Color;
  form_.applyColor();
}

QString TKorvoPlacement::FontName() const { return form_.fontName_; }
// The font setters just store: ParseStarting reads these fields for its next notice, whereas a
// colour has to be pushed into the palette by applyColor.
void TKorvoPlacement::SetFontName(const QString& Name) { form_.fontName_ = Name; }
TColor TKorvoPlacement::FontColor() const { return form_.fontColor_; }
void TKorvoPlacement::SetFontColor(TColor Color) { form_.fontColor_ = Color; }
int32_t TKorvoPlacement::FontHeight() const { return form_.fontHeight_; }
void TKorvoPlacement::SetFontHeight(int32_t Height) { form_.fontHeight_ = Height; }

tWindowBounds TKorvoPlacement::Bounds() const {
  const QRect g = form_.geometry();
  return tWindowBounds{g.x(), g.y(), g.width(), g.height()};
}

void TKorvoPlacement::SetBounds(const tWindowBounds& B) {
  form_.setGeometry(B.Left, B.Top, B.Width, B.Height);
}

bool TKorvoPlacement::Maximized() const { return form_.windowState() & Qt::WindowMaximized; }

void TKorvoPlacement::SetMaximized(bool Maximized) {
  // Changes the maximized bit alone, so a full-screen or minimized state survives.
  form_.setWindowState(Maximized ? form_.windowState() | Qt::WindowMaximized
                                 : form_.windowState() & ~Qt::WindowMaximized);
}

void TKorvoPlacement::SetDrawingSuspended(bool Suspended) { form_.setUpdatesEnabled(!Suspended); }

tMonitorInfo TKorvoPlacement::MonitorNearest(const TRect& R) const {
  // Summed in 64 bits, since two large int32_t edges could overflow before the halving.
  const QPoint centre(int((int64_t(R.Left) + R.Right) / 2), int((int64_t(R.Top) + R.Bottom) / 2));
  const QScreen* screen = QGuiApplication::screenAt(centre);
  if (!screen) screen = QGuiApplication::primaryScreen();
  const QRect a = screen ? screen->availableGeometry() : QRect(0, 0, 1920, 1080);
  // Right and bottom are exclusive: a screen at 0 and 1920 wide gives 1920, where QRect::right()
  // would give 1919.
  return tMonitorInfo{TRect{a.left(), a.top(), a.left() + a.width(), a.top() + a.height()},
                      LogicalPixelsPerInch};
}
