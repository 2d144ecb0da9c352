// uPaintBox: the diagram area of the main window. It shows the band of OffBitmap that the
// scroll position selects and frames the cursor on top of it; the frame exists only on the
// screen, so exported pictures never carry it. It draws in logical pixels, so on a screen
// with a device pixel ratio the display list is replayed at the screen's resolution and
// text and lines stay sharp. Mouse presses go to the window, which owns the commands.
#pragma once

#include "render/QtTextMetrics.h"
#include "view/TCanvas.h"

#include <QColor>
#include <QFont>
#include <QWidget>
#include <functional>

class QScrollBar;

class TPaintBox final : public QWidget {
 public:
  TPaintBox(QWidget* Parent, const QScrollBar& ScrollBar);

  // The fonts of the replay; nothing of the diagram is drawn without them.
  void SetMetrics(const TQtTextMetrics* Metrics) { metrics_ = Metrics; }

  // Shows the band from diagram row Top on: what stays in sight moves with a pixel copy, and
  // only the rows that come into sight are replayed.
  void ScrollTo(int32_t Top);

  // A press in paint-box coordinates; Double for the second press of a double click.
  std::function<void(Qt::MouseButton Button, Qt::KeyboardModifiers Modifiers, QPoint At,
                     bool Double)>
      OnMouseDown;

  // Paints Back over the whole box, with Text in Font and TextColor at At (its top left)
  // unless Text is empty, and shows it at once: for a step that keeps the event loop
  // waiting. The next paint shows the diagram again.
  void ShowNotice(const QColor& Back, const QString& Text = QString(), QPoint At = QPoint(),
                  const QFont& Font = QFont(), const QColor& TextColor = QColor());

 protected:
  void paintEvent(QPaintEvent* Event) override;
  void mousePressEvent(QMouseEvent* Event) override;
  void mouseDoubleClickEvent(QMouseEvent* Event) override;

 private:
  void PaintBoxPaint(QPainter& Painter, const QRect& Exposed);
  void PaintNotice(QPainter& Painter);

  const QScrollBar& scrollBar_;
  const TQtTextMetrics* metrics_ = nullptr;
  int32_t shownTop_ = 0;
  struct {
    bool Shown = false;
    QColor Back;
    QString Text;
    QPoint At;
    QFont Font;
    QColor TextColor;
  } notice_;
};
