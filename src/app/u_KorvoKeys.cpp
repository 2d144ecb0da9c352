// The key map and the mouse map: which input runs which command, as tables of rows. The key
// map sees every key before the scroll bar, which has the keyboard focus and scrolls on the
// keys it knows (arrows, pages, Home, End) after the map has run.
#include "app/u_Korvo.h"

#include "app/uPaintBox.h"
#include "app/u_KorvoPlacement.h"
#include "model/uBlock.h"
#include "view/uViewer.h"

#include <QAction>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QScrollBar>
#include <QWheelEvent>

namespace {

constexpr Qt::KeyboardModifiers None = Qt::NoModifier;
constexpr Qt::KeyboardModifiers Shift = Qt::ShiftModifier;
constexpr Qt::KeyboardModifiers Ctrl = Qt::ControlModifier;
constexpr Qt::KeyboardModifiers Alt = Qt::AltModifier;
constexpr Qt::KeyboardModifiers Keypad = Qt::KeypadModifier;

}  // namespace

bool TfrmKorvo::FormKeyDown(int Key, Qt::KeyboardModifiers Modifiers) {
  // Only the modifiers a row names are tested; the first row that matches runs.
  static const struct {
    int Key;
    Qt::KeyboardModifiers With;     // all held
    Qt::KeyboardModifiers Without;  // none held
    bool BeforeLoad;                // runs while no source is loaded too
    void (TfrmKorvo::*Command)();
  } keys[] = {
      {Qt::Key_Backspace, None, None, false, &TfrmKorvo::leaveSubView},
      {Qt::Key_Return, None, None, false, &TfrmKorvo::enterIfEnabled},
      {Qt::Key_Enter, None, None, false, &TfrmKorvo::enterIfEnabled},
      {Qt::Key_Escape, None, None, true, &TfrmKorvo::escape},
      {Qt::Key_Left, Alt, None, false, &TfrmKorvo::thenNarrower},
      {Qt::Key_Right, Alt, None, false, &TfrmKorvo::thenWider},
      {Qt::Key_Insert, None, None, false, &TfrmKorvo::createIfEnabled},
      {Qt::Key_Delete, None, None, false, &TfrmKorvo::destroyIfEnabled},
      {Qt::Key_C, Ctrl, None, false, &TfrmKorvo::copyIfEnabled},
      {Qt::Key_F, Ctrl, None, false, &TfrmKorvo::pItmSearchTextClick},
      {Qt::Key_Plus, Keypad, Ctrl, false, &TfrmKorvo::widthGrow},
      {Qt::Key_Minus, Keypad, Ctrl, false, &TfrmKorvo::widthShrink},
      {Qt::Key_Plus, Keypad | Ctrl, None, false, &TfrmKorvo::fontGrow},
      {Qt::Key_Minus, Keypad | Ctrl, None, false, &TfrmKorvo::fontShrink},
      {Qt::Key_F1, Shift, None, true, &TfrmKorvo::mItmHelpInfoClick},
      {Qt::Key_F1, None, Shift, true, &TfrmKorvo::helpByKey},
      {Qt::Key_F2, Ctrl, None, false, &TfrmKorvo::mItmFileSaveAllClick},
      {Qt::Key_F2, None, Ctrl, false, &TfrmKorvo::mItmFileSaveOneClick},
      {Qt::Key_F3, None, None, false, &TfrmKorvo::searchAgain},
      {Qt::Key_F4, Alt, None, true, &TfrmKorvo::mItmFileExitClick},
      {Qt::Key_F4, Ctrl, Alt, true, &TfrmKorvo::mItmFileOpenClipClick},
      {Qt::Key_F4, None, Alt | Ctrl, true, &TfrmKorvo::mItmFileOpenClick},
      {Qt::Key_F11, Ctrl, None, false, &TfrmKorvo::flipSaveSubViewsLocal},
      {Qt::Key_F11, Shift, Ctrl, false, &TfrmKorvo::mItmOptionsSaveGlobalClick},
      {Qt::Key_F11, None, Ctrl | Shift, false, &TfrmKorvo::mItmOptionsSaveVisualClick},
      {Qt::Key_F12, None, None, false, &TfrmKorvo::mItmViewFullScreenClick},
  };
  const bool loaded = !SourceDoc.Name.isEmpty();
  for (const auto& k : keys) {
    if (k.Key != Key || (Modifiers & k.With) != k.With || (Modifiers & k.Without)) continue;
    if (loaded || k.BeforeLoad) RunCommand([this, &k] { (this->*k.Command)(); });
    break;
  }
  // With Alt held the arrows are the then-column step and do not scroll.
  return (Modifiers & Alt) && (Key == Qt::Key_Left || Key == Qt::Key_Right);
}

