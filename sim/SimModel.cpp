/*
 * Derives a model's family, channel count and value limits from its model text, each by its own
 * static rule. The results are kept for the simulator to query.
 */
#include "SimModel.h"

#include <array>
#include <utility>

// The initialiser list reads FModel and then FFamily after setting them. This works because the
// members are declared in that order.
TSimModel::TSimModel(std::string model)
    : FModel(std::move(model)), FFamily(FamilyOf(FModel)), FChannelCount(ChannelCountOf(FModel)),
      FRanges(RangesOf(FFamily))
{}

bool TSimModel::UsesDashIdentity() const
{
    return FModel == "M412+" || FModel == "M414+" || FModel == "M418+";
}

TSimFamily TSimModel::FamilyOf(const std::string& model)
{
    // First substring that matches decides, in this order.
    const std::array<std::pair<const char*, TSimFamily>, 6> rules{{{"M42", TSimFamily::M42},
                                                                   {"M43", TSimFamily::M43},
                                                                   {"M32", TSimFamily::M32},
                                                                   {"V12", TSimFamily::V12},
                                                                   {"M41", TSimFamily::M41},
                                                                   {"V11", TSimFamily::V11}}};
    // Example: "M428" matches M42. "M412+" contains no M42, M43, M32 or V12 and so matches M41.
    // Text containing none of the six gives None.
    for (const auto& [part, family] : rules) {
        if (model.find(part) != std::string::npos)
            return family;
    }
    return TSimFamily::None;
}

int TSimModel::ChannelCountOf(const std::string& model)
{
    const std::array<const char*, 5> two{"M422", "M322", "V12-2", "M412+", "V11-2"};
    const std::array<const char*, 6> four{"M424", "M324", "M434", "V12-4", "M414+", "V11-4"};
    // Comparison is exact, not by substring: "M424" gives 4, but "M424B", like any unlisted text,
    // falls through to 8.
    for (const char* m : two) {
        if (model == m)
            return 2;
    }
    for (const char* m : four) {
        if (model == m)
            return 4;
    }
    return 8;
}

TSimRanges TSimModel::RangesOf(TSimFamily family)
{
    // Fields follow TSimRanges order: period min and max, delay min and max, width min and max,
    // then count max.
    switch (family) {
    case TSimFamily::M43:
        return {100e-9, 5000, -999.99999999975, 999.99999999975, 10e-9, 999.99999999975, 1000000};
    case TSimFamily::M32:
    case TSimFamily::M41:
        return {200e-9, 5000, -999.999999999, 1000, 10e-9, 1000, 1000000};
    case TSimFamily::V12:
        return {50e-9, 1000, -1000, 1000, 5e-9, 1000, 10000000};
    case TSimFamily::M42:
    case TSimFamily::V11:
    case TSimFamily::None:
        break;
    }
    // A model outside the table is treated like the M42 line.
    return {50e-9, 5000, -999.99999999975, 999.99999999975, 10e-9, 999.99999999975, 9999999};
}

const char* TSimModel::FamilyName(TSimFamily family)
{
    switch (family) {
    case TSimFamily::M42:
        return "M42";
    case TSimFamily::M43:
        return "M43";
    case TSimFamily::M32:
        return "M32";
    case TSimFamily::V12:
        return "V12";
    case TSimFamily::M41:
        return "M41";
    case TSimFamily::V11:
        return "V11";
    case TSimFamily::None:
        break;
    }
    return "None";
}
