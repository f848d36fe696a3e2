#pragma once

// Timers, socket notifiers and the event dispatch inside a read need an
// application object. Include this header in exactly one source file of a
// GoogleTest executable without widgets: it registers a global environment
// that owns a QCoreApplication for the whole run.

#include "AppEnvironment.h"

namespace qttest {

inline const ::testing::Environment* const kQtEnvironment =
    ::testing::AddGlobalTestEnvironment(new AppEnvironment<QCoreApplication>);

} // namespace qttest
