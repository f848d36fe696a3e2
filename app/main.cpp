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

#include <QAbstractSocket>
#include <QDeadlineTimer>
#include <QTcpServer>
#include <QThread>

#include <cstdio>

namespace {

// How long a copy started by a restart waits for its listening addresses
// while the copy before it ends.
constexpr int kRestartListenWaitMs = 5000;
constexpr int kRestartListenRetryMs = 100;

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

// A copy started by a restart may find an address still held by the copy
// before it, which ends meanwhile: it waits a while, as long as the address
// is only in use. Any other reason shows when the listener tries.
void WaitWhileInUse(const ListenAddresses& where)
{
    if (where.Port == 0)
        return;
    const QDeadlineTimer deadline(kRestartListenWaitMs);
    for (const QHostAddress& address : where.Addresses) {
        for (;;) {
            QTcpServer probe;
            if (probe.listen(address, where.Port) || probe.serverError() != QAbstractSocket::AddressInUseError ||
                deadline.hasExpired())
                break;
            QThread::msleep(kRestartListenRetryMs);
        }
    }
}

// The listener opened `address` at the port it listens on.
bool ListensAt(const CommandListener& listener, const QHostAddress& address)
{
    return listener.ListensOn(address);
}

// Listens as --listen asks. A script is told where the panel is: when that
// address, or 127.0.0.1 of the loopback pair, does not open, the panel ends.
// ::1 alone may be missing on a machine without IPv6: only a warning.
bool ListenAsAsked(TNetworkFace& face, bool restarted)
{
    const ListenAddresses& where = face.Listener.Options().Where;
    if (restarted)
        WaitWhileInUse(where);
    const bool listening = face.StartListening();
    const QString error = face.Listener.Error();
    if (error.isEmpty())
        return true;
    const bool required =
        !listening || (where.DefaultAddresses && !ListensAt(face.Listener, QHostAddress(QHostAddress::LocalHost)));
    if (!required) {
        Print(stderr, QStringLiteral("pulsepanel: warning: cannot listen on ") + error + QLatin1Char('\n'));
        return true;
    }
    face.StopListening();
    Print(stderr, QStringLiteral("pulsepanel: cannot listen on ") + error + QLatin1Char('\n'));
    return false;
}

} // namespace

int main(int argc, char* argv[])
{
    // Taken first, so that nothing this copy starts inherits it.
    const bool restarted = platform::TakeRestartMark();
    platform::KeepRunningWhenOutputCloses();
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
    for (const QString& warning : network->Warnings)
        Print(stderr, QStringLiteral("pulsepanel: warning: ") + warning + QLatin1Char('\n'));

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("pulsepanel"));
    QApplication::setApplicationVersion(QStringLiteral(PULSEPANEL_RELEASE));
    // Lets the desktop match the window to its menu entry and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("example.pulsepanel.PulsePanel"));

    platform::GuiDialogs dialogs;
    platform::SwitchKeyboardState keyboard(commandLine.Arguments, platform::CreateSystemKeyboardState());
    platform::SystemApplicationControl control;
    control.SetNewCopyArguments(platform::NewCopyArguments(commandLine));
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
    if (!commandLine.Listen.isEmpty()) {
        if (face == nullptr) {
            Print(stderr, QStringLiteral("pulsepanel: warning: demonstration mode has no network access; "
                                         "--listen is not used\n"));
        } else if (!ListenAsAsked(*face, restarted)) {
            form.ExitApp();
            return 1;
        }
    }
    form.show();
    return QApplication::exec();
}
