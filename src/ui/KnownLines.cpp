/*
 * Updates the KnownSettings record after the generator answers a line. It collects each command's
 * header, then walks the follow-up plan's read steps per channel. A step's setting is learned only
 * when the line was taken and one of its headers names the step's query or snapshot header;
 * otherwise it is forgotten.
 */
#include "ui/KnownLines.h"

#include "network/FollowPlan.h"
#include "network/LineRules.h"
#include "settings/KnownSettings.h"

#include <algorithm>

namespace {

// The header of a set command: everything before its first blank.
QByteArray HeaderOf(const QByteArray& command)
{
    // Trimming keeps leading blanks from yielding an empty header: " FREQ 1000" gives "FREQ".
    const QByteArray text = command.trimmed();
    const qsizetype blank = text.indexOf(' ');
    return blank < 0 ? text : text.left(blank);
}

} // namespace

void LearnFromLine(KnownSettings& known, const QString& line, bool taken, ModelFamily family, int channelCount)
{
    const QByteArray text = line.toLatin1();
    QList<QByteArray> headers;
    for (const QByteArray& command : SplitCommands(text))
        headers << HeaderOf(command);
    for (const FollowUp::Part& part : FollowUpFor(text, family, channelCount).Parts) {
        for (const ReadStep& step : part.Steps) {
            if (step.Query.isEmpty())
                continue;
            const bool named = std::any_of(headers.begin(), headers.end(), [&step](const QByteArray& header) {
                return HeaderMatches(header, step.Query) || HeaderMatches(header, step.SnapshotHeader);
            });
            if (taken && named)
                known.Learn(step.Item, part.Channel);
            else
                known.Forget(step.Item, part.Channel);
        }
    }
}
