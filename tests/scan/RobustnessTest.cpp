// Any input ends in a tree or in the parser error: no crash, no hang, no stack overflow.
#include "TestKit.h"

#include "model/uBlock.h"
#include "model/uDiagnose.h"
#include "model/uSourceText.h"
#include "model/uTreeDump.h"
#include "scan/uScan.h"

#include "FuzzInput.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <functional>
#include <random>

namespace {

const QString ParserErrorStart = QStringLiteral("error: Scanner/Parser Error");

QString ParseBytes(const QByteArray& Bytes, tLanguage Lang = lgPascal) {
  SourceDoc = tSourceDoc{};
  SourceDoc.Name = QStringLiteral("robust.pas");
  SourceDoc.Lang = Lang;
  SetSourceLines(SplitSourceLines(Bytes));
  return TestKit::ParseToDump();
}

QString ParseText(const QString& Text) { return ParseBytes(Text.toUtf8()); }

// A tree ends with the end marker below the block the parse closed back to.
void ExpectTree(const QString& Dump) {
  ASSERT_TRUE(Dump.startsWith(QStringLiteral("0 btMain"))) << Dump.left(300).toStdString();
  EXPECT_TRUE(Dump.contains(QStringLiteral(" btClose 0:0-0:0 0/0\n")));
}

void ExpectTreeOrParserError(const QString& Dump) {
  if (!Dump.startsWith(ParserErrorStart)) ExpectTree(Dump);
}

// Every seed and every input a fuzzer once found, as the fuzzers run them; a crash or a
// sanitizer report fails the test program.
TEST(Robustness, FuzzCorpusReplays) {
  const struct {
    const char* dir;
    tLanguage lang;
  } corpora[] = {
      {"fuzz/corpus/pascal", lgPascal}, {"fuzz/corpus/c", lgC}, {"fuzz/corpus/view", lgUnknown}};
  int replayed = 0;
  for (const auto& c : corpora) {
    const QDir dir(TestKit::SourcePath(QString::fromLatin1(c.dir)));
    for (const QFileInfo& f : dir.entryInfoList(QDir::Files)) {
      QFile file(f.absoluteFilePath());
      ASSERT_TRUE(file.open(QIODevice::ReadOnly));
      const QByteArray bytes = file.readAll();
      const auto* data = reinterpret_cast<const uint8_t*>(bytes.constData());
      if (c.lang == lgUnknown)
        FuzzPaint(data, size_t(bytes.size()));
      else
        FuzzParse(data, size_t(bytes.size()), c.lang);
      ++replayed;
    }
  }
  EXPECT_GT(replayed, 0);
}

TEST(Robustness, RandomBytesWithNulsGiveATreeOrTheParserError) {
  std::mt19937 random(20240501);
  for (int round = 0; round < 40; ++round) {
    QByteArray bytes(4096, '\0');
    // No form feed: it would end the text at its first occurrence.
    for (char& b : bytes) b = char(random() % 4 == 0 ? 0 : 13 + random() % 243);
    SCOPED_TRACE(round);
    ExpectTreeOrParserError(ParseBytes(bytes));
    ExpectTreeOrParserError(ParseBytes(bytes, lgPascal86));
  }
}

TEST(Robustness, SourcesWithoutStatementsGiveOnlyTheEndMarker) {
  for (const QByteArray& bytes : {QByteArray(), QByteArray("\n\n   \n\t\t\n\r\n\x01\n")}) {
    const QStringList dump = ParseBytes(bytes).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(dump.size(), 2) << dump.join(u'\n').toStdString();
    EXPECT_TRUE(dump[0].startsWith(QStringLiteral("0 btMain 0:0-")));
    EXPECT_EQ(dump[1], u"  1 btClose 0:0-0:0 0/0");
  }
}

TEST(Robustness, OnlyCommentsGiveATree) {
  ExpectTree(ParseText(QStringLiteral("// one\n{ two\n  lines }\n(* three *)\n\n// four")));
}

// A string ends with its line; only one of many lines can run to the end of the text.
TEST(Robustness, UnterminatedCommentsAndStringsGiveTheParserError) {
  for (const char* text : {"begin { open", "begin (* open *", "begin x := '''\n  open",
                           "type T = class(TBase", "begin\n  (*)\nend."}) {
    SCOPED_TRACE(text);
    EXPECT_TRUE(ParseText(QString::fromLatin1(text)).startsWith(ParserErrorStart));
  }
}

// The form feed ends the text; a string that is open there ends with it.
TEST(Robustness, AFormFeedInsideAStringEndsTheText) {
  for (const char* text : {"begin\n  x := 'a\fb';\nend.", "begin\n  x := \"a\fb\";\nend."}) {
    SCOPED_TRACE(text);
    ExpectTree(ParseText(QString::fromLatin1(text)));
  }
}

TEST(Robustness, UnbalancedTextGivesTheParserError) {
  for (const char* text :
       {"end", "begin end end", "begin finally", "begin until x;", "begin except",
        "begin if a else b; end", "begin\n  x;\nend;\nend;\nend."}) {
    SCOPED_TRACE(text);
    EXPECT_TRUE(ParseText(QString::fromLatin1(text)).startsWith(ParserErrorStart));
  }
}

TEST(Robustness, AOneMegabyteLineIsParsed) {
  QString line = QStringLiteral("begin ");
  while (line.size() < (1 << 20)) line += QStringLiteral("a := b{c}; ");
  line += QStringLiteral("end.");
  const QString dump = ParseText(line);
  ExpectTree(dump);
  EXPECT_EQ(dump.count(QStringLiteral("btStm")), 1) << "the statements of one line share a block";
  EXPECT_EQ(TextRuns[size_t(TextRunCount) - 1].Pos.ze, MaxInt);
}

TEST(Robustness, DeepNestingEndsInTheParserErrorNotAStackOverflow) {
  for (const QString& opener : {QStringLiteral("begin\n"), QStringLiteral("if a then\n"),
                                QStringLiteral("while a do\n"), QStringLiteral("repeat\n")}) {
    SCOPED_TRACE(opener.toStdString());
    EXPECT_TRUE(ParseText(QStringLiteral("begin\n") + opener.repeated(100000))
                    .startsWith(ParserErrorStart));
  }
}

// Else-if chains reach two levels deeper per branch.
QString PascalElseIfs(int Depth) {
  return QStringLiteral("begin\nif a then x\n") +
         QStringLiteral("else if a then x\n").repeated((Depth - 4) / 2) + QStringLiteral(";\nend.");
}
QString CElseIfs(int Depth) {
  return QStringLiteral("void f() {\nif (a) x;\n") +
         QStringLiteral("else if (a) x;\n").repeated((Depth - 6) / 2) + QStringLiteral("}\n");
}

// Real code nests else-if chains a few hundred deep. Up to the limit every walk of the tree
// stays within the main thread's stack; one level more is the parser error.
TEST(Robustness, NestingUpToTheLimitGivesATreeAndDeeperTheParserError) {
  const struct {
    const char* Name;
    tLanguage Lang;
    std::function<QString(int)> Source;
    int Step;  // the levels one more nesting adds
  } forms[] = {
      {"begin", lgPascal, [](int d) { return TestKit::NestedBlocks(lgPascal, d); }, 1},
      {"else if", lgPascal, PascalElseIfs, 2},
      {"braces", lgC, [](int d) { return TestKit::NestedBlocks(lgC, d); }, 1},
      {"else if", lgC, CElseIfs, 2},
  };
  for (const auto& f : forms) {
    SCOPED_TRACE(std::string(f.Name) + (f.Lang == lgC ? " in C" : " in Pascal"));
    TestKit::SetSource(f.Source(MaxLevel), f.Lang);
    ASSERT_NO_THROW(ParseSourceOrThrow());
    EXPECT_EQ(TestKit::DeepestLevel(), MaxLevel);
    {
      TestKit::MessageCapture capture;
      CheckTree();
      EXPECT_TRUE(capture.Messages.isEmpty());
    }
    EXPECT_EQ(DumpTree(TBlock::BlockByNr(0)).count(u'\n'), CountLinked(TBlock::BlockByNr(0)));
    TestKit::SetSource(f.Source(MaxLevel + f.Step), f.Lang);
    try {
      ParseSourceOrThrow();
      ADD_FAILURE() << "parsed one level beyond the limit";
    } catch (const EFatal& e) {
      EXPECT_EQ(e.Exit, ExitParseError);
      const QString limit = QStringLiteral(" would nest deeper than %1 levels").arg(MaxLevel);
      EXPECT_TRUE(e.Reason.endsWith(limit)) << e.Reason.toStdString();
    }
  }
}

TEST(Robustness, ManySiblingStatementsGiveATree) {
  const int n = 50000;
  const QString text =
      QStringLiteral("begin\n") + QStringLiteral("a;\n\n").repeated(n) + QStringLiteral("end.");
  const QString dump = ParseText(text);
  ExpectTree(dump);
  EXPECT_EQ(dump.count(QStringLiteral("btStm")), n) << "a blank line starts a new block";
  EXPECT_EQ(TBlock::BlockByNr(2)->Prev->SubZeilen, n) << "a begin below the root shows no line";
}

}  // namespace
