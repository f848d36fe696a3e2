#include "network/CommandListener.h"

#include "link/CommLog.h"
#include "link/LinkFlags.h"
#include "network/LineRules.h"

#include <QTcpServer>
#include <QTcpSocket>

#include <algorithm>

namespace {

constexpr int kSweepMs = 50;
constexpr int kCloseGraceMs = 5000;
// What &CHANGES? can tell: the latest accepted lines, and at most a reply
// line's worth of them; past either a client is told to read everything.
constexpr std::size_t kKeptChanges = 256;
constexpr qsizetype kLongestChangesReply = 3000;

// What a browser sends first: a request line ("POST / HTTP/1.1") or, where
// a request line was cut off or mangled, the headers that every browser sends.
// No line of the generator's language looks like either.
bool IsWebRequest(const QByteArray& line)
{
    static const QByteArray kMethods[] = {"GET", "POST", "PUT", "DELETE", "HEAD", "OPTIONS", "PATCH", "CONNECT",
                                          "TRACE"};
    const QList<QByteArray> words = line.simplified().split(' ');
    if (words.size() == 3 && words.at(2).toUpper().startsWith("HTTP/")) {
        for (const QByteArray& method : kMethods) {
            if (words.at(0).toUpper() == method)
                return true;
        }
    }
    const QByteArray upper = line.trimmed().toUpper();
    return upper.startsWith("HOST:") || upper.startsWith("ORIGIN:");
}

bool HasControlCharacters(const QByteArray& line)
{
    return std::any_of(line.begin(), line.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return (u < 32 && c != '\t') || u == 127;
    });
}

QByteArray Trimmed(const QByteArray& line)
{
    qsizetype start = 0;
    qsizetype end = line.size();
    while (start < end && (line.at(start) == ' ' || line.at(start) == '\t'))
        ++start;
    while (end > start && (line.at(end - 1) == ' ' || line.at(end - 1) == '\t'))
        --end;
    return line.mid(start, end - start);
}

QByteArray CommandReply(const char* name, const QByteArray& value)
{
    return QByteArray("&") + name + ' ' + value + '\n';
}

} // namespace

std::optional<ListenOptions> MakeListenOptions(const QString& listen, const QString& allow, bool readOnly,
                                               QString* error)
{
    ListenOptions options;
    options.ReadOnly = readOnly;
    QString why;
    const std::optional<ListenAddresses> where = ParseListenAddresses(listen.isEmpty() ? QStringLiteral("5025") : listen, &why);
    if (!where.has_value()) {
        if (error != nullptr)
            *error = QStringLiteral("--listen: ") + why;
        return std::nullopt;
    }
    options.Where = *where;
    // Null: --allow was not given. An empty value was given and names no
    // network, which Parse refuses rather than take for the loopback default.
    if (!allow.isNull()) {
        const std::optional<AllowList> list = AllowList::Parse(allow, &why);
        if (!list.has_value()) {
            if (error != nullptr)
                *error = QStringLiteral("--allow: ") + why;
            return std::nullopt;
        }
        options.Allow = *list;
    }
    if (!ListenAllowed(options.Where, options.Allow, &why)) {
        if (error != nullptr)
            *error = QStringLiteral("--listen: ") + why;
        return std::nullopt;
    }
    for (const QString& warning : ListenWarnings(options.Where, options.Allow))
        options.Warnings << QStringLiteral("--allow: ") + warning;
    return options;
}

CommandListener::CommandListener(CommLog& log, const LinkFlags& flags, QObject* parent)
    : QObject(parent), fLog(log), fFlags(flags)
{
    fClock.start();
    fSweepTimer.setInterval(kSweepMs);
    connect(&fSweepTimer, &QTimer::timeout, this, &CommandListener::Sweep);
}

