// File › Choose Port…: the port picker while the panel runs, and a restart on
// the port chosen.

#include "ui/TMainForm.h"

#include "operation/PortChoice.h"
#include "platform/PortHandOver.h"
#include "ui/TMainFormLink.h"

void TMainForm::ChoosePort1Click()
{
    if (Link == nullptr || Link->ComPort.IsShutDown())
        return;
    const int chosen = ChoosePort(Link->ComPort, Link->Ports, Link->Dialogs);
    if (chosen <= 0)
        return;
    // The fresh copy opens the chosen port and asks who answers there, as
    // discovery does; everything else about the restart is Restart App's.
    platform::HandPortToNextCopy(chosen);
    RestartApp();
}
