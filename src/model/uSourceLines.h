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
// to a text once (tSourceLines::Bind), entering a line is a range check and a pointer add:
// a one-byte text is widened a stretch of lines at a time, a UTF-16 text is held whole. The
// bound text must outlive the reading and a view stays valid until the window is asked for
// a line it does not hold.
class tLineWindow {
 public:
  tLineWindow() = default;
  tLineWindow(const tLineWindow&) = delete;
  tLineWindow& operator=(const tLineWindow&) = delete;

  // Line i of the bound text, without its break.
  QStringView Line(qsizetype i) {
    const qsizetype begin = i > 0 ? qsizetype(ends_[i - 1]) : 0, end = qsizetype(ends_[i]);
    if (begin < begin_ || end > end_) [[unlikely]]
      Fill(begin, end);
    return QStringView(units_ + (begin - begin_), end - begin);
  }
  // Where the characters the window holds end: a line's view may be read on up to here.
  const QChar* HeldEnd() const { return reinterpret_cast<const QChar*>(units_ + (end_ - begin_)); }

 private:
  friend class tSourceLines;
  // Widens a stretch of the one-byte text from Begin that reaches at least End.
  void Fill(qsizetype Begin, qsizetype End);

  std::weak_ptr<const void> text_;         // the bound text: never a later one at its address
  const uint32_t* ends_ = nullptr;         // its line ends
  const unsigned char* narrow_ = nullptr;  // its characters where kept in bytes
  qsizetype narrowSize_ = 0;
  qsizetype begin_ = 0, end_ = 0;    // the stretch [begin_, end_) of the text
  const char16_t* units_ = nullptr;  // its characters: in buffer_, or the UTF-16 text itself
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
