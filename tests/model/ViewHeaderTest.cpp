// The header text of a view, from the source and the view's first blocks alone.
#include "TestKit.h"

#include "model/uBlock.h"
#include "model/uViewHeader.h"

#include <gtest/gtest.h>

namespace {

TEST(ViewHeader, ComesFromTheSourceByTheKindOfTheFirstFoldedBlock) {
  struct {
    const char* Name;
    const char* Text;
    tBlockTyp First;   // the view's first child, which starts where the view does
    tSourcePos Child;  // the start of that block's first child; (-1, 0) for none
    const char* Header;
  } const cases[] = {
      {"a parameter list over two lines ends at its first \";\"",
       "procedure P(a: Integer;\n  b: Integer);",
       btProc,
       {-1, 0},
       "procedure P(a: Integer;"},
      {"a \")\" with no \";\" before it ends the heading, before its result type",
       "function F(a, b: Integer): Integer;",
       btProc,
       {-1, 0},
       "function F(a, b: Integer)"},
      {"a heading without comment behind its \";\"",
       "procedure P; // does p",
       btProc,
       {-1, 0},
       "procedure P;"},
      {"a heading without \")\" or \";\" gathers the lines below",
       "procedure P\n(a)\nbegin",
       btProc,
       {-1, 0},
       "procedure P(a)"},
      {"a heading the text ends in is what was gathered",
       "procedure P\nx",
       btProc,
       {-1, 0},
       "procedure Px"},
      {"a loop head up to its same-line body, without the blank",
       "  for i := 1 to 2 do x := i;",
       btFor,
       {0, 21},
       "for i := 1 to 2 do"},
      {"a body placed beyond the line's end keeps the whole head",
       "  for i := 1 to 2 do ",
       btFor,
       {0, 40},
       "for i := 1 to 2 do"},
      {"a loop whose body starts below keeps the rest of its line",
       "  while a do \n    x;",
       btWhile,
       {1, 4},
       "while a do "},
      {"a plain statement keeps the rest of its line, trailing blanks too",
       "  x := 1;  ",
       btStm,
       {-1, 0},
       "x := 1;  "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TestKit::SetSource(QString::fromLatin1(c.Text));
    TBlock::Clear();
    TBlock::NewTree();
    int32_t indent = 0;
    while (SourceDoc.Lines.String(0)[indent] == u' ') ++indent;
    const tSourcePos start{0, indent};
    const pBlockInfo V = TBlock::NewBlock();
    V->Typ = btSubViewFix;
    V->TxtStart = start;
    V->Sub = TBlock::NewBlock();
    V->Sub->Typ = c.First;
    V->Sub->TxtStart = start;
    if (c.Child.ze >= 0) {
      V->Sub->Sub = TBlock::NewBlock();
      V->Sub->Sub->TxtStart = c.Child;
    }
    SetViewHeader(V);
    EXPECT_EQ(SubInfo(V).Header, QString::fromLatin1(c.Header));
  }
}

// A new tree's views write their headers into the entries the last tree left: a shorter
// header holds only its own text, and a header taken from the last tree keeps its own.
TEST(ViewHeader, AHeaderTakenFromTheLastTreeKeepsItsText) {
  TestKit::SetSource(QStringLiteral("procedure Long(a: Integer);\nprocedure B;"));
  const auto viewAt = [](int32_t ze) {
    TBlock::Clear();
    TBlock::NewTree();
    const pBlockInfo V = TBlock::NewBlock();
    V->Typ = btSubViewFix;
    V->TxtStart = {ze, 0};
    V->Sub = TBlock::NewBlock();
    V->Sub->Typ = btProc;
    V->Sub->TxtStart = {ze, 0};
    SetViewHeader(V);
    return V;
  };
  const QString kept = SubInfo(viewAt(0)).Header;
  EXPECT_EQ(SubInfo(viewAt(1)).Header, u"procedure B;");
  EXPECT_EQ(kept, u"procedure Long(a: Integer)");
}

}  // namespace
