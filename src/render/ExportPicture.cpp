/*
 * Turns a painted display list into a picture file. ExportPicture refuses impossible sizes, opens
 * a TSaveFile and lets WritePicture choose the writer for the format; the vector writers replay
 * the list through a QPainter. Errors travel back as text, an empty string meaning success, and
 * only an empty one lets the file be committed.
 */
#include "render/ExportPicture.h"

#include "model/SaveFile.h"
#include "render/RasterFile.h"
#include "render/Replay.h"
#include "view/uViewer.h"

#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSvgGenerator>
#include <algorithm>

// The match is exact and case-sensitive: "png" is found, "PNG" gives nullopt. A new format must be
// added to this list as well as to the switches.
std::optional<tPictureFormat> PictureFormatByName(const QString& Name) {
  for (tPictureFormat f :
       {tPictureFormat::Png, tPictureFormat::Svg, tPictureFormat::Pdf, tPictureFormat::Bmp})
    if (Name == PictureExtension(f)) return f;
  return std::nullopt;
}

QString PictureExtension(tPictureFormat Format) {
  switch (Format) {
    case tPictureFormat::Png:
      return QStringLiteral("png");
    case tPictureFormat::Svg:
      return QStringLiteral("svg");
    case tPictureFormat::Pdf:
      return QStringLiteral("pdf");
    case tPictureFormat::Bmp:
      return QStringLiteral("bmp");
  }
  return {};
}

// Each round looks for one cut, from the longest page upwards to half of it. With Height 30000,
// pages of 14400 and one text line over rows 14395 to 14404, cuts 14400 to 14396 are blocked, so
// page two starts at 14395 and page three at 28795. MaxPageHeight must be at least 2, or lowest
// equals top and a round may not advance.
std::vector<int32_t> PdfPageTops(const TOffBitmap& Bitmap, int32_t Height, int32_t MaxPageHeight) {
  std::vector<int32_t> tops{0};
  for (int32_t top = 0; Height - top > MaxPageHeight;) {
    // The page ends before row b; b is a clean cut when no text op covers both b - 1 and
    // b. Search the lower half of the longest page for the lowest clean cut.
    const int32_t lowest = top + MaxPageHeight / 2, highest = top + MaxPageHeight;
    std::vector<bool> blocked(size_t(highest - lowest + 1), false);
    // Blocking the cut at lowest takes a text that also covers row lowest - 1, so the range starts
    // one row early.
    Bitmap.ForEachOpIn(lowest - 1, highest + 1, [&](const tCanvasOp& Op) {
      if (Op.Kind != tOpKind::Text) return;
      // Bottom is exclusive: a box from 10 to 20 blocks 11 to 19, while cuts at 10 and 20 leave it
      // whole.
      for (int32_t b = std::max(Op.Box.Top + 1, lowest); b < Op.Box.Bottom && b <= highest; ++b)
        blocked[size_t(b - lowest)] = true;
    });
    int32_t cut = highest;
    while (cut > lowest && blocked[size_t(cut - lowest)]) --cut;
    // The search stops at lowest without testing it, so a blocked row here means that no clean cut
    // was found.
    if (blocked[size_t(cut - lowest)]) cut = highest;  // text everywhere: cut at the limit
    tops.push_back(cut);
    top = cut;
  }
  return tops;
}

static QString WriteSvg(const TOffBitmap& Bitmap, const TQtTextMetrics& Metrics, int32_t Width,
                        int32_t Height, const QString& Title, QIODevice& Out) {
  QSvgGenerator svg;
  svg.setOutputDevice(&Out);
  svg.setTitle(Title);
  svg.setDescription(QStringLiteral("Structogram"));
  svg.setResolution(96);  // CSS pixels: the picture's size is its pixel size
  svg.setSize(QSize(Width, Height));
  svg.setViewBox(QRect(0, 0, Width, Height));
  QPainter painter;
  if (!painter.begin(&svg)) return QStringLiteral("cannot start the SVG output");
  painter.fillRect(QRect(0, 0, Width, Height), ToQColor(BackColor));
  ReplayBand(Bitmap, Metrics, painter, 0, Height);
  // Ending the painter completes the document in Out, which must happen before the caller commits
  // the file.
  painter.end();
  return {};
}

