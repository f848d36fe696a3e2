// Discovery of a generator behind ser2net: the server fixes the line speed,
// so the endpoint is asked at one rate, not scanned; and endpoints that
// cannot be connected are told with what to do about them.

#include "LinkTestSupport.h"
#include "RemoteRig.h"

#include "model/UnitInfo.h"
#include "operation/PortRefusals.h"
#include "operation/UnitDiscovery.h"

#include <gtest/gtest.h>

namespace {

const QStringList kIdentify = {QStringLiteral("*IDN?"), QStringLiteral("*IDN?")};

QList<int> BaudsOf(const QList<TranscriptLine>& lines)
{
    QList<int> bauds;
    for (const TranscriptLine& line : lines)
        bauds.append(line.Baud);
    return bauds;
}

TEST(RemoteDiscovery, FindsTheGeneratorBehindTheServerWithTwoQueriesAtOneRate)
{
    SimPeer sim({QStringLiteral("--model"), QStringLiteral("M428")});
    Ser2net server(sim.Device());
    ASSERT_TRUE(server.Start()) << server.Output().toStdString();
    LinkRig rig(PortsText({{9, server.Endpoint()}}));
    rig.Port.SetBaud(115200);
    UnitInfo info;

    const DiscoveryOutcome outcome = SearchUnit(rig.Port, rig.Comm, info, &rig.Terminal);

    ASSERT_TRUE(outcome.Found());
    EXPECT_EQ(outcome.Port, 9);
    EXPECT_EQ(outcome.Baud, 115200);
    EXPECT_EQ(info.Model, QStringLiteral("M428"));
    EXPECT_TRUE(rig.Port.LineSpeedFixed());
    EXPECT_EQ(sim.TranscriptTexts(), kIdentify);
    // The port is usable as found.
    EXPECT_EQ(rig.Comm.QueryValue(":PULS0:STAT"), QStringLiteral("0"));
}

// A generator that is silent at the server's speed: the endpoint costs two
// queries, where a serial line would be asked at each of the six rates.
TEST(RemoteDiscovery, AskSilentGeneratorAtTheServersSpeedOnly)
{
    SimPeer sim({QStringLiteral("--model"), QStringLiteral("M428"), QStringLiteral("--baud"), QStringLiteral("9600")});
    Ser2net server(sim.Device());
    ASSERT_TRUE(server.Start()) << server.Output().toStdString();
    LinkRig rig(PortsText({{9, server.Endpoint()}}));
    UnitInfo info;

    const DiscoveryOutcome outcome = SearchUnit(rig.Port, rig.Comm, info, &rig.Terminal);

    EXPECT_EQ(outcome.Result, DiscoveryOutcome::Kind::NotFound);
    EXPECT_EQ(outcome.Searched, QList<int>{9});
    EXPECT_TRUE(outcome.Refused.isEmpty());
    EXPECT_EQ(sim.TranscriptTexts(), kIdentify);
    EXPECT_EQ(BaudsOf(sim.Transcript()), (QList<int>{115200, 115200}));
}

// A server that lets its client set the line (RFC 2217): the search tries
// the rates through it as on a local port, and finds the generator at its own.
TEST(RemoteDiscovery, ScansTheRatesThroughAServerThatSetsTheLine)
{
    SimPeer sim({QStringLiteral("--model"), QStringLiteral("M428"), QStringLiteral("--baud"), QStringLiteral("38400")});
    Ser2net server(sim.Device(), FreeLoopbackPort(), Ser2net::Accepter::Rfc2217, 9600);
    ASSERT_TRUE(server.Start()) << server.Output().toStdString();
    LinkRig rig(PortsText({{9, server.Endpoint()}}));
    UnitInfo info;

    const DiscoveryOutcome outcome = SearchUnit(rig.Port, rig.Comm, info, &rig.Terminal);

    ASSERT_TRUE(outcome.Found());
    EXPECT_EQ(outcome.Baud, 38400);
    EXPECT_FALSE(rig.Port.LineSpeedFixed());
    EXPECT_EQ(BaudsOf(sim.Transcript()), (QList<int>{115200, 115200, 57600, 57600, 38400, 38400}));
    EXPECT_EQ(info.Model, QStringLiteral("M428"));
    EXPECT_EQ(rig.Comm.QueryValue(":PULS1:WIDT"), QStringLiteral("0.000001"));
}

// Endpoints that cannot be connected are searched past and noted, each with
// its reason, after the ports the operator may fix by permission; the hint
// names each one by its COM number and address.
TEST(RemoteDiscovery, EndpointsThatCannotBeConnectedAreNotedWithTheirReason)
{
    SimPeer sim({QStringLiteral("--model"), QStringLiteral("M424")});
    const QString refusing = QStringLiteral("tcp://127.0.0.1:") + QString::number(FreeLoopbackPort());
    const QString malformed = QStringLiteral("tcp://127.0.0.1");
    LinkRig rig(PortsText({{9, refusing}, {10, malformed}, {11, sim.Device()}}));
    UnitInfo info;
    PortRefusals refusals;

    EXPECT_TRUE(FindUnit(rig.Port, rig.Comm, info, rig.Dialogs, &rig.Terminal, DiscoveryBaudRates(), &refusals));
    EXPECT_EQ(rig.Port.Port(), 11);

    EXPECT_EQ(refusals.Hint(),
              (QStringList{QStringLiteral("COM9 (") + refusing +
                               QStringLiteral(") refused the connection: nothing listens there. Start the serial "
                                              "device server (such as ser2net) or correct the port number, then "
                                              "try again."),
                           QStringLiteral("COM10 (tcp://127.0.0.1) is not written as a network address. Write it as "
                                          "tcp://HOST:PORT, an IPv6 address in brackets (tcp://[::1]:4001).")}));
}

// The picker's survey notes the same reasons before it lists what opens.
TEST(RemoteDiscovery, ThePickersSurveyNotesARefusingEndpoint)
{
    const QString refusing = QStringLiteral("tcp://127.0.0.1:") + QString::number(FreeLoopbackPort());
    LinkRig rig(PortsText({{9, refusing}}));
    PortRefusals refusals;
    refusals.Survey(rig.Port);
    ASSERT_EQ(refusals.Hint().size(), 1);
    EXPECT_TRUE(refusals.Hint().first().startsWith(QStringLiteral("COM9 (") + refusing +
                                                   QStringLiteral(") refused the connection")));
}

// The picker lists an endpoint that takes the connection by its address,
// and one that refuses not at all; picked, it is the port.
TEST(RemoteDiscovery, ThePickerListsAnEndpointByItsAddress)
{
    const LoopbackSocket listening(true);
    const QString refusing = QStringLiteral("tcp://127.0.0.1:") + QString::number(FreeLoopbackPort());
    LinkRig rig(PortsText({{9, listening.Endpoint()}, {10, refusing}}));
    rig.Dialogs.AnswerPick(0);

    ASSERT_TRUE(rig.Port.Pick());

    ASSERT_EQ(rig.Dialogs.Questions().size(), 1);
    EXPECT_EQ(rig.Dialogs.Questions().first().Entries, QStringList{QStringLiteral("COM9  ") + listening.Endpoint()});
    EXPECT_EQ(rig.Port.Port(), 9);
}

} // namespace
