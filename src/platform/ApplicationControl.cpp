#include "platform/ApplicationControl.h"

#include <QCoreApplication>
#include <QProcess>

namespace platform {

SystemApplicationControl::SystemApplicationControl(QString programPath) : fProgramPath(std::move(programPath)) {}

bool SystemApplicationControl::StartNewCopy()
{
    const QString path = fProgramPath.isEmpty() ? QCoreApplication::applicationFilePath() : fProgramPath;
    return QProcess::startDetached(path, QStringList());
}

void SystemApplicationControl::Quit()
{
    fQuit = true;
    QCoreApplication::exit(0);
}

} // namespace platform
