// Settings not read are not drawn: which missing setting makes which rows of
// the diagram unknown, along sync chains and through the multiplexer, and
// what an unknown row still carries.

#include <gtest/gtest.h>

#include "settings/KnownSettings.h"
#include "settings/SettingControls.h"
#include "settings/Timeline.h"

#include <string>
#include <vector>

namespace {

constexpr double ns = 1e-9;
constexpr double us = 1e-6;

// Every setting the family's reading asks for, read.
KnownSettings AllRead(ModelFamily family, int channelCount)
{
    KnownSettings known;
    for (int part = 0; part <= channelCount; ++part)
        for (const ReadItem item : AskedSettings(family, part))
            known.Learn(item, part);
    return known;
}

// A four-channel unit: D synced to C, output A carrying A and B, output C
// carrying C only; every channel enabled with a 100 ns pulse each microsecond.
struct Unit {
    SystemSettings System;
    TChannelStateArray Channels{};
    ModelFamily Family = ModelFamily::M42;
    int ChannelCount = 4;
    KnownSettings Known = AllRead(ModelFamily::M42, 4);

    Unit()
    {
        System.Period = 1 * us;
        for (int n = 1; n <= 4; ++n) {
            Ch(n).EnableState = 1;
            Ch(n).Polarity = 1;
            Ch(n).Width = 100 * ns;
            Ch(n).MuxMask = 1 << (n - 1);
        }
        Ch(1).MuxMask = 1 | 2;
        Ch(3).Delay = 200 * ns;
        Ch(4).SyncSource = 3;
        Ch(4).Delay = 50 * ns;
    }

    TChannelState& Ch(int n) { return Channels[std::size_t(n)]; }

    TimelineUnread Unread() const { return Timeline::Unread(Known, Family, System, Channels, ChannelCount); }

