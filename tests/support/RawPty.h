#pragma once

// A bare pseudo-terminal pair whose master side the test drives byte by byte,
// for checks of the exact bytes on the wire. Header-only.

#include <QByteArray>
#include <QElapsedTimer>
#include <QString>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <unistd.h>

class RawPty {
public:
    RawPty()
    {
        fMaster = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (fMaster < 0 || ::grantpt(fMaster) != 0 || ::unlockpt(fMaster) != 0)
            throw std::runtime_error("no pseudo-terminal");
        fSlave = QString::fromLocal8Bit(::ptsname(fMaster));
    }
    ~RawPty() { CloseMaster(); }
    RawPty(const RawPty&) = delete;
    RawPty& operator=(const RawPty&) = delete;

    const QString& Device() const { return fSlave; }

    void CloseMaster()
    {
        if (fMaster >= 0)
            ::close(fMaster);
        fMaster = -1;
    }

    // Writes everything (the slave's queue is drained by the reader).
    void Send(const QByteArray& bytes)
    {
        qsizetype done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::write(fMaster, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
            if (n > 0) {
                done += n;
            } else if (n < 0 && errno == EAGAIN) {
                pollfd p{fMaster, POLLOUT, 0};
                ::poll(&p, 1, 100);
            } else {
                return;
            }
        }
    }

    // Collects what the panel wrote until `count` bytes are there or the
    // deadline passes.
    QByteArray Receive(qsizetype count, int timeoutMs = 5000)
    {
        QByteArray bytes;
        QElapsedTimer clock;
        clock.start();
        while (bytes.size() < count && clock.elapsed() < timeoutMs) {
            pollfd p{fMaster, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0)
                continue;
            char buffer[4096];
            const ssize_t n = ::read(fMaster, buffer, sizeof buffer);
            if (n > 0)
                bytes.append(buffer, n);
        }
        return bytes;
    }

    int Master() const { return fMaster; }

private:
    int fMaster = -1;
    QString fSlave;
};
