/*
 * Tests the per-family range table written by FillModelRanges and the ordered list of control
 * writes that ResolutionRangeAssignments builds from it. FamilyRows spells out the expected record
 * of every family. ExpectSameRanges compares field by field, so a failure names the field that
 * differs. Family None returns false and leaves whatever record it is given unchanged. The
 * assignment tests fix the order of writes and how the channel count limits which channel controls
 * are named.
 */
#include <gtest/gtest.h>

#include "model/ModelRanges.h"

#include <cmath>

namespace {

struct RangesRow {
    ModelFamily family;
    ModelRanges expected;
};

// The family table as the generators are documented, written out per family.
ModelRanges Row250ps(double periodMin, qint64 counts)
{
    return {1e-8,
            8,
            5000,
            periodMin,
            2.5e-10,
            11,
            999.99999999975,
            -999.99999999975,
            2.5e-10,
            11,
            999.99999999975,
            1e-8,
            counts,
            counts,
            counts,
            counts,
            counts};
}

std::vector<RangesRow> FamilyRows()
{
    // Used for both M32 and M41: 1 ns delay and width steps, with delay running from
    // -999.999999999 up to 1000.
    const ModelRanges oneNs{1e-8, 8,    5000, 2e-7,    1e-9,    9,       1000,    -999.999999999, 1e-9,
                            9,    1000, 1e-8, 1000000, 1000000, 1000000, 1000000, 1000000};
    // V12 alone has a 5e-11 period step with 9 decimals and a 5e-9 minimum width.
    const ModelRanges v12{5e-11, 9,    1000, 5e-8,     2.5e-10,  11,       1000,     -1000,   2.5e-10,
                          11,    1000, 5e-9, 10000000, 10000000, 10000000, 10000000, 10000000};
    return {{ModelFamily::M42, Row250ps(5e-8, 9999999)},
            {ModelFamily::V11, Row250ps(5e-8, 9999999)},
            {ModelFamily::M43, Row250ps(1e-7, 1000000)},
            {ModelFamily::M32, oneNs},
            {ModelFamily::M41, oneNs},
            {ModelFamily::V12, v12}};
}

void ExpectSameRanges(const ModelRanges& a, const ModelRanges& b)
{
    EXPECT_EQ(a.PeriodIncrement, b.PeriodIncrement);
    EXPECT_EQ(a.PeriodDecimals, b.PeriodDecimals);
    EXPECT_EQ(a.PeriodMax, b.PeriodMax);
    EXPECT_EQ(a.PeriodMin, b.PeriodMin);
    EXPECT_EQ(a.DelayIncrement, b.DelayIncrement);
    EXPECT_EQ(a.DelayDecimals, b.DelayDecimals);
    EXPECT_EQ(a.DelayMax, b.DelayMax);
    EXPECT_EQ(a.DelayMin, b.DelayMin);
    EXPECT_EQ(a.WidthIncrement, b.WidthIncrement);
    EXPECT_EQ(a.WidthDecimals, b.WidthDecimals);
    EXPECT_EQ(a.WidthMax, b.WidthMax);
    EXPECT_EQ(a.WidthMin, b.WidthMin);
    EXPECT_EQ(a.SystemBurstMax, b.SystemBurstMax);
    EXPECT_EQ(a.SystemDutyMax, b.SystemDutyMax);
    EXPECT_EQ(a.ChannelBurstMax, b.ChannelBurstMax);
    EXPECT_EQ(a.ChannelDutyMax, b.ChannelDutyMax);
    EXPECT_EQ(a.ChannelWaitMax, b.ChannelWaitMax);
}

TEST(ModelRanges, EachFamilyGetsItsRow)
{
    for (const RangesRow& row : FamilyRows()) {
        SCOPED_TRACE(FamilyName(row.family).toStdString());
        ModelRanges ranges;
        ASSERT_TRUE(FillModelRanges(ranges, row.family));
        ExpectSameRanges(ranges, row.expected);
    }
}

TEST(ModelRanges, FamilyNoneLeavesTheRecordAsItWas)
{
    ModelRanges fresh;
    EXPECT_FALSE(FillModelRanges(fresh, ModelFamily::None));
    // A default record is the reference; the zero PeriodIncrement is checked on its own because
    // CheckResolution treats zero as no grid.
    ExpectSameRanges(fresh, ModelRanges{});
    EXPECT_EQ(fresh.PeriodIncrement, 0.0);

    ModelRanges filled;
    ASSERT_TRUE(FillModelRanges(filled, ModelFamily::M43));
    // Copied before the None call, to show that None does not reset an already filled record.
    const ModelRanges before = filled;
    EXPECT_FALSE(FillModelRanges(filled, ModelFamily::None));
    ExpectSameRanges(filled, before);
}

TEST(ModelRanges, LimitsSitOnTheirOwnGrid)
{
    for (const RangesRow& row : FamilyRows()) {
        SCOPED_TRACE(FamilyName(row.family).toStdString());
        const ModelRanges& r = row.expected;
        ModelRanges ranges;
        ASSERT_TRUE(FillModelRanges(ranges, row.family));
        // Every limit must itself be on its grid. For example, 999.99999999975 / 2.5e-10 is a
        // whole number of steps.
        EXPECT_TRUE(CheckResolution(ranges.PeriodMin, ranges.PeriodIncrement));
        EXPECT_TRUE(CheckResolution(ranges.PeriodMax, ranges.PeriodIncrement));
        EXPECT_TRUE(CheckResolution(ranges.DelayMax, ranges.DelayIncrement));
        EXPECT_TRUE(CheckResolution(ranges.WidthMin, ranges.WidthIncrement));
        EXPECT_TRUE(CheckResolution(ranges.WidthMax, ranges.WidthIncrement));
        EXPECT_EQ(ranges.DelayMax, r.DelayMax);
    }
}

struct Write {
    QString control;
    RangeProperty property;
    double value;
};

TEST(ResolutionRangeAssignments, AppliesInOrderAndOnlyToExistingChannels)
{
    ModelRanges r;
    ASSERT_TRUE(FillModelRanges(r, ModelFamily::M43));
    // Two channels: seven system writes followed by twelve for each channel.
    const QList<RangeAssignment> writes = ResolutionRangeAssignments(r, 2);

    // Period writes go increment, decimals, max, min, but each channel's delay and width writes go
    // increment, max, min, decimals; this order is compared as it stands.
    const std::vector<Write> expected = {
        {QStringLiteral("PeriodAdj"), RangeProperty::Increment, 1e-8},
        {QStringLiteral("PeriodAdj"), RangeProperty::Decimals, 8},
        {QStringLiteral("PeriodAdj"), RangeProperty::MaxValue, 5000},
        {QStringLiteral("PeriodAdj"), RangeProperty::MinValue, 1e-7},
        {QStringLiteral("SysBurstAdj"), RangeProperty::MaxValue, 1000000},
        {QStringLiteral("SysDutyOnAdj"), RangeProperty::MaxValue, 1000000},
        {QStringLiteral("SysDutyOffAdj"), RangeProperty::MaxValue, 1000000},
        {QStringLiteral("ChDelayAdj1"), RangeProperty::Increment, 2.5e-10},
        {QStringLiteral("ChDelayAdj1"), RangeProperty::MaxValue, 999.99999999975},
        {QStringLiteral("ChDelayAdj1"), RangeProperty::MinValue, -999.99999999975},
        {QStringLiteral("ChDelayAdj1"), RangeProperty::Decimals, 11},
        {QStringLiteral("ChWidthAdj1"), RangeProperty::Increment, 2.5e-10},
        {QStringLiteral("ChWidthAdj1"), RangeProperty::MaxValue, 999.99999999975},
        {QStringLiteral("ChWidthAdj1"), RangeProperty::MinValue, 1e-8},
        {QStringLiteral("ChWidthAdj1"), RangeProperty::Decimals, 11},
        {QStringLiteral("ChBurstAdj1"), RangeProperty::MaxValue, 1000000},
        {QStringLiteral("ChDutyOnAdj1"), RangeProperty::MaxValue, 1000000},
        {QStringLiteral("ChDutyOffAdj1"), RangeProperty::MaxValue, 1000000},
        {QStringLiteral("ChWaitCountAdj1"), RangeProperty::MaxValue, 1000000},
        {QStringLiteral("ChDelayAdj2"), RangeProperty::Increment, 2.5e-10},
    };
    // 7 + 2 * 12 = 31 writes, of which the first 20 are checked entry by entry.
    ASSERT_EQ(writes.size(), 7 + 2 * 12);
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(writes[qsizetype(i)].Control, expected[i].control);
        EXPECT_EQ(writes[qsizetype(i)].Property, expected[i].property);
        EXPECT_EQ(writes[qsizetype(i)].Value, expected[i].value);
    }
    EXPECT_EQ(writes.back().Control, QStringLiteral("ChWaitCountAdj2"));
    // No control of channel 3 may appear when the count is 2.
    for (const RangeAssignment& w : writes)
        EXPECT_FALSE(w.Control.endsWith(QLatin1Char('3'))) << w.Control.toStdString();
}

TEST(ResolutionRangeAssignments, ChannelCountDecidesTheChannelsTouched)
{
    ModelRanges r;
    ASSERT_TRUE(FillModelRanges(r, ModelFamily::M42));
    for (int count : {0, 2, 4, 8}) {
        const QList<RangeAssignment> writes = ResolutionRangeAssignments(r, count);
        // A count of 0 leaves only the seven system writes; the tail check is skipped because no
        // channel control exists.
        EXPECT_EQ(writes.size(), 7 + count * 12) << count;
        if (count > 0) {
            EXPECT_EQ(writes.back().Control, QStringLiteral("ChWaitCountAdj") + QString::number(count));
        }
    }
    // The window has eight channel pages; a larger count must not name a ninth.
    EXPECT_EQ(ResolutionRangeAssignments(r, 9).size(), 7 + 8 * 12);
}

} // namespace