void TfrmKorvo::FormKeyUp(int Key, bool AutoRepeat) {
  if (Key == Qt::Key_F10 && !AutoRepeat) RunCommand([this] { mItmViewMenuClick(); });
}

bool TfrmKorvo::eventFilter(QObject* Watched, QEvent* Event) {
  if (Watched == Client && Event->type() == QEvent::Resize) {
    placeControls();
    FormResize();
  } else if (Watched == PaintBox && Event->type() == QEvent::Wheel) {
    wheelEvent(static_cast<QWheelEvent*>(Event));
    return true;
  } else if (Watched == ScrollBar) {
    switch (Event->type()) {
      case QEvent::KeyPress: {
        const auto* e = static_cast<QKeyEvent*>(Event);
        if (FormKeyDown(e->key(), e->modifiers())) return true;
        // Left and Right step as Up and Down do, where Qt's vertical bar would reverse them.
        if (e->key() == Qt::Key_Left || e->key() == Qt::Key_Right) {
          ScrollBar->triggerAction(e->key() == Qt::Key_Left ? QAbstractSlider::SliderSingleStepSub
                                                            : QAbstractSlider::SliderSingleStepAdd);
          return true;
        }
        return false;
      }
      case QEvent::KeyRelease: {
        const auto* e = static_cast<QKeyEvent*>(Event);
        FormKeyUp(e->key(), e->isAutoRepeat());
        break;
      }
      case QEvent::Wheel:
        // The window's wheel rule, not the scroll bar's own steps.
        wheelEvent(static_cast<QWheelEvent*>(Event));
        return true;
      default:
        break;
    }
  }
  return QMainWindow::eventFilter(Watched, Event);
}

void TfrmKorvo::wheelEvent(QWheelEvent* Event) {
  Event->accept();
  const int delta = Event->angleDelta().y();
  RunCommand([this, delta] { FormMouseWheel(delta); });
}

void TfrmKorvo::FormMouseWheel(int Delta) {
  // A touchpad turns by fractions of a notch: they add up to whole notches instead of being
  // lost one by one. A turn the other way starts afresh.
  if ((wheelRest_ < 0) != (Delta < 0)) wheelRest_ = 0;
  wheelRest_ += Delta;
  const int notches = wheelRest_ / 120;
  wheelRest_ -= notches * 120;
  if (notches != 0) SetScrollPos(ScrollPos() - notches * ScrollBar->singleStep());
}

// ---- Key commands ----

void TfrmKorvo::leaveSubView() {
  if (ViewState.ActView && ViewState.ActView->Typ != btMain) pItmSubViewLeaveClick();
}

void TfrmKorvo::escape() {
  if (!ViewState.ActView || ViewState.ActView->Typ == btMain)
    close();
  else
    pItmSubViewLeaveClick();
}

// A key of a popup item runs its command only where the popup's enabling rule allows it.
void TfrmKorvo::runIfEnabled(const QAction* Item, void (TfrmKorvo::*Command)()) {
  PopupMenuPopup();
  if (Item->isEnabled()) (this->*Command)();
}

void TfrmKorvo::enterIfEnabled() {
  runIfEnabled(pItmSubViewEnter, &TfrmKorvo::pItmSubViewEnterClick);
}

void TfrmKorvo::createIfEnabled() {
  runIfEnabled(pItmSubViewCreate, &TfrmKorvo::pItmSubViewCreateClick);
}

void TfrmKorvo::destroyIfEnabled() {
  runIfEnabled(pItmSubViewDestroy, &TfrmKorvo::pItmSubViewDestroyClick);
}

void TfrmKorvo::copyIfEnabled() { runIfEnabled(pItmCopyText, &TfrmKorvo::pItmCopyTextClick); }

void TfrmKorvo::thenNarrower() { stepThenColumn(-1); }
void TfrmKorvo::thenWider() { stepThenColumn(+1); }

