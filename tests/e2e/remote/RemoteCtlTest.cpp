// pulsectl against a generator behind ser2net, named by its endpoint as
// --device and in PULSEPANEL_PORTS: the reading equals the simulator's own
// state, a save and a restore go through, and an endpoint where nothing
// listens ends as a port that cannot be opened.

#include "CtlRig.h"
#include "RemoteRig.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Settings that differ from the defaults.
const QStringList kChanges = {
    QStringLiteral(":PULS0:PER 0.00005"),     QStringLiteral(":PULS0:MOD BURS"),      QStringLiteral(":PULS0:BCO 7"),
    QStringLiteral(":PULS1:DEL 0.000000125"), QStringLiteral(":PULS2:SYNC CHA"),      QStringLiteral(":PULS2:POL INV"),
    QStringLiteral(":PULS3:OUTP:MOD ADJ"),    QStringLiteral(":PULS3:OUTP:AMPL 3.5"), QStringLiteral(":PULS4:MUX 5"),
};

// The steps run in order: send the changes, read them back, save to a file, recall 0, then restore
// from the file. The restore is only meaningful because the recall first moved the simulator away
// from the changed state.
TEST(RemoteCtl, ReadsSavesAndRestoresThroughTheServer)
{
    SimPeer sim({QStringLiteral("--model"), QStringLiteral("M428")});
    // The server serves the simulator's device at its own endpoint. The program sees only that
    // endpoint, given to it as --device.
    Ser2net server(sim.Device());
    ASSERT_TRUE(server.Start()) << server.Output().toStdString();
    const QStringList device = {QStringLiteral("--device"), server.Endpoint()};
    QTemporaryDir dir;
    // The file lives inside the temporary directory and goes away with it.
    const QString file = dir.filePath(QStringLiteral("setup.txt"));

    // The second argument of RunCtl is the port list, left empty here so only --device names the
    // port. Each of the nine changes must answer "ok", so the expected output is nine "ok" lines.
    const CtlResult sent = RunCtl(device + QStringList{QStringLiteral("send")} + kChanges, QString());
    ASSERT_EQ(sent.Code, 0) << sent.Err.toStdString();
    EXPECT_EQ(sent.OutLines(), QStringList(kChanges.size(), QStringLiteral("ok")));

    const CtlResult read = RunCtl(device + QStringList{QStringLiteral("read")}, QString());
    ASSERT_EQ(read.Code, 0) << read.Err.toStdString();
    // DumpSettings asks the simulator directly, not through the server. An empty list of
    // differences means every line pulsectl read agrees with the simulator's own state.
    const QMap<QString, QString> changed = DumpSettings(sim);
    EXPECT_EQ(DifferencesFromDump(read.OutLines(), changed), QStringList());
    EXPECT_TRUE(read.Out.contains(QStringLiteral("// Larkspire Model M428"))) << read.Out.toStdString();

    const CtlResult save = RunCtl(device + QStringList{QStringLiteral("save"), file}, QString());
    ASSERT_EQ(save.Code, 0) << save.Err.toStdString();
    const CtlResult defaults = RunCtl(device + QStringList{QStringLiteral("recall"), QStringLiteral("0")}, QString());
    ASSERT_EQ(defaults.Code, 0) << defaults.Err.toStdString();
    // If the recall left the state as changed, a restore would match without doing anything, so
    // the test stops here.
    ASSERT_NE(DumpSettings(sim), changed) << "the recall changed nothing, so the restore proves nothing";

    const CtlResult restore = RunCtl(device + QStringList{QStringLiteral("restore"), file}, QString());
    ASSERT_EQ(restore.Code, 0) << restore.Err.toStdString();
    EXPECT_EQ(DumpSettings(sim), changed);
}

