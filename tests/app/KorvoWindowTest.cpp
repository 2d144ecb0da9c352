/*
 * Drives the main window through synthetic input and keeps the tests apart from each other. SetUp
 * points the settings, data and runtime folders into a temporary directory before Start resets the
 * program's global state and builds a window, since the window must find both ready. Input helpers
 * send their events and most then let the event loop turn, so a test can read the result straight
 * after the call. Dialog answers are queued before the key that opens the dialog.
 */
#include "KorvoWindowTest.h"

#include "app/uSideFile.h"
#include "model/uSourceText.h"
#include "scan/uScan.h"
#include "settings/UtilitiesDx.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QMenuBar>
#include <QWheelEvent>

const char* const DemoUnit =
    "unit Demo;\n"
    "\n"
    "interface\n"
    "\n"
    "procedure Work(A: Integer);\n"
    "\n"
    "implementation\n"
    "\n"
    "procedure Work(A: Integer);\n"
    "begin\n"
    "  if A > 0 then\n"
    "    WriteLn('positive')\n"
    "  else\n"
    "    WriteLn('other');\n"
    "  while A > 0 do\n"
    "    Dec(A);\n"
    "  repeat\n"
    "    Inc(A);\n"
    "  until A > 9;\n"
    "end;\n"
    "\n"
    "end.\n";

void KorvoWindowTest::SetUp() {
  ASSERT_TRUE(Temp.isValid());
  qputenv("XDG_CONFIG_HOME", Path("config").toUtf8());
  qputenv("XDG_DATA_HOME", Path("data").toUtf8());
  // The clipboard's copy goes to a private folder of each test's own: tests run side by side.
  savedRuntime_ = qEnvironmentVariableIsSet("XDG_RUNTIME_DIR")
                      ? std::optional<QByteArray>(qgetenv("XDG_RUNTIME_DIR"))
                      : std::nullopt;
  qputenv("XDG_RUNTIME_DIR", Temp.path().toUtf8());
  SetAppIdentity(QStringLiteral("Korvo"));
  Start();
}

void KorvoWindowTest::TearDown() {
  // The window goes first and the queued events run next, both while XDG_RUNTIME_DIR still names
  // the test's own folder.
  Window.reset();
  QCoreApplication::processEvents();
  if (savedRuntime_)
    qputenv("XDG_RUNTIME_DIR", *savedRuntime_);
  else
    qunsetenv("XDG_RUNTIME_DIR");
}

// The text has 2 * Count + 3 lines. One arg call fills both places of %1, so i = 4 gives "if X4
// then" and "Y := 4;". A Count of 0 leaves an empty begin..end.
QString LongProgram(int Count) {
  QString text = QStringLiteral("program Long;\nbegin\n");
  for (int i = 0; i < Count; ++i) text += QStringLiteral("  if X%1 then\n    Y := %1;\n").arg(i);
  return text + QStringLiteral("end.\n");
}

// The state reset here is global and outlives a window, so a second start would otherwise inherit
// the source, view and search of the first.
void KorvoWindowTest::Start(const QStringList& Params) {
  // Everything a run of the program starts with.
  SourceDoc = tSourceDoc{};
  SetSourceLines({});
  ViewState = {};
  ViewOptions = {};
  SubInterface = true;
  ViewSize = {};
  StartState = {};
  ProgramArgs = QStringList{QStringLiteral("korvo")} + Params;
  SaveCommandLine();
  SourceState = {};
  SideFile = {};
  Search = {};
  OffBitmap.Clear();
  // The window takes ownership; the plain pointer stays only for queuing answers and is valid no
  // longer than that window.
  Dialogs = new TScriptedDialogs;
  Window = std::make_unique<TfrmKorvo>(std::unique_ptr<IDialogs>(Dialogs));
  Window->StartAfterCreate();
  Window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(Window.get()));
  Scroll()->setFocus();
}

void KorvoWindowTest::Restart(const QStringList& Params) {
  // The old window is destroyed before Start clears the globals, so its destructor still works on
  // the state it was using.
  Window.reset();
  Start(Params);
}

QString KorvoWindowTest::Write(const QString& Name, const QString& Text) {
  TestKit::WriteText(Path(Name), Text);
  return Path(Name);
}

