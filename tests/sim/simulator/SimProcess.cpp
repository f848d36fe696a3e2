/*
 * Runs the simulator as a child process with its stdin and stdout on pipes and talks to it line by
 * line. The constructor forks and execs it, then reads its first output line as the device path.
 * Control and Dump write a request line and read the answers through ReadLine, which keeps unread
 * bytes in FBuffer so that lines split across reads, or arriving together, are handed out one at a
 * time. Terminate and the destructor send SIGTERM, fall back to SIGKILL, and reap the child.
 */
#include "SimProcess.h"

#include <csignal>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Polls every 10 ms until the child is reaped or the timeout passes. It returns the exit code, or
// 128 plus the signal number when the child was killed by a signal, or -1 on timeout, leaving the
// child unreaped.
int WaitExit(pid_t pid, std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        usleep(10000);
    }
    return -1;
}

} // namespace

TSimProcess::TSimProcess(const std::vector<std::string>& arguments)
{
    int in[2];
    int out[2];
    // If either pipe fails, no child is started, so FPid stays -1 and Path() is empty.
    if (pipe(in) != 0 || pipe(out) != 0)
        return;
    FPid = fork();
    if (FPid == 0) {
        // In the child only stdin and stdout stay open on the pipes, so when the parent closes
        // FControl the child reads end of file.
        dup2(in[0], STDIN_FILENO);
        dup2(out[1], STDOUT_FILENO);
        close(in[0]);
        close(in[1]);
        close(out[0]);
        close(out[1]);
        std::vector<char*> argv;
        std::string program = PULSEGEN_SIM_PATH;
        argv.push_back(program.data());
        // execv takes non-const char*, so the arguments are copied into strings the child owns;
        // argv[0] is the program path and the list ends with nullptr.
        std::vector<std::string> copies = arguments;
        for (std::string& a : copies)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        // Reached only if execv fails; the parent's first ReadLine then sees end of file.
        _exit(127);
    }
    close(in[0]);
    close(out[1]);
    FControl = in[1];
    FOutput = out[0];
    FPath = ReadLine(std::chrono::seconds(10)).value_or("");
}

TSimProcess::~TSimProcess()
{
    // SIGKILL follows only when the child was still running 10 s after SIGTERM.
    if (FPid > 0 && Terminate() < 0) {
        kill(FPid, SIGKILL);
        WaitExit(FPid, std::chrono::seconds(5));
    }
    CloseControl();
    if (FOutput >= 0)
        close(FOutput);
}

std::optional<std::string> TSimProcess::ReadLine(std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (true) {
        // Lines already buffered are returned before reading again, so one read that brought
        // several lines serves several calls.
        const std::size_t end = FBuffer.find('\n');
        if (end != std::string::npos) {
            std::string line = FBuffer.substr(0, end);
            FBuffer.erase(0, end + 1);
            return line;
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || FOutput < 0)
            return std::nullopt;
        pollfd fd{FOutput, POLLIN, 0};
        // A poll timeout or interruption loops back to recheck the remaining time.
        if (poll(&fd, 1, static_cast<int>(left.count())) <= 0)
            continue;
        char chunk[4096];
        const ssize_t got = read(FOutput, chunk, sizeof chunk);
        if (got <= 0)
            return std::nullopt;
        FBuffer.append(chunk, static_cast<std::size_t>(got));
    }
}

std::string TSimProcess::Control(const std::string& line)
{
    const std::string text = line + "\n";
    if (FControl < 0 || write(FControl, text.data(), text.size()) != static_cast<ssize_t>(text.size()))
        return "not sent";
    return ReadLine(std::chrono::seconds(10)).value_or("no answer");
}

std::map<std::string, std::string> TSimProcess::Dump()
{
    std::map<std::string, std::string> state;
    const std::string text = "dump\n";
    if (FControl < 0 || write(FControl, text.data(), text.size()) != static_cast<ssize_t>(text.size()))
        return state;
    // Reads "name value" lines until "end". A line without a space maps its name to "", a repeated
    // name keeps its last value, and a timeout returns what was read so far.
    while (const auto line = ReadLine(std::chrono::seconds(10))) {
        if (*line == "end")
            break;
        const std::size_t blank = line->find(' ');
        state[line->substr(0, blank)] = blank == std::string::npos ? "" : line->substr(blank + 1);
    }
    return state;
}

void TSimProcess::CloseControl()
{
    if (FControl >= 0)
        close(FControl);
    FControl = -1;
}

int TSimProcess::Terminate()
{
    if (FPid <= 0)
        return -1;
    kill(FPid, SIGTERM);
    const int status = WaitExit(FPid, std::chrono::seconds(10));
    // FPid is cleared only once the child is reaped, so after a failed Terminate the destructor
    // still kills it.
    if (status >= 0)
        FPid = -1;
    return status;
}
