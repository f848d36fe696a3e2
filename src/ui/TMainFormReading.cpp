// Reading the generator's whole state into the window.

#include "ui/TMainForm.h"
#include "ui/TMainFormLink.h"

#include "operation/IdentityTexts.h"
#include "platform/Version.h"

#include <QLabel>

// For now the reading shows the identity the way the full reading will:
// caption and System Information labels.
void TMainForm::Initialize()
{
    if (Link == nullptr)
        return;
    const QString version = platform::ApplicationVersion();
    if (Link->Flags.DemoMode) {
        Link->StopStatusTimer();
        setWindowTitle(IdentityTexts::DemoCaption(version));
        if (SerialNumberlbl != nullptr)
            SerialNumberlbl->setText(IdentityTexts::DemoSerialNumberLabel());
        if (FWVersionlbl != nullptr)
            FWVersionlbl->setText(IdentityTexts::DemoFirmwareLabel());
        if (FPGAVersionlbl != nullptr)
            FPGAVersionlbl->setText(IdentityTexts::DemoFpgaLabel());
        return;
    }
    Link->StopStatusTimer();
    setWindowTitle(IdentityTexts::Caption(Link->Info, version, Link->ComPort.Port(), Link->ComPort.Baud()));
    if (SerialNumberlbl != nullptr)
        SerialNumberlbl->setText(IdentityTexts::SerialNumberLabel(Link->Info));
    if (FWVersionlbl != nullptr)
        FWVersionlbl->setText(IdentityTexts::FirmwareLabel(Link->Info));
    if (FPGAVersionlbl != nullptr)
        FPGAVersionlbl->setText(IdentityTexts::FpgaLabel(Link->Info));
    Link->Info.DeriveFamilyAndChannels();
    if (FPGAVersionlbl != nullptr)
        FPGAVersionlbl->setVisible(Link->Info.Family != ModelFamily::M41);
}
