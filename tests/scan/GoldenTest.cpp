// Golden fixtures: each tests/golden/<lang>/NAME.tree is the expected dump (or
// "error: <message>") of the source NAME.<ext> beside it. An optional NAME.args holds one
// setting per line:
//   source=FILE  parse FILE of the same folder instead (fixtures that share a source)
//   proc=NAME    the restricted parse of a procedure (a name or a line number)
//   subinterface=off
//   lang=pascal86
// KORVO_UPDATE_GOLDEN=1 writes the actual dumps instead; review every change by hand.
#include "TestKit.h"

#include "scan/uScan.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

struct tFixture {
  QString Base;  // absolute path without extension
  std::string Name;
  friend void PrintTo(const tFixture& f, std::ostream* os) { *os << f.Base.toStdString(); }
};

std::vector<tFixture> Fixtures() {
  std::vector<tFixture> out;
  const QDir root(TestKit::SourcePath(QStringLiteral("tests/golden")));
  for (const QString& lang : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
    const QDir dir(root.filePath(lang));
    for (const QFileInfo& f :
         dir.entryInfoList({QStringLiteral("*.tree")}, QDir::Files, QDir::Name))
      out.push_back(
          {dir.filePath(f.completeBaseName()), (lang + u'_' + f.completeBaseName()).toStdString()});
  }
  return out;
}

class Golden : public testing::TestWithParam<tFixture> {};

// The source beside the expected dump, or the one its settings name.
QString SourceOf(const QString& Base, const QStringList& Settings) {
  const QFileInfo base(Base);
  for (const QString& line : Settings)
    if (line.startsWith(u"source=")) return base.dir().filePath(line.mid(7).trimmed());
  for (const QFileInfo& f :
       base.dir().entryInfoList({base.fileName() + QStringLiteral(".*")}, QDir::Files))
    if (f.suffix() != u"tree" && f.suffix() != u"args") return f.absoluteFilePath();
  return QString();
}

TEST_P(Golden, DumpMatchesExpectedTree) {
  const QString base = GetParam().Base;
  const QStringList settings =
      TestKit::ReadText(base + QStringLiteral(".args")).split(u'\n', Qt::SkipEmptyParts);
  const QFileInfo src(SourceOf(base, settings));
  ASSERT_TRUE(src.isFile()) << "no source for " << base.toStdString();
  TestKit::SetSource(TestKit::ReadText(src.absoluteFilePath()),
                     src.suffix() == u"pas" || src.suffix() == u"dpr" ? lgPascal : lgC);
  SourceDoc.Name = src.fileName();
  const bool savedSubInterface = SubInterface;
  for (const QString& line : settings) {
    const QString key = line.section(u'=', 0, 0).trimmed();
    const QString value = line.section(u'=', 1).trimmed();
    if (key == u"source") continue;
    if (key == u"proc")
      SourceDoc.Proc = value;
    else if (key == u"subinterface")
      SubInterface = value != u"off";
    else if (key == u"lang" && value == u"pascal86")
      SourceDoc.Lang = lgPascal86;
    else
      ADD_FAILURE() << "unknown setting " << line.toStdString();
  }
  const QString actual = TestKit::ParseToDump();
  SubInterface = savedSubInterface;
  const QString expectedPath = base + QStringLiteral(".tree");
  if (qEnvironmentVariableIsSet("KORVO_UPDATE_GOLDEN")) {
    TestKit::WriteText(expectedPath, actual);
    return;
  }
  EXPECT_EQ(TestKit::ReadText(expectedPath).toStdString(), actual.toStdString());
}

INSTANTIATE_TEST_SUITE_P(Fixtures, Golden, testing::ValuesIn(Fixtures()),
                         [](const testing::TestParamInfo<tFixture>& i) { return i.param.Name; });

}  // namespace
