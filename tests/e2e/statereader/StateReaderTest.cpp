// TStateReader without a window against pulsegen-sim: what a console program
// gets from one reading (records, snapshot lines, progress), the clamping the
// window's controls would give, a generator lost half-way (the reading stops
// asking and keeps nothing of the lost queries), and replies that are no
// numbers (counted once).

#include "ReplyRewriter.h"
#include "SimPeer.h"

#include "link/CommLog.h"
#include "link/Communication.h"
#include "link/LinkFlags.h"
#include "link/TLKComPort.h"
#include "model/UnitInfo.h"
#include "platform/PortDirectory.h"
#include "platform/ScriptedDialogs.h"
#include "settings/TStateReader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <utility>

namespace {

// A port opened as discovery leaves it, the exchange over it, the identity
// and the records a console program would keep.
struct ReaderRig {
    explicit ReaderRig(const QString& model, const QStringList& simOptions = {})
        : Sim(QStringList{QStringLiteral("--model"), model} + simOptions)
    {
        Connect(Sim.Device());
    }

    // Talks to `device` instead (a rewriter in front of the simulator).
    void Connect(const QString& device)
    {
        Comm.reset();
        Port.reset();
        Ports = platform::PortDirectory(QStringLiteral("COM4=") + device);
        Port = std::make_unique<TLKComPort>(Ports, Dialogs);
        Comm = std::make_unique<Communication>(*Port, Flags, Log, Dialogs);
        Comm->SetPauseMs(1);
        Port->SetEndOfResponse(QByteArrayLiteral("\r"));
        Port->SetShowErrors(false);
        Port->SetAllowEvents(false);
        Port->SetResponseTime(400);
        Port->SetPort(4);
        Port->SetBaud(115200);
        Port->Open();
        ParseIdentityReply(Comm->QueryValue("*IDN"), Info);
    }

    std::unique_ptr<TStateReader> Reader()
    {
        return std::make_unique<TStateReader>(*Comm, *Port, Info, Settings, Channels, Ranges);
    }

    int Mark() const { return int(Sim.TranscriptTexts().size()); }

