#include "model/uSourceLines.h"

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

tSourceLines::tSourceLines(QString Text, std::vector<uint32_t> Ends)
    : data_(std::make_shared<const tData>(tData{std::move(Text), std::move(Ends)})) {}

QStringList tSourceLines::toStringList() const {
  QStringList lines;
  lines.reserve(size());
  for (const QStringView line : *this) lines.append(line.toString());
  return lines;
}
