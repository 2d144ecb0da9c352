#include "render/ExportPicture.h"

#include "render/Replay.h"
#include "view/uViewer.h"

#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QSvgGenerator>
#include <algorithm>

constexpr int32_t RasterMaxSide = 32767;

std::optional<tPictureFormat> PictureFormatByName(const QString& Name) {
  for (tPictureFormat f : {tPictureFormat::Png, tPictureFormat::Svg, tPictureFormat::Pdf,
                           tPictureFormat::Bmp})
    if (Name == PictureExtension(f)) return f;
  return std::nullopt;
}

QString PictureExtension(tPictureFormat Format) {
  switch (Format) {
    case tPictureFormat::Png: return QStringLiteral("png");
    case tPictureFormat::Svg: return QStringLiteral("svg");
    case tPictureFormat::Pdf: return QStringLiteral("pdf");
    case tPictureFormat::Bmp: return QStringLiteral("bmp");
  }
  return {};
}

static bool IsRaster(tPictureFormat Format) {
  return Format == tPictureFormat::Png || Format == tPictureFormat::Bmp;
}

QString RasterSizeProblem(tPictureFormat Format, int32_t Width, int32_t Height) {
  if (!IsRaster(Format)) return {};
  const int64_t limitBytes = int64_t(QImageReader::allocationLimit()) * 1024 * 1024;
  const int64_t bytes = int64_t(Width) * Height * 4;
  if (Width <= RasterMaxSide && Height <= RasterMaxSide && (limitBytes <= 0 || bytes <= limitBytes))
    return {};
  return QStringLiteral("the picture is %1 x %2 pixels, too large for a %3 file (at most %4 "
                        "pixels each way and %5 MB of pixels); export it as SVG or PDF")
      .arg(Width)
      .arg(Height)
      .arg(PictureExtension(Format).toUpper())
      .arg(RasterMaxSide)
      .arg(QImageReader::allocationLimit());
}

std::vector<int32_t> PdfPageTops(const TOffBitmap& Bitmap, int32_t Height, int32_t MaxPageHeight) {
  std::vector<int32_t> tops{0};
  for (int32_t top = 0; Height - top > MaxPageHeight;) {
    // The page ends before row b; b is a clean cut when no text op covers both b - 1 and
    // b. Search the lower half of the longest page for the lowest clean cut.
    const int32_t lowest = top + MaxPageHeight / 2, highest = top + MaxPageHeight;
    std::vector<bool> blocked(size_t(highest - lowest + 1), false);
    Bitmap.ForEachOpIn(lowest - 1, highest + 1, [&](const tCanvasOp& Op) {
      if (Op.Kind != tOpKind::Text) return;
      for (int32_t b = std::max(Op.Box.Top + 1, lowest); b < Op.Box.Bottom && b <= highest; ++b)
        blocked[size_t(b - lowest)] = true;
    });
    int32_t cut = highest;
    while (cut > lowest && blocked[size_t(cut - lowest)]) --cut;
    if (blocked[size_t(cut - lowest)]) cut = highest;  // text everywhere: cut at the limit
    tops.push_back(cut);
    top = cut;
  }
  return tops;
}

static QString WriteRaster(const TOffBitmap& Bitmap, const TQtTextMetrics& Metrics,
                           int32_t Width, int32_t Height, tPictureFormat Format,
                           QSaveFile& File) {
  QImage image(Width, Height, QImage::Format_RGB32);
  if (image.isNull()) return QStringLiteral("not enough memory for the picture");
  image.fill(ToQColor(BackColor));
  {
    QPainter painter(&image);
    ReplayBand(Bitmap, Metrics, painter, 0, Height);
  }
  QImageWriter writer(&File, PictureExtension(Format).toLatin1());
  if (!writer.write(image)) return writer.errorString();
  return {};
}

static QString WriteSvg(const TOffBitmap& Bitmap, const TQtTextMetrics& Metrics,
                        int32_t Width, int32_t Height, QSaveFile& File) {
  QSvgGenerator svg;
  svg.setOutputDevice(&File);
  svg.setTitle(QFileInfo(File.fileName()).completeBaseName());
  svg.setDescription(QStringLiteral("Structogram"));
  svg.setResolution(96);  // CSS pixels: the picture's size is its pixel size
  svg.setSize(QSize(Width, Height));
  svg.setViewBox(QRect(0, 0, Width, Height));
  QPainter painter;
  if (!painter.begin(&svg)) return QStringLiteral("cannot start the SVG output");
  painter.fillRect(QRect(0, 0, Width, Height), ToQColor(BackColor));
  ReplayBand(Bitmap, Metrics, painter, 0, Height);
  painter.end();
  return {};
}

static QPageLayout PdfPage(int32_t Width, int32_t Height) {
  return QPageLayout(QPageSize(QSizeF(Width, Height), QPageSize::Point, QString(),
                               QPageSize::ExactMatch),
                     QPageLayout::Portrait, QMarginsF());
}

static QString WritePdf(const TOffBitmap& Bitmap, const TQtTextMetrics& Metrics,
                        int32_t Width, int32_t Height, QSaveFile& File) {
  const std::vector<int32_t> tops = PdfPageTops(Bitmap, Height, PdfMaxPageHeight);
  auto pageHeight = [&](size_t i) {
    return (i + 1 < tops.size() ? tops[i + 1] : Height) - tops[i];
  };
  QPdfWriter pdf(&File);
  pdf.setResolution(72);  // one point per pixel
  pdf.setCreator(QStringLiteral("Korvo"));
  pdf.setPageLayout(PdfPage(Width, pageHeight(0)));
  QPainter painter;
  if (!painter.begin(&pdf)) return QStringLiteral("cannot start the PDF output");
  for (size_t i = 0; i < tops.size(); ++i) {
    if (i > 0) {
      pdf.setPageLayout(PdfPage(Width, pageHeight(i)));
      pdf.newPage();
    }
    painter.fillRect(QRect(0, 0, Width, pageHeight(i)), ToQColor(BackColor));
    ReplayBand(Bitmap, Metrics, painter, tops[i], pageHeight(i));
  }
  painter.end();
  return {};
}

QString ExportPicture(const TOffBitmap& Bitmap, const TQtTextMetrics& Metrics, int32_t Width,
                      int32_t Height, tPictureFormat Format, const QString& Path) {
  if (Width <= 0 || Height <= 0)
    return QStringLiteral("the picture is empty (%1 x %2 pixels)").arg(Width).arg(Height);
  if (QString problem = RasterSizeProblem(Format, Width, Height); !problem.isEmpty())
    return problem;
  QSaveFile file(Path);
  if (!file.open(QIODevice::WriteOnly))
    return QStringLiteral("cannot write \"%1\": %2").arg(Path, file.errorString());
  QString error;
  switch (Format) {
    case tPictureFormat::Png:
    case tPictureFormat::Bmp:
      error = WriteRaster(Bitmap, Metrics, Width, Height, Format, file);
      break;
    case tPictureFormat::Svg:
      error = WriteSvg(Bitmap, Metrics, Width, Height, file);
      break;
    case tPictureFormat::Pdf:
      error = WritePdf(Bitmap, Metrics, Width, Height, file);
      break;
  }
  if (error.isEmpty() && file.error() != QFileDevice::NoError) error = file.errorString();
  if (!error.isEmpty()) {
    file.cancelWriting();
    return QStringLiteral("cannot write \"%1\": %2").arg(Path, error);
  }
  if (!file.commit())
    return QStringLiteral("cannot write \"%1\": %2").arg(Path, file.errorString());
  return {};
}
