#pragma once

#include <QStringList>

namespace platform {

// True when one of the arguments (the program's own name excluded) is the
// switch `name` introduced by "-" or "/", compared in any letter case:
// "log" is found as -log, /LOG or -Log.
bool FindCmdLineSwitch(const QStringList& arguments, const QString& name);

// The panel's whole command line, read before anything graphical exists so
// that --help, --version and a wrong switch answer without a display and
// without touching a serial port.
struct PanelCommandLine {
    enum class Outcome { Run, Help, Version, Error };
    Outcome What = Outcome::Run;
    bool Log = false;
    bool Pick = false;
    bool Demo = false;
    // The network face: --listen [ADDR:]PORT and --allow CIDR[,CIDR...] as
    // given (empty when not; the network layer checks them), and
    // --read-only-clients.
    QString Listen;
    QString Allow;
    bool ReadOnlyClients = false;
    // Help: the usage text. Error: one line saying what is wrong, a blank
    // line, then the usage text. Both end in a line feed.
    QString Text;
    // For a run: the program's name and each switch given, in the one form
    // ("-log", "-pick", "-demo") that start-up and the key switches look for.
    QStringList Arguments;
    // For a run: the toolkit's options given that a restart hands on, each
    // name with its value ("-platform", "offscreen"). Not -session and
    // -qmljsdebugger: they name this process's session and debugger port,
    // which would be wrong for another process.
    QStringList ToolkitOptions;
};

// Reads `arguments` (the program's name first). The switches log, pick and
// demo are taken with "-", "--" or "/" in any letter case; -h, --help, -?,
// -v and --version as usual; the toolkit's own options (-platform, -style,
// -display, ...) are let through for the application object. Anything else
// is an error.
PanelCommandLine ParsePanelCommandLine(const QStringList& arguments);

// The usage text alone.
QString PanelUsageText();

// The switches a restart hands to the fresh copy (the program's name not
// included), so that a panel left serving scripts comes back as it was: this
// run's own switches, each in one plain form, in this order: -log, -pick,
// -demo, --listen VALUE, --allow VALUE, --read-only-clients; then the
// toolkit's options of ToolkitOptions.
QStringList NewCopyArguments(const PanelCommandLine& commandLine);

// `arguments`, as NewCopyArguments makes them, with --listen's value
// replaced by `listen`, or without --listen when `listen` is empty.
QStringList WithListenSwitch(QStringList arguments, const QString& listen);

} // namespace platform
