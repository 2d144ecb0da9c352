// The character scanner: what a tree dump does not show — text runs, line records,
// keyword recognition, the end of a line inside an identifier, and the start of a
// restricted parse.
#include "TestKit.h"

#include "scan/uScan.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Makes Text the source and places the scan on its first character, as a parse starts.
void StartScan(const QString& Text, tLanguage Lang = lgPascal) {
  TestKit::SetSource(Text, Lang);
  TBlock::Clear();  // a tree always starts on a cleared store
  TBlock::NewTree();
  InitScan(QString());
}

QString Parse(const QString& Text, tLanguage Lang = lgPascal, const QString& Proc = QString()) {
  TestKit::SetSource(Text, Lang);
  SourceDoc.Proc = Proc;
  return TestKit::ParseToDump();
}

struct tRun {
  int32_t ze, sp;
  tTextArt Art;
};

TEST(TextRuns, EachRecordEndsItsRunAndTheLastEndsAtMaxInt) {
  Parse(QStringLiteral("x := 'a'; // c\nbegin end"));
  // A change to the kind that is open writes nothing: the statement tokens of line 0
  // share one run, and so do the two keywords of line 1.
  const tRun expected[] = {
      {0, 0, artUnknown}, {0, 10, artStatement}, {1, 0, artComment}, {MaxInt, 8, artKeyword}};
  ASSERT_EQ(TextRunCount, 4);
  for (int k = 0; k < 4; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(TextRuns[size_t(k)].Pos, (tSourcePos{expected[k].ze, expected[k].sp}));
    EXPECT_EQ(TextRuns[size_t(k)].Art, expected[k].Art);
  }
  EXPECT_EQ(TextRuns[4].Art, artUnknown) << "the open run after the end";
}

TEST(TextRuns, GrowBeyondTwoPerLineOnALongLine) {
  QString line;
  for (int i = 0; i < 2000; ++i) line += QStringLiteral("a{b}");
  Parse(line);
  EXPECT_EQ(TextRunCount, 4000 + 1);
  EXPECT_EQ(TextRuns[size_t(TextRunCount) - 1].Pos.ze, MaxInt);
  for (int k = 1; k < TextRunCount; ++k)
    ASSERT_TRUE(TextRuns[size_t(k) - 1].Pos < TextRuns[size_t(k)].Pos) << k;
}

TEST(TextRuns, AnEmptySourceWritesNoRecord) {
  Parse(QStringLiteral("\n   \n\t\n"));
  EXPECT_EQ(TextRunCount, 0);
}

TEST(LineInfo, FirstNonBlankColumnAndContentMarks) {
  struct {
    const char* Line;
    int32_t NonBlank1;
    uint8_t Content;
  } const cases[] = {
      {"  x := 1;", 2, 1},  // statement text
      {"\t{ brace", 1, 2},  // every line a brace comment spans
      {"    }", 4, 2},
      {"  (* a *)", 2, 2},
      {"    // line", 4, 2 | 4},  // line comment
      {"  y; // tail", 2, 1 | 2 | 4},
      {"begin", 0, 0},  // keywords are not statement text
      {"", 0, 0},       // never reached
      {"   'a'", 3, 1},
  };
  QStringList lines;
  for (const auto& c : cases) lines << QString::fromLatin1(c.Line);
  Parse(lines.join(u'\n'));
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].Line);
    EXPECT_EQ(SourceDoc.LineInfo[i].NonBlank1, cases[i].NonBlank1);
    EXPECT_EQ(SourceDoc.LineInfo[i].Content, cases[i].Content);
  }
}

TEST(LineInfo, DirectiveLinesOfPascal86GetExactlySix) {
  const QString text = QStringLiteral("begin\n$x := 1; // c\n $y;\nend");
  Parse(text, lgPascal86);
  EXPECT_EQ(SourceDoc.LineInfo[1].Content, 6);
  EXPECT_EQ(SourceDoc.LineInfo[1].NonBlank1, 0);
  EXPECT_EQ(SourceDoc.LineInfo[2].Content, 1) << "a blank before '$' makes it text";
  Parse(text, lgPascal);
  EXPECT_EQ(SourceDoc.LineInfo[1].Content, 1 | 2 | 4) << "Pascal knows no directive lines";
}

