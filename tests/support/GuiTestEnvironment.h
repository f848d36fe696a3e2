#pragma once

// The widgets' counterpart of QtTestEnvironment.h: include it in a GoogleTest
// executable that builds windows, and a QApplication exists for every test.

#include "AppEnvironment.h"

#include <QApplication>

namespace qttest {

inline const ::testing::Environment* const kGuiEnvironment =
    ::testing::AddGlobalTestEnvironment(new AppEnvironment<QApplication>);

} // namespace qttest
