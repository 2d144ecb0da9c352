#include "app/u_KorvoSource.h"
#include "app/uWindowModule.h"
#include "settings/UtilitiesDx.h"

#include <QCoreApplication>
#include <cstdio>
#include <dlfcn.h>
#include <filesystem>

// The batch mode and the usage are told apart before any application object exists: they
// need no display.
static bool NeedsNoWindow(int argc, char** argv) {
  return (argc > 2 && qstrcmp(argv[argc - 1], "-b") == 0) ||
         (argc == 2 && qstrcmp(argv[1], "--help") == 0);
}

// The window module lies beside the program file, links followed. It is loaded by that full
// path, never by a bare name, so that no library in the current folder or on a search path can
// stand in for it; RTLD_NOW makes a module that does not fit fail here rather than midway.
static int StartWindow(int& argc, char** argv) {
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) {
    std::fprintf(stderr, "The program's folder is unknown: %s\n", error.message().c_str());
    return 1;
  }
  const std::string module = (program.parent_path() / KORVO_WINDOW_MODULE).string();
  void* handle = dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
  const auto run =
      handle ? reinterpret_cast<decltype(&KorvoWindowMain)>(dlsym(handle, "KorvoWindowMain"))
             : nullptr;
  if (!run) {
    std::fprintf(stderr, "The window module \"%s\" could not be loaded: %s\n", module.c_str(),
                 dlerror());
    return 1;
  }
  return run(argc, argv);
}

int main(int argc, char** argv) {
  if (NeedsNoWindow(argc, argv)) {
    QCoreApplication app(argc, argv);
    SetAppIdentity(QStringLiteral("Korvo"));
    ProgramArgs = app.arguments();
    if (IsUsageCommandLine()) {
      std::fputs(qPrintable(KorvoUsage()), stdout);
      return 0;
    }
    if (IsBatchCommandLine()) {
      RunBatch();
      MessageHooks.Exit(ExitCode);  // a large tree needs no tearing down
    }
  }
  return StartWindow(argc, argv);
}
