/*
 * Decides which reading steps to repeat after the generator took a client's line. Each ';'-joined
 * command is cut to its header, and queries of settings are skipped. "*RCL" and "*RST" turn the
 * result into a full reading; other headers are compared word by word with the family's system
 * steps and each channel's steps. Matches are gathered per channel without repeating an item, and
 * every channel part then gets its mode-enable step.
 */
#include "network/FollowPlan.h"

#include "network/LineRules.h"

#include <algorithm>

namespace {

// A header word split at its trailing digits: "PULS2" gives letters "PULS" and digits "2".
struct Word {
    QByteArray Letters;
    QByteArray Digits;
};

QList<Word> Words(const QByteArray& header)
{
    QList<Word> words;
    // Upper-casing and dropping one leading ':' make ":puls2:del" and "PULS2:DEL" give the same
    // words.
    QByteArray text = header.trimmed().toUpper();
    if (text.startsWith(':'))
        text.remove(0, 1);
    for (const QByteArray& part : text.split(':')) {
        qsizetype end = part.size();
        // Only digits at the very end count as digits: "A1B2" gives letters "A1B" and digits "2".
        while (end > 0 && part.at(end - 1) >= '0' && part.at(end - 1) <= '9')
            --end;
        words.append({part.left(end), part.mid(end)});
    }
    return words;
}

// The header of a set command: everything before its first blank.
QByteArray HeaderOf(const QByteArray& command)
{
    // For example, " :PULS1:DEL 2e-6" gives ":PULS1:DEL"; a tab ends the header as well as a
    // blank.
    const QByteArray text = command.trimmed();
    qsizetype end = 0;
    while (end < text.size() && text.at(end) != ' ' && text.at(end) != '\t')
        ++end;
    return text.left(end);
}

void AddStep(FollowUp& follow, int channel, const ReadStep& step)
{
    // Parts keep the order in which their channels were first matched; a step whose Item the part
    // already holds is not added again.
    auto part = std::find_if(follow.Parts.begin(), follow.Parts.end(),
                             [channel](const FollowUp::Part& p) { return p.Channel == channel; });
    if (part == follow.Parts.end()) {
        follow.Parts.append(FollowUp::Part{channel, {}});
        part = follow.Parts.end() - 1;
    }
    const bool known =
        std::any_of(part->Steps.begin(), part->Steps.end(), [&step](const ReadStep& s) { return s.Item == step.Item; });
    if (!known)
        part->Steps.append(step);
}

bool StepMatches(const QByteArray& header, const ReadStep& step)
{
    // A step without a query, and the output-type step, never match any header.
    if (step.Query.isEmpty() || step.Item == ReadItem::ChOutputType)
        return false;
    // Either the step's query or its settings-file header may be named by the line.
    return HeaderMatches(header, step.Query) || HeaderMatches(header, step.SnapshotHeader);
}

} // namespace

bool HeaderMatches(const QByteArray& lineHeader, const QString& planHeader)
{
    if (planHeader.isEmpty())
        return false;
    const QList<Word> line = Words(lineHeader);
    const QList<Word> plan = Words(planHeader.toLatin1());
    // Both headers must have the same number of words.
    if (line.size() != plan.size())
        return false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const Word& a = line.at(i);
        const Word& b = plan.at(i);
        // Digits are compared exactly, so "PULS1" never matches "PULS10"; a word without letters
        // on either side fails.
        if (a.Digits != b.Digits || a.Letters.isEmpty() || b.Letters.isEmpty())
            return false;
        // A prefix in either direction matches, so a long form and its short form agree: "DELAY"
        // with "DEL", or "DEL" with "DELAY".
        if (!a.Letters.startsWith(b.Letters) && !b.Letters.startsWith(a.Letters))
            return false;
    }
    return true;
}

FollowUp FollowUpFor(const QByteArray& line, ModelFamily family, int channelCount)
{
    FollowUp follow;
    // Nothing is shown before the first reading has told which unit it is.
    if (family == ModelFamily::None)
        return follow;
    // Channels above 8 are never looked at, and a negative count gives no channels.
    const int channels = std::clamp(channelCount, 0, 8);
    // A query beside a set command ("...DEL 2e-6;...DEL?") does not hide it:
    // each command of the line is judged alone, by the read-only rule.
    for (const QByteArray& command : SplitCommands(line)) {
        const QByteArray header = HeaderOf(command);
        // An empty part, such as one from ";;", is skipped; so is a query of a setting, because it
        // changes nothing.
        if (header.isEmpty() || IsSettingQuery(command))
            continue;
        const QByteArray upper = header.toUpper();
        // The header was not upper-cased before this point, so "*rcl" matches only through
        // `upper`.
        if (upper == "*RCL" || upper == "*RST") {
            follow.FullReading = true;
            continue;
        }
        const QList<ReadStep> system = SystemReadingSteps(family);
        for (const ReadStep& step : system) {
            if (!StepMatches(header, step))
                continue;
            AddStep(follow, 0, step);
            // The M43's output clock list follows the input clock.
            if (step.Item == ReadItem::InputClock) {
                for (const ReadStep& other : system) {
                    if (other.Item == ReadItem::OutputClock)
                        AddStep(follow, 0, other);
                }
            }
        }
        // Channels are numbered from 1; part 0 is kept for the system.
        for (int n = 1; n <= channels; ++n) {
            for (const ReadStep& step : ChannelReadingSteps(family, n)) {
                if (StepMatches(header, step))
                    AddStep(follow, n, step);
            }
        }
    }
    // A full reading covers everything, so the parts are cleared even when other commands of the
    // line matched.
    if (follow.FullReading) {
        follow.Parts.clear();
        return follow;
    }
    // A channel's controls follow its mode, as at the end of a reading.
    for (FollowUp::Part& part : follow.Parts) {
        if (part.Channel == 0)
            continue;
        // The mode-enable step is appended to every channel part, as a reading ends with it.
        for (const ReadStep& step : ChannelReadingSteps(family, part.Channel)) {
            if (step.Item == ReadItem::ChModesEnable)
                part.Steps.append(step);
        }
    }
    return follow;
}
