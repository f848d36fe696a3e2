// A generator whose model is not known (a port picked by hand, or nothing
// answered who it is) has no range table: its spin edits must then take every
// value as it is, not hold it between 0 and 0 or round it to whole seconds.
// The writes the window makes are applied to the spin edit's own model, and a
// value typed whole is read against what they leave, as the window reads it.

#include "model/ModelRanges.h"
#include "model/PlusSpinModel.h"
#include "model/ValueEntry.h"
#include "settings/WireFormat.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// The spin edits of the range table as the window builds them: limits,
// step and decimals of the window's design, and a value of the generator's.
struct DesignSpin {
    const char* Control;
    double Min;
    double Max;
    double Increment;
    int Decimals;
    double Value;
    const char* Unit;
    const char* Typed;
    double Sent;
};

const DesignSpin kSpins[] = {
    {"PeriodAdj", 2e-7, 1000, 1e-8, 9, 0.001, "s", "12.5u", 0.0000125},
    {"ChDelayAdj1", -1000, 1000, 1e-8, 12, 0.0000044, "s", "12.5u", 0.0000125},
    {"ChWidthAdj1", 1e-8, 1000, 1e-8, 9, 0.0000025, "s", "3.25n", 0.00000000325},
    {"SysBurstAdj", 1, 4000000000.0, 1, 0, 250, "", "2k", 2000},
    {"ChBurstAdj1", 1, 1000000, 1, 0, 17, "", "5000000", 5000000},
    {"ChWaitCountAdj1", 0, 1000000, 1, 0, 42, "", "3", 3},
};

PlusSpinModel BuiltAsDesigned(const DesignSpin& spin)
{
    PlusSpinModel model;
    model.WriteDecimals(spin.Decimals);
    model.WriteIncrement(spin.Increment);
    model.WriteMaxValue(spin.Max);
    model.WriteMinValue(spin.Min);
    model.SetValue(spin.Value);
    return model;
}

void Apply(PlusSpinModel& model, const RangeAssignment& write)
{
    switch (write.Property) {
    case RangeProperty::Increment:
        model.WriteIncrement(write.Value);
        break;
    case RangeProperty::Decimals:
        model.WriteDecimals(static_cast<int>(write.Value));
        break;
    case RangeProperty::MaxValue:
        model.WriteMaxValue(write.Value);
        break;
    case RangeProperty::MinValue:
        model.WriteMinValue(write.Value);
        break;
    }
}

TEST(NoRangesKnown, EveryValueIsKeptShownAndTypedAsItIs)
{
    const ModelRanges none;
    ASSERT_FALSE(none.Known());
    std::map<QString, PlusSpinModel> spins;
    for (const DesignSpin& spin : kSpins)
        spins.emplace(QLatin1String(spin.Control), BuiltAsDesigned(spin));

    // GIVEN the writes of an unknown model applied twice, as the reading
    // applies them when it starts and again when it ends
    for (int pass = 0; pass < 2; ++pass) {
        for (const RangeAssignment& write : ResolutionRangeAssignments(none, 8)) {
            const auto found = spins.find(write.Control);
            if (found != spins.end())
                Apply(found->second, write);
        }
    }

    for (const DesignSpin& spin : kSpins) {
        SCOPED_TRACE(spin.Control);
        PlusSpinModel& model = spins.at(QLatin1String(spin.Control));
        // THEN no value was clamped on the way, and the limits are none
        EXPECT_EQ(model.Value(), spin.Value);
        EXPECT_EQ(model.MinValue(), model.MaxValue());
        model.WriteValue(spin.Value * 1000);
        EXPECT_EQ(model.Value(), spin.Value * 1000);
        model.SetValue(spin.Value);
        // the value is shown, not rounded away by missing decimals
        EXPECT_DOUBLE_EQ(model.ShownText().remove(QLatin1Char(',')).toDouble(), spin.Value)
            << model.Text().toStdString();
        // and a value typed whole is sent as typed
        const ValueEntryResult typed =
            EnterValue(QString::fromLatin1(spin.Typed), QString::fromLatin1(spin.Unit),
                       {model.MinValue(), model.MaxValue(), EntryResolution(model.Decimals(), model.SavedIncrement())});
        EXPECT_EQ(typed.Outcome, EntryOutcome::Exact);
        EXPECT_EQ(typed.Value, spin.Sent);
        // a step of the arrows moves the value
        model.StepUp();
        EXPECT_GT(model.Value(), spin.Value);
    }
}

// The time controls show what the wire carries for them, to the digit: a
// value typed finer than that could not be sent as typed anyway.
TEST(NoRangesKnown, TimeControlsShowTheDecimalsOfTheWire)
{
    EXPECT_EQ(ControlLimits::UnknownPeriodDecimals, WireDecimals(QStringLiteral(":PULS0:PER")));
    EXPECT_EQ(ControlLimits::UnknownTimeDecimals, WireDecimals(QStringLiteral(":PULS1:DEL")));
    EXPECT_EQ(ControlLimits::UnknownTimeDecimals, WireDecimals(QStringLiteral(":PULS8:WIDT")));
}

// A known family's row is applied as before: its limits hold.
TEST(NoRangesKnown, AFamilysRowStillLimits)
{
    ModelRanges m42;
    ASSERT_TRUE(FillModelRanges(m42, ModelFamily::M42));
    ASSERT_TRUE(m42.Known());
    PlusSpinModel period = BuiltAsDesigned(kSpins[0]);
    for (const RangeAssignment& write : ResolutionRangeAssignments(m42, 2)) {
        if (write.Control == QLatin1String("PeriodAdj"))
            Apply(period, write);
    }
    period.WriteValue(10000);
    EXPECT_EQ(period.Value(), 5000.0);
}

} // namespace
