#pragma once

#include <QString>
#include <QUrl>

class QSettings;

namespace platform {

// The makers' web pages of Help › Web Site, one per brand code. They are
// settings of the program (QSettings, organisation and application
// "pulsepanel"; on Linux ~/.config/pulsepanel/pulsepanel.conf):
//   [WebSite]
//   LK=https://...     the first brand's page
//   OSV=https://...    the second brand's page
// Until they are set, both point at placeholder pages under the reserved
// ".example" domain.
namespace WebAddresses {

QString KeyFor(const QString& brandCode); // "WebSite/LK", "WebSite/OSV", else empty
QString DefaultFor(const QString& brandCode);

// The address for the brand code "LK" or "OSV", compared exactly; an empty
// URL for any other code ("lk" too) and for a setting that is no valid address.
QUrl AddressFor(const QString& brandCode, const QSettings& settings);
// The same from the program's own settings.
QUrl AddressFor(const QString& brandCode);

} // namespace WebAddresses
} // namespace platform
