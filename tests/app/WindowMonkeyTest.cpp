// The monkey: a seeded stream of random keys, clicks, double clicks, wheel turns, resizes
// and menu commands on the real window, for every example, golden and fuzz-corpus source,
// with the tree check after each event. Dialogs answer at random from the script; a window
// that closes is started again. Any sanitizer finding, tree defect or crash fails.
#include "KorvoWindowTest.h"

#include "model/uDiagnose.h"

#include <QClipboard>
#include <QCryptographicHash>
#include <QDirIterator>
#include <QGuiApplication>
#include <QMenu>
#include <random>
#include <set>

namespace {

struct MonkeySource {
  QString path;  // below the source tree
  QString ext;   // the extension it is opened with
};

void PrintTo(const MonkeySource& s, std::ostream* os) {
  *os << s.path.toStdString() << s.ext.toStdString();
}

// Every source once by content; one without a known extension is tried as Pascal and as C.
std::vector<MonkeySource> Sources() {
  std::vector<MonkeySource> out;
  std::set<QByteArray> seen;
  for (const char* dir : {"examples", "tests/golden", "fuzz/corpus"}) {
    QDirIterator it(TestKit::SourcePath(QString::fromLatin1(dir)), QDir::Files,
                    QDirIterator::Subdirectories);
    QStringList files;
    while (it.hasNext()) files << it.next();
    files.sort();
    for (const QString& f : files) {
      if (f.endsWith(u".tree") || f.endsWith(u".args")) continue;
      QFile file(f);
      if (!file.open(QIODevice::ReadOnly)) continue;
      if (!seen.insert(QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha1)).second)
        continue;
      const QString rel = QDir(TestKit::SourcePath(QString())).relativeFilePath(f);
      const QString suffix = QFileInfo(f).suffix();
      if (suffix == u"pas" || suffix == u"dpr" || suffix == u"c" || suffix == u"cpp")
        out.push_back({rel, u'.' + suffix});
      else
        for (const char* ext : {".pas", ".c"}) out.push_back({rel, QString::fromLatin1(ext)});
    }
  }
  return out;
}

constexpr int EventsPerSource = 2000;

class WindowMonkey : public KorvoWindowTest, public testing::WithParamInterface<MonkeySource> {
 public:
  std::mt19937 rng;
  QString file;

  int Pick(int n) { return int(std::uniform_int_distribution<int>(0, n - 1)(rng)); }
  bool Chance(int percent) { return Pick(100) < percent; }

  void Answering() {
    Dialogs->Fallback = [this](const TScriptedDialogs::tAsked& q) -> TScriptedDialogs::tAnswer {
      switch (q.Kind) {
        case TScriptedDialogs::dkOkCancel:
          return Chance(50);
        case TScriptedDialogs::dkInput:  // a header or a search text
          return Chance(40)   ? q.Default
                 : Chance(20) ? QString()
                 : Chance(50) ? QStringLiteral("header %1").arg(Pick(100))
                              : QString(QChar(u"aeinrt;("[Pick(8)]));
        case TScriptedDialogs::dkOpenFile:
          return Chance(70) ? file : Chance(50) ? Path("missing.pas") : QString();
        default:
          return false;
      }
    };
  }

  void Begin() {
    Restart();
    Answering();
    Open(file);
  }

  Qt::KeyboardModifiers RandomMods() {
    Qt::KeyboardModifiers m;
    if (Chance(20)) m |= Qt::ShiftModifier;
    if (Chance(20)) m |= Qt::ControlModifier;
    if (Chance(10)) m |= Qt::AltModifier;
    return m;
  }

  void RandomKey() {
    static const int keys[] = {
        Qt::Key_Return,   Qt::Key_Escape, Qt::Key_Backspace, Qt::Key_Insert, Qt::Key_Delete,
        Qt::Key_Left,     Qt::Key_Right,  Qt::Key_Up,        Qt::Key_Down,   Qt::Key_PageUp,
        Qt::Key_PageDown, Qt::Key_Home,   Qt::Key_End,       Qt::Key_F4,     Qt::Key_F11,
        Qt::Key_F12,      Qt::Key_Plus,   Qt::Key_Minus,     Qt::Key_F10,    Qt::Key_A,
        Qt::Key_F1,       Qt::Key_F2,     Qt::Key_F3,        Qt::Key_F,      Qt::Key_C};
    const int key = keys[Pick(int(std::size(keys)))];
    Qt::KeyboardModifiers mods = RandomMods();
    if (key == Qt::Key_Plus || key == Qt::Key_Minus) mods |= Qt::KeypadModifier;
    // The fonts grow without limit; a huge font says nothing more than a large one.
    if (key == Qt::Key_Plus && (mods & Qt::ControlModifier) && OffBitmap.Canvas.Font.Height < -40)
      return;
    // Closing is common enough through Esc in the main view.
    if (key == Qt::Key_Escape && !Chance(30)) return;
    // Save all paints every view; now and then is enough.
    if (key == Qt::Key_F2 && (mods & Qt::ControlModifier) && !Chance(20)) return;
    QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : Scroll();
    QTest::keyPress(target, Qt::Key(key), mods);
    QTest::keyRelease(target, Qt::Key(key), mods);
  }