CommandListener::~CommandListener()
{
    // Quietly: the log and the window may be going too.
    for (auto& [id, client] : fClients) {
        QObject::disconnect(client->Socket, nullptr, this, nullptr);
        client->Socket->abort();
    }
    fClients.clear();
}

void CommandListener::LogLine(const QString& text) const
{
    if (fFlags.LoggingEnabled)
        fLog.WriteLine(QStringLiteral("Network (") + CommLog::Now() + QStringLiteral("): ") + text);
}

bool CommandListener::Listen()
{
    Close();
    fError.clear();
    quint16 port = fOptions.Where.Port;
    QStringList failed;
    for (const QHostAddress& address : fOptions.Where.Addresses) {
        auto server = std::make_unique<QTcpServer>();
        if (!server->listen(address, port)) {
            failed << EndpointText(address, port) + QStringLiteral(": ") + server->errorString();
            continue;
        }
        // The loopback pair shares one port, also when the system chose it.
        if (port == 0)
            port = server->serverPort();
        QTcpServer* raw = server.get();
        connect(raw, &QTcpServer::newConnection, this, [this, raw] { Accept(raw); });
        fServers.push_back(std::move(server));
    }
    fError = failed.join(QStringLiteral("; "));
    if (fServers.empty()) {
        LogLine(QStringLiteral("cannot listen: ") + fError);
        return false;
    }
    if (!fError.isEmpty())
        LogLine(QStringLiteral("cannot listen on ") + fError);
    LogLine(QStringLiteral("listening on ") + EndpointsText() + QStringLiteral(", clients from ") +
            fOptions.Allow.Text() + (fOptions.ReadOnly ? QStringLiteral(", queries only") : QString()));
    fRecord.Write(EndpointsText(), fHost != nullptr ? fHost->Generator().Device : QString());
    fSweepTimer.start();
    emit Changed();
    return true;
}

void CommandListener::Close(const QByteArray& farewell)
{
    fRecord.Remove();
    if (fServers.empty() && fClients.empty())
        return;
    std::vector<int> ids;
    for (const auto& [id, client] : fClients)
        ids.push_back(id);
    for (const int id : ids) {
        if (farewell.isEmpty())
            Remove(id, QStringLiteral("listening ended"));
        else
            Close(*fClients.at(id), farewell, QStringLiteral("listening ended"));
    }
    const QString where = EndpointsText();
    fServers.clear();
    fSweepTimer.stop();
    LogLine(QStringLiteral("listening on ") + where + QStringLiteral(" ends"));
    emit Changed();
}

QString CommandListener::EndpointsText() const
{
    QStringList parts;
    for (const auto& server : fServers)
        parts << EndpointText(server->serverAddress(), server->serverPort());
    return parts.join(QStringLiteral(", "));
}

bool CommandListener::ListensOn(const QHostAddress& address) const
{
    return std::any_of(fServers.begin(), fServers.end(),
                       [&address](const auto& server) { return server->serverAddress() == address; });
}

quint16 CommandListener::Port() const
{
    return fServers.empty() ? 0 : fServers.front()->serverPort();
}

QList<ClientSummary> CommandListener::Clients() const
{
    QList<ClientSummary> list;
    for (const auto& [id, client] : fClients)
        list.append({id, client->Peer, client->Lines, client->Waiting, fLockHolder == id});
    return list;
}

CommandListener::Client* CommandListener::Find(int id)
{
    const auto found = fClients.find(id);
    return found == fClients.end() ? nullptr : found->second.get();
}

