// Picture files: each format written and read back, raster files of any height, the BMP
// size limit, PDF pages, failed writes.
#include "FileSizeLimit.h"
#include "render/ExportPicture.h"
#include "render/RasterFile.h"
#include "render/Replay.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <png.h>

namespace {

// The tests record drawing calls straight into bitmap_, without any source or parser. What
// ExportPicture writes is read back and compared with Replayed, which draws the same recorded
// calls into memory.
class ExportPictureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    bitmap_.Canvas.SetMetrics(&metrics_);
  }

  // Frames and text lines every 22 rows down to Height, like a long statement list.
  void DrawList(int32_t Height) {
    TCanvas& c = bitmap_.Canvas;
    c.Brush.Color = 0xFFFFFF;
    c.FillRect(TRect{0, 0, 120, Height});
    // Stops while a whole frame still fits: for Height 100 the frames start at rows 1, 23, 45 and
    // 67. A frame is 23 rows high and the step is 22, so neighbours share one border row.
    for (int32_t y = 1; y + 22 < Height; y += 22) {
      // Text is painted opaque on the brush colour, and the previous round left the brush grey, so
      // it has to be set back to white.
      c.Brush.Color = 0xFFFFFF;
      c.Font.Color = 0xFF0000;
      c.TextOut(4, y + 3, QStringLiteral("x := %1;").arg(y));
      c.Brush.Color = 0xC0C0C0;
      c.FrameRect(TRect{1, y, 117, y + 23});
    }
  }

  QString Path(const QString& Name) const { return dir_.filePath(Name); }

  // The rows [Top, Top + Height) of the diagram replayed into one image.
  QImage Replayed(int32_t Top, int32_t Width, int32_t Height) {
    QImage image(Width, Height, QImage::Format_RGB32);
    // A new QImage holds undefined pixels, and rows where nothing is recorded must come out white
    // as in the files.
    image.fill(Qt::white);
    QPainter painter(&image);
    ReplayBand(bitmap_, metrics_, painter, Top, Height);
    return image;
  }

  // Declared before bitmap_, so it is destroyed after it; the canvas holds a pointer to it from
  // SetUp on.
  TQtTextMetrics metrics_;
  TOffBitmap bitmap_;
  QTemporaryDir dir_;
};

TEST_F(ExportPictureTest, FormatsByNameAndExtension) {
  for (const char* name : {"png", "svg", "pdf", "bmp"}) {
    const auto f = PictureFormatByName(QString::fromLatin1(name));
    ASSERT_TRUE(f.has_value()) << name;
    // Name and extension are the same text, and the extension comes without a dot.
    EXPECT_EQ(PictureExtension(*f), QString::fromLatin1(name));
  }
  EXPECT_FALSE(PictureFormatByName(QStringLiteral("gif")).has_value());
  // The lookup is case-sensitive.
  EXPECT_FALSE(PictureFormatByName(QStringLiteral("PNG")).has_value());
}

TEST_F(ExportPictureTest, RasterFilesHoldExactlyTheReplayedPixels) {
  // One band; bands of a few hundred rows, text lines crossing their edges; a width that
  // makes the bands short.
  struct Case {
    int32_t Width, Height;
  };
  DrawList(1500);
  // Heights of 202 and 700 end in the middle of the list, while 1502 adds two blank rows below it.
  // At 5000 pixels the width goes far beyond the 120 that are drawn.
  for (const Case c : {Case{120, 202}, Case{120, 1502}, Case{5000, 700}}) {
    const QImage expected = Replayed(0, c.Width, c.Height);
    for (tPictureFormat f : {tPictureFormat::Png, tPictureFormat::Bmp}) {
      SCOPED_TRACE(testing::Message()
                   << c.Width << " x " << c.Height << " " << PictureExtension(f).toStdString());
      const QString path = Path(QStringLiteral("list.") + PictureExtension(f));
      ASSERT_EQ(ExportPicture(bitmap_, metrics_, c.Width, c.Height, f, path), QString());
      QImage image(path, PictureExtension(f).toLatin1());
      ASSERT_FALSE(image.isNull());
      // No tolerance here, unlike with stored reference pictures: both sides are drawn in the same
      // run with the same fonts.
      EXPECT_EQ(image.convertToFormat(QImage::Format_RGB32), expected);
    }
  }
}

