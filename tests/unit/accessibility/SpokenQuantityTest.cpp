// Values as people say them and as they type them back: the engineering form
// with the unit's name or symbol, and the step of the selected digit. The
// symbol form must read back through the whole-value entry as the same value.
#include "model/SpokenNames.h"
#include "model/ValueEntry.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string S(const QString& Q)
{
    return Q.toStdString();
}

struct QuantityCase {
    double Value;
    int Decimals;
    const char* Unit;
    const char* Named;
    const char* Symbols;
};

class EngineeringValueTest : public ::testing::TestWithParam<QuantityCase> {};

TEST_P(EngineeringValueTest, NamesAndSymbolsOfTheShownValue)
{
    const QuantityCase& C = GetParam();
    const QString unit = QString::fromLatin1(C.Unit);
    EXPECT_EQ(S(EngineeringValue(C.Value, C.Decimals, unit, UnitWords::Names)), C.Named);
    EXPECT_EQ(S(EngineeringValue(C.Value, C.Decimals, unit, UnitWords::Symbols)), C.Symbols);
}

INSTANTIATE_TEST_SUITE_P(
    Table, EngineeringValueTest,
    ::testing::Values(
        // Delays and widths at the wire's 11 decimals, across every prefix.
        QuantityCase{0.0000125, 11, "s", "12.5 microseconds", "12.5 \u00B5s"},
        QuantityCase{1e-9, 11, "s", "1 nanosecond", "1 ns"},
        QuantityCase{2.5e-10, 11, "s", "250 picoseconds", "250 ps"},
        QuantityCase{1e-11, 11, "s", "10 picoseconds", "10 ps"}, QuantityCase{0.001, 9, "s", "1 millisecond", "1 ms"},
        QuantityCase{0.00099999999, 11, "s", "999.99999 microseconds", "999.99999 \u00B5s"},
        QuantityCase{1, 11, "s", "1 second", "1 s"}, QuantityCase{1000, 9, "s", "1000 seconds", "1000 s"},
        QuantityCase{999.99999999975, 11, "s", "999.99999999975 seconds", "999.99999999975 s"},
        // Rounded to the shown decimals first: what the eye sees is what is said.
        QuantityCase{0.0000125000000049, 11, "s", "12.5 microseconds", "12.5 \u00B5s"},
        QuantityCase{0.9999999999999, 9, "s", "1 second", "1 s"},
        // Zero keeps the field's unit; a negative zero has no sign.
        QuantityCase{0, 11, "s", "0 seconds", "0 s"}, QuantityCase{-1e-13, 11, "s", "0 seconds", "0 s"},
        QuantityCase{0, 3, "MHz", "0 megahertz", "0 MHz"},
        // Levels in volts and millivolts, signed.
        QuantityCase{2.5, 2, "V", "2.5 volts", "2.5 V"}, QuantityCase{-0.5, 2, "V", "-500 millivolts", "-500 mV"},
        QuantityCase{1, 2, "V", "1 volt", "1 V"}, QuantityCase{-1, 2, "V", "-1 volt", "-1 V"},
        // The clock rate's field is in MHz; smaller rates go down to hertz.
        QuantityCase{10, 3, "MHz", "10 megahertz", "10 MHz"}, QuantityCase{0.5, 3, "MHz", "500 kilohertz", "500 kHz"},
        QuantityCase{0.000001, 6, "MHz", "1 hertz", "1 Hz"},
        // Counts are bare numbers, without group separators; a unit the table
        // does not know follows as written.
        QuantityCase{2000, 0, "", "2000", "2000"}, QuantityCase{-3, 0, "", "-3", "-3"},
        QuantityCase{1.5, 1, "A", "1.5 A", "1.5 A"}));

// What the whole-value entry opens with is read back as the value shown.
TEST_P(EngineeringValueTest, SymbolFormTypesBackAsTheShownValue)
{
    const QuantityCase& C = GetParam();
    const QString unit = QString::fromLatin1(C.Unit);
    const TypedValue typed = ParseTypedValue(EngineeringValue(C.Value, C.Decimals, unit, UnitWords::Symbols), unit);
    ASSERT_EQ(typed.Refusal, EntryRefusal::None) << C.Symbols;
    const double shown = QString::number(C.Value, 'f', C.Decimals).toDouble() + 0.0; // no negative zero
    EXPECT_EQ(S(QString::number(typed.Value, 'f', C.Decimals)), S(QString::number(shown, 'f', C.Decimals)))
        << C.Symbols;
}

struct StepCase {
    double Step;
    const char* Unit;
    const char* Spoken;
};

class SpokenStepTest : public ::testing::TestWithParam<StepCase> {};

TEST_P(SpokenStepTest, SaysWhatOneArrowPressChanges)
{
    const StepCase& C = GetParam();
    EXPECT_EQ(S(SpokenStep(C.Step, QString::fromLatin1(C.Unit))), C.Spoken);
}

INSTANTIATE_TEST_SUITE_P(
    Table, SpokenStepTest,
    ::testing::Values(StepCase{1e-9, "s", "step 1 nanosecond"}, StepCase{1e-10, "s", "step 100 picoseconds"},
                      StepCase{1e-11, "s", "step 10 picoseconds"}, StepCase{10, "s", "step 10 seconds"},
                      StepCase{0.01, "V", "step 10 millivolts"}, StepCase{0.001, "MHz", "step 1 kilohertz"},
                      StepCase{1, "", "step 1"}, StepCase{-1000, "", "step 1000"}));

} // namespace