void CommandListener::Accept(QTcpServer* server)
{
    while (QTcpSocket* socket = server->nextPendingConnection()) {
        socket->setParent(this);
        const QHostAddress address = PlainAddress(socket->peerAddress());
        const QString peer = EndpointText(address, socket->peerPort());
        if (!fOptions.Allow.Allows(address)) {
            // Closed before a byte is read or written: nothing to learn here.
            LogLine(peer + QStringLiteral(" refused: not in the allowed networks (") + fOptions.Allow.Text() +
                    QLatin1Char(')'));
            socket->abort();
            socket->deleteLater();
            continue;
        }
        if (int(fClients.size()) >= fOptions.MaxClients) {
            LogLine(peer + QStringLiteral(" refused: ") + QString::number(fOptions.MaxClients) +
                    QStringLiteral(" clients are connected"));
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            socket->write(ErrorLine(ClientError::TooManyClients, QString::number(fOptions.MaxClients)));
            socket->disconnectFromHost();
            continue;
        }
        auto client = std::make_unique<Client>();
        const int id = fNextId++;
        client->Id = id;
        client->Socket = socket;
        client->Peer = peer;
        client->Splitter = LineSplitter(fOptions.MaxLine);
        client->WaitMs = fOptions.WaitMs;
        client->LastLineMs = NowMs();
        client->LastCompleteMs = client->LastLineMs;
        // Qt stops taking bytes from the system once this much waits unread.
        // The system's buffer for its replies is fixed too, rather than grown
        // by the system for a client that reads nothing, so that such a
        // client reaches the unread limit and is dropped.
        socket->setReadBufferSize(fOptions.ReadBuffer);
        socket->setSocketOption(QAbstractSocket::SendBufferSizeSocketOption, int(fOptions.MaxUnread));
        fClients.emplace(id, std::move(client));
        connect(socket, &QTcpSocket::readyRead, this, [this, id] { Read(id); });
        connect(socket, &QTcpSocket::disconnected, this, [this, id] { Remove(id, QStringLiteral("left")); });
        LogLine(QStringLiteral("client %1 %2 connected").arg(id).arg(peer));
        emit Changed();
        // Bytes that came with the connection are read now: no readyRead follows for them.
        if (socket->bytesAvailable() > 0)
            Read(id);
    }
}

void CommandListener::Read(int id)
{
    Client* client = Find(id);
    if (client == nullptr)
        return;
    constexpr qsizetype kChunk = 4096;
    for (;;) {
        client = Find(id);
        if (client == nullptr)
            return;
        // Never more lines than the queue has room for: the rest of what the
        // client wrote waits where it is, and its writes block in the end.
        const qsizetype room = fOptions.MaxQueued - client->Waiting;
        if (room <= 0 || client->Socket->bytesAvailable() <= 0)
            break;
        const QByteArray bytes = client->Socket->peek(kChunk);
        qsizetype used = 0;
        const QList<ClientLine> lines = client->Splitter.Feed(bytes, room, &used);
        client->Socket->read(used);
        for (const ClientLine& line : lines) {
            if (!Take(*client, line))
                return;
        }
        // The replies of refused lines count too: a client that only sends
        // and never reads is dropped as soon as they pile up.
        if (!Advance(id))
            return;
    }
    Advance(id);
}

void CommandListener::ReadIfRoom(int id)
{
    const Client* client = Find(id);
    if (client != nullptr && client->Waiting < fOptions.MaxQueued && client->Socket->bytesAvailable() > 0)
        Read(id);
}

