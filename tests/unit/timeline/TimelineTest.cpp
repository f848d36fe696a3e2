#include <gtest/gtest.h>

#include "settings/Timeline.h"
#include "settings/TimelineModes.h"

#include <QFile>

#include <cmath>
#include <string>

namespace {

constexpr double ns = 1e-9;
constexpr double us = 1e-6;

// The pulse starts of a row in whole nanoseconds, "a-b" per active stretch.
std::string Pulses(const TimelineRow& row)
{
    std::string text;
    for (const TimelineInterval& pulse : row.Active) {
        if (!text.empty())
            text += ' ';
        text += std::to_string(std::llround(pulse.Start / ns)) + '-' + std::to_string(std::llround(pulse.End / ns));
    }
    return row.Dense ? "dense" : text;
}

// The edges of a row: R or F and the time in nanoseconds.
std::string Edges(const TimelineRow& row)
{
    std::string text;
    for (const TimelineEdge& edge : row.Edges) {
        if (!text.empty())
            text += ' ';
        text += (edge.Rising ? 'R' : 'F') + std::to_string(std::llround(edge.Time / ns));
    }
    return text;
}

struct Unit {
    SystemSettings System;
    TChannelStateArray Channels{};
    int ChannelCount = 4;

    Unit()
    {
        System.Period = 1 * us;
        for (int n = 1; n <= 8; ++n) {
            Channels[std::size_t(n)].EnableState = 1;
            Channels[std::size_t(n)].Polarity = 1;
            Channels[std::size_t(n)].Width = 100 * ns;
        }
    }

    TChannelState& Ch(int n) { return Channels[std::size_t(n)]; }

