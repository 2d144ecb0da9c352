// The key map, the keys that reach the scroll bar, the wheel, and the mouse map.
#include "KorvoWindowTest.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>
#include <functional>

namespace {

// Sends keys, wheel turns and clicks to the window and checks what they change: the current view,
// the selection, the scroll bar, the fonts, the files on disk and the questions asked. The two
// maps are tables whose rows run through one loop that restarts the window, brings it into the
// wanted state, acts and compares. The rows share the temporary folder and the program's global
// state, so each must be able to run after the others. Behaviour that takes several steps, such as
// the then column or the collected wheel turns, has tests of its own.
constexpr auto NoMod = Qt::NoModifier;
constexpr auto Shift = Qt::ShiftModifier;
constexpr auto Ctrl = Qt::ControlModifier;
constexpr auto Alt = Qt::AltModifier;
// Qt gives the + of the keypad and that of the main keyboard the same key code; only this modifier
// tells them apart.
constexpr auto Keypad = Qt::KeypadModifier;

class WindowKeys : public KorvoWindowTest {
 public:
  QString Ini(const char* Name) { return Path(QStringLiteral("data/Kellerwerk/Korvo/") + Name); }
  // A keypad + widens the window by a tenth of this, in whole pixels: on a screen 1920 wide, 840
  // becomes 1032.
  int ScreenWidth() { return QGuiApplication::primaryScreen()->geometry().width(); }
  QStringList Pictures() const {
    return QDir(Temp.path()).entryList({QStringLiteral("*.bmp")}, QDir::Files);
  }
  // Work's view entered, nothing selected.
  void EnterWork() {
    // Block 5 is the sub view of Work. A failed ASSERT_EQ below returns from this helper only; the
    // row that called it goes on.
    Select(B(5));
    Key(Qt::Key_Return);
    ASSERT_EQ(ViewState.ActView, B(5));
  }
};

// One row of the key map. The loop opens the file if asked to, runs "before" unless it is null,
// sends the key once and then runs "expect", which therefore sees the state right after the key.
struct KeyCase {
  const char* name;
  int key;
  Qt::KeyboardModifiers mods;
  bool loaded;                              // Demo.pas open first
  std::function<void(WindowKeys&)> before;  // more state
  std::function<void(WindowKeys&)> expect;
};

TEST_F(WindowKeys, KeyMap) {
  const KeyCase cases[] = {
      // The gate: before a load only Esc and F4 act.
      {"Esc before a load closes", Qt::Key_Escape, NoMod, false, nullptr,
       [](WindowKeys& t) { EXPECT_FALSE(t.Window->isVisible()); }},
      {"F4 before a load asks for a file", Qt::Key_F4, NoMod, false, nullptr,
       [](WindowKeys& t) {
         // The size is asserted first, because the next line reads element 0 and must not be
         // reached when nothing was asked.
         ASSERT_EQ(t.Dialogs->Asked.size(), 1u);
         EXPECT_EQ(t.Dialogs->Asked[0].Kind, TScriptedDialogs::dkOpenFile);
       }},
      {"Ctrl+F4 before a load opens the clipboard", Qt::Key_F4, Ctrl, false,
       [](WindowKeys&) { QGuiApplication::clipboard()->setText("program P;\nbegin\nend."); },
       [](WindowKeys&) { EXPECT_EQ(SourceDoc.Name, QStringLiteral("KorvoFromClip.pas")); }},
      {"Shift+F1 before a load shows the info", Qt::Key_F1, Shift, false, nullptr,
       [](WindowKeys& t) {
         const QStringList shown = t.Dialogs->Texts(TScriptedDialogs::dkInformation);
         ASSERT_EQ(shown.size(), 1);
         EXPECT_TRUE(shown[0].startsWith(QStringLiteral("Korvo 2.0.0 \r\n\r\nmailto: ")));
       }},
      // The test program has no manual beside it.
      {"F1 before a load looks for the manual", Qt::Key_F1, NoMod, false, nullptr,
       [](WindowKeys& t) {
         // The file name is joined to ExeDir without a separator, so ExeDir has to end in one.
         EXPECT_EQ(t.Dialogs->Texts(TScriptedDialogs::dkMessage),
                   QStringList{QStringLiteral("Hilfe \"") + ExeDir +
                               QStringLiteral("KorvoHelp.txt\" nicht gefunden")});
       }},
      {"Alt+F4 closes", Qt::Key_F4, Alt, false, nullptr,
       [](WindowKeys& t) { EXPECT_FALSE(t.Window->isVisible()); }},
      {"Ctrl+Alt+F4 closes too", Qt::Key_F4, Ctrl | Alt, true, nullptr,
       [](WindowKeys& t) { EXPECT_FALSE(t.Window->isVisible()); }},
      {"F11 before a load does nothing", Qt::Key_F11, NoMod, false, nullptr,
       [](WindowKeys& t) { EXPECT_FALSE(QFile::exists(t.Ini("Forms.ini"))); }},
      {"F12 before a load does nothing", Qt::Key_F12, NoMod, false, nullptr,
       [](WindowKeys& t) { EXPECT_FALSE(t.Window->isMaximized()); }},
      {"keypad + before a load does nothing", Qt::Key_Plus, Keypad, false, nullptr,
       [](WindowKeys& t) { EXPECT_EQ(t.Window->width(), 840); }},
      {"Enter before a load does nothing", Qt::Key_Return, NoMod, false, nullptr,
       [](WindowKeys& t) {
         // Enter must neither ask nor close: both are things other keys do before a load.
         EXPECT_TRUE(t.Dialogs->Asked.empty());
         EXPECT_TRUE(t.Window->isVisible());
       }},
      {"F2 before a load does nothing", Qt::Key_F2, NoMod, false, nullptr,
       [](WindowKeys& t) { EXPECT_TRUE(t.Pictures().isEmpty()); }},
      {"F3 before a load does nothing", Qt::Key_F3, NoMod, false, nullptr,
       [](WindowKeys& t) { EXPECT_TRUE(t.Dialogs->Asked.empty()); }},
      {"Ctrl+F before a load does nothing", Qt::Key_F, Ctrl, false, nullptr,
       [](WindowKeys& t) { EXPECT_TRUE(t.Dialogs->Asked.empty()); }},
      // Views.
      {"Backspace in the main view does nothing", Qt::Key_Backspace, NoMod, true, nullptr,
       [](WindowKeys& t) {
         // Backspace and Esc both leave a sub view, but in the main view only Esc closes the
         // window.
         EXPECT_EQ(ViewState.ActView, t.B(0));
         EXPECT_TRUE(t.Window->isVisible());
       }},
      {"Backspace in a sub view leaves it", Qt::Key_Backspace, NoMod, true,
       [](WindowKeys& t) { t.EnterWork(); },
       [](WindowKeys& t) { EXPECT_EQ(ViewState.ActView, t.B(0)); }},
      {"Esc in a sub view leaves it", Qt::Key_Escape, NoMod, true,
       [](WindowKeys& t) { t.EnterWork(); },
       [](WindowKeys& t) {
         EXPECT_EQ(ViewState.ActView, t.B(0));
         EXPECT_TRUE(t.Window->isVisible());
       }},
      {"Esc in the main view closes", Qt::Key_Escape, NoMod, true, nullptr,
       [](WindowKeys& t) { EXPECT_FALSE(t.Window->isVisible()); }},
      {"Enter enters the selected view", Qt::Key_Return, NoMod, true,
       [](WindowKeys& t) { t.Select(t.B(5)); },
       [](WindowKeys& t) { EXPECT_EQ(ViewState.ActView, t.B(5)); }},
      {"keypad Enter too", Qt::Key_Enter, Keypad, true, [](WindowKeys& t) { t.Select(t.B(5)); },
       [](WindowKeys& t) { EXPECT_EQ(ViewState.ActView, t.B(5)); }},
      {"Enter with nothing selected does nothing", Qt::Key_Return, NoMod, true, nullptr,
       [](WindowKeys& t) { EXPECT_EQ(ViewState.ActView, t.B(0)); }},
      {"Insert wraps the selection into a view", Qt::Key_Insert, NoMod, true,
       [](WindowKeys& t) { t.Select(t.B(4)); },
       [](WindowKeys& t) {
         // The selection moves to the new view, whose content is the block that was selected
         // before. The next row relies on this: its Delete acts on the view without selecting it
         // first.
         EXPECT_EQ(ViewState.Cursor.pStart->Typ, btSubViewFix);
         EXPECT_EQ(ViewState.Cursor.pStart->Sub, t.B(4));
       }},
      {"Delete unwraps a view the user made", Qt::Key_Delete, NoMod, true,
       [](WindowKeys& t) {
         t.Select(t.B(4));
         t.Key(Qt::Key_Insert);
       },
       [](WindowKeys& t) {
         // With the view gone, the selection falls back to the block it contained.
         EXPECT_EQ(ViewState.Cursor, (tCursorBlock{t.B(4), t.B(4)}));
       }},
      {"Delete leaves a parser's view", Qt::Key_Delete, NoMod, true,
       [](WindowKeys& t) { t.Select(t.B(5)); },
       [](WindowKeys& t) { EXPECT_EQ(t.B(5)->Typ, btSubViewFix); }},
      // Pictures, text and search.
      {"F2 saves the current view", Qt::Key_F2, NoMod, true, nullptr,
       [](WindowKeys& t) { EXPECT_EQ(t.Pictures(), QStringList{"Demo.pas_0_1_main.bmp"}); }},
      {"Ctrl+F2 saves every view", Qt::Key_F2, Ctrl, true, nullptr,
       [](WindowKeys& t) { EXPECT_EQ(t.Pictures().size(), 3); }},
      {"Ctrl+C copies the selected block's text", Qt::Key_C, Ctrl, true,
       [](WindowKeys& t) { t.Select(t.B(4)); },
       [](WindowKeys&) {
         EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("implementation"));
       }},
      {"F3 asks for a text while there is none", Qt::Key_F3, NoMod, true, nullptr,
       [](WindowKeys& t) {
         ASSERT_EQ(t.Dialogs->Asked.size(), 1u);
         EXPECT_EQ(t.Dialogs->Asked[0].Caption, QStringLiteral("Search for Text"));
       }},
      {"F3 searches on without asking once there is one", Qt::Key_F3, Shift, true,
       [](WindowKeys& t) {
         // The answer is used up by the Ctrl+F here, which makes the first find; the key of the
         // row then has to go on from there.
         t.Dialogs->Answers.push_back(QStringLiteral("a"));
         t.Key(Qt::Key_F, Ctrl);
       },
       [](WindowKeys& t) {
         EXPECT_TRUE(t.Dialogs->Asked.empty());
         EXPECT_EQ(Search.Pos, (tSourcePos{4, 15}));  // after (2, 6)
       }},
      {"Ctrl+F asks every time, with the last text", Qt::Key_F, Ctrl, true,
       [](WindowKeys& t) {
         t.Dialogs->Answers.push_back(QStringLiteral("a"));
         t.Key(Qt::Key_F, Ctrl);
       },
       [](WindowKeys& t) {
         // The question of the preparing Ctrl+F was cleared by the loop, so the one left belongs
         // to the second press, and its default is the text typed in the first.
         ASSERT_EQ(t.Dialogs->Asked.size(), 1u);
         EXPECT_EQ(t.Dialogs->Asked[0].Default, QStringLiteral("a"));
       }},
      {"F without Ctrl does nothing", Qt::Key_F, NoMod, true, nullptr,
       [](WindowKeys& t) { EXPECT_TRUE(t.Dialogs->Asked.empty()); }},
      // Options and the window.
      {"F11 saves the placement", Qt::Key_F11, NoMod, true, nullptr,
       [](WindowKeys& t) {
         // Placement and options go to separate files. This row and the next check both, so that a
         // key writing the wrong one, or both, is noticed.
         EXPECT_TRUE(QFile::exists(t.Ini("Forms.ini")));
         EXPECT_FALSE(QFile::exists(t.Ini("Program.ini")));
       }},
      {"Shift+F11 saves the options", Qt::Key_F11, Shift, true, nullptr,
       [](WindowKeys& t) {
         EXPECT_TRUE(QFile::exists(t.Ini("Program.ini")));
         EXPECT_FALSE(QFile::exists(t.Ini("Forms.ini")));
       }},
      {"Ctrl+Shift+F11 flips the local side-file check", Qt::Key_F11, Ctrl | Shift, true, nullptr,
       [](WindowKeys& t) {
         // The key changes the check mark only; the option reaches the disk when the options are
         // saved.
         EXPECT_TRUE(t.Item("mItmOptionsSaveSubViewsLocal")->isChecked());
         EXPECT_FALSE(QFile::exists(t.Ini("Program.ini")));
       }},
      {"Ctrl+F11 flips it back", Qt::Key_F11, Ctrl, true,
       [](WindowKeys& t) { t.Key(Qt::Key_F11, Ctrl); },
       [](WindowKeys& t) { EXPECT_FALSE(t.Item("mItmOptionsSaveSubViewsLocal")->isChecked()); }},
      {"F12 maximises", Qt::Key_F12, NoMod, true, nullptr,
       [](WindowKeys& t) { EXPECT_TRUE(t.Window->isMaximized()); }},
      {"keypad + widens by a tenth of the screen", Qt::Key_Plus, Keypad, true, nullptr,
       [](WindowKeys& t) { EXPECT_EQ(t.Window->width(), 840 + t.ScreenWidth() / 10); }},
      {"keypad - narrows, not below 750", Qt::Key_Minus, Keypad, true,
       [](WindowKeys& t) { t.Key(Qt::Key_Minus, Keypad); },
       [](WindowKeys& t) { EXPECT_EQ(t.Window->width(), 750); }},
      {"the main keyboard's + is no width step", Qt::Key_Plus, NoMod, true, nullptr,
       [](WindowKeys& t) { EXPECT_EQ(t.Window->width(), 840); }},
      {"Ctrl+keypad + makes the fonts a pixel larger", Qt::Key_Plus, Keypad | Ctrl, true, nullptr,
       [](WindowKeys& t) {
         // Heights are negative, so a larger font has a lower number: from -18, + gives -19 and -
         // gives -17. The unchanged width shows that Ctrl keeps the key from being a width step.
         EXPECT_EQ(OffBitmap.Canvas.Font.Height, -19);
         EXPECT_EQ(t.Window->width(), 840);
       }},
      {"Ctrl+keypad - a pixel smaller", Qt::Key_Minus, Keypad | Ctrl, true, nullptr,
       [](WindowKeys&) { EXPECT_EQ(OffBitmap.Canvas.Font.Height, -17); }},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Many rows test whether a file exists or how many pictures there are. Whatever an earlier row
    // wrote has to go first, or it would be taken for the work of this row's key.
    QFile::remove(Ini("Forms.ini"));
    QFile::remove(Ini("Program.ini"));
    for (const QString& f : Pictures()) QFile::remove(Path(f));
    Restart();
    if (c.loaded) Open(Write("Demo.pas", DemoUnit));
    if (c.before) c.before(*this);
    // Drops the questions that came up while the state was prepared, so that "expect" counts those
    // of the tested key alone.
    Dialogs->Asked.clear();
    Key(c.key, c.mods);
    c.expect(*this);
  }
}

