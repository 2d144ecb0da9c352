// korvo-cli check and tree with the real binary.
#include "TestKit.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Each test gets its own temporary folder with these sources and runs the binary inside it, so the
// arguments and the expected messages use bare file names.
class Cli : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    Write("good.pas", "program Good;\nbegin\n  x := 1;\nend.\n");
    Write("bad.pas", "program Bad;\nbegin\n  finally\nend.\n");
    // Valid Pascal whose extension selects no parser: check refuses it until --lang names the
    // language.
    Write("source.inc", "procedure P;\nbegin\nend;\n");
    Write("notes.txt", "text\n");
  }
  void Write(const char* name, const char* text) {
    TestKit::WriteText(dir_.filePath(QString::fromLatin1(name)), QString::fromLatin1(text));
  }
  int Run(const QStringList& args, QString* out, QString* err = nullptr) {
    return TestKit::RunProgram(QStringLiteral(KORVO_CLI), args, out, err, dir_.path());
  }
  QTemporaryDir dir_;
};

// An exit code of 1 outranks 7, whatever the order of the files: missing.pas then bad.pas gives 1,
// and so does bad.pas first with missing.pas last.
TEST_F(Cli, CheckReportsEachFileAndTheWorstOutcome) {
  struct {
    QStringList args;
    int exitCode;
    QStringList lineStarts;
  } cases[] = {
      {{"check", "good.pas"}, 0, {"good.pas: ok, "}},
      {{"check", "bad.pas", "good.pas"}, 7, {"bad.pas: Scanner/Parser Error", "good.pas: ok, "}},
      {{"check", "missing.pas", "bad.pas"},
       1,
       {"missing.pas: File \"missing.pas\" not found", "bad.pas: Scanner"}},
      {{"check", "notes.txt"}, 1, {"notes.txt: not supported"}},
      {{"check", "source.inc"}, 1, {"source.inc: not supported"}},
      {{"check", "--lang", "pascal", "source.inc"}, 0, {"source.inc: ok, "}},
      {{"check", "--proc", "nope", "good.pas"}, 1, {"good.pas: Proc \"nope\" not found"}},
      // -v adds the reason below the message of a parse failure, and only there.
      {{"check", "-v", "bad.pas", "good.pas", "missing.pas"},
       1,
       {"bad.pas: Scanner/Parser Error (may be $IF(DEF)-Problem) Line / Row / ClassNesting / "
        "Block  =  ",
        "  reason: \"finally\" at 2:2 has no open try to close; open were btUnit from 0:0, "
        "btBegin from 1:0",
        "good.pas: ok, ", "missing.pas: File"}},
  };
  for (const auto& c : cases) {
    QString out;
    EXPECT_EQ(Run(c.args, &out), c.exitCode) << c.args.join(u' ').toStdString();
    const QStringList lines = out.split(u'\n', Qt::SkipEmptyParts);
    // Must stop the test on a mismatch, since the loop indexes lineStarts by output line; it also
    // catches extra lines, such as a reason printed without -v.
    ASSERT_EQ(lines.size(), c.lineStarts.size()) << out.toStdString();
    for (qsizetype i = 0; i < lines.size(); ++i)
      EXPECT_TRUE(lines[i].startsWith(c.lineStarts[i])) << lines[i].toStdString();
  }
}

TEST_F(Cli, CheckCountsBlocksAndTimesEachFile) {
  QString out;
  ASSERT_EQ(Run({"check", "good.pas"}, &out), 0);
  // The time differs from run to run, so only its form is checked, while the block count must be
  // exactly 6.
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^good.pas: ok, 6 blocks, [0-9.]+ ms\n$"))
                  .match(out)
                  .hasMatch())
      << out.toStdString();
}

TEST_F(Cli, TreePrintsTheDumpOrTheFailure) {
  QString out, err;
  ASSERT_EQ(Run({"tree", "good.pas"}, &out), 0);
  // Positions count from 0: the unit's range ends at 0:12, the semicolon of "program Good;".
  EXPECT_TRUE(out.startsWith(u"0 btMain 0:0-0:0 0/0 [flCompound]\n  1 btUnit 0:0-0:12"))
      << out.toStdString();
  EXPECT_EQ(Run({"tree", "bad.pas"}, &out, &err), 7);
  EXPECT_TRUE(out.isEmpty());
  EXPECT_TRUE(err.contains(u"Line / Row / ClassNesting / Block  =  2 / 8 / 0 / btBegin"))
      << err.toStdString();
}

TEST_F(Cli, UsageErrorsAndHelp) {
  QString out, err;
  EXPECT_EQ(Run({"check", "--help"}, &out), 0);
  EXPECT_TRUE(out.startsWith(u"usage: korvo-cli check"));
  // Usage errors exit with 1 and write to standard error, whereas the help that was asked for goes
  // to standard output with 0.
  EXPECT_EQ(Run({"tree", "--lang", "cobol", "good.pas"}, &out, &err), 1);
  EXPECT_TRUE(err.contains(u"unknown language")) << err.toStdString();
  EXPECT_EQ(Run({"frobnicate"}, &out, &err), 1);
  EXPECT_TRUE(err.startsWith(u"usage: korvo-cli COMMAND"));
}

}  // namespace