    Timeline Compute(int periods, double t0, double t1, bool outputs = true) const
    {
        TimelineRequest request;
        request.ChannelCount = ChannelCount;
        request.Periods = periods;
        request.T0 = t0;
        request.T1 = t1;
        request.Outputs = outputs;
        return Timeline::Compute(System, Channels, request);
    }
};

const TimelineRow& Row(const Timeline& timeline, TimelineSignal kind, int channel)
{
    for (const TimelineRow& row : timeline.Rows)
        if (row.Kind == kind && row.Channel == channel)
            return row;
    throw std::runtime_error("no such row");
}

TEST(Timeline, RowsFollowTheChannelCountAndEightBeforeTheFirstReading)
{
    for (const auto& [count, shown] : std::vector<std::pair<int, int>>{{2, 2}, {4, 4}, {8, 8}, {0, 8}}) {
        Unit unit;
        unit.ChannelCount = count;
        const Timeline timeline = unit.Compute(1, 0, 1 * us);
        ASSERT_EQ(timeline.Rows.size(), std::size_t(1 + 2 * shown)) << count;
        EXPECT_EQ(timeline.Rows[0].Name, QStringLiteral("T0"));
        EXPECT_EQ(timeline.Rows[1].Name, QStringLiteral("Ch A"));
        EXPECT_EQ(timeline.Rows[std::size_t(shown)].Kind, TimelineSignal::Channel);
        EXPECT_EQ(timeline.Rows[std::size_t(shown + 1)].Name, QStringLiteral("Out A"));
        EXPECT_EQ(unit.Compute(1, 0, 1 * us, false).Rows.size(), std::size_t(1 + shown));
    }
}

TEST(Timeline, AllZeroCacheBeforeTheFirstReadingDrawsOneT0PulseAndNothingElse)
{
    const SystemSettings system;
    const TChannelStateArray channels{};
    const Timeline timeline = Timeline::Compute(system, channels, TimelineRequest{0, 5, -1 * us, 10 * us, true, {}});
    EXPECT_EQ(Pulses(timeline.Rows[0]), "0-10");
    EXPECT_DOUBLE_EQ(timeline.Period, 1 * us);
    for (std::size_t i = 1; i < timeline.Rows.size(); ++i) {
        EXPECT_FALSE(timeline.Rows[i].Enabled) << i;
        // Polarity 0 is "Inverted": the zero cache reads as idle-high lines.
        EXPECT_TRUE(timeline.Rows[i].Inverted) << i;
        EXPECT_EQ(Pulses(timeline.Rows[i]), "") << i; // width 0
    }
}

TEST(Timeline, SyncChainsAddTheDelaysOfTheirSources)
{
    // C <- A <- T0, D <- C, B <- T0 with a negative delay; three periods.
    Unit unit;
    unit.Ch(1).Delay = 100 * ns;
    unit.Ch(2).Delay = -50 * ns;
    unit.Ch(3).SyncSource = 1;
    unit.Ch(3).Delay = 200 * ns;
    unit.Ch(3).Width = 20 * ns;
    unit.Ch(4).SyncSource = 3;
    unit.Ch(4).Delay = -250 * ns;
    unit.Ch(4).Width = 10 * ns;
    const Timeline timeline = unit.Compute(3, -100 * ns, 3 * us);
    const std::vector<std::pair<int, std::string>> rows = {
        {1, "100-200 1100-1200 2100-2200"},
        {2, "-50-50 950-1050 1950-2050"},
        {3, "300-320 1300-1320 2300-2320"},
        {4, "50-60 1050-1060 2050-2060"},
    };
    for (const auto& [channel, pulses] : rows)
        EXPECT_EQ(Pulses(Row(timeline, TimelineSignal::Channel, channel)), pulses) << channel;
    EXPECT_EQ(Row(timeline, TimelineSignal::Channel, 3).SyncSource, 1);
    EXPECT_DOUBLE_EQ(Row(timeline, TimelineSignal::Channel, 4).Offset, 50 * ns);
    EXPECT_EQ(Pulses(timeline.Rows[0]), "0-10 1000-1010 2000-2010");
}

TEST(Timeline, SyncToAMissingChannelOrALoopStaysBoundedAndFinite)
{
    Unit unit;
    unit.ChannelCount = 2;
    unit.Ch(1).SyncSource = 2;
    unit.Ch(1).Delay = 100 * ns;
    unit.Ch(2).SyncSource = 1; // a loop a unit could report
    unit.Ch(2).Delay = 200 * ns;
    const Timeline looped = unit.Compute(1, 0, 1 * us);
    EXPECT_EQ(Pulses(Row(looped, TimelineSignal::Channel, 1)), "300-400");
    EXPECT_EQ(Pulses(Row(looped, TimelineSignal::Channel, 2)), "300-400");

    unit.Ch(1).SyncSource = 5; // past the channel count: timed from T0
    unit.Ch(2).SyncSource = 2; // itself: timed from T0
    const Timeline missing = unit.Compute(1, 0, 1 * us);
    EXPECT_EQ(Pulses(Row(missing, TimelineSignal::Channel, 1)), "100-200");
    EXPECT_EQ(Pulses(Row(missing, TimelineSignal::Channel, 2)), "200-300");
}

TEST(Timeline, InvertedPolarityTurnsTheEdgesAndTheLevel)
{
    Unit unit;
    unit.Ch(1).Delay = 100 * ns;
    unit.Ch(2).Delay = 100 * ns;
    unit.Ch(2).Polarity = 0;
    const Timeline timeline = unit.Compute(2, 0, 2 * us);
    const TimelineRow& normal = Row(timeline, TimelineSignal::Channel, 1);
    const TimelineRow& inverted = Row(timeline, TimelineSignal::Channel, 2);
    EXPECT_EQ(Edges(normal), "R100 F200 R1100 F1200");
    EXPECT_EQ(Edges(inverted), "F100 R200 F1100 R1200");
    EXPECT_FALSE(normal.HighAt(50 * ns));
    EXPECT_TRUE(normal.HighAt(150 * ns));
    EXPECT_TRUE(inverted.HighAt(50 * ns));
    EXPECT_FALSE(inverted.HighAt(150 * ns));
    EXPECT_TRUE(inverted.HighAt(250 * ns));
    EXPECT_EQ(inverted.EdgeBefore(150 * ns), 0);
    EXPECT_EQ(inverted.EdgeAfter(150 * ns), 1);
    EXPECT_EQ(inverted.EdgeBefore(50 * ns), -1);
    EXPECT_EQ(inverted.EdgeAfter(1500 * ns), -1);
    // The output after the multiplexer (own channel only) keeps the polarity.
    unit.Ch(2).MuxMask = 2;
    EXPECT_EQ(Edges(Row(unit.Compute(1, 0, 1 * us), TimelineSignal::Output, 2)), "F100 R200");
}

TEST(Timeline, AWindowThatStartsInsideAPulseKnowsItsLevel)
{
    Unit unit;
    unit.Ch(1).Delay = 100 * ns;
    unit.Ch(2).Delay = 100 * ns;
    unit.Ch(2).Polarity = 0;
    const Timeline timeline = unit.Compute(1, 150 * ns, 400 * ns);
    const TimelineRow& normal = Row(timeline, TimelineSignal::Channel, 1);
    EXPECT_TRUE(normal.ActiveAtStart);
    EXPECT_EQ(Edges(normal), "F200");
    EXPECT_TRUE(normal.HighAt(160 * ns));
    EXPECT_FALSE(Row(timeline, TimelineSignal::Channel, 2).HighAt(160 * ns));
}

struct ModeCase {
    const char* Name;
    qint32 Mode;
    qint32 Wait;
    qint32 Burst;
    qint32 On;
    qint32 Off;
    const char* Periods; // the periods (of eight) in which the channel pulses
};

TEST(Timeline, ChannelModesAndWaitCountOverEightPeriods)
{
    const std::vector<ModeCase> cases = {
        {"normal", 0, 0, 0, 0, 0, "0 1 2 3 4 5 6 7"},
        {"normal wait 2", 0, 2, 0, 0, 0, "2 3 4 5 6 7"},
        {"no mode selected", -1, 0, 0, 0, 0, "0 1 2 3 4 5 6 7"},
        {"single shot", 1, 0, 0, 0, 0, "0"},
        {"single shot wait 3", 1, 3, 0, 0, 0, "3"},
        {"single shot wait past the view", 1, 8, 0, 0, 0, ""},
        {"burst 3 wait 1", 2, 1, 3, 0, 0, "1 2 3"},
        {"burst 0", 2, 0, 0, 0, 0, ""},
        {"burst 4,000,000,000", 2, 0, qint32(quint32(4000000000u)), 0, 0, "0 1 2 3 4 5 6 7"},
        {"duty 2 on 1 off", 3, 0, 0, 2, 1, "0 1 3 4 6 7"},
        {"duty 2 on 1 off wait 1", 3, 1, 0, 2, 1, "1 2 4 5 7"},
        {"duty 1 on 3 off wait 2", 3, 2, 0, 1, 3, "2 6"},
        {"duty 0 on", 3, 0, 0, 0, 2, ""},
        {"duty 0 off", 3, 0, 0, 2, 0, "0 1 2 3 4 5 6 7"},
        {"duty huge on", 3, 0, 0, qint32(quint32(4000000000u)), 1, "0 1 2 3 4 5 6 7"},
        {"duty huge off", 3, 1, 0, 1, qint32(quint32(4000000000u)), "1"},
    };
    for (const ModeCase& c : cases) {
        Unit unit;
        unit.Ch(1).Mode = c.Mode;
        unit.Ch(1).WaitCount = c.Wait;
        unit.Ch(1).BurstCount = c.Burst;
        unit.Ch(1).DutyOnCount = c.On;
        unit.Ch(1).DutyOffCount = c.Off;
        const Timeline timeline = unit.Compute(8, 0, 10 * us);
        std::string periods;
        for (const TimelineInterval& pulse : Row(timeline, TimelineSignal::Channel, 1).Active) {
            if (!periods.empty())
                periods += ' ';
            periods += std::to_string(std::llround(pulse.Start / us));
        }
        EXPECT_EQ(periods, c.Periods) << c.Name;
    }
}

struct SystemCase {
    const char* Name;
    int PulseMode;
    quint32 Burst;
    quint32 On;
    quint32 Off;
    qint32 ChannelMode;
    qint32 Wait;
    qint32 ChannelCount; // burst count or duty on count of the channel
    qint32 ChannelOff;
    const char* T0Periods;
    const char* ChannelPeriods;
};

TEST(Timeline, SystemModesAndTheChannelsCountingFiredT0Pulses)
{
    const std::vector<SystemCase> cases = {
        {"continuous", 0, 0, 0, 0, 0, 0, 0, 0, "0 1 2 3 4 5 6 7", "0 1 2 3 4 5 6 7"},
        {"no system mode selected", -1, 0, 0, 0, 0, 0, 0, 0, "0 1 2 3 4 5 6 7", "0 1 2 3 4 5 6 7"},
        {"single shot", 1, 0, 0, 0, 0, 0, 0, 0, "0", "0"},
        {"single shot, channel waits", 1, 0, 0, 0, 0, 1, 0, 0, "0", ""},
        {"burst 3", 2, 3, 0, 0, 0, 0, 0, 0, "0 1 2", "0 1 2"},
        {"burst 0", 2, 0, 0, 0, 0, 0, 0, 0, "", ""},
        {"burst 4,000,000,000", 2, 4000000000u, 0, 0, 0, 0, 0, 0, "0 1 2 3 4 5 6 7", "0 1 2 3 4 5 6 7"},
        {"duty 1 on 2 off", 3, 0, 1, 2, 0, 0, 0, 0, "0 3 6", "0 3 6"},
        {"duty 2 on 2 off, channel burst 2 after 1", 3, 0, 2, 2, 2, 1, 2, 0, "0 1 4 5", "1 4"},
        {"duty 2 on 2 off, channel duty 1 on 1 off", 3, 0, 2, 2, 3, 0, 1, 1, "0 1 4 5", "0 4"},
        {"duty 3 on 1 off, channel single after 4", 3, 0, 3, 1, 1, 4, 0, 0, "0 1 2 4 5 6", "5"},
        {"duty 0 on", 3, 0, 0, 5, 0, 0, 0, 0, "", ""},
    };
    const auto periodsOf = [](const TimelineRow& row) {
        std::string periods;
        for (const TimelineInterval& pulse : row.Active) {
            if (!periods.empty())
                periods += ' ';
            periods += std::to_string(std::llround(std::floor(pulse.Start / us)));
        }
        return periods;
    };
    for (const SystemCase& c : cases) {
        Unit unit;
        unit.System.PulseMode = c.PulseMode;
        unit.System.BurstCount = c.Burst;
        unit.System.DutyOnCount = c.On;
        unit.System.DutyOffCount = c.Off;
        unit.Ch(1).Delay = 300 * ns;
        unit.Ch(1).Mode = c.ChannelMode;
        unit.Ch(1).WaitCount = c.Wait;
        unit.Ch(1).BurstCount = c.ChannelCount;
        unit.Ch(1).DutyOnCount = c.ChannelCount;
        unit.Ch(1).DutyOffCount = c.ChannelOff;
        const Timeline timeline = unit.Compute(8, 0, 10 * us);
        EXPECT_EQ(periodsOf(timeline.Rows[0]), c.T0Periods) << c.Name;
        EXPECT_EQ(periodsOf(Row(timeline, TimelineSignal::Channel, 1)), c.ChannelPeriods) << c.Name;
    }
}

TEST(Timeline, MultiplexerOrsTheEnabledChannelsItSelects)
{
    Unit unit;
    unit.Ch(1).Width = 100 * ns; // 0-100
    unit.Ch(2).Delay = 50 * ns;  // 50-150
    unit.Ch(3).Delay = 500 * ns; // 500-600
    unit.Ch(4).Delay = 700 * ns; // 700-800, disabled
    unit.Ch(4).EnableState = 0;
    unit.Ch(1).MuxMask = 1 | 2 | 4 | 8;
    unit.Ch(2).MuxMask = 0;
    unit.Ch(3).MuxMask = 4 | 16 | 128; // E and H do not exist on a four-channel unit
    unit.Ch(3).Polarity = 0;
    const Timeline timeline = unit.Compute(1, 0, 1 * us);
    const TimelineRow& outA = Row(timeline, TimelineSignal::Output, 1);
    EXPECT_EQ(Pulses(outA), "0-150 500-600");
    EXPECT_EQ(Edges(outA), "R0 F150 R500 F600");
    EXPECT_EQ(outA.Sources, (QList<int>{1, 2, 3, 4}));
    EXPECT_EQ(Pulses(Row(timeline, TimelineSignal::Output, 2)), "");
    const TimelineRow& outC = Row(timeline, TimelineSignal::Output, 3);
    EXPECT_EQ(outC.Sources, QList<int>{3});
    EXPECT_EQ(Edges(outC), "F500 R600");
    EXPECT_FALSE(Row(timeline, TimelineSignal::Output, 4).Enabled);
    // Pulses that touch merge into one.
    unit.Ch(2).Delay = 100 * ns;
    EXPECT_EQ(Pulses(Row(unit.Compute(1, 0, 1 * us), TimelineSignal::Output, 1)), "0-200 500-600");
}

TEST(Timeline, WidthsOfZeroAndLongerThanThePeriod)
{
    const std::vector<std::tuple<const char*, double, qint32, qint32, qint32, const char*>> cases = {
        // name, width, mode, duty on, duty off, pulses over four periods
        {"zero width", 0.0, 0, 0, 0, ""},
        {"negative width", -5 * ns, 0, 0, 0, ""},
        {"2.5 periods merge", 2500 * ns, 0, 0, 0, "0-5500"},
        {"exactly one period merges", 1000 * ns, 0, 0, 0, "0-4000"},
        {"duty 1 on 3 off keeps them apart", 2500 * ns, 3, 1, 3, "0-2500"},
        {"duty 1 on 1 off overlap", 2500 * ns, 3, 1, 1, "0-4500"},
    };
    for (const auto& [name, width, mode, on, off, pulses] : cases) {
        Unit unit;
        unit.Ch(1).Width = width;
        unit.Ch(1).Mode = mode;
        unit.Ch(1).DutyOnCount = on;
        unit.Ch(1).DutyOffCount = off;
        const Timeline timeline = unit.Compute(4, -1 * us, 10 * us);
        EXPECT_EQ(Pulses(Row(timeline, TimelineSignal::Channel, 1)), pulses) << name;
    }
}

// The huge and tiny values: each case comes back with at most the listed
// pulses of a row or a dense row, and with finite times.
TEST(Timeline, HugeAndTinyValuesStayBounded)
{
    struct Case {
        const char* Name;
        double Period;
        double Delay;
        double Width;
        int Periods;
        double T0;
        double T1;
        const char* Pulses; // nullptr: only bounded and finite
    };
    const std::vector<Case> cases = {
        {"1000 s period, 10 ns pulse", 1000, 0, 10 * ns, 3, 0, 3000,
         "0-10 1000000000000-1000000000010 "
         "2000000000000-2000000000010"},
        {"50 ns period over 100 s", 50 * ns, 0, 10 * ns, 2000000000, 0, 100, "dense"},
        {"1000 s delay next to 10 ns", 1 * us, 1000, 10 * ns, 3, 0, 1 * us, ""},
        {"-1000 s delay", 1 * us, -1000, 10 * ns, 3, -1000, -1000 + 1.5 * us,
         "-1000000000000--999999999990 "
         "-999999999000--999999998990"},
        {"1000 s width, 50 ns period", 50 * ns, 0, 1000, 2000000000, 0, 1 * us, "0-1099999999950"},
        {"window deep into a long run", 1 * us, 0, 100 * ns, 2000000000, 999.5, 999.5 + 2.5 * us, nullptr},
        {"window far past the periods", 1 * us, 0, 100 * ns, 10, 1e6, 1e6 + 1, ""},
        {"empty window", 1 * us, 0, 100 * ns, 10, 5.5 * us, 5.5 * us, ""},
        {"reversed window", 1 * us, 0, 100 * ns, 10, 5.5 * us, 1 * us, ""},
        {"NaN delay reads as 0", 1 * us, std::nan(""), 100 * ns, 1, 0, 1 * us, "0-100"},
        {"infinite window reads as the point 0", 1 * us, 0, 100 * ns, 5, -INFINITY, INFINITY, "0-100"},
    };
    for (const Case& c : cases) {
        Unit unit;
        unit.ChannelCount = 8;
        unit.System.Period = c.Period;
        for (int n = 1; n <= 8; ++n) {
            unit.Ch(n).Delay = c.Delay;
            unit.Ch(n).Width = c.Width;
            unit.Ch(n).MuxMask = 255;
        }
        const Timeline timeline = unit.Compute(c.Periods, c.T0, c.T1);
        for (const TimelineRow& row : timeline.Rows) {
            EXPECT_LE(row.Active.size(), std::size_t(Timeline::kMaxPulsesPerRow)) << c.Name;
            for (const TimelineEdge& edge : row.Edges)
                EXPECT_TRUE(std::isfinite(edge.Time)) << c.Name;
        }
        const TimelineRow& a = Row(timeline, TimelineSignal::Channel, 1);
        if (c.Pulses != nullptr) {
            EXPECT_EQ(Pulses(a), c.Pulses) << c.Name;
        }
        EXPECT_EQ(Pulses(Row(timeline, TimelineSignal::Output, 1)), Pulses(a)) << c.Name;
    }
}

TEST(Timeline, PulsesDeepIntoALongRunKeepTheirTimes)
{
    Unit unit;
    unit.Ch(1).Delay = 250 * ns;
    const double t0 = 999.5;
    const Timeline timeline = unit.Compute(2000000000, t0, t0 + 2.5 * us);
    const TimelineRow& a = Row(timeline, TimelineSignal::Channel, 1);
    ASSERT_EQ(a.Active.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_NEAR(a.Active[i].Start, t0 + 250 * ns + double(i) * us, 1e-12) << i;
        EXPECT_NEAR(a.Active[i].End - a.Active[i].Start, 100 * ns, 1e-12) << i;
    }
}

TEST(Timeline, DenseRowsMakeTheirOutputsDense)
{
    Unit unit;
    unit.System.Period = 50 * ns;
    unit.Ch(1).Width = 10 * ns;
    unit.Ch(1).MuxMask = 1 | 2;
    unit.Ch(2).Width = 10 * ns;
    unit.Ch(2).Mode = 1; // single shot: one pulse only
    unit.Ch(2).MuxMask = 2;
    const Timeline timeline = unit.Compute(100000000, 0, 4);
    EXPECT_TRUE(Row(timeline, TimelineSignal::Channel, 1).Dense);
    EXPECT_TRUE(Row(timeline, TimelineSignal::Output, 1).Dense);
    EXPECT_EQ(Pulses(Row(timeline, TimelineSignal::Channel, 2)), "0-10");
    EXPECT_EQ(Pulses(Row(timeline, TimelineSignal::Output, 2)), "0-10");
    // A single-shot channel in a window of a hundred million periods is found at once.
    EXPECT_EQ(Edges(Row(timeline, TimelineSignal::Channel, 2)), "R0 F10");
}

TEST(Timeline, ExtentHoldsEveryPulseOfThePeriodsShown)
{
    Unit unit;
    unit.Ch(1).Delay = -300 * ns;
    unit.Ch(2).Delay = 900 * ns;
    unit.Ch(2).Width = 500 * ns;
    unit.Ch(3).Delay = -5 * us;
    unit.Ch(3).EnableState = 0; // hidden or greyed: not fitted
    const TimelineInterval one = Timeline::Extent(unit.System, unit.Channels, 4, 1);
    EXPECT_NEAR(one.Start, -300 * ns, 1e-15);
    EXPECT_NEAR(one.End, 1400 * ns, 1e-15);
    const TimelineInterval three = Timeline::Extent(unit.System, unit.Channels, 4, 3);
    EXPECT_NEAR(three.End, 3400 * ns, 1e-15);
    unit.Ch(2).EnableState = 0;
    EXPECT_NEAR(Timeline::Extent(unit.System, unit.Channels, 4, 3).End, 3 * us, 1e-15);
}

TEST(TimelineModes, PatternArithmeticSaturatesInsteadOfWrapping)
{
    using TimelineModes::kNever;
    const TimelineModes::TPulsePattern duty{qint64(4000000000), 1, qint64(4000000000), true};
    EXPECT_EQ(duty.Next(0), 4000000000);
    EXPECT_EQ(duty.Next(4000000001), 8000000001);
    EXPECT_EQ(duty.RunEnd(4000000000), 4000000001);
    EXPECT_EQ(duty.MemberAt(kNever - 1), kNever);
    EXPECT_EQ(duty.MemberAt(qint64(1) << 53), kNever);
    EXPECT_EQ(duty.IndexOf(8000000001), 1);
    const TimelineModes::TPulsePattern all;
    EXPECT_EQ(all.Next(12345), 12345);
    EXPECT_EQ(all.RunEnd(12345), kNever);
    EXPECT_EQ(TimelineModes::CountOf(qint32(quint32(4000000000u))), 4000000000);
}

// Each reading is stated once in the code; the README quotes it word for word.
TEST(TimelineModes, TheReadmeStatesEveryReading)
{
    QFile readme(QStringLiteral(PULSEPANEL_SOURCE_DIR "/README.md"));
    ASSERT_TRUE(readme.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(readme.readAll()).simplified();
    for (const TimelineModes::TReading& reading : TimelineModes::Readings())
        EXPECT_TRUE(text.contains(reading.Sentence)) << reading.Topic.toStdString();
}

} // namespace
