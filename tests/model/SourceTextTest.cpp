// Reading a source into lines: encodings, line breaks, and files larger than one read.
#include "TestKit.h"

#include "model/uSourceText.h"

#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QString FileWith(const QTemporaryDir& Dir, const QString& Name, const QByteArray& Bytes) {
  const QString path = Dir.filePath(Name);
  QFile f(path);
  EXPECT_TRUE(f.open(QIODevice::WriteOnly) && f.write(Bytes) == Bytes.size());
  return path;
}

TEST(SourceText, DecodesAndSplitsBytesIntoLines) {
  const struct {
    const char* Name;
    QByteArray Bytes;
    QStringList Lines;
  } cases[] = {
      {"nothing is no line", "", {}},
      {"a final break adds no line", "a\n", {u"a"_qs}},
      {"CR LF, CR and LF each end a line", "a\r\nb\rc\n\nd", {"a", "b", "c", "", "d"}},
      {"LF CR is two breaks", "\n\r", {"", ""}},
      {"CR CR LF is two breaks", "\r\r\n", {"", ""}},
      {"a NUL is a character", QByteArray("a\0b", 3), {QString(u"a\0b"_qs)}},
      {"UTF-8 with a mark",
       "\xEF\xBB\xBF"
       "x\xC3\xA4\n",
       {u"xä"_qs}},
      {"a mark alone is no line", "\xEF\xBB\xBF", {}},
      {"four-byte UTF-8 takes two columns", "\xF0\x9D\x84\x9E=\xE2\x82\xAC", {u"𝄞=€"_qs}},
      {"a mark opening a line is dropped, elsewhere kept",
       "\xEF\xBB\xBF\xEF\xBB\xBF"
       "a\r\xEF\xBB\xBF\n\xEF\xBB\xBF"
       "b\xEF\xBB\xBF",
       {u"a"_qs, u""_qs, u"b\uFEFF"_qs}},
      {"invalid UTF-8 makes the whole text Windows-1252",
       "\xC3\xA4\r\nGr\xF6\xDF"
       "e \x80\x81",
       {u"Ã¤"_qs, u"Größe €\u0081"_qs}},
      {"an overlong form is no UTF-8", "\xC0\x80", {u"À€"_qs}},
      {"an encoded surrogate is no UTF-8", "\xED\xA0\x80", {u"í\u00A0€"_qs}},
      {"a sequence cut off at the end is no UTF-8", "ab\xE2\x82", {u"abâ‚"_qs}},
      {"the mark is not read as Windows-1252",
       "\xEF\xBB\xBF"
       "a\x80",
       {u"a€"_qs}},
      {"UTF-16 LE",
       QByteArray("\xFF\xFE"
                  "a\0\r\0\n\0\xAC\x20",
                  10),
       {u"a"_qs, u"€"_qs}},
      {"UTF-16 BE", QByteArray("\xFE\xFF\0a\0\r\0b", 8), {u"a"_qs, u"b"_qs}},
  };
  QTemporaryDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(SplitSourceLines(c.Bytes).toStringList(), c.Lines);
    EXPECT_EQ(ReadSourceLines(FileWith(dir, QStringLiteral("f.pas"), c.Bytes)).toStringList(),
              c.Lines);
  }
}

// Files of several reads with the characters and breaks at every offset from a read's end.
TEST(SourceText, FilesLongerThanOneReadKeepEveryCharacterAndBreak) {
  const QByteArray period = "a\xC3\xA4\r\n\xF0\x9D\x84\x9E\xE2\x82\xAC\rb\n;";  // 17 bytes
  QTemporaryDir dir;
  for (int shift = 0; shift < period.size(); ++shift) {
    SCOPED_TRACE(shift);
    QByteArray bytes(shift, 'x');
    while (bytes.size() < 300 * 1024) bytes += period;
    const QStringList expected =
        QString::fromUtf8(bytes).replace(u"\r\n"_qs, u"\n"_qs).replace(u'\r', u'\n').split(u'\n');
    const tSourceLines lines = ReadSourceLines(FileWith(dir, QStringLiteral("long.pas"), bytes));
    ASSERT_EQ(lines.toStringList(), expected);
  }
}

