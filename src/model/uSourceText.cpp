#include "model/uSourceText.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <exception>
#include <iterator>
#include <optional>
#include <system_error>
#include <thread>
#include <type_traits>

#include <unistd.h>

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

// What became of decoding a text or a piece of it, ordered by weight: the outcome of a file in
// parts is the heaviest of its parts'. Wider: a one-byte text met a code point beyond U+00FF.
// Changed: more units than the count of the bytes left room for, so the file changed.
enum class tOutcome : uint8_t { Done, Wider, NotUtf8, Changed, ReadError };

enum class tLineState : uint8_t { LineStart, AfterCr, InLine };

// A builder's text: one byte a character (Latin-1) for a Unit of char, else UTF-16.
template <typename Unit>
using tText = std::conditional_t<sizeof(Unit) == 1, QByteArray, QString>;

// Builds the lines from decoded pieces of the text: drops the breaks, notes where each line
// ends and writes the characters into one buffer sized by the caller's estimate. Nearly all
// sources are Latin-1, which a builder of char keeps in half the memory of UTF-16.
template <typename Unit>
class tLineBuilder {
 public:
  // Into a text of its own.
  explicit tLineBuilder(qsizetype Expected) {
    CheckSourceSize(Expected);
    Grow(Expected);
  }
  // Into [Begin, Begin + Room) of a text that other builders write too. It never grows: fed
  // UTF-8 of at most Room units by CountUtf8, it writes no more than that.
  tLineBuilder(Unit* Begin, qsizetype Room) : shared_(true), begin_(Begin), room_(Room) {}

  // Makes room for Count more characters and returns where they go.
  Unit* Room(qsizetype Count) {
    if (pos_ + Count > room_ && !shared_) {
      // Only a file that grows while it is read outgrows the estimate.
      CheckSourceSize(pos_ + Count);
      Grow(std::min(std::max(pos_ + Count, room_ + room_ / 2), qsizetype(MaxSourceUnits)));
    }
    return begin_ + pos_;
  }
  // Every piece ends by telling how far it wrote.
  void Wrote(const Unit* End) { pos_ = End - begin_; }

  // A break character; CR LF is one break, even across two pieces.
  void Break(char16_t c, const Unit* At) {
    if (c == u'\n' && state_ == tLineState::AfterCr) {
      state_ = tLineState::LineStart;
      return;
    }
    ends_.push_back(uint32_t(At - begin_));
    state_ = c == u'\r' ? tLineState::AfterCr : tLineState::LineStart;
  }

  // The units of [s, s + n), each mapped to a Unit by Map.
  template <typename T, typename Map>
  void PutUnits(const T* s, qsizetype n, Map&& map) {
    Unit* out = Room(n);
    for (qsizetype i = 0; i < n; ++i) {
      const auto c = s[i];
      if (c == T('\n') || c == T('\r')) {
        Break(char16_t(c), out);
      } else {
        *out++ = map(c);
        state_ = tLineState::InLine;
      }
    }
    Wrote(out);
  }

  // Takes the UTF-8 of [s, s + n) and says in Taken how many bytes it took: Done with all
  // but those at the end that begin a sequence the next piece completes (Last: none follows),
  // Wider before a code point that a one-byte text cannot hold, NotUtf8, or Changed where a
  // shared text has no room for the units.
  tOutcome PutUtf8(const unsigned char* s, qsizetype n, bool Last, qsizetype& Taken);
  // Writes the ASCII bytes at the start of [s, s + n) up to the first byte beyond ASCII,
  // or at least up to the first break, many at a time, and returns how many it took.
  qsizetype PutAsciiRun(const unsigned char* s, qsizetype n, Unit*& out);

  // The same lines in UTF-16, to go on with a text that turned out to need it.
  tLineBuilder<char16_t> Widened() &&;

  // A break at the very end adds no line.
  void EndLastLine() {
    if (state_ == tLineState::InLine) ends_.push_back(uint32_t(pos_));
    state_ = tLineState::LineStart;
  }
  tSourceLines Finish() && {
    EndLastLine();
    own_.resize(pos_);
    return tSourceLines(std::move(own_), std::move(ends_));
  }

