#include "platform/CommandLine.h"

#include <QCommandLineOption>
#include <QCommandLineParser>

#include <algorithm>
#include <iterator>

namespace platform {

bool FindCmdLineSwitch(const QStringList& arguments, const QString& name)
{
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& arg = arguments.at(i);
        if (arg.size() != name.size() + 1)
            continue;
        if (arg.at(0) != QLatin1Char('-') && arg.at(0) != QLatin1Char('/'))
            continue;
        if (QStringView(arg).mid(1).compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

namespace {

constexpr QLatin1String kProgram("pulsepanel");

// The panel's own switches, in the order the usage lists them.
struct PanelSwitch {
    const char* Name;
    const char* Description;
};

constexpr PanelSwitch kSwitches[] = {
    {"log", "Switch the communication log on at start: the file MxxxLogFile_<user>_<mm-dd-yy_hh-nn-ss>.txt "
            "in the current folder."},
    {"pick", "Choose the serial port by hand instead of scanning the ports (as holding the space bar at start)."},
    {"demo", "Demonstration mode, without a generator (as holding the left Shift key at start)."},
};

// The network face's switches, written only as "--name" (or "-name") like
// the toolkit's options; two of them take a value ("--listen 5025" or
// "--listen=5025").
struct ValueSwitch {
    const char* Name;
    const char* ValueName; // null: a switch without a value
    const char* Description;
};

constexpr ValueSwitch kNetworkSwitches[] = {
    {"listen", "[addr:]port",
     "Let network clients reach the generator through the panel: a raw SCPI socket on the port (5025 is the "
     "convention), on 127.0.0.1 and ::1 unless an address is given. Off unless asked for."},
    {"allow", "cidr[,cidr...]",
     "The networks clients may come from (default: loopback only); needed to listen on another address than "
     "loopback."},
    {"read-only-clients", nullptr, "Network clients may send queries only (lines with '?')."},
};

// After the options: what a user without a generator at hand needs most,
// the port list's variable and the simulator. help2man makes the manual
// page's ENVIRONMENT and EXAMPLES sections from these two headings, and sets
// the lines that begin with "$ " as commands.
constexpr const char* kEpilogue = "\n"
                                  "Environment:\n"
                                  "  PULSEPANEL_PORTS          When set, replaces the list of serial ports the\n"
                                  "                            panel searches: entries separated by \";\", each\n"
                                  "                            COMn=device, for example\n"
                                  "                            \"COM7=/dev/pts/3;COM3=/dev/ttyUSB0\".\n"
                                  "\n"
                                  "Examples:\n"
                                  "  Try the panel without a generator: start the simulated generator in one\n"
                                  "  terminal; it prints its device, a pseudo-terminal such as /dev/pts/3:\n"
                                  "    $ pulsegen-sim --model M428\n"
                                  "  then, in another terminal, give the panel that device as its only port:\n"
                                  "    $ PULSEPANEL_PORTS=COM1=/dev/pts/3 pulsepanel\n";

// Options the toolkit reads from the same command line when the application
// object is created; a user may give them, so they are not errors here.
constexpr const char* kToolkitOptionsWithValue[] = {
    "platform",   "platformpluginpath", "platformtheme", "plugin",  "qwindowgeometry", "geometry", "qwindowtitle",
    "title",      "qwindowicon",        "icon",          "session", "display",         "name",     "style",
    "stylesheet", "qmljsdebugger"};
constexpr const char* kToolkitFlags[] = {"reverse", "widgetcount", "nograb", "dograb"};
// Toolkit options that belong to this process alone, not to the copy a
// restart starts: the session manager's name for it, its debugger's port.
constexpr const char* kToolkitOptionsNotCarried[] = {"session", "qmljsdebugger"};

// The own switches as NewCopyArguments writes them.
constexpr QLatin1String kListenSwitch("--listen");
constexpr QLatin1String kAllowSwitch("--allow");
constexpr QLatin1String kReadOnlySwitch("--read-only-clients");

struct Parser {
    QCommandLineParser Qt;
    QCommandLineOption Help;
    QCommandLineOption Version;
    QList<QCommandLineOption> Switches;
    QList<QCommandLineOption> NetworkSwitches;
    QList<QCommandLineOption> ToolkitOptionsWithValue;
    QList<QCommandLineOption> ToolkitFlags;

    // The usual help and version options, without the parser's --help-all:
    // the toolkit's own options are not ours to explain.
    Parser()
        : Help({QStringLiteral("?"), QStringLiteral("h"), QStringLiteral("help")},
               QStringLiteral("Displays help on commandline options.")),
          Version({QStringLiteral("v"), QStringLiteral("version")}, QStringLiteral("Displays version information."))
    {
        Qt.addOption(Help);
        Qt.addOption(Version);
        Qt.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
        Qt.setApplicationDescription(
            QStringLiteral("Control panel for digital delay and pulse generators on a serial port.\n"
                           "The switches --log, --pick and --demo may also be written with one dash or a "
                           "slash, in any letter case (-log, /LOG, -Demo).\n"
                           "The others take one or two dashes, in lower case only (-listen, --listen)."));
        for (const PanelSwitch& s : kSwitches) {
            Switches.append(QCommandLineOption(QString::fromLatin1(s.Name), QString::fromLatin1(s.Description)));
            Qt.addOption(Switches.last());
        }
        for (const ValueSwitch& s : kNetworkSwitches) {
            NetworkSwitches.append(
                s.ValueName == nullptr
                    ? QCommandLineOption(QString::fromLatin1(s.Name), QString::fromLatin1(s.Description))
                    : QCommandLineOption(QString::fromLatin1(s.Name), QString::fromLatin1(s.Description),
                                         QString::fromLatin1(s.ValueName)));
            Qt.addOption(NetworkSwitches.last());
        }
        for (const char* name : kToolkitOptionsWithValue) {
            QCommandLineOption option(QString::fromLatin1(name), QString(), QStringLiteral("value"));
            option.setFlags(QCommandLineOption::HiddenFromHelp);
            Qt.addOption(option);
            ToolkitOptionsWithValue.append(option);
        }
        for (const char* name : kToolkitFlags) {
            QCommandLineOption option(QString::fromLatin1(name));
            option.setFlags(QCommandLineOption::HiddenFromHelp);
            Qt.addOption(option);
            ToolkitFlags.append(option);
        }
    }

    QString Usage() const
    {
        // The parser names the program by the path it was started with; the
        // usage (and the manual page made from it) names it plainly.
        QString text = Qt.helpText();
        const qsizetype end = text.indexOf(QLatin1Char('\n'));
        return QStringLiteral("Usage: ") + kProgram + QStringLiteral(" [options]") + text.mid(end) +
               QLatin1String(kEpilogue);
    }
};

// Our switches keep the forms they have always had ("-log", "/LOG") and gain
// the long form; all three become "--name" for the parser.
QString Normalised(const QString& argument)
{
    for (const PanelSwitch& s : kSwitches) {
        const QString name = QString::fromLatin1(s.Name);
        for (const QString& lead : {QStringLiteral("-"), QStringLiteral("--"), QStringLiteral("/")}) {
            if (argument.size() == lead.size() + name.size() && argument.startsWith(lead) &&
                QStringView(argument).mid(lead.size()).compare(name, Qt::CaseInsensitive) == 0)
                return QStringLiteral("--") + name;
        }
    }
    return argument;
}

// -log, -pick or -demo as ParsePanelCommandLine hands them on.
bool IsKeySwitch(const QString& argument)
{
    for (const PanelSwitch& s : kSwitches) {
        if (argument.startsWith(QLatin1Char('-')) && QStringView(argument).mid(1) == QLatin1String(s.Name))
            return true;
    }
    return false;
}

} // namespace

QString PanelUsageText()
{
    const Parser parser;
    return parser.Usage();
}

PanelCommandLine ParsePanelCommandLine(const QStringList& arguments)
{
    PanelCommandLine result;
    Parser parser;
    QStringList normalised;
    for (qsizetype i = 0; i < arguments.size(); ++i)
        normalised.append(i == 0 ? arguments.at(i) : Normalised(arguments.at(i)));
    if (normalised.isEmpty())
        normalised.append(QString(kProgram));

    QString error;
    if (!parser.Qt.parse(normalised)) {
        error = parser.Qt.errorText();
    } else if (!parser.Qt.positionalArguments().isEmpty()) {
        const QString first = parser.Qt.positionalArguments().constFirst();
        error = first.startsWith(QLatin1Char('/')) ? QStringLiteral("Unknown option '%1'.").arg(first.mid(1))
                                                   : QStringLiteral("Unexpected argument '%1'.").arg(first);
    }
    if (!error.isEmpty()) {
        result.What = PanelCommandLine::Outcome::Error;
        result.Text = kProgram + QStringLiteral(": ") + error + QStringLiteral("\n\n") + parser.Usage();
        return result;
    }
    if (parser.Qt.isSet(parser.Help)) {
        result.What = PanelCommandLine::Outcome::Help;
        result.Text = parser.Usage();
        return result;
    }
    if (parser.Qt.isSet(parser.Version)) {
        result.What = PanelCommandLine::Outcome::Version;
        return result;
    }
    result.Log = parser.Qt.isSet(parser.Switches.at(0));
    result.Pick = parser.Qt.isSet(parser.Switches.at(1));
    result.Demo = parser.Qt.isSet(parser.Switches.at(2));
    result.Listen = parser.Qt.value(parser.NetworkSwitches.at(0));
    result.Allow = parser.Qt.value(parser.NetworkSwitches.at(1));
    result.ReadOnlyClients = parser.Qt.isSet(parser.NetworkSwitches.at(2));
    if (parser.Qt.isSet(parser.NetworkSwitches.at(0)) && result.Listen.isEmpty()) {
        result.What = PanelCommandLine::Outcome::Error;
        result.Text = kProgram + QStringLiteral(": --listen needs a port, as --listen 5025\n\n") + parser.Usage();
        return result;
    }
    result.Arguments.append(normalised.constFirst());
    if (result.Log)
        result.Arguments.append(QStringLiteral("-log"));
    if (result.Pick)
        result.Arguments.append(QStringLiteral("-pick"));
    if (result.Demo)
        result.Arguments.append(QStringLiteral("-demo"));
    // The toolkit reads its options from the program's own command line; the
    // single-dash form is the one it takes in every version.
    for (const QCommandLineOption& option : parser.ToolkitOptionsWithValue) {
        const QString name = option.names().constFirst();
        if (std::any_of(std::begin(kToolkitOptionsNotCarried), std::end(kToolkitOptionsNotCarried),
                        [&name](const char* other) { return name == QLatin1String(other); }))
            continue;
        for (const QString& value : parser.Qt.values(option))
            result.ToolkitOptions << QLatin1Char('-') + name << value;
    }
    for (const QCommandLineOption& option : parser.ToolkitFlags) {
        if (parser.Qt.isSet(option))
            result.ToolkitOptions << QLatin1Char('-') + option.names().constFirst();
    }
    return result;
}

QStringList NewCopyArguments(const PanelCommandLine& commandLine)
{
    QStringList arguments = commandLine.Arguments.mid(1);
    if (!commandLine.Listen.isEmpty())
        arguments << kListenSwitch << commandLine.Listen;
    if (!commandLine.Allow.isEmpty())
        arguments << kAllowSwitch << commandLine.Allow;
    if (commandLine.ReadOnlyClients)
        arguments << kReadOnlySwitch;
    return arguments + commandLine.ToolkitOptions;
}

QStringList WithListenSwitch(QStringList arguments, const QString& listen)
{
    // In NewCopyArguments' order --listen follows the key switches. Nothing
    // after it is looked at: a toolkit option's value (a window title) may be
    // any text.
    qsizetype at = 0;
    while (at < arguments.size() && IsKeySwitch(arguments.at(at)))
        ++at;
    if (at < arguments.size() && arguments.at(at) == kListenSwitch)
        arguments.remove(at, qMin<qsizetype>(2, arguments.size() - at));
    if (!listen.isEmpty()) {
        arguments.insert(at, listen);
        arguments.insert(at, kListenSwitch);
    }
    return arguments;
}

} // namespace platform
