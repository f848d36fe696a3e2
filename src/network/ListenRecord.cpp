#include "network/ListenRecord.h"

#include <QCoreApplication>
#include <QDir>
#include <QLockFile>
#include <QSaveFile>
#include <QStandardPaths>

ListenRecord::ListenRecord() = default;

ListenRecord::~ListenRecord()
{
    Remove();
}

QString ListenRecord::Folder()
{
    // Where the system names no runtime folder (XDG_RUNTIME_DIR unset, as
    // under some su or cron sessions) the toolkit would warn on standard
    // error and pick one of its own; a folder of the user's in the temporary
    // folder serves as well. pulsectl and the panel use the same rule.
#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR"))
        return QDir(QDir::tempPath()).filePath(QStringLiteral("pulsepanel-") + qEnvironmentVariable("USER"));
#endif
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return runtime.isEmpty() ? QString() : QDir(runtime).filePath(QStringLiteral("pulsepanel"));
}

QString ListenRecord::FileName()
{
    return QStringLiteral("listen-") + QString::number(QCoreApplication::applicationPid());
}

bool ListenRecord::Write(const QString& endpoints, const QString& device)
{
    const QString folder = Folder();
    if (folder.isEmpty() || !QDir().mkpath(folder))
        return false;
    const QString path = QDir(folder).filePath(FileName());
    if (!fLock) {
        fLock = std::make_unique<QLockFile>(path + QStringLiteral(".lock"));
        // Only a dead owner makes the lock stale, however long a panel listens.
        fLock->setStaleLockTime(0);
        if (!fLock->tryLock(0)) {
            fLock.reset();
            return false;
        }
    }
    fPath = path;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write((endpoints + QLatin1Char('\n') + device + QLatin1Char('\n')).toUtf8());
    return file.commit();
}

void ListenRecord::Remove()
{
    if (!fPath.isEmpty())
        QFile::remove(fPath);
    fPath.clear();
    fLock.reset();
}
