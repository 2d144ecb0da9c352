#include "render/RasterFile.h"

#include "render/Replay.h"
#include "view/uViewer.h"

#include <QImage>
#include <QPainter>
#include <QtEndian>
#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <png.h>

namespace {

// A band of at most this many rows and bytes: a few hundred rows at usual widths.
constexpr int32_t BandMaxRows = 512;
constexpr int64_t BandMaxBytes = 4 << 20;
constexpr int32_t DotsPerMeter = 3780;  // 96 dpi, as in the SVG files and Qt's own images

QString NoMemory() { return QStringLiteral("not enough memory for the picture"); }
constexpr const char* NotWrittenText = "the file could not be written";
QString NotWritten() { return QString::fromLatin1(NotWrittenText); }

// The tallest text cell of the display list: no glyph reaches farther beyond its op's rows.
int32_t GlyphReach(const TOffBitmap& Bitmap, const TQtTextMetrics& Metrics) {
  int32_t reach = 0, lastHeight = 0;
  for (const tCanvasOp& op : Bitmap.Ops())
    if (op.Kind == tOpKind::Text && (reach == 0 || op.FontHeight != lastHeight)) {
      lastHeight = op.FontHeight;
      reach = std::max(reach, Metrics.TextHeight({}, lastHeight));
    }
  return reach;
}

int32_t BandRows(int32_t Width, int32_t Height) {
  return int32_t(
      std::clamp<int64_t>(BandMaxBytes / (int64_t(Width) * 4), 1, std::min(BandMaxRows, Height)));
}

// The picture's rows, top to bottom, each band replayed when its first row is asked for.
class TBandedRows {
 public:
  TBandedRows(const TOffBitmap& Bitmap, const TQtTextMetrics& Metrics, int32_t Width,
              int32_t Height)
      : bitmap_(Bitmap),
        metrics_(Metrics),
        reach_(GlyphReach(Bitmap, Metrics)),
        band_(Width, BandRows(Width, Height), QImage::Format_RGB32) {}

  bool IsNull() const { return band_.isNull(); }

  // Row Y as 32-bit pixels 0xffRRGGBB.
  const QRgb* Row(int32_t Y) {
    if (!replayed_ || Y < top_ || int64_t(Y) >= int64_t(top_) + band_.height()) Replay(Y);
    return reinterpret_cast<const QRgb*>(band_.constScanLine(Y - top_));
  }

 private:
  void Replay(int32_t Top) {
    top_ = Top;
    replayed_ = true;
    band_.fill(ToQColor(BackColor));
    QPainter painter(&band_);
    // The ops within reach above and below the band are drawn too; the image cuts them.
    painter.translate(0, -reach_);
    ReplayBand(bitmap_, metrics_, painter, Top - reach_, band_.height() + 2 * reach_);
  }

