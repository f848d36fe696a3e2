#pragma once

#include <QString>

#include "model/UnitInfo.h"

class KnownSettings;

// What the generator's answer to a line of the window's tells of the
// settings the line sets. Taken, they hold the value the handler stored;
// refused or unanswered, nobody knows what they hold. A setting that follows
// another (the M43's output clock list after the input clock) is not known
// either way: the window's record of it was not set.
void LearnFromLine(KnownSettings& known, const QString& line, bool taken, ModelFamily family, int channelCount);
