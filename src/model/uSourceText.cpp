#include "model/uSourceText.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <algorithm>
#include <bit>
#include <cstring>
#include <iterator>
#include <optional>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Windows-1252 differs from Latin-1 in 0x80..0x9F; the five unassigned bytes map to
// their C1 control code points.
static const char16_t Cp1252High[] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
static_assert(std::size(Cp1252High) == 0xA0 - 0x80);

static char16_t FromCp1252(unsigned char c) {
  return c >= 0x80 && c < 0xA0 ? Cp1252High[c - 0x80] : char16_t(c);
}

namespace {

// Builds the lines from decoded pieces of the text: drops the breaks, notes where each line
// ends and writes the characters into one buffer sized by the caller's estimate.
class tLineBuilder {
 public:
  explicit tLineBuilder(qsizetype Expected) {
    CheckSourceSize(Expected);
    text_.resize(Expected);
  }

  // Makes room for Count more characters and returns where they go.
  char16_t* Room(qsizetype Count) {
    if (pos_ + Count > text_.size()) {
      // Only a file that grows while it is read outgrows the estimate.
      CheckSourceSize(pos_ + Count);
      text_.resize(std::min(std::max(pos_ + Count, text_.size() + text_.size() / 2),
                            qsizetype(MaxSourceUnits)));
    }
    return Begin() + pos_;
  }
  // Every piece ends by telling how far it wrote.
  void Wrote(const char16_t* End) { pos_ = End - Begin(); }

  // A break character; CR LF is one break, even across two pieces.
  void Break(char16_t c, const char16_t* At) {
    if (c == u'\n' && state_ == AfterCr) {
      state_ = LineStart;
      return;
    }
    ends_.push_back(uint32_t(At - Begin()));
    state_ = c == u'\r' ? AfterCr : LineStart;
  }

  // The units of [s, s + n), each mapped to UTF-16 by Map.
  template <typename T, typename Map>
  void PutUnits(const T* s, qsizetype n, Map&& map) {
    char16_t* out = Room(n);
    for (qsizetype i = 0; i < n; ++i) {
      const auto c = s[i];
      if (c == T('\n') || c == T('\r')) {
        Break(char16_t(c), out);
      } else {
        *out++ = map(c);
        state_ = InLine;
      }
    }
    Wrote(out);
  }

  // Returns how many bytes at the end of [s, s + n) begin a sequence that the next piece
  // completes, or -1 where the bytes are no UTF-8 (Last: no piece follows).
  qsizetype PutUtf8(const unsigned char* s, qsizetype n, bool Last);
  // Writes the ASCII bytes at the start of [s, s + n) up to the first byte beyond ASCII,
  // or at least up to the first break, many at a time, and returns how many it took.
  qsizetype PutAsciiRun(const unsigned char* s, qsizetype n, char16_t*& out);

  tSourceLines Finish() && {
    // A break at the very end adds no line.
    if (state_ == InLine) ends_.push_back(uint32_t(pos_));
    text_.resize(pos_);
    return tSourceLines(std::move(text_), std::move(ends_));
  }

 private:
  char16_t* Begin() { return reinterpret_cast<char16_t*>(text_.data()); }
  enum : uint8_t { LineStart, AfterCr, InLine } state_ = LineStart;
  QString text_;  // its size is the room; pos_ the characters written
  qsizetype pos_ = 0;
  std::vector<uint32_t> ends_;
};

// The code point of the UTF-8 sequence that starts with lead byte s[0] and has Extra more
// bytes; -1 where they are no UTF-8 (a bad follower, an overlong form, a surrogate).
static int32_t Utf8CodePoint(const unsigned char* s, int Extra, unsigned Min) {
  unsigned cp = s[0] & (0x3F >> Extra);
  for (int k = 1; k <= Extra; ++k) {
    if ((s[k] & 0xC0) != 0x80) return -1;
    cp = (cp << 6) | (s[k] & 0x3F);
  }
  if (cp < Min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return -1;
  return int32_t(cp);
}

qsizetype tLineBuilder::PutAsciiRun(const unsigned char* s, qsizetype n, char16_t*& out) {
  qsizetype i = 0;
#if defined(__SSE2__)
  // Sixteen bytes at a time, widened by interleaving with zeros; as below, all are written
  // and the units behind a stop are written again after it.
  const __m128i zero = _mm_setzero_si128(), lf = _mm_set1_epi8('\n'), cr = _mm_set1_epi8('\r');
  while (i + 16 <= n) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi8(v, zero));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 8), _mm_unpackhi_epi8(v, zero));
    // A byte's mark is its high bit, or all bits where it is a break.
    const __m128i breaks = _mm_or_si128(_mm_cmpeq_epi8(v, lf), _mm_cmpeq_epi8(v, cr));
    const unsigned stops = unsigned(_mm_movemask_epi8(_mm_or_si128(v, breaks)));
    const int plain = stops ? std::countr_zero(stops) : 16;
    if (plain > 0) state_ = InLine;
    out += plain, i += plain;
    if (plain == 16) continue;
    // Breaks are taken here; a line's end is the common stop.
    const unsigned char c = s[i];
    if (c >= 0x80) return i;
    Break(char16_t(c), out);
    ++i;
  }
