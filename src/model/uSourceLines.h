// uSourceLines: the lines of a source as one block of UTF-16 text and a table of where each
// line ends, so that a large source costs its characters and four bytes a line.
//
// The text never changes once built and copies share it: the display list keeps the lines it
// draws without copying them, and a line slice stays valid as long as any copy lives. Slices
// that must outlive the source (a header, a search text) are copied into a QString.
#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <cstdint>
#include <memory>
#include <vector>

// The most UTF-16 units a source may have: its line ends are 32-bit offsets.
constexpr qint64 MaxSourceUnits = UINT32_MAX;

class tSourceLines {
 public:
  tSourceLines() = default;
  explicit tSourceLines(const QStringList& Lines);
  // Text holds the lines back to back without their breaks; line i spans Text from
  // Ends[i - 1] (0 for the first) up to Ends[i].
  tSourceLines(QString Text, std::vector<uint32_t> Ends);

  qsizetype size() const { return data_ ? qsizetype(data_->Ends.size()) : 0; }
  bool isEmpty() const { return size() == 0; }
  // Line i without its break.
  QStringView operator[](qsizetype i) const {
    const qsizetype begin = i > 0 ? qsizetype(data_->Ends[size_t(i) - 1]) : 0;
    return QStringView(data_->Text).sliced(begin, qsizetype(data_->Ends[size_t(i)]) - begin);
  }
  QStringList toStringList() const;

  class const_iterator {
   public:
    QStringView operator*() const { return (*lines_)[index_]; }
    const_iterator& operator++() {
      ++index_;
      return *this;
    }
    friend bool operator==(const const_iterator&, const const_iterator&) = default;

   private:
    friend class tSourceLines;
    const_iterator(const tSourceLines* Lines, qsizetype Index) : lines_(Lines), index_(Index) {}
    const tSourceLines* lines_;
    qsizetype index_;
  };
  const_iterator begin() const { return {this, 0}; }
  const_iterator end() const { return {this, size()}; }

 private:
  struct tData {
    QString Text;
    std::vector<uint32_t> Ends;
  };
  std::shared_ptr<const tData> data_;
};
