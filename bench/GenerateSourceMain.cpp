// korvo_gensource OUT.pas [MEGABYTES]: writes the generated benchmark unit.
// korvo_gensource --c OUT.c [MEGABYTES]: writes the generated C source of that size.
// korvo_gensource --tall REPEATS OUT.pas: writes the tall program of REPEATS sections.
// korvo_gensource --procs COUNT OUT.pas: writes the unit with COUNT procedures.
#include "GenerateSource.h"

#include <QFile>
#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
  const bool tall = argc > 1 && std::strcmp(argv[1], "--tall") == 0;
  const bool procs = argc > 1 && std::strcmp(argv[1], "--procs") == 0;
  const bool c = argc > 1 && std::strcmp(argv[1], "--c") == 0;
  const bool counted = tall || procs;
  const int out = counted || c ? 2 + counted : 1;
  if (argc <= out) {
    std::fputs(
        "usage: korvo_gensource OUT.pas [MEGABYTES]\n"
        "       korvo_gensource --c OUT.c [MEGABYTES]\n"
        "       korvo_gensource --tall REPEATS OUT.pas\n"
        "       korvo_gensource --procs COUNT OUT.pas\n",
        stderr);
    return 1;
  }
  QFile f(QString::fromLocal8Bit(argv[out]));
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 1;
  if (tall) {
    f.write(GenerateOneViewProgram(tOneViewShape::Tall, std::atoi(argv[2])));
  } else if (procs) {
    f.write(GeneratePascalProcedures(std::atoi(argv[2])));
  } else {
    const qsizetype mb = argc > out + 1 ? std::atoi(argv[out + 1]) : 20;
    f.write(c ? GenerateCSource(mb * 1024 * 1024) : GeneratePascalUnit(mb * 1024 * 1024));
  }
  return 0;
}