TEST_F(ExportPictureTest, GlyphsReachingOverTheEdgeOfABandAreKept) {
  // Stacked accents rise above the text's box, marks under descenders fall below it: with a
  // box starting on the first row of a band (512 rows at this width) or ending on the last
  // row of one, that ink lies in the neighbouring band.
  TCanvas& c = bitmap_.Canvas;
  c.Brush.Color = 0xFFFFFF;
  c.Font.Color = 0x000000;
  const QString accents = QStringLiteral("A\u0301\u0302\u0301\u0302 \u00C5\u030A\u030A");
  c.TextOut(4, 512, accents);
  // Set before TextHeight is called, because the height must be that of the larger font.
  // Subtracting it puts the bottom of the box at 1024, so its last row is 1023, the last one of
  // the second band.
  c.Font.Height = -40;
  c.TextOut(4, 1024 - c.TextHeight(u"gjpqy"), QStringLiteral("gjpqy\u0327\u0328"));
  const QImage expected = Replayed(0, 120, 1400);
  for (tPictureFormat f : {tPictureFormat::Png, tPictureFormat::Bmp}) {
    const QString path = Path(QStringLiteral("edge.") + PictureExtension(f));
    ASSERT_EQ(ExportPicture(bitmap_, metrics_, 120, 1400, f, path), QString());
    EXPECT_EQ(QImage(path).convertToFormat(QImage::Format_RGB32), expected)
        << PictureExtension(f).toStdString();
  }
}

TEST_F(ExportPictureTest, RasterFilesOfADiagramOf150000Pixels) {
  DrawList(150000);
  // Two rows more than the list, so the blank end of the picture is covered as well.
  const int32_t height = 150002;
  for (tPictureFormat f : {tPictureFormat::Png, tPictureFormat::Bmp}) {
    SCOPED_TRACE(PictureExtension(f).toStdString());
    const QString path = Path(QStringLiteral("tall.") + PictureExtension(f));
    ASSERT_EQ(ExportPicture(bitmap_, metrics_, 120, height, f, path), QString());
    const QImage image = QImage(path, PictureExtension(f).toLatin1());
    ASSERT_EQ(image.size(), QSize(120, height));
    // Samples from the start, the middle and the end, where rows lost or repeated between bands
    // would show as a shift. The last sample has just 502 rows left, hence the minimum in the next
    // line.
    for (int32_t top : {0, 74900, 149500}) {
      const QImage band = Replayed(top, 120, std::min(800, height - top));
      EXPECT_EQ(image.copy(0, top, 120, band.height()).convertToFormat(QImage::Format_RGB32), band)
          << "rows from " << top;
    }
  }
}

TEST_F(ExportPictureTest, PngOfMoreThanAMillionRows) {
  // Beyond the million rows that libpng and Qt read by default: read with the limit raised.
  const int32_t width = 8, height = 1000002;
  DrawList(height - 2);
  const QString path = Path(QStringLiteral("million.png"));
  ASSERT_EQ(ExportPicture(bitmap_, metrics_, width, height, tPictureFormat::Png, path), QString());
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  FILE* file = std::fopen(path.toLocal8Bit().constData(), "rb");
  ASSERT_TRUE(png && info && file);
  QImage tail(width, 800, QImage::Format_RGB32);
  // libpng reports an error by jumping back to this point with a value other than 0, which leads
  // to the else branch. The pointers are set before and not changed inside, so the clean-up can
  // use them either way.
  if (setjmp(png_jmpbuf(png)) == 0) {
    // Must come before png_read_info, which checks the size in the header against these limits.
    png_set_user_limits(png, PNG_UINT_31_MAX, PNG_UINT_31_MAX);
    png_init_io(png, file);
    png_read_info(png, info);
    EXPECT_EQ(png_get_image_width(png, info), png_uint_32(width));
    EXPECT_EQ(png_get_image_height(png, info), png_uint_32(height));
    // Together with the filler byte this gives blue, green, red, 0xFF, the byte order of
    // Format_RGB32 on a little-endian machine.
    png_set_bgr(png);
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    // PNG rows can only be read in sequence, but just the last 800 are wanted. Rows before 999202
    // all land in row 0 of tail and are overwritten; row 999202 then stays in row 0 and row
    // 1000001 goes to row 799.
    for (int32_t y = 0; y < height; ++y)
      png_read_row(png, tail.scanLine(std::max(0, y - (height - tail.height()))), nullptr);
  } else {
    ADD_FAILURE() << "libpng could not read the file";
  }
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(file);
  EXPECT_EQ(tail, Replayed(height - tail.height(), width, tail.height()));
}

