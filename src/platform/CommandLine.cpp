#include "platform/CommandLine.h"

namespace platform {

bool FindCmdLineSwitch(const QStringList& arguments, const QString& name)
{
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& arg = arguments.at(i);
        if (arg.size() != name.size() + 1)
            continue;
        if (arg.at(0) != QLatin1Char('-') && arg.at(0) != QLatin1Char('/'))
            continue;
        if (QStringView(arg).mid(1).compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

} // namespace platform
