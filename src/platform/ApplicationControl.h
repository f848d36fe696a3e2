#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace platform {

// How the program starts a fresh copy of itself and ends; tests replace it.
class ApplicationControl {
public:
    virtual ~ApplicationControl() = default;
    // Starts the program's own file again, detached, with NewCopyArguments()
    // and the restart's mark in its environment (TakeRestartMark).
    virtual bool StartNewCopy() = 0;
    // Tells the application to end (its event loop returns, or it never starts).
    virtual void Quit() = 0;
    virtual bool QuitRequested() const = 0;

    // The switches the fresh copy gets, the program's name not included; none
    // until set. The program sets those of its own command line; a restart
    // may change them first (where the panel listens by then).
    void SetNewCopyArguments(const QStringList& arguments) { fNewCopyArguments = arguments; }
    const QStringList& NewCopyArguments() const { return fNewCopyArguments; }

private:
    QStringList fNewCopyArguments;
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

// The environment variable that tells a copy it was started by a restart.
QByteArray RestartMarkVariable();

// True when this copy was started by a restart: the copy before it may still
// be ending and hold what this one needs for a moment (its listening
// addresses). The mark is taken away, so that a program this copy starts
// otherwise does not inherit it.
bool TakeRestartMark();

// A panel outlives whoever reads its standard error when a restart starts
// its new copy from a script's pipe, or a script stops reading: a line
// written there must then be lost quietly, not end the program with a broken
// pipe. Programs the panel starts (through QProcess) get the default back.
void KeepRunningWhenOutputCloses();

} // namespace platform