void KorvoWindowTest::Open(const QString& File) {
  // The answer must be waiting before F4 is sent, because the dialog asks for it while the key is
  // being handled.
  Dialogs->Answers.push_back(File);
  Key(Qt::Key_F4);
}

QAction* KorvoWindowTest::Item(const char* Name) const {
  QAction* a = Window->findChild<QAction*>(QString::fromLatin1(Name));
  EXPECT_TRUE(a) << Name;
  return a;
}

QScrollBar* KorvoWindowTest::Scroll() const {
  return Window->findChild<QScrollBar*>(QStringLiteral("ScrollBar"));
}

QWidget* KorvoWindowTest::Box() const {
  return Window->findChild<QWidget*>(QStringLiteral("PaintBox"));
}

QWidget* KorvoWindowTest::ClientArea() const {
  return Window->findChild<QWidget*>(QStringLiteral("Client"));
}

void KorvoWindowTest::Key(int K, Qt::KeyboardModifiers Modifiers) {
  // The target is looked up once: the press may move the focus, and the release must still reach
  // the widget that got the press.
  QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : Scroll();
  QTest::keyPress(target, Qt::Key(K), Modifiers);
  QTest::keyRelease(target, Qt::Key(K), Modifiers);
  QCoreApplication::processEvents();
}

void KorvoWindowTest::KeyUp(int K) {
  QTest::keyRelease(Scroll(), Qt::Key(K));
  QCoreApplication::processEvents();
}

// Block positions count from the top of the diagram, so the scroll value is taken off. A block
// from 100 to 300 with its top at 700, scrolled by 650, gives the point (200, 55).
QPoint KorvoWindowTest::PointOf(pBlockInfo Blk) const {
  return QPoint((Rect(Blk).Left + Rect(Blk).Right) / 2, Rect(Blk).Top + 5 - Scroll()->value());
}

void KorvoWindowTest::Click(pBlockInfo Blk, Qt::KeyboardModifiers Modifiers,
                            Qt::MouseButton Button) {
  QTest::mousePress(Box(), Button, Modifiers, PointOf(Blk));
  QTest::mouseRelease(Box(), Button, Modifiers, PointOf(Blk));
  QCoreApplication::processEvents();
}

void KorvoWindowTest::DoubleClick(pBlockInfo Blk, Qt::KeyboardModifiers Modifiers) {
  // Taken once, so that all events hit the same spot even if the first click scrolls the view.
  const QPoint at = PointOf(Blk);
  QTest::mousePress(Box(), Qt::LeftButton, Modifiers, at);
  QTest::mouseRelease(Box(), Qt::LeftButton, Modifiers, at);
  QTest::mouseDClick(Box(), Qt::LeftButton, Modifiers, at);
  QCoreApplication::processEvents();
}

void KorvoWindowTest::Wheel(int Delta) {
  const QPoint at(50, 50);
  QWheelEvent e(at, Box()->mapToGlobal(at), QPoint(), QPoint(0, Delta), Qt::NoButton,
                Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(Box(), &e);
}

void KorvoWindowTest::ResizeTo(int Width, int Height) {
  Window->resize(Width, Height);
  QCoreApplication::processEvents();
}

void KorvoWindowTest::Select(pBlockInfo First, pBlockInfo Last) {
  // Without Last the range is the single block First. The cursor is set directly, with no input
  // event.
  ViewState.Cursor = tCursorBlock{First, Last ? Last : First};
}

void KorvoWindowTest::ScrollToBlock(pBlockInfo Blk) { Window->ScrollToBlock(Blk); }

void KorvoWindowTest::Activate() {
  Window->RunCommand([this] { Window->ApplicationEventsActivate(); });
}

void KorvoWindowTest::Popup() { Window->PopupMenuPopup(); }

// isHidden tells whether the bar itself was hidden, whatever the state of the window around it.
bool KorvoWindowTest::MenuBarShown() const { return !Window->menuBar()->isHidden(); }

void KorvoWindowTest::Touch(const QString& File) {
  QFile f(File);
  ASSERT_TRUE(f.open(QIODevice::ReadWrite));
  // A whole minute back is well beyond the resolution of file times. ReadWrite does not truncate,
  // so the content stays as it was.
  f.setFileTime(QFileInfo(File).lastModified().addSecs(-60), QFileDevice::FileModificationTime);
}
