/*
 * Tracks which reading items hold the generator's value and which a reading left out, as two
 * 64-bit masks per part, with a hash of the generator's own words keyed by item and part. It turns
 * these into counts, partial reading plans and caption notes. Learn, Forget and Skip keep the
 * three stores in step: a setting is never both known and skipped, and a word stays only with a
 * known setting. UnknownCount, UnknownSteps and NamedWords walk the family's ReadingPlan steps, so
 * they follow that plan's order and its family differences. Parts outside 0..8 are ignored by
 * every mutator and read back as not known.
 */
#include "settings/KnownSettings.h"

#include <algorithm>

// ChModesEnable is the enum's last item, so every item's bit fits in a quint64 and WordKey's
// channel * 64 + item never runs into the next part's keys.
static_assert(int(ReadItem::ChModesEnable) < 64, "one bit per reading item");

void KnownSettings::ForgetAll()
{
    fKnown.fill(0);
    fSkipped.fill(0);
    fWords.clear();
}

void KnownSettings::Learn(ReadItem item, int channel)
{
    if (!ValidPart(channel))
        return;
    const quint64 bit = quint64(1) << Bit(item);
    // Setting the known bit clears the skipped one, so a setting never counts both ways.
    fKnown[std::size_t(channel)] |= bit;
    fSkipped[std::size_t(channel)] &= ~bit;
    // Learn always drops the word; LearnWord depends on this, calling Learn first and then
    // inserting the new word.
    fWords.remove(WordKey(item, channel));
}

void KnownSettings::LearnWord(ReadItem item, int channel, const QString& word)
{
    if (!ValidPart(channel))
        return;
    // Learn first, so an old word is gone; an empty word leaves the setting known with no word,
    // just as Learn does.
    Learn(item, channel);
    if (!word.isEmpty())
        fWords.insert(WordKey(item, channel), word);
}

void KnownSettings::Forget(ReadItem item, int channel)
{
    if (!ValidPart(channel))
        return;
    const quint64 bit = quint64(1) << Bit(item);
    fKnown[std::size_t(channel)] &= ~bit;
    fSkipped[std::size_t(channel)] &= ~bit;
    fWords.remove(WordKey(item, channel));
}

void KnownSettings::Skip(ReadItem item, int channel)
{
    if (!ValidPart(channel))
        return;
    // Forget clears the known bit and the word first, so a skipped setting holds neither.
    Forget(item, channel);
    fSkipped[std::size_t(channel)] |= quint64(1) << Bit(item);
}

bool KnownSettings::Known(ReadItem item, int channel) const
{
    // Shift, then mask the low bit: Period is bit 1, so fKnown[0] = 0b10 reads as known for part
    // 0.
    return ValidPart(channel) && (fKnown[std::size_t(channel)] >> Bit(item) & 1U) != 0;
}

bool KnownSettings::Skipped(ReadItem item, int channel) const
{
    return ValidPart(channel) && (fSkipped[std::size_t(channel)] >> Bit(item) & 1U) != 0;
}

QString KnownSettings::Word(ReadItem item, int channel) const
{
    // No part check is needed: an out-of-range part gives a key that LearnWord never inserts, so
    // the text is empty.
    return fWords.value(WordKey(item, channel));
}

bool KnownSettings::AnyKnown(int channel) const
{
    return ValidPart(channel) && fKnown[std::size_t(channel)] != 0;
}

int KnownSettings::UnknownCount(ModelFamily family, int channelCount) const
{
    // Only steps with a query count, and only while neither known nor skipped; local steps never
    // count.
    const auto count = [this](const QList<ReadStep>& steps, int channel) {
        return int(std::count_if(steps.begin(), steps.end(), [this, channel](const ReadStep& step) {
            return !step.Query.isEmpty() && !Known(step.Item, channel) && !Skipped(step.Item, channel);
        }));
    };
    int unknown = count(SystemReadingSteps(family), 0);
    // Channel parts stop at 8 whatever the count: a count of 4 adds channels 1..4, and a count of
    // 0 or less leaves the system part alone.
    for (int n = 1; n <= std::min(channelCount, kParts - 1); ++n)
        unknown += count(ChannelReadingSteps(family, n), n);
    return unknown;
}

QList<ReadStep> KnownSettings::UnknownSteps(ModelFamily family, int channel) const
{
    if (!ValidPart(channel))
        return {};
    const QList<ReadStep> plan = channel == 0 ? SystemReadingSteps(family) : ChannelReadingSteps(family, channel);
    QList<ReadStep> steps;
    bool asks = false;
    for (qsizetype i = 0; i < plan.size(); ++i) {
        const ReadStep& step = plan.at(i);
        if (step.Query.isEmpty()) {
            // The sync list is fitted for the source that follows it; the mode
            // rules close every channel reading that asked anything.
            if (step.Item == ReadItem::ChFitSyncList) {
                // The fitting step is kept only when the step right after it, the sync source, is
                // still unknown; the bound check covers a fitting step at the list's end.
                if (i + 1 < plan.size() && !Known(plan.at(i + 1).Item, channel))
                    steps.append(step);
            } else if (asks) {
                // Any other local step, here ChModesEnable, is kept only after an earlier step
                // asked something; being last, it sees every query of the part.
                steps.append(step);
            }
            continue;
        }
        // A skipped setting is asked again: whether the reading's rule still
        // leaves it out is the reader's to decide from the records.
        if (Known(step.Item, channel))
            continue;
        steps.append(step);
        asks = true;
    }
    return steps;
}

QStringList KnownSettings::NamedWords(ModelFamily family, int channelCount) const
{
    QStringList named;
    const auto add = [this, &named](const QList<ReadStep>& steps, int channel) {
        for (const ReadStep& step : steps) {
            const QString word = Word(step.Item, channel);
            // A step without a snapshot header, such as the output type, is named by its query
            // instead.
            if (!word.isEmpty())
                named << (step.SnapshotHeader.isEmpty() ? step.Query : step.SnapshotHeader) + QLatin1Char(' ') + word;
        }
    };
    add(SystemReadingSteps(family), 0);
    for (int n = 1; n <= std::min(channelCount, kParts - 1); ++n)
        add(ChannelReadingSteps(family, n), n);
    return named;
}

QString KnownSettings::UnreadNote(int unknown)
{
    // Zero or a negative count gives no note.
    if (unknown <= 0)
        return QString();
    return unknown == 1 ? QStringLiteral("1 setting not read")
                        : QString::number(unknown) + QStringLiteral(" settings not read");
}

QString KnownSettings::WordsNote(ModelFamily family, int channelCount) const
{
    const QStringList named = NamedWords(family, channelCount);
    if (named.isEmpty())
        return QString();
    // One word takes the singular text; more are joined with ", ".
    return (named.size() == 1 ? QStringLiteral("a word unknown to this panel: ")
                              : QStringLiteral("words unknown to this panel: ")) +
           named.join(QStringLiteral(", "));
}

QString KnownSettings::ReadAgainNote(int read, const QDateTime& when)
{
    // A count of 1 takes the singular text; the time is 24-hour, so 2:05:09 pm reads "14:05:09".
    return (read == 1 ? QStringLiteral("1 unread setting read at ")
                      : QString::number(read) + QStringLiteral(" unread settings read at ")) +
           when.toString(QStringLiteral("HH:mm:ss"));
}
