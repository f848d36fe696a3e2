#include <gtest/gtest.h>

#include "settings/KnownSettings.h"
#include "settings/ReadingPlan.h"
#include "settings/RereadSchedule.h"

namespace {

using I = ReadItem;

QList<ReadItem> ItemsOf(const QList<ReadStep>& steps)
{
    QList<ReadItem> items;
    for (const ReadStep& step : steps)
        items.append(step.Item);
    return items;
}

// Every setting a full reading asks for, learnt.
KnownSettings AllKnown(ModelFamily family, int channels)
{
    KnownSettings known;
    for (const ReadStep& step : SystemReadingSteps(family))
        known.Learn(step.Item, 0);
    for (int n = 1; n <= channels; ++n) {
        for (const ReadStep& step : ChannelReadingSteps(family, n))
            known.Learn(step.Item, n);
    }
    return known;
}

struct CountCase {
    ModelFamily Family;
    int Channels;
};

class UnknownCountOfFamily : public ::testing::TestWithParam<CountCase> {};

// GIVEN nothing known WHEN counted THEN every query of the family's reading
// is unread; once each is learnt, none is.
TEST_P(UnknownCountOfFamily, IsTheReadingsQueriesUntilLearnt)
{
    const CountCase c = GetParam();
    const qsizetype queries = FullReadingQueries(c.Family, c.Channels, QList<bool>(c.Channels, true)).size();
    KnownSettings known;
    EXPECT_EQ(known.UnknownCount(c.Family, c.Channels), queries);
    known = AllKnown(c.Family, c.Channels);
    EXPECT_EQ(known.UnknownCount(c.Family, c.Channels), 0);
    for (int n = 0; n <= c.Channels; ++n)
        EXPECT_TRUE(known.UnknownSteps(c.Family, n).isEmpty()) << n;

    // One channel's delay forgotten: one setting, that channel's.
    known.Forget(I::ChDelay, c.Channels);
    EXPECT_EQ(known.UnknownCount(c.Family, c.Channels), 1);
    EXPECT_FALSE(known.Known(I::ChDelay, c.Channels));
    EXPECT_TRUE(known.Known(I::ChDelay, 1) || c.Channels == 1);
}

INSTANTIATE_TEST_SUITE_P(Families, UnknownCountOfFamily,
                         ::testing::Values(CountCase{ModelFamily::M42, 4}, CountCase{ModelFamily::M42, 8},
                                           CountCase{ModelFamily::M43, 8}, CountCase{ModelFamily::M32, 4},
                                           CountCase{ModelFamily::V12, 2}, CountCase{ModelFamily::M41, 4},
                                           CountCase{ModelFamily::V11, 1}));

// The channels beyond the unit's count are not counted, and parts outside
// the system and channels 1..8 are never known.
TEST(KnownSettings, CountsOnlyTheUnitsChannels)
{
    KnownSettings known = AllKnown(ModelFamily::M42, 4);
    EXPECT_EQ(known.UnknownCount(ModelFamily::M42, 4), 0);
    EXPECT_EQ(known.UnknownCount(ModelFamily::M42, 5),
              FullReadingQueries(ModelFamily::M42, 5).size() - FullReadingQueries(ModelFamily::M42, 4).size());
    known.Learn(I::ChDelay, 9);
    known.Learn(I::ChDelay, -1);
    EXPECT_FALSE(known.Known(I::ChDelay, 9));
    EXPECT_FALSE(known.Known(I::ChDelay, -1));
    EXPECT_FALSE(known.AnyKnown(5));
    EXPECT_TRUE(known.AnyKnown(4));
}

// A word of the generator's is a known value; a value of the list read or
// set afterwards, a forgetting, or a new generator takes it away.
TEST(KnownSettings, AWordIsKnownUntilAValueOrForgetting)
{
    KnownSettings known;
    known.LearnWord(I::PulseMode, 0, QStringLiteral("XYZ"));
    known.LearnWord(I::ChSyncSource, 2, QStringLiteral("CHX"));
    EXPECT_TRUE(known.Known(I::PulseMode, 0));
    EXPECT_EQ(known.Word(I::PulseMode, 0), QStringLiteral("XYZ"));
    EXPECT_EQ(known.NamedWords(ModelFamily::M42, 4),
              (QStringList{QStringLiteral(":PULS0:MOD XYZ"), QStringLiteral(":PULS2:SYNC CHX")}));
    EXPECT_EQ(known.WordsNote(ModelFamily::M42, 4),
              QStringLiteral("words unknown to this panel: :PULS0:MOD XYZ, :PULS2:SYNC CHX"));

    known.Learn(I::PulseMode, 0);
    EXPECT_TRUE(known.Known(I::PulseMode, 0));
    EXPECT_TRUE(known.Word(I::PulseMode, 0).isEmpty());
    EXPECT_EQ(known.WordsNote(ModelFamily::M42, 4), QStringLiteral("a word unknown to this panel: :PULS2:SYNC CHX"));
    // The word of a channel the unit does not have is not named.
    EXPECT_TRUE(known.NamedWords(ModelFamily::M42, 1).isEmpty());

    known.Forget(I::ChSyncSource, 2);
    EXPECT_FALSE(known.Known(I::ChSyncSource, 2));
    EXPECT_TRUE(known.Word(I::ChSyncSource, 2).isEmpty());
    EXPECT_TRUE(known.WordsNote(ModelFamily::M42, 4).isEmpty());

    known.LearnWord(I::ChMode, 1, QStringLiteral("NEW"));
    known.ForgetAll();
    EXPECT_EQ(known, KnownSettings());
}

// The M41's amplitude that its output mode leaves unasked is not read, but
// not missing either: it is not counted, and it is asked again with the rest.
TEST(KnownSettings, ASkippedSettingIsNeitherKnownNorCounted)
{
    KnownSettings known = AllKnown(ModelFamily::M41, 2);
    known.Skip(I::ChAmplitude, 2);
    EXPECT_FALSE(known.Known(I::ChAmplitude, 2));
    EXPECT_TRUE(known.Skipped(I::ChAmplitude, 2));
    EXPECT_EQ(known.UnknownCount(ModelFamily::M41, 2), 0);
    EXPECT_EQ(ItemsOf(known.UnknownSteps(ModelFamily::M41, 2)), (QList<ReadItem>{I::ChAmplitude, I::ChModesEnable}));
    known.Learn(I::ChAmplitude, 2);
    EXPECT_FALSE(known.Skipped(I::ChAmplitude, 2));
    known.Skip(I::ChAmplitude, 2);
    known.Forget(I::ChAmplitude, 2);
    EXPECT_EQ(known.UnknownCount(ModelFamily::M41, 2), 1);
}

struct StepsCase {
    const char* Name;
    int Channel;
    QList<ReadItem> Unknown;  // forgotten from a fully known M42 of 4 channels
    QList<ReadItem> Expected; // the part's steps to read, in order
};

class UnknownStepsOfPart : public ::testing::TestWithParam<StepsCase> {};

// A part's unread settings are read in the plan's order, with the sync list
// fitted just before its source and the mode rules after any channel value.
TEST_P(UnknownStepsOfPart, FollowThePlansOrderWithTheStepsTheyNeed)
{
    const StepsCase c = GetParam();
    KnownSettings known = AllKnown(ModelFamily::M42, 4);
    for (const ReadItem item : c.Unknown)
        known.Forget(item, c.Channel);
    const QList<ReadStep> steps = known.UnknownSteps(ModelFamily::M42, c.Channel);
    EXPECT_EQ(ItemsOf(steps), c.Expected);
    // The steps are the plan's own, queries and all.
    const QList<ReadStep> plan =
        c.Channel == 0 ? SystemReadingSteps(ModelFamily::M42) : ChannelReadingSteps(ModelFamily::M42, c.Channel);
    for (const ReadStep& step : steps) {
        const auto same = std::find_if(plan.begin(), plan.end(), [&step](const ReadStep& s) {
            return s.Item == step.Item && s.Query == step.Query && s.SnapshotHeader == step.SnapshotHeader;
        });
        EXPECT_NE(same, plan.end()) << step.Query.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Parts, UnknownStepsOfPart,
    ::testing::Values(StepsCase{"SystemMode", 0, {I::PulseMode}, {I::PulseMode}},
                      StepsCase{"SystemTail", 0, {I::OutputClock, I::Period}, {I::Period, I::OutputClock}},
                      StepsCase{"Delay", 3, {I::ChDelay}, {I::ChDelay, I::ChModesEnable}},
                      StepsCase{"Sync", 2, {I::ChSyncSource}, {I::ChFitSyncList, I::ChSyncSource, I::ChModesEnable}},
                      StepsCase{"WidthAndMux", 4, {I::ChMux, I::ChWidth}, {I::ChWidth, I::ChMux, I::ChModesEnable}},
                      StepsCase{"Nothing", 1, {}, {}}),
    [](const ::testing::TestParamInfo<StepsCase>& info) { return std::string(info.param.Name); });

// A part of which nothing is known is read as the full reading reads it.
TEST(KnownSettings, AWhollyUnreadPartIsItsWholePlan)
{
    const KnownSettings known;
    for (const ModelFamily family : {ModelFamily::M42, ModelFamily::M43, ModelFamily::M41}) {
        EXPECT_EQ(ItemsOf(known.UnknownSteps(family, 0)), ItemsOf(SystemReadingSteps(family)));
        EXPECT_EQ(ItemsOf(known.UnknownSteps(family, 3)), ItemsOf(ChannelReadingSteps(family, 3)));
    }
    EXPECT_TRUE(known.UnknownSteps(ModelFamily::M42, 9).isEmpty());
}

TEST(KnownSettings, CaptionNotes)
{
    EXPECT_EQ(KnownSettings::UnreadNote(0), QString());
    EXPECT_EQ(KnownSettings::UnreadNote(1), QStringLiteral("1 setting not read"));
    EXPECT_EQ(KnownSettings::UnreadNote(28), QStringLiteral("28 settings not read"));
    const QDateTime when(QDate(2024, 5, 6), QTime(14, 3, 9));
    EXPECT_EQ(KnownSettings::ReadAgainNote(1, when), QStringLiteral("1 unread setting read at 14:03:09"));
    EXPECT_EQ(KnownSettings::ReadAgainNote(28, when), QStringLiteral("28 unread settings read at 14:03:09"));
}

// GIVEN readings of the unread part that bring nothing WHEN they follow each
// other THEN each waits twice as long as the one before, up to the longest
// wait; one that brings anything, or a reset, makes the next due at once.
TEST(RereadSchedule, BacksOffWhileTheSameSettingsStayUnread)
{
    RereadSchedule schedule;
    EXPECT_TRUE(schedule.Due(0));
    qint64 now = 1000;
    const QList<qint64> waits = {5000, 10000, 20000, 40000, 60000, 60000};
    for (const qint64 wait : waits) {
        schedule.RereadEnded(true, now);
        EXPECT_EQ(schedule.WaitMs(), wait);
        EXPECT_FALSE(schedule.Due(now + wait - 1)) << wait;
        EXPECT_TRUE(schedule.Due(now + wait)) << wait;
        now += wait;
    }
    schedule.RereadEnded(false, now);
    EXPECT_EQ(schedule.WaitMs(), 0);
    EXPECT_TRUE(schedule.Due(now));
    schedule.RereadEnded(true, now);
    EXPECT_EQ(schedule.WaitMs(), RereadSchedule::kFirstWaitMs);
    schedule.Reset();
    EXPECT_TRUE(schedule.Due(now));
}

} // namespace