// Ctrl+keypad - stops at 8 points (-11 pixels at 96 per inch) but lays out all the same.
TEST_F(WindowKeys, FontsShrinkDownToEightPoints) {
  Open(Write("Demo.pas", DemoUnit));
  // Seven presses lead from -18 to -11; the other thirteen have to leave the height where it is.
  for (int i = 0; i < 20; ++i) Key(Qt::Key_Minus, Keypad | Ctrl);
  EXPECT_EQ(OffBitmap.Canvas.Font.Height, -11);
  // An emptied rectangle is filled again only by a new layout, so it shows whether a press at the
  // limit still does one.
  Rect(B(1)) = TRect{};
  Key(Qt::Key_Minus, Keypad | Ctrl);
  EXPECT_NE(Rect(B(1)), TRect{});
}

// Alt+Left makes a computed then column fixed, one "M" narrower than drawn; then one more.
TEST_F(WindowKeys, ThenColumnStep) {
  Open(Write("Demo.pas", DemoUnit));
  Select(B(5));
  Key(Qt::Key_Return);
  pBlockInfo If = B(8);
  Select(If);
  // The then part is the block's Sub, so the width of that rectangle is the then column as the
  // layout computed it.
  const int32_t drawn = Rect(If->Sub).Right - Rect(If->Sub).Left;
  const int scroll = Scroll()->value();
  Key(Qt::Key_Left, Alt);
  // A fixed column is stored as a negative width, and 0 means none is set. With a drawn width of
  // 100 and a character width of 10, the steps below give -90, -80 and, with Alt+Right, -90 again.
  EXPECT_EQ(If->ThenBreite, -(drawn - ViewMetrics.CharWidth));
  EXPECT_EQ(Rect(If->Sub).Right - Rect(If->Sub).Left, drawn - ViewMetrics.CharWidth);
  Key(Qt::Key_Left, Alt);
  EXPECT_EQ(If->ThenBreite, -(drawn - 2 * ViewMetrics.CharWidth));
  Key(Qt::Key_Right, Alt);
  EXPECT_EQ(If->ThenBreite, -(drawn - ViewMetrics.CharWidth));
  EXPECT_EQ(Scroll()->value(), scroll);  // with Alt the arrows do not scroll
  // Not an if, or more than one block: nothing.
  Select(B(13));
  Key(Qt::Key_Left, Alt);
  EXPECT_EQ(B(13)->ThenBreite, 0);
  // The range starts with the if, so looking at the first selected block alone would not be enough
  // to refuse the step.
  Select(If, B(13));
  Key(Qt::Key_Left, Alt);
  EXPECT_EQ(If->ThenBreite, -(drawn - ViewMetrics.CharWidth));
}

