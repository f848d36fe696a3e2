#include "platform/SerialDevice.h"

#include "platform/ComPortTelnet.h"
#include "platform/Endpoint.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>

namespace platform {

namespace {

// The rates termios names; one table for setting a rate and for telling
// which rates can be set.
struct LineSpeed {
    qint32 Baud;
    speed_t Speed;
};

constexpr LineSpeed kLineSpeeds[] = {
    {50, B50},         {75, B75},         {110, B110},       {134, B134},       {150, B150},         {200, B200},
    {300, B300},       {600, B600},       {1200, B1200},     {1800, B1800},     {2400, B2400},       {4800, B4800},
    {9600, B9600},     {19200, B19200},   {38400, B38400},   {57600, B57600},   {115200, B115200},   {230400, B230400},
    {460800, B460800}, {500000, B500000}, {576000, B576000}, {921600, B921600}, {1000000, B1000000},
};

speed_t SpeedOf(qint32 baud)
{
    for (const LineSpeed& line : kLineSpeeds) {
        if (line.Baud == baud)
            return line.Speed;
    }
    return B0;
}

QString ErrnoText(const char* what)
{
    return QString::fromLatin1(what) + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno));
}

// The serial number of the USB device a character device belongs to: the
// first "serial" beside an "idVendor" on the way up from its sysfs node.
QString UsbSerialOf(dev_t device)
{
    const QString node = QStringLiteral("/sys/dev/char/%1:%2").arg(major(device)).arg(minor(device));
    QString dir = QFileInfo(node).canonicalFilePath();
    for (int level = 0; level < 8 && dir.size() > 1; ++level) {
        if (QFileInfo::exists(dir + QStringLiteral("/idVendor"))) {
            QFile serial(dir + QStringLiteral("/serial"));
            if (!serial.open(QIODevice::ReadOnly))
                return QString();
            return QString::fromLatin1(serial.readAll()).trimmed();
        }
        dir = QFileInfo(dir).path();
    }
    return QString();
}

// The better of two reasons why no address of an endpoint took the
// connection: someone there refusing says more than a time-out, which says
// more than no route at all (a host name that resolves to an IPv6 address this
// machine cannot reach, beside the IPv4 address that refused).
int FailureRank(SerialOpenFailure failure)
{
    switch (failure) {
    case SerialOpenFailure::Refused:
        return 3;
    case SerialOpenFailure::TimedOut:
        return 2;
    case SerialOpenFailure::Unreachable:
        return 1;
    default:
        return 0;
    }
}

SerialOpenFailure ConnectFailureOf(int error)
{
    switch (error) {
    case ECONNREFUSED:
        return SerialOpenFailure::Refused;
    case ETIMEDOUT:
        return SerialOpenFailure::TimedOut;
    case ENETUNREACH:
    case EHOSTUNREACH:
    case ENETDOWN:
    case EHOSTDOWN:
    case EADDRNOTAVAIL:
    case EAFNOSUPPORT:
    // A firewall's refusal is no file permission the operator could mend.
    case EACCES:
    case EPERM:
        return SerialOpenFailure::Unreachable;
    default:
        return SerialOpenFailure::Other;
    }
}

