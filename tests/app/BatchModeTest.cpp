// The real korvo binary in batch mode: exit codes and messages, and what it loads: QtCore
// alone, the window module only for the window.
#include "TestKit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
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
    TestKit::RunningProgram p(QStringLiteral(KORVO_EXE), c.args, dir_.path());
    EXPECT_TRUE(p.WaitForError(QString::fromUtf8(c.message))) << p.Err.toStdString();
    EXPECT_TRUE(p.Running()) << "a batch run would have ended";
  }
}

// The loader's own trace of every library it looks for: the batch mode and the usage get by
// with QtCore, and only the window brings the GUI libraries, from its module.
TEST_F(BatchMode, OnlyTheWindowLoadsTheGuiLibraries) {
  const struct {
    QStringList args;
    bool window;
  } cases[] = {
      {{"good.pas", "-b"}, false},
      {{"bad.pas", "-b"}, false},
      {{"--help"}, false},
      {{"missing.pas"}, true},
  };
  for (const auto& c : cases) {
    const QString name = c.args.join(u' ');
    QTemporaryDir traceDir;
    const QStringList env = {QStringLiteral("LD_DEBUG=libs"),
                             "LD_DEBUG_OUTPUT=" + traceDir.filePath(QStringLiteral("trace"))};
    if (c.window) {
      TestKit::RunningProgram p(QStringLiteral(KORVO_EXE), c.args, dir_.path(), env);
      EXPECT_TRUE(p.WaitForError(QStringLiteral("not found"))) << p.Err.toStdString();
    } else {
      EXPECT_GE(TestKit::RunProgram(QStringLiteral(KORVO_EXE), c.args, nullptr, nullptr,
                                    dir_.path(), env),
                0)
          << name.toStdString();
    }
    QString trace;  // one file per process
    for (const QString& file : QDir(traceDir.path()).entryList(QDir::Files))
      trace += TestKit::ReadText(traceDir.filePath(file));
    EXPECT_TRUE(trace.contains(u"/libQt6Core.so")) << name.toStdString();
    for (const char* gui : {"libQt6Gui.so", "libQt6Widgets.so"})
      EXPECT_EQ(trace.contains(QLatin1String(gui)), c.window) << name.toStdString() << ": " << gui;
  }
}

// A copy of the program without its window module, or with a broken one: the batch mode
// still runs, the window says what failed and ends. A module or a core library in the current
// folder or on the library path never stands in for the program's own.
TEST_F(BatchMode, TheWindowModuleComesOnlyFromTheProgramsFolder) {
  const QString bin = dir_.filePath(QStringLiteral("bin"));
  const QString planted = dir_.filePath(QStringLiteral("planted"));
  ASSERT_TRUE(QDir().mkpath(bin) && QDir().mkpath(planted));
  const QString program = bin + QStringLiteral("/korvo");
  const QString core = QStringLiteral(KORVO_CORE);
  const QString module = QStringLiteral(KORVO_WINDOW_MODULE);
  ASSERT_TRUE(QFile::copy(QStringLiteral(KORVO_EXE), program));
  ASSERT_TRUE(QFile::copy(core, bin + u'/' + QFileInfo(core).fileName()));
  ASSERT_TRUE(QFile::copy(module, planted + u'/' + QFileInfo(module).fileName()));
  TestKit::WriteText(planted + u'/' + QFileInfo(core).fileName(), QStringLiteral("no library"));
  const QString ownModule = bin + u'/' + QFileInfo(module).fileName();
  const QString source = dir_.filePath(QStringLiteral("good.pas"));

  const struct {
    const char* name;
    const char* moduleText;  // written as the program's module; null: none
    QStringList args;
    int exitCode;
    const char* reason;  // the loader's; null: no message
  } cases[] = {
      {"batch mode without the module", nullptr, {source, "-b"}, 0, nullptr},
      {"missing module", nullptr, {source}, 1, "No such file or directory"},
      {"broken module", "no library", {source}, 1, "file too short"},
  };
  for (const auto& c : cases) {
    QFile::remove(ownModule);
    if (c.moduleText) TestKit::WriteText(ownModule, QString::fromUtf8(c.moduleText));
    QString err;
    EXPECT_EQ(TestKit::RunProgram(program, c.args, nullptr, &err, planted,
                                  {"LD_LIBRARY_PATH=" + planted}),
              c.exitCode)
        << c.name << ": " << err.toStdString();
    if (!c.reason) {
      EXPECT_TRUE(err.isEmpty()) << c.name << ": " << err.toStdString();
      continue;
    }
    EXPECT_TRUE(err.contains("The window module \"" + ownModule + "\" could not be loaded: "))
        << c.name << ": " << err.toStdString();
    EXPECT_TRUE(err.contains(QString::fromUtf8(c.reason))) << c.name << ": " << err.toStdString();
  }
}

}  // namespace
