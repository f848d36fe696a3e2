#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

// The panel's side of the line: a real termios client on the simulator's
// pseudo-terminal, in raw mode at a chosen line speed.
class TPtyClient {
public:
    TPtyClient(const std::string& path, int baud);
    ~TPtyClient();
    TPtyClient(const TPtyClient&) = delete;
    TPtyClient& operator=(const TPtyClient&) = delete;

    bool IsOpen() const { return FFd >= 0; }
    bool SetBaud(int baud);
    bool WriteBytes(const std::string& bytes);
    // Writes the line with CR LF.
    bool Send(const std::string& line) { return WriteBytes(line + "\r\n"); }
    // One reply up to its CR (the CR removed); nothing when none came in time.
    std::optional<std::string> ReadReply(std::chrono::milliseconds timeout = std::chrono::seconds(3));
    // The pieces in which the reply arrived (each read is one piece), up to the
    // piece that holds a CR.
    std::vector<std::string> ReadReplyPieces(std::chrono::milliseconds timeout);
    std::optional<std::string> Query(const std::string& line);
    // Every byte that arrives until none has come for `quiet` (bytes of a
    // reply without its CR, noise); stops early at a hang-up.
    std::string ReadUntilQuiet(std::chrono::milliseconds quiet);
    // True when the line reports a hang-up (the device went away) within the time.
    bool WaitHangup(std::chrono::milliseconds timeout);
    void Close();

private:
    int FFd = -1;
    std::string FPending; // bytes read after the end of the last reply
};
