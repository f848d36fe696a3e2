/*
 * Tests the channel naming helpers. They map channel numbers 0..8 to display names and command
 * names and back, find a channel in a fitted list, and read the channel from a control name. They
 * also compute the removals that fit the sync and mux lists to a unit's channel count. Apply
 * removes the returned positions one after another, so each position indexes the list as already
 * shortened. The fitting tests check that one application gives the fitted list and that asking
 * again on that list returns nothing.
 */
#include <gtest/gtest.h>

#include "settings/ChannelNaming.h"

namespace {

// Builds a QStringList from Latin-1 literals so the tables stay short.
QStringList L(std::initializer_list<const char*> items)
{
    QStringList out;
    for (const char* item : items)
        out.append(QString::fromLatin1(item));
    return out;
}

TEST(GetChannelNumber, AcceptsTheThreeSpellingsExactly)
{
    // Matching is exact and case-sensitive: "cha", "CH A", a trailing space and "TO" with the
    // letter O all give 0, the same as "T0", so 0 stands both for T0 and for no match.
    const std::vector<std::pair<const char*, int>> rows = {
        {"T0", 0},  {"CHA", 1},  {"ChA", 1},   {"Ch A", 1}, {"CHB", 2}, {"Ch D", 4},
        {"ChE", 5}, {"CHH", 8},  {"ChH", 8},   {"Ch H", 8}, {"cha", 0}, {"CH A", 0},
        {"", 0},    {"Ch I", 0}, {"Ch A ", 0}, {"TO", 0},   {"A", 0}};
    for (const auto& [name, number] : rows)
        EXPECT_EQ(GetChannelNumber(QString::fromLatin1(name)), number) << "'" << name << "'";
}

TEST(ChannelNames, DisplayAndCommandSpellings)
{
    EXPECT_EQ(GetChSyncName(0), QStringLiteral("T0"));
    EXPECT_EQ(GetChSyncName(1), QStringLiteral("Ch A"));
    EXPECT_EQ(GetChSyncName(8), QStringLiteral("Ch H"));
    EXPECT_EQ(GetChCmdName(0), QStringLiteral("T0"));
    EXPECT_EQ(GetChCmdName(3), QStringLiteral("CHC"));
    EXPECT_EQ(GetChCmdName(8), QStringLiteral("CHH"));
    // outside 0..8 the text passed in comes back
    EXPECT_EQ(GetChSyncName(9), QString());
    EXPECT_EQ(GetChSyncName(-1, QStringLiteral("keep")), QStringLiteral("keep"));
    EXPECT_EQ(GetChCmdName(9, QStringLiteral("keep")), QStringLiteral("keep"));
    // Both spellings must round-trip through GetChannelNumber for every number 0..8.
    for (int n = 0; n <= 8; ++n) {
        EXPECT_EQ(GetChannelNumber(GetChSyncName(n)), n);
        EXPECT_EQ(GetChannelNumber(GetChCmdName(n)), n);
    }
}

TEST(GetChannelIndex, LastEqualItemOrNothing)
{
    const QStringList fitted = L({"T0", "Ch B", "Ch C", "Ch D"});
    // The result is a position in the fitted list, not a channel number; with channel A removed,
    // channel 2 sits at index 1.
    EXPECT_EQ(GetChannelIndex(fitted, 0), 0);
    EXPECT_EQ(GetChannelIndex(fitted, 2), 1);
    EXPECT_EQ(GetChannelIndex(fitted, 4), 3);
    EXPECT_EQ(GetChannelIndex(fitted, 1), -1); // channel A's own entry was removed
    EXPECT_EQ(GetChannelIndex(fitted, 9), -1);
    // With duplicate entries the last matching index wins.
    EXPECT_EQ(GetChannelIndex(L({"T0", "Ch A", "Ch A"}), 1), 2);
    // "CHB" read back on channel 1 of an eight-channel unit
    const QStringList eight = L({"T0", "Ch B", "Ch C", "Ch D", "Ch E", "Ch F", "Ch G", "Ch H"});
    EXPECT_EQ(GetChannelIndex(eight, GetChannelNumber(QStringLiteral("CHB"))), 1);
}

TEST(ChannelOfControl, LastCharacterIsTheChannel)
{
    // Only a final digit 1..8 counts; 0, 9, a letter or an empty name all give 0.
    EXPECT_EQ(ChannelOfControl(QStringLiteral("ChDelayAdj3")), 3);
    EXPECT_EQ(ChannelOfControl(QStringLiteral("MuxSelect8")), 8);
    EXPECT_EQ(ChannelOfControl(QStringLiteral("ChEnablebox1")), 1);
    EXPECT_EQ(ChannelOfControl(QStringLiteral("ChDelayAdj0")), 0);
    EXPECT_EQ(ChannelOfControl(QStringLiteral("ChDelayAdj9")), 0);
    EXPECT_EQ(ChannelOfControl(QStringLiteral("PeriodAdj")), 0);
    EXPECT_EQ(ChannelOfControl(QString()), 0);
}

QStringList Apply(QStringList items, const QList<int>& deletions)
{
    // Removals run in order against the shrinking list, as the deletion helpers expect.
    for (int position : deletions)
        items.removeAt(position);
    return items;
}

// The full nine-entry sync list; each fit removes the channel's own entry and every channel above
// the count.
const QStringList kSyncDesign = L({"T0", "Ch A", "Ch B", "Ch C", "Ch D", "Ch E", "Ch F", "Ch G", "Ch H"});

struct FitCase {
    int channelCount;
    int channel;
    QStringList fitted;
};

TEST(SyncListDeletions, FitTheListOnceAndOnlyOnce)
{
    const std::vector<FitCase> cases = {
        {2, 1, L({"T0", "Ch B"})},
        {2, 2, L({"T0", "Ch A"})},
        {4, 1, L({"T0", "Ch B", "Ch C", "Ch D"})},
        {4, 3, L({"T0", "Ch A", "Ch B", "Ch D"})},
        {8, 1, L({"T0", "Ch B", "Ch C", "Ch D", "Ch E", "Ch F", "Ch G", "Ch H"})},
        {8, 8, L({"T0", "Ch A", "Ch B", "Ch C", "Ch D", "Ch E", "Ch F", "Ch G"})},
    };
    for (const FitCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.channelCount) + " channels, channel " + std::to_string(c.channel));
        const QStringList once =
            Apply(kSyncDesign, SyncListDeletions(int(kSyncDesign.size()), c.channel, c.channelCount));
        EXPECT_EQ(once, c.fitted);
        // Running the fit again on the already fitted size must ask for nothing, so fitting twice
        // cannot remove extra entries.
        EXPECT_TRUE(SyncListDeletions(int(once.size()), c.channel, c.channelCount).isEmpty());
    }
}

