// One QGuiApplication for the whole test program: fonts and painting need it.
#include "AppEnvironment.h"

#include <QGuiApplication>

namespace {
const auto* const Registered =
    ::testing::AddGlobalTestEnvironment(new tAppEnvironment<QGuiApplication>("test_render"));
}  // namespace
