// What start-up tells the operator about serial ports it could not open: a
// device the user has no permission for (the dialout hint), and a device that
// another program holds. The panel's start-up runs in a process of its own
// (pulsepanel_startup_probe) so that it can run as another user: as root,
// which opens everything, it runs as nobody; otherwise the device's mode is
// 000. Ports are pulsegen-sim pseudo-terminals.

#include "QtTestEnvironment.h"
#include "SimPeer.h"

#include "operation/Startup.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

bool RunningAsRoot()
{
    return ::geteuid() == 0;
}

struct Shown {
    QString Text;
    bool Warning = false;
    QStringList Entries;
};

// Runs the panel's start-up with `ports` as the port list and `switches` on
// its command line, as nobody when `asNobody`; returns what it showed.
QList<Shown> RunStartup(const QString& ports, const QStringList& switches, bool asNobody)
{
    QList<Shown> shown;
    // nobody must be able to reach the program: a copy in a folder open to all.
    QTemporaryDir dir;
    const QString probe = dir.filePath(QStringLiteral("pulsepanel_startup_probe"));
    if (!QFile::copy(QStringLiteral(STARTUP_PROBE_PATH), probe) || ::chmod(QFile::encodeName(dir.path()), 0755) != 0 ||
        ::chmod(QFile::encodeName(probe), 0755) != 0) {
        ADD_FAILURE() << "cannot lay out the start-up probe";
        return shown;
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("PULSEPANEL_PORTS"), ports);
    env.insert(QStringLiteral("HOME"), dir.path());
    QProcess process;
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(dir.path());
    if (asNobody) {
        process.start(QStringLiteral("setpriv"),
                      QStringList{QStringLiteral("--reuid=nobody"), QStringLiteral("--regid=nogroup"),
                                  QStringLiteral("--clear-groups"), probe} +
                          switches);
    } else {
        process.start(probe, switches);
    }
    if (!process.waitForStarted(10000) || !process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished(5000);
        ADD_FAILURE() << "the start-up probe did not end within 60 s";
        return shown;
    }
    const QByteArray out = process.readAllStandardOutput();
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(out.trimmed(), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << out.toStdString();
    for (const QJsonValue& value : document.array()) {
        const QJsonObject object = value.toObject();
        Shown one;
        one.Text = object.value(QStringLiteral("text")).toString();
        one.Warning = object.value(QStringLiteral("warning")).toBool();
        for (const QJsonValue& entry : object.value(QStringLiteral("entries")).toArray())
            one.Entries.append(entry.toString());
        shown.append(one);
    }
    return shown;
}

// A simulator whose device the start-up may not open: mode 000, and run as
// nobody where the test runs as root.
std::unique_ptr<SimPeer> ForbiddenGenerator()
{
    auto sim = std::make_unique<SimPeer>(QStringList{QStringLiteral("--model"), QStringLiteral("M424")});
    EXPECT_EQ(::chmod(QFile::encodeName(sim->Device()), 0), 0);
    return sim;
}

// A simulator that answers at no rate the scan tries, on a device anyone may open.
std::unique_ptr<SimPeer> OpenSilentPort()
{
    auto sim = std::make_unique<SimPeer>(QStringList{QStringLiteral("--baud"), QStringLiteral("1200")});
    EXPECT_EQ(::chmod(QFile::encodeName(sim->Device()), 0666), 0);
    return sim;
}

QString Port(int number, const SimPeer& sim)
{
    return QStringLiteral("COM") + QString::number(number) + QLatin1Char('=') + sim.Device();
}

QString DialoutHint(const QString& devices)
{
    return QStringLiteral("No permission to open ") + devices +
           QStringLiteral(". To use serial ports your user must be in the dialout group (sudo adduser $USER dialout), "
                          "then log out and log in again.");
}

TEST(PortHint, ScanNamesTheDevicesWithoutPermissionOnceAfterTheNoDevicePromptAndGoesOn)
{
    const auto first = ForbiddenGenerator();
    const auto silent = OpenSilentPort();
    const auto third = ForbiddenGenerator();
    const QList<Shown> shown =
        RunStartup(Port(1, *first) + QLatin1Char(';') + Port(2, *silent) + QLatin1Char(';') + Port(3, *third), {},
                   RunningAsRoot());

    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown.at(0).Warning);
    const QString expected = Startup::NoDeviceText() + QStringLiteral("\n\r\n\r") +
                             DialoutHint(QStringLiteral("COM1 (") + first->Device() + QStringLiteral(") and COM3 (") +
                                         third->Device() + QLatin1Char(')'));
    EXPECT_EQ(shown.at(0).Text.toStdString(), expected.toStdString());
    // The scan went on past the first refused port: all six rates, twice, on COM2.
    EXPECT_EQ(silent->TranscriptTexts(), QStringList(12, QStringLiteral("*IDN?")));
    EXPECT_TRUE(first->TranscriptTexts().isEmpty());
    EXPECT_TRUE(third->TranscriptTexts().isEmpty());
}

TEST(PortHint, PickerIsPrecededByTheDialoutHintForThePortsItCannotList)
{
    const auto forbidden = ForbiddenGenerator();
    const auto open = OpenSilentPort();
    const QList<Shown> shown =
        RunStartup(Port(1, *forbidden) + QLatin1Char(';') + Port(2, *open), {QStringLiteral("-pick")}, RunningAsRoot());

    ASSERT_EQ(shown.size(), 2);
    EXPECT_FALSE(shown.at(0).Warning);
    EXPECT_EQ(shown.at(0).Text.toStdString(),
              DialoutHint(QStringLiteral("COM1 (") + forbidden->Device() + QLatin1Char(')')).toStdString());
    EXPECT_EQ(shown.at(1).Entries, QStringList{QStringLiteral("COM2  ") + open->Device()});
}

TEST(PortHint, ScanNamesThePortThatAnotherProgramHolds)
{
    SimPeer generator({QStringLiteral("--model"), QStringLiteral("M424")});
    // Another program takes the device's advisory lock, as a second panel would.
    QProcess holder;
    holder.start(QStringLiteral("flock"),
                 {QStringLiteral("--exclusive"), QStringLiteral("--nonblock"), QStringLiteral("--close"),
                  generator.Device(), QStringLiteral("-c"), QStringLiteral("echo locked; read line")});
    ASSERT_TRUE(holder.waitForStarted(10000));
    ASSERT_TRUE(holder.waitForReadyRead(10000));
    ASSERT_EQ(holder.readLine().trimmed(), QByteArray("locked"));

    const QList<Shown> shown = RunStartup(Port(1, generator), {}, false);

    holder.closeWriteChannel();
    if (!holder.waitForFinished(5000))
        holder.kill();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown.at(0).Warning);
    EXPECT_EQ(shown.at(0).Text.toStdString(),
              (Startup::NoDeviceText() + QStringLiteral("\n\r\n\rCOM1 (") + generator.Device() +
               QStringLiteral(") is in use by another program. Close that program, then try again."))
                  .toStdString());
    EXPECT_TRUE(generator.TranscriptTexts().isEmpty());
}

} // namespace
