/*
 * Builds the rig the settings-save tests run on: a simulator, a port opened on it through a port
 * directory that maps COM7 to the simulator's device, a Communication over that port, and the
 * settings-file commands wired to a recording host. The host logs each window call by name. Its
 * Initialize fills the snapshot either from a fixed list or from PlanReading, which sends the
 * reading plan's queries to the simulator. The remaining helpers compare setting values
 * numerically and read or write whole files.
 */
#include "StorageRig.h"
#include "QtTestEnvironment.h"

#include "settings/ReadingPlan.h"
#include "settings/SnapshotLines.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QFile>

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

// Each "dump" line is split at its first space, so "PULS1:DEL 0.0000125" gives name "PULS1:DEL"
// and value "0.0000125". A name that appears twice keeps its last value, because insert replaces
// the earlier one.
QMap<QString, QString> StateSim::Settings()
{
    QMap<QString, QString> settings;
    for (const QString& line : ControlLines(QStringLiteral("dump"))) {
        const qsizetype blank = line.indexOf(QLatin1Char(' '));
        const QString name = line.left(blank);
        // The settings are the ones named like the generator's commands.
        if (name.startsWith(QLatin1String("PULS")) || name.startsWith(QLatin1String("SYST")))
            settings.insert(name, line.mid(blank + 1));
    }
    return settings;
}

void RecordingFileHost::Initialize()
{
    Calls.append(QStringLiteral("Initialize"));
    // Reading takes precedence over ReadSnapshot. OnInitialize runs only after the snapshot is
    // set, so a hook sees the new lines.
    SnapshotLines = Reading ? Reading() : ReadSnapshot;
    if (OnInitialize)
        OnInitialize();
}

// Members are built in the order the header declares them, not the order listed here. Ports needs
// Sim.Device(), so Sim must stay declared before Ports.
StorageRig::StorageRig(const QStringList& simOptions)
    : Sim(simOptions), Ports(QStringLiteral("COM7=") + Sim.Device()), Port(Ports, Dialogs),
      Comm(Port, Flags, Log, Dialogs), Commands(Comm, Port, Dialogs, Host)
{
    // With a CR reply end, errors and events off and a 2000 ms response time, replies are framed
    // and no dialog pops up. Port 7 matches the COM7 entry in Ports, and Open comes after every
    // setting.
    Port.SetEndOfResponse(QByteArrayLiteral("\r"));
    Port.SetShowErrors(false);
    Port.SetAllowEvents(false);
    Port.SetResponseTime(2000);
    Port.SetPort(7);
    Port.SetBaud(115200);
    Port.Open();
    // The pause is a test seam; its real length is proven by the link tests.
    Comm.SetPauseMs(1);
}

bool SameValue(const QString& a, const QString& b)
{
    if (a == b)
        return true;
    bool okA = false;
    bool okB = false;
    const double x = a.toDouble(&okA);
    const double y = b.toDouble(&okB);
    // The tolerance is relative: 1e-12 of the larger magnitude. "2E-3" and "0.002" pass. "0" and
    // "1E-300" fail, because the 1e-300 difference exceeds 1e-312. Two texts that are not both
    // numbers match only when they are equal.
    return okA && okB && std::abs(x - y) <= 1e-12 * std::max(std::abs(x), std::abs(y));
}

bool WriteBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // Truncate drops any longer old content. Success also needs every byte written, not just an
    // open file.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

QByteArray ReadBytes(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened reads as empty, the same as an empty file.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList PlanReading(Communication& comm, ModelFamily family, int channels)
{
    // The date line comes from the current time, so two readings of the same generator differ only
    // in their first line.
    QStringList lines = {
        SnapshotDateLine(QDateTime::currentDateTime()), SnapshotComment(QStringLiteral("Larkspire M422")),
        SnapshotComment(QStringLiteral("Serial Number: 1234")), SnapshotComment(QStringLiteral("Firmware Ver: 1.2.3")),
        SnapshotComment(QStringLiteral("FPGA Ver: 4.5.6"))};
    QList<ReadStep> steps = SystemReadingSteps(family);
    for (int channel = 1; channel <= channels; ++channel)
        steps += ChannelReadingSteps(family, channel);
    for (const ReadStep& step : steps) {
        // Steps with no query or no snapshot header have no line in the snapshot.
        if (step.Query.isEmpty() || step.SnapshotHeader.isEmpty())
            continue;
        const QByteArray query = step.Query.toLatin1();
        QString line;
        // The step's Kind picks both the query call and the formatter. QueryKind::None leaves the
        // line empty, and an empty line is dropped below.
        switch (step.Kind) {
        case QueryKind::Value:
            line = SnapshotReplyLine(step, comm.QueryValue(query));
            break;
        case QueryKind::Int:
            line = SnapshotCountLine(step, comm.QueryInt(query));
            break;
        case QueryKind::Int64:
            line = SnapshotCountLine(step, comm.QueryInt64(query));
            break;
        case QueryKind::Float:
            line = SnapshotNumberLine(step, comm.QueryFloat(query));
            break;
        case QueryKind::None:
            break;
        }
        if (!line.isEmpty())
            lines.append(line);
    }
    return lines;
}
