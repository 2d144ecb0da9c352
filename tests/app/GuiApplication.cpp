// One QApplication for the whole test program: the window's units need widgets. Made only
// when no other part of the program has made one.
#include <QApplication>
#include <gtest/gtest.h>
#include <memory>

namespace {

class GuiApplication : public ::testing::Environment {
 public:
  void SetUp() override {
    if (QCoreApplication::instance()) return;
    static int argc = 1;
    static char name[] = "test_app";
    static char* argv[] = {name, nullptr};
    app_ = std::make_unique<QApplication>(argc, argv);
  }
  void TearDown() override { app_.reset(); }

 private:
  std::unique_ptr<QApplication> app_;
};

const auto* const Registered = ::testing::AddGlobalTestEnvironment(new GuiApplication);

}  // namespace
