// One QApplication for the whole test program: the window tests need widgets.
#include <QApplication>
#include <gtest/gtest.h>
#include <memory>

namespace {

class WindowEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    static int argc = 1;
    static char name[] = "test_app";
    static char* argv[] = {name, nullptr};
    app_ = std::make_unique<QApplication>(argc, argv);
  }
  void TearDown() override { app_.reset(); }

 private:
  std::unique_ptr<QApplication> app_;
};

const auto* const Registered = ::testing::AddGlobalTestEnvironment(new WindowEnvironment);

}  // namespace
