#pragma once

#include <optional>

#include <QList>
#include <QString>
#include <QStringList>

#include "settings/TChannelState.h"

// Channel numbers: 0 is the system timer T0, 1..8 are channels A..H.

// "T0" → 0; "CHA", "ChA", "Ch A" → 1 … "CHH", "ChH", "Ch H" → 8. Exact and
// case-sensitive; any other text (the empty text too) gives 0.
int GetChannelNumber(const QString& channelname);
// The channel a name stands for; none for a text that names no channel
// (GetChannelNumber reads such a text as T0).
std::optional<int> FindChannelNumber(const QString& channelname);

// Display name ("T0", "Ch A" … "Ch H") and command name ("T0", "CHA" … "CHH")
// of a number. Outside 0..8 the text passed in comes back unchanged.
QString GetChSyncName(int chnumber, const QString& passedIn = QString());
QString GetChCmdName(int chnumber, const QString& passedIn = QString());

// Position (from 0) of the last item of `chlisting` equal to the display name
// of `chnum`; -1 when there is none, which selects nothing.
int GetChannelIndex(const QStringList& chlisting, int chnum);

// The channel a per-channel control belongs to: the last character of its
// name, a digit 1..8 ("ChDelayAdj3" → 3). Any other name gives 0.
int ChannelOfControl(const QString& controlName);

// The outcome of an operator's choice of sync source for one channel.
struct SyncChoice {
    bool Accepted = false;
    int Source = 0;  // accepted: the new source; refused: the unchanged cached one
    QString Message; // refused: the text of the error box
};

// The sync-loop tests of channel `channel` choosing the selector text `text`,
// in their order: two channels synced to each other, a channel synced to
// itself, then a walk along the cached chain (at most `channelCount` steps)
// looking for a circle. A text that names no channel is T0 and always accepted.
SyncChoice CheckSyncSource(const TChannelStateArray& states, int channel, const QString& text, int channelCount);

// Multiplexer: item k ("A" + k) carries bit k. "A" and "B" always count,
// "C" and "D" above two channels, "E" to "H" above four.
bool MuxBitApplies(int item, int channelCount);
// The mask of the check marks (item k checked = checks[k]); missing items are unchecked.
qint32 MuxMaskOfChecks(const QList<bool>& checks, int channelCount);

// Multiplexer list shape for a channel count.
struct MuxLayout {
    int Columns;
    int Height; // pixels
};
MuxLayout MuxListLayout(int channelCount);

// Positions to delete, in the order to delete them, that fit a channel's sync
// list of `itemCount` items to `channelCount`: the entries above the count
// from the last one down, then the channel's own entry. A list already fitted
// (no more items than the count) gives nothing.
QList<int> SyncListDeletions(int itemCount, int channel, int channelCount);

// Positions to delete from a multiplexer list so one item per channel stays.
QList<int> MuxListDeletions(int itemCount, int channelCount);