// Through a server that sets the line (RFC 2217): the search finds the
// generator at its own rate there, and the reading is the simulator's state.
TEST(RemoteCtl, ReadsThroughAServerThatSetsTheLine)
{
    // The simulator runs at 19200 and the server lets the client set the line. The read must
    // report that rate, which shows the search reached the generator at its own speed through the
    // server.
    SimPeer sim({QStringLiteral("--model"), QStringLiteral("M428"), QStringLiteral("--baud"), QStringLiteral("19200")});
    Ser2net server(sim.Device(), FreeLoopbackPort(), Ser2net::Accepter::Rfc2217);
    ASSERT_TRUE(server.Start()) << server.Output().toStdString();
    const QStringList device = {QStringLiteral("--device"), server.Endpoint()};

    const CtlResult sent = RunCtl(device + QStringList{QStringLiteral("send")} + kChanges, QString());
    ASSERT_EQ(sent.Code, 0) << sent.Err.toStdString();
    const CtlResult read = RunCtl(device + QStringList{QStringLiteral("read")}, QString());
    ASSERT_EQ(read.Code, 0) << read.Err.toStdString();
    EXPECT_TRUE(read.Out.contains(QStringLiteral(" Baud: 19200"))) << read.Out.toStdString();
    EXPECT_EQ(DifferencesFromDump(read.OutLines(), DumpSettings(sim)), QStringList());
}

// The endpoint as a port of the list: found by the search, named by its
// COM number.
TEST(RemoteCtl, FindsTheEndpointListedInThePorts)
{
    // Nothing is given as --device here. The port is found only through COM9 in the port list.
    SimPeer sim({QStringLiteral("--model"), QStringLiteral("M424")});
    Ser2net server(sim.Device());
    ASSERT_TRUE(server.Start()) << server.Output().toStdString();
    // The transcript index marks where this run starts, so only the commands this run sent are
    // compared.
    const qsizetype mark = sim.TranscriptTexts().size();
    const CtlResult run =
        RunCtl({QStringLiteral("query"), QStringLiteral(":PULS1:WIDT")}, QStringLiteral("COM9=") + server.Endpoint());
    ASSERT_EQ(run.Code, 0) << run.Err.toStdString();
    EXPECT_EQ(run.OutLines(), QStringList{QStringLiteral("0.000001")});
    // The expected commands are the search's two *IDN? queries, then the query itself.
    EXPECT_EQ(ReceivedSince(sim, mark),
              (QStringList{QStringLiteral("*IDN?"), QStringLiteral("*IDN?"), QStringLiteral(":PULS1:WIDT?")}));
}

TEST(RemoteCtl, AnEndpointWhereNothingListensEndsWithCodeTwoAndSaysRefused)
{
    // A free loopback port with nothing listening, so any connection attempt is refused.
    const QString endpoint = QStringLiteral("tcp://127.0.0.1:") + QString::number(FreeLoopbackPort());
    struct Case {
        const char* Name;
        QStringList Args;
        QString Ports;
    };
    // All three cases reach the same endpoint in different ways: named directly, listed and found
    // by search, or listed and named by its COM number. Each must end the same way.
    const QList<Case> cases = {
        {"named by --device", {QStringLiteral("--device"), endpoint, QStringLiteral("identify")}, QString()},
        {"listed and searched", {QStringLiteral("identify")}, QStringLiteral("COM9=") + endpoint},
        {"listed and named by --port",
         {QStringLiteral("--port"), QStringLiteral("COM9"), QStringLiteral("identify")},
         QStringLiteral("COM9=") + endpoint},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const CtlResult run = RunCtl(c.Args, c.Ports);
        EXPECT_TRUE(run.Finished);
        // Code 2 is the exit for a port that cannot be opened. Exactly one error line is expected,
        // naming both the endpoint and the refusal, and nothing must reach standard output.
        EXPECT_EQ(run.Code, 2) << run.Err.toStdString();
        const QStringList lines = run.ErrLines();
        ASSERT_EQ(lines.size(), 1) << run.Err.toStdString();
        EXPECT_TRUE(lines.first().contains(endpoint)) << lines.first().toStdString();
        EXPECT_TRUE(lines.first().contains(QStringLiteral("connection refused"))) << lines.first().toStdString();
        EXPECT_TRUE(run.Out.isEmpty()) << run.Out.toStdString();
    }
}

} // namespace