TEST(Mux, ListShapeAndFitting)
{
    const QStringList design = L({"A", "B", "C", "D", "E", "F", "G", "H"});
    // The first argument is the list's current size; 8 entries fitted to 2 channels keeps "A" and
    // "B".
    EXPECT_EQ(Apply(design, MuxListDeletions(8, 2)), L({"A", "B"}));
    EXPECT_EQ(Apply(design, MuxListDeletions(8, 4)), L({"A", "B", "C", "D"}));
    EXPECT_EQ(Apply(design, MuxListDeletions(8, 8)), design);
    EXPECT_TRUE(MuxListDeletions(2, 2).isEmpty());
    EXPECT_TRUE(MuxListDeletions(4, 4).isEmpty());

    // Up to four channels take one row of that many columns at height 20; eight use four columns
    // and height 40.
    EXPECT_EQ(MuxListLayout(2).Columns, 2);
    EXPECT_EQ(MuxListLayout(2).Height, 20);
    EXPECT_EQ(MuxListLayout(4).Columns, 4);
    EXPECT_EQ(MuxListLayout(4).Height, 20);
    EXPECT_EQ(MuxListLayout(8).Columns, 4);
    EXPECT_EQ(MuxListLayout(8).Height, 40);
}

TEST(Mux, BitsCountOnlyForExistingChannels)
{
    const std::vector<std::pair<int, std::vector<int>>> rows = {
        {0, {0, 1}}, {2, {0, 1}}, {4, {0, 1, 2, 3}}, {8, {0, 1, 2, 3, 4, 5, 6, 7}}};
    for (const auto& [count, items] : rows) {
        for (int k = 0; k < 8; ++k) {
            const bool expected = std::find(items.begin(), items.end(), k) != items.end();
            EXPECT_EQ(MuxBitApplies(k, count), expected) << count << " channels, item " << k;
        }
    }
    // Checked items 0 and 2 that apply give bits 0 and 2, 1 + 4 = 5; with 2 channels items 2 and 3
    // don't apply, so the mask is 0.
    EXPECT_EQ(MuxMaskOfChecks({true, false, true}, 4), 5);
    EXPECT_EQ(MuxMaskOfChecks({false, false, true, true}, 2), 0);
    EXPECT_EQ(MuxMaskOfChecks({}, 8), 0);
}

} // namespace
