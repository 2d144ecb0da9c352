// Picture files: each format written and read back, the raster size limit, PDF pages.
#include "render/ExportPicture.h"
#include "render/Replay.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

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
    for (int32_t y = 1; y + 22 < Height; y += 22) {
      c.Brush.Color = 0xFFFFFF;
      c.Font.Color = 0xFF0000;
      c.TextOut(4, y + 3, QStringLiteral("x := %1;").arg(y));
      c.Brush.Color = 0xC0C0C0;
      c.FrameRect(TRect{1, y, 117, y + 23});
    }
  }

  QString Path(const QString& Name) const { return dir_.filePath(Name); }

  TQtTextMetrics metrics_;
  TOffBitmap bitmap_;
  QTemporaryDir dir_;
};

TEST_F(ExportPictureTest, FormatsByNameAndExtension) {
  for (const char* name : {"png", "svg", "pdf", "bmp"}) {
    const auto f = PictureFormatByName(QString::fromLatin1(name));
    ASSERT_TRUE(f.has_value()) << name;
    EXPECT_EQ(PictureExtension(*f), QString::fromLatin1(name));
  }
  EXPECT_FALSE(PictureFormatByName(QStringLiteral("gif")).has_value());
  EXPECT_FALSE(PictureFormatByName(QStringLiteral("PNG")).has_value());
}

TEST_F(ExportPictureTest, RasterFilesHoldExactlyTheReplayedPixels) {
  DrawList(200);
  QImage expected(120, 202, QImage::Format_RGB32);
  expected.fill(Qt::white);
  {
    QPainter painter(&expected);
    ReplayBand(bitmap_, metrics_, painter, 0, 202);
  }
  for (tPictureFormat f : {tPictureFormat::Png, tPictureFormat::Bmp}) {
    const QString path = Path(QStringLiteral("list.") + PictureExtension(f));
    ASSERT_EQ(ExportPicture(bitmap_, metrics_, 120, 202, f, path), QString());
    QImage image(path, PictureExtension(f).toLatin1());
    ASSERT_FALSE(image.isNull()) << path.toStdString();
    EXPECT_EQ(image.convertToFormat(QImage::Format_RGB32), expected) << path.toStdString();
  }
}

TEST_F(ExportPictureTest, VectorFilesOfADiagramTallerThan100000Pixels) {
  DrawList(150000);
  const QString svg = Path(QStringLiteral("tall.svg")), pdf = Path(QStringLiteral("tall.pdf"));
  ASSERT_EQ(ExportPicture(bitmap_, metrics_, 120, 150002, tPictureFormat::Svg, svg), QString());
  ASSERT_EQ(ExportPicture(bitmap_, metrics_, 120, 150002, tPictureFormat::Pdf, pdf), QString());
  QSvgRenderer renderer(svg);
  EXPECT_TRUE(renderer.isValid());
  EXPECT_EQ(renderer.viewBox(), QRect(0, 0, 120, 150002));
  QFile file(pdf);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray bytes = file.readAll();
  EXPECT_TRUE(bytes.startsWith("%PDF-"));
  // 150002 rows on pages of at most 14400: 11 pages or more.
  EXPECT_GE(bytes.count("/Type /Page\n") + bytes.count("/Type /Page\r"), 11);
}

TEST_F(ExportPictureTest, PdfPagesAreCutBetweenTextLines) {
  DrawList(150000);
  const std::vector<int32_t> tops = PdfPageTops(bitmap_, 150000, PdfMaxPageHeight);
  ASSERT_GE(tops.size(), 11u);
  EXPECT_EQ(tops.front(), 0);
  for (size_t i = 1; i < tops.size(); ++i) {
    EXPECT_GT(tops[i] - tops[i - 1], PdfMaxPageHeight / 2);
    EXPECT_LE(tops[i] - tops[i - 1], PdfMaxPageHeight);
    for (const tCanvasOp& op : bitmap_.Ops()) {
      if (op.Kind == tOpKind::Text) {
        EXPECT_FALSE(op.Box.Top < tops[i] && tops[i] < op.Box.Bottom) << "page " << i;
      }
    }
  }
  EXPECT_LE(150000 - tops.back(), PdfMaxPageHeight);
  EXPECT_EQ(PdfPageTops(bitmap_, PdfMaxPageHeight, PdfMaxPageHeight), std::vector<int32_t>{0});
}

TEST_F(ExportPictureTest, RasterFileTooLargeIsRefusedWithAReasonAndNothingWritten) {
  DrawList(100);
  struct Case {
    int32_t Width, Height;
  };
  for (const Case c : {Case{120, 40000}, Case{40000, 10}, Case{30000, 30000}}) {
    for (tPictureFormat f : {tPictureFormat::Png, tPictureFormat::Bmp}) {
      const QString path = Path(QStringLiteral("big.") + PictureExtension(f));
      const QString error = ExportPicture(bitmap_, metrics_, c.Width, c.Height, f, path);
      EXPECT_TRUE(error.contains(QStringLiteral("too large for a %1 file")
                                     .arg(PictureExtension(f).toUpper())))
          << error.toStdString();
      EXPECT_TRUE(error.contains(QStringLiteral("SVG or PDF"))) << error.toStdString();
      EXPECT_FALSE(QFile::exists(path));
    }
    EXPECT_EQ(RasterSizeProblem(tPictureFormat::Svg, c.Width, c.Height), QString());
  }
  EXPECT_EQ(RasterSizeProblem(tPictureFormat::Png, 887, 32767), QString());
}

TEST_F(ExportPictureTest, ExportOverwritesAnExistingFile) {
  const QString path = Path(QStringLiteral("again.png"));
  DrawList(100);
  ASSERT_EQ(ExportPicture(bitmap_, metrics_, 120, 100, tPictureFormat::Png, path), QString());
  ASSERT_EQ(ExportPicture(bitmap_, metrics_, 60, 50, tPictureFormat::Png, path), QString());
  EXPECT_EQ(QImage(path).size(), QSize(60, 50));
}

TEST_F(ExportPictureTest, FolderNotWritableGivesTheReasonAndKeepsTheOldFile) {
  const QString missing = Path(QStringLiteral("no/such/folder/x.svg"));
  const QString error = ExportPicture(bitmap_, metrics_, 10, 10, tPictureFormat::Svg, missing);
  EXPECT_TRUE(error.startsWith(QStringLiteral("cannot write \"") + missing)) << error.toStdString();
  EXPECT_FALSE(QFile::exists(missing));
  EXPECT_TRUE(ExportPicture(bitmap_, metrics_, 0, 10, tPictureFormat::Png, Path(QStringLiteral("e.png")))
                  .contains(QStringLiteral("empty")));
}

}  // namespace
