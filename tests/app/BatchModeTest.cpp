// The real korvo binary in batch mode: exit codes and messages.
#include "TestKit.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct BatchCase {
  const char* name;
  QStringList args;  // {FILE} stands for the good source, {BAD} for the unbalanced one
  int exitCode;
  const char* errorPart;  // expected in standard error; empty: nothing
};

class BatchMode : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    TestKit::WriteText(dir_.filePath(QStringLiteral("good.pas")),
                       QStringLiteral("unit Good;\ninterface\nimplementation\n"
                                      "procedure Foo;\nbegin\n  x;\nend;\n\nend.\n"));
    TestKit::WriteText(dir_.filePath(QStringLiteral("bad.pas")),
                       QStringLiteral("program Bad;\nbegin\n  try\n    x;\nend.\n  until\n"));
    TestKit::WriteText(dir_.filePath(QStringLiteral("notes.txt")), QStringLiteral("text\n"));
    TestKit::WriteText(dir_.filePath(QStringLiteral("good.c")),
                       QStringLiteral("#include <stdio.h>\n\nint main(void) {\n  return 0;\n}\n"));
    TestKit::WriteText(
        dir_.filePath(QStringLiteral("good.cpp")),
        QStringLiteral("namespace n {\nint f() { try { g(); } catch (...) { } }\n}\n"));
    TestKit::WriteText(
        dir_.filePath(QStringLiteral("bad.c")),
        QStringLiteral("void f(int n) {\n  switch (n) {\n  case 1: do n--; while (n);\n  }\n}\n"));
  }
  int Run(QStringList args, QString* err) {
    for (QString& a : args) {
      a.replace(QStringLiteral("{FILE}"), QStringLiteral("good.pas"));
      a.replace(QStringLiteral("{BAD}"), QStringLiteral("bad.pas"));
    }
    return TestKit::RunProgram(QStringLiteral(KORVO_EXE), args, nullptr, err, dir_.path());
  }
  QTemporaryDir dir_;
};

TEST_F(BatchMode, ExitCodesAndMessages) {
  const BatchCase cases[] = {
      {"parses", {"{FILE}", "-b"}, 0, ""},
      {"procedure selected", {"{FILE}", "Foo", "-b"}, 0, ""},
      {"line selected", {"{FILE}", "4", "-b"}, 0, ""},
      {"option in place of procedure is ignored", {"{FILE}", "-x", "-b"}, 0, ""},
      {"parse error",
       {"{BAD}", "-b"},
       7,
       "Scanner/Parser Error (may be $IF(DEF)-Problem)\r\nLine / Row"},
      {"C source parses", {"good.c", "-b"}, 0, ""},
      {"C++ source parses", {"good.cpp", "-b"}, 0, ""},
      {"C parse error",
       {"bad.c", "-b"},
       7,
       "Scanner/Parser Error (may be $IF(DEF)-Problem)\r\nLine / Row"},
      {"missing file", {"missing.pas", "-b"}, 1, "not found"},
      {"no parser", {"notes.txt", "-b"}, 1, "not supported"},
      {"unknown procedure", {"{FILE}", "Nope", "-b"}, 1, "Proc \"nope\" not found"},
      {"line out of range", {"{FILE}", "99", "-b"}, 1, "Line 99 constains no Proc-Declaration"},
  };
  for (const BatchCase& c : cases) {
    QString err;
    EXPECT_EQ(Run(c.args, &err), c.exitCode) << c.name;
    if (*c.errorPart)
      EXPECT_TRUE(err.contains(QString::fromUtf8(c.errorPart)))
          << c.name << ": " << err.toStdString();
    else
      EXPECT_TRUE(err.isEmpty()) << c.name << ": " << err.toStdString();
  }
}

// A lone "-b" is the file name, and "-B" is no batch switch: both start the window, which
// reports its fatal message in a dialog and on standard error and waits there.
TEST_F(BatchMode, OnlyExactDashBAfterAFileSelectsBatchMode) {
  const struct {
    QStringList args;
    const char* message;
  } cases[] = {
      {{QStringLiteral("-b")}, "File \""},
      {{QStringLiteral("bad.pas"), QStringLiteral("-B")}, "Scanner/Parser Error"},
  };
  for (const auto& c : cases) {
    QProcess p;
    p.setWorkingDirectory(dir_.path());
    p.start(QStringLiteral(KORVO_EXE), c.args);
    QString err;
    for (int i = 0; i < 300 && !err.contains(QString::fromUtf8(c.message)); ++i) {
      p.waitForReadyRead(100);
      err += QString::fromLocal8Bit(p.readAllStandardError());
    }
    EXPECT_TRUE(err.contains(QString::fromUtf8(c.message))) << err.toStdString();
    EXPECT_EQ(p.state(), QProcess::Running) << "a batch run would have ended";
    p.kill();
    p.waitForFinished();
  }
}

}  // namespace
