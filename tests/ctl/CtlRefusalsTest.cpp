// Lines the generator refuses (an error reply such as "?2"): every command
// that sends lines ends with code 6 and one line on standard error naming each
// refused line with its reply, --quiet or not, while the other lines still go
// out and their replies are printed as before.

#include "CtlRig.h"

#include "model/UnitInfo.h"
#include "settings/ReadingPlan.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const QStringList kIdentify = {QStringLiteral("*IDN?"), QStringLiteral("*IDN?")};

QString Refused(const SimPeer& sim, const QString& what)
{
    return QStringLiteral("pulsectl: the generator on COM3 (") + sim.Device() + QStringLiteral(") refused ") + what +
           QLatin1Char('\n');
}

TEST(CtlRefusals, RefusedSetAndQueryLinesEndWithCodeSixNamingEachWhileTheRestStillGoOut)
{
    SimPeer sim({QStringLiteral("--model"), QStringLiteral("M424")});
    const QString ports = PortsOf(sim, 3);
    struct Case {
        QStringList Args;
        QStringList Wire; // after the two identity queries
        QStringList Out;
        QString Refusal; // after "refused "
    };
    const QList<Case> cases = {
        {{"send", ":PULS2:DEL abc", ":PULS1:DEL 0.00001"},
         {":PULS2:DEL abc", ":PULS1:DEL 0.00001"},
         {"?2", "ok"},
         "1 of 2 lines: \":PULS2:DEL abc\" (reply \"?2\")"},
        {{"--quiet", "send", ":PULS2:DEL abc", ":PULS1:DEL 0.00002"},
         {":PULS2:DEL abc", ":PULS1:DEL 0.00002"},
         {},
         "1 of 2 lines: \":PULS2:DEL abc\" (reply \"?2\")"},
        {{"send", ":PULS9:BOGUS 1", ":PULS1:DEL 0.00003", ":PULS2:DEL x"},
         {":PULS9:BOGUS 1", ":PULS1:DEL 0.00003", ":PULS2:DEL x"},
         {"?1", "ok", "?2"},
         "2 of 3 lines: \":PULS9:BOGUS 1\" (reply \"?1\"), \":PULS2:DEL x\" (reply \"?2\")"},
        {{"query", ":PULS2:BOGUS", ":PULS0:PER?"},
         {":PULS2:BOGUS?", ":PULS0:PER?"},
         {"?1", "0.001"},
         "1 of 2 lines: \":PULS2:BOGUS?\" (reply \"?1\")"},
        // A query's reply is what was asked for: --quiet prints it.
        {{"--quiet", "query", ":PULS2:BOGUS"},
         {":PULS2:BOGUS?"},
         {"?1"},
         "1 of 1 line: \":PULS2:BOGUS?\" (reply \"?1\")"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Args.join(' ').toStdString());
        const qsizetype mark = sim.TranscriptTexts().size();
        const CtlResult run = RunCtl(c.Args, ports);
        EXPECT_TRUE(run.Finished);
        EXPECT_EQ(run.Code, 6) << run.Err.toStdString();
        EXPECT_EQ(run.Err, Refused(sim, c.Refusal));
        EXPECT_EQ(run.OutLines(), c.Out);
        EXPECT_EQ(ReceivedSince(sim, mark), kIdentify + c.Wire);
    }
    // The good lines after a refused one took effect.
    EXPECT_EQ(DumpSettings(sim).value(QStringLiteral("PULS1:DEL")).toDouble(), 0.00003);
}

// recall, store, run and stop send one line each; the simulator answers it
// with an error reply from the third line on.
TEST(CtlRefusals, ABinOrRunLineAnsweredWithAnErrorReplyEndsWithCodeSix)
{
    SimPeer sim({QStringLiteral("--model"), QStringLiteral("M428")});
    const QString ports = PortsOf(sim, 3);
    const QList<QPair<QStringList, QString>> cases = {
        {{"recall", "4"}, "*RCL 4"},
        {{"store", "7"}, "*SAV 7"},
        {{"run"}, ":PULS0:STAT ON"},
        {{"--quiet", "stop"}, ":PULS0:STAT OFF"},
    };
    for (const auto& [args, line] : cases) {
        SCOPED_TRACE(args.join(' ').toStdString());
        ASSERT_EQ(sim.Control(QStringLiteral("garbage-after 2 ?5")), QStringLiteral("ok"));
        const qsizetype mark = sim.TranscriptTexts().size();
        const CtlResult run = RunCtl(args, ports);
        EXPECT_EQ(run.Code, 6) << run.Err.toStdString();
        EXPECT_EQ(run.Err,
                  Refused(sim, QStringLiteral("1 of 1 line: \"") + line + QStringLiteral("\" (reply \"?5\")")));
        EXPECT_EQ(run.OutLines(), args.first() == QLatin1String("--quiet") ? QStringList() : QStringList{"?5"});
        EXPECT_EQ(ReceivedSince(sim, mark), kIdentify + QStringList{line});
        ASSERT_EQ(sim.Control(QStringLiteral("garbage off")), QStringLiteral("ok"));
    }
    // The same commands answered "ok" end as before: code 0, nothing on standard error.
    const CtlResult accepted = RunCtl({QStringLiteral("run")}, ports);
    EXPECT_EQ(accepted.Code, 0);
    EXPECT_EQ(accepted.Err, QString());
}

TEST(CtlRefusals, RestoreSendsEveryLineOfTheFileThenNamesTheRefusedOneWithCodeSix)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("setup.txt"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("// one refused line among good ones\r\n:PULS1:DEL 0.0001\r\n:PULS2:DEL abc\r\n:PULS3:DEL 0.0002\r\n"
               ":PULS0:PER 0.002\r\n");
    file.close();
    const QStringList commands = {":PULS1:DEL 0.0001", ":PULS2:DEL abc", ":PULS3:DEL 0.0002", ":PULS0:PER 0.002"};

    for (const bool quiet : {false, true}) {
        SCOPED_TRACE(quiet ? "--quiet" : "");
        SimPeer sim({QStringLiteral("--model"), QStringLiteral("M424")});
        QStringList args = {QStringLiteral("restore"), path};
        if (quiet)
            args.prepend(QStringLiteral("--quiet"));
        const CtlResult run = RunCtl(args, PortsOf(sim, 3));
        EXPECT_EQ(run.Code, 6) << run.Err.toStdString();
        EXPECT_EQ(run.Err, Refused(sim, QStringLiteral("1 of 4 lines of \"") + path +
                                            QStringLiteral("\": line 3 \":PULS2:DEL abc\" (reply \"?2\")")));
        EXPECT_EQ(run.Out, QString());
        // Every command line of the file, in order, then the whole reading back.
        const QStringList wire = sim.TranscriptTexts();
        ASSERT_GT(wire.size(), 6);
        EXPECT_EQ(wire.mid(0, 6), kIdentify + commands);
        EXPECT_EQ(wire.size(), 6 + FullReadingQueries(ModelFamily::M42, 4).size());
        const QMap<QString, QString> state = DumpSettings(sim);
        EXPECT_EQ(state.value(QStringLiteral("PULS3:DEL")).toDouble(), 0.0002);
        EXPECT_EQ(state.value(QStringLiteral("PULS0:PER")).toDouble(), 0.002);
    }
}

} // namespace