bool CommandListener::Take(Client& client, const ClientLine& line)
{
    client.LastCompleteMs = NowMs();
    const bool first = client.FirstLine;
    client.FirstLine = false;
    if (line.TooLong) {
        ++client.Lines;
        PushReply(client, ErrorLine(ClientError::TooLong, QString::number(fOptions.MaxLine)));
        return true;
    }
    const QByteArray text = Trimmed(line.Text);
    // A browser on this machine may be made to post to a loopback port: such
    // a request is closed at once, before any of it can reach the generator.
    if (IsWebRequest(text)) {
        LogLine(QStringLiteral("client %1 %2 refused: an HTTP request").arg(client.Id).arg(client.Peer) +
                (first ? QString() : QStringLiteral(" header")) + QStringLiteral(" (") +
                QString::fromLatin1(text.left(60)) + QLatin1Char(')'));
        Remove(client.Id, QStringLiteral("closed"));
        return false;
    }
    // An empty line asks nothing and is answered with nothing.
    if (text.isEmpty())
        return true;
    ++client.Lines;
    client.LastLineMs = NowMs();
    if (HasControlCharacters(text)) {
        PushReply(client, ErrorLine(ClientError::BadLine));
        return true;
    }
    if (IsPanelCommand(text)) {
        const PanelCommand command = ParsePanelCommand(text);
        if (command.What == PanelCommand::Kind::Drop && command.Problem.isEmpty()) {
            // At once, not in turn: the lines it drops are the ones before it.
            // Each keeps its place and gets its own error line, so the client
            // still has one line back for every line it sent.
            int dropped = 0;
            for (auto it = client.Queue.begin(); it != client.Queue.end(); ++it) {
                const bool inFlight = client.InFlight && it == client.Queue.begin();
                if (it->What == Entry::Kind::Reply || inFlight)
                    continue;
                --client.Waiting;
                it->What = Entry::Kind::Reply;
                it->Line = ErrorLine(ClientError::Dropped);
                client.ReplyBytes += it->Line.size();
                ++dropped;
            }
            PushReply(client, CommandReply("DROP", QByteArray::number(dropped)));
            return true;
        }
        if (command.What == PanelCommand::Kind::Lock)
            client.LockLost.clear();
    } else if (fOptions.ReadOnly && !QueriesOnly(text)) {
        PushReply(client, ErrorLine(ClientError::ReadOnly));
        return true;
    } else if (!client.LockLost.isEmpty()) {
        PushReply(client, ErrorLine(ClientError::LockLost, client.LockLost));
        client.LockLost.clear();
        return true;
    }
    // Read() takes no more lines than there is room for; this is the last guard.
    if (client.Waiting >= fOptions.MaxQueued) {
        PushReply(client, ErrorLine(ClientError::QueueFull, QString::number(fOptions.MaxQueued)));
        return true;
    }
    Entry entry;
    entry.What = IsPanelCommand(text) ? Entry::Kind::Panel : Entry::Kind::Generator;
    entry.Line = text;
    Push(client, entry);
    if (entry.What == Entry::Kind::Generator)
        emit LinesWaiting();
    return true;
}

void CommandListener::Push(Client& client, Entry entry)
{
    entry.SinceMs = NowMs();
    entry.FrontMs = entry.SinceMs;
    if (entry.What == Entry::Kind::Reply)
        client.ReplyBytes += entry.Line.size();
    else
        ++client.Waiting;
    client.Queue.push_back(std::move(entry));
}

void CommandListener::PushReply(Client& client, const QByteArray& reply)
{
    Entry entry;
    entry.What = Entry::Kind::Reply;
    entry.Line = reply;
    Push(client, entry);
}

void CommandListener::PopFront(Client& client)
{
    const Entry& front = client.Queue.front();
    if (front.What == Entry::Kind::Reply)
        client.ReplyBytes -= front.Line.size();
    else
        --client.Waiting;
    client.Queue.pop_front();
    if (!client.Queue.empty())
        client.Queue.front().FrontMs = NowMs();
}

void CommandListener::Answer(Client& client, const QByteArray& reply)
{
    Entry& front = client.Queue.front();
    if (front.What != Entry::Kind::Reply)
        --client.Waiting;
    else
        client.ReplyBytes -= front.Line.size();
    front.What = Entry::Kind::Reply;
    front.Line = reply;
    client.ReplyBytes += reply.size();
}