TEST(LineAdvance, LandsOnEachLinesFirstNonBlankInBothTextForms) {
  const std::string tab16(16, '\t');
  const struct {
    std::string Line;
    int32_t Column;  // where the scan lands; -1 for a line it passes over
  } cases[] = {
      {"x", 0},
      {std::string(7, ' ') + "x", 7},
      {std::string(8, ' ') + "x", 8},
      {std::string(15, ' ') + "x;", 15},
      {std::string(16, ' ') + "x", 16},  // beyond one step of sixteen
      {tab16 + " x", 17},
      {"\t \t\x01 x", 3},  // a control character before the text is where it lands
      {" \x0b ", -1},      // nothing but characters up to the blank
      {"", -1},
      {std::string(40, ' '), -1},
      {"y", 0},  // a short line: the sixteen units read on lie in the next ones
      {"  \x01", -1},
      {" z", 1},
  };
  for (const bool wide : {false, true}) {
    SCOPED_TRACE(wide ? "UTF-16" : "one byte a character");
    QStringList lines;
    for (const auto& c : cases) lines << QString::fromLatin1(c.Line);
    if (wide) lines << QStringLiteral("\u20AC");
    StartScan(lines.join(u'\n'));
    for (size_t i = 0; i < std::size(cases); ++i) {
      if (cases[i].Column < 0) continue;
      SCOPED_TRACE(i);
      ASSERT_EQ(ScanState.CharPos, (tSourcePos{int32_t(i), cases[i].Column}));
      EXPECT_EQ(ScanState.CurChar, lines[qsizetype(i)][cases[i].Column]);
      EXPECT_EQ(SourceDoc.LineInfo[i].NonBlank1, cases[i].Column);
      NextLine();
    }
    EXPECT_EQ(ScanState.CharPos.ze, int32_t(std::size(cases)));
    EXPECT_EQ(AtEot(), !wide) << "the last line of the wide text holds its only character";
  }
}

TEST(MatchKeyword, RecognisesAWholeWordInAnyCase) {
  struct {
    const char* Line;
    int32_t Column;  // where the word starts
    bool Matches;
  } const cases[] = {
      {"BEGIN x", 0, true}, {"Begin", 0, true},      {"x begin", 2, true},  // at line end
      {"begin;", 0, true},  {"beginning", 0, false}, {"begin_x", 0, false},
      {"begin1", 0, false}, {"begi", 0, false},      {"begin\u00e4", 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Line);
    StartScan(QString::fromUtf8(c.Line));
    SetColumn(c.Column);
    ScanState.StmPending = true;
    const int32_t runs = TextRunCount;
    EXPECT_EQ(MatchKeyword("begin", 5, WordLength()), c.Matches);
    if (c.Matches) {
      EXPECT_EQ(ScanState.CharPos.sp, c.Column + 4) << "on the keyword's last character";
      EXPECT_FALSE(ScanState.InIdent);
      EXPECT_FALSE(ScanState.StmPending);
      ASSERT_EQ(TextRunCount, runs + 1);
      EXPECT_EQ(TextRuns[size_t(runs)].Pos, (tSourcePos{0, c.Column}));
      EXPECT_EQ(TextRuns[size_t(TextRunCount)].Art, artKeyword);
    } else {
      EXPECT_EQ(ScanState.CharPos.sp, c.Column) << "nothing moves";
      EXPECT_TRUE(ScanState.InIdent) << "the word is read as an identifier";
      EXPECT_TRUE(ScanState.StmPending);
      EXPECT_EQ(TextRunCount, runs);
    }
  }
}

TEST(WordLength, CountsIdentifierCharactersUpToTheFirstOtherOrTheLineEnd) {
  struct {
    const char* Line;
    int32_t Column;
    int32_t Length;
  } const cases[] = {
      {"abc def", 0, 3}, {"abc", 0, 3},        {"abc", 1, 2},      {"x", 0, 1},
      {"a_1+b", 0, 3},   {"ab\u00e4c;", 0, 4}, {"x\u00b7y", 0, 1}, {"  x", 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Line);
    StartScan(QString::fromUtf8(c.Line));
    SetColumn(c.Column);
    EXPECT_EQ(WordLength(), c.Length);
  }
}

TEST(NextChar, AnIdentifierAtLineEndMeetsEolBlank) {
  StartScan(QStringLiteral("ab\n  cd"));
  ScanState.InIdent = true;
  NextChar();
  EXPECT_EQ(ScanState.CurChar, u'b');
  NextChar();
  EXPECT_TRUE(AtEolBlank());
  EXPECT_EQ(ScanState.CharPos, (tSourcePos{0, 2})) << "column = line length";
  EXPECT_EQ(ScanState.CurChar, EolBlank);
  NextChar();
  EXPECT_EQ(ScanState.CharPos, (tSourcePos{1, 2}));
  EXPECT_EQ(ScanState.CurChar, u'c');
  EXPECT_FALSE(ScanState.InIdent) << "a line start ends the identifier";

  StartScan(QStringLiteral("ab\ncd"));
  NextChar();
  NextChar();
  EXPECT_EQ(ScanState.CharPos, (tSourcePos{1, 0})) << "outside an identifier the next line follows";
}