static QPageLayout PdfPage(int32_t Width, int32_t Height) {
  // ExactMatch keeps Qt from replacing the size by a near standard one, and the empty margins
  // leave the whole page to the diagram.
  return QPageLayout(
      QPageSize(QSizeF(Width, Height), QPageSize::Point, QString(), QPageSize::ExactMatch),
      QPageLayout::Portrait, QMarginsF());
}

static QString WritePdf(const TOffBitmap& Bitmap, const TQtTextMetrics& Metrics, int32_t Width,
                        int32_t Height, QIODevice& Out) {
  const std::vector<int32_t> tops = PdfPageTops(Bitmap, Height, PdfMaxPageHeight);
  // A page reaches to the next page's top, the last one to Height.
  auto pageHeight = [&](size_t i) {
    return (i + 1 < tops.size() ? tops[i + 1] : Height) - tops[i];
  };
  QPdfWriter pdf(&Out);
  pdf.setResolution(72);  // one point per pixel
  pdf.setCreator(QStringLiteral("Korvo"));
  pdf.setPageLayout(PdfPage(Width, pageHeight(0)));
  QPainter painter;
  if (!painter.begin(&pdf)) return QStringLiteral("cannot start the PDF output");
  for (size_t i = 0; i < tops.size(); ++i) {
    if (i > 0) {
      // A new layout takes effect with the next page, so it is set before newPage; the first
      // page's was set before painting began.
      pdf.setPageLayout(PdfPage(Width, pageHeight(i)));
      pdf.newPage();
    }
    painter.fillRect(QRect(0, 0, Width, pageHeight(i)), ToQColor(BackColor));
    ReplayBand(Bitmap, Metrics, painter, tops[i], pageHeight(i));
  }
  painter.end();
  return {};
}

static QString WritePicture(const TOffBitmap& Bitmap, const TQtTextMetrics& Metrics, int32_t Width,
                            int32_t Height, tPictureFormat Format, const QString& Path,
                            QIODevice& Out) {
  switch (Format) {
    case tPictureFormat::Png:
      return WritePng(Bitmap, Metrics, Width, Height, Out);
    case tPictureFormat::Bmp:
      return WriteBmp(Bitmap, Metrics, Width, Height, Out);
    case tPictureFormat::Svg:
      return WriteSvg(Bitmap, Metrics, Width, Height, QFileInfo(Path).completeBaseName(), Out);
    case tPictureFormat::Pdf:
      return WritePdf(Bitmap, Metrics, Width, Height, Out);
  }
  return {};
}

QString ExportPicture(const TOffBitmap& Bitmap, const TQtTextMetrics& Metrics, int32_t Width,
                      int32_t Height, tPictureFormat Format, const QString& Path) {
  // Both size checks come before the file is opened, so a refused picture never touches Path.
  if (Width <= 0 || Height <= 0)
    return QStringLiteral("the picture is empty (%1 x %2 pixels)").arg(Width).arg(Height);
  if (Format == tPictureFormat::Bmp)
    if (QString problem = BmpSizeProblem(Width, Height); !problem.isEmpty()) return problem;
  TSaveFile file(Path);
  QString error = file.Open()
                      ? WritePicture(Bitmap, Metrics, Width, Height, Format, Path, file.Device())
                      : file.Error();
  // Commit is tried only after a write without error; when opening or writing failed, the first
  // reason is kept.
  if (error.isEmpty() && !file.Commit()) error = file.Error();
  if (error.isEmpty()) return {};
  return QStringLiteral("cannot write \"%1\": %2").arg(Path, error);
}
