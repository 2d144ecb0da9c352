// TCanvas and TOffBitmap: the drawing surface of the diagram and what it draws into.
//
// The painter draws with the semantics of a classic GDI canvas (brush, font and pen
// colours, a pen position, opaque text); nothing is rasterised here. TOffBitmap records
// every call as a small op in a display list, indexed by vertical extent, so that a back
// end can replay the band a window shows, or the whole diagram into an image, SVG or PDF,
// at a cost that does not grow with the diagram's height. Text ops refer to a range of a
// source line where they can, so the list stays small for large sources; the bitmap holds
// those lines itself (shared with the source, never copied), so a recorded diagram shows
// the text it was drawn from whatever happens to the source later. Measuring is delegated
// to ITextMetrics: Qt font metrics in the program, fixed metrics in tests.
#pragma once

#include "model/uGlobalData.h"

#include <QString>
#include <QStringList>
#include <QStringView>
#include <cstdint>
#include <vector>

using tColor = uint32_t;  // 24 bit, $BBGGRR: blue in the high byte

struct TPoint {
  int32_t X = 0, Y = 0;
  friend bool operator==(const TPoint&, const TPoint&) = default;
};

// The width and height of a text at a font Height (negative: a character height). One
// face per diagram: the face is the metrics object's own.
class ITextMetrics {
 public:
  virtual ~ITextMetrics() = default;
  virtual int32_t TextWidth(QStringView Text, int32_t FontHeight) const = 0;
  virtual int32_t TextHeight(QStringView Text, int32_t FontHeight) const = 0;
};

// Every character CharWidth wide and every text CharHeight high at BaseHeight; other font
// Heights scale both (integer arithmetic), so font-size changes can be tested too.
class TFixedMetrics final : public ITextMetrics {
 public:
  explicit TFixedMetrics(int32_t CharWidth = 11, int32_t CharHeight = 18, int32_t BaseHeight = -18);
  int32_t TextWidth(QStringView Text, int32_t FontHeight) const override;
  int32_t TextHeight(QStringView Text, int32_t FontHeight) const override;

 private:
  int32_t Scaled(int32_t Value, int32_t FontHeight) const;
  int32_t charWidth_, charHeight_, baseHeight_;
};

enum class tOpKind : uint8_t {
  Fill,   // Box filled with Color
  Frame,  // the one-pixel border of Box in Color
  Line,   // from (Box.Left, Box.Top) to (Box.Right, Box.Bottom) in Color, end point excluded
  Text,   // opaque text: Box filled with Back, the text in Color at (Box.Left, Box.Top)
};

struct tCanvasOp {
  tOpKind Kind = tOpKind::Fill;
  int16_t FontHeight = 0;  // Text only
  tColor Color = 0;
  tColor Back = 0;  // Text only: the brush colour behind the characters
  TRect Box;
  // Text only: characters Column .. Column + Length - 1 of the bitmap's line Line, or, when
  // Line is StoredString, the stored string number Column (see TOffBitmap::OpText).
  int32_t Line = 0;
  int32_t Column = 0;
  int32_t Length = 0;
  static constexpr int32_t StoredString = -1;
};

class TOffBitmap;

class TCanvas {
 public:
  explicit TCanvas(TOffBitmap& Target);
  TCanvas(const TCanvas&) = delete;
  TCanvas& operator=(const TCanvas&) = delete;

  struct {
    tColor Color = 0xFFFFFF;
  } Brush;
  struct {
    tColor Color = 0x000000;
    int32_t Height = -18;
  } Font;
  struct {
    tColor Color = 0x000000;
  } Pen;
  TPoint PenPos;

  // nullptr restores the built-in fixed metrics. The object must outlive its use.
  void SetMetrics(const ITextMetrics* Metrics);
  const ITextMetrics& Metrics() const { return *metrics_; }

  void FillRect(const TRect& R);
  void FrameRect(const TRect& R);
  // Opaque on the brush colour; the pen position moves behind the text.
  void TextOut(int32_t X, int32_t Y, const QString& Text);
  // The same for the characters Column .. Column + Length - 1 of the bitmap's line Line,
  // which the op refers to instead of copying them.
  void TextOutSource(int32_t X, int32_t Y, int32_t Line, int32_t Column, int32_t Length);
  void MoveTo(int32_t X, int32_t Y);
  void LineTo(int32_t X, int32_t Y);
  int32_t TextWidth(QStringView Text) const;
  int32_t TextHeight(QStringView Text) const;

 private:
  void AddBox(tOpKind Kind, const TRect& R);  // a fill or frame in the brush colour
  void AddText(int32_t X, int32_t Y, QStringView Text, int32_t Line, int32_t Column,
               int32_t Length);
  TOffBitmap& target_;
  const ITextMetrics* metrics_;
};

class TOffBitmap {
 public:
  TOffBitmap();
  TOffBitmap(const TOffBitmap&) = delete;
  TOffBitmap& operator=(const TOffBitmap&) = delete;

  TCanvas Canvas;

  // The logical size in pixels. It only grows in the program; no pixels are held.
  int32_t Width() const { return width_; }
  int32_t Height() const { return height_; }
  void SetWidth(int32_t W);
  void SetHeight(int32_t H);

  // Drops every op and the lines (a new paint starts, or the source is gone); the size
  // stays.
  void Clear();
  // Hands the ops, stored strings and index to Target, which also takes this bitmap's size
  // and lines and drops what it held; this one keeps its size and lines and is left without
  // ops. A painted diagram so goes on whole, and the next paint starts afresh.
  void MoveDisplayListTo(TOffBitmap& Target);
  // Text ops read their characters from Lines from now on; each paint hands over the
  // source's. Copies of the lines share the characters, so a diagram handed to another
  // thread takes its lines along, untouched by what happens to the source meanwhile.
  void ReadLinesFrom(const tSourceLines& Lines);
  const tSourceLines& Lines() const { return lines_; }
  void Add(const tCanvasOp& Op);
  int32_t StoreString(const QString& Text);

  const std::vector<tCanvasOp>& Ops() const { return ops_; }
  // The characters of a text op: from the source line (empty where the lines no longer
  // have them), read through Buffer, or the stored string.
  QStringView OpText(const tCanvasOp& Op, tLineBuffer& Buffer) const;
  QString OpString(const tCanvasOp& Op) const {
    tLineBuffer buffer;
    return OpText(Op, buffer).toString();
  }
  // The rows Op covers: [Top, Bottom).
  static void VerticalExtent(const tCanvasOp& Op, int32_t& Top, int32_t& Bottom);

  // Calls Visit(op) for every op whose rows meet [Y0, Y1), in recording order (the order
  // of painting: later ops cover earlier ones).
  template <typename Visitor>
  void ForEachOpIn(int32_t Y0, int32_t Y1, Visitor&& Visit) const {
    std::vector<uint32_t> hits;
    CollectOpsIn(Y0, Y1, hits);
    for (uint32_t i : hits) Visit(ops_[i]);
  }

  // Bytes held by the display list, its index and stored strings.
  size_t MemoryBytes() const;

  static constexpr int32_t BandHeight = 256;

 private:
  void CollectOpsIn(int32_t Y0, int32_t Y1, std::vector<uint32_t>& Hits) const;
  int32_t width_ = 0, height_ = 0;
  std::vector<tCanvasOp> ops_;
  std::vector<QString> strings_;
  tSourceLines lines_;  // the lines text ops refer to
  // bands_[b] lists, in recording order, the ops whose rows meet [b, b + 1) * BandHeight.
  std::vector<std::vector<uint32_t>> bands_;
  size_t usedBands_ = 0;
};
