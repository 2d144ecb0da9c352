// Reading a source into lines: encodings, line breaks, and files larger than one read.
#include "TestKit.h"

#include "model/uSourceText.h"

#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Writing truncates, so a loop may reuse one name in the same directory and each case sees its own
// bytes alone. The file lasts no longer than Dir, which removes its contents when it is destroyed.
QString FileWith(const QTemporaryDir& Dir, const QString& Name, const QByteArray& Bytes) {
  const QString path = Dir.filePath(Name);
  QFile f(path);
  EXPECT_TRUE(f.open(QIODevice::WriteOnly) && f.write(Bytes) == Bytes.size());
  return path;
}

// Each case also says whether the text is kept in one byte a character: all of it is below
// U+0100, whatever the encoding of the file.
TEST(SourceText, DecodesAndSplitsBytesIntoLines) {
  const struct {
    const char* Name;
    // Literals are split after a hex escape where the next character could be read as a further
    // hex digit, as in "\xBF" followed by "a". Texts with a NUL pass their length, since a plain
    // literal would end at the first NUL.
    QByteArray Bytes;
    QStringList Lines;
    // This follows the decoded characters: byte 0x80 read as Windows-1252 is the euro sign,
    // U+20AC, and needs UTF-16, while 0xE9 is U+00E9 and still fits one byte.
    bool Latin1;
  } cases[] = {
      {"nothing is no line", "", {}, true},
      {"a final break adds no line", "a\n", {u"a"_qs}, true},
      {"CR LF, CR and LF each end a line", "a\r\nb\rc\n\nd", {"a", "b", "c", "", "d"}, true},
      {"LF CR is two breaks", "\n\r", {"", ""}, true},
      {"CR CR LF is two breaks", "\r\r\n", {"", ""}, true},
      {"a NUL is a character", QByteArray("a\0b", 3), {QString(u"a\0b"_qs)}, true},
      {"ASCII lines longer than a step of the copy",
       "0123456789abcdefghijklmnopqrst\r\nuvwxyz0123456789ABCDEFGHIJ",
       {u"0123456789abcdefghijklmnopqrst"_qs, u"uvwxyz0123456789ABCDEFGHIJ"_qs},
       true},
      {"the same after U+0100",
       "\xC4\x80\r\nuvwxyz0123456789ABCDEFGHIJ",
       {u"Ā"_qs, u"uvwxyz0123456789ABCDEFGHIJ"_qs},
       false},
      {"UTF-8 with a mark",
       "\xEF\xBB\xBF"
       "x\xC3\xA4\n",
       {u"xä"_qs},
       true},
      {"Latin-1 in UTF-8 up to U+00FF",
       "caf\xC3\xA9\r\n\xC3\xBF\xC2\xA0",
       {u"café"_qs, u"ÿ\u00A0"_qs},
       true},
      {"U+0100 first", "\xC4\x80\xC3\xA9\nb", {u"Āé"_qs, u"b"_qs}, false},
      {"U+0100 only at the very end", "a\xC3\xA9\nb\xC4\x80", {u"aé"_qs, u"bĀ"_qs}, false},
      {"a mark alone is no line", "\xEF\xBB\xBF", {}, true},
      {"four-byte UTF-8 takes two columns", "\xF0\x9D\x84\x9E=\xE2\x82\xAC", {u"𝄞=€"_qs}, false},
      {"a mark opening a line is dropped, elsewhere kept",
       "\xEF\xBB\xBF\xEF\xBB\xBF"
       "a\r\xEF\xBB\xBF\n\xEF\xBB\xBF"
       "b\xEF\xBB\xBF",
       {u"a"_qs, u""_qs, u"b\uFEFF"_qs},
       false},
      {"a dropped mark needs no more than one byte",
       "\xC3\xA9\n\xEF\xBB\xBF"
       "b",
       {u"é"_qs, u"b"_qs},
       true},
      {"invalid UTF-8 makes the whole text Windows-1252",
       "\xC3\xA4\r\nGr\xF6\xDF"
       "e \x80\x81",
       {u"Ã¤"_qs, u"Größe €\u0081"_qs},
       false},
      {"invalid UTF-8 after Latin-1", "\xC3\xA9\n\xE9", {u"Ã©"_qs, u"é"_qs}, true},
      {"invalid UTF-8 after a code point beyond Latin-1",
       "\xC4\x80\n\xE9",
       {u"Ä€"_qs, u"é"_qs},
       false},
      {"an overlong form is no UTF-8", "\xC0\x80", {u"À€"_qs}, false},
      {"an encoded surrogate is no UTF-8", "\xED\xA0\x80", {u"í\u00A0€"_qs}, false},
      {"a sequence cut off at the end is no UTF-8", "ab\xE2\x82", {u"abâ‚"_qs}, false},
      {"the mark is not read as Windows-1252",
       "\xEF\xBB\xBF"
       "a\x80",
       {u"a€"_qs},
       false},
      {"UTF-16 LE",
       QByteArray("\xFF\xFE"
                  "a\0\r\0\n\0\xAC\x20",
                  10),
       {u"a"_qs, u"€"_qs},
       false},
      {"UTF-16 BE", QByteArray("\xFE\xFF\0a\0\r\0\xE9", 8), {u"a"_qs, u"é"_qs}, true},
  };
  QTemporaryDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // The same bytes are split from memory and then read back from a file, so both ways in must
    // agree on lines and on storage.
    const tSourceLines split = SplitSourceLines(c.Bytes);
    EXPECT_EQ(split.toStringList(), c.Lines);
    EXPECT_EQ(split.IsLatin1(), c.Latin1);
    const tSourceLines read = ReadSourceLines(FileWith(dir, QStringLiteral("f.pas"), c.Bytes));
    EXPECT_EQ(read.toStringList(), c.Lines);
    EXPECT_EQ(read.IsLatin1(), c.Latin1);
  }
}

