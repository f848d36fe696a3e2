// A device named with --device goes by its own COM number, the one the panel
// gives it (its entry in the list of ports, else the fixed numbering rule for
// its name or the name its link leads to), and by its path where it has none,
// never by a number it does not have.

#include "CtlDeviceNumber.h"
#include "CtlRig.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(CtlDeviceNames, TheNumberComesFromTheListElseFromTheRuleForTheDeviceOrItsLink)
{
    // What the file system would resolve, written out: links and the devices they lead to.
    const QMap<QString, QString> canonical = {
        {"/dev/ttyUSB3", "/dev/ttyUSB3"},   {"/dev/ttyACM1", "/dev/ttyACM1"},
        {"/dev/ttyS4", "/dev/ttyS4"},       {"/dev/ttyAMA0", "/dev/ttyAMA0"},
        {"/dev/ttyUSB0", "/dev/ttyUSB0"},   {"/dev/serial/by-id/usb-FTDI_FT232R-if00-port0", "/dev/ttyUSB0"},
        {"/dev/pts/7", "/dev/pts/7"},       {"/tmp/generator", "/dev/pts/7"},
        {"/dev/ttyUSB32", "/dev/ttyUSB32"},
    };
    const CanonicalPathOf resolve = [&canonical](const QString& path) { return canonical.value(path); };
    const QList<platform::SerialPortEntry> none;
    const QList<platform::SerialPortEntry> listed =
        platform::PortDirectory::ParsePortsText(QStringLiteral("COM7=/dev/pts/7;COM12=/dev/ttyUSB0;COM3=/dev/ttyS0"));

    struct Case {
        const char* Path;
        const QList<platform::SerialPortEntry>& Entries;
        int Number;
    };
    const QList<Case> cases = {
        {"/dev/ttyUSB3", none, 36},
        {"/dev/ttyACM1", none, 66},
        {"/dev/ttyS4", none, 5},
        {"/dev/ttyAMA0", none, 97},
        {"/dev/serial/by-id/usb-FTDI_FT232R-if00-port0", none, 33},
        {"/dev/ttyUSB32", none, 0},
        {"/dev/pts/7", none, 0},
        {"/tmp/generator", none, 0},
        {"/dev/no-such-device", none, 0},
        // The list of ports wins over the rule, reached by the path or through a link.
        {"/dev/pts/7", listed, 7},
        {"/tmp/generator", listed, 7},
        {"/dev/ttyUSB0", listed, 12},
        {"/dev/serial/by-id/usb-FTDI_FT232R-if00-port0", listed, 12},
        {"/dev/ttyUSB3", listed, 36},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Path);
        EXPECT_EQ(DeviceComNumber(QLatin1String(c.Path), c.Entries, resolve), c.Number);
    }
}

TEST(CtlDeviceNames, ADeviceGoesByItsListedNumberThroughALinkAndByItsPathWithoutOne)
{
    QTemporaryDir dir;
    const QString link = dir.filePath(QStringLiteral("generator"));
    SimPeer sim({QStringLiteral("--model"), QStringLiteral("M424"), QStringLiteral("--link"), link});

    // Listed as COM7 under its own path; named through the link.
    const CtlResult listed = RunCtl({QStringLiteral("--device"), link, QStringLiteral("identify")}, PortsOf(sim, 7));
    EXPECT_EQ(listed.Code, 0) << listed.Err.toStdString();
    EXPECT_TRUE(listed.OutLines().contains(QStringLiteral("port: COM7"))) << listed.Out.toStdString();

    // Not listed, and a pseudo-terminal has no number by the rule: its path.
    const QString others = QStringLiteral("COM1=/dev/null");
    const CtlResult unlisted = RunCtl({QStringLiteral("--device"), sim.Device(), QStringLiteral("identify")}, others);
    EXPECT_EQ(unlisted.Code, 0) << unlisted.Err.toStdString();
    EXPECT_TRUE(unlisted.OutLines().contains(QStringLiteral("port: ") + sim.Device())) << unlisted.Out.toStdString();
    EXPECT_TRUE(unlisted.OutLines().contains(QStringLiteral("device: ") + sim.Device()));
    EXPECT_FALSE(unlisted.Out.contains(QStringLiteral("COM"))) << unlisted.Out.toStdString();

    const CtlResult json =
        RunCtl({QStringLiteral("--device"), sim.Device(), QStringLiteral("read"), QStringLiteral("--json")}, others);
    ASSERT_EQ(json.Code, 0) << json.Err.toStdString();
    const QJsonObject identity =
        QJsonDocument::fromJson(json.Out.toUtf8()).object().value(QStringLiteral("identity")).toObject();
    EXPECT_EQ(identity.value(QStringLiteral("port")).toString(), sim.Device());
    EXPECT_EQ(identity.value(QStringLiteral("device")).toString(), sim.Device());

    // A failure line names it the same way.
    const CtlResult refused = RunCtl(
        {QStringLiteral("--device"), sim.Device(), QStringLiteral("send"), QStringLiteral(":PULS2:DEL abc")}, others);
    EXPECT_EQ(refused.Code, 6);
    EXPECT_EQ(refused.Err, QStringLiteral("pulsectl: the generator on ") + sim.Device() +
                               QStringLiteral(" refused 1 of 1 line: \":PULS2:DEL abc\" (reply \"?2\")\n"));
}

} // namespace
