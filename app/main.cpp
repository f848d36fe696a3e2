#include <QApplication>

#include "network/CommandListener.h"
#include "platform/ApplicationControl.h"
#include "platform/CommandLine.h"
#include "platform/KeyboardState.h"
#include "platform/PortDirectory.h"
#include "platform/gui/GuiDialogs.h"
#include "platform/gui/SystemKeyboard.h"
#include "ui/NetworkFace.h"
#include "ui/TMainForm.h"
#include "ui/TMainFormLink.h"

#include <cstdio>

namespace {

QStringList ArgumentsOf(int argc, char* argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    return arguments;
}

void Print(std::FILE* stream, const QString& text)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fflush(stream);
}

} // namespace

int main(int argc, char* argv[])
{
    // The command line is read before the application object exists: --help,
    // --version and a wrong switch must answer on a machine without a display
    // and must not scan the serial ports.
    const platform::PanelCommandLine commandLine = platform::ParsePanelCommandLine(ArgumentsOf(argc, argv));
    switch (commandLine.What) {
    case platform::PanelCommandLine::Outcome::Help:
        Print(stdout, commandLine.Text);
        return 0;
    case platform::PanelCommandLine::Outcome::Version:
        Print(stdout, QStringLiteral("pulsepanel " PULSEPANEL_RELEASE "\n"));
        return 0;
    case platform::PanelCommandLine::Outcome::Error:
        Print(stderr, commandLine.Text);
        return 1;
    case platform::PanelCommandLine::Outcome::Run:
        break;
    }
    // The network switches are checked as early, for the same reasons.
    QString networkError;
    const std::optional<ListenOptions> network =
        MakeListenOptions(commandLine.Listen, commandLine.Allow, commandLine.ReadOnlyClients, &networkError);
    if (!network.has_value()) {
        Print(stderr,
              QStringLiteral("pulsepanel: ") + networkError + QStringLiteral("\n\n") + platform::PanelUsageText());
        return 1;
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("pulsepanel"));
    QApplication::setApplicationVersion(QStringLiteral(PULSEPANEL_RELEASE));
    // Lets the desktop match the window to its menu entry and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("example.pulsepanel.PulsePanel"));

    platform::GuiDialogs dialogs;
    platform::SwitchKeyboardState keyboard(commandLine.Arguments, platform::CreateSystemKeyboardState());
    platform::SystemApplicationControl control;
    platform::PortDirectory ports;

    TStartupServices services;
    services.Dialogs = &dialogs;
    services.Keyboard = &keyboard;
    services.App = &control;
    services.Ports = &ports;
    services.Arguments = commandLine.Arguments;

    // The main window, and with it the hidden message window; its creation
    // handler connects to the generator before the window is ever shown.
    TMainForm form;
    if (!form.FormCreate(services) || form.EndRequested())
        return 0;
    // The listener exists in any case, so that Tools › Network Access can
    // switch it on; it listens at once only with --listen.
    TNetworkFace* face = TNetworkFace::Attach(form, *network);
    if (face != nullptr && !commandLine.Listen.isEmpty() && !face->StartListening())
        Print(stderr, QStringLiteral("pulsepanel: cannot listen: ") + face->Listener.Error() + QLatin1Char('\n'));
    form.show();
    return QApplication::exec();
}