#endif
  constexpr uint64_t Ones = 0x0101010101010101ull, High = 0x8080808080808080ull;
  // The high bit of each byte equal to b; a false mark can only follow a true one.
  const auto bytesEqual = [](uint64_t w, unsigned char b) {
    const uint64_t x = w ^ (Ones * b);
    return (x - Ones) & ~x & High;
  };
  // All eight bytes are widened; the units behind a break are written again after it.
  while (i + 8 <= n) {
    uint64_t w;
    std::memcpy(&w, s + i, 8);
    if constexpr (std::endian::native == std::endian::big) w = __builtin_bswap64(w);
    if (w & High) break;
    // Through local copies, which alias nothing, the widening becomes one vector step.
    unsigned char bytes[8];
    char16_t units[8];
    std::memcpy(bytes, s + i, 8);
    for (int k = 0; k < 8; ++k) units[k] = bytes[k];
    std::memcpy(out, units, sizeof units);
    const uint64_t breaks = bytesEqual(w, '\n') | bytesEqual(w, '\r');
    const int plain = breaks ? std::countr_zero(breaks) / 8 : 8;
    if (plain > 0) state_ = InLine;
    out += plain, i += plain;
    if (plain < 8) break;
  }
  return i;
}

qsizetype tLineBuilder::PutUtf8(const unsigned char* s, qsizetype n, bool Last) {
  char16_t* out = Room(n);  // a byte gives at most one UTF-16 unit
  qsizetype i = 0;
  while (i < n) {
    // Most sources are ASCII: many bytes at a time up to the next break or high bit.
    i += PutAsciiRun(s + i, n - i, out);
    if (i >= n) break;
    const unsigned c = s[i];
    if (c < 0x80) {
      if (c == '\n' || c == '\r') {
        Break(char16_t(c), out);
      } else {
        *out++ = char16_t(c);
        state_ = InLine;
      }
      ++i;
      continue;
    }
    int extra;
    unsigned min;
    if ((c & 0xE0) == 0xC0)
      extra = 1, min = 0x80;
    else if ((c & 0xF0) == 0xE0)
      extra = 2, min = 0x800;
    else if ((c & 0xF8) == 0xF0)
      extra = 3, min = 0x10000;
    else
      return -1;
    if (i + extra >= n) {
      Wrote(out);
      return Last ? -1 : n - i;
    }
    const int32_t cp = Utf8CodePoint(s + i, extra, min);
    if (cp < 0) return -1;
    i += extra + 1;
    // A byte-order mark that opens a line is dropped, as Qt's UTF-8 decoding of a line does.
    const bool dropped = cp == 0xFEFF && state_ != InLine;
    if (cp >= 0x10000) {
      *out++ = QChar::highSurrogate(char32_t(cp));
      *out++ = QChar::lowSurrogate(char32_t(cp));
    } else if (!dropped) {
      *out++ = char16_t(cp);
    }
    state_ = InLine;
  }
  Wrote(out);
  return 0;
}

// Reads until Buffer holds Max bytes or the input ends; -1 on a read error.
qsizetype ReadFull(QIODevice& In, char* Buffer, qsizetype Max) {
  qsizetype got = 0;
  while (got < Max) {
    const qint64 r = In.read(Buffer + got, Max - got);
    if (r < 0) return -1;
    if (r == 0) break;
    got += qsizetype(r);
  }
  return got;
}

