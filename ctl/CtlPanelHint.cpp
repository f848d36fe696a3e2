#include "CtlPanelHint.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QStandardPaths>

namespace {

// The same device under another name (a link such as /dev/serial/by-id/...).
bool SameDevice(const QString& a, const QString& b)
{
    if (a == b)
        return true;
    const QString canonicalA = QFileInfo(a).canonicalFilePath();
    return !canonicalA.isEmpty() && canonicalA == QFileInfo(b).canonicalFilePath();
}

// --panel's value for an endpoint: the port alone where the panel listens on
// 127.0.0.1, where --panel looks by default.
QString PanelArgument(const QString& endpoints)
{
    const QString first = endpoints.section(QLatin1Char(','), 0, 0).trimmed();
    const QLatin1String local("127.0.0.1:");
    return first.startsWith(local) ? first.mid(local.size()) : first;
}

} // namespace

QString ListenRecordFolder()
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

QList<ListeningPanel> ListeningPanels(const QString& folder)
{
    QList<ListeningPanel> panels;
    if (folder.isEmpty())
        return panels;
    const QDir dir(folder);
    for (const QString& name : dir.entryList({QStringLiteral("listen-*")}, QDir::Files, QDir::Name)) {
        if (name.endsWith(QLatin1String(".lock")))
            continue;
        // A lock that can be taken belongs to nobody: that panel has ended.
        QLockFile lock(dir.filePath(name + QStringLiteral(".lock")));
        lock.setStaleLockTime(0);
        if (lock.tryLock(0)) {
            lock.unlock();
            continue;
        }
        QFile record(dir.filePath(name));
        if (!record.open(QIODevice::ReadOnly))
            continue;
        const QStringList lines = QString::fromUtf8(record.readAll()).split(QLatin1Char('\n'));
        if (lines.size() < 2 || lines.first().isEmpty())
            continue;
        panels.append({lines.at(0), lines.at(1)});
    }
    return panels;
}

QString PanelHint(const QStringList& devicesInUse, const QList<ListeningPanel>& panels)
{
    for (const ListeningPanel& panel : panels) {
        for (const QString& device : devicesInUse) {
            if (!panel.Device.isEmpty() && SameDevice(device, panel.Device))
                return QStringLiteral("the panel listening at ") + panel.Endpoints.section(QLatin1Char(','), 0, 0) +
                       QStringLiteral(" holds ") + QDir::toNativeSeparators(device) +
                       QStringLiteral(": reach the generator through it with pulsectl --panel ") +
                       PanelArgument(panel.Endpoints);
        }
    }
    if (panels.isEmpty())
        return QString();
    const ListeningPanel& panel = panels.first();
    return QStringLiteral("a panel listens at ") + panel.Endpoints.section(QLatin1Char(','), 0, 0) +
           QStringLiteral(": if it holds the generator, reach it with pulsectl --panel ") +
           PanelArgument(panel.Endpoints);
}
