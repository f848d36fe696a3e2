#pragma once

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>

#include "model/UnitInfo.h"
#include "settings/ReadingPlan.h"

// Which settings of the records hold the generator's value: the ones a
// reading brought as a value (or as a word of the generator's this panel has
// no entry for), and the ones the operator set and the generator accepted.
// Everything else, whatever the records hold, is the panel's own start value
// or a leftover, and a face must not show it as the generator's.
//
// A setting is a reading step's item and its part: channel 0 for the system
// settings, 1..8 for a channel. Steps without a query (fitting a list, the
// mode rules) are never settings of their own.
class KnownSettings {
public:
    static constexpr int kParts = 9; // the system and channels 1..8

    // Nothing known: at start and for a new generator.
    void ForgetAll();
    // The setting holds the generator's value: read with a value, or set and
    // accepted. Drops a word the setting had (LearnWord).
    void Learn(ReadItem item, int channel);
    // The setting holds the generator's value, and that value is `word`, a
    // word of the generator's that no entry of this panel's list stands for.
    void LearnWord(ReadItem item, int channel, const QString& word);
    void Forget(ReadItem item, int channel);
    // The reading left this setting out by its own rule (the M41's amplitude
    // of an output that is not adjustable): it is not known, but it is not
    // missing either, so it does not count as unread.
    void Skip(ReadItem item, int channel);

    bool Known(ReadItem item, int channel) const;
    bool Skipped(ReadItem item, int channel) const;
    // The generator's word for a known setting outside this panel's list;
    // empty when the setting is not known or holds one of the list's entries.
    QString Word(ReadItem item, int channel) const;
    // Whether any setting of the part is known at all.
    bool AnyKnown(int channel) const;

    // Settings the family's reading asks for (ReadingPlan) that are not
    // known; a skipped one is not counted.
    int UnknownCount(ModelFamily family, int channelCount) const;
    // The steps of one part (0: system) whose settings are not known, in
    // reading order, with the steps without a query that a partial reading
    // needs (the sync list is fitted before its source is read, the mode
    // rules run after the channel's values). Empty when every setting of the
    // part is known.
    QList<ReadStep> UnknownSteps(ModelFamily family, int channel) const;

    // The words of the generator's that known settings hold, in reading
    // order, each after its setting's header: ":PULS0:MOD XYZ".
    QStringList NamedWords(ModelFamily family, int channelCount) const;

    // The caption's notes: "28 settings not read" (empty for none), the
    // words of the generator's by name (empty without any), and what a
    // reading of the unread part brought.
    static QString UnreadNote(int unknown);
    QString WordsNote(ModelFamily family, int channelCount) const;
    static QString ReadAgainNote(int read, const QDateTime& when);

    bool operator==(const KnownSettings&) const = default;

private:
    static int Bit(ReadItem item) { return int(item); }
    static bool ValidPart(int channel) { return channel >= 0 && channel < kParts; }
    static int WordKey(ReadItem item, int channel) { return channel * 64 + int(item); }

    std::array<quint64, kParts> fKnown{};
    std::array<quint64, kParts> fSkipped{};
    QHash<int, QString> fWords;
};
