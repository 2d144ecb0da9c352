// One QApplication for the whole test program: the window tests need widgets.
#include "AppEnvironment.h"

#include <QApplication>

namespace {
const auto* const Registered =
    ::testing::AddGlobalTestEnvironment(new tAppEnvironment<QApplication>("test_app"));
}  // namespace
