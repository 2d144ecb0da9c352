// "cmake --install" of this build into a temporary prefix: the tree, the programs through
// their links (korvo's window from its module beside it), the manual where the installed
// viewer looks for it, the desktop entry.
#include "TestKit.h"
#include "app/ufKorvoHelp.h"
#include "model/uSourceText.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

namespace {

// One install per test run: every install rewrites the build tree's install manifest, so
// the checks share it rather than install side by side.
class Install : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(prefix_.isValid());
    QString err;
    ASSERT_EQ(TestKit::RunProgram(QStringLiteral(KORVO_CMAKE),
                                  {"--install", KORVO_BUILD_DIR, "--prefix", prefix_.path()},
                                  nullptr, &err),
              0)
        << err.toStdString();
  }
  QString Path(const QString& Relative) const { return prefix_.path() + u'/' + Relative; }

  void PutsEveryPartInPlace();
  void TheInstalledViewerFindsItsManual();
  void TheProgramsRunThroughTheirLinks();
  void TheDesktopEntryIsValidAndOpensSources();

  QTemporaryDir prefix_;
};

TEST_F(Install, GivesAWorkingTree) {
  PutsEveryPartInPlace();
  TheInstalledViewerFindsItsManual();
  TheProgramsRunThroughTheirLinks();
  TheDesktopEntryIsValidAndOpensSources();
}

void Install::PutsEveryPartInPlace() {
  SCOPED_TRACE("PutsEveryPartInPlace");
  for (const char* file :
       {"lib/korvo/korvo", "lib/korvo/libkorvo_core.so", "lib/korvo/korvo-window.so",
        "lib/korvo/korvo-cli", "lib/korvo/KorvoHelp.txt", "share/applications/korvo.desktop",
        "share/icons/hicolor/scalable/apps/korvo.svg", "share/man/man1/korvo.1",
        "share/man/man1/korvo-cli.1"})
    EXPECT_TRUE(QFileInfo(Path(file)).isFile()) << file;
  for (const char* program : {"korvo", "korvo-cli"}) {
    const QFileInfo link(Path(QStringLiteral("bin/") + program));
    EXPECT_TRUE(link.isSymLink()) << program;
    EXPECT_EQ(link.canonicalFilePath(),
              QFileInfo(Path(QStringLiteral("lib/korvo/") + program)).canonicalFilePath());
    EXPECT_TRUE(link.isExecutable()) << program;
  }
  for (const char* page : {"share/man/man1/korvo.1", "share/man/man1/korvo-cli.1"}) {
    QString err;  // groff warns of every macro it does not know
    EXPECT_EQ(TestKit::RunProgram(QStringLiteral("groff"),
                                  {"-man", "-z", "-ww", "-Tutf8", Path(page)}, nullptr, &err),
              0);
    EXPECT_EQ(err, QString()) << page;
  }
}

void Install::TheInstalledViewerFindsItsManual() {
  SCOPED_TRACE("TheInstalledViewerFindsItsManual");
  // The program's folder is that of the resolved program file, links followed.
  const QString exeDir = QFileInfo(QFileInfo(Path("bin/korvo")).canonicalFilePath()).path();
  const QString manual = exeDir + QStringLiteral("/KorvoHelp.txt");
  ASSERT_TRUE(QFileInfo(manual).isFile());
  const QStringList lines = ReadSourceLines(manual).toStringList();
  EXPECT_GT(FindChapterLine(lines), 0);
  const QString shipped = TestKit::SourcePath(QStringLiteral("doc/KorvoHelp.txt"));
  EXPECT_EQ(lines, ReadSourceLines(shipped).toStringList());
}

void Install::TheProgramsRunThroughTheirLinks() {
  SCOPED_TRACE("TheProgramsRunThroughTheirLinks");
  QString err;
  EXPECT_EQ(TestKit::RunProgram(Path("bin/korvo"),
                                {TestKit::SourcePath("examples/Shapes.pas"), "-b"}, nullptr, &err),
            0)
      << err.toStdString();
  // The window reports the missing file, so it came up.
  TestKit::RunningProgram window(Path("bin/korvo"), {QStringLiteral("missing.pas")},
                                 prefix_.path());
  EXPECT_TRUE(window.WaitForError(QStringLiteral("not found"))) << window.Err.toStdString();
  QString out;
  EXPECT_EQ(TestKit::RunProgram(Path("bin/korvo-cli"),
                                {"check", TestKit::SourcePath("examples/Queue.c")}, &out),
            0);
  EXPECT_TRUE(out.contains(QStringLiteral(": ok,"))) << out.toStdString();
}

void Install::TheDesktopEntryIsValidAndOpensSources() {
  SCOPED_TRACE("TheDesktopEntryIsValidAndOpensSources");
  const QString entry = Path("share/applications/korvo.desktop");
  QString out, err;
  EXPECT_EQ(TestKit::RunProgram(QStringLiteral("desktop-file-validate"), {entry}, &out, &err), 0);
  EXPECT_EQ(out + err, QString());  // not even a hint
  const QStringList lines = ReadSourceLines(entry).toStringList();
  EXPECT_TRUE(lines.contains(QStringLiteral("Exec=korvo %f")));
  EXPECT_TRUE(lines.contains(QStringLiteral("Icon=korvo")));
  const QString mime = lines.filter(QRegularExpression(QStringLiteral("^MimeType="))).value(0);
  for (const char* type : {"text/x-pascal;", "text/x-csrc;", "text/x-c++src;"})
    EXPECT_TRUE(mime.contains(QLatin1String(type))) << type;

  QFile icon(Path("share/icons/hicolor/scalable/apps/korvo.svg"));
  ASSERT_TRUE(icon.open(QIODevice::ReadOnly));
  QXmlStreamReader svg(&icon);
  ASSERT_TRUE(svg.readNextStartElement());
  EXPECT_EQ(svg.name(), QStringLiteral("svg"));
  while (!svg.atEnd()) svg.readNext();
  EXPECT_FALSE(svg.hasError()) << svg.errorString().toStdString();
}

}  // namespace
