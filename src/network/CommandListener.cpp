#include "network/CommandListener.h"

#include "link/CommLog.h"
#include "link/LinkFlags.h"

#include <QTcpServer>
#include <QTcpSocket>

#include <algorithm>

namespace {

constexpr int kSweepMs = 50;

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
    if (!allow.isEmpty()) {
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
    LogLine(QStringLiteral("listening on ") + EndpointsText() + QStringLiteral(", clients from ") +
            fOptions.Allow.Text() + (fOptions.ReadOnly ? QStringLiteral(", queries only") : QString()));
    fSweepTimer.start();
    emit Changed();
    return true;
}

void CommandListener::Close()
{
    if (fServers.empty() && fClients.empty())
        return;
    std::vector<int> ids;
    for (const auto& [id, client] : fClients)
        ids.push_back(id);
    for (const int id : ids)
        Remove(id, QStringLiteral("listening ended"));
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
    const QByteArray bytes = client->Socket->readAll();
    for (const ClientLine& line : client->Splitter.Feed(bytes))
        Take(*client, line);
    Advance(id);
}

void CommandListener::Take(Client& client, const ClientLine& line)
{
    if (line.TooLong) {
        ++client.Lines;
        PushReply(client, ErrorLine(ClientError::TooLong, QString::number(fOptions.MaxLine)));
        return;
    }
    const QByteArray text = Trimmed(line.Text);
    // An empty line asks nothing and is answered with nothing.
    if (text.isEmpty())
        return;
    ++client.Lines;
    client.LastLineMs = NowMs();
    if (HasControlCharacters(text)) {
        PushReply(client, ErrorLine(ClientError::BadLine));
        return;
    }
    if (IsPanelCommand(text)) {
        const PanelCommand command = ParsePanelCommand(text);
        if (command.What == PanelCommand::Kind::Drop && command.Problem.isEmpty()) {
            // At once, not in turn: the lines it drops are the ones before it.
            int dropped = 0;
            for (auto it = client.Queue.begin(); it != client.Queue.end();) {
                const bool inFlight = client.InFlight && it == client.Queue.begin();
                if (it->What == Entry::Kind::Reply || inFlight) {
                    ++it;
                    continue;
                }
                const bool front = it == client.Queue.begin();
                it = client.Queue.erase(it);
                --client.Waiting;
                ++dropped;
                if (front && it != client.Queue.end())
                    it->FrontMs = NowMs();
            }
            PushReply(client, CommandReply("DROP", QByteArray::number(dropped)));
            return;
        }
    } else if (fOptions.ReadOnly && !text.contains('?')) {
        PushReply(client, ErrorLine(ClientError::ReadOnly));
        return;
    }
    if (client.Waiting >= fOptions.MaxQueued) {
        PushReply(client, ErrorLine(ClientError::QueueFull, QString::number(fOptions.MaxQueued)));
        return;
    }
    Entry entry;
    entry.What = IsPanelCommand(text) ? Entry::Kind::Panel : Entry::Kind::Generator;
    entry.Line = text;
    Push(client, entry);
    if (entry.What == Entry::Kind::Generator)
        emit LinesWaiting();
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
            // next exchange's pause, which sleeps.
            client->Socket->write(front.Line);
            client->Socket->flush();
            PopFront(*client);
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
            Answer(client, CommandReply("LOCK", "OK"));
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
        Answer(client, CommandReply("HELP", "&LOCK [ms], &UNLOCK, &WAIT ms, &DROP, &STATUS?, &HELP?"));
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
                                      " read-only=" + (fOptions.ReadOnly ? "yes" : "no"));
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

void CommandListener::Remove(int id, const QString& why)
{
    const auto found = fClients.find(id);
    if (found == fClients.end())
        return;
    std::unique_ptr<Client> client = std::move(found->second);
    fClients.erase(found);
    QObject::disconnect(client->Socket, nullptr, this, nullptr);
    client->Socket->abort();
    client->Socket->deleteLater();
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
    if (fInFlight != 0 || (fHost != nullptr && fHost->PanelBusy()))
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
    fInFlight = 0;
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
    if (Client* client = Find(id); client != nullptr && !client->Queue.empty()) {
        client->InFlight = false;
        Answer(*client, answer);
        Advance(id);
    }
    // The generator took it whether or not the client is still there.
    if (status == ReplyStatus::Answered && !reply.startsWith(QLatin1Char('?')) && fHost != nullptr)
        fHost->LineAccepted(line);
}

void CommandListener::Sweep()
{
    const qint64 now = NowMs();
    const bool busy = fHost != nullptr && fHost->PanelBusy();
    if (!busy)
        fBusySinceMs = -1;
    else if (fBusySinceMs < 0)
        fBusySinceMs = now;

    if (Client* holder = Find(fLockHolder); holder != nullptr && holder->Queue.empty() && !holder->InFlight &&
                                            now - std::max(holder->LastLineMs, fLockSinceMs) >= fOptions.LockIdleMs)
        ReleaseLock(QStringLiteral("idle for %1 ms").arg(fOptions.LockIdleMs));

    std::vector<int> ids;
    for (const auto& [id, client] : fClients)
        ids.push_back(id);
    for (const int id : ids) {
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
            if (fLockHolder != 0 && fLockHolder != id && now - std::max(front.SinceMs, fLockSinceMs) >= client->WaitMs)
                Answer(*client, ErrorLine(ClientError::Locked));
            else if (busy && now - std::max(front.SinceMs, fBusySinceMs) >= fOptions.BusyWaitMs)
                Answer(*client, ErrorLine(ClientError::Busy));
            else
                break;
            if (!Advance(id))
                break;
        }
    }
}
