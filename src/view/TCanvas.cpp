/*
 * Turns drawing calls into small records and finds them again by vertical position. TCanvas stamps
 * each call with the brush, font or pen settings of that moment and adds it to its TOffBitmap, so
 * a later colour change leaves recorded ops alone. The bitmap appends the op and files its index
 * under each band of rows it touches, and a query looks through just the bands it meets. Source
 * lines have to be handed over before source text is drawn, because that text is measured from
 * them.
 */
#include "view/TCanvas.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

// ---- TFixedMetrics -------------------------------------------------------------------

TFixedMetrics::TFixedMetrics(int32_t CharWidth, int32_t CharHeight, int32_t BaseHeight)
    : charWidth_(CharWidth), charHeight_(CharHeight), baseHeight_(BaseHeight ? BaseHeight : -1) {}

// Signs are dropped and the result is rounded down: 11 at height -24 on base -18 is 264 / 18 = 14.
// The constructor replaces a base of 0 by -1, so the divisor is never 0.
int32_t TFixedMetrics::Scaled(int32_t Value, int32_t FontHeight) const {
  return int32_t(int64_t(Value) * std::abs(FontHeight) / std::abs(baseHeight_));
}

int32_t TFixedMetrics::TextWidth(QStringView Text, int32_t FontHeight) const {
  // One character is scaled before multiplying, so the widths of pieces add up to the width of the
  // whole: ten characters of 14 are 140, not 146.
  return int32_t(Text.size()) * Scaled(charWidth_, FontHeight);
}

int32_t TFixedMetrics::TextHeight(QStringView, int32_t FontHeight) const {
  return Scaled(charHeight_, FontHeight);
}

// ---- TCanvas -------------------------------------------------------------------------

static const TFixedMetrics DefaultMetrics;

TCanvas::TCanvas(TOffBitmap& Target) : target_(Target), metrics_(&DefaultMetrics) {}

void TCanvas::SetMetrics(const ITextMetrics* Metrics) {
  metrics_ = Metrics ? Metrics : &DefaultMetrics;
}

void TCanvas::AddBox(tOpKind Kind, const TRect& R) {
  tCanvasOp op;
  op.Kind = Kind;
  op.Color = Brush.Color;
  op.Box = R;
  target_.Add(op);
}

void TCanvas::FillRect(const TRect& R) { AddBox(tOpKind::Fill, R); }
void TCanvas::FrameRect(const TRect& R) { AddBox(tOpKind::Frame, R); }

// Text serves for measuring alone; the op keeps Line, Column and Length, from which OpText finds
// the characters again.
void TCanvas::AddText(int32_t X, int32_t Y, QStringView Text, int32_t Line, int32_t Column,
                      int32_t Length) {
  const int32_t w = TextWidth(Text);
  tCanvasOp op;
  op.Kind = tOpKind::Text;
  // The op holds the height in 16 bits, so 40000 is stored as 32767 instead of wrapping to a
  // negative height.
  op.FontHeight = int16_t(std::clamp(Font.Height, -32768, 32767));
  op.Color = Font.Color;
  op.Back = Brush.Color;
  op.Box = TRect{X, Y, X + w, Y + TextHeight(Text)};
  op.Line = Line;
  op.Column = Column;
  op.Length = Length;
  target_.Add(op);
  PenPos = TPoint{X + w, Y};
}

void TCanvas::TextOut(int32_t X, int32_t Y, const QString& Text) {
  const int32_t n = target_.StoreString(Text);
  // The string's index travels in the Column argument, and StoredString in Line marks it as an
  // index.
  AddText(X, Y, Text, tCanvasOp::StoredString, n, int32_t(Text.size()));
}

void TCanvas::TextOutSource(int32_t X, int32_t Y, int32_t Line, int32_t Column, int32_t Length) {
  // The probe goes through the same lookup as a replay, so the box is measured from the characters
  // that will be shown. The view may point into buffer, which must therefore live until AddText
  // returns.
  tCanvasOp probe;
  probe.Kind = tOpKind::Text;
  probe.Line = Line;
  probe.Column = Column;
  probe.Length = Length;
  tLineBuffer buffer;
  AddText(X, Y, target_.OpText(probe, buffer), Line, Column, Length);
}

void TCanvas::MoveTo(int32_t X, int32_t Y) { PenPos = TPoint{X, Y}; }

void TCanvas::LineTo(int32_t X, int32_t Y) {
  tCanvasOp op;
  op.Kind = tOpKind::Line;
  op.Color = Pen.Color;
  op.Box = TRect{PenPos.X, PenPos.Y, X, Y};
  target_.Add(op);
  PenPos = TPoint{X, Y};
}

int32_t TCanvas::TextWidth(QStringView Text) const {
  return metrics_->TextWidth(Text, Font.Height);
}

int32_t TCanvas::TextHeight(QStringView Text) const {
  return metrics_->TextHeight(Text, Font.Height);
}

// ---- TOffBitmap ----------------------------------------------------------------------

TOffBitmap::TOffBitmap() : Canvas(*this) {}

void TOffBitmap::SetWidth(int32_t W) { width_ = std::max(0, W); }
void TOffBitmap::SetHeight(int32_t H) { height_ = std::max(0, H); }