// A connected, non-blocking TCP socket to `endpoint`, or -1 with the reason.
// Every address the name resolves to is tried in turn, all within one
// time-out.
int ConnectEndpoint(const NetworkEndpoint& endpoint, SerialOpenFailure& failure, QString& error)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICSERV | (endpoint.Host.contains(QLatin1Char(':')) ? AI_NUMERICHOST : 0);
    addrinfo* addresses = nullptr;
    const QByteArray host = endpoint.Host.toUtf8();
    const QByteArray service = QByteArray::number(endpoint.Port);
    const int resolved = ::getaddrinfo(host.constData(), service.constData(), &hints, &addresses);
    if (resolved != 0) {
        failure = resolved == EAI_NONAME || resolved == EAI_AGAIN || resolved == EAI_FAIL
#ifdef EAI_NODATA
                          || resolved == EAI_NODATA
#endif
                      ? SerialOpenFailure::NoSuchHost
                      : SerialOpenFailure::Other;
        error = QStringLiteral("resolve: ") + QString::fromLocal8Bit(::gai_strerror(resolved));
        return -1;
    }
    QElapsedTimer clock;
    clock.start();
    failure = SerialOpenFailure::Other;
    int connected = -1;
    for (addrinfo* address = addresses; address != nullptr && connected < 0; address = address->ai_next) {
        const int fd =
            ::socket(address->ai_family, address->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, address->ai_protocol);
        int result = fd < 0 ? errno : 0;
        if (fd >= 0 && ::connect(fd, address->ai_addr, address->ai_addrlen) != 0) {
            result = errno;
            if (result == EINPROGRESS || result == EINTR) {
                const qint64 left = SerialDevice::kConnectTimeoutMs - clock.elapsed();
                pollfd p{fd, POLLOUT, 0};
                int ready = 0;
                do {
                    ready = ::poll(&p, 1, static_cast<int>(qMax<qint64>(0, left)));
                } while (ready < 0 && errno == EINTR);
                socklen_t length = sizeof(result);
                if (ready <= 0)
                    result = ETIMEDOUT;
                else if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &result, &length) != 0)
                    result = errno;
            }
        }
        if (result == 0) {
            connected = fd;
            break;
        }
        const SerialOpenFailure kind = ConnectFailureOf(result);
        if (FailureRank(kind) >= FailureRank(failure)) {
            failure = kind;
            error = QStringLiteral("connect: ") + QString::fromLocal8Bit(std::strerror(result));
        }
        if (fd >= 0)
            ::close(fd);
        if (clock.elapsed() >= SerialDevice::kConnectTimeoutMs)
            break;
    }
    ::freeaddrinfo(addresses);
    if (connected < 0)
        return -1;
    // Each line of the exchange is one small write; waiting to gather more
    // would add up to 40 ms to every reply.
    int on = 1;
    ::setsockopt(connected, IPPROTO_TCP, TCP_NODELAY, &on, sizeof(on));
    // A server that vanished without a word (its cable pulled) leaves the
    // lines the panel keeps sending unacknowledged: after this long the
    // connection fails, and a hang-up is told, instead of a silence forever.
    unsigned int unacknowledgedMs = 10000;
    ::setsockopt(connected, IPPROTO_TCP, TCP_USER_TIMEOUT, &unacknowledgedMs, sizeof(unacknowledgedMs));
    return connected;
}

} // namespace

struct SerialDevice::Impl {
    int fd = -1;
    // The handle is a network connection, not a terminal.
    bool socket = false;
    // On an RFC 2217 connection: the telnet side, and the generator's bytes
    // already taken out of it. The kernel's count of waiting bytes includes
    // the server's commands, so the count is this inbox's.
    std::unique_ptr<ComPortTelnet> telnet;
    QByteArray inbox;
    bool hungUp = false;
    QString lastError;
    SerialOpenFailure openFailure = SerialOpenFailure::None;
    SerialDeviceIdentity identity;

    // Gives the handle back. The exclusive-use flag of the terminal belongs to
    // the device, not to our handle: left set, it would outlive this close
    // while anyone else (the generator's driver, a monitor) keeps the device
    // open, and then refuse our own next open to every user without
    // CAP_SYS_ADMIN.
    void Release()
    {
        if (fd < 0)
            return;
        if (!socket)
            ::ioctl(fd, TIOCNXCL);
        ::close(fd);
        fd = -1;
    }

    // The peer is gone: give the handle back so nobody polls a dead device.
    void HangUp()
    {
        Release();
        hungUp = true;
        lastError = QStringLiteral("device hung up");
    }

    // A zero-time poll that notices a hang-up before anyone reads.
    bool CheckAlive()
    {
        if (fd < 0)
            return false;
        if (telnet) {
            Pump();
            return fd >= 0;
        }
        pollfd p{fd, Watched(), 0};
        const int n = ::poll(&p, 1, 0);
        if (n > 0 && IsHangUp(p.revents)) {
            HangUp();
            return false;
        }
        return true;
    }

    // A terminal tells a vanished peer by POLLHUP; a connection the far side
    // closed only by POLLRDHUP, and it stays readable.
    short Watched() const { return socket ? short(POLLIN | POLLRDHUP) : short(POLLIN); }

