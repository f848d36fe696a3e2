/*
 * Turns pulsectl's command line into a CtlOptions, or into a usage failure that carries the text
 * to print. ParseCtlOptions lets QCommandLineParser split options from positional arguments. It
 * looks the command up in the kCommands table to check its argument count, then checks the option
 * combinations and each option's value in turn, filling the options as it goes. The first failed
 * check returns at once, so a failure can come back with the options partly filled. The helpers
 * PanelEndpointOfText, PortNumberOfText and BinOfText each turn one piece of text into a value,
 * giving an empty string, 0 or -1 when the text is none.
 */
#include "CtlOptions.h"

#include "platform/Endpoint.h"
#include "platform/SerialDevice.h"
#include "storage/MemoryBins.h"

#include <QCommandLineParser>

namespace {

// One row per command: the name as typed, the range of arguments that may follow it, and the usage
// line shown when the count is outside that range.
struct CommandSpec {
    const char* Name;
    int MinArguments;
    int MaxArguments; // -1: any number
    const char* Usage;
};

// FindCommand searches only this table, so a command left out of it is refused as unknown. send
// and query take one or more arguments; save, restore, diff, recall and store take exactly one;
// the others take none.
constexpr CommandSpec kCommands[] = {
    {"ports", 0, 0, "ports"},
    {"identify", 0, 0, "identify"},
    {"read", 0, 0, "read [--json]"},
    {"save", 1, 1, "save FILE"},
    {"restore", 1, 1, "restore FILE"},
    {"diff", 1, 1, "diff FILE [--json]"},
    {"send", 1, -1, "send LINE..."},
    {"query", 1, -1, "query HEADER..."},
    {"recall", 1, 1, "recall N"},
    {"store", 1, 1, "store N"},
    {"run", 0, 0, "run"},
    {"stop", 0, 0, "stop"},
};

// Exact, case-sensitive match over the table in order, so "Read" is unknown and yields nullptr.
const CommandSpec* FindCommand(const QString& name)
{
    for (const CommandSpec& command : kCommands) {
        if (name == QLatin1String(command.Name))
            return &command;
    }
    return nullptr;
}

// QCommandLineParser prints this text under its usage line when --help is given.
QString Description()
{
    return QStringLiteral(
        "Talks to a digital delay and pulse generator on a serial port, with the same code as the\n"
        "pulsepanel window: discovery, the exchange, the full reading, the settings file and the bins.\n"
        "\n"
        "Commands:\n"
        "  ports              list the serial ports: COM number, device, description\n"
        "  identify           find the generator and print its identity, family, channels, port, rate\n"
        "  read [--json]      read every setting; the settings file's lines, or a JSON document\n"
        "  save FILE          read every setting and write the settings file FILE (all or nothing)\n"
        "  restore FILE       send the command lines of settings file FILE, then read everything back\n"
        "  diff FILE [--json]\n"
        "                     read every setting and print each one that differs from settings file\n"
        "                     FILE: \"HEADER generator=VALUE file=VALUE\" (a side without the setting\n"
        "                     left out), or with --json a JSON array; nothing when they agree\n"
        "  send LINE...       send each line, print each reply\n"
        "  query HEADER...    ask for each setting (the '?' is added), print each reply\n"
        "  recall N           recall memory bin N (0 = the defaults, 1..12)\n"
        "  store N            store the settings in memory bin N (1..12)\n"
        "  run, stop          start or stop the system timer\n"
        "\n"
        "Without --port or --device every serial port is searched at 115200, 57600, 38400, 19200,\n"
        "9600 and 4800 baud, as the panel does; PULSEPANEL_PORTS (\"COM7=/dev/ttyUSB0;COM3=...\")\n"
        "replaces the system's list of ports.\n"
        "\n"
        "While a panel holds the generator's port, reach the generator through the panel's socket\n"
        "(pulsepanel --listen 5025): pulsectl --panel 5025 read. Every command works there, with\n"
        "the same output, files and exit codes; the panel paces the line. A line the panel does\n"
        "not pass on (its !ERR lines: busy, locked, a question at its window) ends the command\n"
        "with code 3, or 2 when it was the identity query; a line a read-only panel refuses is\n"
        "refused (6), and a restore there sends nothing (6). read, save, diff and restore hold\n"
        "the panel's lock while they run, so no other client's line comes between theirs.\n"
        "\n"
        "Exit codes:\n"
        "  0  done\n"
        "  1  usage error (also a --baud rate no serial port here can be set to)\n"
        "  2  no generator found, or the port cannot be opened\n"
        "  3  the generator stopped answering (no reply to a line within 3 s), or its device\n"
        "     vanished: whatever the command, a missed reply ends it here\n"
        "  4  file error (a settings file or the log cannot be read or written)\n"
        "  5  the generator's replies to the reading were not all values (not numbers,\n"
        "     keywords outside their lists, error replies): nothing read is printed or saved\n"
        "  6  the generator refused a line it was sent (an error reply such as ?1): the other\n"
        "     lines were still sent; one line names each refused line with its reply\n"
        "  7  diff: the generator and the file differ in at least one setting");
}

// Every usage failure gets the Usage exit code and the pointer to --help, e.g. "no command given
// (see pulsectl --help)".
CtlFailure Usage(const QString& text)
{
    return {CtlExit::Usage, text + QStringLiteral(" (see pulsectl --help)")};
}

} // namespace