TEST_F(WindowKeys, ScrollKeysReachTheScrollBar) {
  Open(Write("Long.pas", LongProgram(80)));
  // Leaves enough way below for the arrow steps not to be cut off at the end of the bar.
  ASSERT_GT(Scroll()->maximum(), 1000);
  const int large = Box()->height() * 3 / 4;
  ASSERT_EQ(Scroll()->pageStep(), large);
  // Each press starts where the one before it ended: 0, 12, 24, 12, 0. The second Left stays at 0,
  // since the bar does not go below its minimum. Left and Right act like Up and Down.
  const struct {
    int key;
    int expected;
  } steps[] = {
      {Qt::Key_Down, 12},  {Qt::Key_Right, 24},
      {Qt::Key_Up, 12},    {Qt::Key_Left, 0},
      {Qt::Key_Left, 0},   {Qt::Key_PageDown, large},
      {Qt::Key_PageUp, 0}, {Qt::Key_End, Scroll()->maximum()},
      {Qt::Key_Home, 0},
  };
  for (const auto& s : steps) {
    Key(s.key);
    EXPECT_EQ(Scroll()->value(), s.expected) << QKeySequence(s.key).toString().toStdString();
  }
}

TEST_F(WindowKeys, F10OnReleaseTogglesTheMenuBar) {
  Key(Qt::Key_F10);  // down and up: the release acts, before a load too
  EXPECT_FALSE(MenuBarShown());
  // The release alone toggles. If the press did so too, the full stroke above would have toggled
  // twice and left the bar as it was.
  KeyUp(Qt::Key_F10);
  EXPECT_TRUE(MenuBarShown());
}

