#pragma once

#include <QStringList>

namespace platform {

// True when one of the arguments (the program's own name excluded) is the
// switch `name` introduced by "-" or "/", compared in any letter case:
// "log" is found as -log, /LOG or -Log.
bool FindCmdLineSwitch(const QStringList& arguments, const QString& name);

} // namespace platform