TEST_F(ExportPictureTest, VectorFilesOfADiagramTallerThan100000Pixels) {
  DrawList(150000);
  const QString svg = Path(QStringLiteral("tall.svg")), pdf = Path(QStringLiteral("tall.pdf"));
  ASSERT_EQ(ExportPicture(bitmap_, metrics_, 120, 150002, tPictureFormat::Svg, svg), QString());
  ASSERT_EQ(ExportPicture(bitmap_, metrics_, 120, 150002, tPictureFormat::Pdf, pdf), QString());
  QSvgRenderer renderer(svg);
  EXPECT_TRUE(renderer.isValid());
  // The drawing keeps one unit for one pixel and is not scaled down to fit a limit.
  EXPECT_EQ(renderer.viewBox(), QRect(0, 0, 120, 150002));
  QFile file(pdf);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  // The pages are counted below by their type entry together with its line end, since "/Type
  // /Page" alone would also match the "/Type /Pages" entry of the page tree.
  const QByteArray bytes = file.readAll();
  EXPECT_TRUE(bytes.startsWith("%PDF-"));
  // 150002 rows on pages of at most 14400: 11 pages or more.
  EXPECT_GE(bytes.count("/Type /Page\n") + bytes.count("/Type /Page\r"), 11);
}

TEST_F(ExportPictureTest, PdfPagesAreCutBetweenTextLines) {
  DrawList(150000);
  // Each entry is the first row of a page, and the page ends where the next one starts.
  const std::vector<int32_t> tops = PdfPageTops(bitmap_, 150000, PdfMaxPageHeight);
  ASSERT_GE(tops.size(), 11u);
  EXPECT_EQ(tops.front(), 0);
  for (size_t i = 1; i < tops.size(); ++i) {
    // A cut may move up to spare a line of text, but a page must still be more than half full.
    EXPECT_GT(tops[i] - tops[i - 1], PdfMaxPageHeight / 2);
    EXPECT_LE(tops[i] - tops[i - 1], PdfMaxPageHeight);
    for (const tCanvasOp& op : bitmap_.Ops()) {
      if (op.Kind == tOpKind::Text) {
        // Both comparisons are strict, so a cut on the edge of a box is allowed. For a box from
        // 500 to 520 a cut at 510 fails, while 500 and 520 are fine.
        EXPECT_FALSE(op.Box.Top < tops[i] && tops[i] < op.Box.Bottom) << "page " << i;
      }
    }
  }
  EXPECT_LE(150000 - tops.back(), PdfMaxPageHeight);
  // A diagram of exactly one page height must not get an empty second page.
  EXPECT_EQ(PdfPageTops(bitmap_, PdfMaxPageHeight, PdfMaxPageHeight), std::vector<int32_t>{0});
}