// Files of several reads with the characters and breaks at every offset from a read's end.
TEST(SourceText, FilesLongerThanOneReadKeepEveryCharacterAndBreak) {
  const struct {
    const char* Name;
    QByteArray Period;
    bool Latin1;
  } cases[] = {
      {"beyond Latin-1", "a\xC3\xA4\r\n\xF0\x9D\x84\x9E\xE2\x82\xAC\rb\n;", false},
      {"Latin-1", "a\xC3\xA4\r\n\xC3\xBF\rb\n;", true},
  };
  QTemporaryDir dir;
  for (const auto& c : cases) {
    // The first period is 16 bytes long and divides the read size evenly, so without a shift a
    // read would end at the same place in it each time. Shifts from 0 to 15 put a read's end at
    // each byte of the period in turn, inside characters and between CR and LF too.
    for (int shift = 0; shift < c.Period.size(); ++shift) {
      SCOPED_TRACE(testing::Message() << c.Name << ", shift " << shift);
      QByteArray bytes(shift, 'x');
      while (bytes.size() < 300 * 1024) bytes += c.Period;
      // CR LF is replaced before the lone CR, or it would count as two breaks. The bytes end in
      // ";", so the split leaves no empty last line that the reader would not give.
      const QStringList expected =
          QString::fromUtf8(bytes).replace(u"\r\n"_qs, u"\n"_qs).replace(u'\r', u'\n').split(u'\n');
      const tSourceLines lines = ReadSourceLines(FileWith(dir, QStringLiteral("long.pas"), bytes));
      ASSERT_EQ(lines.toStringList(), expected);
      ASSERT_EQ(lines.IsLatin1(), c.Latin1);
    }
  }
}

// A text read in one byte a character turns to UTF-16 at its first code point beyond
// U+00FF, also where that one is cut by the end of a read.
TEST(SourceText, ACodePointBeyondLatin1AtAReadsEndKeepsTheLinesBeforeIt) {
  constexpr qsizetype ReadBytes = 256 * 1024;  // what the reader takes at a time
  // A line is 12 bytes, so this stops at 64 bytes before the read's end and leaves room to place
  // the next character exactly by padding.
  QByteArray start;
  while (start.size() < ReadBytes - 64) start += "x := '\xC3\xA9';\r\n";
  QTemporaryDir dir;
  // The three-byte euro sign starts at each of these offsets. At ReadBytes - 3 it ends exactly
  // with the read, at - 2 and - 1 it is cut after two bytes and after one, and at 0 it opens the
  // next read.
  for (qsizetype at = ReadBytes - 4; at <= ReadBytes + 1; ++at) {
    SCOPED_TRACE(at);
    const QByteArray bytes =
        start + QByteArray(at - start.size(), 'y') + "\xE2\x82\xAC\r\n\xC3\xBF";
    const tSourceLines lines = ReadSourceLines(FileWith(dir, QStringLiteral("late.pas"), bytes));
    ASSERT_FALSE(lines.IsLatin1());
    ASSERT_EQ(lines.toStringList(), QString::fromUtf8(bytes).split(u"\r\n"_qs));
  }
}

