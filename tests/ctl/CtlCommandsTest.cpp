// Every pulsectl command against the simulator, for a unit of the M42 family
// and one of the M41 family: what reached the wire, what was printed, and a
// JSON reading that agrees with the simulator's own state.

#include "CtlRig.h"

#include "model/UnitInfo.h"
#include "settings/ReadingPlan.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

// Every pulsectl run starts with *IDN? sent twice, so each wire expectation below begins with this
// pair before the command's own lines.
const QStringList kIdentify = {QStringLiteral("*IDN?"), QStringLiteral("*IDN?")};

// The queries of a full reading of the simulated unit, as the wire carries them.
QStringList ReadingWire(SimPeer& sim, const QString& model)
{
    // The simulator's current settings, keyed by header without the leading colon; the output
    // modes are read from them so the expected reading matches what the unit holds now.
    const QMap<QString, QString> state = DumpSettings(sim);
    const int channels = ChannelCountOfModel(model);
    QList<bool> adjustable;
    // The plan receives, for each channel, whether its output mode is ADJ, so the expected queries
    // change when a channel is switched to an adjustable output.
    for (int n = 1; n <= channels; ++n)
        adjustable.append(state.value(QStringLiteral("PULS%1:OUTP:MOD").arg(n)) == QLatin1String("ADJ"));
    QStringList wire;
    for (const QString& query : FullReadingQueries(FamilyOfModel(model), channels, adjustable))
        wire.append(query + QLatin1Char('?'));
    return wire;
}

QStringList FileLines(const QString& path)
{
    QFile file(path);
    // A missing or unreadable file yields an empty list, so the size checks that follow fail
    // instead of reading past the end.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    // Every line, the last one included, must end in CRLF; splitting "a\r\nb\r\n" gives "a", "b"
    // and an empty tail, and removeLast drops that tail.
    EXPECT_TRUE(bytes.endsWith("\r\n"));
    QStringList lines = QString::fromLatin1(bytes).split(QStringLiteral("\r\n"));
    lines.removeLast();
    return lines;
}

// Settings that differ from the defaults, accepted by both families.
const QStringList kChanges = {
    QStringLiteral(":PULS0:MOD BURS"),     QStringLiteral(":PULS0:BCO 7"),         QStringLiteral(":SYST:AUT 1"),
    QStringLiteral(":PULS1:STAT 1"),       QStringLiteral(":PULS2:DEL 0.0000125"), QStringLiteral(":PULS2:CMOD DCYC"),
    QStringLiteral(":PULS2:SYNC CHA"),     QStringLiteral(":PULS2:POL INV"),       QStringLiteral(":PULS2:CGAT PULS"),
    QStringLiteral(":PULS2:OUTP:MOD ADJ"), QStringLiteral(":PULS2:OUTP:AMPL 3.5"), QStringLiteral(":PULS3:MUX 5"),
    QStringLiteral(":PULS4:WCO 3"),
};

// The parameter is a model name; the suite is instantiated below with one model of each family.
class CtlCommands : public ::testing::TestWithParam<const char*> {
protected:
    QString Model() const { return QString::fromLatin1(GetParam()); }
};

