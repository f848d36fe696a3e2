#pragma once

// The panel window against pulsegen-sim with its network face listening on an
// ephemeral loopback port, and plain TCP clients that read their replies with
// bounded waits. Everything runs in the test's thread: while a client waits,
// the event loop runs, and with it the listener, the task pump and the poll.

#include "WindowRig.h"

#include "network/CommandListener.h"
#include "ui/NetworkFace.h"

#include <QElapsedTimer>
#include <QTcpSocket>

class NetClient {
public:
    explicit NetClient(quint16 port, const QHostAddress& to = QHostAddress(QHostAddress::LocalHost),
                       const QHostAddress& from = QHostAddress())
    {
        if (!from.isNull())
            Socket.bind(from);
        Socket.connectToHost(to, port);
        WindowRig::WaitFor(
            [this] {
                return Socket.state() == QAbstractSocket::ConnectedState ||
                       Socket.state() == QAbstractSocket::UnconnectedState;
            },
            5000);
    }

    bool Connected() const { return Socket.state() == QAbstractSocket::ConnectedState; }

    void Send(const QByteArray& bytes)
    {
        Socket.write(bytes);
        Socket.flush();
    }

    // One reply line without its LF; a null array when none came in time.
    QByteArray ReadLine(int timeoutMs = 10000)
    {
        if (!WindowRig::WaitFor([this] { return Socket.canReadLine(); }, timeoutMs))
            return QByteArray();
        QByteArray line = Socket.readLine();
        line.chop(1);
        return line;
    }

    // Sends the line and waits for its reply.
    QByteArray Ask(const QByteArray& line, int timeoutMs = 10000)
    {
        Send(line + '\n');
        return ReadLine(timeoutMs);
    }

    // The server closed the connection (or it never opened).
    bool WaitClosed(int timeoutMs = 5000)
    {
        return WindowRig::WaitFor([this] { return Socket.state() == QAbstractSocket::UnconnectedState; }, timeoutMs);
    }

    QTcpSocket Socket;
};

class NetworkRig {
public:
    explicit NetworkRig(const QString& model = QStringLiteral("M428"), const QStringList& simOptions = {})
        : Rig(model, simOptions)
    {}

    // The window started and read, the face attached and listening on
    // 127.0.0.1 with a port the system chose.
    bool Start(ListenOptions options = ListenOptions())
    {
        if (!Rig.Start())
            return false;
        if (Log != nullptr) {
            Rig.Link().Log.SetWriter([this](const QString& line) { Log->append(line); });
            Rig.Link().Flags.LoggingEnabled = true;
        }
        Rig.RunLaunchReading();
        if (options.Where.Addresses.isEmpty())
            options.Where = *ParseListenAddresses(QStringLiteral("127.0.0.1:0"));
        Face = TNetworkFace::Attach(Rig.Form, options);
        return Face != nullptr && Face->StartListening();
    }

    quint16 Port() const { return Face->Listener.Port(); }

    // The lines the generator received since the rig's mark, without the
    // status poll's, which come whenever its second is up.
    QStringList Wire() const
    {
        QStringList lines = Rig.SinceMark();
        lines.removeAll(QStringLiteral(":PULS0:STAT?"));
        return lines;
    }

    WindowRig Rig;
    TNetworkFace* Face = nullptr;
    // Where the communication log's lines go, when set before Start(); it
    // must outlive the rig, as the window may still log while it closes.
    QStringList* Log = nullptr;
};
