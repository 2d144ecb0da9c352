// One Qt application object of type TApp for the whole test program, made before the first
// test and gone after the last: widgets need a QApplication, fonts and painting a
// QGuiApplication.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

template <typename TApp>
class tAppEnvironment : public ::testing::Environment {
 public:
  explicit tAppEnvironment(const char* ProgramName) : name_(ProgramName) {}
  void SetUp() override { app_ = std::make_unique<TApp>(argc_, argv_); }
  void TearDown() override { app_.reset(); }

 private:
  // Qt keeps the arguments for the application's lifetime.
  std::string name_;
  int argc_ = 1;
  char* argv_[2] = {name_.data(), nullptr};
  std::unique_ptr<TApp> app_;
};