bool CommandListener::Advance(int id)
{
    for (;;) {
        Client* client = Find(id);
        if (client == nullptr)
            return false;
        if (client->Queue.empty() || client->InFlight)
            break;
        Entry& front = client->Queue.front();
        if (front.What == Entry::Kind::Reply) {
            // Out at once: left to the event loop it would wait behind the
            // next exchange's pause, which sleeps. A flush to a peer that has
            // gone reports it at once, and its client goes with it.
            const QByteArray reply = front.Line;
            QTcpSocket* socket = client->Socket;
            PopFront(*client);
            socket->write(reply);
            socket->flush();
            continue;
        }
        if (front.What == Entry::Kind::Panel && Carry(*client, front))
            continue;
        break;
    }
    Client* client = Find(id);
    if (client == nullptr)
        return false;
    // Replies written but not taken, and the ones behind a line still waiting:
    // a client that does not read must not make the panel keep them all.
    const qint64 unread = client->ReplyBytes + client->Socket->bytesToWrite();
    if (unread > fOptions.MaxUnread) {
        Drop(*client, QStringLiteral("dropped: %1 bytes of replies unread").arg(unread));
        return false;
    }
    return true;
}

void CommandListener::AdvanceAll()
{
    std::vector<int> ids;
    for (const auto& [id, client] : fClients)
        ids.push_back(id);
    for (const int id : ids)
        Advance(id);
}

bool CommandListener::Carry(Client& client, Entry& entry)
{
    const PanelCommand command = ParsePanelCommand(entry.Line);
    if (!command.Problem.isEmpty()) {
        Answer(client, ErrorLine(ClientError::PanelCommand, command.Problem));
        return true;
    }
    switch (command.What) {
    case PanelCommand::Kind::Lock:
        if (fOptions.ReadOnly) {
            Answer(client, ErrorLine(ClientError::ReadOnly));
            return true;
        }
        if (fLockHolder == 0 || fLockHolder == client.Id) {
            TakeLock(client);
            Answer(client, CommandReply("LOCK", "OK max-ms=" + QByteArray::number(fOptions.MaxLockMs)));
            return true;
        }
        if (entry.WaitMs < 0)
            entry.WaitMs = command.Milliseconds.value_or(client.WaitMs);
        if (NowMs() - entry.FrontMs >= entry.WaitMs) {
            Answer(client, ErrorLine(ClientError::Locked));
            return true;
        }
        return false; // the sweep and every release look again
    case PanelCommand::Kind::Unlock:
        if (fLockHolder != client.Id) {
            Answer(client, ErrorLine(ClientError::NotLocked));
            return true;
        }
        Answer(client, CommandReply("UNLOCK", "OK"));
        ReleaseLock(QStringLiteral("given back"));
        return true;
    case PanelCommand::Kind::Wait:
        client.WaitMs = command.Milliseconds.value_or(fOptions.WaitMs);
        Answer(client, CommandReply("WAIT", QByteArray::number(client.WaitMs)));
        return true;
    case PanelCommand::Kind::Status:
        Answer(client, StatusLine(client));
        return true;
    case PanelCommand::Kind::Help:
        Answer(client, CommandReply("HELP", "&LOCK [ms], &UNLOCK, &WAIT ms, &DROP, &STATUS?, &CHANGES?, &HELP?"));
        return true;
    case PanelCommand::Kind::Changes:
        Answer(client, ChangesLine(client, command.Since));
        return true;
    case PanelCommand::Kind::Drop:
    case PanelCommand::Kind::Unknown:
        break;
    }
    Answer(client, ErrorLine(ClientError::PanelCommand, QStringLiteral("unknown panel command")));
    return true;
}

QByteArray CommandListener::StatusLine(const Client& client) const
{
    int waiting = 0;
    for (const auto& [id, other] : fClients)
        waiting += other->Waiting;
    QByteArray lock = "none";
    if (fLockHolder == client.Id)
        lock = "yours";
    else if (fLockHolder != 0)
        lock = "client-" + QByteArray::number(fLockHolder);
    // The &STATUS line itself is still counted as waiting while it is answered.
    return CommandReply("STATUS", "listening=" + EndpointsText().remove(QLatin1Char(' ')).toLatin1() +
                                      " clients=" + QByteArray::number(qsizetype(fClients.size())) + " you=client-" +
                                      QByteArray::number(client.Id) + " lock=" + lock +
                                      " waiting=" + QByteArray::number(waiting - 1) +
                                      " yours=" + QByteArray::number(client.Waiting - 1) +
                                      " lines=" + QByteArray::number(client.Lines) +
                                      " read-only=" + (fOptions.ReadOnly ? "yes" : "no") + PortFields());
}