    // The events of a poll that mean the peer is gone. The bytes a server sent
    // before it closed are still read first: the closed connection is a
    // hang-up once nothing of it is left to read.
    bool IsHangUp(short revents) const
    {
        if ((revents & (POLLHUP | POLLERR | POLLNVAL)) != 0)
            return true;
        if (!socket || (revents & POLLRDHUP) == 0)
            return false;
        int count = 0;
        return ::ioctl(fd, FIONREAD, &count) != 0 || count == 0;
    }

    // Sends all of `bytes` on the connection within `timeoutMs`.
    bool SendAll(const QByteArray& bytes, qint64 timeoutMs)
    {
        QElapsedTimer clock;
        clock.start();
        qint64 sent = 0;
        while (fd >= 0 && sent < bytes.size()) {
            const ssize_t n = ::send(fd, bytes.constData() + sent, size_t(bytes.size() - sent), MSG_NOSIGNAL);
            if (n > 0) {
                sent += n;
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 && errno != EAGAIN) {
                HangUp();
                return false;
            }
            const qint64 left = timeoutMs - clock.elapsed();
            pollfd p{fd, POLLOUT, 0};
            if (left <= 0 || ::poll(&p, 1, int(left)) <= 0)
                return false;
        }
        return sent == bytes.size();
    }

    // Takes what the server sent off the connection: its commands answered,
    // the generator's bytes into the inbox. A closed connection is a hang-up
    // at once; what it brought before stays in the inbox to be read.
    void Pump()
    {
        char buffer[4096];
        while (fd >= 0) {
            const ssize_t n = ::recv(fd, buffer, sizeof(buffer), MSG_DONTWAIT);
            if (n > 0) {
                QByteArray reply;
                telnet->Feed(QByteArray(buffer, n), inbox, reply);
                if (!reply.isEmpty())
                    SendAll(reply, 1000);
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK))
                HangUp();
            return;
        }
    }

    // Waits for the server until `done` holds, the connection closes or
    // `timeoutMs` passes.
    template <typename Done> bool AwaitServer(qint64 timeoutMs, Done done)
    {
        QElapsedTimer clock;
        clock.start();
        while (fd >= 0 && !done()) {
            const qint64 left = timeoutMs - clock.elapsed();
            if (left <= 0)
                return false;
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, int(left)) > 0)
                Pump();
        }
        return fd >= 0;
    }

    // The COM port option taken, and the line set through it: the rate the
    // server confirms is on the line before the first byte of data.
    bool OpenComPort(const SerialLineSettings& settings)
    {
        telnet = std::make_unique<ComPortTelnet>();
        if (!SendAll(ComPortTelnet::Offer(), 1000) ||
            !AwaitServer(1000, [this]() { return telnet->ComPortAccepted() || telnet->ComPortRefused(); }) ||
            telnet->ComPortRefused()) {
            lastError = QStringLiteral("the server does not let its line be set (no RFC 2217 there)");
            return false;
        }
        if (!SendAll(ComPortTelnet::LineSettings(settings), 1000))
            return false;
        // A server that does not confirm is not waited for beyond this.
        AwaitServer(1000, [this]() { return telnet->ConfirmedBaud() != 0; });
        return fd >= 0;
    }

    // The endpoint's connection in place of a terminal.
    bool OpenEndpoint(const QString& path, const SerialLineSettings& settings)
    {
        const EndpointParse parse = ParseEndpoint(path);
        if (!parse.Ok()) {
            openFailure = SerialOpenFailure::BadEndpoint;
            lastError = QStringLiteral("not a network endpoint: ") + path;
            return false;
        }
        const int connected = ConnectEndpoint(parse.Endpoint, openFailure, lastError);
        if (connected < 0)
            return false;
        fd = connected;
        socket = true;
        identity.Endpoint = parse.Endpoint.Text();
        if (parse.Endpoint.Scheme == NetworkEndpoint::Protocol::Rfc2217 && !OpenComPort(settings)) {
            Release();
            return false;
        }
        if (!CheckAlive())
            return false;
        openFailure = SerialOpenFailure::None;
        return true;
    }
};

SerialDevice::SerialDevice() : d(std::make_unique<Impl>()) {}

SerialDevice::~SerialDevice()
{
    Close();
}

