/*
 * Creates and tears down the pseudo-terminal pair the simulator serves on. Create opens the
 * master, unlocks and opens the slave, sets the slave raw at a listed speed, makes the master
 * non-blocking and marks both ends close-on-exec. Any failing step records a message and calls
 * Vanish to close what was opened. MakeLink points an optional symbolic link at the slave.
 * LineSpeed and UnreadByPanel inspect the slave the panel uses, and Vanish, also run by the
 * destructor, removes the link and closes both ends.
 */
#include "SimPty.h"

#include <array>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>
#include <utility>

namespace {

// Baud numbers and their termios codes. The closing zero entry lets LineSpeed report a hang-up
// speed as 0, and IsSupportedBaud leaves it out.
const std::array<std::pair<int, speed_t>, 14> Speeds{{{300, B300},
                                                      {600, B600},
                                                      {1200, B1200},
                                                      {2400, B2400},
                                                      {4800, B4800},
                                                      {9600, B9600},
                                                      {19200, B19200},
                                                      {38400, B38400},
                                                      {57600, B57600},
                                                      {115200, B115200},
                                                      {230400, B230400},
                                                      {460800, B460800},
                                                      {921600, B921600},
                                                      {0, B0}}};

// Joins the failed call's name with the errno text, so it must run before anything else can change
// errno.
std::string SystemError(const char* what)
{
    return std::string(what) + ": " + std::strerror(errno);
}

} // namespace

TSimPty::~TSimPty()
{
    Vanish();
}

bool TSimPty::IsSupportedBaud(int baud)
{
    for (const auto& [number, code] : Speeds) {
        if (number == baud && baud > 0)
            return true;
    }
    return false;
}

bool TSimPty::Create(int baud)
{
    FMaster = posix_openpt(O_RDWR | O_NOCTTY);
    if (FMaster < 0) {
        FError = SystemError("posix_openpt");
        return false;
    }
    if (grantpt(FMaster) != 0 || unlockpt(FMaster) != 0) {
        FError = SystemError("grantpt/unlockpt");
        Vanish();
        return false;
    }
    const char* name = ptsname(FMaster);
    if (name == nullptr) {
        FError = SystemError("ptsname");
        Vanish();
        return false;
    }
    FSlavePath = name;
    FSlave = open(FSlavePath.c_str(), O_RDWR | O_NOCTTY);
    if (FSlave < 0) {
        FError = SystemError("open slave");
        Vanish();
        return false;
    }
    termios tio{};
    if (tcgetattr(FSlave, &tio) != 0) {
        FError = SystemError("tcgetattr");
        Vanish();
        return false;
    }
    // Raw: the bytes on both sides are exactly what was written.
    cfmakeraw(&tio);
    tio.c_cflag |= CLOCAL | CREAD;
    // A baud missing from the table sets no speed, leaving whatever the slave already had.
    for (const auto& [number, code] : Speeds) {
        if (number == baud) {
            cfsetispeed(&tio, code);
            cfsetospeed(&tio, code);
        }
    }
    if (tcsetattr(FSlave, TCSANOW, &tio) != 0) {
        FError = SystemError("tcsetattr");
        Vanish();
        return false;
    }
    const int flags = fcntl(FMaster, F_GETFL);
    // Non-blocking, so the server's reads and writes on the master return EAGAIN instead of
    // stalling when nothing is waiting or the queue is full.
    fcntl(FMaster, F_SETFL, flags | O_NONBLOCK);
    fcntl(FMaster, F_SETFD, FD_CLOEXEC);
    fcntl(FSlave, F_SETFD, FD_CLOEXEC);
    return true;
}

bool TSimPty::MakeLink(const std::string& path)
{
    struct stat info {};
    // A regular file or directory at the path is left alone; only an older symbolic link is
    // replaced, wherever it points.
    if (lstat(path.c_str(), &info) == 0) {
        if (!S_ISLNK(info.st_mode)) {
            FError = path + " exists and is not a symbolic link";
            return false;
        }
        unlink(path.c_str());
    }
    if (symlink(FSlavePath.c_str(), path.c_str()) != 0) {
        FError = SystemError(("symlink " + path).c_str());
        return false;
    }
    FLinkPath = path;
    return true;
}

int TSimPty::LineSpeed() const
{
    // The slave's own descriptor shows the line settings the panel made.
    if (FSlave < 0)
        return 0;
    termios tio{};
    if (tcgetattr(FSlave, &tio) != 0)
        return 0;
    // Only the output speed is read; a code missing from the table gives 0.
    const speed_t code = cfgetospeed(&tio);
    for (const auto& [number, c] : Speeds) {
        if (c == code)
            return number;
    }
    return 0;
}

int TSimPty::UnreadByPanel() const
{
    int count = 0;
    // FIONREAD on the slave counts the bytes waiting in its input queue; a failure or a closed
    // slave reads as 0.
    if (FSlave < 0 || ioctl(FSlave, FIONREAD, &count) != 0)
        return 0;
    return count;
}

void TSimPty::RemoveLink()
{
    if (FLinkPath.empty())
        return;
    // Only our own link goes; someone may have replaced it meanwhile.
    char target[PATH_MAX];
    // readlink does not terminate the text, so the returned length bounds the comparison.
    const ssize_t length = readlink(FLinkPath.c_str(), target, sizeof target - 1);
    if (length >= 0 && std::string(target, static_cast<std::size_t>(length)) == FSlavePath)
        unlink(FLinkPath.c_str());
    FLinkPath.clear();
}

void TSimPty::Vanish()
{
    RemoveLink();
    if (FSlave >= 0)
        close(FSlave);
    if (FMaster >= 0)
        close(FMaster);
    // Resetting to -1 means a later call, such as the destructor's after an earlier Vanish, closes
    // nothing twice.
    FSlave = -1;
    FMaster = -1;
}