QByteArray CommandListener::PortFields() const
{
    // The device comes last and takes the rest of the line: a path may hold blanks.
    const ListenerHost::GeneratorPort port = fHost != nullptr ? fHost->Generator() : ListenerHost::GeneratorPort();
    if (port.Name.isEmpty())
        return QByteArray();
    return " port=" + port.Name.toUtf8() + " baud=" + QByteArray::number(port.Baud) + " device=" + port.Device.toUtf8();
}

void CommandListener::NoteAccepted(const QByteArray& line, int origin)
{
    // A line that only asks changed nothing a follower must read again.
    if (QueriesOnly(line))
        return;
    fChanges.push_back({++fChangeCount, origin, line});
    while (fChanges.size() > kKeptChanges)
        fChanges.pop_front();
}

QByteArray CommandListener::ChangesLine(const Client& client, std::optional<quint64> since) const
{
    const QByteArray now = QByteArray::number(fChangeCount);
    if (!since.has_value() || *since == fChangeCount)
        return CommandReply("CHANGES", now);
    // A number this panel never gave (it was restarted since), or lines it
    // no longer keeps: the client reads everything.
    const quint64 seen = *since;
    if (seen > fChangeCount || fChanges.empty() || fChanges.front().Number > seen + 1)
        return CommandReply("CHANGES", now + " ALL");
    QByteArray joined;
    for (const Change& change : fChanges) {
        if (change.Number <= seen || change.Origin == client.Id)
            continue;
        if (!joined.isEmpty())
            joined += ';';
        joined += change.Line;
        if (joined.size() > kLongestChangesReply)
            return CommandReply("CHANGES", now + " ALL");
    }
    return CommandReply("CHANGES", joined.isEmpty() ? now : now + ' ' + joined);
}

void CommandListener::TakeLock(Client& client)
{
    if (fLockHolder == client.Id)
        return;
    fLockHolder = client.Id;
    fLockSinceMs = NowMs();
    LogLine(QStringLiteral("client %1 %2 holds the generator").arg(client.Id).arg(client.Peer));
    emit Changed();
}

void CommandListener::ReleaseLock(const QString& why)
{
    if (fLockHolder == 0)
        return;
    LogLine(QStringLiteral("client %1 gives up the generator: ").arg(fLockHolder) + why);
    fLockHolder = 0;
    emit Changed();
    AdvanceAll();
}

void CommandListener::Drop(Client& client, const QString& why)
{
    Remove(client.Id, why);
}

void CommandListener::Close(Client& client, const QByteArray& farewell, const QString& why)
{
    // The line is handed to the system before the socket closes; what the
    // client sent and nobody read is taken first, as unread bytes would turn
    // the close into a reset that can lose the line. A peer gone meanwhile
    // removes the client during the flush, so nothing of it is used after.
    const int id = client.Id;
    QTcpSocket* socket = client.Socket;
    socket->readAll();
    socket->write(farewell);
    socket->flush();
    if (Find(id) == nullptr)
        return;
    socket->disconnectFromHost();
    Remove(id, why);
}

bool CommandListener::DropClient(int id)
{
    Client* client = Find(id);
    if (client == nullptr)
        return false;
    Close(*client, ErrorLine(ClientError::ByOperator), QStringLiteral("dropped by the operator"));
    return true;
}

