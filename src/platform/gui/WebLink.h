#pragma once

#include <QString>

namespace platform {

// Help › Web Site: opens the brand's page (WebAddresses) in the default
// browser. Other brand codes open nothing; whether the browser could open the
// page is not reported. Returns whether an address was handed to the browser.
bool OpenWebSite(const QString& brandCode);

} // namespace platform
