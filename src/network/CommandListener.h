#pragma once

#include "network/AddressRules.h"
#include "network/LineSplitter.h"
#include "network/ListenRecord.h"
#include "network/PanelCommands.h"
#include "operation/TaskPump.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

#include <deque>
#include <map>
#include <memory>
#include <set>

class CommLog;
class QTcpServer;
class QTcpSocket;
struct LinkFlags;

// How the listener is set up and bounded; the defaults are the panel's.
struct ListenOptions {
    ListenAddresses Where;
    AllowList Allow = AllowList::Loopback();
    bool ReadOnly = false;
    qsizetype MaxLine = LineSplitter::kDefaultLimit;
    int MaxQueued = 64;
    qsizetype MaxUnread = 64 * 1024;
    int MaxClients = 8;
    // How long a client's line waits for another client's lock (its &WAIT
    // changes it), and how long the lock stays with a holder that sends
    // nothing and has nothing waiting.
    int WaitMs = 5000;
    int LockIdleMs = 60000;
    // How long a line waits while the panel reads the generator or replays a
    // file. A question to the operator makes no line wait: it is answered at once.
    int BusyWaitMs = 30000;
    // A connection that sends no complete line for this long is closed, so
    // that idle sockets cannot hold the client slots.
    int IdleMs = 60000;
    // The longest a client may hold the lock, however busy it keeps it.
    int MaxLockMs = 300000;
    // What Qt keeps of a client's bytes not yet cut into lines; the rest
    // waits in the system's socket buffer until the client's lines move on.
    qsizetype ReadBuffer = 16 * 1024;
    // What MakeListenOptions found allowed but most likely not meant (every
    // address may connect, or nobody can), one sentence each.
    QStringList Warnings;
};

// The options of the command line: --listen [ADDR:]PORT (empty: not given;
// the window then offers port 5025 on loopback), --allow CIDR[,CIDR...] and
// --read-only-clients. Nothing, with `error` saying why, when one is wrong.
std::optional<ListenOptions> MakeListenOptions(const QString& listen, const QString& allow, bool readOnly,
                                               QString* error = nullptr);

// What the listener needs of the panel around it.
class ListenerHost {
public:
    virtual ~ListenerHost() = default;
    // The panel reads the generator, replays a file, or a question waits for
    // the operator: no client line may go now.
    virtual bool PanelBusy() const = 0;
    // The generator accepted a client's line (a reply that is no error reply);
    // called inside the pump's pass, after the client has its reply.
    virtual void LineAccepted(const QByteArray& line) = 0;
    // A box waits for the operator's answer: client lines are answered at
    // once with an error line rather than wait on a person.
    virtual bool OperatorAsked() const { return false; }
    // Where the generator is: its port's name ("COM3"), device and rate, for
    // &STATUS? and the listen record; empty where the host has no port.
    struct GeneratorPort {
        QString Name;
        QString Device;
        qint32 Baud = 0;
    };
    virtual GeneratorPort Generator() const { return {}; }
};

// One client as the network window shows it.
struct ClientSummary {
    int Id = 0;
    QString Peer;     // "127.0.0.1:40312"
    qint64 Lines = 0; // lines received
    int Waiting = 0;  // lines waiting for the generator
    bool HoldsLock = false;
};

// The raw socket of the panel: clients' lines join the task pump's one queue
// as another line source, each reply goes back to the client that asked, in
// the order of its lines. Per client the line length, the lines waiting and
// the unread replies are bounded; the clients are bounded in number; a peer
// outside the allowed networks is closed at once. Lines beginning with "&"
// are the panel's own commands (PanelCommands.h) and never reach the
// generator. Connections, departures, refusals and every client's line are
// written to the communication log while it is on.
class CommandListener : public QObject, public TaskLineSource {
    Q_OBJECT

public:
    CommandListener(CommLog& log, const LinkFlags& flags, QObject* parent = nullptr);
    ~CommandListener() override;

    void SetHost(ListenerHost* host) { fHost = host; }
    void SetOptions(const ListenOptions& options) { fOptions = options; }
    const ListenOptions& Options() const { return fOptions; }

    // Opens the sockets of the options' addresses. True when at least one
    // listens; Error() names those that could not be opened.
    bool Listen();
    // Stops listening and closes every client; each gets `farewell` (an error
    // line) first when one is given.
    void Close(const QByteArray& farewell = QByteArray());
    bool Listening() const { return !fServers.empty(); }
    QString Error() const { return fError; }
    // Where it listens, the port as opened ("127.0.0.1:5025, [::1]:5025").
    QString EndpointsText() const;
    quint16 Port() const;
    // One of the sockets listens at this address.
    bool ListensOn(const QHostAddress& address) const;
    QList<ClientSummary> Clients() const;
    // The client that holds the lock, 0 for none.
    int LockHolder() const { return fLockHolder; }
    // The operator's hand on the listener (the Network Access window): the
    // client is told why, then closed; the lock is taken from its holder,
    // which is told with its next line's reply. False: no such client or lock.
    bool DropClient(int id);
    bool BreakLock();