TEST_F(WindowKeys, WheelScrollsTwelvePixelsANotch) {
  Open(Write("Long.pas", LongProgram(80)));
  // Qt counts 120 units to a notch, negative when turning down, so this is two notches, or 24
  // pixels.
  Wheel(-240);
  EXPECT_EQ(Scroll()->value(), 24);
  // The 119 units move nothing but must be kept, as the single unit that follows completes the
  // notch.
  Wheel(119);  // less than a notch
  EXPECT_EQ(Scroll()->value(), 24);
  Wheel(1);  // together a notch
  EXPECT_EQ(Scroll()->value(), 12);
  // Five notches up would be 60 pixels, but only 12 are left above, so the bar stops at 0.
  Wheel(120 * 5);
  EXPECT_EQ(Scroll()->value(), 0);
}

// ---- Mouse ----

struct MouseCase {
  const char* name;
  std::function<void(WindowKeys&)> act;
  // A function rather than a value, because the blocks it names exist only once the loop has
  // opened the file, and it is called after "act".
  std::function<tCursorBlock(WindowKeys&)> expected;
};

TEST_F(WindowKeys, MouseMap) {
  const MouseCase cases[] = {
      {"a click selects the block", [](WindowKeys& t) { t.Click(t.B(4)); },
       [](WindowKeys& t) {
         return tCursorBlock{t.B(4), t.B(4)};
       }},
      {"a click on empty space selects nothing",
       [](WindowKeys& t) {
         t.Select(t.B(4));
         // A point below the drawn blocks, where no block lies under the pointer.
         QTest::mouseClick(t.Box(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 700));
       },
       [](WindowKeys&) { return tCursorBlock{}; }},
      {"Shift extends to a sibling",
       [](WindowKeys& t) {
         t.Click(t.B(4));
         t.Click(t.B(19), Shift);
       },
       [](WindowKeys& t) {
         return tCursorBlock{t.B(4), t.B(19)};
       }},
      {"Ctrl inside the selection keeps it",
       [](WindowKeys& t) {
         t.Select(t.B(4), t.B(19));
         // Blocks 4, 5 and 19 are siblings in this order, so 5 lies inside the selection without
         // being either end of it.
         t.Click(t.B(5), Ctrl);
       },
       [](WindowKeys& t) {
         return tCursorBlock{t.B(4), t.B(19)};
       }},
      {"Ctrl outside the selection selects",
       [](WindowKeys& t) {
         t.Select(t.B(4), t.B(5));
         t.Click(t.B(19), Ctrl);
       },
       [](WindowKeys& t) {
         return tCursorBlock{t.B(19), t.B(19)};
       }},
      {"Ctrl+Shift selects the whole sibling chain",
       [](WindowKeys& t) { t.Click(t.B(4), Ctrl | Shift); },
       [](WindowKeys& t) {
         // The chain runs from block 2 to the last block below 1, whichever of its members was
         // clicked.
         return tCursorBlock{t.B(2), TBlock::LastSub(t.B(1))};
       }},
      {"right inside the selection keeps it",
       [](WindowKeys& t) {
         t.Select(t.B(4), t.B(19));
         t.Click(t.B(5), NoMod, Qt::RightButton);
       },
       [](WindowKeys& t) {
         return tCursorBlock{t.B(4), t.B(19)};
       }},
      {"right outside selects the block under the pointer",
       [](WindowKeys& t) {
         t.Select(t.B(4), t.B(5));
         t.Click(t.B(19), NoMod, Qt::RightButton);
       },
       [](WindowKeys& t) {
         return tCursorBlock{t.B(19), t.B(19)};
       }},
      {"middle outside selects too",
       [](WindowKeys& t) {
         t.Select(t.B(4));
         t.Click(t.B(19), NoMod, Qt::MiddleButton);
       },
       [](WindowKeys& t) {
         return tCursorBlock{t.B(19), t.B(19)};
       }},
      {"a double click enters the view it selected",
       [](WindowKeys& t) {
         t.DoubleClick(t.B(5));
         // Checked here because the table compares only the selection, which after entering must
         // be the one kept for view 5.
         EXPECT_EQ(ViewState.ActView, t.B(5));
       },
       [](WindowKeys& t) { return SubInfo(t.B(5)).Cursor; }},
  };
  for (const MouseCase& c : cases) {
    SCOPED_TRACE(c.name);
    Restart();
    Open(Write("Demo.pas", DemoUnit));
    c.act(*this);
    EXPECT_EQ(ViewState.Cursor, c.expected(*this));
    // A popup still open would take the mouse and key input meant for the next row.
    if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
  }
}