TEST_P(CtlCommands, EachCommandPutsItsLinesOnTheWireAfterTheIdentityQueries)
{
    // PortsOf(sim, 5) shows the simulator under the name COM5, which is why the expected texts say
    // "COM5".
    SimPeer sim({QStringLiteral("--model"), Model()});
    const QString ports = PortsOf(sim, 5);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("setup.txt"));

    struct Case {
        QStringList Args;
        QStringList Wire; // after the two identity queries
        QStringList Out;
        int Code = 0;
        QString Err; // standard error
    };
    // The cases run in order against one simulator, so the query case reads back 0.000003, the
    // width the quiet send set just before it.
    const QList<Case> cases = {
        // The error reply to the last line is printed as before and refused.
        {{"send", ":PULS2:WIDT 0.000002", ":PULS2:WIDT?", ":PULS9:BOGUS 1"},
         {":PULS2:WIDT 0.000002", ":PULS2:WIDT?", ":PULS9:BOGUS 1"},
         {"ok", "0.000002", "?1"},
         6,
         QStringLiteral("pulsectl: the generator on COM5 (") + sim.Device() +
             QStringLiteral(") refused 1 of 3 lines: \":PULS9:BOGUS 1\" (reply \"?1\")\n")},
        {{"--quiet", "send", ":PULS2:WIDT 0.000003"}, {":PULS2:WIDT 0.000003"}, {}, 0, {}},
        {{"query", ":PULS0:PER", ":PULS2:WIDT?"}, {":PULS0:PER?", ":PULS2:WIDT?"}, {"0.001", "0.000003"}, 0, {}},
        {{"store", "12"}, {"*SAV 12"}, {"ok"}, 0, {}},
        {{"recall", "0"}, {"*RCL 0"}, {"ok"}, 0, {}},
        {{"run"}, {":PULS0:STAT ON"}, {"ok"}, 0, {}},
        {{"stop"}, {":PULS0:STAT OFF"}, {"ok"}, 0, {}},
    };
    for (const Case& c : cases) {
        // The transcript length before the run, so ReceivedSince returns only the lines this run
        // sent.
        const qsizetype mark = sim.TranscriptTexts().size();
        const CtlResult run = RunCtl(c.Args, ports);
        // The joined arguments label each failure with its case, since all cases share one test.
        EXPECT_EQ(run.Code, c.Code) << c.Args.join(' ').toStdString() << ": " << run.Err.toStdString();
        EXPECT_EQ(ReceivedSince(sim, mark), kIdentify + c.Wire) << c.Args.join(' ').toStdString();
        EXPECT_EQ(run.OutLines(), c.Out) << c.Args.join(' ').toStdString();
        EXPECT_EQ(run.Err, c.Err) << c.Args.join(' ').toStdString();
    }

    // identify: the two identity queries only, and what they told.
    qsizetype mark = sim.TranscriptTexts().size();
    const CtlResult identity = RunCtl({QStringLiteral("identify")}, ports);
    EXPECT_EQ(identity.Code, 0);
    EXPECT_EQ(ReceivedSince(sim, mark), kIdentify);
    const QStringList told = identity.OutLines();
    EXPECT_TRUE(told.contains(QStringLiteral("model: ") + Model())) << told.join('\n').toStdString();
    EXPECT_TRUE(told.contains(QStringLiteral("family: ") + FamilyName(FamilyOfModel(Model()))));
    EXPECT_TRUE(told.contains(QStringLiteral("channels: ") + QString::number(ChannelCountOfModel(Model()))));
    // The name passed to PortsOf comes back in identify's output.
    EXPECT_TRUE(told.contains(QStringLiteral("port: COM5")));
    EXPECT_TRUE(told.contains(QStringLiteral("device: ") + sim.Device()));
    EXPECT_TRUE(told.contains(QStringLiteral("baud: 115200")));

    // read: the whole plan of the family, and the settings file's lines.
    ASSERT_EQ(RunCtl(QStringList{QStringLiteral("send")} + kChanges, ports).Code, 0);
    // Computed after kChanges were sent, because channel 2 is now ADJ, and that can change the
    // plan's amplitude queries.
    const QStringList readingWire = ReadingWire(sim, Model());
    mark = sim.TranscriptTexts().size();
    const CtlResult read = RunCtl({QStringLiteral("read")}, ports);
    EXPECT_EQ(read.Code, 0) << read.Err.toStdString();
    EXPECT_EQ(ReceivedSince(sim, mark), kIdentify + readingWire);
    const QStringList lines = read.OutLines();
    ASSERT_GT(lines.size(), 5);
    // The first line holds the date and is skipped here; the second line carries the identity and
    // the port.
    EXPECT_TRUE(lines.at(1).contains(QStringLiteral("Model ") + Model()));
    EXPECT_TRUE(lines.at(1).endsWith(QStringLiteral(" ComPort: 5 Baud: 115200")));
    // A value written as 0.0000125 is read back and printed in the reading's own form, 1.25E-5.
    EXPECT_TRUE(lines.contains(QStringLiteral(":PULS2:DEL 1.25E-5")));
    EXPECT_TRUE(lines.contains(QStringLiteral(":PULS2:SYNC CHA")));

    // save: the same reading, and a file of the same lines but the date.
    mark = sim.TranscriptTexts().size();
    const CtlResult save = RunCtl({QStringLiteral("save"), file}, ports);
    EXPECT_EQ(save.Code, 0) << save.Err.toStdString();
    // save prints nothing on standard output; its reading goes only into the file.
    EXPECT_EQ(save.Out, QString());
    EXPECT_EQ(ReceivedSince(sim, mark), kIdentify + readingWire);
    const QStringList saved = FileLines(file);
    ASSERT_EQ(saved.size(), lines.size());
    // Only the first line may differ between the file and the printed reading.
    EXPECT_EQ(saved.mid(1), lines.mid(1));

    // restore: the command lines of the file in order, then the reading.
    QStringList replay;
    // Lines containing "//" are taken as comments and are not replayed, so the wire should carry
    // just the command lines, in the file's order, before the new reading.
    for (const QString& line : saved) {
        if (!line.contains(QStringLiteral("//")))
            replay.append(line);
    }
    mark = sim.TranscriptTexts().size();
    const CtlResult restore = RunCtl({QStringLiteral("restore"), file}, ports);
    EXPECT_EQ(restore.Code, 0) << restore.Err.toStdString();
    EXPECT_EQ(restore.Out, QString());
    EXPECT_EQ(restore.Err, QString()) << "no progress line when standard error is no terminal";
    EXPECT_EQ(ReceivedSince(sim, mark), kIdentify + replay + readingWire);
}

