// korvo_samepixels DIR1 DIR2: whether every picture file in DIR1 has a file of the same
// name in DIR2 with the same pixels (decoded, so encoders may differ). Prints one line per
// file that differs or is missing, then a summary; exit code 1 when any does.
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <cstdio>

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc != 3) {
    std::fputs("usage: korvo_samepixels DIR1 DIR2\n", stderr);
    return 2;
  }
  const QDir a(QString::fromLocal8Bit(argv[1])), b(QString::fromLocal8Bit(argv[2]));
  const QStringList names = a.entryList({"*.png", "*.bmp"}, QDir::Files, QDir::Name);
  int differing = 0;
  for (const QString& name : names) {
    const QImage x = QImage(a.filePath(name)).convertToFormat(QImage::Format_RGB32);
    const QImage y = QImage(b.filePath(name)).convertToFormat(QImage::Format_RGB32);
    if (x.isNull() || y.isNull() || x != y) {
      std::printf("differs: %s\n", qPrintable(name));
      ++differing;
    }
  }
  std::printf("%lld pictures compared, %d differ\n", static_cast<long long>(names.size()),
              differing);
  return names.isEmpty() || differing > 0 ? 1 : 0;
}
