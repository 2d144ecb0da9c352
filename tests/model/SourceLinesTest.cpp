// The two forms of the source text read alike: line by line, piece by piece, character by
// character, with the same columns.
#include "model/uSourceLines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace {

// Every way of reading every line gives the line's text.
void ExpectReadsAs(const tSourceLines& Lines, const QStringList& Expected) {
  ASSERT_EQ(Lines.size(), Expected.size());
  tLineBuffer buffer;
  tLineWindow window;
  for (qsizetype i = 0; i < Expected.size(); ++i) {
    SCOPED_TRACE(i);
    const QString& want = Expected[i];
    EXPECT_EQ(Lines.Line(i, buffer), want);
    EXPECT_EQ(Lines.Line(i, window), want);
    EXPECT_EQ(Lines.String(i), want);
    EXPECT_EQ(Lines.LineSize(i), want.size());
    for (qsizetype k = 0; k < want.size(); ++k) ASSERT_EQ(Lines.At(i, k), want[k]);
    // Pieces are clamped to the line, as QStringView::mid is.
    for (const qsizetype from :
         {qsizetype(-2), qsizetype(0), qsizetype(1), want.size() / 2, want.size(), want.size() + 3})
      for (const qsizetype length : {qsizetype(0), qsizetype(1), qsizetype(17), want.size()})
        ASSERT_EQ(Lines.Piece(i, from, length, buffer),
                  QStringView(want).mid(std::max<qsizetype>(from, 0), length))
            << from << " " << length;
    bool blank = true;
    for (const QChar c : want) blank = blank && c.unicode() < 33;
    EXPECT_EQ(Lines.IsBlankLine(i), blank);
  }
  EXPECT_EQ(Lines.toStringList(), Expected);
}

}  // namespace

TEST(SourceLines, TextBelowU0100IsKeptInBytesAndReadsAsUtf16) {
  const QString longLine =
      QStringLiteral("x := 'ä\u00FF';").repeated(60);  // beyond the inline room
  const struct {
    const char* Name;
    QStringList Lines;
    bool Latin1;
  } cases[] = {
      {"ascii", {u"begin"_qs, u""_qs, u"  \t x := 1;"_qs, u"end."_qs}, true},
      {"latin-1 and a long line", {u"é ÿ ß"_qs, longLine, u" \x0b "_qs, u"a"_qs}, true},
      {"one character beyond", {u"begin"_qs, u"s := '€';"_qs, longLine}, false},
      {"no lines", {}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const tSourceLines lines(c.Lines);
    EXPECT_EQ(lines.IsLatin1(), c.Latin1);
    ExpectReadsAs(lines, c.Lines);
  }
}

TEST(SourceLines, ALatin1TextReadsAsItsCharacters) {
  const QByteArray bytes =
      "ab\xE9\xFF"
      "cd";
  const tSourceLines lines(bytes, std::vector<uint32_t>{2, 4, 4, 6});
  EXPECT_TRUE(lines.IsLatin1());
  ExpectReadsAs(lines, {u"ab"_qs, u"éÿ"_qs, u""_qs, u"cd"_qs});
}

TEST(SourceLines, AViewStaysValidWhileItsBufferIsKept) {
  const tSourceLines lines(QStringList{QStringLiteral("first"), QString(300, u'y')});
  tLineBuffer a, b;
  const QStringView first = lines.Line(0, a);
  const QStringView second = lines.Line(1, b);  // on the heap
  EXPECT_EQ(first, u"first");
  EXPECT_EQ(second, QString(300, u'y'));
}

TEST(SourceLines, AWindowReadsLinesInAnyOrderAndOnlyFromItsOwnText) {
  QStringList many;
  for (int i = 0; i < 3000; ++i) many.append(QString::number(i).repeated(i % 40));
  many[1500] = QString(40000, u'w');  // longer than a stretch
  tLineWindow window;
  {
    const tSourceLines lines(many);
    for (const qsizetype i : {0, 1, 2999, 1499, 1500, 1501, 7, 7, 2000})
      ASSERT_EQ(lines.Line(i, window), many[i]) << i;
  }
  // A later text, perhaps where the first one was, is read as itself.
  for (const QString& text : {QStringLiteral("abc"), QStringLiteral("xyz")}) {
    const tSourceLines lines(QStringList{text});
    EXPECT_EQ(lines.Line(0, window), text);
  }
}

// The window holds LineLead units from the start of every line it gives, the last few of a
// text and its shortest lines too: a line start may be read in one load. The UTF-16 texts
// are allocated to their size, so a read past them is caught where the build checks memory.
TEST(SourceLines, AWindowHoldsAFullLeadFromEveryLineStart) {
  const QString longLine = QString(40000, u'w');  // longer than a stretch
  const struct {
    const char* Name;
    QStringList Lines;
  } cases[] = {
      {"short latin-1 lines", {u"a"_qs, u""_qs, u"bc"_qs, u"é"_qs}},
      {"utf-16, short last lines", {u"begin x := '€';"_qs, u"  y;"_qs, u""_qs, u"end."_qs}},
      {"utf-16, one short line", {u"€"_qs}},
      {"utf-16, long lines", {longLine, u"€"_qs, longLine, u"ab"_qs, u""_qs}},
      {"latin-1, long lines", {longLine, u"x"_qs, longLine, u""_qs}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const QString joined = c.Lines.join(QString());
    std::vector<uint32_t> ends;
    uint32_t end = 0;
    for (const QString& line : c.Lines) ends.push_back(end += uint32_t(line.size()));
    const tSourceLines lines(QString(joined.constData(), joined.size()), ends);
    tLineWindow window;
    for (const int pass : {0, 1})  // forwards, then backwards
      for (qsizetype k = 0; k < c.Lines.size(); ++k) {
        const qsizetype i = pass == 0 ? k : c.Lines.size() - 1 - k;
        const QStringView line = lines.Line(i, window);
        ASSERT_EQ(line, c.Lines[i]) << i;
        char16_t lead[tLineWindow::LineLead];
        std::memcpy(lead, line.utf16(), sizeof lead);
        const qsizetype n = std::min(line.size(), tLineWindow::LineLead);
        ASSERT_EQ(QStringView(lead, n), line.first(n)) << i;
      }
  }
}
