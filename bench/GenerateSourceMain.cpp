// korvo_gensource OUT.pas [MEGABYTES]: writes the generated benchmark unit.
#include "GenerateSource.h"

#include <QFile>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fputs("usage: korvo_gensource OUT.pas [MEGABYTES]\n", stderr);
    return 1;
  }
  const qsizetype mb = argc > 2 ? std::atoi(argv[2]) : 20;
  QFile f(QString::fromLocal8Bit(argv[1]));
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 1;
  f.write(GeneratePascalUnit(mb * 1024 * 1024));
  return 0;
}
