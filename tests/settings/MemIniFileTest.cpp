/*
 * Raw bytes go into a temporary file, TMemIniFile loads them, and the tests compare what the store
 * holds or what UpdateFile puts back on disk. Edits stay in memory until UpdateFile, which
 * rewrites the whole file from the parsed sections, so comments and stray lines are lost. The last
 * tests make reading or writing fail and check that the disk content stays as it was.
 */
#include "SettingsEnv.h"

#include "settings/MemIniFile.h"

#include <QDir>

namespace {

using MemIniFile = SettingsTest;

// Sections and entries as the store holds them, one "[name] entry|entry" line per section.
QString Dump(const TMemIniFile& ini) {
  QString out;
  // A section without entries still gives a line, "[C] " with the blank after the bracket.
  for (const QString& s : ini.SectionNames())
    out += u'[' + s + QStringLiteral("] ") + ini.SectionValues(s).join(u'|') + u'\n';
  return out;
}

struct tReadCase {
  const char* Name;
  QByteArray File;
  QString Expected;
};

TEST_F(MemIniFile, ReadsByTheIniLayoutRules) {
  const tReadCase cases[] = {
      {"blanks and control characters trimmed", "  [ Program ]  \r\n\x01 Menu \t=\t 0 \x02\r\n",
       "[Program] Menu=0\n"},
      {"comments and empty lines skipped", "; head\n\n[A]\n  ; x=1\n\nb=2\n", "[A] b=2\n"},
      {"a repeated header drops its lines", "[A]\nx=1\n[B]\ny=2\n[a]\nz=3\n[C]\n",
       "[A] x=1\n[B] y=2\n[C] \n"},
      {"split at the first =", "[A]\nk = v = w\n=only value\n", "[A] k=v = w|=only value\n"},
      {"a line without = is a bare entry", "[A]\nflag\nx=1\n", "[A] flag|x=1\n"},
      {"lines before the first header dropped", "x=1\n[A]\ny=2\n", "[A] y=2\n"},
      {"CR, LF and CR LF all end lines", "[A]\rx=1\ny=2\r\nz=3", "[A] x=1|y=2|z=3\n"},
      {"brackets only around the whole line", "[A]\n[not] a header\n[B\n",
       "[A] [not] a header|[B\n"},
      {"duplicate entries kept", "[A]\nx=1\nX=2\n", "[A] x=1|X=2\n"},
      {"empty file", "", ""},
  };
  for (const tReadCase& c : cases) {
    WriteBytes(Path("t.ini"), c.File);
    const TMemIniFile ini(Path("t.ini"));
    EXPECT_EQ(Dump(ini), c.Expected) << c.Name;
    // Dropping comments, stray lines or repeated sections while reading does not count as a
    // change.
    EXPECT_FALSE(ini.Modified()) << c.Name;
  }
}

TEST_F(MemIniFile, NamesCompareWithoutCaseAndTheFirstEntryWins) {
  WriteBytes(Path("t.ini"), "[Program]\nMenu=0\nmenu=1\nflag\n");
  const TMemIniFile ini(Path("t.ini"));
  EXPECT_TRUE(ini.SectionExists("PROGRAM"));
  // Both menu lines match MENU; the first one decides, so the result is 0 and not 1.
  EXPECT_EQ(ini.ReadString("program", "MENU", "d"), "0");
  EXPECT_TRUE(ini.ValueExists("Program", "FLAG"));
  EXPECT_EQ(ini.ReadString("Program", "flag", "d"), "") << "an entry without value exists";
  EXPECT_EQ(ini.ReadString("Program", "missing", "d"), "d");
  EXPECT_EQ(ini.ReadString("Missing", "Menu", "d"), "d");
}

TEST_F(MemIniFile, WritesTheWholeFileInTheCommonLayout) {
  // The input holds what a rewrite discards: the comment, the entry before the first header and
  // the second [program], which repeats [Program].
  WriteBytes(
      Path("t.ini"),
      "; comment\nstray=1\n[Program]\nMenu=1\nflag\nKorvo=old\n[B]\nx=1\n[program]\nlost=1\n");
  TMemIniFile ini(Path("t.ini"));
  ini.WriteString("PROGRAM", "menu", "0");  // replaced in place, the stored names kept
  // An unknown section is added at the end. The blanks are written as given, though reading the
  // file again would trim them.
  ini.WriteString("New", "a", " spaced ");
  ini.WriteString("B", "y", "2");
  ini.UpdateFile();
  EXPECT_EQ(ReadBytes(Path("t.ini")),
            "[Program]\nMenu=0\nflag\nKorvo=old\n\n[B]\nx=1\ny=2\n\n[New]\na= spaced \n\n");
}

TEST_F(MemIniFile, EraseAndClearCountAsChanges) {
  WriteBytes(Path("t.ini"), "[A]\nx=1\n[B]\ny=2\n");
  TMemIniFile ini(Path("t.ini"));
  ini.EraseSection("missing");
  EXPECT_FALSE(ini.Modified());
  ini.EraseSection("a");
  EXPECT_TRUE(ini.Modified());
  ini.UpdateFile();
  EXPECT_EQ(ReadBytes(Path("t.ini")), "[B]\ny=2\n\n");
  // A second store reads the file just written, so Clear has section B to drop.
  TMemIniFile cleared(Path("t.ini"));
  cleared.Clear();
  EXPECT_TRUE(cleared.Modified());
  cleared.UpdateFile();
  EXPECT_EQ(ReadBytes(Path("t.ini")), "");
}

TEST_F(MemIniFile, KeepsTheByteOrderMarkItFound) {
  struct {
    const char* Name;
    // The UTF-16 texts need an explicit length because a plain C string would end at their first
    // zero byte. Two bytes of mark and four characters of two bytes make 10; the added line end
    // makes 12.
    QByteArray File;
    QByteArray Written;
  } const cases[] = {
      {"UTF-8 with mark", "\xEF\xBB\xBF[A]\nx=\xC3\xA4\n", "\xEF\xBB\xBF[A]\nx=\xC3\xA4\n\n"},
      {"UTF-16 LE", QByteArray("\xFF\xFE[\0A\0]\0\n\0", 10),
       QByteArray("\xFF\xFE[\0A\0]\0\n\0\n\0", 12)},
      {"UTF-16 BE", QByteArray("\xFE\xFF\0[\0A\0]\0\n", 10),
       QByteArray("\xFE\xFF\0[\0A\0]\0\n\0\n", 12)},
      {"Windows-1252 is written as UTF-8", "[A]\nName=M\xFCller \x80\n",
       "[A]\nName=M\xC3\xBCller \xE2\x82\xAC\n\n"},
  };
  for (const auto& c : cases) {
    WriteBytes(Path("t.ini"), c.File);
    TMemIniFile ini(Path("t.ini"));
    // Nothing was edited, yet the blank line after the section shows that the file is written:
    // UpdateFile does not depend on Modified.
    ini.UpdateFile();
    EXPECT_EQ(ReadBytes(Path("t.ini")), c.Written) << c.Name;
  }
}

TEST_F(MemIniFile, AFileThatCannotBeReadIsEmptyAndNeverOverwritten) {
  ASSERT_TRUE(QDir().mkpath(Path("t.ini")));  // a folder where the file should be
  TMemIniFile ini(Path("t.ini"));
  EXPECT_TRUE(ini.SectionNames().isEmpty());
  ini.WriteString("A", "x", "1");
  // The constructor gave no error for the unreadable path, so the caller first learns of the
  // problem here.
  EXPECT_THROW(ini.UpdateFile(), EFCreateError);
  EXPECT_TRUE(QFileInfo(Path("t.ini")).isDir());
}

TEST_F(MemIniFile, AFailedWriteLeavesTheOldFile) {
  WriteBytes(Path("t.ini"), "[A]\nx=1\n");
  TMemIniFile ini(Path("t.ini"));
  ini.WriteString("A", "long", QString(4096, u'v'));
  {
    // The limit ends with this block, before the checks below. 4096 characters cannot fit into
    // 1024 bytes, so the write has to fail.
    const FileSizeLimit limit(1024);
    try {
      ini.UpdateFile();
      ADD_FAILURE() << "the write must fail";
    } catch (const EFCreateError& e) {
      EXPECT_TRUE(e.Message().startsWith("Cannot create file \"" + Path("t.ini") + "\". "))
          << e.what();
    }
  }
  EXPECT_EQ(ReadBytes(Path("t.ini")), "[A]\nx=1\n");
  EXPECT_EQ(QDir(Temp.path()).entryList(QDir::Files), QStringList{"t.ini"}) << "no temporary left";
}

TEST_F(MemIniFile, AFileBelowARegularFileCannotBeWritten) {
  WriteBytes(Path("plain"), "x");
  TMemIniFile ini(Path("plain/t.ini"));
  ini.WriteString("A", "x", "1");
  EXPECT_THROW(ini.UpdateFile(), EFCreateError);
  EXPECT_EQ(ReadBytes(Path("plain")), "x");
}

}  // namespace
