/*
 * Starts a detached fresh copy of the program, ends the event loop on request, and lets a copy
 * find out whether a restart started it. StartNewCopy and TakeRestartMark meet only through the
 * environment variable that RestartMarkVariable names: the parent sets it for the child, and the
 * child reads and clears it.
 */
#include "platform/ApplicationControl.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>

#include <csignal>

namespace platform {

SystemApplicationControl::SystemApplicationControl(QString programPath) : fProgramPath(std::move(programPath)) {}

bool SystemApplicationControl::StartNewCopy()
{
    QProcess process;
    // An empty program path falls back to this process's own executable file.
    process.setProgram(fProgramPath.isEmpty() ? QCoreApplication::applicationFilePath() : fProgramPath);
    process.setArguments(NewCopyArguments());
    // Only the new copy's environment carries the mark; this process's own
    // stays as it was.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(RestartMarkVariable()), QStringLiteral("1"));
    process.setProcessEnvironment(environment);
    return process.startDetached();
}

void SystemApplicationControl::Quit()
{
    fQuit = true;
    // The flag is set before exit so that QuitRequested is already true even when no event loop
    // runs yet.
    QCoreApplication::exit(0);
}

QByteArray RestartMarkVariable()
{
    return QByteArrayLiteral("PULSEPANEL_RESTARTED");
}

bool TakeRestartMark()
{
    const bool marked = qEnvironmentVariableIsSet(RestartMarkVariable().constData());
    qunsetenv(RestartMarkVariable().constData());
    return marked;
}

void KeepRunningWhenOutputCloses()
{
#ifdef SIGPIPE
    // Platforms without SIGPIPE have no such signal to ignore, so the call is compiled only where
    // it exists.
    std::signal(SIGPIPE, SIG_IGN);
#endif
}

} // namespace platform