  // What a builder into a shared text wrote: its characters and its line ends from Begin().
  const Unit* Begin() const { return begin_; }
  qsizetype Written() const { return pos_; }
  const std::vector<uint32_t>& Ends() const { return ends_; }

 private:
  template <typename>
  friend class tLineBuilder;

  void Grow(qsizetype Room) {
    own_.resize(Room);
    begin_ = reinterpret_cast<Unit*>(own_.data()), room_ = Room;
    LargePages::Advise(begin_ + pos_, size_t(Room - pos_) * sizeof(Unit));
  }
  tLineState state_ = tLineState::LineStart;
  bool shared_ = false;
  tText<Unit> own_;  // the text of its own, if any
  Unit* begin_ = nullptr;
  qsizetype room_ = 0;  // the characters begin_ has room for; pos_ those written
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

template <typename Unit>
qsizetype tLineBuilder<Unit>::PutAsciiRun(const unsigned char* s, qsizetype n, Unit*& out) {
  constexpr bool narrow = sizeof(Unit) == 1;
  qsizetype i = 0;
#if defined(__SSE2__)
  // Sixteen bytes at a time, copied or widened by interleaving with zeros; as below, all are
  // written and the units behind a stop are written again after it.
  const __m128i lf = _mm_set1_epi8('\n'), cr = _mm_set1_epi8('\r');
  while (i + 16 <= n) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
    if constexpr (narrow) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out), v);
    } else {
      const __m128i zero = _mm_setzero_si128();
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi8(v, zero));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 8), _mm_unpackhi_epi8(v, zero));
    }
    // A byte's mark is its high bit, or all bits where it is a break.
    const __m128i breaks = _mm_or_si128(_mm_cmpeq_epi8(v, lf), _mm_cmpeq_epi8(v, cr));
    const unsigned stops = unsigned(_mm_movemask_epi8(_mm_or_si128(v, breaks)));
    const int plain = stops ? std::countr_zero(stops) : 16;
    if (plain > 0) state_ = tLineState::InLine;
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
  // All eight bytes are written; the units behind a break are written again after it.
  while (i + 8 <= n) {
    uint64_t w;
    std::memcpy(&w, s + i, 8);
    if constexpr (std::endian::native == std::endian::big) w = __builtin_bswap64(w);
    if (w & High) break;
    if constexpr (narrow) {
      std::memcpy(out, s + i, 8);
    } else {
      // Through local copies, which alias nothing, the widening becomes one vector step.
      unsigned char bytes[8];
      char16_t units[8];
      std::memcpy(bytes, s + i, 8);
      for (int k = 0; k < 8; ++k) units[k] = bytes[k];
      std::memcpy(out, units, sizeof units);
    }
    const uint64_t breaks = bytesEqual(w, '\n') | bytesEqual(w, '\r');
    const int plain = breaks ? std::countr_zero(breaks) / 8 : 8;
    if (plain > 0) state_ = tLineState::InLine;
    out += plain, i += plain;
    if (plain < 8) break;
  }
  return i;
}