TEST(NextChar, NeverMovesPastTheEndAndAFormFeedEndsTheText) {
  StartScan(QStringLiteral("a"));
  NextChar();
  EXPECT_TRUE(AtEot());
  EXPECT_EQ(ScanState.CharPos, (tSourcePos{1, 0})) << "one past the last line, column unchanged";
  NextChar();
  EXPECT_EQ(ScanState.CharPos, (tSourcePos{1, 0}));

  const QString dump = Parse(QStringLiteral("begin\n  a;\f b;\n  c;\nend"));
  EXPECT_EQ(dump.count(QStringLiteral("btStm")), 1) << dump.toStdString();
  EXPECT_EQ(dump.count(QStringLiteral("btEnd")), 0) << "the text after the form feed is not read";
}

// Where a walk over the characters ends: the scan's position and state, and whether the
// text ended inside the construct.
struct tWalkEnd {
  tSourcePos Pos;
  char16_t Char;
  bool Held, InIdent, Threw;
  bool operator==(const tWalkEnd&) const = default;
};
using tWalk = void (*)();

// Runs Walk from column Column of the first line of Text; Held first steps back over the
// line start (Column 0), so that the next step is held.
tWalkEnd WalkFrom(const char* Text, int32_t Column, bool InIdent, bool Held, tWalk Walk) {
  StartScan(QString::fromUtf8(Text));
  SetColumn(Column);
  ScanState.InIdent = InIdent;
  if (Held) StepBack();
  bool threw = false;
  try {
    Walk();
  } catch (const EStructure&) {
    threw = true;
  }
  return {ScanState.CharPos, ScanState.CurChar.unicode(), ScanState.HoldNext, ScanState.InIdent,
          threw};
}

void StepOverBlanks() {
  while (IsBlank(ScanState.CurChar)) NextChar();
}
void WalkOverBlanks() { NextCharWhile(IsBlank); }
void StepOverIdent() {
  while (IsIdentChar(ScanState.CurChar)) NextChar();
}
void WalkOverIdent() { NextCharWhile(IsIdentChar); }
bool IsBrace(QChar c) { return c == u'}'; }
void StepToBrace() {
  do NextCharInside("comment", {0, 0});
  while (!IsBrace(ScanState.CurChar));
}
void WalkToBrace() { NextCharUntil(IsBrace, "comment", {0, 0}); }

TEST(NextCharWalks, EndWhereTheWalkOneCharacterAtATimeEnds) {
  struct {
    const char* Text;
    int32_t Column;
    bool InIdent, Held;
  } const cases[] = {
      {"a \t  b", 1, false, false},   {"a   \n  b", 1, false, false},
      {"ab  ", 0, false, false},      {"abc\nd", 0, true, false},
      {"abc\nd", 0, false, false},    {"ab\u00e4c d", 0, false, false},
      {"abc", 2, false, false},       {"  \t x", 0, false, true},
      {"ab c", 0, true, true},        {"x{ a\n\n  b } c", 1, false, false},
      {"x{ a } }", 1, false, false},  {"{a}", 0, false, true},
      {"x{ a\fb }", 1, false, false}, {"x{ a\n b", 1, false, false},
      {"x}", 0, false, false},        {"x{}\n}", 1, true, false},
  };
  const struct {
    const char* Name;
    tWalk Steps, Walk;
  } walks[] = {{"blanks", StepOverBlanks, WalkOverBlanks},
               {"identifier", StepOverIdent, WalkOverIdent},
               {"up to a brace", StepToBrace, WalkToBrace}};
  for (const auto& w : walks) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(w.Name) + " in \"" + c.Text + "\" from " + std::to_string(c.Column));
      const tWalkEnd stepped = WalkFrom(c.Text, c.Column, c.InIdent, c.Held, w.Steps);
      const tWalkEnd walked = WalkFrom(c.Text, c.Column, c.InIdent, c.Held, w.Walk);
      EXPECT_EQ(walked.Pos, stepped.Pos);
      EXPECT_EQ(walked.Char, stepped.Char);
      EXPECT_EQ(walked.Held, stepped.Held);
      EXPECT_EQ(walked.InIdent, stepped.InIdent);
      EXPECT_EQ(walked.Threw, stepped.Threw);
    }
  }
}