    Timeline Compute() const
    {
        TimelineRequest request;
        request.ChannelCount = ChannelCount;
        request.Periods = 2;
        request.T0 = 0;
        request.T1 = 2 * us;
        request.Outputs = true;
        request.Unread = Unread();
        return Timeline::Compute(System, Channels, request);
    }
};

// The unknown rows, "T0 A B C D | A B C D" style: T0, then the channels,
// then the outputs, each by its letter; "-" where a row is drawn.
std::string UnknownRows(const Timeline& timeline)
{
    std::string text;
    for (const TimelineRow& row : timeline.Rows) {
        if (row.Kind == TimelineSignal::Output && text.find('|') == std::string::npos)
            text += "| ";
        const std::string name = row.Kind == TimelineSignal::T0 ? "T0" : std::string(1, char('A' + row.Channel - 1));
        text += (row.Unknown ? name : std::string(name.size(), '-')) + ' ';
    }
    return text.substr(0, text.size() - 1);
}

TEST(TimelineUnread, AMissingSettingHidesItsRowAndEveryRowDrawnFromIt)
{
    struct Case {
        const char* Name;
        int Part;
        ReadItem Item;
        int SystemMode;  // T0's pulse mode
        int ChannelMode; // channel A's mode
        const char* Unknown;
    };
    using I = ReadItem;
    const std::vector<Case> cases = {
        {"all read", 0, I::ChOutputType, 0, 0, "-- - - - - | - - - -"},
        {"B's delay: B, and the output carrying it", 2, I::ChDelay, 0, 0, "-- - B - - | A B - -"},
        {"C's width: C and D synced to it", 3, I::ChWidth, 0, 0, "-- - - C D | - - C D"},
        {"D's sync source", 4, I::ChSyncSource, 0, 0, "-- - - - D | - - - D"},
        {"A's enable", 1, I::ChEnable, 0, 0, "-- A - - - | A - - -"},
        {"A's polarity", 1, I::ChPolarity, 0, 0, "-- A - - - | A - - -"},
        {"A's mode", 1, I::ChMode, 0, 0, "-- A - - - | A - - -"},
        {"A's wait count", 1, I::ChWaitCount, 0, 0, "-- A - - - | A - - -"},
        {"A's burst count, A in burst", 1, I::ChBurstCount, 0, 2, "-- A - - - | A - - -"},
        {"A's burst count, A normal", 1, I::ChBurstCount, 0, 0, "-- - - - - | - - - -"},
        {"A's duty off count, A in duty cycle", 1, I::ChDutyOffCount, 0, 3, "-- A - - - | A - - -"},
        {"A's duty on count, A in burst", 1, I::ChDutyOnCount, 0, 2, "-- - - - - | - - - -"},
        {"A's multiplexer: output A only", 1, I::ChMux, 0, 0, "-- - - - - | A - - -"},
        {"B's amplitude is not drawn", 2, I::ChAmplitude, 0, 0, "-- - - - - | - - - -"},
        {"B's gate mode is not drawn", 2, I::ChGateMode, 0, 0, "-- - - - - | - - - -"},
        {"the period: everything", 0, I::Period, 0, 0, "T0 A B C D | A B C D"},
        {"T0's mode: everything", 0, I::PulseMode, 0, 0, "T0 A B C D | A B C D"},
        {"T0's burst count in burst", 0, I::BurstCount, 2, 0, "T0 A B C D | A B C D"},
        {"T0's burst count continuous", 0, I::BurstCount, 0, 0, "-- - - - - | - - - -"},
        {"T0's duty on count in duty cycle", 0, I::DutyOnCount, 3, 0, "T0 A B C D | A B C D"},
        {"the trigger level is not drawn", 0, I::TriggerLevel, 0, 0, "-- - - - - | - - - -"},
    };
    for (const Case& c : cases) {
        Unit unit;
        unit.System.PulseMode = c.SystemMode;
        unit.System.BurstCount = 3;
        unit.System.DutyOnCount = 1;
        unit.System.DutyOffCount = 1;
        unit.Ch(1).Mode = c.ChannelMode;
        unit.Ch(1).BurstCount = 1;
        unit.Ch(1).DutyOnCount = 1;
        unit.Ch(1).DutyOffCount = 1;
        unit.Known.Forget(c.Item, c.Part);
        EXPECT_EQ(UnknownRows(unit.Compute()), c.Unknown) << c.Name;
    }
}

TEST(TimelineUnread, AnUnknownRowCarriesNoneOfTheRecordsValues)
{
    Unit unit;
    unit.Ch(2).Delay = 300 * ns;
    unit.Ch(2).EnableState = 0;
    unit.Ch(2).Polarity = 0;
    const Timeline read = unit.Compute();
    const TimelineRow& drawn = read.Rows[2];
    ASSERT_FALSE(drawn.Unknown);
    EXPECT_FALSE(drawn.Active.empty() && drawn.Edges.empty());
    EXPECT_FALSE(drawn.Enabled);

    unit.Known.Forget(ReadItem::ChDelay, 2);
    const Timeline unread = unit.Compute();
    const TimelineRow& row = unread.Rows[2];
    EXPECT_TRUE(row.Unknown);
    EXPECT_TRUE(row.Active.empty());
    EXPECT_TRUE(row.Edges.empty());
    EXPECT_FALSE(row.ActiveAtStart);
    EXPECT_EQ(row.Delay, 0.0);
    EXPECT_EQ(row.Offset, 0.0);
    // Neither the off state nor the inversion is known: the row is neither
    // greyed nor hidden with the disabled ones.
    EXPECT_TRUE(row.Enabled);
    EXPECT_FALSE(row.Inverted);
    const TimelineRow& output = unread.Rows[5];
    ASSERT_EQ(output.Kind, TimelineSignal::Output);
    EXPECT_TRUE(output.Unknown);
    EXPECT_TRUE(output.Active.empty());
    EXPECT_TRUE(output.Sources.isEmpty());
}

// A setting a family never reads, or one the reading leaves out by rule,
// is never missing: every family fully read draws every row.
TEST(TimelineUnread, EveryFamilyFullyReadDrawsEverything)
{
    for (const ModelFamily family :
         {ModelFamily::M42, ModelFamily::M43, ModelFamily::M32, ModelFamily::V12, ModelFamily::M41, ModelFamily::V11}) {
        Unit unit;
        unit.Family = family;
        unit.Known = AllRead(family, 4);
        EXPECT_FALSE(unit.Unread().Any()) << int(family);
        // One drawn setting forgotten is seen in every family.
        unit.Known.Forget(ReadItem::ChWidth, 3);
        EXPECT_TRUE(unit.Unread().Part[3]) << int(family);
        EXPECT_FALSE(unit.Unread().Part[2]) << int(family);
    }
    // Nothing known at all (before the first reading): every part, and every
    // multiplexer, of the eight channels shown.
    Unit unit;
    unit.Known.ForgetAll();
    unit.ChannelCount = 0;
    const TimelineUnread none = unit.Unread();
    for (int part = 0; part <= 8; ++part)
        EXPECT_TRUE(none.Part[std::size_t(part)]) << part;
    for (int n = 1; n <= 8; ++n)
        EXPECT_TRUE(none.Mux[std::size_t(n)]) << n;
}

TEST(TimelineUnread, FitLeavesUnknownChannelsOut)
{
    Unit unit;
    unit.Ch(2).Delay = 40 * us;
    const TimelineInterval drawn = Timeline::Extent(unit.System, unit.Channels, 4, 1, unit.Unread());
    EXPECT_NEAR(drawn.End, 40.1 * us, 1e-12);
    unit.Known.Forget(ReadItem::ChDelay, 2);
    const TimelineInterval unknown = Timeline::Extent(unit.System, unit.Channels, 4, 1, unit.Unread());
    EXPECT_NEAR(unknown.End, 1 * us, 1e-12);
    EXPECT_NEAR(unknown.Start, 0.0, 1e-12);
}

} // namespace
