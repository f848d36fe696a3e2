#include <QApplication>

#include "platform/ApplicationControl.h"
#include "platform/KeyboardState.h"
#include "platform/PortDirectory.h"
#include "platform/gui/GuiDialogs.h"
#include "platform/gui/SystemKeyboard.h"
#include "ui/TMainForm.h"
#include "ui/TMainFormLink.h"

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("pulsepanel"));

    platform::GuiDialogs dialogs;
    platform::SwitchKeyboardState keyboard(QApplication::arguments(), platform::CreateSystemKeyboardState());
    platform::SystemApplicationControl control;
    platform::PortDirectory ports;

    TStartupServices services;
    services.Dialogs = &dialogs;
    services.Keyboard = &keyboard;
    services.App = &control;
    services.Ports = &ports;
    services.Arguments = QApplication::arguments();

    // The main window, and with it the hidden message window; its creation
    // handler connects to the generator before the window is ever shown.
    TMainForm form;
    if (!form.FormCreate(services) || form.EndRequested())
        return 0;
    form.show();
    return QApplication::exec();
}
