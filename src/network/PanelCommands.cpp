/*
 * Parses the panel's own '&' commands and formats the error lines sent to clients.
 * ParsePanelCommand drops the '&', collapses blanks, and matches the upper-cased first word, less
 * an optional '?', against the name table. It then checks the argument by kind and records any
 * complaint in Problem instead of failing, leaving the answer to the caller. ErrorLine maps each
 * ClientError to its fixed text and inserts the detail where the kind needs one.
 */
#include "network/PanelCommands.h"

#include <QList>

namespace {

struct Name {
    const char* Text;
    PanelCommand::Kind Kind;
};

// A name missing from this table leaves the command as Kind::Unknown.
constexpr Name kNames[] = {
    {"LOCK", PanelCommand::Kind::Lock},       {"UNLOCK", PanelCommand::Kind::Unlock},
    {"WAIT", PanelCommand::Kind::Wait},       {"DROP", PanelCommand::Kind::Drop},
    {"STATUS", PanelCommand::Kind::Status},   {"HELP", PanelCommand::Kind::Help},
    {"CHANGES", PanelCommand::Kind::Changes},
};

std::optional<int> Milliseconds(const QByteArray& text)
{
    // At most 7 digits keeps toInt within int range; "600000" passes, "600001" fails the range
    // check, and "-1" or "5e3" fail the digit check.
    if (text.isEmpty() || text.size() > 7)
        return std::nullopt;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
    }
    const int value = text.toInt();
    if (value > kLongestWaitMs)
        return std::nullopt;
    return value;
}

} // namespace

bool IsPanelCommand(const QByteArray& line)
{
    return line.startsWith(kPanelCommandLead);
}

PanelCommand ParsePanelCommand(const QByteArray& line)
{
    PanelCommand command;
    // simplified() trims the text and collapses runs of whitespace, so "&lock   500" gives the
    // words "lock" and "500".
    const QList<QByteArray> words = line.mid(1).simplified().split(' ');
    QByteArray name = words.value(0).toUpper();
    if (name.endsWith('?'))
        name.chop(1);
    // value(1) is empty when no argument was given.
    const QByteArray argument = words.value(1);
    // The loop never stops early, but the names differ, so at most one matches.
    for (const Name& known : kNames) {
        if (name == known.Text)
            command.What = known.Kind;
    }
    // More than the name and one argument.
    const auto tooMany = [&] { return words.size() > 2; };
    switch (command.What) {
    case PanelCommand::Kind::Lock:
        // &LOCK without a value leaves Milliseconds empty, and the client's own wait limit then
        // applies.
        if (!argument.isEmpty()) {
            command.Milliseconds = Milliseconds(argument);
            if (!command.Milliseconds.has_value())
                command.Problem = QStringLiteral("&LOCK takes a wait in milliseconds, 0 to 600000");
        }
        // This is checked after the value, so its message replaces a complaint about the value.
        if (tooMany())
            command.Problem = QStringLiteral("&LOCK takes one value");
        break;
    case PanelCommand::Kind::Wait:
        // &WAIT must have a value: an empty argument fails Milliseconds and sets Problem.
        command.Milliseconds = Milliseconds(argument);
        if (!command.Milliseconds.has_value() || tooMany())
            command.Problem = QStringLiteral("&WAIT takes a wait in milliseconds, 0 to 600000");
        break;
    case PanelCommand::Kind::Changes:
        if (!argument.isEmpty()) {
            // "&CHANGES 41?" too: the exchange puts its "?" after a query's last word.
            const QByteArray number = argument.endsWith('?') ? argument.chopped(1) : argument;
            // At most 18 digits keeps the value below 10^18, well within quint64.
            bool ok = !number.isEmpty() && number.size() <= 18;
            for (const char c : number)
                ok = ok && c >= '0' && c <= '9';
            if (ok)
                command.Since = number.toULongLong();
            else
                command.Problem = QStringLiteral("&CHANGES takes the number of an earlier answer");
        }
        if (tooMany())
            command.Problem = QStringLiteral("&CHANGES takes one value");
        break;
    case PanelCommand::Kind::Unknown:
        // An unknown name gets this message whatever follows it.
        command.Problem = QStringLiteral("unknown panel command (&HELP? lists them)");
        break;
    default:
        // &UNLOCK, &DROP, &STATUS and &HELP take no value; the message uses the upper-cased name
        // without its '?'.
        if (words.size() > 1)
            command.Problem = QStringLiteral("&") + QString::fromLatin1(name) + QStringLiteral(" takes no value");
        break;
    }
    return command;
}

QByteArray ErrorLine(ClientError error, const QString& detail)
{
    QString text;
    switch (error) {
    case ClientError::NoReply:
        text = QStringLiteral("no reply: the generator did not answer");
        break;
    case ClientError::NotSent:
        text = QStringLiteral("not sent: the panel could not send the line");
        break;
    case ClientError::TooLong:
        // `detail` should carry the limit: "4096" gives "too long: a line may hold at most 4096
        // bytes".
        text = QStringLiteral("too long: a line may hold at most ") + detail + QStringLiteral(" bytes");
        break;
    case ClientError::BadLine:
        text = QStringLiteral("bad line: control characters");
        break;
    case ClientError::QueueFull:
        // With detail "16" the line reads "queue full: 16 lines are waiting"; the count comes from
        // the caller.
        text = QStringLiteral("queue full: ") + detail + QStringLiteral(" lines are waiting");
        break;
    case ClientError::TooManyClients:
        text = QStringLiteral("too many clients: ") + detail + QStringLiteral(" are connected");
        break;
    case ClientError::Locked:
        text = QStringLiteral("locked: another client holds the generator");
        break;
    case ClientError::NotLocked:
        text = QStringLiteral("not locked: this client holds no lock");
        break;
    case ClientError::ReadOnly:
        text = QStringLiteral("read only: only queries of settings are taken (every ';'-joined command a HEADER?)");
        break;
    case ClientError::Busy:
        text = QStringLiteral("busy: the panel is reading the generator or replaying a file");
        break;
    case ClientError::PanelCommand:
        text = QStringLiteral("panel command: ") + detail;
        break;
    case ClientError::Operator:
        text = QStringLiteral("operator: a question waits for the operator at the panel");
        break;
    case ClientError::Restarting:
        text = QStringLiteral("panel restarting");
        break;
    case ClientError::Dropped:
        text = QStringLiteral("dropped: &DROP took the line back unsent");
        break;
    case ClientError::LockLost:
        text = QStringLiteral("lock lost: ") + detail;
        break;
    case ClientError::Idle:
        text = QStringLiteral("idle: no line for ") + detail + QStringLiteral(" s, closing");
        break;
    case ClientError::ByOperator:
        text = QStringLiteral("dropped by the operator, closing");
        break;
    }
    // Every line starts with "!ERR " and ends with LF; toLatin1 turns any character of the detail
    // outside Latin-1 into '?'.
    return QByteArrayLiteral("!ERR ") + text.toLatin1() + '\n';
}
