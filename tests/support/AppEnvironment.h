#pragma once

// A GoogleTest environment that owns the application object of a test
// executable: created before the first test, destroyed after the last.
// QtTestEnvironment.h and GuiTestEnvironment.h register one.

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <memory>

namespace qttest {

template <typename App> class AppEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        if (QCoreApplication::instance() == nullptr)
            fApp = std::make_unique<App>(fArgc, fArgv);
    }
    void TearDown() override { fApp.reset(); }

private:
    int fArgc = 1;
    char fName[16] = "pulsepanel_test";
    char* fArgv[2] = {fName, nullptr};
    std::unique_ptr<App> fApp;
};

} // namespace qttest
