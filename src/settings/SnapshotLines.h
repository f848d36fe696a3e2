#pragma once

#include <QDateTime>
#include <QString>

#include "settings/ReadingPlan.h"

// Lines of the settings snapshot: comment lines start with "// ", every other
// line is a set command that can be sent again as it stands.

QString SnapshotComment(const QString& text);
// The snapshot's first line, and so the settings file's: "// " + the date in
// the system's short date format + "," + the time in its long time format,
// without a time-zone name. The panel and pulsectl both start with it.
QString SnapshotDateLine(const QDateTime& when);

// The step's line with the value in the step's form. Empty for a step that
// writes no line. A reply line carries the reply exactly as received.
QString SnapshotReplyLine(const ReadStep& step, const QString& reply);
QString SnapshotNumberLine(const ReadStep& step, double value); // General or Decimal form
QString SnapshotCountLine(const ReadStep& step, qint64 value);  // Decimal or General form
