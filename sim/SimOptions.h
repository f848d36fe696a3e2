#pragma once

#include <optional>
#include <string>
#include <vector>

// Everything the command line can set.
struct TSimOptions {
    std::string Model = "M428";
    std::string Brand = "LK";
    std::string Serial = "1234";
    std::string Firmware = "1.2.3";
    std::string Fpga = "4.5.6";
    std::optional<std::string> Idn;
    std::string OutputType = "AT20";
    bool BareClock = false;
    int Baud = 115200;
    std::string Link;
    std::string Transcript;
    int ReplyDelayMs = 0;
    bool Silent = false;
    bool Garbage = false;
    int SplitBytes = 0;
    int SplitGapMs = 0;
    int LateMs = 0;
    long long VanishAfter = 0;  // 0: never
    long long SilentAfter = 0;  // lines still answered before the silence; 0: none
    int SilentAfterMs = 0;      // how long that silence lasts; 0: for good
    long long GarbageAfter = 0; // lines still answered before GarbageText replaces the replies; 0: none
    std::string GarbageText;
    bool WrongSpeedGarbled = false; // lines at another line speed are answered with what that speed makes of the reply
    bool Help = false;
    bool Version = false;

    // Reads the arguments (without the program name). Empty result means
    // success; otherwise the text says what is wrong.
    std::string Parse(const std::vector<std::string>& arguments);

    static std::string HelpText();
};
