#include "model/uSourceLines.h"

#include <emmintrin.h>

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

static bool AllLatin1(QStringView Text) {
  for (const QChar c : Text)
    if (c.unicode() > 0xFF) return false;
  return true;
}

tSourceLines::tSourceLines(QString Text, std::vector<uint32_t> Ends) {
  auto data = std::make_shared<tData>();
  if (AllLatin1(Text)) {
    data->Latin1 = true;
    data->Narrow = Text.toLatin1();
  } else {
    data->Wide = std::move(Text);
  }
  data->Ends = std::move(Ends);
  data_ = std::move(data);
}

tSourceLines::tSourceLines(QByteArray Latin1Text, std::vector<uint32_t> Ends)
    : data_(std::make_shared<const tData>(tData{true, std::move(Latin1Text), {}, std::move(Ends)})) {
}

QStringView tSourceLines::Widen(qsizetype Begin, qsizetype Length, tLineBuffer& Buffer) const {
  // Whole blocks of 16, reading on into the text after the line (where it has that much)
  // and writing into the buffer's spare room, so a line's tail takes no byte-by-byte loop.
  const qsizetype blocks = (Length + 15) / 16 * 16;
  const bool readOn = Begin + blocks <= data_->Narrow.size();
  char16_t* const out = Buffer.Room(readOn ? blocks : Length);
  const unsigned char* s = reinterpret_cast<const unsigned char*>(data_->Narrow.constData()) + Begin;
  qsizetype i = 0;
  const __m128i zero = _mm_setzero_si128();
  for (const qsizetype end = readOn ? blocks : Length - 15; i < end; i += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_unpacklo_epi8(bytes, zero));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i + 8), _mm_unpackhi_epi8(bytes, zero));
  }
  for (; i < Length; ++i) out[i] = s[i];
  return QStringView(out, Length);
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
