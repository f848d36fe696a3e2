/*
 * Implements the client end of a pseudo-terminal line in raw mode. The constructor opens the path
 * and sets its speed, writes go straight to the descriptor, and every read waits with poll against
 * a deadline. ReadReply and ReadUntilQuiet share FPending, the bytes that came after the first CR
 * of an earlier read, and drain it before reading more. ReadReplyPieces reads straight from the
 * descriptor and neither uses nor fills FPending. After Close the descriptor is -1, so WriteBytes
 * fails and every reader returns at once.
 */
#include "PtyClient.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace {

// Any rate not listed, 115200 included, maps to B115200.
speed_t SpeedCode(int baud)
{
    switch (baud) {
    case 4800:
        return B4800;
    case 9600:
        return B9600;
    case 19200:
        return B19200;
    case 38400:
        return B38400;
    case 57600:
        return B57600;
    default:
        return B115200;
    }
}

} // namespace

TPtyClient::TPtyClient(const std::string& path, int baud)
{
    // Opened non-blocking so a read never waits; the readers wait with poll instead. O_NOCTTY
    // keeps the terminal from becoming the process's controlling terminal.
    FFd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (FFd >= 0 && !SetBaud(baud))
        Close();
    // Drops bytes already queued in either direction before the first line is sent.
    if (FFd >= 0)
        tcflush(FFd, TCIOFLUSH);
}

TPtyClient::~TPtyClient()
{
    Close();
}

void TPtyClient::Close()
{
    if (FFd >= 0)
        close(FFd);
    FFd = -1;
}

bool TPtyClient::SetBaud(int baud)
{
    termios tio{};
    if (tcgetattr(FFd, &tio) != 0)
        return false;
    // Raw mode turns off echo and line editing, so a CR arrives as a byte and is never turned into
    // a newline.
    cfmakeraw(&tio);
    tio.c_cflag |= CLOCAL | CREAD;
    cfsetispeed(&tio, SpeedCode(baud));
    cfsetospeed(&tio, SpeedCode(baud));
    return tcsetattr(FFd, TCSANOW, &tio) == 0;
}

bool TPtyClient::WriteBytes(const std::string& bytes)
{
    return FFd >= 0 && write(FFd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
}

std::vector<std::string> TPtyClient::ReadReplyPieces(std::chrono::milliseconds timeout)
{
    std::vector<std::string> pieces;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // Ends at the deadline, at end of file, at a read error other than EAGAIN or EINTR, or at the
    // first piece holding a CR; bytes after that CR stay in the returned piece.
    while (FFd >= 0) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            break;
        pollfd fd{FFd, POLLIN, 0};
        if (poll(&fd, 1, static_cast<int>(left.count())) <= 0 || (fd.revents & POLLIN) == 0)
            continue;
        char chunk[256];
        const ssize_t got = read(FFd, chunk, sizeof chunk);
        if (got < 0 && (errno == EAGAIN || errno == EINTR))
            continue;
        if (got <= 0)
            break;
        pieces.emplace_back(chunk, static_cast<std::size_t>(got));
        if (pieces.back().find('\r') != std::string::npos)
            break;
    }
    return pieces;
}

std::optional<std::string> TPtyClient::ReadReply(std::chrono::milliseconds timeout)
{
    // Reads only when FPending holds no whole reply. With "ok\rNORM\r" arriving in one read, this
    // call returns "ok" and the next returns "NORM" without reading again.
    if (FPending.find('\r') == std::string::npos) {
        for (const std::string& piece : ReadReplyPieces(timeout))
            FPending += piece;
    }
    const std::size_t end = FPending.find('\r');
    if (end == std::string::npos)
        return std::nullopt;
    std::string reply = FPending.substr(0, end);
    FPending.erase(0, end + 1);
    return reply;
}

std::optional<std::string> TPtyClient::Query(const std::string& line)
{
    if (!Send(line))
        return std::nullopt;
    return ReadReply();
}

bool TPtyClient::WaitHangup(std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // Waits in 100 ms steps; bytes that arrive meanwhile are read and dropped, and a read of 0
    // bytes or EIO also counts as a hang-up.
    while (FFd >= 0 && std::chrono::steady_clock::now() < deadline) {
        pollfd fd{FFd, POLLIN, 0};
        if (poll(&fd, 1, 100) <= 0)
            continue;
        if (fd.revents & (POLLHUP | POLLERR))
            return true;
        char chunk[256];
        const ssize_t got = read(FFd, chunk, sizeof chunk);
        if (got == 0 || (got < 0 && errno == EIO))
            return true;
    }
    return false;
}

std::string TPtyClient::ReadUntilQuiet(std::chrono::milliseconds quiet)
{
    // Leftover bytes from an earlier ReadReply come first, so none are lost.
    std::string bytes = FPending;
    FPending.clear();
    while (FFd >= 0) {
        pollfd fd{FFd, POLLIN, 0};
        if (poll(&fd, 1, static_cast<int>(quiet.count())) <= 0)
            break;
        char chunk[256];
        const ssize_t got = read(FFd, chunk, sizeof chunk);
        if (got < 0 && (errno == EAGAIN || errno == EINTR))
            continue;
        if (got <= 0)
            break;
        bytes.append(chunk, static_cast<std::size_t>(got));
    }
    return bytes;
}
