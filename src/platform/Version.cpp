/*
 * Returns the version text the build defines as PULSEPANEL_VERSION.
 */
#include "platform/Version.h"

namespace platform {

QString ApplicationVersion()
{
    return QStringLiteral(PULSEPANEL_VERSION);
}

} // namespace platform
