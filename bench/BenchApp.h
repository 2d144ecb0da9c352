// The one Qt application object of a benchmark program, made at the first call, on the
// offscreen platform unless QT_QPA_PLATFORM names another.
#pragma once

#include <QByteArray>

#include <memory>

template <typename TApp>
TApp& BenchApp() {
  static int argc = 1;
  static char name[] = "korvo_bench";
  static char* argv[] = {name, nullptr};
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static const auto app = std::make_unique<TApp>(argc, argv);
  return *app;
}
