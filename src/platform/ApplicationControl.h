#pragma once

#include <QString>

namespace platform {

// How the program starts a fresh copy of itself and ends; tests replace it.
class ApplicationControl {
public:
    virtual ~ApplicationControl() = default;
    // Starts the program's own file again, without arguments, detached.
    virtual bool StartNewCopy() = 0;
    // Tells the application to end (its event loop returns, or it never starts).
    virtual void Quit() = 0;
    virtual bool QuitRequested() const = 0;
};

// The real thing: QProcess::startDetached of `programPath` (the program's own
// file by default) and QCoreApplication::exit.
class SystemApplicationControl : public ApplicationControl {
public:
    explicit SystemApplicationControl(QString programPath = QString());
    bool StartNewCopy() override;
    void Quit() override;
    bool QuitRequested() const override { return fQuit; }

private:
    QString fProgramPath;
    bool fQuit = false;
};

} // namespace platform
