#include "model/uSourceText.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <cstring>
#include <iterator>

static bool IsValidUtf8(const char* s, qsizetype n) {
  const auto* p = reinterpret_cast<const unsigned char*>(s);
  qsizetype i = 0;
  while (i < n) {
    // Most sources are ASCII: take eight bytes at a time while no high bit is set.
    while (i + 8 <= n) {
      uint64_t w;
      std::memcpy(&w, p + i, 8);
      if (w & 0x8080808080808080ull) break;
      i += 8;
    }
    if (i >= n) break;
    const unsigned c = p[i];
    if (c < 0x80) {
      ++i;
      continue;
    }
    int extra;
    unsigned min;
    if ((c & 0xE0) == 0xC0) extra = 1, min = 0x80;
    else if ((c & 0xF0) == 0xE0) extra = 2, min = 0x800;
    else if ((c & 0xF8) == 0xF0) extra = 3, min = 0x10000;
    else return false;
    if (i + extra >= n) return false;
    unsigned cp = c & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
      const unsigned cc = p[i + k];
      if ((cc & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (cc & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += extra + 1;
  }
  return true;
}

// Windows-1252 differs from Latin-1 in 0x80..0x9F; the five unassigned bytes map to
// their C1 control code points.
static const char16_t Cp1252High[] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
static_assert(std::size(Cp1252High) == 0xA0 - 0x80);

static QString FromCp1252(const char* s, qsizetype n) {
  QString out(n, Qt::Uninitialized);
  QChar* d = out.data();
  for (qsizetype i = 0; i < n; ++i) {
    const auto c = static_cast<unsigned char>(s[i]);
    d[i] = QChar(c >= 0x80 && c < 0xA0 ? Cp1252High[c - 0x80] : char16_t(c));
  }
  return out;
}

// Calls line(begin, length) for every line of [s, s + n) in units of T.
template <typename T>
static qsizetype CountLineBreaks(const T* s, qsizetype n) {
  qsizetype count = 0;
  for (qsizetype i = 0; i < n; ++i) count += s[i] == T('\n') || s[i] == T('\r');
  return count;
}

template <typename T, typename Line>
static void ForEachLine(const T* s, qsizetype n, Line&& line) {
  qsizetype start = 0;
  for (qsizetype i = 0; i < n; ++i) {
    const auto c = s[i];
    if (c != T('\n') && c != T('\r')) continue;
    line(s + start, i - start);
    if (c == T('\r') && i + 1 < n && s[i + 1] == T('\n')) ++i;
    start = i + 1;
  }
  if (start < n) line(s + start, n - start);
}

QStringList SplitSourceLines(const QByteArray& Bytes) {
  QStringList lines;
  const char* data = Bytes.constData();
  qsizetype n = Bytes.size();
  const auto b = [&](qsizetype i) { return static_cast<unsigned char>(data[i]); };
  const bool utf16le = n >= 2 && b(0) == 0xFF && b(1) == 0xFE;
  const bool utf16be = n >= 2 && b(0) == 0xFE && b(1) == 0xFF;
  if (utf16le || utf16be) {
    QStringDecoder dec(utf16le ? QStringConverter::Utf16LE : QStringConverter::Utf16BE,
                       QStringConverter::Flag::Stateless);
    const QString text = dec.decode(QByteArrayView(data + 2, n - 2));
    lines.reserve(CountLineBreaks(text.constData(), text.size()) + 1);
    ForEachLine(text.constData(), text.size(),
                [&](const QChar* p, qsizetype len) { lines.append(QString(p, len)); });
    return lines;
  }
  if (n >= 3 && b(0) == 0xEF && b(1) == 0xBB && b(2) == 0xBF) data += 3, n -= 3;
  const bool utf8 = IsValidUtf8(data, n);
  lines.reserve(CountLineBreaks(data, n) + 1);
  ForEachLine(data, n, [&](const char* p, qsizetype len) {
    lines.append(utf8 ? QString::fromUtf8(p, len) : FromCp1252(p, len));
  });
  return lines;
}

QStringList ReadSourceLines(const QString& Path) {
  QFile f(Path);
  if (!QFileInfo(Path).isFile() || !f.open(QIODevice::ReadOnly)) throw EFatal(errFileNotFound, Path);
  const QByteArray bytes = f.readAll();
  if (f.error() != QFileDevice::NoError) throw EFatal(errFileNotFound, Path);
  f.close();
  return SplitSourceLines(bytes);
}

// Free Pascal units are .pp, Lazarus programs .lpr, Delphi packages .dpk; C++ headers
// are read as the C family too. Batch files are recognised only to be refused.
static const struct {
  const char16_t* Ext;
  tLanguage Lang;
} Extensions[] = {
    {u".pas", lgPascal}, {u".dpr", lgPascal}, {u".pp", lgPascal}, {u".lpr", lgPascal},
    {u".dpk", lgPascal}, {u".cpp", lgC},      {u".c", lgC},       {u".cc", lgC},
    {u".cxx", lgC},      {u".h", lgC},        {u".hh", lgC},      {u".hpp", lgC},
    {u".bat", lgBatch},  {u".cmd", lgBatch},
};

tLanguage LanguageOfFile(const QString& FileName) {
  const QString name = QFileInfo(FileName).fileName();
  const qsizetype dot = name.lastIndexOf(u'.');
  if (dot < 0) return lgUnknown;
  const QString ext = name.mid(dot).toLower();
  for (const auto& e : Extensions)
    if (ext == QStringView(e.Ext)) return e.Lang;
  return lgUnknown;
}

QString FilePatterns(tLanguage Lang) {
  QStringList patterns;
  for (const auto& e : Extensions)
    if (e.Lang == Lang) patterns << u'*' + QString::fromUtf16(e.Ext);
  return patterns.join(u' ');
}

void SetSourceLines(QStringList Lines) {
  SourceDoc.Lines = std::move(Lines);
  const size_t n = size_t(SourceDoc.Lines.size());
  SourceDoc.LineInfo.assign(n, tLineInfo{});
  TextRuns.assign(2 * n, tTextRecord{});
  TextRunCount = 0;
}
