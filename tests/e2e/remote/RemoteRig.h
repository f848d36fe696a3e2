#pragma once

// A real serial device server between the tests and pulsegen-sim: ser2net
// (Debian package ser2net) bridges the simulator's pseudo-terminal to a TCP
// port on loopback, with a configuration file of the test's own. And a bare
// loopback listener for what ser2net cannot be made to do. Header-only.

#include "QtPrinters.h"
#include "SimPeer.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

#include <cmath>
#include <memory>
#include <stdexcept>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

// A loopback socket of the test's own: bound (and listening, when asked) on
// 127.0.0.1 at a port the system chose; closed with the object.
class LoopbackSocket {
public:
    explicit LoopbackSocket(bool listening, int backlog = 8)
    {
        fFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        if (fFd < 0 || ::bind(fFd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
            ::getsockname(fFd, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
            (listening && ::listen(fFd, backlog) != 0))
            throw std::runtime_error("no loopback socket");
        fPort = ntohs(address.sin_port);
    }
    ~LoopbackSocket() { Close(); }
    LoopbackSocket(const LoopbackSocket&) = delete;
    LoopbackSocket& operator=(const LoopbackSocket&) = delete;

    quint16 Port() const { return fPort; }
    int Fd() const { return fFd; }
    QString Endpoint() const { return QStringLiteral("tcp://127.0.0.1:") + QString::number(fPort); }
    void Close()
    {
        if (fFd >= 0)
            ::close(fFd);
        fFd = -1;
    }

    // The next connection waiting to be accepted; -1 after `timeoutMs`.
    int Accept(int timeoutMs = 5000) const
    {
        QDeadlineTimer deadline(timeoutMs);
        while (!deadline.hasExpired()) {
            const int peer = ::accept4(fFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
            if (peer >= 0)
                return peer;
            QThread::msleep(5);
        }
        return -1;
    }

private:
    int fFd = -1;
    quint16 fPort = 0;
};

// A port on 127.0.0.1 that nothing listens at, as far as anyone can tell:
// the system gave it out just now and it was given back at once.
inline quint16 FreeLoopbackPort()
{
    const LoopbackSocket socket(false);
    return socket.Port();
}

// True while something listens at 127.0.0.1:port, read from the kernel's
// table so that asking opens no connection (a connection would make ser2net
// open the device).
inline bool ListeningAt(quint16 port)
{
    QFile table(QStringLiteral("/proc/net/tcp"));
    if (!table.open(QIODevice::ReadOnly))
        return false;
    const QByteArray local = "0100007F:" + QByteArray::number(port, 16).toUpper().rightJustified(4, '0');
    // The table's size reads as 0, so it is read to its end, not up to its size.
    for (const QByteArray& row : table.readAll().split('\n')) {
        const QList<QByteArray> fields = row.simplified().split(' ');
        // "sl local_address rem_address st ...": 0A is LISTEN.
        if (fields.size() > 3 && fields.at(1) == local && fields.at(3) == "0A")
            return true;
    }
    return false;
}

// ser2net 4 serving one device at one loopback port. The configuration names
// the device's line settings (115200n81, no modem lines) and lets a new
// client push out an old one, as a panel that reconnects needs. With
// Rfc2217 the clients speak telnet with the COM port option and set the line
// themselves; the line starts at `baud`.
class Ser2net {
public:
    enum class Accepter { Tcp, Rfc2217 };

    Ser2net(const QString& device, quint16 port = FreeLoopbackPort(), Accepter accepter = Accepter::Tcp,
            int baud = 115200)
        : fDevice(device), fPort(port), fAccepter(accepter)
    {
        fConfig = fDir.filePath(QStringLiteral("ser2net.yaml"));
        QFile file(fConfig);
        if (!file.open(QIODevice::WriteOnly))
            throw std::runtime_error("cannot write the ser2net configuration");
        file.write(QStringLiteral("connection: &con0\n"
                                  "  accepter: %1tcp,127.0.0.1,%2\n"
                                  "  connector: serialdev,%3,%4n81,local\n"
                                  "  options:\n"
                                  "    kickolduser: true\n"
                                  // Each reply passed on at once: ser2net
                                  // otherwise holds bytes back a little.
                                  "    chardelay: false\n")
                       .arg(accepter == Accepter::Rfc2217 ? QStringLiteral("telnet(rfc2217),") : QString())
                       .arg(fPort)
                       .arg(fDevice)
                       .arg(baud)
                       .toLocal8Bit());
    }
    ~Ser2net() { Stop(); }
    Ser2net(const Ser2net&) = delete;
    Ser2net& operator=(const Ser2net&) = delete;

    static QString Program()
    {
        return QStandardPaths::findExecutable(QStringLiteral("ser2net"), {"/usr/sbin", "/usr/bin"});
    }

    // Starts the server and waits until it listens; false when it does not
    // within five seconds.
    bool Start()
    {
        // -n: stay in the foreground; -u: no UUCP lock files in /var/lock;
        // -P: a pid file of this test's own instead of the system's.
        fProcess.setProgram(Program());
        fProcess.setArguments({QStringLiteral("-n"), QStringLiteral("-u"), QStringLiteral("-P"),
                               fDir.filePath(QStringLiteral("ser2net.pid")), QStringLiteral("-c"), fConfig});
        fProcess.setProcessChannelMode(QProcess::MergedChannels);
        fProcess.start();
        if (!fProcess.waitForStarted(5000))
            return false;
        QDeadlineTimer deadline(5000);
        while (!ListeningAt(fPort)) {
            if (deadline.hasExpired() || fProcess.state() == QProcess::NotRunning)
                return false;
            QThread::msleep(10);
        }
        return true;
    }

    // Ends the server as a service stop does (SIGTERM): its connections close.
    void Stop()
    {
        if (fProcess.state() == QProcess::NotRunning)
            return;
        fProcess.terminate();
        if (!fProcess.waitForFinished(5000)) {
            fProcess.kill();
            fProcess.waitForFinished(5000);
        }
    }

    QString Endpoint() const
    {
        return (fAccepter == Accepter::Rfc2217 ? QStringLiteral("rfc2217://") : QStringLiteral("tcp://")) +
               QStringLiteral("127.0.0.1:") + QString::number(fPort);
    }
    quint16 Port() const { return fPort; }
    QString Output() { return QString::fromLocal8Bit(fProcess.readAll()); }

private:
    QTemporaryDir fDir;
    QString fDevice;
    quint16 fPort = 0;
    Accepter fAccepter = Accepter::Tcp;
    QString fConfig;
    QProcess fProcess;
};

// Where a settings line (":PULS0:TRIG:MODE DIS", as the reading writes it)
// and the simulator's dump ("PULS0:TRIG:MOD DIS") disagree. The dump names
// each header part in its short form, so a part matches where one is the
// other's beginning; numbers match by value, words by text. Every setting of
// the dump must be in the lines. Empty when they agree.
inline QStringList DifferencesFromDump(const QStringList& lines, const QMap<QString, QString>& dump)
{
    auto sameHeader = [](const QString& a, const QString& b) {
        const QStringList pa = a.split(QLatin1Char(':'));
        const QStringList pb = b.split(QLatin1Char(':'));
        if (pa.size() != pb.size())
            return false;
        for (qsizetype i = 0; i < pa.size(); ++i) {
            if (!pa.at(i).startsWith(pb.at(i)) && !pb.at(i).startsWith(pa.at(i)))
                return false;
            // "PULS1" and "PULS12" must not match: a channel's digits are whole.
            if (pa.at(i).back().isDigit() != pb.at(i).back().isDigit() ||
                (pa.at(i).back().isDigit() && pa.at(i) != pb.at(i)))
                return false;
        }
        return true;
    };
    QStringList differences;
    QStringList matched;
    for (const QString& line : lines) {
        if (line.startsWith(QLatin1String("//")) || line.trimmed().isEmpty())
            continue;
        const qsizetype blank = line.indexOf(QLatin1Char(' '));
        const QString header = line.mid(1, blank - 1);
        const QString value = line.mid(blank + 1);
        QString key;
        for (auto it = dump.cbegin(); it != dump.cend(); ++it) {
            if (sameHeader(header, it.key()))
                key = it.key();
        }
        if (key.isEmpty()) {
            differences.append(line + QStringLiteral(": not in the dump"));
            continue;
        }
        matched.append(key);
        const QString dumped = dump.value(key);
        bool numberA = false;
        bool numberB = false;
        const double a = value.toDouble(&numberA);
        const double b = dumped.toDouble(&numberB);
        const bool same = numberA && numberB ? std::abs(a - b) <= 1e-9 * std::max(1.0, std::abs(b)) : value == dumped;
        if (!same)
            differences.append(line + QStringLiteral(": the dump has ") + dumped);
    }
    for (auto it = dump.cbegin(); it != dump.cend(); ++it) {
        if (!matched.contains(it.key()))
            differences.append(it.key() + QStringLiteral(": not read"));
    }
    return differences;
}
