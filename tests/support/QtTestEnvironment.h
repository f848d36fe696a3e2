#pragma once

// Timers, socket notifiers and the event dispatch inside a read need an
// application object. Include this header in exactly one source file of a
// GoogleTest executable: it registers a global environment that creates a
// QCoreApplication before the first test and destroys it after the last.

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <memory>

namespace qttest {

class QtEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        if (QCoreApplication::instance() == nullptr)
            fApp = std::make_unique<QCoreApplication>(fArgc, fArgv);
    }
    void TearDown() override { fApp.reset(); }

private:
    int fArgc = 1;
    char fName[16] = "pulsepanel_test";
    char* fArgv[2] = {fName, nullptr};
    std::unique_ptr<QCoreApplication> fApp;
};

inline const ::testing::Environment* const kQtEnvironment = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

} // namespace qttest