  void RandomClick() {
    const QPoint at(Pick(Box()->width()), Pick(Box()->height()));
    const Qt::MouseButton button = Chance(70)   ? Qt::LeftButton
                                   : Chance(70) ? Qt::RightButton
                                                : Qt::MiddleButton;
    const Qt::KeyboardModifiers mods = RandomMods();
    QTest::mousePress(Box(), button, mods, at);
    QTest::mouseRelease(Box(), button, mods, at);
    if (Chance(25)) QTest::mouseDClick(Box(), button, mods, at);
    if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
  }

  void RandomAction(const char* MenuName) {
    const QList<QAction*> actions =
        Window->findChild<QMenu*>(QString::fromLatin1(MenuName))->actions();
    QAction* a = actions[Pick(int(actions.size()))];
    if (a->menu()) a = a->menu()->actions().value(Pick(int(a->menu()->actions().size())));
    if (a && a->objectName() != u"mItmFileExit") a->trigger();
  }

  void RandomEvent() {
    switch (Pick(10)) {
      case 0:
      case 1:
      case 2:
      case 3:
        RandomKey();
        break;
      case 4:
      case 5:
      case 6:
        RandomClick();
        break;
      case 7:
        Wheel(Pick(961) - 480);
        break;
      case 8:
        Window->resize(700 + Pick(500), 450 + Pick(400));
        break;
      default:
        Popup();
        RandomAction(Chance(60)   ? "PopupMenu"
                     : Chance(40) ? "mItmView"
                     : Chance(60) ? "mItmFile"
                                  : "mItmOptions");
        break;
    }
  }

  void Check(int Event) {
    for (const QString& m : Dialogs->Texts(TScriptedDialogs::dkMessage))
      ASSERT_FALSE(m.startsWith(u"CheckSubTree-Error"))
          << "event " << Event << ": " << m.toStdString();
    ASSERT_TRUE(Dialogs->Texts(TScriptedDialogs::dkFatal).isEmpty()) << "event " << Event;
    Dialogs->Asked.clear();
    if (SourceDoc.Name.isEmpty()) return;
    TestKit::MessageCapture capture;
    CheckTree();
    ASSERT_TRUE(capture.Messages.isEmpty())
        << "event " << Event << ": " << capture.Messages.join(u' ').toStdString();
    for (pBlockInfo b : {ViewState.Cursor.pStart, ViewState.Cursor.pEnde})
      ASSERT_TRUE(!b || b->Typ != btFree) << "event " << Event;
    ASSERT_TRUE(ViewState.ActView && ViewState.ActView->Typ != btFree) << "event " << Event;
    ASSERT_LE(Scroll()->value(), Scroll()->maximum()) << "event " << Event;
  }
};

TEST_P(WindowMonkey, RandomEventsKeepTheTreeSound) {
  const MonkeySource& source = GetParam();
  QFile in(TestKit::SourcePath(source.path));
  ASSERT_TRUE(in.open(QIODevice::ReadOnly));
  const QByteArray bytes = in.readAll();
  file = Path(QStringLiteral("Source") + source.ext);
  QFile out(file);
  ASSERT_TRUE(out.open(QIODevice::WriteOnly));
  out.write(bytes);
  out.close();
  QGuiApplication::clipboard()->setText(QString::fromUtf8(bytes));
  rng.seed(uint32_t(qHash(source.path + source.ext)));
  Begin();
  for (int i = 0; i < EventsPerSource; ++i) {
    RandomEvent();
    // Paints, resizes and the posted events of a few events at a time: each at once would
    // cost most of the run.
    if (i % 4 == 0) QCoreApplication::processEvents();
    if (!Window->isVisible()) Begin();
    Check(i);
    if (HasFatalFailure()) return;
  }
}

INSTANTIATE_TEST_SUITE_P(Sources, WindowMonkey, testing::ValuesIn(Sources()),
                         [](const testing::TestParamInfo<MonkeySource>& p) {
                           QString name = p.param.path + p.param.ext;
                           for (QChar& c : name)
                             if (!c.isLetterOrNumber()) c = u'_';
                           return name.toStdString();
                         });

}  // namespace