bool SerialDevice::Open(const QString& path, const SerialLineSettings& settings)
{
    Close();
    d->hungUp = false;
    d->lastError.clear();
    d->openFailure = SerialOpenFailure::Other;
    d->identity = SerialDeviceIdentity{};
    d->socket = false;
    d->telnet.reset();
    d->inbox.clear();
    if (path.isEmpty()) {
        d->lastError = QStringLiteral("no device");
        return false;
    }
    if (platform::IsNetworkEndpoint(path))
        return d->OpenEndpoint(path, settings);
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        // EBUSY: another opener set the terminal's exclusive-use flag.
        d->openFailure = errno == EACCES || errno == EPERM                      ? SerialOpenFailure::PermissionDenied
                         : errno == EBUSY                                       ? SerialOpenFailure::InUse
                         : errno == ENOENT || errno == ENODEV || errno == ENXIO ? SerialOpenFailure::Missing
                                                                                : SerialOpenFailure::Other;
        d->lastError = ErrnoText("open");
        return false;
    }
    // Exclusive use: an advisory lock keeps a second program (or a second copy
    // of this one) off the device; TIOCEXCL keeps out unprivileged openers
    // while we hold it, and Release() clears it again.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK)
            d->openFailure = SerialOpenFailure::InUse;
        d->lastError = ErrnoText("lock");
        ::close(fd);
        return false;
    }
    termios tio{};
    if (::tcgetattr(fd, &tio) != 0) {
        d->lastError = ErrnoText("not a terminal");
        ::close(fd);
        return false;
    }
    ::ioctl(fd, TIOCEXCL);
    d->fd = fd;
    struct stat info {};
    if (::fstat(fd, &info) == 0) {
        d->identity.Device = static_cast<quint64>(info.st_rdev);
        d->identity.Inode = static_cast<quint64>(info.st_ino);
        d->identity.UsbSerial = UsbSerialOf(info.st_rdev);
    }
    if (!d->CheckAlive()) {
        d->lastError = QStringLiteral("device hung up");
        return false;
    }

    ::cfmakeraw(&tio);
    tio.c_cflag &= ~static_cast<tcflag_t>(CSIZE | CSTOPB | PARENB | PARODD | CRTSCTS | HUPCL);
    tio.c_cflag |= CS8 | CLOCAL | CREAD;
    // Parity is generated on output; checking it on input stays off.
    if (settings.Parity == SerialParity::Even)
        tio.c_cflag |= PARENB;
    else if (settings.Parity == SerialParity::Odd)
        tio.c_cflag |= PARENB | PARODD;
    tio.c_iflag &= ~static_cast<tcflag_t>(INPCK | IXON | IXOFF | IXANY);
    if (settings.FlowControl == SerialFlowControl::Hardware)
        tio.c_cflag |= CRTSCTS;
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    const speed_t speed = SpeedOf(settings.BaudRate);
    if (speed != B0) {
        ::cfsetispeed(&tio, speed);
        ::cfsetospeed(&tio, speed);
    }
    // Like the line settings on the generator's home platform, the outcome of
    // writing them is not looked at.
    ::tcsetattr(fd, TCSANOW, &tio);

    // Modem lines: a pseudo-terminal has none and refuses; that is expected.
    int lines = TIOCM_DTR;
    ::ioctl(fd, settings.Dtr ? TIOCMBIS : TIOCMBIC, &lines);
    if (settings.FlowControl != SerialFlowControl::Hardware) {
        lines = TIOCM_RTS;
        ::ioctl(fd, settings.Rts ? TIOCMBIS : TIOCMBIC, &lines);
    }
    d->openFailure = SerialOpenFailure::None;
    return true;
}

QList<qint32> SerialDevice::BaudRates()
{
    QList<qint32> rates;
    for (const LineSpeed& line : kLineSpeeds)
        rates.append(line.Baud);
    return rates;
}

void SerialDevice::Close()
{
    d->Release();
    d->telnet.reset();
    d->inbox.clear();
    d->hungUp = false;
}

bool SerialDevice::CheckAlive()
{
    return d->CheckAlive();
}

SerialDeviceIdentity SerialDevice::Identity() const
{
    return d->identity;
}

bool SerialDevice::IsOpen() const
{
    return d->fd >= 0;
}

bool SerialDevice::HungUp() const
{
    return d->hungUp;
}

QString SerialDevice::LastError() const
{
    return d->lastError;
}

SerialOpenFailure SerialDevice::OpenFailure() const
{
    return d->openFailure;
}