QString PanelEndpointOfText(const QString& text)
{
    // A port alone is a panel on this machine, where it listens by default.
    bool digitsOnly = !text.isEmpty();
    for (const QChar c : text)
        digitsOnly = digitsOnly && c >= QLatin1Char('0') && c <= QLatin1Char('9');
    const QString endpoint = digitsOnly ? QStringLiteral("127.0.0.1:") + text : text;
    const platform::EndpointParse parse = platform::ParseEndpoint(QStringLiteral("tcp://") + endpoint);
    // A port of 0 is refused even when it parses, so "0" or "HOST:0" gives an empty result.
    if (!parse.Ok() || parse.Endpoint.Port == 0)
        return QString();
    return parse.Endpoint.Text().mid(int(qstrlen("tcp://")));
}

int PortNumberOfText(const QString& text)
{
    // The "COM" prefix is optional and matched in any case: "com7" and "7" both leave "7".
    const QString digits = text.startsWith(QLatin1String("COM"), Qt::CaseInsensitive) ? text.mid(3) : text;
    // Empty text ("COM"), a leading zero ("COM07", "0") and more than six digits are refused. Six
    // digits at most (999999) keep toInt within int.
    if (digits.isEmpty() || digits.size() > 6 || digits.at(0) == QLatin1Char('0'))
        return 0;
    // Only ASCII digits pass, so a sign, a space or a letter gives 0.
    for (const QChar c : digits) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return 0;
    }
    return digits.toInt();
}

// Uses a round trip: the text must equal the decimal form of the number it parses to. So "03" and
// "+3", which toInt reads as 3, are refused, as is any bin outside first..last.
int BinOfText(const QString& text, int first, int last)
{
    bool ok = false;
    const int bin = text.toInt(&ok, 10);
    if (!ok || text != QString::number(bin) || bin < first || bin > last)
        return -1;
    return bin;
}