    SimPeer Sim;
    platform::PortDirectory Ports{QString()};
    platform::ScriptedDialogs Dialogs;
    LinkFlags Flags;
    CommLog Log;
    std::unique_ptr<TLKComPort> Port;
    std::unique_ptr<Communication> Comm;
    UnitInfo Info;
    SystemSettings Settings;
    TChannelStateArray Channels{};
    ModelRanges Ranges;
};

int CountQueries(const QStringList& lines)
{
    int count = 0;
    for (const QString& line : lines)
        count += line.endsWith(QLatin1Char('?')) ? 1 : 0;
    return count;
}

TEST(StateReader, ReadsAWholeUnitWithoutAWindow)
{
    ReaderRig rig(QStringLiteral("M424"));
    for (const char* line : {":PULS3:SYNC CHA", ":PULS3:CMOD BURS", ":PULS3:BCO 7", ":PULS0:PER 0.00005"})
        ASSERT_EQ(rig.Comm->SendCommand(line), QStringLiteral("ok")) << line;
    const int mark = rig.Mark();
    QList<std::pair<int, int>> progress;
    auto reader = rig.Reader();
    reader->SetProgress([&progress](int done, int total) { progress.append({done, total}); });

    ASSERT_TRUE(reader->Read());
    EXPECT_TRUE(reader->Complete());
    EXPECT_FALSE(reader->DeviceLost());
    EXPECT_EQ(reader->UnconvertedValues(), 0);
    EXPECT_EQ(reader->UnreadPart(), QString());
    EXPECT_EQ(reader->Report(), QString());

    // One progress call per query on the wire, counting up to the total.
    const QStringList wire = rig.Sim.TranscriptTexts().mid(mark);
    EXPECT_EQ(CountQueries(wire), wire.size());
    ASSERT_EQ(progress.size(), wire.size());
    for (int i = 0; i < progress.size(); ++i)
        EXPECT_EQ(progress.at(i), std::make_pair(i + 1, int(wire.size()))) << i;
    EXPECT_EQ(reader->QueriesDone(), wire.size());

    EXPECT_EQ(rig.Info.Family, ModelFamily::M42);
    EXPECT_EQ(rig.Info.ChannelCount, 4);
    EXPECT_EQ(rig.Ranges.DelayIncrement, 0.00000000025);
    EXPECT_DOUBLE_EQ(rig.Settings.Period, 5e-5);
    EXPECT_EQ(rig.Channels[3].SyncSource, 1);
    EXPECT_EQ(rig.Channels[3].Mode, 2);
    EXPECT_EQ(rig.Channels[3].BurstCount, 7);
    EXPECT_EQ(rig.Channels[4].MuxMask, 8);

    // Date, four identity comments, fifteen system lines, fourteen per channel.
    const QStringList& lines = reader->Snapshot();
    ASSERT_EQ(lines.size(), 1 + 4 + 15 + 4 * 14);
    EXPECT_TRUE(lines.at(1).startsWith(QStringLiteral("// Larkspire Model M424 ")));
    EXPECT_TRUE(lines.at(1).endsWith(QStringLiteral(" ComPort: 4 Baud: 115200"))) << lines.at(1).toStdString();
    EXPECT_EQ(lines.at(6), QStringLiteral(":PULS0:PER 5E-5"));
    EXPECT_TRUE(lines.contains(QStringLiteral(":PULS3:SYNC CHA")));
    EXPECT_EQ(lines.last(), QStringLiteral(":PULS4:MUX 8"));
}

// Replies beyond the limits of the controls are kept as the controls would
// show them; the amplitude's snapshot line keeps the value as read.
TEST(StateReader, ValuesAreClampedByTheLimitsOfTheirControls)
{
    ReaderRig rig(QStringLiteral("M422"));
    ReplyRewriter rewriter(rig.Sim.Device(), {{":PULS0:PER?", "9999"},
                                              {":PULS0:BCO?", "0"},
                                              {":PULS0:TRIG:LEV?", "99"},
                                              {":PULS0:GATE:LEV?", "-3"},
                                              {":PULS1:DEL?", "-5000"},
                                              {":PULS1:WCO?", "-4"},
                                              {":PULS1:OUTP:AMPL?", "30"},
                                              {":PULS2:BCO?", "123456789"}});
    rig.Connect(rewriter.Device());
    auto reader = rig.Reader();
    ASSERT_TRUE(reader->Read());

    EXPECT_EQ(rig.Settings.Period, 5000.0);
    EXPECT_EQ(rig.Settings.BurstCount, 1u);
    EXPECT_EQ(rig.Settings.TriggerLevel, 15.0);
    EXPECT_EQ(rig.Settings.GateLevel, 0.2);
    EXPECT_EQ(rig.Channels[1].Delay, -999.99999999975);
    EXPECT_EQ(rig.Channels[1].WaitCount, 0);
    EXPECT_EQ(rig.Channels[1].Amplitude, 20.0);
    EXPECT_EQ(rig.Channels[2].BurstCount, 9999999);
    const QStringList& lines = reader->Snapshot();
    for (const char* line :
         {":PULS0:PER 5000", ":PULS0:BCO 1", ":PULS0:TRIG:LEV 15", ":PULS0:GATE:LEV 0.2", ":PULS1:DEL -999.99999999975",
          ":PULS1:WCO 0", ":PULS1:OUTP:AMPL 30", ":PULS2:BCO 9999999"})
        EXPECT_TRUE(lines.contains(QLatin1String(line))) << line;
}

// The simulator vanishes after a number of answered queries of the reading.
// The reading asks no more after the first query that meets the vanished
// device, keeps nothing of that query, and leaves every value it did not read
// as it was.
struct VanishCase {
    int LinesBefore; // queries answered before the device vanishes; -1: gone at the start
    const char* Unread;
};

class StateReaderVanish : public ::testing::TestWithParam<VanishCase> {};

TEST_P(StateReaderVanish, StopsAskingAndNamesWhatItCouldNotRead)
{
    const VanishCase c = GetParam();
    ReaderRig rig(QStringLiteral("M424"));
    // Values the reading must not overwrite with the zeros of lost queries.
    for (int n = 1; n <= 4; ++n) {
        rig.Channels[std::size_t(n)].WaitCount = 70 + n;
        rig.Channels[std::size_t(n)].MuxMask = 1 << (n - 1);
    }
    rig.Settings.GateLevel = 1.25;
    if (c.LinesBefore < 0) {
        ASSERT_EQ(rig.Sim.Control(QStringLiteral("vanish")), QStringLiteral("ok"));
    }
    int calls = 0;
    auto reader = rig.Reader();
    // The simulator answers its control input only once the device is gone,
    // so the next query meets a vanished device.
    reader->SetProgress([&](int done, int) {
        ++calls;
        if (done == c.LinesBefore)
            rig.Sim.Control(QStringLiteral("vanish"));
    });

    EXPECT_FALSE(reader->Read());
    const int answered = std::max(c.LinesBefore, 0);
    EXPECT_FALSE(reader->Complete());
    EXPECT_TRUE(reader->DeviceLost());
    EXPECT_EQ(reader->QueriesDone(), answered);
    EXPECT_EQ(calls, answered);
    EXPECT_EQ(reader->UnreadPart(), QLatin1String(c.Unread));
    EXPECT_TRUE(reader->Report().contains(QStringLiteral("Not read: ") + QLatin1String(c.Unread) + '.'))
        << reader->Report().toStdString();
    // Date and identity, then one line per answered query that has one (the
    // output-type queries of the channels have none).
    int lines = 5;
    for (int q = 0; q < answered; ++q)
        lines += (q >= 15 && (q - 15) % 15 == 0) ? 0 : 1;
    EXPECT_EQ(reader->Snapshot().size(), lines);

    // Whatever was not read keeps its value.
    const int lastRead = answered <= 15 ? 0 : (answered - 15 + 14) / 15;
    for (int n = lastRead + 1; n <= 4; ++n) {
        EXPECT_EQ(rig.Channels[std::size_t(n)].WaitCount, 70 + n) << n;
        EXPECT_EQ(rig.Channels[std::size_t(n)].MuxMask, 1 << (n - 1)) << n;
    }
    if (answered < 12) {
        EXPECT_EQ(rig.Settings.GateLevel, 1.25);
    }
}

// M424 (family M42): fifteen system queries, then fifteen per channel (the
// output type first).
INSTANTIATE_TEST_SUITE_P(Points, StateReaderVanish,
                         ::testing::Values(VanishCase{-1, "the system settings, channels A to D"},
                                           VanishCase{5, "the system settings in part, channels A to D"},
                                           VanishCase{15, "channels A to D"},
                                           VanishCase{33, "channel B in part, channels C to D"},
                                           VanishCase{50, "channel C in part, channel D"}, VanishCase{60, "channel D"},
                                           VanishCase{65, "channel D in part"}),
                         [](const ::testing::TestParamInfo<VanishCase>& info) {
                             return "After" + std::to_string(std::max(info.param.LinesBefore, 0)) +
                                    (info.param.LinesBefore < 0 ? "Gone" : "");
                         });

// A generator that answers every line with garbage: each reply that is no
// value is counted once, with its query; the reading asks every query and
// is incomplete.
TEST(StateReader, CountsTheRepliesThatAreNoValues)
{
    ReaderRig rig(QStringLiteral("M422"));
    ASSERT_EQ(rig.Sim.Control(QStringLiteral("garbage on")), QStringLiteral("ok"));
    auto reader = rig.Reader();
    EXPECT_FALSE(reader->Read());
    // Numbers: shot counter, period, three counts, two levels, auto start;
    // per channel enable, delay, width, three counts, wait count, amplitude,
    // mask. Keywords: pulse mode, trigger mode and edge, gate mode and logic,
    // the two clocks; per channel mode, sync source, polarity, gate mode,
    // output mode.
    EXPECT_EQ(reader->UnconvertedValues(), 8 + 2 * 9 + 7 + 2 * 5);
    EXPECT_EQ(reader->Outcome().Stopped, ReadingOutcome::Stop::None);
    EXPECT_EQ(reader->Outcome().QueriesDone, reader->Outcome().QueriesTotal);
    EXPECT_EQ(reader->Outcome().Unreadable.first(),
              (UnreadableReply{QStringLiteral(":PULS0:COUN:STAT?"), QString::fromLatin1("#\x7F@GARBAGE\xFE!")}));
    EXPECT_TRUE(reader->Report().startsWith(
        QStringLiteral("43 values could not be read: the generator's replies were not valid: :PULS0:COUN:STAT? ")));
    // The date and the identity, and the keywords as the generator replied
    // them; no number has a line.
    EXPECT_EQ(reader->Snapshot().size(), 5 + 7 + 2 * 5);
}

} // namespace
