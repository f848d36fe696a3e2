#pragma once

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

// A running pulsegen-sim with its control input and standard output on pipes.
class TSimProcess {
public:
    explicit TSimProcess(const std::vector<std::string>& arguments);
    ~TSimProcess();
    TSimProcess(const TSimProcess&) = delete;
    TSimProcess& operator=(const TSimProcess&) = delete;

    // The device path from the first output line; empty when it did not start.
    const std::string& Path() const { return FPath; }
    // Sends one control line and returns its answer line ("ok", "error ...").
    std::string Control(const std::string& line);
    // The "name value" lines of "dump".
    std::map<std::string, std::string> Dump();
    // Closes the control input (end of file).
    void CloseControl();
    // SIGTERM, then the exit status (-1 when it did not end in time).
    int Terminate();
    std::optional<std::string> ReadLine(std::chrono::milliseconds timeout);

private:
    pid_t FPid = -1;
    int FControl = -1;
    int FOutput = -1;
    std::string FBuffer;
    std::string FPath;
};
