/*
 * Gives a fresh QSettings for the user-scope "pulsepanel" organisation and application, in the
 * native format.
 */
#include "platform/PanelSettings.h"

namespace platform {

std::unique_ptr<QSettings> PanelSettings()
{
    return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("pulsepanel"),
                                       QStringLiteral("pulsepanel"));
}

} // namespace platform