// A right click opens the popup on the block under the pointer; before a load clicks select
// nothing, but the popup still comes, with "Exit Korvo".
TEST_F(WindowKeys, RightClickOpensThePopup) {
  QTest::mouseClick(Box(), Qt::LeftButton, Qt::NoModifier, QPoint(30, 30));
  EXPECT_EQ(ViewState.Cursor, tCursorBlock{});
  // Emits the signal with which a widget asks for a custom context menu, instead of sending a
  // right click.
  Box()->customContextMenuRequested(QPoint(30, 30));
  QWidget* popup = QApplication::activePopupWidget();
  // Asserted, since the popup is used below.
  ASSERT_TRUE(popup);
  // With no outer view to return to, the item for leaving a view stands for closing the program,
  // as Esc does in the main view.
  EXPECT_EQ(Item("pItmSubViewLeave")->text(), QStringLiteral("Exit Korvo"));
  popup->close();
}

// A double click on a plain statement among others wraps it into a temporary view and
// enters it; leaving dissolves the view and selects the statement again.
TEST_F(WindowKeys, DoubleClickOnAStatementEntersATemporaryView) {
  Open(Write("Demo.pas", DemoUnit));
  DoubleClick(B(4));
  ASSERT_EQ(ViewState.ActView->Typ, btSubViewTmp);
  EXPECT_EQ(ViewState.ActView->Sub, B(4));
  Key(Qt::Key_Escape);
  EXPECT_EQ(ViewState.ActView, B(0));
  EXPECT_EQ(ViewState.Cursor, (tCursorBlock{B(4), B(4)}));
  // The links count as well as the selection: Prev has to name block 1, not the temporary view
  // that was just dissolved.
  EXPECT_EQ(B(4)->Prev, B(1));
}

}  // namespace