bool CommandListener::BreakLock()
{
    Client* holder = Find(fLockHolder);
    if (holder == nullptr)
        return false;
    TakeLockFrom(*holder, QStringLiteral("the operator broke it"));
    return true;
}

void CommandListener::TakeLockFrom(Client& holder, const QString& why)
{
    // Lines the holder queued counting on the lock are not sent without it:
    // each is told, and so is the next one when none waits.
    int told = 0;
    for (auto it = holder.Queue.begin(); it != holder.Queue.end(); ++it) {
        const bool inFlight = holder.InFlight && it == holder.Queue.begin();
        if (it->What != Entry::Kind::Generator || inFlight)
            continue;
        --holder.Waiting;
        it->What = Entry::Kind::Reply;
        it->Line = ErrorLine(ClientError::LockLost, why);
        holder.ReplyBytes += it->Line.size();
        ++told;
    }
    holder.LockLost = told == 0 ? why : QString();
    const int id = holder.Id;
    ReleaseLock(why);
    Advance(id);
}

void CommandListener::AnswerInFlight(ClientError error)
{
    if (fInFlight == 0 || fInFlightAnswered)
        return;
    fInFlightAnswered = true;
    Client* client = Find(fInFlight);
    if (client == nullptr || !client->InFlight || client->Queue.empty())
        return;
    client->InFlight = false;
    Answer(*client, ErrorLine(error));
    Advance(client->Id);
}

void CommandListener::Remove(int id, const QString& why)
{
    const auto found = fClients.find(id);
    if (found == fClients.end())
        return;
    std::unique_ptr<Client> client = std::move(found->second);
    fClients.erase(found);
    QObject::disconnect(client->Socket, nullptr, this, nullptr);
    if (client->Socket->state() == QAbstractSocket::ClosingState) {
        // Closing after its last line; a peer that never takes it is cut.
        QTcpSocket* socket = client->Socket;
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        QTimer::singleShot(kCloseGraceMs, socket, [socket] {
            socket->abort();
            socket->deleteLater();
        });
    } else {
        client->Socket->abort();
        client->Socket->deleteLater();
    }
    LogLine(QStringLiteral("client %1 %2 %3 after %4 lines").arg(id).arg(client->Peer, why).arg(client->Lines));
    if (fLockHolder == id)
        ReleaseLock(QStringLiteral("its connection ended"));
    emit Changed();
}

bool CommandListener::MayGo(const Client& client) const
{
    return !client.InFlight && !client.Queue.empty() && client.Queue.front().What == Entry::Kind::Generator &&
           (fLockHolder == 0 || fLockHolder == client.Id);
}

int CommandListener::TurnsWaiting()
{
    if (fInFlight != 0 || (fHost != nullptr && (fHost->PanelBusy() || fHost->OperatorAsked())))
        return 0;
    // A round offers a turn to every client the lock lets through, once there
    // is a line at all; TakeLine ends it early when nobody has one.
    fServedThisRound.clear();
    int turns = 0;
    bool any = false;
    for (const auto& [id, client] : fClients) {
        if (fLockHolder == 0 || fLockHolder == id)
            ++turns;
        any = any || MayGo(*client);
    }
    return any ? turns : 0;
}

bool CommandListener::TakeLine(QByteArray& line)
{
    if (fClients.empty() || fInFlight != 0)
        return false;
    // Round robin: the first client after the one served last that has a line.
    auto it = fClients.upper_bound(fLastServed);
    for (std::size_t looked = 0; looked < fClients.size(); ++looked, ++it) {
        if (it == fClients.end())
            it = fClients.begin();
        Client& client = *it->second;
        if (!MayGo(client) || fServedThisRound.count(client.Id) != 0)
            continue;
        fServedThisRound.insert(client.Id);
        client.InFlight = true;
        fInFlight = client.Id;
        fInFlightAnswered = false;
        fInFlightLine = client.Queue.front().Line;
        fLastServed = client.Id;
        line = fInFlightLine;
        LogLine(QStringLiteral("client %1 %2: ").arg(client.Id).arg(client.Peer) + QString::fromLatin1(line));
        return true;
    }
    return false;
}

