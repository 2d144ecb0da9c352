// uSourceLines: the lines of a source as one block of text and a table of where each line
// ends, so that a large source costs its characters and four bytes a line.
//
// The text is kept in one byte a character where every character is below U+0100 (ASCII
// and Latin-1 sources, nearly all), else in UTF-16. Either way a line is read as UTF-16
// and a column is one UTF-16 unit, so no column depends on the form.
//
// The text never changes once built and copies share it: the display list keeps the lines it
// draws without copying them. A line is read into a view through a tLineBuffer that holds
// the widened characters of a one-byte text; the view is valid while the buffer is neither
// reused nor gone and a copy of the lines lives. Slices that must outlive the source (a
// header, a search text) are copied into a QString.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

// The most UTF-16 units a source may have: its line ends are 32-bit offsets.
constexpr qint64 MaxSourceUnits = UINT32_MAX;

// Where a line of a one-byte text is widened. Lines of up to a few hundred characters, the
// common case, need no allocation; what is not written is never cleared.
class tLineBuffer {
 public:
  tLineBuffer() = default;
  tLineBuffer(const tLineBuffer&) = delete;
  tLineBuffer& operator=(const tLineBuffer&) = delete;
  // Room for Count characters; what was there before is gone.
  char16_t* Room(qsizetype Count) {
    if (Count <= InlineSize) return inline_;
    if (Count > heapSize_) heap_.reset(new char16_t[size_t(Count)]), heapSize_ = Count;
    return heap_.get();
  }

 private:
  static constexpr qsizetype InlineSize = 256;
  char16_t inline_[InlineSize];
  std::unique_ptr<char16_t[]> heap_;
  qsizetype heapSize_ = 0;
};

// Where the lines of one text are read one after another, as the scanner reads them. Bound
// to a text once (tSourceLines::Bind), it holds a stretch of whole lines: a one-byte text is
// widened a stretch at a time, a UTF-16 text is held whole but for its last few units. Each
// line it holds has LineLead units readable from its start, so a line start is read in one
// load whatever the line's length. The bound text must outlive the reading and a view stays
// valid until the window is asked for a line it does not hold.
class tLineWindow {
 public:
  // The units readable from the start of every line the window holds.
  static constexpr qsizetype LineLead = 16;

  tLineWindow() = default;
  tLineWindow(const tLineWindow&) = delete;
  tLineWindow& operator=(const tLineWindow&) = delete;

  // Line i of the bound text, without its break.
  QStringView Line(qsizetype i) {
    if (i < first_ || i > last_) [[unlikely]]
      Fill(i);
    return HeldLine(i);
  }
  // The window holds line i, for an i not before the first line it holds (the line after one
  // it has given is such a line); false for the text's first line and any beyond its last.
  bool HoldsLineAfter(qsizetype i) const { return size_t(i) - 1 < size_t(last_); }
  // Line i, where HoldsLineAfter(i).
  QStringView HeldLineAfter(qsizetype i) const { return Held(ends_[i - 1], ends_[i]); }
  // Asks for the bytes of a one-byte text a stretch beyond line i's end to be fetched: asked a
  // line at a time, what a refill widens is in the cache by then instead of streamed in while
  // it waits. A UTF-16 text is read in place, as the scan goes, and needs none of it.
  void FetchAhead(qsizetype i) const {
    __builtin_prefetch(ahead_ + std::min(qsizetype(ends_[i]) + StretchUnits, aheadLast_));
  }

 private:
  friend class tSourceLines;
  // The units a refill reads at most beyond the line it is asked for: enough for many lines at
  // a time, little enough to stay in a core's cache.
  static constexpr qsizetype StretchUnits = 16 * 1024;

  QStringView HeldLine(qsizetype i) const { return Held(i > 0 ? ends_[i - 1] : 0, ends_[i]); }
  QStringView Held(qsizetype Begin, qsizetype End) const {
    return QStringView(reinterpret_cast<const char16_t*>(origin_ + uintptr_t(Begin) * 2),
                       End - Begin);
  }
  // Makes the window hold line i, and the lines after it that fit.
  void Fill(qsizetype i);