  const TOffBitmap& bitmap_;
  const TQtTextMetrics& metrics_;
  const int32_t reach_;
  QImage band_;
  int32_t top_ = 0;  // the picture row of the band's first row
  bool replayed_ = false;
};

struct tPngOut {
  QIODevice* Out;
  char Error[256];
};

void PngWrite(png_structp Png, png_bytep Data, size_t Length) {
  auto* out = static_cast<tPngOut*>(png_get_io_ptr(Png));
  if (out->Out->write(reinterpret_cast<const char*>(Data), qint64(Length)) != qint64(Length))
    png_error(Png, NotWrittenText);
}

void PngFlush(png_structp) {}

[[noreturn]] void PngFail(png_structp Png, png_const_charp Message) {
  auto* out = static_cast<tPngOut*>(png_get_error_ptr(Png));
  std::snprintf(out->Error, sizeof out->Error, "%s", Message);
  png_longjmp(Png, 1);
}

void PngWarn(png_structp, png_const_charp) {}

// libpng reports an error by a long jump back to the setjmp here. Only libpng's frames and
// PngWrite lie between, none holding an object with a destructor: the bands are replayed
// between libpng calls, never inside one.
bool WritePngRows(png_structp Png, png_infop Info, tPngOut& Out, TBandedRows& Rows, int32_t Width,
                  int32_t Height) {
  if (setjmp(png_jmpbuf(Png))) return false;
  png_set_write_fn(Png, &Out, PngWrite, PngFlush);
  // libpng refuses more than a million rows unless told: the format itself takes 2^31 - 1.
  png_set_user_limits(Png, PNG_UINT_31_MAX, PNG_UINT_31_MAX);
  png_set_IHDR(Png, Info, png_uint_32(Width), png_uint_32(Height), 8, PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_pHYs(Png, Info, DotsPerMeter, DotsPerMeter, PNG_RESOLUTION_METER);
  // Flat fills and text: unfiltered rows at a middle zlib level give files as small as
  // libpng's defaults do (adaptive filters, level 6) in a third of the time.
  png_set_filter(Png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  png_set_compression_level(Png, 3);
  png_write_info(Png, Info);
  // 0xffRRGGBB words in memory order: the unused byte is dropped.
  if constexpr (Q_BYTE_ORDER == Q_LITTLE_ENDIAN) {
    png_set_bgr(Png);
    png_set_filler(Png, 0, PNG_FILLER_AFTER);
  } else {
    png_set_filler(Png, 0, PNG_FILLER_BEFORE);
  }
  for (int32_t y = 0; y < Height; ++y)
    png_write_row(Png, reinterpret_cast<png_const_bytep>(Rows.Row(y)));
  png_write_end(Png, Info);
  return true;
}

int64_t BmpRowBytes(int32_t Width) { return (int64_t(Width) * 3 + 3) / 4 * 4; }
constexpr int64_t BmpHeaderBytes = 14 + 40;  // file header, BITMAPINFOHEADER
constexpr int64_t BmpMaxFileBytes = UINT32_MAX;

QByteArray BmpHeader(int32_t Width, int32_t Height) {
  const int64_t imageBytes = BmpRowBytes(Width) * Height;
  QByteArray header(BmpHeaderBytes, '\0');
  uchar* h = reinterpret_cast<uchar*>(header.data());
  auto put16 = [h](int At, uint16_t V) { qToLittleEndian(V, h + At); };
  auto put32 = [h](int At, uint32_t V) { qToLittleEndian(V, h + At); };
  h[0] = 'B';
  h[1] = 'M';
  put32(2, uint32_t(BmpHeaderBytes + imageBytes));
  put32(10, uint32_t(BmpHeaderBytes));  // where the pixels start
  put32(14, 40);
  put32(18, uint32_t(Width));
  put32(22, uint32_t(-Height));  // negative: the first row is the top one
  put16(26, 1);                  // planes
  put16(28, 24);                 // bits per pixel
  put32(30, 0);                  // BI_RGB, uncompressed
  put32(34, uint32_t(imageBytes));
  put32(38, DotsPerMeter);
  put32(42, DotsPerMeter);
  return header;  // no palette: colours used and important stay 0
}

}  // namespace

QString WritePng(const TOffBitmap& Bitmap, const TQtTextMetrics& Metrics, int32_t Width,
                 int32_t Height, QIODevice& Out) {
  TBandedRows rows(Bitmap, Metrics, Width, Height);
  if (rows.IsNull()) return NoMemory();
  tPngOut out{&Out, ""};
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &out, PngFail, PngWarn);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  const bool written = info && WritePngRows(png, info, out, rows, Width, Height);
  const bool created = info != nullptr;
  png_destroy_write_struct(&png, &info);
  if (!created) return NoMemory();
  return written ? QString() : QString::fromLocal8Bit(out.Error);
}

QString BmpSizeProblem(int32_t Width, int32_t Height) {
  if (BmpHeaderBytes + BmpRowBytes(Width) * Height <= BmpMaxFileBytes) return {};
  return QStringLiteral(
             "the picture is %1 x %2 pixels, too large for a BMP file (at most 4 GB); "
             "export it as PNG, SVG or PDF")
      .arg(Width)
      .arg(Height);
}

QString WriteBmp(const TOffBitmap& Bitmap, const TQtTextMetrics& Metrics, int32_t Width,
                 int32_t Height, QIODevice& Out) {
  if (QString problem = BmpSizeProblem(Width, Height); !problem.isEmpty()) return problem;
  TBandedRows rows(Bitmap, Metrics, Width, Height);
  if (rows.IsNull()) return NoMemory();
  if (Out.write(BmpHeader(Width, Height)) != BmpHeaderBytes) return NotWritten();
  QByteArray line(BmpRowBytes(Width), '\0');  // the padding stays 0
  for (int32_t y = 0; y < Height; ++y) {
    const QRgb* pixel = rows.Row(y);
    uchar* d = reinterpret_cast<uchar*>(line.data());
    for (int32_t x = 0; x < Width; ++x, d += 3) {
      d[0] = uchar(qBlue(pixel[x]));
      d[1] = uchar(qGreen(pixel[x]));
      d[2] = uchar(qRed(pixel[x]));
    }
    if (Out.write(line) != line.size()) return NotWritten();
  }
  return {};
}