// Checks run in a fixed order: the parse itself, then help and version, then the command and its
// count, then option conflicts, then each option's value, then the rules tied to one command.
std::optional<CtlFailure> ParseCtlOptions(const QStringList& arguments, CtlOptions& options)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(Description());
    // Options after the command are still options, so "read --json" works as well as "--json
    // read".
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsOptions);
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    const QCommandLineOption port(QStringLiteral("port"), QStringLiteral("Use serial port COMn only."),
                                  QStringLiteral("COMn"));
    const QCommandLineOption device(QStringLiteral("device"),
                                    QStringLiteral("Use the serial device PATH only (or a serial device server "
                                                   "at tcp://HOST:PORT)."),
                                    QStringLiteral("PATH"));
    const QCommandLineOption panel(QStringLiteral("panel"),
                                   QStringLiteral("Reach the generator through a running panel's socket "
                                                  "(pulsepanel --listen) at PORT on this machine or at HOST:PORT."),
                                   QStringLiteral("[HOST:]PORT"));
    const QCommandLineOption baud(QStringLiteral("baud"),
                                  QStringLiteral("Line speed N instead of trying the six discovery rates; "
                                                 "a rate the serial port can be set to, such as 9600 or "
                                                 "115200 (any other is a usage error)."),
                                  QStringLiteral("N"));
    const QCommandLineOption log(QStringLiteral("log"),
                                 QStringLiteral("Write the communication log file in the current folder, "
                                                "as the panel's -log does, from the search on."));
    const QCommandLineOption quiet(QStringList{QStringLiteral("q"), QStringLiteral("quiet")},
                                   QStringLiteral("No notes, no progress, no confirming replies; failures only."));
    const QCommandLineOption json(QStringLiteral("json"), QStringLiteral("read, diff: print a JSON document."));
    parser.addOptions({port, device, panel, baud, log, quiet, json});
    parser.addPositionalArgument(QStringLiteral("command"), QStringLiteral("One of the commands above."));
    parser.addPositionalArgument(QStringLiteral("arguments"), QStringLiteral("The command's arguments."),
                                 QStringLiteral("[arguments...]"));

    // An unknown option or an option missing its value ends here with the parser's own message.
    if (!parser.parse(arguments))
        return Usage(parser.errorText());
    // showHelp and showVersion end the process, so neither returns. Because they are checked
    // before the command, "pulsectl --help" works with no command given.
    if (parser.isSet(help))
        parser.showHelp(0);
    if (parser.isSet(version))
        parser.showVersion();

    const QStringList positional = parser.positionalArguments();
    if (positional.isEmpty())
        return Usage(QStringLiteral("no command given"));
    // The first positional argument is the command; everything after it goes to the command as its
    // arguments.
    options.Command = positional.first();
    options.Arguments = positional.mid(1);
    const CommandSpec* command = FindCommand(options.Command);
    if (command == nullptr)
        return Usage(QStringLiteral("unknown command \"") + options.Command + QLatin1Char('"'));
    const int count = int(options.Arguments.size());
    // A MaxArguments of -1 skips the upper bound. Example: "save" with no FILE has count 0, below
    // the minimum of 1, and gets "usage: pulsectl save FILE".
    if (count < command->MinArguments || (command->MaxArguments >= 0 && count > command->MaxArguments))
        return Usage(QStringLiteral("usage: pulsectl ") + QLatin1String(command->Usage));

    // Conflicts are refused before any value is checked, so "--port COM3 --device /dev/ttyS0"
    // fails even though both values are valid.
    if (parser.isSet(port) && parser.isSet(device))
        return Usage(QStringLiteral("--port and --device name the same thing; give one of them"));
    if (parser.isSet(panel) && (parser.isSet(port) || parser.isSet(device) || parser.isSet(baud)))
        return Usage(QStringLiteral("--panel reaches the generator through the panel, which holds its port and "
                                    "line speed; give no --port, --device or --baud with it"));
    if (parser.isSet(panel)) {
        // An empty result from PanelEndpointOfText means the value was not a usable endpoint.
        options.Panel = PanelEndpointOfText(parser.value(panel));
        if (options.Panel.isEmpty())
            return Usage(QStringLiteral("--panel expects the port a panel listens on, as 5025, HOST:5025 or "
                                        "[::1]:5025: \"") +
                         parser.value(panel) + QLatin1Char('"'));
    }
    if (parser.isSet(port)) {
        // PortNumberOfText returns 0 for bad text, and 0 is also the "not given" value of
        // PortNumber, so this test catches both.
        options.PortNumber = PortNumberOfText(parser.value(port));
        if (options.PortNumber == 0)
            return Usage(QStringLiteral("--port expects COMn, for example COM3: \"") + parser.value(port) +
                         QLatin1Char('"'));
    }
    if (parser.isSet(device)) {
        options.Device = parser.value(device);
        // An empty --device value would leave ExplicitPort false and fall back to a full search,
        // so it is refused here.
        if (options.Device.isEmpty())
            return Usage(QStringLiteral("--device expects the path of a serial device"));
    }
    if (parser.isSet(baud)) {
        bool ok = false;
        // Base-10 parse; "fast", "0" and "-9600" are all refused by the check that follows.
        options.Baud = parser.value(baud).toInt(&ok, 10);
        if (!ok || options.Baud <= 0)
            return Usage(QStringLiteral("--baud expects a line speed such as 115200: \"") + parser.value(baud) +
                         QLatin1Char('"'));
        // The serial layer leaves the line at its old speed for a rate it
        // cannot set: the generator would be found at that speed and the
        // rate asked for reported as the one in force.
        const QList<qint32> rates = platform::SerialDevice::BaudRates();
        // The message lists every rate the serial layer offers, so the user sees the accepted
        // choices.
        if (!rates.contains(options.Baud)) {
            QStringList texts;
            for (const qint32 rate : rates)
                texts.append(QString::number(rate));
            return Usage(QStringLiteral("--baud ") + QString::number(options.Baud) +
                         QStringLiteral(" is no line speed a serial port here can be set to; it takes ") +
                         texts.join(QStringLiteral(", ")));
        }
    }
    options.Log = parser.isSet(log);
    options.Quiet = parser.isSet(quiet);
    options.Json = parser.isSet(json);
    // --json is read only after the command is known, so "ports --json" is refused with this
    // message.
    if (options.Json && options.Command != QLatin1String("read") && options.Command != QLatin1String("diff"))
        return Usage(QStringLiteral("--json belongs to the read and diff commands"));
    // ExplicitPort covers --port, --device and --panel alike.
    if (options.Command == QLatin1String("ports") && (options.ExplicitPort() || options.Baud > 0 || options.Log))
        return Usage(QStringLiteral("ports takes no --port, --device, --panel, --baud or --log"));

    // Arguments holds exactly one entry here, because the count check above passed. recall accepts
    // kDefaultBin as well, while store starts at kFirstBin.
    if (options.Command == QLatin1String("recall") &&
        BinOfText(options.Arguments.first(), MemoryBins::kDefaultBin, MemoryBins::kLastBin) < 0)
        return Usage(QStringLiteral("recall expects a bin from 0 (the defaults) to 12: \"") +
                     options.Arguments.first() + QLatin1Char('"'));
    if (options.Command == QLatin1String("store") &&
        BinOfText(options.Arguments.first(), MemoryBins::kFirstBin, MemoryBins::kLastBin) < 0)
        return Usage(QStringLiteral("store expects a bin from 1 to 12: \"") + options.Arguments.first() +
                     QLatin1Char('"'));
    // No failure: every field of the options is now filled from the command line.
    return std::nullopt;
}
