// Painting, seen through the recorded ops; views as files; painting whatever the parser makes.
#include "ViewFixture.h"

#include "model/uSourceText.h"

#include <QDir>

namespace {

using namespace TViewer;

const QString IfWhileRepeat = QStringLiteral(
    "program P;\nbegin\n  if A then\n    B\n  else\n  begin\n    C;\n    D;\n  end;\n"
    "  while X do\n    Y := Y + 1;\n  repeat\n    Z;\n  until Q;\nend.");

auto TextAt(int32_t X, int32_t Y) {
  return [=](const tCanvasOp& op) {
    return op.Kind == tOpKind::Text && op.Box.Left == X && op.Box.Top == Y;
  };
}

TEST_F(ViewTest, LabelsStandOverTheColumnTopsInTheSmallFont) {
  Load(IfWhileRepeat);
  Paint(900);
  // The columns' chain starts at y 70: labels at 70 + 3 + (-11 div 2), 6 right of the
  // column's left edge.
  for (const auto& [column, label] :
       {std::pair{BlockOf(btThen), u"then"_qs}, std::pair{BlockOf(btElse), u"else"_qs}}) {
    const auto ops = OpsWhere(TextAt(Rect(column).Left + 6, 68));
    ASSERT_EQ(ops.size(), 1u) << label.toStdString();
    EXPECT_EQ(OffBitmap.OpString(ops[0]), label);
    EXPECT_EQ(ops[0].Color, LabelColor);
    EXPECT_EQ(ops[0].Back, BackColor);
    EXPECT_EQ(ops[0].FontHeight, -11);
  }
}

TEST_F(ViewTest, FramesAreSilverAndBlackAtLevelOneAndDrawnAfterTheirChildren) {
  Load(IfWhileRepeat);
  Paint(900);
  const auto frameOf = [](pBlockInfo P) {
    const auto& ops = OffBitmap.Ops();
    return std::find_if(ops.begin(), ops.end(), [P](const tCanvasOp& op) {
      return op.Kind == tOpKind::Frame && op.Box == Rect(P);
    });
  };
  const pBlockInfo unit = BlockOf(btUnit), If = BlockOf(btIf);
  ASSERT_NE(frameOf(unit), OffBitmap.Ops().end());
  EXPECT_EQ(frameOf(unit)->Color, ProcFrameColor);  // the unit has Level 1
  EXPECT_EQ(frameOf(If)->Color, FrameColor);
  EXPECT_GT(frameOf(If), frameOf(BlockOf(btThen)));  // the if's frame wins over its columns'
}

TEST_F(ViewTest, TextRunsColourKeywordsAndStatementsAtTheirColumns) {
  Load(IfWhileRepeat);
  Paint(900);
  // "if A": the keyword run with its blank ends at column 5 of line 2.
  const auto ifText =
      OpsWhere([](const tCanvasOp& op) { return op.Kind == tOpKind::Text && op.Line == 2; });
  ASSERT_EQ(ifText.size(), 2u);
  EXPECT_EQ(OffBitmap.OpString(ifText[0]), u"if "_qs);
  EXPECT_EQ(ifText[0].Color, ArtColors[artKeyword]);
  EXPECT_EQ(OffBitmap.OpString(ifText[1]), u"A"_qs);
  EXPECT_EQ(ifText[1].Color, ArtColors[artStatement]);
  EXPECT_EQ(ifText[1].Box.Left, ifText[0].Box.Right);  // drawn at the pen position
  // A statement over two lines changes colour on each of them.
  const auto cd = OpsWhere([](const tCanvasOp& op) {
    return op.Kind == tOpKind::Text && (op.Line == 6 || op.Line == 7);
  });
  ASSERT_FALSE(cd.empty());
  for (const tCanvasOp& op : cd) EXPECT_EQ(op.Color, ArtColors[artStatement]);
}

TEST_F(ViewTest, ADiagramKeepsTheTextItWasDrawnFromWhenTheSourceIsReplaced) {
  Load(IfWhileRepeat);
  Paint(900);
  const auto ifText =
      OpsWhere([](const tCanvasOp& op) { return op.Kind == tOpKind::Text && op.Line == 2; });
  ASSERT_FALSE(ifText.empty());
  TestKit::SetSource(u"program Other;\nbegin\nend.\n"_qs);
  EXPECT_EQ(OffBitmap.OpString(ifText[0]), u"if "_qs);
}

TEST_F(ViewTest, CommentRunCarriesItsColourAcrossLines) {
  Load(QStringLiteral(
      "program P;\nbegin\n  while e do ;\n  { one\n    two }\n  while f do ;\nend."));
  Paint(900);
  for (int32_t line : {3, 4}) {
    const auto ops = OpsWhere(
        [line](const tCanvasOp& op) { return op.Kind == tOpKind::Text && op.Line == line; });
    ASSERT_EQ(ops.size(), 1u) << line;
    EXPECT_EQ(ops[0].Color, ArtColors[artComment]) << line;
  }
}

TEST_F(ViewTest, UntilAndEndJoinTheIndentationStripAbove) {
  Load(IfWhileRepeat);
  Paint(900);
  pBlockInfo until = BlockOf(btUntil);
  const auto joins = OpsWhere(
      [&](const tCanvasOp& op) { return op.Kind == tOpKind::Line && op.Color == BackColor; });
  ASSERT_FALSE(joins.empty());
  const TRect expected{Rect(until).Left + 1, Rect(until).Top, Rect(until).Left + 16,
                       Rect(until).Top};
  EXPECT_NE(std::find_if(joins.begin(), joins.end(),
                         [&](const tCanvasOp& op) { return op.Box == expected; }),
            joins.end());
}

TEST_F(ViewTest, ElseBesideAShorterThenContinuesTheColumnsLeftBorder) {
  Load(IfWhileRepeat);
  Paint(900);
  const auto lines = OpsWhere(
      [](const tCanvasOp& op) { return op.Kind == tOpKind::Line && op.Color == FrameColor; });
  ASSERT_EQ(lines.size(), 1u);
  // From the else column's top to its bottom, on the then column's left edge.
  const TRect &Then = Rect(BlockOf(btThen)), &Else = Rect(BlockOf(btElse));
  EXPECT_EQ(lines[0].Box, (TRect{Then.Left, Else.Top, Then.Left, Else.Bottom}));
}

TEST_F(ViewTest, HeaderBarShowsPrefixAndCutHeaderWithHighlightBehindTheText) {
  Load(IfWhileRepeat);
  tCursorBlock range{BlockOf(btWhile), BlockOf(btWhile)};
  SubViewCreate(range, btSubViewFix);
  pBlockInfo V = range.pStart;
  V->FlagsRun.include(flHighlight);
  Paint(200);  // the view is 181 wide: 16 characters
  const TRect& r = Rect(V);
  const auto bar = OpsWhere([&](const tCanvasOp& op) {
    return op.Kind == tOpKind::Fill && op.Box == TRect{r.Left, r.Top, r.Right, r.Top + 23};
  });
  ASSERT_EQ(bar.size(), 1u);
  EXPECT_EQ(bar[0].Color, HeaderColor);
  const auto text = OpsWhere(TextAt(r.Left + 3, r.Top + 3));
  ASSERT_EQ(text.size(), 1u);
  EXPECT_EQ(OffBitmap.OpString(text[0]),
            (u"\u00BB\u00BB\u00BB while X do"_qs).left((r.Right - r.Left - 3) / 11));
  EXPECT_EQ(text[0].Back, HighlightColor);
  EXPECT_EQ(text[0].Color, HeaderTextColor);
  // After the bar the next block starts in the colour of its own first run.
  const TRect& next = Rect(BlockOf(btRepeat));
  const auto repeatText = OpsWhere(TextAt(next.Left + 3, next.Top + 3));
  ASSERT_EQ(repeatText.size(), 1u);
  EXPECT_EQ(repeatText[0].Color, ArtColors[artKeyword]);
}

TEST_F(ViewTest, HighlightedBlockHasTheLightRedBehindItsCharactersOnly) {
  Load(IfWhileRepeat);
  BlockOf(btWhile)->Sub->FlagsRun.include(flHighlight);  // "Y := Y + 1;" on line 10
  Paint(900);
  const auto ops =
      OpsWhere([](const tCanvasOp& op) { return op.Kind == tOpKind::Text && op.Line == 10; });
  ASSERT_FALSE(ops.empty());
  for (const tCanvasOp& op : ops) EXPECT_EQ(op.Back, HighlightColor);
  const auto fills = OpsWhere(
      [](const tCanvasOp& op) { return op.Kind == tOpKind::Fill && op.Color == HighlightColor; });
  EXPECT_TRUE(fills.empty());
}

TEST_F(ViewTest, TallerDiagramGrowsTheBitmapAndPaintsTheWholeBackground) {
  Load(IfWhileRepeat);
  OffBitmap.SetHeight(10);
  const int32_t height = Paint(900);
  EXPECT_EQ(OffBitmap.Height(), height);
  EXPECT_GE(OffBitmap.Width(), 900);
  ASSERT_FALSE(OffBitmap.Ops().empty());
  EXPECT_EQ(OffBitmap.Ops()[0].Box, (TRect{0, 0, 900, height}));
  EXPECT_EQ(Paint(900), height);
}

TEST_F(ViewTest, ViewFileStemsNameTheSourceTheViewsAndReplaceUnsafeCharacters) {
  Load(IfWhileRepeat);
  SourceDoc.Name = u"Unit1.pas"_qs;
  EXPECT_EQ(ViewFileStem(), u"Unit1.pas_0_1_main"_qs);
  SourceDoc.Proc = u"Foo"_qs;
  EXPECT_EQ(ViewFileStem(), u"Unit1.pas.Foo_0_1_main"_qs);
  SourceDoc.Proc.clear();
  tCursorBlock range{BlockOf(btWhile), BlockOf(btWhile)};
  SubViewCreate(range, btSubViewFix);
  SubInfo(range.pStart).Header = u"Init: a/b\t<c>"_qs;
  int32_t scroll = 0;
  EnterView(range.pStart, scroll);
  EXPECT_EQ(ViewFileStem(), u"Unit1.pas_1_10_Init_ a_b__c_"_qs);
}

TEST_F(ViewTest, SaveAllPaintsEveryViewInNumberOrderAndReturns) {
  Load(IfWhileRepeat);
  const pBlockInfo loop = BlockOf(btWhile), repeat = BlockOf(btRepeat), until = BlockOf(btUntil);
  tCursorBlock inner{loop->Sub, loop->Sub};
  SubViewCreate(inner, btSubViewFix);
  tCursorBlock outer{loop, loop};
  SubViewCreate(outer, btSubViewFix);
  tCursorBlock temp{repeat, until};
  SubViewCreate(temp, btSubViewTmp);
  int32_t scroll = 0;
  EnterView(temp.pStart, scroll);
  Paint(900);
  QStringList stems;
  ForEachViewPainted(900, [&](pBlockInfo View, const QString& Stem, int32_t Height) {
    EXPECT_EQ(View, ViewState.ActView);
    EXPECT_GT(Height, 0);
    stems << Stem;
    return true;
  });
  // The temporary view the user is in is dissolved by the main view's paint and made
  // again in its turn, so it is saved and the walk ends in it.
  EXPECT_EQ(stems, (QStringList{u"test.pas_0_1_main"_qs, u"test.pas_10_11_Y _= Y + 1;"_qs,
                                u"test.pas_1_10_while X do"_qs, u"test.pas_1_12_repeat"_qs}));
  ASSERT_EQ(ViewState.ActView->Typ, btSubViewTmp);
  EXPECT_EQ(ViewState.ActView->Sub, repeat);
  EXPECT_EQ(temp.pStart->Typ, btFree);
  int visited = 0;
  ForEachViewPainted(900, [&](pBlockInfo, const QString&, int32_t) { return ++visited < 2; });
  EXPECT_EQ(visited, 2);  // stopped by the visitor
}

// The statement forms of hand-written code; "@" is where nested statements go.
const char* const NestingForms[] = {
    "if (A > 0) and not Done then\nbegin\n@\nend\nelse\nbegin\n@\nend;",
    "for I := Low(Values) to High(Values) do\nbegin\n@\nend;",
    "while Count > 0 do\nbegin\n@\nend;",
    "repeat\n@\nuntil Finished(Total);",
    "case Mode of\n  0: begin\n@\n  end;\nelse\n  Fail('unknown mode');\nend;",
    "try\n@\nexcept\n  on E: Exception do Log(E.Message);\nend;",
    "try\n@\nfinally\n  Item.Free;\nend;",
    "with Item do\nbegin\n@\nend;",
};

// Statements with every form nested in every other, Depth levels deep, around simple and
// very long statements and comments.
QString NestedForms(int Depth) {
  if (Depth == 0)
    return u"Total := Total + Values[I] * Factor; { running sum }\n// a line comment\n"
           "Message := 'a long string literal that makes this line rather wide, as generated code "
           "and data tables often are' + IntToStr(Total) + Format('%d items', [Count]);"_qs;
  QString out;
  for (const char* form : NestingForms)
    out += QString::fromLatin1(form).replace(u"@"_qs, NestedForms(Depth - 1)) + u'\n';
  return out;
}

// A unit of about 200 KB with a procedure for each pair of forms, one in the other around
// all forms: 64 views, some 5,000 blocks.
QString UnitOfNestedForms() {
  QString text = u"unit Forms;\n\ninterface\n\nimplementation\n\n"_qs;
  const QString inner = NestedForms(1);
  for (size_t i = 0; i < std::size(NestingForms); ++i)
    for (size_t j = 0; j < std::size(NestingForms); ++j) {
      const QString pair = QString::fromLatin1(NestingForms[i])
                               .replace(u"@"_qs, QString::fromLatin1(NestingForms[j]))
                               .replace(u"@"_qs, inner);
      text += QStringLiteral("procedure P%1_%2;\nbegin\n%3\nend;\n\n").arg(i).arg(j).arg(pair);
    }
  return text + u"end.\n"_qs;
}

// Paints every view of Text at several widths, down to widths where everything folds.
void PaintEveryView(const QString& Name) {
  try {
    ParseSourceOrThrow();
  } catch (const EFatal&) {
    return;  // a parse failure is the parser's answer; nothing to paint
  }
  TViewer::Reset();
  TestKit::MessageCapture messages;
  for (int32_t width : {900, 300, 60, 5}) {
    ForEachViewPainted(width, [&](pBlockInfo, const QString&, int32_t Height) {
      EXPECT_GE(Height, 0);
      return true;
    });
    for (int y = 0; y < 400; y += 7) SelectAt(width / 2, y);
  }
  EXPECT_TRUE(messages.Messages.isEmpty())
      << Name.toStdString() << ": " << messages.Messages.join(u' ').toStdString();
}

TEST_F(ViewTest, EverythingTheParserMakesPaintsAtAnyWidth) {
  const struct {
    const char16_t* dir;
    tLanguage lang;
  } sources[] = {{u"examples", lgPascal},
                 {u"fuzz/corpus/pascal", lgPascal},
                 {u"tests/golden/pascal", lgPascal},
                 {u"examples", lgC},
                 {u"fuzz/corpus/c", lgC},
                 {u"tests/golden/c", lgC}};
  int painted = 0;
  for (const auto& s : sources)
    for (const QFileInfo& f :
         QDir(TestKit::SourcePath(QString::fromUtf16(s.dir))).entryInfoList(QDir::Files)) {
      const tLanguage byName = LanguageOfFile(f.fileName());
      if (f.suffix() == u"tree" || f.suffix() == u"args" ||
          (byName != lgUnknown && byName != s.lang))
        continue;
      TestKit::SetSource(TestKit::ReadText(f.absoluteFilePath()), s.lang);
      PaintEveryView(f.absoluteFilePath());
      ++painted;
    }
  EXPECT_GT(painted, 0);
  // Text that ends inside an if leaves the if without an else part.
  TestKit::SetSource(u"procedure P;\nbegin\n  if A then\n    B"_qs);
  PaintEveryView(u"if at the end of the text"_qs);
  TestKit::SetSource(UnitOfNestedForms());
  const QString tree = TestKit::ParseToDump();
  ASSERT_FALSE(tree.startsWith(u"error"_qs)) << tree.toStdString();
  ASSERT_GT(tree.count(u'\n'), 5000) << "blocks of the unit of nested forms";
  PaintEveryView(u"unit of nested forms"_qs);
}

}  // namespace
