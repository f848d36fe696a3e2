#include "operation/PortChoice.h"

#include "link/TLKComPort.h"
#include "platform/Dialogs.h"

#include <QStringList>

int ChoosePort(const TLKComPort& inUse, platform::PortDirectory& ports, platform::Dialogs& dialogs)
{
    // The probe answers nothing on its own: a port that does not open is
    // simply left out of the list, as the picker leaves it out.
    TLKComPort probe(ports, dialogs);
    probe.SetShowErrors(false);
    probe.SetBaud(inUse.Baud());
    QStringList entries;
    QList<int> numbers;
    for (const int number : probe.GetValidSerialPorts()) {
        const bool held = inUse.Opened() && inUse.Port() == number;
        if (!held) {
            probe.SetPort(number);
            if (!probe.Open())
                continue;
            probe.Close();
        }
        entries.append(probe.PickerEntryText(number));
        numbers.append(number);
    }
    if (entries.isEmpty())
        return 0;
    const int chosen = dialogs.PickPort(entries, static_cast<int>(numbers.indexOf(inUse.Port())));
    if (chosen < 0 || chosen >= entries.size())
        return 0;
    return numbers.at(chosen);
}
