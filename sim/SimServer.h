#pragma once

#include "SimInstrument.h"
#include "SimOptions.h"
#include "SimPty.h"
#include "SimTranscript.h"

#include <chrono>
#include <deque>
#include <map>
#include <optional>
#include <string>

// The event loop: reads command lines from the pseudo-terminal and control
// lines from standard input, and sends replies when they are due, with the
// faults that are switched on. It waits in poll() and never spins.
class TSimServer {
public:
    using TClock = std::chrono::steady_clock;

    TSimServer(const TSimOptions& options, TSimInstrument& instrument, TSimPty& pty, TSimTranscript& transcript);

    // Runs until "quit" or until a byte arrives on stopFd (the signal pipe).
    void Run(int stopFd);

private:
    struct TPiece {
        TClock::time_point Due;
        std::string Bytes;
    };

    void ReadDevice(TClock::time_point now);
    void OnLine(const std::string& line, TClock::time_point now);
    void Answer(const std::string& reply, TClock::time_point now);
    // Counts a received line towards the faults that start after N lines.
    void CountLine(TClock::time_point now);
    bool Silenced(TClock::time_point now) const;
    void QueueReply(const std::string& bytes, TClock::time_point now);
    // Sends what the pseudo-terminal takes now of the paced bytes (a long
    // reply, a flood): they are written as the panel reads, never dropped.
    void SendPaced();
    bool PacedPending() const { return FPacedAt < FPaced.size() || FFloodRemaining > 0; }
    void SendDue(TClock::time_point now);
    void ReadControl(TClock::time_point now);
    void OnControl(const std::string& line, TClock::time_point now);
    std::string Dump(TClock::time_point now) const;
    void EndSilentAfter();
    void EndGarbageAfter();
    void Vanish();
    void VanishWhenDelivered(TClock::time_point now);
    int PollTimeoutMs(TClock::time_point now) const;
    static void Print(const std::string& text);

    const TSimOptions& FOptions;
    TSimInstrument& FInstrument;
    TSimPty& FPty;
    TSimTranscript& FTranscript;

    std::string FLine;
    bool FAfterCr = false; // an LF right after a CR belongs to the same line end
    long long FLinesReceived = 0;
    std::deque<TPiece> FOutput;

    int FDelayMs;
    bool FSilent;
    bool FGarbage;
    int FSplitBytes;
    int FSplitGapMs;
    int FLateMs;                // for the next reply only; 0: none
    long long FVanishRemaining; // lines until the device disappears; 0: never
    bool FVanishPending = false;
    // A hang-up discards what the panel has not read yet, so the last reply
    // gets until this time to be taken before the device goes.
    std::optional<TClock::time_point> FVanishDeadline;
    TClock::time_point FLastWrite{};

    long long FSilentAfterRemaining; // lines still answered before the silence; 0: none coming
    int FSilentAfterMs;              // length of that silence; 0: for good
    bool FSilencedForGood = false;
    std::optional<TClock::time_point> FSilencedUntil; // a glitch: replies resume then

    long long FGarbageAfterRemaining; // lines still answered before FGarbageText replaces the replies
    std::string FGarbageText;
    bool FGarbageTextOn = false;

    bool FVanishMid = false; // the next reply is cut in the middle, then the device goes
    bool FCut = false;       // that reply is out: nothing more is answered

    bool FWrongSpeedGarbled;    // lines at another line speed are answered as noise
    long long FGarbledSent = 0; // replies sent that way

    int FBaud;          // the only line speed answered
    bool FNoCr = false; // replies without their CR
    // Lines answered with a text of the test's instead of the generator's
    // reply, by the line trimmed and in upper case.
    std::map<std::string, std::string> FAnswers;
    std::optional<std::string> FNextRaw; // the next reply: exactly these bytes
    long long FNextLongBytes = 0;        // the next reply: this many digits and CR
    std::string FPaced;
    std::size_t FPacedAt = 0;
    long long FFloodRemaining = 0; // bytes of a flood without line end still to send

    bool FControlOpen = true;
    std::string FControlLine;
    bool FQuit = false;
};