TEST(NextLine, BlankLinesSetStmPendingExceptInsideAnIfCondition) {
  StartScan(QStringLiteral("a\n\nb\n\nc"));
  ScanState.StmPending = false;
  NextLine();
  EXPECT_EQ(ScanState.CharPos.ze, 2);
  EXPECT_TRUE(ScanState.StmPending);
  ScanState.StmPending = false;
  Builder.CurBlock->Typ = btIf;  // the root stands in for an open if
  NextLine();
  EXPECT_EQ(ScanState.CharPos.ze, 4);
  EXPECT_FALSE(ScanState.StmPending);
}

TEST(FindProcLine, FindsTheNameAfterAProcedureKeyword) {
  struct {
    const char* Text;
    tLanguage Lang;
    int32_t Line;  // -1: not found
  } const cases[] = {
      {"function foo: Integer;", lgPascal, 0},      // the name at index 9
      {"x\nclass procedure tx.foo;", lgPascal, 1},  // '.' is no letter
      {"procedure FOO;", lgPascal, 0},              // case is ignored
      {"procedure foo_2;", lgPascal, 0},            // '_' counts as no letter
      {"procedure\n  foo;", lgPascal, -1},          // keyword and name on two lines
      {"proc foo;", lgPascal, -1},                  // the name starts before index 9
      {"procedure foobar;", lgPascal, -1},          // a longer word
      {"procedure foo", lgPascal, -1},              // the name ends the line
      {"constructor foo;", lgPascal, 0},
      {"constructor foo;", lgPascal86, -1},  // Pascal86 knows two keywords
      {"procedure foo;\n\nprocedure foo;\nbegin\nend;", lgPascal, 2},  // the later line wins
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Text);
    TestKit::SetSource(QString::fromLatin1(c.Text), c.Lang);
    if (c.Line >= 0) {
      EXPECT_EQ(FindProcLine(QStringLiteral("foo")), c.Line);
      EXPECT_EQ(SourceDoc.Proc, u"foo");
    } else {
      try {
        FindProcLine(QStringLiteral("foo"));
        ADD_FAILURE() << "found";
      } catch (const EFatal& e) {
        EXPECT_EQ(e.Index, errProcNotFound);
        EXPECT_EQ(e.Message(), u"Proc \"foo\" not found");
      }
    }
  }
}

TEST(RestrictedParse, ErrorsForAnUnknownNameOrALineOutOfRange) {
  struct {
    const char* Text;
    const char* Proc;
    const char* Error;
  } const cases[] = {
      {"procedure a;\nbegin\nend;", "Missing", "error: Proc \"missing\" not found\n"},
      {"begin end.", "0", "error: Line 0 constains no Proc-Declaration\n"},
      {"a\nb\nc", "2", "error: Line 2 constains no Proc-Declaration\n"},
      {"a\nb\nc", "1x",
       "error: Scanner/Parser Error (may be $IF(DEF)-Problem)\r\n"
       "Line / Row / ClassNesting / Block  =  0 / 0 / 0 / btMain\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Proc);
    EXPECT_EQ(Parse(QString::fromLatin1(c.Text), lgPascal, QString::fromLatin1(c.Proc)),
              QString::fromLatin1(c.Error));
  }
}

TEST(RestrictedParse, StartAndEndLines) {
  const QString unit = QStringLiteral(
      "unit U;\n"         // 0
      "\n"                // 1
      "implementation\n"  // 2
      "\n"                // 3
      "procedure A;\n"    // 4
      "begin\n"           // 5
      "end;\n"            // 6
      "\n"                // 7
      "procedure B;\n"    // 8
      "asm\n"             // 9
      "  nop\n"           // 10
      "end;");            // 11
  Parse(unit, lgPascal, QStringLiteral("A"));
  EXPECT_EQ(SourceDoc.StartLine, 3) << "the line above the heading";
  EXPECT_EQ(SourceDoc.EndLine, 6);
  EXPECT_EQ(SourceDoc.Proc, u"a");

  Parse(unit, lgPascal, QStringLiteral("4"));
  EXPECT_EQ(SourceDoc.StartLine, 4);
  EXPECT_EQ(SourceDoc.EndLine, 6);
  EXPECT_TRUE(SourceDoc.Proc.isEmpty()) << "a line number is no name";

  // An asm body does not stop the parse; at the end of the text the range still ends at
  // the last line.
  Parse(unit, lgPascal, QStringLiteral("b"));
  EXPECT_EQ(SourceDoc.StartLine, 7);
  EXPECT_EQ(SourceDoc.EndLine, 11);

  Parse(unit);
  EXPECT_EQ(SourceDoc.StartLine, 0);
  EXPECT_EQ(SourceDoc.EndLine, 11);
}

}  // namespace