// Files large enough to be decoded in parts side by side read as the same bytes in one piece.
TEST(SourceText, LargeFilesReadInPartsAsInOnePiece) {
  const struct {
    const char* Name;
    QByteArray Start, Period, End;
    bool Latin1;
  } cases[] = {
      {"CR LF and characters beyond ASCII", "",
       "a\xC3\xA4\r\n\xF0\x9D\x84\x9E\xE2\x82\xAC\r\r\nb\n;", "", false},
      {"Latin-1", "", "x := '\xC3\xA9\xC3\xBF';\r\n", "", true},
      {"a code point beyond Latin-1 only in the last part", "", "x := '\xC3\xA9';\r\n", "\xC4\x80",
       false},
      {"a mark opening every line is dropped", "\xEF\xBB\xBF",
       "\xEF\xBB\xBF"
       "a\xEF\xBB\xBF\n",
       "end", false},
      {"CR alone ends the lines", "", "x := 1;\r", "", true},
      {"an invalid byte at the end makes the whole file Windows-1252", "", "a\xC3\xA4\r\n", "\x80",
       false},
  };
  QTemporaryDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    QByteArray bytes = c.Start;
    while (bytes.size() < 5 * 1024 * 1024) bytes += c.Period;
    bytes += c.End;
    const tSourceLines parts = ReadSourceLines(FileWith(dir, QStringLiteral("large.pas"), bytes));
    // The split from memory serves as the reference for the file read in parts.
    const tSourceLines whole = SplitSourceLines(bytes);
    // A period holds at least one line break, so this proves that the text really came out as many
    // lines before the two results are compared.
    ASSERT_GE(whole.size(), 5 * 1024 * 1024 / c.Period.size());
    ASSERT_EQ(parts.size(), whole.size());
    EXPECT_EQ(parts.IsLatin1(), c.Latin1);
    EXPECT_EQ(whole.IsLatin1(), c.Latin1);
    // A view may point into its buffer, so each side needs its own; with a shared one the second
    // line could overwrite the first before they are compared.
    tLineBuffer a, b;
    qsizetype differs = -1;  // the first line that differs
    // The loop stops at the first difference, so a failure names one line instead of flooding the
    // log.
    for (qsizetype i = 0; i < whole.size() && differs < 0; ++i)
      if (parts.Line(i, a) != whole.Line(i, b)) differs = i;
    EXPECT_EQ(differs, -1);
  }
}

TEST(SourceText, UTF16FilesLongerThanOneReadKeepEveryLine) {
  const QString text = QStringLiteral("x := \u20AC;\r\n").repeated(20000);
  // The encoder writes no mark by default, so it is put in front by hand. At 9 units a line the
  // file has 360,002 bytes, more than one read of 256 KiB.
  const QByteArray bytes = "\xFF\xFE" + QStringEncoder(QStringConverter::Utf16LE).encode(text);
  QTemporaryDir dir;
  const tSourceLines lines = ReadSourceLines(FileWith(dir, QStringLiteral("wide.pas"), bytes));
  ASSERT_EQ(lines.size(), 20000);
  for (qsizetype i = 0; i < lines.size(); ++i) ASSERT_EQ(lines.String(i), u"x := €;");
}

TEST(SourceText, AnInvalidByteAfterTheFirstReadMakesTheWholeFileWindows1252) {
  // Valid UTF-8 at first, and read as such until the last byte shows that the file is not. The
  // first line must then be decoded again, each of its two bytes becoming a character of its own.
  QByteArray bytes = "\xC3\xA4\n";
  while (bytes.size() < 600 * 1024) bytes += "x := 1;\n";
  bytes += "\xFF";
  QTemporaryDir dir;
  const tSourceLines lines = ReadSourceLines(FileWith(dir, QStringLiteral("late.pas"), bytes));
  ASSERT_GT(lines.size(), 2);
  EXPECT_EQ(lines.String(0), u"Ã¤");
  EXPECT_EQ(lines.String(lines.size() - 1), u"ÿ");
  // The characters from 0xC3, 0xA4 and 0xFF are all below U+0100, so the text still fits one byte
  // each.
  EXPECT_TRUE(lines.IsLatin1());
}

TEST(SourceText, ATextLongerThanTheLineTableCanHoldIsRefused) {
  const struct {
    qint64 Units;
    // The limit itself is accepted; one unit more is the first size refused.
    bool Refused;
  } sizes[] = {{0, false}, {MaxSourceUnits, false}, {MaxSourceUnits + 1, true}};
  for (const auto& c : sizes) {
    SCOPED_TRACE(c.Units);
    bool refused = false;
    try {
      CheckSourceSize(c.Units);
    } catch (const EFatal& e) {
      // Another fatal error leaves this false, so it does not pass for a refusal.
      refused = e.Index == errOutOfMemory;
    }
    EXPECT_EQ(refused, c.Refused);
  }
  // Files of one unit too many in each encoding, sparse so that nothing of them is written;
  // they are refused before their text is read.
  const struct {
    QByteArray Start;
    // Sizes are in bytes, while the limit counts units. The mark, 3 bytes in UTF-8 and 2 in
    // UTF-16, comes on top, and a UTF-16 unit takes 2 bytes.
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
    // Only the first bytes were written; resizing extends the file to its full length.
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
  // A directory exists but cannot be read as a file, and is reported just like a missing path.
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
