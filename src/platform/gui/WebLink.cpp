/*
 * Looks up the brand's address and hands it to the desktop's URL handler; an empty address returns
 * false.
 */
#include "platform/gui/WebLink.h"

#include "platform/WebAddresses.h"

#include <QDesktopServices>

namespace platform {

bool OpenWebSite(const QString& brandCode)
{
    const QUrl address = WebAddresses::AddressFor(brandCode);
    if (address.isEmpty())
        return false;
    QDesktopServices::openUrl(address);
    return true;
}

} // namespace platform
