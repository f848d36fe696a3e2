// Discovery and the port picker against simulators on real pseudo-terminals.

#include "LinkTestSupport.h"
#include "SimPeer.h"

#include "model/UnitInfo.h"
#include "operation/UnitDiscovery.h"

#include <gtest/gtest.h>

namespace {

// Each transcript line must be an "*IDN?" identity query. The bauds are collected in arrival
// order, which gives the sequence of rates discovery tried on that port.
QList<int> BaudsOf(const QList<TranscriptLine>& lines)
{
    QList<int> bauds;
    for (const TranscriptLine& line : lines) {
        EXPECT_EQ(line.Line, QStringLiteral("*IDN?"));
        bauds.append(line.Baud);
    }
    return bauds;
}

// The six rates from 115200 down to 4800, two queries each: the full transcript of a port where no
// accepted unit answers.
const QList<int> kEveryRateTwice = {115200, 115200, 57600, 57600, 38400, 38400, 19200, 19200, 9600, 9600, 4800, 4800};

TEST(Discovery, PassesOverASilentPortAndFindsTheGeneratorAtItsRate)
{
    // COM3 has a device that never answers at any of the six rates.
    SimPeer silent({QStringLiteral("--baud"), QStringLiteral("1200")});
    // The silent peer runs at 1200, a rate discovery never tries. The generator answers at 38400,
    // the third rate, so its transcript stops after six queries.
    SimPeer generator(
        {QStringLiteral("--model"), QStringLiteral("M424"), QStringLiteral("--baud"), QStringLiteral("38400")});
    LinkRig rig(PortsText({{7, generator.Device()}, {3, silent.Device()}}));
    // This stale line lets the test see that a successful discovery clears the terminal exactly
    // once.
    rig.Terminal.AppendLine(QStringLiteral("old"), TerminalColour::Reply);
    UnitInfo info;

    EXPECT_TRUE(FindUnit(rig.Port, rig.Comm, info, rig.Dialogs, &rig.Terminal));

    EXPECT_EQ(BaudsOf(silent.Transcript()), kEveryRateTwice);
    EXPECT_EQ(BaudsOf(generator.Transcript()), (QList<int>{115200, 115200, 57600, 57600, 38400, 38400}));
    ASSERT_FALSE(silent.Transcript().isEmpty());
    // COM3 was tried to its end before COM7 was opened (both stamps are the same steady clock).
    EXPECT_LT(silent.Transcript().last().Ms, generator.Transcript().first().Ms);
    EXPECT_EQ(info.Model, QStringLiteral("M424"));
    EXPECT_EQ(info.BrandCode, QStringLiteral("LK"));
    EXPECT_TRUE(rig.Port.Opened());
    EXPECT_EQ(rig.Port.Port(), 7);
    EXPECT_EQ(rig.Port.Baud(), 38400);
    EXPECT_EQ(rig.Port.EndOfResponseRaw(), QByteArray("\r"));
    // On success the port stays open on the unit's number and rate, with "\r" as the end sequence,
    // errors and events off, and a 100 ms response time.
    EXPECT_FALSE(rig.Port.ShowErrors());
    EXPECT_FALSE(rig.Port.AllowEvents());
    EXPECT_EQ(rig.Port.ResponseTime(), 100u);
    EXPECT_EQ(rig.Terminal.Clears, 1);
    EXPECT_TRUE(rig.Terminal.Lines.isEmpty());
    EXPECT_TRUE(rig.Dialogs.Texts().isEmpty());
    // The port really is usable at that rate.
    EXPECT_EQ(rig.Comm.QueryValue(":PULS0:STAT"), QStringLiteral("0"));
}

TEST(Discovery, PassesOverAModelOutsideTheList)
{
    SimPeer other({QStringLiteral("--model"), QStringLiteral("M312")});
    // The M312 answers but is not an accepted model, so all twelve queries go to it. The generator
    // is accepted after its two queries at 115200.
    SimPeer generator(
        {QStringLiteral("--model"), QStringLiteral("V12-8"), QStringLiteral("--brand"), QStringLiteral("OSV")});
    LinkRig rig(PortsText({{2, other.Device()}, {5, generator.Device()}}));
    UnitInfo info;
    EXPECT_TRUE(FindUnit(rig.Port, rig.Comm, info, rig.Dialogs, &rig.Terminal));
    // M312 answered at 115200 and was passed over at every rate.
    EXPECT_EQ(BaudsOf(other.Transcript()), kEveryRateTwice);
    EXPECT_EQ(BaudsOf(generator.Transcript()), (QList<int>{115200, 115200}));
    EXPECT_EQ(rig.Port.Port(), 5);
    EXPECT_EQ(info.Model, QStringLiteral("V12-8"));
    // BrandName maps the brand code "OSV" that the generator reports to "Ostrevan".
    EXPECT_EQ(BrandName(info.BrandCode), QStringLiteral("Ostrevan"));
}

TEST(Discovery, NothingFoundClosesThePort)
{
    SimPeer other({QStringLiteral("--model"), QStringLiteral("M312")});
    LinkRig rig(PortsText({{4, other.Device()}}));
    UnitInfo info;
    EXPECT_FALSE(FindUnit(rig.Port, rig.Comm, info, rig.Dialogs, &rig.Terminal));
    EXPECT_FALSE(rig.Port.Opened());
    // The last identity query (at 4800 baud) got no answer and cleared the identity.
    EXPECT_EQ(info.Model, QString());
    // A failed search leaves the terminal uncleared.
    EXPECT_EQ(rig.Terminal.Clears, 0);
}

TEST(Discovery, MoreThanAHundredPortsCountAsNothingFound)
{
    SimPeer generator({QStringLiteral("--model"), QStringLiteral("M424")});
    QList<QPair<int, QString>> ports;
    // Ports 1 to 100 name missing devices and the generator sits on port 101. Its two queries and
    // the filled-in model show it was reached, yet FindUnit still reports false and shows no
    // dialog.
    for (int n = 1; n <= 100; ++n)
        ports.append({n, QStringLiteral("/dev/no-such-port-") + QString::number(n)});
    ports.append({101, generator.Device()});
    LinkRig rig(PortsText(ports));
    UnitInfo info;
    EXPECT_FALSE(FindUnit(rig.Port, rig.Comm, info, rig.Dialogs, &rig.Terminal));
    // The generator did answer.
    EXPECT_EQ(BaudsOf(generator.Transcript()), (QList<int>{115200, 115200}));
    EXPECT_EQ(info.Model, QStringLiteral("M424"));
    EXPECT_TRUE(rig.Dialogs.Texts().isEmpty());
}

TEST(Discovery, WithoutPortsSaysSo)
{
    // The table's only entry does not count as an available port, so discovery stops with a
    // message box.
    LinkRig rig(QStringLiteral("COM1=/dev/Modem0"));
    UnitInfo info;
    EXPECT_FALSE(FindUnit(rig.Port, rig.Comm, info, rig.Dialogs, &rig.Terminal));
    EXPECT_EQ(rig.Dialogs.Texts(), QStringList{QStringLiteral("No available ports.")});
}

TEST(Picker, ListsThePortsThatOpenAndTakesTheChosenNumber)
{
    SimPeer a;
    SimPeer b;
    // Port 3 cannot be opened. The picker lists only COM7 and COM150, in ascending number, each as
    // "COMn" followed by two spaces and the device. Current port 7 is preselected at index 0, and
    // AnswerPick(1) chooses COM150.
    LinkRig rig(PortsText({{150, b.Device()}, {3, QStringLiteral("/dev/no-such-port")}, {7, a.Device()}}));
    rig.Port.SetPort(7);
    rig.Dialogs.AnswerPick(1);
    EXPECT_TRUE(rig.Port.Pick());
    ASSERT_EQ(rig.Dialogs.Questions().size(), 1);
    const auto& shown = rig.Dialogs.Questions().at(0);
    EXPECT_EQ(shown.Entries,
              (QStringList{QStringLiteral("COM7  ") + a.Device(), QStringLiteral("COM150  ") + b.Device()}));
    EXPECT_EQ(shown.Selected, 0);
    EXPECT_EQ(rig.Port.Port(), 150);
    EXPECT_TRUE(rig.Port.ShowErrors());
    // The last port that opened is still held; opening the chosen one takes over.
    EXPECT_TRUE(rig.Port.Opened());
    EXPECT_TRUE(rig.Port.Open());

    // Cancelled: false, the number unchanged; the current port not listed: nothing selected.
    rig.Port.Close();
    rig.Port.SetPort(3);
    // The pick returns false and the number stays 3. Port 3 is not among the entries, so nothing
    // is preselected, and probing the missing device shows no error text.
    EXPECT_FALSE(rig.Port.Pick());
    EXPECT_EQ(rig.Port.Port(), 3);
    EXPECT_EQ(rig.Dialogs.Questions().at(1).Selected, -1);
    EXPECT_TRUE(rig.Dialogs.Texts().filter(QStringLiteral("Error")).isEmpty());
}

TEST(Picker, IsNotShownWithoutValidPorts)
{
    // Neither entry counts as a valid port, so Pick returns false without showing the picker.
    LinkRig rig(QStringLiteral("COM1=/dev/Modem0;COM0=/dev/x"));
    EXPECT_FALSE(rig.Port.Pick());
    EXPECT_TRUE(rig.Dialogs.Questions().isEmpty());
}

} // namespace