void CommandListener::LineDone(const QString& reply, ReplyStatus status)
{
    const int id = fInFlight;
    const QByteArray line = fInFlightLine;
    const bool answered = fInFlightAnswered;
    fInFlight = 0;
    fInFlightAnswered = false;
    fInFlightLine.clear();
    QByteArray answer;
    switch (status) {
    case ReplyStatus::Answered:
    case ReplyStatus::Unconverted:
        answer = reply.toLatin1() + '\n';
        break;
    case ReplyStatus::NoReply:
        answer = ErrorLine(ClientError::NoReply);
        break;
    case ReplyStatus::NotSent:
        answer = ErrorLine(ClientError::NotSent);
        break;
    }
    if (Client* client = Find(id); client != nullptr && !answered && !client->Queue.empty()) {
        client->InFlight = false;
        Answer(*client, answer);
        if (Advance(id))
            ReadIfRoom(id);
    } else if (client != nullptr) {
        ReadIfRoom(id);
    }
    // The generator took it whether or not the client is still there.
    if (status == ReplyStatus::Answered && !reply.startsWith(QLatin1Char('?'))) {
        NoteAccepted(line, id);
        if (fHost != nullptr)
            fHost->LineAccepted(line);
    }
}

void CommandListener::Sweep()
{
    const qint64 now = NowMs();
    const bool busy = fHost != nullptr && fHost->PanelBusy();
    if (!busy)
        fBusySinceMs = -1;
    else if (fBusySinceMs < 0)
        fBusySinceMs = now;

    const bool asked = fHost != nullptr && fHost->OperatorAsked();

    if (Client* holder = Find(fLockHolder); holder != nullptr && holder->Queue.empty() && !holder->InFlight &&
                                            now - std::max(holder->LastLineMs, fLockSinceMs) >= fOptions.LockIdleMs)
        ReleaseLock(QStringLiteral("idle for %1 ms").arg(fOptions.LockIdleMs));
    if (Client* holder = Find(fLockHolder); holder != nullptr && now - fLockSinceMs >= fOptions.MaxLockMs)
        TakeLockFrom(*holder, QStringLiteral("held for its maximum of %1 ms").arg(fOptions.MaxLockMs));

    std::vector<int> ids;
    for (const auto& [id, client] : fClients)
        ids.push_back(id);
    for (const int id : ids) {
        if (Client* client = Find(id); client != nullptr && client->Queue.empty() && !client->InFlight &&
                                       now - client->LastCompleteMs >= fOptions.IdleMs) {
            Close(*client, ErrorLine(ClientError::Idle, QString::number(fOptions.IdleMs / 1000)),
                  QStringLiteral("closed: no line for %1 ms").arg(fOptions.IdleMs));
            continue;
        }
        for (;;) {
            Client* client = Find(id);
            if (client == nullptr || client->InFlight || client->Queue.empty())
                break;
            Entry& front = client->Queue.front();
            if (front.What == Entry::Kind::Panel) {
                Advance(id); // a &LOCK that waits looks at its time
                break;
            }
            if (front.What != Entry::Kind::Generator)
                break;
            if (asked)
                Answer(*client, ErrorLine(ClientError::Operator));
            else if (fLockHolder != 0 && fLockHolder != id &&
                     now - std::max(front.SinceMs, fLockSinceMs) >= client->WaitMs)
                Answer(*client, ErrorLine(ClientError::Locked));
            else if (busy && now - std::max(front.SinceMs, fBusySinceMs) >= fOptions.BusyWaitMs)
                Answer(*client, ErrorLine(ClientError::Busy));
            else
                break;
            if (!Advance(id))
                break;
        }
        ReadIfRoom(id);
    }
}