qint64 SerialDevice::BytesWaiting()
{
    if (d->telnet) {
        d->Pump();
        return d->inbox.size();
    }
    if (!d->CheckAlive())
        return 0;
    int count = 0;
    if (::ioctl(d->fd, FIONREAD, &count) != 0)
        return 0;
    return count;
}

QByteArray SerialDevice::ReadWaiting(qint64 maxBytes)
{
    QByteArray bytes;
    if (d->telnet && maxBytes > 0) {
        d->Pump();
        bytes = d->inbox.left(maxBytes);
        d->inbox.remove(0, bytes.size());
        return bytes;
    }
    if (d->fd < 0 || maxBytes <= 0)
        return bytes;
    bytes.resize(maxBytes);
    const ssize_t n = ::read(d->fd, bytes.data(), static_cast<size_t>(maxBytes));
    if (n > 0) {
        bytes.resize(n);
        return bytes;
    }
    bytes.clear();
    if (n == 0 || (errno != EAGAIN && errno != EINTR))
        d->HangUp();
    return bytes;
}

qint64 SerialDevice::Write(const QByteArray& bytes)
{
    if (d->fd < 0)
        return 0;
    // The telnet byte doubled costs nothing on the line: all or nothing
    // counts as the caller's bytes.
    if (d->telnet)
        return d->SendAll(ComPortTelnet::Escape(bytes), 5000) ? bytes.size() : 0;
    // A synchronous write: wait for room in the output queue, within a bound
    // so a stalled line cannot hang the window.
    QElapsedTimer clock;
    clock.start();
    qint64 written = 0;
    while (written < bytes.size()) {
        const char* from = bytes.constData() + written;
        const size_t size = static_cast<size_t>(bytes.size() - written);
        // A connection the far side closed must not end the program by SIGPIPE.
        const ssize_t n = d->socket ? ::send(d->fd, from, size, MSG_NOSIGNAL) : ::write(d->fd, from, size);
        if (n > 0) {
            written += n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN) {
            if (errno == EIO || errno == EPIPE || errno == ECONNRESET)
                d->HangUp();
            else
                d->lastError = ErrnoText("write");
            break;
        }
        const qint64 left = 5000 - clock.elapsed();
        if (left <= 0)
            break;
        pollfd p{d->fd, POLLOUT, 0};
        if (::poll(&p, 1, static_cast<int>(left)) > 0 && d->IsHangUp(p.revents)) {
            d->HangUp();
            break;
        }
    }
    return written;
}

void SerialDevice::Purge()
{
    if (d->telnet) {
        d->Pump();
        d->inbox.clear();
        return;
    }
    if (d->fd < 0)
        return;
    if (!d->socket) {
        ::tcflush(d->fd, TCIOFLUSH);
        return;
    }
    // What was sent is on its way and cannot be called back; what arrived
    // is read and dropped.
    char sink[4096];
    for (;;) {
        const ssize_t n = ::recv(d->fd, sink, sizeof(sink), MSG_DONTWAIT);
        if (n > 0)
            continue;
        if (n < 0 && errno == EINTR)
            continue;
        if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK))
            d->HangUp();
        break;
    }
}

bool SerialDevice::WaitForReadable(qint64 timeoutMs)
{
    if (d->telnet && !d->inbox.isEmpty())
        return true;
    // A device that hung up brings nothing more, however long one waits.
    if (d->hungUp)
        return false;
    if (d->fd < 0) {
        // Nothing to watch: just let the time pass, as a silent line would.
        if (timeoutMs > 0)
            ::usleep(static_cast<useconds_t>(timeoutMs * 1000));
        return false;
    }
    if (d->telnet) {
        // Readable may mean only the server's commands: waits on until the
        // generator's bytes are there.
        d->AwaitServer(qBound(qint64(0), timeoutMs, qint64(1) << 30), [this]() { return !d->inbox.isEmpty(); });
        return !d->inbox.isEmpty();
    }
    pollfd p{d->fd, d->Watched(), 0};
    const int n = ::poll(&p, 1, static_cast<int>(qBound(qint64(0), timeoutMs, qint64(1) << 30)));
    if (n > 0 && d->IsHangUp(p.revents)) {
        d->HangUp();
        return false;
    }
    return n > 0;
}

qintptr SerialDevice::NativeHandle() const
{
    return d->fd;
}

} // namespace platform
