#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The panel's own commands on the network socket. They begin with "&", which
// no line of the generator's language does (its headers begin with ":" or a
// letter, its common commands with "*"), so they never reach the generator.
// Names are taken in any letter case; a "?" after a name is allowed.
//
//   &LOCK [ms]   take the generator for this client alone; waits at most ms
//                (else this client's wait limit) for another client's lock
//   &UNLOCK      give the lock back
//   &WAIT ms     this client's wait limit: how long its lines wait for another
//                client's lock before they get an error line (0 to 600000)
//   &DROP        drop this client's lines that wait for the generator; the
//                reply says how many ("&DROP 3")
//   &STATUS?     one line on the listener: where it listens, the clients, the
//                lock, the lines waiting
//   &HELP?       the commands on one line
//   &CHANGES? [n]  the number of the last command line the generator
//                accepted ("&CHANGES 41"); given the number of an earlier
//                answer ("&CHANGES? 41", or "&CHANGES 41?" as an exchange
//                that appends the "?" sends it), also the lines accepted
//                since, from the window and from the clients other than this
//                connection, joined with ";" ("&CHANGES 43 :PULS2:DEL 1E-6;
//                *RCL 2"), or "ALL" when more came than the panel keeps. A
//                panel that uses another panel as its port asks after every
//                status poll, so that its window shows what was changed
//                there; the number carries over to a new connection.
//
// Every one of them gets exactly one reply line, "&" and its name first, or
// an error line.
struct PanelCommand {
    enum class Kind : quint8 { Lock, Unlock, Wait, Drop, Status, Help, Changes, Unknown };
    Kind What = Kind::Unknown;
    // Lock: the wait given, if any; Wait: the limit.
    std::optional<int> Milliseconds;
    // Changes: the number of the client's last answer, if given.
    std::optional<quint64> Since;
    // Unknown, or a value that is no number in range: what to tell the client.
    QString Problem;
};

constexpr char kPanelCommandLead = '&';
constexpr int kLongestWaitMs = 600000;

bool IsPanelCommand(const QByteArray& line);
// `line` begins with "&".
PanelCommand ParsePanelCommand(const QByteArray& line);

// The error lines a client gets instead of a reply, each "!ERR " and a fixed
// word or two before the colon, so a script can tell them apart by the start.
enum class ClientError : quint8 {
    NoReply,        // the generator sent no whole line within its response time
    NotSent,        // the panel could not send the line (port busy, ending)
    TooLong,        // the line passed the length limit
    BadLine,        // control characters in the line
    QueueFull,      // the client's lines waiting reached the limit
    TooManyClients, // the connection was one too many
    Locked,         // another client holds the generator past this client's wait
    NotLocked,      // &UNLOCK without holding the lock
    ReadOnly,       // a line that is no query on a read-only listener
    Busy,           // the panel read the generator or replayed a file for too long
    PanelCommand,   // an unknown panel command or a bad value
    Operator,       // a question waits for the operator at the window: nothing goes until it is answered
    Restarting,     // the panel starts a fresh copy of itself; the connection closes after this line
    Dropped,        // &DROP took the line back before it was sent
    LockLost,       // the client's lock ended (its maximum, or the operator broke it) before this line
    Idle,           // no complete line for the idle time; the connection closes after this line
    ByOperator,     // the operator dropped the client; the connection closes after this line
};

// The line with its LF; `detail` goes after the colon where the kind has none of its own.
QByteArray ErrorLine(ClientError error, const QString& detail = QString());