// Files large enough to be decoded in parts side by side read as the same bytes in one piece.
TEST(SourceText, LargeFilesReadInPartsAsInOnePiece) {
  const struct {
    const char* Name;
    QByteArray Start, Period, End;
  } cases[] = {
      {"CR LF and characters beyond ASCII", "",
       "a\xC3\xA4\r\n\xF0\x9D\x84\x9E\xE2\x82\xAC\r\r\nb\n;", ""},
      {"a mark opening every line is dropped", "\xEF\xBB\xBF",
       "\xEF\xBB\xBF"
       "a\xEF\xBB\xBF\n",
       "end"},
      {"CR alone ends the lines", "", "x := 1;\r", ""},
      {"an invalid byte at the end makes the whole file Windows-1252", "", "a\xC3\xA4\r\n", "\x80"},
  };
  QTemporaryDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    QByteArray bytes = c.Start;
    while (bytes.size() < 5 * 1024 * 1024) bytes += c.Period;
    bytes += c.End;
    const tSourceLines parts = ReadSourceLines(FileWith(dir, QStringLiteral("large.pas"), bytes));
    const tSourceLines whole = SplitSourceLines(bytes);
    ASSERT_GE(whole.size(), 5 * 1024 * 1024 / c.Period.size());
    ASSERT_EQ(parts.size(), whole.size());
    qsizetype differs = -1;  // the first line that differs
    for (qsizetype i = 0; i < whole.size() && differs < 0; ++i)
      if (parts.String(i) != whole.String(i)) differs = i;
    EXPECT_EQ(differs, -1);
  }
}

TEST(SourceText, UTF16FilesLongerThanOneReadKeepEveryLine) {
  const QString text = QStringLiteral("x := \u20AC;\r\n").repeated(20000);
  const QByteArray bytes = "\xFF\xFE" + QStringEncoder(QStringConverter::Utf16LE).encode(text);
  QTemporaryDir dir;
  const tSourceLines lines = ReadSourceLines(FileWith(dir, QStringLiteral("wide.pas"), bytes));
  ASSERT_EQ(lines.size(), 20000);
  for (qsizetype i = 0; i < lines.size(); ++i) ASSERT_EQ(lines.String(i), u"x := €;");
}

TEST(SourceText, AnInvalidByteAfterTheFirstReadMakesTheWholeFileWindows1252) {
  QByteArray bytes = "\xC3\xA4\n";
  while (bytes.size() < 600 * 1024) bytes += "x := 1;\n";
  bytes += "\xFF";
  QTemporaryDir dir;
  const tSourceLines lines = ReadSourceLines(FileWith(dir, QStringLiteral("late.pas"), bytes));
  ASSERT_GT(lines.size(), 2);
  EXPECT_EQ(lines.String(0), u"Ã¤");
  EXPECT_EQ(lines.String(lines.size() - 1), u"ÿ");
}

TEST(SourceText, ATextLongerThanTheLineTableCanHoldIsRefused) {
  const struct {
    qint64 Units;
    bool Refused;
  } sizes[] = {{0, false}, {MaxSourceUnits, false}, {MaxSourceUnits + 1, true}};
  for (const auto& c : sizes) {
    SCOPED_TRACE(c.Units);
    bool refused = false;
    try {
      CheckSourceSize(c.Units);
    } catch (const EFatal& e) {
      refused = e.Index == errOutOfMemory;
    }
    EXPECT_EQ(refused, c.Refused);
  }
  // Files of one unit too many in each encoding, sparse so that nothing of them is written;
  // they are refused before their text is read.
  const struct {
    QByteArray Start;
    qint64 Size;
  } files[] = {
      {"x", MaxSourceUnits + 1},
      {"\xEF\xBB\xBF", 3 + MaxSourceUnits + 1},
      {"\xFF\xFE", 2 + 2 * (MaxSourceUnits + 1)},
  };
  QTemporaryDir dir;
  for (const auto& c : files) {
    SCOPED_TRACE(c.Start.toHex().toStdString());
    const QString path = FileWith(dir, QStringLiteral("huge.pas"), c.Start);
    ASSERT_TRUE(QFile::resize(path, c.Size));
    try {
      ReadSourceLines(path);
      ADD_FAILURE() << "read";
    } catch (const EFatal& e) {
      EXPECT_EQ(e.Index, errOutOfMemory);
    }
    QFile::remove(path);
  }
}

TEST(SourceText, NoFileIsFileNotFound) {
  QTemporaryDir dir;
  for (const QString& path : {dir.filePath(QStringLiteral("missing.pas")), dir.path()}) {
    try {
      ReadSourceLines(path);
      ADD_FAILURE() << path.toStdString();
    } catch (const EFatal& e) {
      EXPECT_EQ(e.Index, errFileNotFound);
    }
  }
}

}  // namespace