    // The generator accepted `line` (a reply that is no error reply) from the
    // window or a replay (`origin` 0) or from client `origin`; clients' lines
    // are noted here as they are answered. A client's &CHANGES? hands on
    // those that did not come from itself.
    void NoteAccepted(const QByteArray& line, int origin = 0);

    // The line with the generator will not be answered by it in time (the
    // panel is about to ask the operator about a silence): its client gets
    // its error line now instead of when the operator has answered.
    void AnswerInFlight(ClientError error);

    // TaskLineSource
    int TurnsWaiting() override;
    bool TakeLine(QByteArray& line) override;
    void LineDone(const QString& reply, ReplyStatus status) override;

signals:
    // Listening began or ended, a client came or left, the lock changed hands.
    void Changed();
    // A line waits for the generator: the pump should run.
    void LinesWaiting();

private:
    struct Entry {
        enum class Kind : quint8 { Generator, Panel, Reply };
        Kind What = Kind::Generator;
        QByteArray Line;    // Generator and Panel: the line; Reply: the reply with its LF
        qint64 SinceMs = 0; // when it came
        qint64 FrontMs = 0; // when it became the first of its client's lines
        int WaitMs = -1;    // a waiting &LOCK: how long it may wait
    };
    struct Client {
        int Id = 0;
        QTcpSocket* Socket = nullptr;
        QString Peer;
        LineSplitter Splitter;
        std::deque<Entry> Queue;
        bool InFlight = false;    // the first entry is with the generator
        int Waiting = 0;          // Generator and Panel entries in the queue
        qsizetype ReplyBytes = 0; // Reply entries' bytes in the queue
        qint64 Lines = 0;
        qint64 LastLineMs = 0;
        qint64 LastCompleteMs = 0; // the last line end of any kind
        int WaitMs = 0;
        bool FirstLine = true;
        // The lock was taken from this client: its next line is told so
        // instead of going out as if it still held it.
        QString LockLost;
    };
    struct Change {
        quint64 Number = 0;
        int Origin = 0; // the client that sent it; 0: the window or a replay
        QByteArray Line;
    };

    void Accept(QTcpServer* server);
    // Cuts lines off the client's bytes while its queue has room; what is
    // left stays unread (in Qt's bounded buffer or the system's) until then.
    void Read(int id);
    void ReadIfRoom(int id);
    // False when the line closed the connection.
    bool Take(Client& client, const ClientLine& line);
    void TakeLockFrom(Client& holder, const QString& why);
    void Close(Client& client, const QByteArray& farewell, const QString& why);
    void Push(Client& client, Entry entry);
    void PushReply(Client& client, const QByteArray& reply);
    void PopFront(Client& client);
    // The first entry becomes its reply (or error line).
    void Answer(Client& client, const QByteArray& reply);
    // Writes the replies that are due and carries out panel commands at the
    // front; drops a client whose replies pile up. False: the client is gone.
    bool Advance(int id);
    void AdvanceAll();
    // The panel command at the front: true when it is answered.
    bool Carry(Client& client, Entry& entry);
    void Remove(int id, const QString& why);
    void Drop(Client& client, const QString& why);
    void TakeLock(Client& client);
    void ReleaseLock(const QString& why);
    void Sweep();
    bool MayGo(const Client& client) const;
    QByteArray StatusLine(const Client& client) const;
    QByteArray ChangesLine(const Client& client, std::optional<quint64> since) const;
    // " port=COM3 baud=115200 device=/dev/ttyUSB0" for &STATUS?; empty without a port.
    QByteArray PortFields() const;
    Client* Find(int id);
    void LogLine(const QString& text) const;
    qint64 NowMs() const { return fClock.elapsed(); }

    CommLog& fLog;
    const LinkFlags& fFlags;
    ListenerHost* fHost = nullptr;
    ListenOptions fOptions;
    std::vector<std::unique_ptr<QTcpServer>> fServers;
    QString fError;
    std::map<int, std::unique_ptr<Client>> fClients;
    int fNextId = 1;
    int fLastServed = 0;
    // The clients served in the pump's present round: each at most once, and
    // a line that comes while the round goes on still has its turn in it.
    std::set<int> fServedThisRound;
    // The client whose line is with the generator (it may have left since).
    int fInFlight = 0;
    QByteArray fInFlightLine;
    // Its client has been answered already (AnswerInFlight).
    bool fInFlightAnswered = false;
    int fLockHolder = 0;
    qint64 fLockSinceMs = 0;
    qint64 fBusySinceMs = -1;
    QTimer fSweepTimer;
    QElapsedTimer fClock;
    // The latest lines the generator accepted, for &CHANGES?; bounded, so a
    // client that asks rarely is told to read everything instead.
    std::deque<Change> fChanges;
    quint64 fChangeCount = 0;
    ListenRecord fRecord;
};
