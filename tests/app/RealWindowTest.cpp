// The real korvo binary in a real X server: its window comes up with the source's caption,
// its paint box shows the same pixels as korvo-cli's picture of the source at the paint box's
// width, and Esc closes it with exit code 0.
#include "TestKit.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QImage>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The paint box of the designed window: 840 wide, the box 27 narrower.
constexpr int PaintBoxWidth = 840 - 27;
constexpr int BandHeight = 200;

int Channel(QRgb a, QRgb b) {
  return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                   std::abs(qBlue(a) - qBlue(b))});
}

// Pixels of Band that differ clearly from Shot at (Left, Top).
int Differing(const QImage& Shot, const QImage& Band, int Left, int Top) {
  int n = 0;
  for (int y = 0; y < Band.height(); ++y)
    for (int x = 0; x < Band.width(); ++x)
      n += Channel(Shot.pixel(Left + x, Top + y), Band.pixel(x, y)) > 96;
  return n;
}

TEST(RealWindow, ShowsTheDiagramAndClosesWithEsc) {
  for (const char* tool : {"xvfb-run", "Xvfb", "xdotool", "xwd", "xwdtopnm"})
    ASSERT_FALSE(QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
        << tool << " is missing: scripts/setup.sh installs it";
  QTemporaryDir temp;
  ASSERT_TRUE(temp.isValid());
  const QString source = temp.filePath(QStringLiteral("Shapes.pas"));
  ASSERT_TRUE(QFile::copy(TestKit::SourcePath(QStringLiteral("examples/Shapes.pas")), source));

  QProcess x;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.remove(QStringLiteral("QT_QPA_PLATFORM"));
  env.insert(QStringLiteral("XDG_DATA_HOME"), temp.filePath(QStringLiteral("data")));
  env.insert(QStringLiteral("XDG_CONFIG_HOME"), temp.filePath(QStringLiteral("config")));
  env.insert(
      QStringLiteral("LSAN_OPTIONS"),
      QStringLiteral("suppressions=") + TestKit::SourcePath(QStringLiteral("tests/app/lsan.supp")));
  x.setProcessEnvironment(env);
  x.start(QStringLiteral("xvfb-run"),
          {QStringLiteral("-a"), QStringLiteral("-s"),
           QStringLiteral("-screen 0 1280x1024x24 -nolisten tcp"),
           TestKit::SourcePath(QStringLiteral("tests/app/RealWindow.sh")),
           QStringLiteral(KORVO_EXE), source, temp.path()});
  ASSERT_TRUE(x.waitForFinished(120000));
  auto read = [&](const char* name) {
    return TestKit::ReadText(temp.filePath(QString::fromLatin1(name))).trimmed();
  };
  ASSERT_EQ(read("error.txt"), QString()) << read("stderr.txt").toStdString();
  EXPECT_EQ(read("title.txt"), QStringLiteral("Korvo 2.0.0 :   Shapes.pas"));
  EXPECT_EQ(read("rc.txt"), QStringLiteral("0")) << read("stderr.txt").toStdString();

  int left = -1, top = -1;
  for (const QString& line : read("geometry.txt").split(u'\n')) {
    if (line.startsWith(u"X=")) left = line.mid(2).toInt();
    if (line.startsWith(u"Y=")) top = line.mid(2).toInt();
  }
  ASSERT_GE(left, 0);
  const QImage shot =
      QImage(temp.filePath(QStringLiteral("screen.ppm"))).convertToFormat(QImage::Format_RGB32);
  ASSERT_FALSE(shot.isNull());

  QString out;
  ASSERT_EQ(TestKit::RunProgram(
                QStringLiteral(KORVO_CLI),
                {QStringLiteral("export"), QStringLiteral("--width"),
                 QString::number(PaintBoxWidth), QStringLiteral("-o"), temp.path(), source},
                &out),
            0);
  const QImage picture = QImage(out.trimmed()).convertToFormat(QImage::Format_RGB32);
  ASSERT_FALSE(picture.isNull()) << out.toStdString();
  const QImage band = picture.copy(0, 0, PaintBoxWidth, std::min(BandHeight, picture.height()));

  // The box lies 1 pixel in from the window's left edge, below the menu bar, whose height
  // depends on the style: the best row within reach is the box's top.
  int best = INT32_MAX;
  for (int y = top; y < top + 80; ++y) best = std::min(best, Differing(shot, band, left + 1, y));
  const int pixels = band.width() * band.height();
  EXPECT_LT(best, pixels / 100) << "of " << pixels << " pixels";
}

}  // namespace
