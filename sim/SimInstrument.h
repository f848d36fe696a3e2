#pragma once

#include "SimCommand.h"
#include "SimModel.h"
#include "SimSetting.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// The identity the simulator reports.
struct TSimIdentity {
    std::string Brand = "LK";
    std::string Serial = "1234";
    std::string Firmware = "1.2.3";
    std::string Fpga = "4.5.6";
    std::optional<std::string> RawReply; // replaces the formatted reply when set
};

// The generator itself: its settings per model family, its memory bins, its
// run state and shot counter, and the interpreter of one command line.
class TSimInstrument {
public:
    using TClock = std::chrono::steady_clock;

    static constexpr int BinCount = 12;

    TSimInstrument(TSimModel model, TSimIdentity identity, std::string outputType, bool bareClockReply);

    // Executes one received line and returns the reply without its line end:
    // the value of a query, "ok" for an accepted set command, "?1" for an
    // unknown command, "?2" for a missing, malformed or out-of-range value.
    // A line of commands joined by ";" gets their replies joined by ";", up to
    // and including the first error reply; the commands after it are not run.
    std::string Execute(const std::string& line, TClock::time_point now);

    // Front-panel actions.
    void Run(TClock::time_point now);
    void Stop(TClock::time_point now);
    void SetShotCount(std::uint64_t count, TClock::time_point now);

    bool Running() const { return FRunning; }
    std::uint64_t ShotCount(TClock::time_point now) const;
    std::string IdentityReply() const;
    const TSimModel& Model() const { return FModel; }

    // Every setting as (canonical header, value as a query would reply it), in table order.
    std::vector<std::pair<std::string, std::string>> Settings() const;

private:
    std::string ExecuteCommand(const std::string& text, TClock::time_point now);
    std::string ExecuteSpecial(const TSimCommand& command, TClock::time_point now, bool& handled);
    std::string ExecuteSetting(const TSimCommand& command);
    std::optional<std::string> Accept(const TSimSetting& setting, const std::string& argument) const;
    int Find(const std::string& header) const;
    std::string Value(const std::string& header) const;
    bool CounterGrowing() const;
    double Period() const;
    void Fold(TClock::time_point now);
    void BuildTables();
    void AddSystemSettings();
    void AddTriggerSettings();
    void AddClockSettings();
    void AddChannelSettings(int channel);
    bool HasCounter() const { return FModel.Family() != TSimFamily::M41; }

    TSimModel FModel;
    TSimIdentity FIdentity;
    std::string FOutputType;
    bool FBareClockReply;
    std::vector<TSimSetting> FSettings;
    std::vector<std::string> FValues;
    std::vector<std::vector<std::string>> FBins; // index 0 holds the defaults
    bool FRunning = false;
    std::uint64_t FCountBase = 0;
    TClock::time_point FAnchor{}; // time from which the pulses since FCountBase are counted
};
