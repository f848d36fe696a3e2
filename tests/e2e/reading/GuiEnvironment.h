#pragma once

// One QApplication for every test of the executable (GoogleTest environment).

#include <QApplication>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

// Readable failures: texts as texts, lists one entry per line.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

inline void PrintTo(const QStringList& list, std::ostream* out)
{
    *out << "{\n";
    for (const QString& text : list)
        *out << "  \"" << text.toStdString() << "\"\n";
    *out << "}";
}

class GuiEnvironment : public ::testing::Environment {
public:
    void SetUp() override { fApp = std::make_unique<QApplication>(fArgc, fArgv); }
    void TearDown() override { fApp.reset(); }

private:
    int fArgc = 1;
    char fName[20] = "reading_e2e_tests";
    char* fArgv[2] = {fName, nullptr};
    std::unique_ptr<QApplication> fApp;
};