TEST_P(CtlCommands, JsonReadingAgreesWithTheSimulatorsState)
{
    SimPeer sim({QStringLiteral("--model"), Model()});
    const QString ports = PortsOf(sim);
    const CtlResult changed = RunCtl(QStringList{QStringLiteral("send")} + kChanges, ports);
    ASSERT_EQ(changed.Code, 0);
    // Every changed setting is answered "ok", which checks that both families accept all of
    // kChanges.
    ASSERT_EQ(changed.OutLines(), QStringList(kChanges.size(), QStringLiteral("ok")));

    const CtlResult read = RunCtl({QStringLiteral("read"), QStringLiteral("--json")}, ports);
    ASSERT_EQ(read.Code, 0) << read.Err.toStdString();
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(read.Out.toUtf8(), &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
    const QJsonObject root = document.object();
    const QMap<QString, QString> state = DumpSettings(sim);
    const bool m41 = FamilyOfModel(Model()) == ModelFamily::M41;

    // The window's entries and the generator's tokens, written out here on
    // their own so that a wrong table in the program shows.
    const QMap<QString, QString> tokens = {
        {"Continuous", "NORM"}, {"Burst", "BURS"},   {"Normal", "NORM"},    {"Duty Cycle", "DCYC"}, {"Disabled", "DIS"},
        {"Rising", "RIS"},      {"Low", "LOW"},      {"System Osc", "SYS"}, {"To Pulse", "T0"},     {"Inverted", "INV"},
        {"Pulse Inh", "PULS"},  {"TTL/CMOS", "TTL"}, {"Adjustable", "ADJ"}, {"T0", "T0"},           {"Ch A", "CHA"},
    };
    // The comparison depends on the JSON type: booleans become "1" or "0"; numbers must agree to
    // within 1e-12 relative, or absolute below magnitude 1; an array of letters becomes a mask, so
    // ["A","C"] gives 1|4 = 5; and strings are mapped through tokens. An ASSERT here returns only
    // from the lambda, so a missing value ends that one comparison and the test goes on.
    auto same = [&](const QString& where, const QJsonValue& value, const QString& dumped) {
        SCOPED_TRACE(where.toStdString());
        ASSERT_FALSE(value.isUndefined()) << "missing";
        ASSERT_FALSE(dumped.isNull()) << "not in the dump";
        if (value.isBool()) {
            EXPECT_EQ(value.toBool() ? QStringLiteral("1") : QStringLiteral("0"), dumped);
        } else if (value.isDouble()) {
            EXPECT_NEAR(value.toDouble(), dumped.toDouble(), 1e-12 * std::max(1.0, std::abs(dumped.toDouble())));
        } else if (value.isArray()) {
            int mask = 0;
            // Each letter sets the bit of its offset from 'A'.
            for (const QJsonValue letter : value.toArray())
                mask |= 1 << (letter.toString().at(0).unicode() - u'A');
            EXPECT_EQ(QString::number(mask), dumped);
        } else {
            ASSERT_TRUE(tokens.contains(value.toString())) << value.toString().toStdString();
            EXPECT_EQ(tokens.value(value.toString()), dumped);
        }
    };

    const QJsonObject identity = root.value(QStringLiteral("identity")).toObject();
    EXPECT_EQ(identity.value(QStringLiteral("model")).toString(), Model());
    EXPECT_EQ(identity.value(QStringLiteral("serialNumber")).toInt(), 1234);
    // This run found the simulator as COM1.
    EXPECT_EQ(identity.value(QStringLiteral("port")).toString(), QStringLiteral("COM1"));
    EXPECT_EQ(identity.value(QStringLiteral("device")).toString(), sim.Device());
    EXPECT_EQ(identity.value(QStringLiteral("baud")).toInt(), 115200);
    EXPECT_EQ(identity.value(QStringLiteral("channelCount")).toInt(), ChannelCountOfModel(Model()));

    // The keys are the JSON names and the values are dump headers; the entries added below depend
    // on the family.
    QMap<QString, QString> systemNames = {
        {"period", "PULS0:PER"},      {"burstCount", "PULS0:BCO"},   {"pulseMode", "PULS0:MOD"},
        {"dutyOnCount", "PULS0:PCO"}, {"dutyOffCount", "PULS0:OCO"}, {"autoStart", "SYST:AUT"},
    };
    if (m41) {
        systemNames.insert("triggerMode", "PULS0:EXT:MOD");
        systemNames.insert("gateLogic", "PULS0:EXT:POL");
    } else {
        systemNames.insert("shotCounter", "PULS0:COUN:STAT");
        systemNames.insert("triggerMode", "PULS0:TRIG:MOD");
        systemNames.insert("triggerEdge", "PULS0:TRIG:EDG");
        systemNames.insert("triggerLevel", "PULS0:TRIG:LEV");
        systemNames.insert("gateMode", "PULS0:GATE:MOD");
        systemNames.insert("gateLogic", "PULS0:GATE:LOG");
        systemNames.insert("gateLevel", "PULS0:GATE:LEV");
        systemNames.insert("inputClock", "PULS0:ICL");
        systemNames.insert("outputClock", "PULS0:OCL");
    }
    const QJsonObject system = root.value(QStringLiteral("system")).toObject();
    // The keys of a QJsonObject and of a QMap both come out sorted, so this checks that the
    // reading has exactly these system keys and no others.
    EXPECT_EQ(QStringList(system.keys()), QStringList(systemNames.keys()));
    for (auto it = systemNames.cbegin(); it != systemNames.cend(); ++it)
        same(QStringLiteral("system.") + it.key(), system.value(it.key()), state.value(it.value()));

    const QMap<QString, QString> channelNames = {
        {"enabled", "STAT"},        {"delay", "DEL"},       {"width", "WIDT"},       {"mode", "CMOD"},
        {"burstCount", "BCO"},      {"dutyOnCount", "PCO"}, {"dutyOffCount", "OCO"}, {"syncSource", "SYNC"},
        {"polarity", "POL"},        {"waitCount", "WCO"},   {"gateMode", "CGAT"},    {"outputMode", "OUTP:MOD"},
        {"amplitude", "OUTP:AMPL"}, {"multiplexer", "MUX"},
    };
    const QJsonArray channels = root.value(QStringLiteral("channels")).toArray();
    ASSERT_EQ(channels.size(), ChannelCountOfModel(Model()));
    for (int n = 1; n <= channels.size(); ++n) {
        const QJsonObject channel = channels.at(n - 1).toObject();
        EXPECT_EQ(channel.value(QStringLiteral("channel")).toInt(), n);
        // Channel n is named by a letter counted from 'A': 1 gives "Ch A" and 2 gives "Ch B".
        EXPECT_EQ(channel.value(QStringLiteral("name")).toString(), QStringLiteral("Ch ") + QChar(u'A' + n - 1));
        for (auto it = channelNames.cbegin(); it != channelNames.cend(); ++it) {
            const QString dumped = state.value(QStringLiteral("PULS%1:").arg(n) + it.value());
            // The M41 asks for an amplitude only where the output is adjustable.
            if (m41 && it.key() == QLatin1String("amplitude") &&
                state.value(QStringLiteral("PULS%1:OUTP:MOD").arg(n)) != QLatin1String("ADJ")) {
                // For the M41 family a non-adjustable channel has no amplitude key at all, rather
                // than a stale value.
                EXPECT_FALSE(channel.contains(it.key())) << "channel " << n;
                continue;
            }
            same(QStringLiteral("channel %1.").arg(n) + it.key(), channel.value(it.key()), dumped);
        }
    }
}

// A keyword reply outside the panel's lists: a word of the generator's is its
// value (read and save end with code 0, the word goes out and into the file
// as received, and one line on standard error names it; a diff against that
// file agrees), while an error reply or anything that is no word is no value
// (code 5, nothing printed or written).
TEST(CtlUnknownWords, AWordIsKeptAsTheGeneratorsValueAndANonWordIsNoValue)
{
    struct Case {
        const char* Name;
        QList<std::pair<const char*, const char*>> Answers; // query, reply
        int Code;
        const char* Mentions; // in the one line on standard error
    };
    const QList<Case> cases = {
        {"one word",
         {{":PULS0:MOD?", "XYZ"}},
         0,
         "named 1 setting with a word pulsectl does not know, kept as received: :PULS0:MOD XYZ"},
        {"two words",
         {{":PULS0:MOD?", "XYZ"}, {":PULS2:SYNC?", "CHX"}},
         0,
         "named 2 settings with words pulsectl does not know, kept as received: :PULS0:MOD XYZ, :PULS2:SYNC CHX"},
        {"error reply", {{":PULS0:MOD?", "?1"}}, 5, "1 reply was no value: :PULS0:MOD? \"?1\""},
        {"lower case", {{":PULS1:CMOD?", "xyz"}}, 5, "1 reply was no value: :PULS1:CMOD? \"xyz\""},
        {"number", {{":PULS0:MOD?", "15"}}, 5, "1 reply was no value: :PULS0:MOD? \"15\""},
        {"blank inside", {{":PULS0:MOD?", "X Y"}}, 5, "1 reply was no value: :PULS0:MOD? \"X Y\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Each case gets a fresh simulator, so answers set by an earlier case cannot carry over.
        SimPeer sim({QStringLiteral("--model"), QStringLiteral("M424")});
        QStringList kept;
        for (const auto& [query, reply] : c.Answers) {
            // The control line "answer QUERY REPLY" makes the simulator give REPLY to QUERY; the
            // test needs "ok" before it goes on.
            ASSERT_EQ(
                sim.Control(QStringLiteral("answer ") + QLatin1String(query) + QLatin1Char(' ') + QLatin1String(reply)),
                QStringLiteral("ok"));
            // The expected line is the query without its '?', then the reply, so ":PULS0:MOD?"
            // with "XYZ" becomes ":PULS0:MOD XYZ".
            kept << QLatin1String(query).chopped(1) + QLatin1Char(' ') + QLatin1String(reply);
        }
        const QString ports = PortsOf(sim);
        // read, save and diff must each finish and write exactly one standard-error line, prefixed
        // "pulsectl: " and carrying the case's note.
        const auto expectNote = [&c](const CtlResult& run) {
            EXPECT_TRUE(run.Finished);
            EXPECT_EQ(run.Code, c.Code) << run.Err.toStdString();
            ASSERT_EQ(run.ErrLines().size(), 1) << run.Err.toStdString();
            EXPECT_TRUE(run.ErrLines().first().startsWith(QStringLiteral("pulsectl: ")));
            EXPECT_TRUE(run.ErrLines().first().contains(QLatin1String(c.Mentions))) << run.Err.toStdString();
        };

        const CtlResult read = RunCtl({QStringLiteral("read")}, ports);
        expectNote(read);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("setup.txt"));
        const CtlResult save = RunCtl({QStringLiteral("save"), path}, ports);
        expectNote(save);
        // When the reply is no value, read prints nothing and save creates no file.
        if (c.Code != 0) {
            EXPECT_EQ(read.Out, QString());
            EXPECT_FALSE(QFile::exists(path));
            continue;
        }
        const QStringList lines = FileLines(path);
        for (const QString& line : kept) {
            EXPECT_TRUE(read.OutLines().contains(line)) << line.toStdString();
            EXPECT_TRUE(lines.contains(line)) << line.toStdString();
        }
        // The rest of the reading is there as from any generator.
        EXPECT_EQ(lines.mid(5), read.OutLines().mid(5));
        // 76 lines, the same count whatever the case, because a kept word takes a setting's place
        // instead of adding a line.
        EXPECT_EQ(lines.size(), 1 + 4 + 15 + 4 * 14);

        // A diff against the file just saved prints no difference, so the kept words compare equal
        // to what the generator reports again.
        const CtlResult diff = RunCtl({QStringLiteral("diff"), path}, ports);
        expectNote(diff);
        EXPECT_EQ(diff.Out, QString());
    }
}

TEST(CtlIdentify, ANamedPortIsSearchedAtTheSixRatesOrAtTheGivenOne)
{
    // This simulator answers only at 38400, while the other one is left at its default.
    SimPeer sim({QStringLiteral("--model"), QStringLiteral("M428"), QStringLiteral("--baud"), QStringLiteral("38400")});
    SimPeer other({QStringLiteral("--model"), QStringLiteral("M424")});
    // The two simulators are listed together, the M424 as COM2 and the M428 as COM7, separated by
    // ';'.
    const QString ports = PortsOf(other, 2) + QLatin1Char(';') + PortsOf(sim, 7);

    const CtlResult named =
        RunCtl({QStringLiteral("--port"), QStringLiteral("COM7"), QStringLiteral("identify")}, ports);
    EXPECT_EQ(named.Code, 0) << named.Err.toStdString();
    EXPECT_TRUE(named.OutLines().contains(QStringLiteral("baud: 38400")));
    EXPECT_TRUE(named.OutLines().contains(QStringLiteral("port: COM7")));
    QList<int> bauds;
    for (const TranscriptLine& line : sim.Transcript())
        bauds.append(line.Baud);
    // The search tries the rates in order, 115200, then 57600, then 38400, sending both identity
    // queries at each, and stops at the first rate that answers.
    EXPECT_EQ(bauds, (QList<int>{115200, 115200, 57600, 57600, 38400, 38400}));
    EXPECT_TRUE(other.Transcript().isEmpty()) << "the port not named stays untouched";

    const qsizetype mark = sim.Transcript().size();
    // With a device and a rate given, only 38400 is used, giving three lines: the two identity
    // queries and the one query.
    const CtlResult rated = RunCtl({QStringLiteral("--device"), sim.Device(), QStringLiteral("--baud"),
                                    QStringLiteral("38400"), QStringLiteral("query"), QStringLiteral(":PULS0:PER")},
                                   ports);
    EXPECT_EQ(rated.Code, 0) << rated.Err.toStdString();
    EXPECT_EQ(rated.OutLines(), QStringList{QStringLiteral("0.001")});
    const QList<TranscriptLine> after = sim.Transcript().mid(mark);
    ASSERT_EQ(after.size(), 3);
    for (const TranscriptLine& line : after)
        EXPECT_EQ(line.Baud, 38400);
    EXPECT_TRUE(other.Transcript().isEmpty());

    // Without a name, the ports in order: the M424 on COM2 answers first.
    const CtlResult searched = RunCtl({QStringLiteral("identify")}, ports);
    EXPECT_EQ(searched.Code, 0);
    EXPECT_TRUE(searched.OutLines().contains(QStringLiteral("model: M424")));
    EXPECT_TRUE(searched.OutLines().contains(QStringLiteral("port: COM2")));
}

TEST(CtlPorts, ListsTheSearchedPortsInOrderWithTheirDevices)
{
    // The ports are listed out of numeric order on purpose.
    const CtlResult run =
        RunCtl({QStringLiteral("ports")}, QStringLiteral("COM7=/dev/null;COM3=/dev/zero;COM12=/dev/full"));
    EXPECT_EQ(run.Code, 0);
    // The output is ordered by port number, COM3 before COM7 before COM12, not by text or by the
    // given order; each line is name, tab, device, tab.
    EXPECT_EQ(run.OutLines(), QStringList({"COM3\t/dev/zero\t", "COM7\t/dev/null\t", "COM12\t/dev/full\t"}));
}

// Test names allow no '+', so "M414+" is named "M414p".
INSTANTIATE_TEST_SUITE_P(Families, CtlCommands, ::testing::Values("M428", "M414+"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             std::string name(info.param);
                             std::replace(name.begin(), name.end(), '+', 'p');
                             return name;
                         });

} // namespace
