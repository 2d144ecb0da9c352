// The text search: matches without regard to case in any script, F3 through every match and
// around once, the start at a selected block, the bounds of a source shown for one
// procedure, the mark in the text runs and in the picture, and the failures.
#include "KorvoWindowTest.h"

#include <functional>

namespace {

// Blocks: the begin 2 (line 1), Beep 3 (line 2), the if 4 with the statement 6 (line 4) in
// its then part, Beep 8 (line 5).
const char* const Walk =
    "program Walk;\n"
    "begin\n"
    "  Beep;\n"
    "  if B then\n"
    "    Beep('aaa', 'Begin BEGIN');\n"
    "  Beep\n"
    "end.\n";

class WindowSearch : public KorvoWindowTest {
 public:
  void OpenText(const QString& Text) { Open(Write(QStringLiteral("S.pas"), Text)); }
  // Ctrl+F with Answer typed into the search box.
  void Find(const QString& Answer) {
    Dialogs->Answers.push_back(Answer);
    Key(Qt::Key_F, Qt::ControlModifier);
  }
  void F3() { Key(Qt::Key_F3); }
  static std::vector<tTextRecord> Runs() {
    return std::vector<tTextRecord>(TextRuns.begin(), TextRuns.begin() + TextRunCount + 1);
  }
  // The runs without the mark's two records.
  static std::vector<tTextRecord> RunsWithoutMark() {
    std::vector<tTextRecord> runs = Runs();
    const auto mark = runs.begin() + Search.ArtIndex;
    if (Search.ArtIndex >= 0) runs.erase(mark, mark + 2);
    return runs;
  }
  static int SearchRecords() {
    int n = 0;
    for (const tTextRecord& r : Runs()) n += r.Art == artSearch;
    return n;
  }
};

// Upper and lower case alike in every script; a letter whose lower case is two characters
// long in the whole string's lower case does not move the mark.
TEST_F(WindowSearch, CaseIsIgnoredInAnyScript) {
  const QString text = QStringLiteral(
      "program Scripts;\nbegin\n"
      "  Say('ÄPFEL und äpfel');\n"
      "  Say('ΣΟΦΊΑ');\n"
      "  Say('ДОМ');\n"
      "  Say('İx needle');\n"
      "  Say('\U0001D400 𐐀BC');\n"
      "  Say('\u212Aelvin');\n"
      "  Say('NeNe NEEDLES');\n"
      "end.\n");
  const struct {
    const char* find;
    tSourcePos at;
  } cases[] = {
      {"äpfel", {2, 7}},   {"ÄpFeL UND", {2, 7}}, {"σοφία", {3, 7}},  {"дом", {4, 7}},
      {"needle", {5, 10}}, {"𐐨bc", {6, 10}},      {"KELVIN", {7, 7}}, {"needles", {8, 12}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.find);
    Restart();
    OpenText(text);
    Find(QString::fromUtf8(c.find));
    EXPECT_EQ(Search.Pos, c.at);
    ASSERT_NE(Search.ArtIndex, -1);
    const tTextRecord& end = TextRuns[size_t(Search.ArtIndex) + 1];
    EXPECT_EQ(end.Pos, (tSourcePos{c.at.ze, c.at.sp + int32_t(QString::fromUtf8(c.find).size())}));
    EXPECT_EQ(end.Art, artSearch);
  }
}

// F3 walks through every match in line order, overlapping ones too, then starts over at the
// first line once per press; each match's block is selected.
TEST_F(WindowSearch, F3WalksAllMatchesAndWrapsOnce) {
  const struct {
    const char* find;
    std::vector<tSourcePos> walk;  // Ctrl+F, then F3 after F3
  } cases[] = {
      {"aa", {{4, 10}, {4, 11}, {4, 10}}},
      {"BEGIN", {{1, 0}, {4, 17}, {4, 23}, {1, 0}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.find);
    Restart();
    OpenText(QString::fromLatin1(Walk));
    Find(QString::fromLatin1(c.find));
    for (size_t i = 0; i < c.walk.size(); ++i) {
      SCOPED_TRACE(i);
      if (i > 0) F3();
      EXPECT_EQ(Search.Pos, c.walk[i]);
      pBlockInfo at = TBlock::SearchBlockByTextPos(c.walk[i]);
      EXPECT_EQ(ViewState.Cursor, (tCursorBlock{at, at}));
      EXPECT_EQ(SearchRecords(), 1);
    }
    EXPECT_TRUE(Dialogs->Texts(TScriptedDialogs::dkMessage).isEmpty());
  }
}

// With a block selected that does not hold the last match, F3 starts at the block's first
// character and finds a match right there.
TEST_F(WindowSearch, SelectedBlockIsWhereF3Starts) {
  OpenText(QString::fromLatin1(Walk));
  Find(QStringLiteral("beep"));
  EXPECT_EQ(Search.Pos, (tSourcePos{2, 2}));
  F3();
  EXPECT_EQ(Search.Pos, (tSourcePos{4, 4}));
  Select(B(3));
  F3();
  EXPECT_EQ(Search.Pos, (tSourcePos{2, 2}));
  EXPECT_EQ(ViewState.Cursor, (tCursorBlock{B(3), B(3)}));
}

// The match's view is entered and its block selected; a match in the root's own text, at
// the start of the source, enters the main view with nothing selected.
TEST_F(WindowSearch, TheMatchsViewIsEntered) {
  Open(Write(QStringLiteral("Demo.pas"), QString::fromLatin1(DemoUnit)));
  Find(QStringLiteral("POSITIVE"));
  EXPECT_EQ(ViewState.ActView, B(5));
  EXPECT_EQ(ViewState.Cursor, (tCursorBlock{B(10), B(10)}));
  EXPECT_TRUE(Title().endsWith(QStringLiteral("  ->  procedure Work(A: Integer)")));
  Find(QStringLiteral("unit"));
  EXPECT_EQ(Search.Pos, (tSourcePos{0, 0}));
  EXPECT_EQ(ViewState.ActView, B(0));
  EXPECT_EQ(ViewState.Cursor, tCursorBlock{});
  EXPECT_TRUE(Title().endsWith(QStringLiteral("  ->  main")));
}

// A source shown for one procedure is searched in its lines only, except for the line where
// a search starts; past the last line the search starts over at the procedure.
TEST_F(WindowSearch, ProcedureSourceIsSearchedWithinItsLines) {
  const QString file =
      Write(QStringLiteral("R.pas"),
            QStringLiteral("unit R;\n\ninterface\n\nimplementation\n\n"
                           "procedure A;\nbegin\n  needle\nend;\n\n"
                           "procedure Work;\nbegin\n  needle\nend;\n\n"
                           "procedure C;\nbegin\n  needle;\n  only_in_c\nend;\n\nend.\n"));
  Restart({file, QStringLiteral("Work")});
  ASSERT_EQ(SourceDoc.StartLine, 10);
  Find(QStringLiteral("needle"));
  EXPECT_EQ(Search.Pos, (tSourcePos{13, 2}));
  F3();
  EXPECT_EQ(Search.Pos, (tSourcePos{13, 2}));
  EXPECT_TRUE(Dialogs->Texts(TScriptedDialogs::dkMessage).isEmpty());
  Find(QStringLiteral("only_in_c"));
  EXPECT_EQ(Dialogs->Texts(TScriptedDialogs::dkMessage), QStringList{"\"only_in_c\" not found"});
  // The line where a search starts is searched, though outside.
  Search.Pos = tSourcePos{8, -1};
  ViewState.Cursor = tCursorBlock{};
  Find(QStringLiteral("needle"));
  EXPECT_EQ(Search.Pos, (tSourcePos{8, 2}));
}

// Nothing found: the message, the view and the selection as they were, the old mark gone.
// An empty answer removes the mark, and F3 then asks again.
TEST_F(WindowSearch, NotFoundAndTheEmptyAnswer) {
  OpenText(QString::fromLatin1(Walk));
  const std::vector<tTextRecord> parsed = Runs();
  Find(QStringLiteral("aa"));
  Select(B(8));
  Find(QStringLiteral("zzz"));
  EXPECT_EQ(Dialogs->Texts(TScriptedDialogs::dkMessage), QStringList{"\"zzz\" not found"});
  EXPECT_EQ(ViewState.Cursor, (tCursorBlock{B(8), B(8)}));
  EXPECT_EQ(Search.ArtIndex, -1);
  EXPECT_EQ(Runs(), parsed);

  Find(QStringLiteral("aa"));
  ASSERT_NE(Search.ArtIndex, -1);
  Find(QString());
  EXPECT_EQ(Search.ArtIndex, -1);
  EXPECT_EQ(Runs(), parsed);
  Dialogs->Asked.clear();
  F3();
  ASSERT_EQ(Dialogs->Asked.size(), 1u);
  EXPECT_EQ(Dialogs->Asked[0].Caption, QStringLiteral("Search for Text"));
  EXPECT_EQ(Dialogs->Asked[0].Text, QStringLiteral("Enter Text"));
}

// The mark is two records around the match: the one before closes the run the match lies in
// with its kind, the second closes the match; every other record stays. There is never more
// than one mark, and it is taken out cleanly.
TEST_F(WindowSearch, MarkRecordsAroundTheMatch) {
  OpenText(QString::fromLatin1(Walk));
  const std::vector<tTextRecord> parsed = Runs();
  Find(QStringLiteral("Begin"));  // (1, 0), the keyword
  for (int press = 0; press < 4; ++press) {
    SCOPED_TRACE(press);
    const std::vector<tTextRecord> runs = Runs();
    const size_t i = size_t(Search.ArtIndex);
    ASSERT_EQ(runs.size(), parsed.size() + 2);
    EXPECT_EQ(runs[i].Pos, Search.Pos);
    EXPECT_EQ(runs[i].Art, runs[i + 2].Art);
    EXPECT_EQ(runs[i + 1], (tTextRecord{tSourcePos{Search.Pos.ze, Search.Pos.sp + 5}, artSearch}));
    EXPECT_TRUE(runs[i - 1].Pos < Search.Pos);
    EXPECT_TRUE(Search.Pos <= runs[i + 2].Pos);
    EXPECT_EQ(RunsWithoutMark(), parsed);
    F3();
  }
}

// The marked match is painted in the search colour, and only the match.
TEST_F(WindowSearch, MatchIsPaintedInItsColour) {
  OpenText(QString::fromLatin1(Walk));
  Find(QStringLiteral("aa"));
  QString marked, other;
  for (const tCanvasOp& op : OffBitmap.Ops())
    if (op.Kind == tOpKind::Text && op.Line == 4) {
      const QString piece = SourceDoc.Lines.String(4).mid(op.Column, op.Length);
      (op.Color == ArtColors[artSearch] ? marked : other) += piece;
    }
  EXPECT_EQ(marked, QStringLiteral("aa"));
  EXPECT_EQ(other, QStringLiteral("Beep('a', 'Begin BEGIN');"));
}

// A source of nothing but blanks and tabs has no text runs: a match in it takes no mark.
TEST_F(WindowSearch, MatchInASourceWithoutTextRuns) {
  OpenText(QStringLiteral("\t\n \t \n"));
  ASSERT_EQ(TextRunCount, 0);
  Find(QStringLiteral("\t"));
  EXPECT_EQ(Search.Pos, (tSourcePos{0, 0}));
  EXPECT_EQ(Search.ArtIndex, -1);
  EXPECT_EQ(TextRunCount, 0);
}

// A search position past the last line of a shorter source finds nothing there and starts
// over at the top.
TEST_F(WindowSearch, PositionPastTheEndOfAShorterSource) {
  OpenText(LongProgram(40));
  Find(QStringLiteral("Y := 39"));
  ASSERT_EQ(Search.Pos.ze, 81);
  Open(Write(QStringLiteral("Short.pas"), QString::fromLatin1(Walk)));
  Find(QStringLiteral("beep"));
  EXPECT_EQ(Search.Pos, (tSourcePos{2, 2}));
}

}  // namespace
