// The menus of the main window, the view options and the stored settings.
#include "KorvoWindowTest.h"

#include "scan/uScan.h"

#include <QFile>
#include <QMenu>

namespace {

// Drives the real window through its actions and keys and compares what follows with literal
// expectations: item states, option globals, ini text and window geometry. A table of rows goes to
// ExpectRows, which matches a menu's actions by position and passes each pair to ExpectMenu. The
// tests of stored settings write below the Path folder and call Restart, so a value has to travel
// through the file to reach the new window. Options are read both as globals and as check marks,
// because the two have to agree after a trigger or a start.
struct MenuRow {
  const char* name;
  QString caption;
  bool checkable, checked, enabled, visible;
};

// A null action ends only this helper, not the test, so the caller still compares the remaining
// rows.
void ExpectMenu(KorvoWindowTest* t, const QAction* a, const MenuRow& r, const char* when) {
  ASSERT_TRUE(a) << r.name;
  // The caption "-" is a marker, not a text: the row {"N3", "-", ...} expects a separator whose
  // text is empty.
  const bool separator = r.caption == u"-";
  EXPECT_EQ(a->isSeparator(), separator) << r.name;
  EXPECT_EQ(a->text(), separator ? QString() : r.caption) << r.name << " " << when;
  EXPECT_EQ(a->isCheckable(), r.checkable) << r.name << " " << when;
  EXPECT_EQ(a->isChecked(), r.checked) << r.name << " " << when;
  EXPECT_EQ(a->isEnabled(), r.enabled) << r.name << " " << when;
  EXPECT_EQ(a->isVisible(), r.visible) << r.name << " " << when;
  (void)t;
}

class WindowMenus : public KorvoWindowTest {
 protected:
  void ExpectRows(const std::vector<MenuRow>& rows, const QString& menuName, const char* when) {
    // A menu and the action that opens it share one object name, such as "mItmFile". Asking for a
    // QWidget finds the menu and passes over the action, and it also covers the menu bar, which is
    // no QMenu.
    const QWidget* menu = Window->findChild<QWidget*>(menuName);
    ASSERT_TRUE(menu) << menuName.toStdString();
    const QList<QAction*> actions = menu->actions();
    // The counts must agree before the loop, which indexes the actions by row number; a shorter
    // menu would be read past its end.
    ASSERT_EQ(size_t(actions.size()), rows.size()) << menuName.toStdString();
    for (size_t i = 0; i < rows.size(); ++i) {
      EXPECT_EQ(actions[qsizetype(i)]->objectName(), QString::fromLatin1(rows[i].name)) << when;
      ExpectMenu(this, actions[qsizetype(i)], rows[i], when);
    }
  }
};

// Every item in its order, before a load and after one: captions (blanks included), check
// marks, enabled and visible states.
TEST_F(WindowMenus, ItemsBeforeAndAfterALoad) {
  // The pass without a source has to come first, as both passes use the same window. Rows that
  // depend on a source carry loaded as their expected value, so one table serves both.
  for (const bool loaded : {false, true}) {
    const char* when = loaded ? "after a load" : "before a load";
    if (loaded) Open(Write("Demo.pas", DemoUnit));
    // The file opened last is the first of the recent files.
    const QString recent0 =
        loaded ? QStringLiteral("&1 ") + Path(QStringLiteral("Demo.pas")) : QString();
    ExpectRows({{"mItmFile", "File    ", false, false, true, true},
                {"mItmView", "View    ", false, false, true, true},
                {"mItmOptions", "Options ", false, false, true, true},
                {"mItmHelp", "Help", false, false, true, true}},
               QStringLiteral("MainMenu"), when);
    // Only one file gets opened, so slot 0 alone fills and slots 1 to 5 stay empty and hidden. The
    // ampersand of "&1 " is part of text(); Qt turns it into an underlined key only when it draws
    // the item.
    ExpectRows({{"mItmFileOpen", "Open ...               F4", false, false, true, true},
                {"mItmFileOpenClip", "Open Clip   Ctrl-F4", false, false, true, true},
                {"N3", "-", false, false, true, true},
                {"mItmFileSaveOne", "Save View           F2", false, false, loaded, true},
                {"mItmFileSaveAll", "Save all        Ctrl-F2", false, false, loaded, true},
                {"N7", "-", false, false, true, true},
                {"mItmFileRecent0", recent0, false, false, loaded, loaded},
                {"mItmFileRecent1", "", false, false, false, false},
                {"mItmFileRecent2", "", false, false, false, false},
                {"mItmFileRecent3", "", false, false, false, false},
                {"mItmFileRecent4", "", false, false, false, false},
                {"mItmFileRecent5", "", false, false, false, false},
                {"N5", "-", false, false, loaded, loaded},  // Qt disables what it hides
                {"mItmFileExit", "Exit         Alt-F4", false, false, true, true}},
               QStringLiteral("mItmFile"), when);
    // These are the defaults with no Program.ini present. The AutoSub row can expect the same in
    // both passes only because the loaded source is Pascal.
    ExpectRows({{"mItmViewMenu", "Menu             F10", true, true, true, true},
                {"mItmViewFullScreen", "Full Screen    F12", true, false, true, true},
                {"mItmViewWidth80", "Width 80 Chars", true, false, true, true},
                {"N6", "-", false, false, true, true},
                {"mItmViewAutoSubInterface", "AutoSub Interface", true, true, true, true},
                {"mItmViewIndentThen", "Indent Then", true, true, true, true},
                {"mItmViewCutComment", "Cut Comment", true, true, true, true}},
               QStringLiteral("mItmView"), when);
    ExpectRows({{"mItmOptionsSaveVisual", "Save visual Options                            F11",
                 false, false, true, true},
                {"mItmOptionsSaveGlobal", "Save global Options                 Shift-F11", false,
                 false, true, true},
                {"N4", "-", false, false, true, true},
                {"mItmOptionsSaveSubViewsLocal", "Save Project-SubViews local     Ctrl-F11", true,
                 false, loaded, true}},
               QStringLiteral("mItmOptions"), when);
    ExpectRows({{"mItmHelpHelp", "Help                F1", false, false, true, true},
                {"mItmHelpInfo", "Info        Shift-F1", false, false, true, true}},
               QStringLiteral("mItmHelp"), when);
    // The popup as the enabling rule leaves it with nothing selected.
    Popup();
    ExpectRows({{"pItmSubViewLeave", "Exit Korvo", false, false, true, true},
                {"pItmSubViewEnter", "SubView Enter as", false, false, false, true},
                {"N1", "-", false, false, true, true},
                {"pItmSubViewCreate", "SubView Create ", false, false, false, true},
                {"pItmSubViewDestroy", "SubView Destroy", false, false, false, true},
                {"pItmSubViewSetHeader", "ActView Set Header", false, false, loaded, true},
                {"N2", "-", false, false, true, true},
                {"pItmSearchText", "Search Text ...", false, false, loaded, true},
                {"pItmCopyText", "Copy Text", false, false, false, true},
                {"N8", "-", false, false, true, true},
                {"pItmHighlight", "Highlight", false, false, true, true}},
               QStringLiteral("PopupMenu"), when);
    // "all off" needs just a source, while the four entries above it need a selection too. The
    // parent item stays enabled even when all five are disabled.
    ExpectRows({{"pItmHighlightOn", "on", false, false, false, true},
                {"pItmHighlightOff", "off", false, false, false, true},
                {"pItmHighlightPrevOn", "all prev on", false, false, false, true},
                {"pItmHighlightPrevOff", "all prev off", false, false, false, true},
                {"pItmHighlightAllOff", "all off", false, false, loaded, true}},
               QStringLiteral("pItmHighlight"), when);
  }
}

// "AutoSub Interface" is a Pascal item: hidden while a C source is shown.
TEST_F(WindowMenus, AutoSubInterfaceShowsForPascalSourcesOnly) {
  // The item starts out visible, so the C source has to hide it and the Pascal source, opened in
  // the same window, has to bring it back.
  Open(Write("q.c", "int main(void) {\n  return 0;\n}\n"));
  EXPECT_FALSE(Item("mItmViewAutoSubInterface")->isVisible());
  Open(Write("Demo.pp", DemoUnit));
  EXPECT_TRUE(Item("mItmViewAutoSubInterface")->isVisible());
  EXPECT_EQ(Title(), QStringLiteral("Korvo 2.0.0 :   Demo.pp"));
}

// The ini file must exist before Restart, since the new window takes its options from it.
// IndentThen is left out of the file on purpose of the check below: a missing key keeps its
// default of on.
TEST_F(WindowMenus, ProgramIniWithMenuZeroStartsWithoutTheMenuBar) {
  QDir().mkpath(Path("data/Kellerwerk/Korvo"));
  Write("data/Kellerwerk/Korvo/Program.ini", "[Program]\nMenu=0\nSubInterface=0\n");
  Restart();
  EXPECT_FALSE(MenuBarShown());
  // The check mark does not follow Menu=0, so the state of the bar has to be asked through
  // MenuBarShown.
  EXPECT_TRUE(Item("mItmViewMenu")->isChecked());
  EXPECT_FALSE(SubInterface);
  EXPECT_FALSE(Item("mItmViewAutoSubInterface")->isChecked());
  EXPECT_TRUE(ViewOptions.IndentThen);
  KeyUp(Qt::Key_F10);
  EXPECT_TRUE(MenuBarShown());
  EXPECT_TRUE(Item("mItmViewMenu")->isChecked());
}

TEST_F(WindowMenus, SaveGlobalOptionsWritesProgramIni) {
  Item("mItmViewCutComment")->trigger();
  EXPECT_FALSE(ViewOptions.CutComments);
  Item("mItmOptionsSaveGlobal")->trigger();
  // The whole text is compared, so key order, the blank after the version and the empty last line
  // all count. Only CutComments differs from the defaults.
  EXPECT_EQ(TestKit::ReadText(Path("data/Kellerwerk/Korvo/Program.ini")),
            QStringLiteral("[Program]\nKorvo=2.0.0 \nMenu=1\nSubInterface=1\nIndentThen=1\n"
                           "CutComments=0\n\n"));
  Restart();
  EXPECT_FALSE(ViewOptions.CutComments);
  EXPECT_FALSE(Item("mItmViewCutComment")->isChecked());
}

TEST_F(WindowMenus, SaveVisualOptionsRestoresThePlacementAtTheNextStart) {
  Window->setGeometry(20, 30, 760, 600);  // within the offscreen screen
  QCoreApplication::processEvents();
  Key(Qt::Key_F11);  // before a load the gate holds it back
  EXPECT_FALSE(QFile::exists(Path("data/Kellerwerk/Korvo/Forms.ini")));
  // The menu item does not pass the gate that stops F11, so it writes the file even with no source
  // loaded.
  Item("mItmOptionsSaveVisual")->trigger();
  ASSERT_TRUE(QFile::exists(Path("data/Kellerwerk/Korvo/Forms.ini")));
  Restart();
  EXPECT_EQ(Window->geometry(), QRect(20, 30, 760, 600));
}

// A store that cannot be written is reported; the program goes on.
TEST_F(WindowMenus, SaveThatFailsIsReported) {
  // A folder cannot be opened as a file for writing, whatever rights the test runs with, so the
  // save is sure to fail.
  QDir().mkpath(Path("data/Kellerwerk/Korvo/Program.ini"));  // a folder in the file's place
  Item("mItmOptionsSaveGlobal")->trigger();
  ASSERT_EQ(Dialogs->Texts(TScriptedDialogs::dkMessage).size(), 1);
  EXPECT_TRUE(Window->isVisible());
}

// "M" 11 pixels wide and a 21-pixel scroll bar: 80 x 11 + 7 + 21 + 5.
TEST_F(WindowMenus, Width80CharsGivesAClientWidthOf913) {
  // The expected width rests on these two values: 80 x 11 = 880, and 7 + 21 + 5 = 33 more make
  // 913. Other metrics would make the later comparison meaningless, so the test stops here.
  ASSERT_EQ(ViewMetrics.CharWidth, 11);
  ASSERT_EQ(Scroll()->width(), 21);
  Item("mItmViewWidth80")->trigger();
  QCoreApplication::processEvents();
  EXPECT_EQ(ClientArea()->width(), 913);
  EXPECT_TRUE(Item("mItmViewWidth80")->isChecked());
  // Qt flips a checkable action before it reports the trigger, so this second one clears the mark
  // and the program has to set it again.
  Item("mItmViewWidth80")->trigger();  // already there: stays checked
  EXPECT_TRUE(Item("mItmViewWidth80")->isChecked());
  // The height stays as it is, so the change of width alone must clear the mark.
  ResizeTo(950, Window->height());
  EXPECT_FALSE(Item("mItmViewWidth80")->isChecked());
}

TEST_F(WindowMenus, FullScreenMaximisesAndComesBack) {
  const QRect normal = Window->geometry();
  Item("mItmViewFullScreen")->trigger();
  // Changes of window state may arrive as events, so they are processed before the state is read.
  QCoreApplication::processEvents();
  EXPECT_TRUE(Window->isMaximized());
  EXPECT_TRUE(Item("mItmViewFullScreen")->isChecked());
  Item("mItmViewFullScreen")->trigger();
  QCoreApplication::processEvents();
  EXPECT_FALSE(Window->isMaximized());
  EXPECT_FALSE(Item("mItmViewFullScreen")->isChecked());
  EXPECT_EQ(Window->geometry(), normal);
}

// Options take effect as their Parts say: the diagram ones at once, SubInterface next time.
TEST_F(WindowMenus, ViewOptionsWithAndWithoutASource) {
  Item("mItmViewIndentThen")->trigger();  // no source: only the global changes
  EXPECT_FALSE(ViewOptions.IndentThen);
  // No message may be recorded so far, because the comparison after the next trigger expects
  // exactly one in the list.
  EXPECT_TRUE(Dialogs->Asked.empty());
  Open(Write("Demo.pas", DemoUnit));
  Item("mItmViewAutoSubInterface")->trigger();
  EXPECT_FALSE(SubInterface);
  EXPECT_EQ(Dialogs->Texts(TScriptedDialogs::dkMessage),
            QStringList{QStringLiteral("Changed for next Sources")});
  EXPECT_EQ(B(2)->Typ, btSubViewFix);  // the shown diagram keeps its interface view
  // Opening the same file again builds the diagram with SubInterface off, so record 2 is no longer
  // a fixed view.
  Open(Path("Demo.pas"));
  EXPECT_NE(B(2)->Typ, btSubViewFix);
}

}  // namespace