constexpr qsizetype ReadChunk = qsizetype(1) << 18;

// The lines of In, read in chunks so that the raw bytes are never resident as a whole beside
// the text; Size is the expected byte count. Empty on a read error.
std::optional<tSourceLines> DecodeLines(QIODevice& In, qint64 Size) {
  std::vector<char> buffer(static_cast<size_t>(ReadChunk));
  char* const buf = buffer.data();
  qsizetype got = ReadFull(In, buf, ReadChunk);
  if (got < 0) return std::nullopt;
  const auto b = [&](qsizetype i) { return static_cast<unsigned char>(buf[i]); };
  const bool utf16le = got >= 2 && b(0) == 0xFF && b(1) == 0xFE;
  const bool utf16be = got >= 2 && b(0) == 0xFE && b(1) == 0xFF;
  if (utf16le || utf16be) {
    CheckSourceSize(qsizetype(std::max<qint64>(Size - 1, 0) / 2));  // an odd last byte is one more
    QByteArray bytes(buf + 2, got - 2);
    while (got == ReadChunk) {
      got = ReadFull(In, buf, ReadChunk);
      if (got < 0) return std::nullopt;
      bytes.append(buf, got);
    }
    QStringDecoder dec(utf16le ? QStringConverter::Utf16LE : QStringConverter::Utf16BE,
                       QStringConverter::Flag::Stateless);
    const QString text = dec.decode(bytes);
    tLineBuilder lines(text.size());
    lines.PutUnits(reinterpret_cast<const char16_t*>(text.constData()), text.size(),
                   [](char16_t c) { return c; });
    return std::move(lines).Finish();
  }
  const qsizetype mark = got >= 3 && b(0) == 0xEF && b(1) == 0xBB && b(2) == 0xBF ? 3 : 0;
  const qsizetype expected = qsizetype(std::max<qint64>(Size - mark, 0));
  {
    tLineBuilder lines(expected);
    qsizetype from = mark;
    for (;;) {
      const bool last = got < ReadChunk;
      const auto* s = reinterpret_cast<const unsigned char*>(buf + from);
      const qsizetype left = lines.PutUtf8(s, got - from, last);
      if (left < 0) break;
      if (last) return std::move(lines).Finish();
      std::memmove(buf, buf + got - left, size_t(left));
      const qsizetype more = ReadFull(In, buf + left, ReadChunk - left);
      if (more < 0) return std::nullopt;
      got = left + more, from = 0;
    }
  }
  // Not UTF-8 after all: the whole text is Windows-1252.
  if (!In.seek(mark)) return std::nullopt;
  tLineBuilder lines(expected);
  for (;;) {
    got = ReadFull(In, buf, ReadChunk);
    if (got < 0) return std::nullopt;
    lines.PutUnits(reinterpret_cast<const unsigned char*>(buf), got, FromCp1252);
    if (got < ReadChunk) return std::move(lines).Finish();
  }
}

}  // namespace

void CheckSourceSize(qint64 Units) {
  if (Units > MaxSourceUnits) throw EFatal(errOutOfMemory, QString());
}

tSourceLines SplitSourceLines(const QByteArray& Bytes) {
  QBuffer in;
  in.setData(Bytes);
  in.open(QIODevice::ReadOnly);
  return *DecodeLines(in, Bytes.size());
}

tSourceLines ReadSourceLines(const QString& Path) {
  QFile f(Path);
  if (!QFileInfo(Path).isFile() || !f.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
    throw EFatal(errFileNotFound, Path);
  std::optional<tSourceLines> lines = DecodeLines(f, f.size());
  if (!lines) throw EFatal(errFileNotFound, Path);
  return *std::move(lines);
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

void SetSourceLines(tSourceLines Lines) {
  SourceDoc.Lines = std::move(Lines);
  SourceDoc.LineInfo.assign(size_t(SourceDoc.Lines.size()), tLineInfo{});
  // Room for two runs a line, touched only as the scan writes them; most sources need one.
  TextRuns.clear();
  TextRuns.reserve(2 * SourceDoc.LineInfo.size());
  TextRunCount = 0;
}
