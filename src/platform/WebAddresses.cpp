/*
 * Looks up a brand's web address in the program's settings, falling back to a built-in default,
 * and returns it only as an absolute, valid URL.
 */
#include "platform/WebAddresses.h"

#include <QSettings>

namespace platform::WebAddresses {

QString KeyFor(const QString& brandCode)
{
    if (brandCode == QLatin1String("LK"))
        return QStringLiteral("WebSite/LK");
    if (brandCode == QLatin1String("OSV"))
        return QStringLiteral("WebSite/OSV");
    return QString();
}

QString DefaultFor(const QString& brandCode)
{
    if (brandCode == QLatin1String("LK"))
        return QStringLiteral("https://larkspire.example/");
    if (brandCode == QLatin1String("OSV"))
        return QStringLiteral("https://ostrevan.example/");
    return QString();
}

QUrl AddressFor(const QString& brandCode, const QSettings& settings)
{
    const QString key = KeyFor(brandCode);
    if (key.isEmpty())
        return QUrl();
    // StrictMode refuses malformed text rather than repairing it; a setting stored empty trims to
    // an empty, invalid URL instead of taking the default.
    const QUrl address(settings.value(key, DefaultFor(brandCode)).toString().trimmed(), QUrl::StrictMode);
    if (!address.isValid() || address.isRelative())
        return QUrl();
    return address;
}

QUrl AddressFor(const QString& brandCode)
{
    // The same store that PanelSettings opens, made here directly.
    const QSettings settings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("pulsepanel"),
                             QStringLiteral("pulsepanel"));
    return AddressFor(brandCode, settings);
}

} // namespace platform::WebAddresses
