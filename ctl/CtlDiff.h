#pragma once

#include "CtlExit.h"

#include <QString>

#include <optional>

class CtlConsole;
class CtlSession;

// `pulsectl diff FILE`: the generator's settings, read as `read` reads them,
// against the settings file FILE. One line per setting that differs on
// standard output, "<header> generator=<value> file=<value>", the side that
// has no line for the setting left out; nothing when they agree. With
// `json` a JSON array of one object per setting instead ("[]" when they
// agree). Exit code Differs when any setting differs.
std::optional<CtlFailure> CtlDiff(const QString& path, bool json, CtlConsole& console, CtlSession& session);
