#include "platform/SerialDevice.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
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
    {50, B50},
    {75, B75},
    {110, B110},
    {134, B134},
    {150, B150},
    {200, B200},
    {300, B300},
    {600, B600},
    {1200, B1200},
    {1800, B1800},
    {2400, B2400},
    {4800, B4800},
    {9600, B9600},
    {19200, B19200},
    {38400, B38400},
    {57600, B57600},
    {115200, B115200},
    {230400, B230400},
    {460800, B460800},
    {500000, B500000},
    {576000, B576000},
    {921600, B921600},
    {1000000, B1000000},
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

} // namespace

struct SerialDevice::Impl {
    int fd = -1;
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
        pollfd p{fd, POLLIN, 0};
        const int n = ::poll(&p, 1, 0);
        if (n > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
            HangUp();
            return false;
        }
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
    if (path.isEmpty()) {
        d->lastError = QStringLiteral("no device");
        return false;
    }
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
    // A synchronous write: wait for room in the output queue, within a bound
    // so a stalled line cannot hang the window.
    QElapsedTimer clock;
    clock.start();
    qint64 written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(d->fd, bytes.constData() + written, static_cast<size_t>(bytes.size() - written));
        if (n > 0) {
            written += n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN) {
            if (errno == EIO)
                d->HangUp();
            else
                d->lastError = ErrnoText("write");
            break;
        }
        const qint64 left = 5000 - clock.elapsed();
        if (left <= 0)
            break;
        pollfd p{d->fd, POLLOUT, 0};
        if (::poll(&p, 1, static_cast<int>(left)) > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
            d->HangUp();
            break;
        }
    }
    return written;
}

void SerialDevice::Purge()
{
    if (d->fd >= 0)
        ::tcflush(d->fd, TCIOFLUSH);
}

bool SerialDevice::WaitForReadable(qint64 timeoutMs)
{
    // A device that hung up brings nothing more, however long one waits.
    if (d->hungUp)
        return false;
    if (d->fd < 0) {
        // Nothing to watch: just let the time pass, as a silent line would.
        if (timeoutMs > 0)
            ::usleep(static_cast<useconds_t>(timeoutMs * 1000));
        return false;
    }
    pollfd p{d->fd, POLLIN, 0};
    const int n = ::poll(&p, 1, static_cast<int>(qBound(qint64(0), timeoutMs, qint64(1) << 30)));
    if (n > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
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
