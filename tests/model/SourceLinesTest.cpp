// The two forms of the source text read alike: line by line, piece by piece, character by
// character, with the same columns.
#include "model/uSourceLines.h"

#include <gtest/gtest.h>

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