template <typename Unit>
tOutcome tLineBuilder<Unit>::PutUtf8(const unsigned char* s, qsizetype n, bool Last,
                                     qsizetype& Taken) {
  // A one-byte text holds Latin-1, the code points the lead bytes 0xC2 and 0xC3 begin.
  constexpr int32_t MaxCodePoint = sizeof(Unit) == 1 ? 0xFF : 0x10FFFF;
  Unit* out = Room(n);  // a byte gives at most one UTF-16 unit
  const Unit* const end = begin_ + room_;
  qsizetype i = 0;
  const auto stop = [&](tOutcome Outcome) {
    Wrote(out);
    Taken = i;
    return Outcome;
  };
  while (i < n) {
    // Most sources are ASCII: many bytes at a time up to the next break or high bit.
    // A run writes ahead of what it keeps, never beyond the room.
    i += PutAsciiRun(s + i, std::min(n - i, room_ - (out - begin_)), out);
    if (i >= n) break;
    const unsigned c = s[i];
    if (c < 0x80) {
      if (c == '\n' || c == '\r') {
        Break(char16_t(c), out);
      } else {
        if (out == end) return tOutcome::Changed;
        *out++ = Unit(c);
        state_ = tLineState::InLine;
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
      return tOutcome::NotUtf8;
    if (i + extra >= n) return stop(Last ? tOutcome::NotUtf8 : tOutcome::Done);
    const int32_t cp = Utf8CodePoint(s + i, extra, min);
    if (cp < 0) return tOutcome::NotUtf8;
    // A byte-order mark that opens a line is dropped, as Qt's UTF-8 decoding of a line does.
    const bool dropped = cp == 0xFEFF && state_ != tLineState::InLine;
    if (cp > MaxCodePoint && !dropped) return stop(tOutcome::Wider);
    if (end - out < (cp >= 0x10000 ? 2 : 1)) return tOutcome::Changed;
    i += extra + 1;
    if (!dropped) {
      if constexpr (sizeof(Unit) == 1) {
        *out++ = Unit(cp);
      } else if (cp >= 0x10000) {
        *out++ = QChar::highSurrogate(char32_t(cp));
        *out++ = QChar::lowSurrogate(char32_t(cp));
      } else {
        *out++ = char16_t(cp);
      }
    }
    state_ = tLineState::InLine;
  }
  return stop(tOutcome::Done);
}

template <typename Unit>
tLineBuilder<char16_t> tLineBuilder<Unit>::Widened() && {
  tLineBuilder<char16_t> wide(room_);
  std::copy_n(reinterpret_cast<const unsigned char*>(begin_), pos_, wide.begin_);
  wide.pos_ = pos_;
  wide.state_ = state_;
  wide.ends_ = std::move(ends_);
  own_ = {};
  return wide;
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

// The same from byte At of the file Fd, leaving its read position as it is.
qsizetype ReadFullAt(int Fd, char* Buffer, qsizetype Max, qint64 At) {
  qsizetype got = 0;
  while (got < Max) {
    const ssize_t r = ::pread(Fd, Buffer + got, size_t(Max - got), off_t(At + got));
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) return -1;
    if (r == 0) break;
    got += qsizetype(r);
  }
  return got;
}

constexpr qsizetype ReadChunk = qsizetype(1) << 18;

// A large UTF-8 file is cut just after line feeds into parts of at least this size, decoded
// side by side, one thread each. Beyond eight, more threads gain little (the page faults of
// the new text contend) and take cores from whatever else runs.
constexpr qint64 PartBytes = qint64(2) << 20;
constexpr unsigned MaxParts = 8;

unsigned PartCount(qint64 Bytes) {
  const unsigned cores = std::max(std::thread::hardware_concurrency(), 1u);
  return unsigned(std::clamp<qint64>(Bytes / PartBytes, 1, std::min(cores, MaxParts)));
}

// Where the parts of [From, To) of the file Fd end: just after the first line feed from
// each equal share on (a share without one nearby goes with the part before it), and To.
std::vector<qint64> PartEnds(int Fd, qint64 From, qint64 To, unsigned Count) {
  constexpr qsizetype Window = qsizetype(1) << 16;
  std::vector<char> window(static_cast<size_t>(Window));
  std::vector<qint64> ends;
  for (unsigned k = 1; k < Count; ++k) {
    const qint64 share = From + (To - From) * k / Count;
    const qsizetype got = ReadFullAt(Fd, window.data(), Window, share);
    const void* lf = got > 0 ? std::memchr(window.data(), '\n', size_t(got)) : nullptr;
    if (!lf) continue;
    const qint64 end = share + (static_cast<const char*>(lf) - window.data()) + 1;
    if (end < To) ends.push_back(end);
  }
  ends.push_back(To);
  return ends;
}

// What the UTF-8 of some bytes gives at most, whatever the bytes.
struct tUtf8Count {
  // UTF-16 units: one a byte but for followers and breaks, one more for a lead of four bytes.
  // Exactly as many for valid UTF-8 but for marks dropped at a line's start.
  qsizetype Units = 0;
  // A lead above 0xC3 begins a code point beyond U+00FF. Where none does, the units are as
  // many characters of one byte.
  bool BeyondLatin1 = false;
};

tUtf8Count CountUtf8(const unsigned char* s, qsizetype n) {
  tUtf8Count count;
  qsizetype i = 0;
#if defined(__SSE2__)
  const __m128i lf = _mm_set1_epi8('\n'), cr = _mm_set1_epi8('\r'), one = _mm_set1_epi8(1);
  const __m128i lead2 = _mm_set1_epi8(char(0xC0)), lead4 = _mm_set1_epi8(char(0xF0));
  const __m128i beyondLatin1 = _mm_set1_epi8(char(0xC4));
  __m128i sums = _mm_setzero_si128(), beyond = _mm_setzero_si128();
  for (; i + 16 <= n; i += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
    // Followers 0x80..0xBF are the bytes below 0xC0 taken as signed.
    const __m128i none = _mm_or_si128(_mm_cmplt_epi8(v, lead2),
                                      _mm_or_si128(_mm_cmpeq_epi8(v, lf), _mm_cmpeq_epi8(v, cr)));
    const __m128i two = _mm_cmpeq_epi8(_mm_max_epu8(v, lead4), v);
    // A true comparison is -1: each byte's count is 1 + none - two, of 0, 1 or 2.
    const __m128i counts = _mm_sub_epi8(_mm_add_epi8(one, none), two);
    sums = _mm_add_epi64(sums, _mm_sad_epu8(counts, _mm_setzero_si128()));
    beyond = _mm_or_si128(beyond, _mm_cmpeq_epi8(_mm_max_epu8(v, beyondLatin1), v));
  }
  alignas(16) uint64_t halves[2];
  _mm_store_si128(reinterpret_cast<__m128i*>(halves), sums);
  count.Units = qsizetype(halves[0] + halves[1]);
  count.BeyondLatin1 = _mm_movemask_epi8(beyond) != 0;
#endif
  for (; i < n; ++i) {
    const unsigned char c = s[i];
    count.Units += ((c & 0xC0) != 0x80 && c != '\n' && c != '\r') + (c >= 0xF0);
    count.BeyondLatin1 |= c >= 0xC4;
  }
  return count;
}

// The bytes read and not yet decoded: [From, Got) of Buffer, which has room for ReadChunk.
struct tChunk {
  char* Buffer;
  qsizetype From, Got;
};

// Feeds Lines with the UTF-8 of Chunk and then of what ReadMore(Into, Max) reads, chunk by
// chunk, up to a short read. Where Lines stops early, Chunk holds what is left.
template <typename Unit, typename Read>
tOutcome PutUtf8From(tLineBuilder<Unit>& Lines, tChunk& Chunk, Read&& ReadMore) {
  for (;;) {
    const bool last = Chunk.Got < ReadChunk;
    const auto* s = reinterpret_cast<const unsigned char*>(Chunk.Buffer + Chunk.From);
    qsizetype taken = 0;
    const tOutcome outcome = Lines.PutUtf8(s, Chunk.Got - Chunk.From, last, taken);
    Chunk.From += taken;
    if (outcome != tOutcome::Done || last) return outcome;
    const qsizetype left = Chunk.Got - Chunk.From;
    std::memmove(Chunk.Buffer, Chunk.Buffer + Chunk.From, size_t(left));
    const qsizetype more = ReadMore(Chunk.Buffer + left, ReadChunk - left);
    if (more < 0) return tOutcome::ReadError;
    Chunk.Got = left + more, Chunk.From = 0;
  }
}

// The part [From, To) of the file Fd into Lines.
template <typename Unit>
tOutcome DecodePart(int Fd, qint64 From, qint64 To, tLineBuilder<Unit>& Lines) {
  std::vector<char> buffer(static_cast<size_t>(ReadChunk));
  qint64 at = From;
  const auto readMore = [&](char* Into, qsizetype Max) {
    const qsizetype got = ReadFullAt(Fd, Into, qsizetype(std::min<qint64>(Max, To - at)), at);
    if (got > 0) at += got;
    return got;
  };
  const qsizetype got = readMore(buffer.data(), ReadChunk);
  if (got < 0) return tOutcome::ReadError;
  tChunk chunk{buffer.data(), 0, got};
  const tOutcome outcome = PutUtf8From(Lines, chunk, readMore);
  // The count found no code point beyond one byte, so the bytes have changed since.
  return outcome == tOutcome::Wider ? tOutcome::Changed : outcome;
}

// Runs Step(k) for each k below Count side by side, one thread each, and then throws what
// the first of them threw.
template <typename Step>
void SideBySide(size_t Count, Step&& step) {
  std::vector<std::exception_ptr> errors(Count);
  const auto run = [&](size_t k) {
    try {
      step(k);
    } catch (...) {
      errors[k] = std::current_exception();
    }
  };
  std::vector<std::thread> threads;
  for (size_t k = 1; k < Count; ++k) {
    try {
      threads.emplace_back(run, k);
    } catch (const std::system_error&) {
      run(k);  // no thread to be had: this one takes the part
    }
  }
  run(0);
  for (std::thread& t : threads) t.join();
  for (const std::exception_ptr& error : errors)
    if (error) std::rethrow_exception(error);
}

// A part of a large file and what became of it.
struct tPart {
  qint64 From = 0, To = 0;
  tUtf8Count Count;
  tOutcome Outcome = tOutcome::Done;
};

// The counted Parts of the file Fd decoded side by side into one text of Units, each into
// its place. Only where marks were dropped do the parts after it move down.
template <typename Unit>
std::optional<tSourceLines> DecodeCountedParts(int Fd, std::vector<tPart>& Parts, qsizetype Units,
                                               tOutcome& Outcome) {
  tText<Unit> text(Units, Qt::Uninitialized);
  Unit* const base = reinterpret_cast<Unit*>(text.data());
  LargePages::Advise(base, size_t(Units) * sizeof(Unit));
  std::vector<tLineBuilder<Unit>> builders;
  builders.reserve(Parts.size());
  qsizetype at = 0;
  for (const tPart& part : Parts) {
    builders.emplace_back(base + at, part.Count.Units);
    at += part.Count.Units;
  }
  SideBySide(Parts.size(), [&](size_t k) {
    if (Parts[k].Outcome == tOutcome::Done)
      Parts[k].Outcome = DecodePart(Fd, Parts[k].From, Parts[k].To, builders[k]);
  });
  Outcome = tOutcome::Done;
  for (const tPart& part : Parts) Outcome = std::max(Outcome, part.Outcome);
  if (Outcome != tOutcome::Done) return std::nullopt;

  size_t lineCount = 0;
  for (const tLineBuilder<Unit>& lines : builders) lineCount += lines.Ends().size() + 1;
  std::vector<uint32_t> ends;
  ends.reserve(lineCount);
  at = 0;
  for (tLineBuilder<Unit>& lines : builders) {
    lines.EndLastLine();
    if (lines.Begin() != base + at)
      std::memmove(base + at, lines.Begin(), size_t(lines.Written()) * sizeof(Unit));
    for (const uint32_t end : lines.Ends()) ends.push_back(uint32_t(at + end));
    at += lines.Written();
  }
  text.resize(at);
  return tSourceLines(std::move(text), std::move(ends));
}

// The lines of [From, To) of the file Fd in Parts parts decoded side by side into one text.
// The parts are read twice: once to count their units, then to decode each into its place,
// in one byte a character where the count found nothing beyond Latin-1. Empty unless every
// part is UTF-8 and could be read and had not changed (Outcome says which).
std::optional<tSourceLines> DecodeParts(int Fd, qint64 From, qint64 To, unsigned Parts,
                                        tOutcome& Outcome) {
  std::vector<tPart> parts;
  qint64 begin = From;
  for (const qint64 end : PartEnds(Fd, From, To, Parts)) {
    tPart& part = parts.emplace_back();
    part.From = begin, part.To = begin = end;
  }
  SideBySide(parts.size(), [Fd, &parts](size_t k) {
    tPart& part = parts[k];
    std::vector<char> buffer(static_cast<size_t>(ReadChunk));
    for (qint64 at = part.From; at < part.To;) {
      const qsizetype want = qsizetype(std::min<qint64>(ReadChunk, part.To - at));
      const qsizetype got = ReadFullAt(Fd, buffer.data(), want, at);
      if (got < 0) {
        part.Outcome = tOutcome::ReadError;
        return;
      }
      const tUtf8Count count =
          CountUtf8(reinterpret_cast<const unsigned char*>(buffer.data()), got);
      part.Count.Units += count.Units;
      part.Count.BeyondLatin1 |= count.BeyondLatin1;
      if (got < want) break;
      at += got;
    }
  });
  qsizetype units = 0;
  bool beyondLatin1 = false;
  for (const tPart& part : parts) {
    units += part.Count.Units;
    beyondLatin1 |= part.Count.BeyondLatin1;
  }
  CheckSourceSize(units);
  return beyondLatin1 ? DecodeCountedParts<char16_t>(Fd, parts, units, Outcome)
                      : DecodeCountedParts<char>(Fd, parts, units, Outcome);
}

// The lines of In, read in chunks so that the raw bytes are never resident as a whole beside
// the text; Size is the expected byte count. Empty on a read error. Where In is a file, Fd
// is its descriptor, and a large one is decoded in parts side by side.
std::optional<tSourceLines> DecodeLines(QIODevice& In, qint64 Size, int Fd = -1) {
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
    tLineBuilder<char16_t> lines(text.size());
    lines.PutUnits(reinterpret_cast<const char16_t*>(text.constData()), text.size(),
                   [](char16_t c) { return c; });
    return std::move(lines).Finish();
  }
  const qsizetype mark = got >= 3 && b(0) == 0xEF && b(1) == 0xBB && b(2) == 0xBF ? 3 : 0;
  const qsizetype expected = qsizetype(std::max<qint64>(Size - mark, 0));
  CheckSourceSize(expected);
  tOutcome outcome;
  if (const unsigned parts = Fd >= 0 ? PartCount(expected) : 1; parts > 1) {
    std::optional<tSourceLines> lines = DecodeParts(Fd, mark, Size, parts, outcome);
    if (lines) return lines;
  } else {
    // In one byte a character until a code point needs more; then what was written is
    // widened once and the rest goes on in UTF-16.
    tChunk chunk{buf, mark, got};
    const auto readMore = [&](char* Into, qsizetype Max) { return ReadFull(In, Into, Max); };
    tLineBuilder<char> narrow(expected);
    outcome = PutUtf8From(narrow, chunk, readMore);
    if (outcome == tOutcome::Done) return std::move(narrow).Finish();
    if (outcome == tOutcome::Wider) {
      tLineBuilder<char16_t> wide = std::move(narrow).Widened();
      outcome = PutUtf8From(wide, chunk, readMore);
      if (outcome == tOutcome::Done) return std::move(wide).Finish();
    }
  }
  if (outcome == tOutcome::ReadError) return std::nullopt;
  // A file that changed between the two reads of its parts is read again in one piece.
  if (outcome == tOutcome::Changed) return In.seek(0) ? DecodeLines(In, In.size()) : std::nullopt;
  // Not UTF-8 after all: the whole text is Windows-1252.
  if (!In.seek(mark)) return std::nullopt;
  tLineBuilder<char16_t> lines(expected);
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
  std::optional<tSourceLines> lines = DecodeLines(f, f.size(), f.handle());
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