  std::weak_ptr<const void> text_;         // the bound text: never a later one at its address
  const uint32_t* ends_ = nullptr;         // its line ends
  qsizetype count_ = 0;                    // its lines
  const unsigned char* narrow_ = nullptr;  // its characters where kept in bytes
  const char16_t* wide_ = nullptr;         // else
  qsizetype size_ = 0;                     // its units
  qsizetype wideLast_ = -1;                // the last line of a UTF-16 text held in the text itself
  // What FetchAhead asks for: the bytes [ahead_, ahead_ + aheadLast_] of a one-byte text, else
  // a byte of its own.
  const char* ahead_ = nullptr;
  qsizetype aheadLast_ = 0;
  // The lines [first_, last_] held, in buffer_ or the UTF-16 text itself: text unit k is at
  // the address origin_ + 2 k. None while first_ > last_; last_ is never below 0.
  qsizetype first_ = 1, last_ = 0;
  uintptr_t origin_ = 0;
  tLineBuffer buffer_;
};

class tSourceLines {
 public:
  tSourceLines() = default;
  explicit tSourceLines(const QStringList& Lines);
  // Text holds the lines back to back without their breaks; line i spans Text from
  // Ends[i - 1] (0 for the first) up to Ends[i]. A text with no unit above U+00FF is kept
  // in one byte a character.
  tSourceLines(QString Text, std::vector<uint32_t> Ends);
  // The same for a text given in Latin-1, one byte a character.
  tSourceLines(QByteArray Latin1Text, std::vector<uint32_t> Ends);

  qsizetype size() const { return data_ ? qsizetype(data_->Ends.size()) : 0; }
  bool isEmpty() const { return size() == 0; }
  // Line i without its break; Buffer holds its characters where the text is kept in bytes.
  QStringView Line(qsizetype i, tLineBuffer& Buffer) const {
    const qsizetype begin = Begin(i), length = qsizetype(data_->Ends[size_t(i)]) - begin;
    if (!data_->Latin1) return QStringView(data_->Wide).sliced(begin, length);
    return Widen(begin, length, Buffer);
  }
  // Line i without its break, read through Window, which is bound to this text first.
  QStringView Line(qsizetype i, tLineWindow& Window) const {
    if (Window.text_.owner_before(data_) || data_.owner_before(Window.text_)) Bind(Window);
    return Window.Line(i);
  }
  // Makes Window read this text, which must stay alive while it does.
  void Bind(tLineWindow& Window) const;
  // Columns [From, From + Length) of line i, as far as the line has them: only they are
  // widened, so reading a word of a long line costs the word.
  QStringView Piece(qsizetype i, qsizetype From, qsizetype Length, tLineBuffer& Buffer) const {
    const qsizetype size = LineSize(i);
    From = std::clamp<qsizetype>(From, 0, size);
    Length = std::clamp<qsizetype>(Length, 0, size - From);
    if (!data_->Latin1) return QStringView(data_->Wide).sliced(Begin(i) + From, Length);
    return Widen(Begin(i) + From, Length, Buffer);
  }
  // The character at Column of line i, which has it.
  QChar At(qsizetype i, qsizetype Column) const {
    const qsizetype k = Begin(i) + Column;
    return data_->Latin1 ? QChar(uchar(data_->Narrow[k])) : data_->Wide[k];
  }
  // Line i, copied.
  QString String(qsizetype i) const;
  qsizetype LineSize(qsizetype i) const { return qsizetype(data_->Ends[size_t(i)]) - Begin(i); }
  // The line holds nothing but characters up to the blank: blanks, tabs, control characters.
  bool IsBlankLine(qsizetype i) const;
  // The text is kept in one byte a character.
  bool IsLatin1() const { return data_ && data_->Latin1; }
  QStringList toStringList() const;

 private:
  qsizetype Begin(qsizetype i) const { return i > 0 ? qsizetype(data_->Ends[size_t(i) - 1]) : 0; }
  QStringView Widen(qsizetype Begin, qsizetype Length, tLineBuffer& Buffer) const;

  struct tData {
    bool Latin1 = false;
    QByteArray Narrow;  // the text where Latin1
    QString Wide;       // else
    std::vector<uint32_t> Ends;
  };
  std::shared_ptr<const tData> data_;
};