TEST_F(ExportPictureTest, BmpBeyond4GBIsRefusedWithAReasonAndNothingWritten) {
  struct Case {
    int32_t Width, Height;
    bool Fits;
  };
  // The first two cases lie on either side of the limit. With three bytes a pixel a row of 1920
  // takes 5760 bytes, and 745654 rows take 4,294,967,040, which is 256 below 2^32 and leaves room
  // for the header. One more row goes over. The last case has a byte count far outside 32 bits.
  for (const Case c : {Case{1920, 745654, true}, Case{1920, 745655, false},
                       Case{100000, 1000000, false}, Case{1, INT32_MAX, false}}) {
    const QString problem = BmpSizeProblem(c.Width, c.Height);
    EXPECT_EQ(problem.isEmpty(), c.Fits) << c.Width << " x " << c.Height;
    // The size that fits is only computed, as exporting it would write about 4 GB.
    if (c.Fits) continue;
    for (const char* part : {"too large for a BMP file", "PNG, SVG or PDF"})
      EXPECT_TRUE(problem.contains(QString::fromLatin1(part))) << problem.toStdString();
    const QString path = Path(QStringLiteral("big.bmp"));
    // The refusal must be the same text that BmpSizeProblem gives.
    EXPECT_EQ(ExportPicture(bitmap_, metrics_, c.Width, c.Height, tPictureFormat::Bmp, path),
              problem);
    EXPECT_FALSE(QFile::exists(path));
  }
}

TEST_F(ExportPictureTest, ExportOverwritesAnExistingFile) {
  const QString path = Path(QStringLiteral("again.png"));
  DrawList(100);
  ASSERT_EQ(ExportPicture(bitmap_, metrics_, 120, 100, tPictureFormat::Png, path), QString());
  // The second picture is smaller, so reading back the old size would show that the first file was
  // kept.
  ASSERT_EQ(ExportPicture(bitmap_, metrics_, 60, 50, tPictureFormat::Png, path), QString());
  EXPECT_EQ(QImage(path).size(), QSize(60, 50));
}

TEST_F(ExportPictureTest, FolderNotWritableGivesTheReasonAndKeepsTheOldFile) {
  const QString missing = Path(QStringLiteral("no/such/folder/x.svg"));
  const QString error = ExportPicture(bitmap_, metrics_, 10, 10, tPictureFormat::Svg, missing);
  EXPECT_TRUE(error.startsWith(QStringLiteral("cannot write \"") + missing)) << error.toStdString();
  EXPECT_FALSE(QFile::exists(missing));
  // A width of 0 is refused with a reason of its own, in a folder that can be written.
  EXPECT_TRUE(
      ExportPicture(bitmap_, metrics_, 0, 10, tPictureFormat::Png, Path(QStringLiteral("e.png")))
          .contains(QStringLiteral("empty")));
}

TEST_F(ExportPictureTest, ACutShortWriteKeepsTheOldFile) {
  DrawList(3000);
  const QByteArray old("the picture written before");
  constexpr rlim_t Limit = 4096;
  for (tPictureFormat f :
       {tPictureFormat::Png, tPictureFormat::Bmp, tPictureFormat::Svg, tPictureFormat::Pdf}) {
    SCOPED_TRACE(PictureExtension(f).toStdString());
    const QString whole = Path(QStringLiteral("whole.") + PictureExtension(f));
    // Written without the limit first, to prove that this format really needs more than 4096
    // bytes; otherwise the cut write below would simply succeed.
    ASSERT_EQ(ExportPicture(bitmap_, metrics_, 120, 3002, f, whole), QString());
    ASSERT_GT(QFileInfo(whole).size(), qint64(Limit)) << "the picture must not fit the limit";
    const QString path = Path(QStringLiteral("cut.") + PictureExtension(f));
    {
      QFile file(path);
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
      file.write(old);
    }
    QString error;
    {
      // The inner block confines the limit to this one export. The next round has to write a whole
      // picture larger than the limit.
      const FileSizeLimit limit(Limit);
      error = ExportPicture(bitmap_, metrics_, 120, 3002, f, path);
    }
    EXPECT_TRUE(error.startsWith(QStringLiteral("cannot write \"") + path)) << error.toStdString();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), old);
  }
  // Four formats with one whole and one cut file each make 8; a temporary file left behind would
  // be a ninth.
  EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files).size(), 8) << "no file left aside";
}

}  // namespace
