/*
 * Paints the recorded ops that meet a range of rows. ReplayBand shifts the painter so that the
 * band's top row lands at y 0, then hands each op to a TBandPainter, which works in diagram
 * coordinates. Boxes, frames and lines all end in Fill, which cuts them to the band; glyphs are
 * not cut here and may reach past it.
 */
#include "render/Replay.h"

#include <QPainter>
#include <algorithm>
#include <cstdint>
#include <cstdlib>

QColor ToQColor(tColor Color) {
  return QColor(int(Color & 0xFF), int((Color >> 8) & 0xFF), int((Color >> 16) & 0xFF));
}

namespace {

// Draws in diagram coordinates; boxes are cut to the band's rows first, which keeps the
// coordinates that reach the painter small however tall the diagram is.
class TBandPainter {
 public:
  TBandPainter(QPainter& Painter, const TQtTextMetrics& Metrics, int32_t Top, int32_t Bottom)
      : p_(Painter), metrics_(Metrics), top_(Top), bottom_(Bottom) {}

  // The pixels [Left, Right) x [Top, Bottom).
  void Fill(int32_t Left, int32_t Top, int32_t Right, int32_t Bottom, const QColor& Color) {
    Top = std::max(Top, top_);
    Bottom = std::min(Bottom, bottom_);
    if (Right <= Left || Bottom <= Top) return;
    p_.fillRect(QRect(Left, Top, Right - Left, Bottom - Top), Color);
  }

  void Frame(const TRect& R, const QColor& Color) {
    if (R.Right <= R.Left || R.Bottom <= R.Top) return;
    Fill(R.Left, R.Top, R.Right, R.Top + 1, Color);
    Fill(R.Left, R.Bottom - 1, R.Right, R.Bottom, Color);
    // The sides leave out the rows already drawn; in a box one or two rows high they are empty and
    // Fill drops them.
    Fill(R.Left, R.Top + 1, R.Left + 1, R.Bottom - 1, Color);
    Fill(R.Right - 1, R.Top + 1, R.Right, R.Bottom - 1, Color);
  }

  // From (X0, Y0) to (X1, Y1) without the end point.
  void Line(int32_t X0, int32_t Y0, int32_t X1, int32_t Y1, const QColor& Color) {
    if (X0 == X1 && Y0 == Y1) return;
    if (Y0 == Y1) {
      // The start pixel is in and the end pixel out in either direction: 5 to 10 fills [5, 10), 10
      // to 5 fills [6, 11).
      Fill(std::min(X0, X1 + 1), Y0, std::max(X0 + 1, X1), Y0 + 1, Color);
    } else if (X0 == X1) {
      Fill(X0, std::min(Y0, Y1 + 1), X0 + 1, std::max(Y0 + 1, Y1), Color);
    } else {
      // Bresenham, stepping along the longer axis.
      const int64_t dx = std::abs(int64_t(X1) - X0), dy = -std::abs(int64_t(Y1) - Y0);
      const int32_t sx = X0 < X1 ? 1 : -1, sy = Y0 < Y1 ? 1 : -1;
      int64_t err = dx + dy;
      int32_t x = X0, y = Y0;
      // Steps outside the band run too, so every band sees the same course. From (0, 0) to (3, 1)
      // err starts at 2 and the pixels are (0, 0), (1, 0), (2, 1).
      while (x != X1 || y != Y1) {
        Fill(x, y, x + 1, y + 1, Color);
        // Taken before err changes, as both tests need the same value.
        const int64_t e2 = 2 * err;
        if (e2 >= dy) {
          err += dy;
          x += sx;
        }
        if (e2 <= dx) {
          err += dx;
          y += sy;
        }
      }
    }
  }

  void Text(const tCanvasOp& Op, QStringView Chars) {
    Fill(Op.Box.Left, Op.Box.Top, Op.Box.Right, Op.Box.Bottom, ToQColor(Op.Back));
    if (Chars.isEmpty()) return;
    if (fontHeight_ != Op.FontHeight) {
      p_.setFont(metrics_.Font(Op.FontHeight));
      fontHeight_ = Op.FontHeight;
    }
    p_.setPen(ToQColor(Op.Color));
    // drawText places the base line, hence the ascent.
    p_.drawText(QPoint(Op.Box.Left, Op.Box.Top + metrics_.Ascent(Op.FontHeight)),
                DrawableText(Chars));
  }

 private:
  QPainter& p_;
  const TQtTextMetrics& metrics_;
  int32_t top_, bottom_;
  int32_t fontHeight_ = INT32_MIN;  // no font set yet: op heights are 16 bit
};

}  // namespace

int ReplayBand(const TOffBitmap& Bitmap, const TQtTextMetrics& Metrics, QPainter& Painter,
               int32_t Top, int32_t Height) {
  // Summed in 64 bits and capped, as Top + Height may pass INT32_MAX.
  const int32_t bottom = int32_t(std::min<int64_t>(int64_t(Top) + Height, INT32_MAX));
  Painter.save();
  Painter.setRenderHint(QPainter::Antialiasing, false);
  Painter.setRenderHint(QPainter::TextAntialiasing, true);
  Painter.translate(0, -Top);
  TBandPainter band(Painter, Metrics, Top, bottom);
  int drawn = 0;
  Bitmap.ForEachOpIn(Top, bottom, [&](const tCanvasOp& Op) {
    ++drawn;
    const QColor color = ToQColor(Op.Color);
    switch (Op.Kind) {
      case tOpKind::Fill:
        band.Fill(Op.Box.Left, Op.Box.Top, Op.Box.Right, Op.Box.Bottom, color);
        break;
      case tOpKind::Frame:
        band.Frame(Op.Box, color);
        break;
      case tOpKind::Line:
        band.Line(Op.Box.Left, Op.Box.Top, Op.Box.Right, Op.Box.Bottom, color);
        // Box holds the start and end points here, so Right may be less than Left.
        break;
      case tOpKind::Text: {
        // Must live until Text has drawn: the characters may lie in it, and DrawableText can share
        // them uncopied.
        tLineBuffer buffer;
        band.Text(Op, Bitmap.OpText(Op, buffer));
        break;
      }
    }
  });
  Painter.restore();
  return drawn;
}
