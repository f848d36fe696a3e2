#pragma once

#include <string>

// The model families the generator line is built in; every family-dependent
// command form of the simulator keys on this.
enum class TSimFamily { None, M42, M43, M32, V12, M41, V11 };

// Limits of the timing values and counts one family accepts.
struct TSimRanges {
    double PeriodMin = 0;
    double PeriodMax = 0;
    double DelayMin = 0;
    double DelayMax = 0;
    double WidthMin = 0;
    double WidthMax = 0;
    long long CountMax = 0; // burst, duty-cycle and wait counts, system and channels
};

// What the simulator derives from the model text it was told to be.
class TSimModel {
public:
    explicit TSimModel(std::string model);

    const std::string& Model() const { return FModel; }
    TSimFamily Family() const { return FFamily; }
    int ChannelCount() const { return FChannelCount; }
    const TSimRanges& Ranges() const { return FRanges; }
    // The three M41 models identify themselves in the dash form.
    bool UsesDashIdentity() const;

    static TSimFamily FamilyOf(const std::string& model);
    static int ChannelCountOf(const std::string& model);
    static TSimRanges RangesOf(TSimFamily family);
    static const char* FamilyName(TSimFamily family);

private:
    std::string FModel;
    TSimFamily FFamily;
    int FChannelCount;
    TSimRanges FRanges;
};
