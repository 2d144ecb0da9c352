// korvo_gensource OUT.pas [MEGABYTES]: writes the generated benchmark unit.
// korvo_gensource --c OUT.c [MEGABYTES]: writes the generated C source of that size.
// korvo_gensource --tall REPEATS OUT.pas: writes the tall program of REPEATS sections.
// korvo_gensource --procs COUNT OUT.pas: writes the unit with COUNT procedures.
#include "GenerateSource.h"

#include <QFile>
#include <cstdio>
#include <cstdlib>
#include <cstring>

static constexpr const char* Usage =
    "usage: korvo_gensource OUT.pas [MEGABYTES]\n"
    "       korvo_gensource --c OUT.c [MEGABYTES]\n"
    "       korvo_gensource --tall REPEATS OUT.pas\n"
    "       korvo_gensource --procs COUNT OUT.pas\n";

// A count or size given on the command line: a whole number above 0, else -1.
static int Positive(const char* Arg) {
  char* end = nullptr;
  const long n = std::strtol(Arg, &end, 10);
  return end != Arg && *end == '\0' && n > 0 && n <= 1 << 20 ? int(n) : -1;
}

int main(int argc, char** argv) {
  if (argc > 1 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::fputs(Usage, stdout);
    return 0;
  }
  const bool tall = argc > 1 && std::strcmp(argv[1], "--tall") == 0;
  const bool procs = argc > 1 && std::strcmp(argv[1], "--procs") == 0;
  const bool c = argc > 1 && std::strcmp(argv[1], "--c") == 0;
  const bool counted = tall || procs;
  const int out = counted || c ? 2 + counted : 1;
  const int count = counted && argc > 2 ? Positive(argv[2]) : 1;
  const int mb = !counted && argc > out + 1 ? Positive(argv[out + 1]) : 20;
  // An output name that looks like an option is a mistyped option, not a file to fill.
  if (argc <= out || argv[out][0] == '-' || count < 0 || mb < 0) {
    std::fputs(Usage, stderr);
    return 1;
  }
  const qsizetype bytes = qsizetype(mb) * 1024 * 1024;
  const QByteArray text = tall    ? GenerateOneViewProgram(tOneViewShape::Tall, count)
                          : procs ? GeneratePascalProcedures(count)
                          : c     ? GenerateCSource(bytes)
                                  : GeneratePascalUnit(bytes);
  QFile f(QString::fromLocal8Bit(argv[out]));
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(text) != text.size() ||
      !f.flush()) {
    std::fprintf(stderr, "korvo_gensource: cannot write %s\n", argv[out]);
    return 1;
  }
  return 0;
}
