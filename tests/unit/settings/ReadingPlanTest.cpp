/*
 * Checks what each model family reads from the generator: the ordered query list of a full reading
 * and the read steps behind it. The steps carry the snapshot headers, and the snapshot line
 * helpers print each value in its own form. L and ChannelQueries build the expected lists from
 * shared pieces: the counter-state query, a common head, the trigger and gate queries and the
 * system queries, then one block per channel. StepOf picks a step by its item so single lines can
 * be checked. The last test covers the comment and date lines of a snapshot.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "settings/ReadingPlan.h"
#include "settings/SnapshotLines.h"
#include "settings/WireFormat.h"

namespace {

// Turns Latin-1 literals into a QStringList, which keeps the expected lists short.
QStringList L(std::initializer_list<const char*> items)
{
    QStringList out;
    for (const char* item : items)
        out.append(QString::fromLatin1(item));
    return out;
}

// Gives the expected queries of one channel in the order the reading sends them. The output-type
// query, when asked for, comes first, and the amplitude query, when asked for, comes just before
// :MUX.
QStringList ChannelQueries(int n, bool withOutputType, bool withAmplitude)
{
    const QString p = QStringLiteral(":PULS") + QString::number(n);
    QStringList out;
    if (withOutputType)
        out.append(QStringLiteral(":PULS1:CAL:TYPE"));
    for (const char* suffix :
         {":STAT", ":DEL", ":WIDT", ":CMOD", ":BCO", ":PCO", ":OCO", ":SYNC", ":POL", ":WCO", ":CGAT", ":OUTP:MOD"})
        out.append(p + QLatin1String(suffix));
    if (withAmplitude)
        out.append(p + QStringLiteral(":OUTP:AMPL"));
    out.append(p + QStringLiteral(":MUX"));
    return out;
}

// The common head appears in every family's list below. The trigger and gate block appears in all
// of them but M41's.
const QStringList kCommonHead = L({":PULS0:PER", ":PULS0:BCO", ":PULS0:MOD", ":PULS0:PCO", ":PULS0:OCO"});
const QStringList kTriggerGate = L({":PULS0:TRIG:MODE", ":PULS0:TRIG:EDG", ":PULS0:TRIG:LEV", ":PULS0:GATE:MODE",
                                    ":PULS0:GATE:LOG", ":PULS0:GATE:LEV"});

// M42 order: counter state, common head, trigger and gate, then :SYST:AUT and the two clock
// queries. After that come the channels, each with output type and amplitude.
TEST(ReadingQueries, M42TwoChannels)
{
    QStringList expected =
        L({":PULS0:COUN:STAT"}) + kCommonHead + kTriggerGate + L({":SYST:AUT", ":PULS0:ICL", ":PULS0:OCL"});
    expected += ChannelQueries(1, true, true) + ChannelQueries(2, true, true);
    EXPECT_EQ(FullReadingQueries(ModelFamily::M42, 2), expected);
}

// M43 asks for the input clock in four parts, and its channels have no output-type query.
TEST(ReadingQueries, M43EightChannels)
{
    QStringList expected =
        L({":PULS0:COUN:STAT"}) + kCommonHead + kTriggerGate +
        L({":SYST:AUT", ":PULS0:ICL:MOD", ":PULS0:ICL:RAT", ":PULS0:ICL:LEV", ":PULS0:ICL:OPT", ":PULS0:OCL"});
    for (int n = 1; n <= 8; ++n)
        expected += ChannelQueries(n, false, true);
    EXPECT_EQ(FullReadingQueries(ModelFamily::M43, 8), expected);
}

// M32 ends its system part at :SYST:AUT, with no clock queries.
TEST(ReadingQueries, M32HasNoClocksAndNoOutputType)
{
    QStringList expected = L({":PULS0:COUN:STAT"}) + kCommonHead + kTriggerGate + L({":SYST:AUT"});
    for (int n = 1; n <= 4; ++n)
        expected += ChannelQueries(n, false, true);
    EXPECT_EQ(FullReadingQueries(ModelFamily::M32, 4), expected);
}

// M41 has no counter-state query, and two EXT queries take the place of the trigger and gate
// block. The list {false, true} asks for amplitude on channel 2 only. Channel 1 is false, and
// channels 3 and 4 lie past the list's end and also get no amplitude query.
TEST(ReadingQueries, M41AsksAmplitudeOnlyOfAdjustableChannels)
{
    QStringList expected = kCommonHead + L({":PULS0:EXT:MODE", ":PULS0:EXT:POL", ":SYST:AUT"});
    expected += ChannelQueries(1, false, false) + ChannelQueries(2, false, true) + ChannelQueries(3, false, false) +
                ChannelQueries(4, false, false);
    EXPECT_EQ(FullReadingQueries(ModelFamily::M41, 4, {false, true}), expected);
}

TEST(ReadingQueries, V12AndV11ReadLikeM42)
{
    for (ModelFamily f : {ModelFamily::V12, ModelFamily::V11}) {
        QStringList expected =
            L({":PULS0:COUN:STAT"}) + kCommonHead + kTriggerGate + L({":SYST:AUT", ":PULS0:ICL", ":PULS0:OCL"});
        expected += ChannelQueries(1, true, true) + ChannelQueries(2, true, true);
        // The family name is streamed so a failure shows which of the two families differed.
        EXPECT_EQ(FullReadingQueries(f, 2), expected) << FamilyName(f).toStdString();
    }
}

// The snapshot headers of a whole M42 reading, with the value forms.
TEST(Snapshot, M42SystemLines)
{
    const QList<ReadStep> steps = SystemReadingSteps(ModelFamily::M42);
    QStringList headers;
    for (const ReadStep& s : steps)
        headers.append(s.SnapshotHeader);
    // The headers follow the query order of M42, but the gate mode header is ":PULS0:GATE:MOD"
    // while the query list above has ":PULS0:GATE:MODE".
    EXPECT_EQ(headers, L({":PULS0:COUN:STAT", ":PULS0:PER", ":PULS0:BCO", ":PULS0:MOD", ":PULS0:PCO", ":PULS0:OCO",
                          ":PULS0:TRIG:MODE", ":PULS0:TRIG:EDG", ":PULS0:TRIG:LEV", ":PULS0:GATE:MOD",
                          ":PULS0:GATE:LOG", ":PULS0:GATE:LEV", ":SYST:AUT", ":PULS0:ICL", ":PULS0:OCL"}));
}

// Returns the first step with the item and throws when there is none. A missing step then fails
// the test instead of yielding a reference to nothing.
const ReadStep& StepOf(const QList<ReadStep>& steps, ReadItem item)
{
    for (const ReadStep& s : steps) {
        if (s.Item == item)
            return s;
    }
    throw std::runtime_error("no such step");
}

TEST(Snapshot, LinesCarryTheirValueForms)
{
    const QList<ReadStep> m42 = SystemReadingSteps(ModelFamily::M42);
    // Number lines use the shortest general form, so 0.00000005 is written "5E-8" while 0.001
    // stays "0.001".
    EXPECT_EQ(SnapshotNumberLine(StepOf(m42, ReadItem::Period), 0.00000005), QStringLiteral(":PULS0:PER 5E-8"));
    EXPECT_EQ(SnapshotNumberLine(StepOf(m42, ReadItem::Period), 0.001), QStringLiteral(":PULS0:PER 0.001"));
    EXPECT_EQ(SnapshotCountLine(StepOf(m42, ReadItem::BurstCount), 9999999), QStringLiteral(":PULS0:BCO 9999999"));
    EXPECT_EQ(SnapshotReplyLine(StepOf(m42, ReadItem::PulseMode), QStringLiteral("XYZ")),
              QStringLiteral(":PULS0:MOD XYZ"));
    EXPECT_EQ(SnapshotReplyLine(StepOf(m42, ReadItem::GateMode), QStringLiteral("DIS")),
              QStringLiteral(":PULS0:GATE:MOD DIS"));
    EXPECT_EQ(SnapshotNumberLine(StepOf(m42, ReadItem::TriggerLevel), 2.5), QStringLiteral(":PULS0:TRIG:LEV 2.5"));
    EXPECT_EQ(SnapshotCountLine(StepOf(m42, ReadItem::AutoStart), 0), QStringLiteral(":SYST:AUT 0"));

    const QList<ReadStep> m43 = SystemReadingSteps(ModelFamily::M43);
    EXPECT_EQ(SnapshotCountLine(StepOf(m43, ReadItem::InputClockRate), 25), QStringLiteral(":PULS0:ICL:RAT 25"));
    EXPECT_EQ(SnapshotNumberLine(StepOf(m43, ReadItem::InputClockLevel), 0.02), QStringLiteral(":PULS0:ICL:LEV 0.02"));
    // The step's token table decodes the M43 output-clock reply "AUX2" to entry 3.
    EXPECT_EQ(StepOf(m43, ReadItem::OutputClock).Tokens->Decode(QStringLiteral("AUX2"), 0), 3);

    const QList<ReadStep> ch1 = ChannelReadingSteps(ModelFamily::M42, 1);
    EXPECT_EQ(SnapshotNumberLine(StepOf(ch1, ReadItem::ChDelay), 0.000000125), QStringLiteral(":PULS1:DEL 1.25E-7"));
    EXPECT_EQ(SnapshotNumberLine(StepOf(ch1, ReadItem::ChWidth), 0.0005), QStringLiteral(":PULS1:WIDT 0.0005"));
    EXPECT_EQ(SnapshotCountLine(StepOf(ch1, ReadItem::ChMux), 5), QStringLiteral(":PULS1:MUX 5"));
    // The output-type and sync-list steps give no snapshot line, whatever the reply.
    EXPECT_TRUE(SnapshotReplyLine(StepOf(ch1, ReadItem::ChOutputType), QStringLiteral("AT20")).isEmpty());
    EXPECT_TRUE(SnapshotReplyLine(StepOf(ch1, ReadItem::ChFitSyncList), QString()).isEmpty());
}

TEST(Snapshot, ChannelLinesInOrder)
{
    QStringList headers;
    for (const ReadStep& s : ChannelReadingSteps(ModelFamily::M41, 3)) {
        // Steps without a snapshot header are skipped, so only the fourteen saved headers of M41
        // channel 3 are compared.
        if (!s.SnapshotHeader.isEmpty())
            headers.append(s.SnapshotHeader);
    }
    EXPECT_EQ(headers, L({":PULS3:STAT", ":PULS3:DEL", ":PULS3:WIDT", ":PULS3:CMOD", ":PULS3:BCO", ":PULS3:PCO",
                          ":PULS3:OCO", ":PULS3:SYNC", ":PULS3:POL", ":PULS3:WCO", ":PULS3:CGAT", ":PULS3:OUTP:MOD",
                          ":PULS3:OUTP:AMPL", ":PULS3:MUX"}));
    // Only M41 marks its amplitude step as read when adjustable, which matches M41 being the one
    // family given a per-channel amplitude list above.
    EXPECT_TRUE(StepOf(ChannelReadingSteps(ModelFamily::M41, 3), ReadItem::ChAmplitude).OnlyWhenAdjustable);
    EXPECT_FALSE(StepOf(ChannelReadingSteps(ModelFamily::M42, 3), ReadItem::ChAmplitude).OnlyWhenAdjustable);
}

TEST(Snapshot, CommentLines)
{
    EXPECT_EQ(SnapshotComment(QStringLiteral("Serial Number: 1234")), QStringLiteral("// Serial Number: 1234"));
    // The date line is checked only loosely: the comment sign, a comma, and "07", which is the
    // minute of 14:07:09.
    const QString date = SnapshotDateLine(QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)));
    EXPECT_TRUE(date.startsWith(QStringLiteral("// "))) << date.toStdString();
    EXPECT_TRUE(date.contains(QLatin1Char(','))) << date.toStdString();
    EXPECT_TRUE(date.contains(QStringLiteral("07"))) << date.toStdString();
}

} // namespace