// One "M" narrower (Direction -1) or wider (+1). A computed then column becomes a fixed one
// from the width it was drawn with; the layout clamps a fixed width into its limits.
void TfrmKorvo::stepThenColumn(int32_t Direction) {
  pBlockInfo S = ViewState.Cursor.pStart;
  if (!S || S != ViewState.Cursor.pEnde || S->Typ != btIf || !S->Sub) return;
  const int32_t W = ViewMetrics.CharWidth;
  if (S->ThenBreite < 0)
    S->ThenBreite -= Direction * W;
  else
    S->ThenBreite = -((Rect(S->Sub).Right - Rect(S->Sub).Left) + Direction * W);
  RefreshView();
}

void TfrmKorvo::widthGrow() { stepWidth(+1); }
void TfrmKorvo::widthShrink() { stepWidth(-1); }

// A tenth of the screen's width; the resize that follows lays the view out again.
void TfrmKorvo::stepWidth(int32_t Direction) {
  const QScreen* screen = QGuiApplication::primaryScreen();
  const int32_t step = screen ? screen->geometry().width() / 10 : 0;
  resize(std::max(minimumWidth(), width() + Direction * step), height());
}

void TfrmKorvo::fontGrow() {
  --fontHeight_;
  TViewer::SetFont(-1);
  RefreshView();
}

void TfrmKorvo::fontShrink() {
  // The size in points as a classic font reports it, rounded.
  const int32_t points =
      (std::abs(fontHeight_) * 72 + LogicalPixelsPerInch / 2) / LogicalPixelsPerInch;
  if (points > 8) {
    ++fontHeight_;
    TViewer::SetFont(+1);
  }
  RefreshView();
}

void TfrmKorvo::flipSaveSubViewsLocal() {
  mItmOptionsSaveSubViewsLocal->setChecked(!mItmOptionsSaveSubViewsLocal->isChecked());
}

// ---- Mouse ----

void TfrmKorvo::PaintBoxMouseDown(Qt::MouseButton Button, Qt::KeyboardModifiers Modifiers,
                                  QPoint At, bool Double) {
  enum tMods : uint8_t { NoMods, ShiftOnly, CtrlOnly, CtrlShift, AnyMods };
  enum tPress : uint8_t { Single, Second, Either };
  static const struct {
    Qt::MouseButtons Buttons;
    tMods Mods;  // Shift and Ctrl; Alt is ignored
    tPress Press;
    void (TfrmKorvo::*Command)(QPoint Diagram);
  } rows[] = {
      {Qt::LeftButton, NoMods, Single, &TfrmKorvo::selectAt},
      {Qt::LeftButton, NoMods, Second, &TfrmKorvo::enterAt},
      {Qt::LeftButton, ShiftOnly, Either, &TfrmKorvo::extendTo},
      {Qt::LeftButton, CtrlOnly, Single, &TfrmKorvo::highlightToggleAt},
      {Qt::LeftButton, CtrlOnly, Second, &TfrmKorvo::highlightPrevAt},
      {Qt::LeftButton, CtrlShift, Either, &TfrmKorvo::selectSiblingChain},
      {Qt::RightButton | Qt::MiddleButton, AnyMods, Either, &TfrmKorvo::selectUnlessInCursor},
  };
  PaintBox->update();
  if (!mouseAttached_) return;
  const bool shift = Modifiers & Shift, ctrl = Modifiers & Ctrl;
  const tMods mods = shift ? (ctrl ? CtrlShift : ShiftOnly) : (ctrl ? CtrlOnly : NoMods);
  const QPoint diagram(At.x(), At.y() + ScrollPos());
  for (const auto& r : rows) {
    if (!(r.Buttons & Button) || (r.Mods != AnyMods && r.Mods != mods)) continue;
    if (r.Press != Either && (r.Press == Second) != Double) continue;
    (this->*r.Command)(diagram);
    break;
  }
}

void TfrmKorvo::selectAt(QPoint D) { TViewer::SelectAt(D.x(), D.y()); }

void TfrmKorvo::selectUnlessInCursor(QPoint D) {
  if (!TViewer::InCursor(D.x(), D.y())) TViewer::SelectAt(D.x(), D.y());
}

void TfrmKorvo::extendTo(QPoint D) { TViewer::ExtendTo(D.x(), D.y()); }

void TfrmKorvo::selectSiblingChain(QPoint D) {
  selectUnlessInCursor(D);
  pBlockInfo S = ViewState.Cursor.pStart;
  if (!S || !S->Prev) return;
  ViewState.Cursor.pStart = S->Prev->Sub;
  ViewState.Cursor.pEnde = TBlock::LastSub(S->Prev);
}

// The first press of the double click has selected the block already.
void TfrmKorvo::enterAt(QPoint) { enterIfEnabled(); }