void TOffBitmap::Clear() {
  ops_.clear();
  strings_.clear();
  // Source text drawn after this measures as empty until ReadLinesFrom is called again.
  lines_ = {};
  // The band lists keep their capacity: the next paint of a similar view reuses it.
  for (size_t b = 0; b < usedBands_; ++b) bands_[b].clear();
  usedBands_ = 0;
}

void TOffBitmap::MoveDisplayListTo(TOffBitmap& Target) {
  // Moving onto itself would end in the clear() calls below and lose the whole list.
  if (&Target == this) return;
  Target.width_ = width_;
  Target.height_ = height_;
  Target.ops_ = std::move(ops_);
  Target.strings_ = std::move(strings_);
  Target.bands_ = std::move(bands_);
  // The count must drop to 0 together with the bands, or the next Clear would index bands that are
  // gone.
  Target.usedBands_ = std::exchange(usedBands_, 0);
  Target.lines_ = lines_;
  ops_.clear();
  strings_.clear();
  bands_.clear();
}

void TOffBitmap::ReadLinesFrom(const tSourceLines& Lines) { lines_ = Lines; }

int32_t TOffBitmap::StoreString(const QString& Text) {
  strings_.push_back(Text);
  return int32_t(strings_.size() - 1);
}

// A line from Y 10 to Y 10 still covers row 10, hence the + 1, while a box from 10 to 10 covers
// none. An inverted box also comes out empty.
void TOffBitmap::VerticalExtent(const tCanvasOp& Op, int32_t& Top, int32_t& Bottom) {
  if (Op.Kind == tOpKind::Line) {
    Top = std::min(Op.Box.Top, Op.Box.Bottom);
    Bottom = std::max(Op.Box.Top, Op.Box.Bottom) + 1;
  } else {
    Top = Op.Box.Top;
    Bottom = std::max(Op.Box.Top, Op.Box.Bottom);
  }
}

// Rows above the origin share band 0 with rows 0 to 255; row 256 starts band 1.
static size_t BandOf(int32_t Y) { return Y <= 0 ? 0 : size_t(Y / TOffBitmap::BandHeight); }

void TOffBitmap::Add(const tCanvasOp& Op) {
  int32_t top, bottom;
  VerticalExtent(Op, top, bottom);
  const uint32_t index = uint32_t(ops_.size());
  ops_.push_back(Op);
  if (bottom <= top) return;  // covers no row: never replayed
  // Bottom is exclusive, so rows [200, 512) end in band 511 / 256 = 1 and not in band 2.
  const size_t first = BandOf(top), last = BandOf(bottom - 1);
  if (bands_.size() <= last) bands_.resize(last + 1);
  usedBands_ = std::max(usedBands_, last + 1);
  for (size_t b = first; b <= last; ++b) bands_[b].push_back(index);
}

QStringView TOffBitmap::OpText(const tCanvasOp& Op, tLineBuffer& Buffer) const {
  if (Op.Kind != tOpKind::Text || Op.Length <= 0) return {};
  if (Op.Line == tCanvasOp::StoredString) {
    if (Op.Column < 0 || size_t(Op.Column) >= strings_.size()) return {};
    return QStringView(strings_[size_t(Op.Column)]).left(Op.Length);
  }
  // A reference outside the present lines yields empty text, so an op may outlive the line it
  // names.
  if (Op.Line < 0 || Op.Line >= lines_.size() || Op.Column < 0) return {};
  return lines_.Piece(Op.Line, Op.Column, Op.Length, Buffer);
}

void TOffBitmap::CollectOpsIn(int32_t Y0, int32_t Y1, std::vector<uint32_t>& Hits) const {
  if (Y1 <= Y0 || usedBands_ == 0) return;
  const size_t first = BandOf(Y0), last = std::min(BandOf(Y1 - 1), usedBands_ - 1);
  // For rows [300, 600) the bands are 1 and 2. An op covering [200, 700) is listed in both: band 1
  // takes it as the first band, and band 2 skips it because its top lies in band 0.
  for (size_t b = first; b <= last && b < usedBands_; ++b)
    for (uint32_t i : bands_[b]) {
      int32_t top, bottom;
      VerticalExtent(ops_[i], top, bottom);
      // An op spanning several bands is taken in the first band of the query it meets.
      if (b != first && BandOf(top) != b) continue;
      // Bands are coarser than the query, so the exact rows are still compared.
      if (top < Y1 && bottom > Y0) Hits.push_back(i);
    }
  // Each band is in recording order but their concatenation is not: op 5 from band 1 may precede
  // op 2 from band 2. A single band needs no sorting.
  if (last > first) std::sort(Hits.begin(), Hits.end());
}

size_t TOffBitmap::MemoryBytes() const {
  // Capacities are counted rather than sizes, so the room Clear keeps for reuse shows up here.
  size_t bytes = ops_.capacity() * sizeof(tCanvasOp) + bands_.capacity() * sizeof(bands_[0]);
  for (const auto& band : bands_) bytes += band.capacity() * sizeof(uint32_t);
  for (const QString& s : strings_) bytes += sizeof(QString) + size_t(s.capacity()) * sizeof(QChar);
  return bytes;
}
