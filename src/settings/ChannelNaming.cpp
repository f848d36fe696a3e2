/*
 * Maps between channel numbers 0..8 and their three name forms, T0 and Ch A..Ch H. It also holds
 * the rules for sync-source and multiplexer lists: the cycle checks run when a channel's sync
 * source changes, masks are built from check marks, and it works out which list items to delete
 * for a model's channel count. The sync checks read the cached TChannelStateArray but never write
 * it.
 */
#include "settings/ChannelNaming.h"

#include <array>

namespace {

struct ChannelName {
    const char* Display;
    const char* Command;
    const char* Compact;
};

// The index is the channel number. The display, command and compact columns are the three forms
// that FindChannelNumber accepts.
constexpr std::array<ChannelName, 9> kNames = {{{"T0", "T0", "T0"},
                                                {"Ch A", "CHA", "ChA"},
                                                {"Ch B", "CHB", "ChB"},
                                                {"Ch C", "CHC", "ChC"},
                                                {"Ch D", "CHD", "ChD"},
                                                {"Ch E", "CHE", "ChE"},
                                                {"Ch F", "CHF", "ChF"},
                                                {"Ch G", "CHG", "ChG"},
                                                {"Ch H", "CHH", "ChH"}}};

constexpr int kLastChannel = 8;

// Clamps to 0..8, e.g. -1 gives 0 and 12 gives 8.
int ClampCount(int channelCount)
{
    if (channelCount < 0)
        return 0;
    return channelCount > kLastChannel ? kLastChannel : channelCount;
}

// Out-of-range channels, including 0, read as source 0. This lets chain walks stop there instead
// of indexing outside 1..8.
int CachedSource(const TChannelStateArray& states, int channel)
{
    if (channel < 1 || channel > kLastChannel)
        return 0;
    return states[std::size_t(channel)].SyncSource;
}

} // namespace

// The match is exact and case-sensitive against any form: "Ch B", "CHB" and "ChB" all give 2,
// while "chb" gives no value.
std::optional<int> FindChannelNumber(const QString& channelname)
{
    for (int n = 0; n <= kLastChannel; ++n) {
        const ChannelName& name = kNames[std::size_t(n)];
        if (channelname == QLatin1String(name.Display) || channelname == QLatin1String(name.Command) ||
            channelname == QLatin1String(name.Compact))
            return n;
    }
    return std::nullopt;
}

int GetChannelNumber(const QString& channelname)
{
    // Unknown names collapse to 0, the same as T0.
    return FindChannelNumber(channelname).value_or(0);
}

QString GetChSyncName(int chnumber, const QString& passedIn)
{
    // An out-of-range number returns passedIn unchanged.
    if (chnumber < 0 || chnumber > kLastChannel)
        return passedIn;
    return QLatin1String(kNames[std::size_t(chnumber)].Display);
}

QString GetChCmdName(int chnumber, const QString& passedIn)
{
    if (chnumber < 0 || chnumber > kLastChannel)
        return passedIn;
    return QLatin1String(kNames[std::size_t(chnumber)].Command);
}

// Returns the last position whose text equals the display name, or -1. For chnum 2 in {"T0","Ch
// A","Ch B"} it gives 2. An empty name matches nothing.
int GetChannelIndex(const QStringList& chlisting, int chnum)
{
    const QString name = GetChSyncName(chnum);
    int found = -1;
    for (int i = 0; i < chlisting.size(); ++i) {
        if (!name.isEmpty() && chlisting.at(i) == name)
            found = i;
    }
    return found;
}

// Only a final digit 1..8 counts: "spinDelay3" gives 3, while a name ending in '0', '9' or a
// letter gives 0.
int ChannelOfControl(const QString& controlName)
{
    if (controlName.isEmpty())
        return 0;
    const QChar last = controlName.back();
    if (last < QLatin1Char('1') || last > QLatin1Char('8'))
        return 0;
    return last.unicode() - u'0';
}

SyncChoice CheckSyncSource(const TChannelStateArray& states, int channel, const QString& text, int channelCount)
{
    // Unreadable text becomes source 0 and is accepted at once.
    const int s = GetChannelNumber(text);
    const SyncChoice accept{true, s, QString()};
    const auto refuse = [&](const char* message) {
        return SyncChoice{false, CachedSource(states, channel), QString::fromLatin1(message)};
    };
    if (s == 0)
        return accept;
    // The mutual test runs first. Channel 2 picking Ch A while A's cached source is 2 is refused
    // as two channels synced to each other.
    if (CachedSource(states, s) == channel)
        return refuse("Error. You cannot sync two channels to each other.");
    if (s == channel)
        return refuse("Error. Channel cannot sync to itself.");
    if (CachedSource(states, s) == 0)
        return accept;

    // The walk follows cached sources from s for at most count steps. Reaching 0 accepts; reaching
    // the editing channel refuses. Example: channel 3 picks A, where A syncs to B and B syncs to
    // C. c=1 yields source 2, then B's source is 3, so the reference is circular.
    const int count = ClampCount(channelCount);
    int c = s;
    for (int step = 0; step < count; ++step) {
        if (c > count)
            c = 1;
        if (CachedSource(states, c) == channel)
            return refuse("Error. Circular sync reference.");
        c = CachedSource(states, c);
        if (c == 0)
            return accept;
    }
    return accept;
}

// Items 0-1 always apply, 2-3 need more than 2 channels, 4-7 need more than 4, and any other item
// never applies.
bool MuxBitApplies(int item, int channelCount)
{
    if (item == 0 || item == 1)
        return true;
    if (item == 2 || item == 3)
        return channelCount > 2;
    if (item >= 4 && item <= 7)
        return channelCount > 4;
    return false;
}

// Sets bit k for each checked item k below 8 that applies. Checks {1,0,1,1} with 2 channels drop
// items 2 and 3, giving mask 1.
qint32 MuxMaskOfChecks(const QList<bool>& checks, int channelCount)
{
    qint32 mask = 0;
    for (int k = 0; k < checks.size() && k < kLastChannel; ++k) {
        if (checks.at(k) && MuxBitApplies(k, channelCount))
            mask |= qint32(1) << k;
    }
    return mask;
}

// Any count other than 2 or 4 gets the last layout.
MuxLayout MuxListLayout(int channelCount)
{
    if (channelCount == 2)
        return {2, 20};
    if (channelCount == 4)
        return {4, 20};
    return {4, 40};
}

// Positions come from the end downward, then the channel's own position, so deleting in this order
// keeps the earlier indices valid. With 9 items, 4 channels and channel 2, it gives 8,7,6,5,2.
// When itemCount is not above channelCount, nothing is listed, not even the channel itself.
QList<int> SyncListDeletions(int itemCount, int channel, int channelCount)
{
    QList<int> out;
    if (itemCount <= channelCount)
        return out;
    int size = itemCount;
    while (size > 0 && size - 1 > channelCount) {
        out.append(size - 1);
        --size;
    }
    if (channel >= 0 && channel < size)
        out.append(channel);
    return out;
}

// Positions run from the last item down to channelCount; 8 items with 2 channels give 7 down to 2.
QList<int> MuxListDeletions(int itemCount, int channelCount)
{
    QList<int> out;
    for (int position = itemCount - 1; position >= 0 && position > channelCount - 1; --position)
        out.append(position);
    return out;
}
