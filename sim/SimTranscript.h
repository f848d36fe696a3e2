#pragma once

#include <cstdio>
#include <string>

// The record of every line the simulator received, one per line:
// "<monotonic ms with 3 decimals>\t<line speed in baud>\t<line>", where the
// line is written without its line end and every byte below 0x20, from 0x7F
// on, and the backslash are written as \xNN. Each line is flushed at once.
class TSimTranscript {
public:
    TSimTranscript() = default;
    ~TSimTranscript();
    TSimTranscript(const TSimTranscript&) = delete;
    TSimTranscript& operator=(const TSimTranscript&) = delete;

    bool Open(const std::string& path);
    bool IsOpen() const { return FFile != nullptr; }
    void Record(double monotonicMs, int lineSpeed, const std::string& line);

    static std::string Escape(const std::string& line);

private:
    std::FILE* FFile = nullptr;
};
