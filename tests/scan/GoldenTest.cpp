// Golden fixtures: each tests/golden/<lang>/NAME.<ext> source stands beside NAME.tree, the
// expected dump (or "error: <message>"). An optional NAME.args holds one setting per line:
//   proc=NAME   the restricted parse of a procedure (a name or a line number)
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
  QString Source;  // absolute path
  std::string Name;
  friend void PrintTo(const tFixture& f, std::ostream* os) { *os << f.Source.toStdString(); }
};

std::vector<tFixture> Fixtures() {
  std::vector<tFixture> out;
  const QDir root(TestKit::SourcePath(QStringLiteral("tests/golden")));
  for (const QString& lang : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
    const QDir dir(root.filePath(lang));
    for (const QFileInfo& f : dir.entryInfoList(QDir::Files, QDir::Name)) {
      const QString ext = f.suffix();
      if (ext == u"tree" || ext == u"args") continue;
      out.push_back({f.absoluteFilePath(), (lang + u'_' + f.completeBaseName()).toStdString()});
    }
  }
  return out;
}

class Golden : public testing::TestWithParam<tFixture> {};

TEST_P(Golden, DumpMatchesExpectedTree) {
  const QFileInfo src(GetParam().Source);
  const QString base = src.absolutePath() + u'/' + src.completeBaseName();
  TestKit::SetSource(TestKit::ReadText(src.absoluteFilePath()),
                     src.suffix() == u"pas" || src.suffix() == u"dpr" ? lgPascal : lgC);
  SourceDoc.Name = src.fileName();
  const bool savedSubInterface = SubInterface;
  for (const QString& line : TestKit::ReadText(base + QStringLiteral(".args")).split(u'\n', Qt::SkipEmptyParts)) {
    const QString key = line.section(u'=', 0, 0).trimmed();
    const QString value = line.section(u'=', 1).trimmed();
    if (key == u"proc") SourceDoc.Proc = value;
    else if (key == u"subinterface") SubInterface = value != u"off";
    else if (key == u"lang" && value == u"pascal86") SourceDoc.Lang = lgPascal86;
    else ADD_FAILURE() << "unknown setting " << line.toStdString();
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
