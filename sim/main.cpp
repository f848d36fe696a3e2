/*
 * Starts the simulated generator. It parses the options, turns stop signals into pipe bytes, and
 * opens the transcript. It then creates the pseudo-terminal and its optional link, and builds the
 * instrument. Finally it prints the device path and runs the server until it quits or a stop
 * signal arrives.
 */
#include "SimInstrument.h"
#include "SimOptions.h"
#include "SimPty.h"
#include "SimServer.h"
#include "SimTranscript.h"

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Write end of the pipe that turns SIGTERM and SIGINT into an event of the loop.
int StopPipeWrite = -1;

// A signal handler may only do async-signal-safe work, so it writes one byte for the loop to poll.
// A failed write is ignored: on the full non-blocking pipe, bytes already waiting still wake the
// loop.
extern "C" void OnStopSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = write(StopPipeWrite, &byte, 1);
}

bool InstallStopSignals(int& readEnd)
{
    int fds[2];
    if (pipe(fds) != 0)
        return false;
    // Non-blocking ends keep the handler from ever stalling inside a signal. Close-on-exec keeps
    // the pipe out of any program started later.
    for (int fd : fds) {
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
        fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
    readEnd = fds[0];
    StopPipeWrite = fds[1];
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    // A reader of standard output that went away must not end the generator.
    std::signal(SIGPIPE, SIG_IGN);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    TSimOptions options;
    // argv + 1 skips the program name.
    const std::string error = options.Parse(std::vector<std::string>(argv + 1, argv + argc));
    if (!error.empty()) {
        std::fprintf(stderr, "pulsegen-sim: %s\nTry 'pulsegen-sim --help'.\n", error.c_str());
        // Exit status 2 marks a usage error, apart from status 1 for a failure while setting up.
        return 2;
    }
    if (options.Help) {
        std::fputs(TSimOptions::HelpText().c_str(), stdout);
        return 0;
    }
    if (options.Version) {
        std::printf("pulsegen-sim %s\n", PULSEGEN_SIM_VERSION);
        return 0;
    }

    int stopRead = -1;
    if (!InstallStopSignals(stopRead)) {
        std::perror("pulsegen-sim: pipe");
        return 1;
    }
    TSimTranscript transcript;
    if (!options.Transcript.empty() && !transcript.Open(options.Transcript)) {
        std::fprintf(stderr, "pulsegen-sim: cannot write the transcript %s\n", options.Transcript.c_str());
        return 1;
    }
    TSimPty pty;
    if (!pty.Create(options.Baud) || (!options.Link.empty() && !pty.MakeLink(options.Link))) {
        std::fprintf(stderr, "pulsegen-sim: %s\n", pty.Error().c_str());
        return 1;
    }
    TSimIdentity identity;
    identity.Brand = options.Brand;
    identity.Serial = options.Serial;
    identity.Firmware = options.Firmware;
    identity.Fpga = options.Fpga;
    identity.RawReply = options.Idn;
    TSimInstrument instrument(TSimModel(options.Model), identity, options.OutputType, options.BareClock);

    // The path is printed and flushed before the loop starts. Standard output to a pipe is
    // block-buffered, so without the flush the reader would not learn where to connect.
    std::printf("%s\n", pty.SlavePath().c_str());
    std::fflush(stdout);

    TSimServer server(options, instrument, pty, transcript);
    server.Run(stopRead);
    pty.Vanish();
    return 0;
}
