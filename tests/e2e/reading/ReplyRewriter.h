#pragma once

// A man in the middle between the panel and a pulsegen-sim: the panel opens
// this pseudo-terminal, every line goes on to the simulator unchanged (so the
// simulator's transcript stays the record of the wire) and every reply comes
// back unchanged, except the replies to the queries named in the table, which
// are replaced. This is how a test gets a reply that no real state of the
// simulator produces (a pulse mode "XYZ", a count above the panel's limit).

#include "RawPty.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <termios.h>
#include <thread>
#include <unistd.h>

class ReplyRewriter {
public:
    // `simDevice`: the simulator's pseudo-terminal; `replies`: query line
    // (with its "?", without the line end) → reply text to send instead.
    ReplyRewriter(const QString& simDevice, QHash<QByteArray, QByteArray> replies) : fReplies(std::move(replies))
    {
        fSim = ::open(simDevice.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (fSim < 0)
            throw std::runtime_error("cannot open the simulator's device");
        termios t{};
        ::tcgetattr(fSim, &t);
        ::cfmakeraw(&t);
        ::cfsetispeed(&t, B115200);
        ::cfsetospeed(&t, B115200);
        ::tcsetattr(fSim, TCSANOW, &t);
        fMaster = ::dup(fPty.Master());
        fThread = std::thread([this] { Run(); });
    }

    ~ReplyRewriter()
    {
        fStop = true;
        fThread.join();
        ::close(fSim);
        ::close(fMaster);
    }

    ReplyRewriter(const ReplyRewriter&) = delete;
    ReplyRewriter& operator=(const ReplyRewriter&) = delete;

    const QString& Device() const { return fPty.Device(); }

private:
    // Waits (bounded) for bytes on `fd` and appends them.
    bool ReadSome(int fd, QByteArray& into, int timeoutMs)
    {
        pollfd p{fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, timeoutMs);
        if (ready > 0 && (p.revents & POLLIN) == 0) {
            // No one has the other side open (a hang-up): wait instead of spinning.
            ::usleep(20000);
            return false;
        }
        if (ready <= 0)
            return false;
        char buffer[512];
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0)
            return false;
        into.append(buffer, n);
        return true;
    }

    static void WriteAll(int fd, const QByteArray& bytes)
    {
        qsizetype done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
            if (n > 0) {
                done += n;
            } else if (n < 0 && errno == EAGAIN) {
                pollfd p{fd, POLLOUT, 0};
                ::poll(&p, 1, 100);
            } else {
                return;
            }
        }
    }

    void Run()
    {
        QByteArray fromPanel;
        while (!fStop) {
            ReadSome(fMaster, fromPanel, 50);
            qsizetype end;
            while ((end = fromPanel.indexOf('\n')) >= 0) {
                QByteArray line = fromPanel.left(end);
                fromPanel.remove(0, end + 1);
                if (line.endsWith('\r'))
                    line.chop(1);
                WriteAll(fSim, line + "\r\n");
                // One reply line per line, ending in CR; 2 s is far beyond the
                // simulator's answer time.
                QByteArray reply;
                for (int waited = 0; !reply.contains('\r') && waited < 40 && !fStop; ++waited)
                    ReadSome(fSim, reply, 50);
                const auto replaced = fReplies.constFind(line);
                if (replaced != fReplies.constEnd())
                    reply = *replaced + '\r';
                WriteAll(fMaster, reply);
            }
        }
    }

    RawPty fPty;
    QHash<QByteArray, QByteArray> fReplies;
    int fSim = -1;
    int fMaster = -1;
    std::atomic<bool> fStop{false};
    std::thread fThread;
};
