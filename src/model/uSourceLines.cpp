#include "model/uSourceLines.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

tSourceLines::tSourceLines(const QStringList& Lines) {
  QString text;
  std::vector<uint32_t> ends;
  ends.reserve(size_t(Lines.size()));
  for (const QString& line : Lines) {
    text += line;
    ends.push_back(uint32_t(text.size()));
  }
  *this = tSourceLines(std::move(text), std::move(ends));
}

tSourceLines::tSourceLines(QString Text, std::vector<uint32_t> Ends) {
  auto data = std::make_shared<tData>();
  if (QtPrivate::isLatin1(Text)) {
    data->Latin1 = true;
    data->Narrow = Text.toLatin1();
  } else {
    data->Wide = std::move(Text);
  }
  data->Ends = std::move(Ends);
  data_ = std::move(data);
}

tSourceLines::tSourceLines(QByteArray Latin1Text, std::vector<uint32_t> Ends)
    : data_(
          std::make_shared<const tData>(tData{true, std::move(Latin1Text), {}, std::move(Ends)})) {}

// Whole blocks of 16 rounded up, where the text has that much after Begin: a piece's tail then
// takes no byte-by-byte loop, and the room it is widened into must hold the rounded length.
static qsizetype RoomFor(qsizetype Begin, qsizetype Length, qsizetype TextSize) {
  const qsizetype blocks = (Length + 15) / 16 * 16;
  return Begin + blocks <= TextSize ? blocks : Length;
}

// Widens the Length bytes at s into Out, which has Room units (see RoomFor).
static void WidenInto(const unsigned char* s, qsizetype Length, [[maybe_unused]] qsizetype Room,
                      char16_t* Out) {
  qsizetype i = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  for (const qsizetype end = Room > Length ? Room : Length - 15; i < end; i += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(Out + i), _mm_unpacklo_epi8(bytes, zero));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(Out + i + 8), _mm_unpackhi_epi8(bytes, zero));
  }
#endif
  for (; i < Length; ++i) Out[i] = s[i];
}

// Widens the Length bytes of a text of TextSize bytes from Begin into Buffer.
static QStringView WidenFrom(const unsigned char* Text, qsizetype TextSize, qsizetype Begin,
                             qsizetype Length, tLineBuffer& Buffer) {
  const qsizetype room = RoomFor(Begin, Length, TextSize);
  char16_t* const out = Buffer.Room(room);
  WidenInto(Text + Begin, Length, room, out);
  return QStringView(out, Length);
}

QStringView tSourceLines::Widen(qsizetype Begin, qsizetype Length, tLineBuffer& Buffer) const {
  return WidenFrom(reinterpret_cast<const unsigned char*>(data_->Narrow.constData()),
                   data_->Narrow.size(), Begin, Length, Buffer);
}

void tSourceLines::Bind(tLineWindow& Window) const {
  static const uint32_t noEnds[1] = {};
  Window.text_ = data_;
  Window.ends_ = data_ ? data_->Ends.data() : noEnds;
  Window.count_ = size();
  Window.narrow_ = nullptr;
  Window.wide_ = nullptr;
  Window.size_ = 0;
  Window.wideLast_ = -1;
  Window.first_ = 1;
  Window.last_ = 0;
  Window.ahead_ = reinterpret_cast<const char*>(noEnds);
  Window.aheadLast_ = 0;
  if (!data_) return;
  if (data_->Latin1) {
    Window.narrow_ = reinterpret_cast<const unsigned char*>(data_->Narrow.constData());
    Window.size_ = data_->Narrow.size();
    if (Window.size_ > 0) {
      Window.ahead_ = data_->Narrow.constData();
      Window.aheadLast_ = Window.size_ - 1;
    }
    return;
  }
  Window.wide_ = reinterpret_cast<const char16_t*>(data_->Wide.constData());
  Window.size_ = data_->Wide.size();
  // The lines that start at least LineLead units before the text's end: the line after the
  // last end at or before that point is the last of them.
  const qsizetype lastStart = Window.size_ - tLineWindow::LineLead;
  const auto ends = data_->Ends.begin();
  if (lastStart >= 0)
    Window.wideLast_ = std::min<qsizetype>(
        std::upper_bound(ends, data_->Ends.end(), lastStart) - ends, Window.count_ - 1);
}

void tLineWindow::Fill(qsizetype i) {
  const qsizetype begin = i > 0 ? qsizetype(ends_[i - 1]) : 0;
  if (wide_ && begin + LineLead <= size_) {
    origin_ = reinterpret_cast<uintptr_t>(wide_);
    first_ = 0;
    last_ = wideLast_;
    return;
  }
  // A stretch from line i on, copied or widened, with LineLead units after it that hold
  // nothing of the text.
  const qsizetype length =
      std::max(qsizetype(ends_[i]), std::min(begin + StretchUnits, size_)) - begin;
  char16_t* const out = buffer_.Room(length + LineLead);
  if (narrow_)
    WidenInto(narrow_ + begin, length, RoomFor(begin, length, size_), out);
  else
    std::copy_n(wide_ + begin, length, out);
  std::fill_n(out + length, LineLead, u'\0');
  origin_ = reinterpret_cast<uintptr_t>(out) - uintptr_t(begin) * 2;
  first_ = i;
  last_ = std::upper_bound(ends_ + i, ends_ + count_, uint32_t(begin + length)) - ends_ - 1;
}

QString tSourceLines::String(qsizetype i) const {
  const qsizetype begin = Begin(i), length = LineSize(i);
  if (data_->Latin1)
    return QString::fromLatin1(QByteArrayView(data_->Narrow).sliced(begin, length));
  return QStringView(data_->Wide).sliced(begin, length).toString();
}

bool tSourceLines::IsBlankLine(qsizetype i) const {
  const qsizetype begin = Begin(i), end = begin + LineSize(i);
  if (data_->Latin1) {
    for (qsizetype k = begin; k < end; ++k)
      if (uchar(data_->Narrow[k]) >= 33) return false;
    return true;
  }
  for (qsizetype k = begin; k < end; ++k)
    if (data_->Wide[k].unicode() >= 33) return false;
  return true;
}

QStringList tSourceLines::toStringList() const {
  QStringList lines;
  lines.reserve(size());
  for (qsizetype i = 0; i < size(); ++i) lines.append(String(i));
  return lines;
}
