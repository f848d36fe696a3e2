// A whole value typed into a numeric control: how a text reads in a field's
// unit, how the value is held against the control's limits and resolution,
// and how a value is written back for the operator.
#include "model/ValueEntry.h"

#include <gtest/gtest.h>

#include <QString>

#include <string>

namespace {

// The double a decimal text stands for, read once: the value a typed text
// must give to equal what typing its digits one by one gives.
double D(const char* decimal)
{
    // std::stod gives the nearest double to the decimal text. The expectation is therefore the
    // correctly rounded value, e.g. "0.0000125" gives the double nearest 1.25e-5, which a scaled
    // product such as 12.5 times 1e-6 need not equal. An empty text makes std::stod throw
    // std::invalid_argument, so D must never be called with one.
    return std::stod(decimal);
}

std::string S(const QString& q)
{
    // Expectations on Qt text go through UTF-8 std::string, so gtest prints the two sides as text
    // when they differ.
    return q.toStdString();
}

// --- reading ------------------------------------------------------------

struct ParseCase {
    // The text is UTF-8 so it can carry the micro sign and the Greek mu.
    const char* Text; // UTF-8
    const char* Unit;
    EntryRefusal Refusal;
    // The value is kept as decimal text and read by D only when the case is accepted. It is empty
    // for refusals and never read then.
    const char* Value; // the decimal it must read as, when not refused
};

// Names a failing case by its typed text and the field's unit.
void PrintTo(const ParseCase& c, std::ostream* os)
{
    *os << '"' << c.Text << "\" in \"" << c.Unit << '"';
}

class ParseTypedValueTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseTypedValueTest, ReadsTheTextInTheFieldsUnit)
{
    const ParseCase& c = GetParam();
    const TypedValue typed = ParseTypedValue(QString::fromUtf8(c.Text), QString::fromUtf8(c.Unit));
    EXPECT_EQ(typed.Refusal, c.Refusal);
    // Only an accepted text has a value to check. The guard also keeps D from reading the empty
    // Value of a refused case, which would throw.
    if (c.Refusal == EntryRefusal::None) {
        EXPECT_EQ(typed.Value, D(c.Value)); // exactly the double of the decimal, not a product near it
    }
}

// A short alias keeps the rows of the tables below narrow.
constexpr EntryRefusal None = EntryRefusal::None;

// A lone prefix letter scales the number in the field's unit, e.g. "12.5u" gives 12.5 micro, that
// is 0.0000125. "1e-999" underflows to 0 and is accepted, while "1e999" overflows and is refused
// as NotFinite. A comma is never read as a separator, so "1,000" and "12,5u" are not numbers. A
// known unit of another field gives WrongUnit; a text that is no unit at all gives UnknownUnit.
INSTANTIATE_TEST_SUITE_P(
    Seconds, ParseTypedValueTest,
    ::testing::Values(
        ParseCase{"12.5u", "s", None, "0.0000125"}, ParseCase{"12.5e-6", "s", None, "0.0000125"},
        ParseCase{"12.5 us", "s", None, "0.0000125"}, ParseCase{"12.5 \u00B5s", "s", None, "0.0000125"}, // micro sign
        ParseCase{"12.5 \u03BCs", "s", None, "0.0000125"},                                               // Greek mu
        ParseCase{"1.5 ms", "s", None, "0.0015"}, ParseCase{"1.5ms", "s", None, "0.0015"},
        ParseCase{"1.5m", "s", None, "0.0015"}, ParseCase{"  2.5  ", "s", None, "2.5"},
        ParseCase{"2 s", "s", None, "2"}, ParseCase{"-.5 ns", "s", None, "-0.0000000005"},
        ParseCase{"+3", "s", None, "3"}, ParseCase{"1E3", "s", None, "1000"},
        ParseCase{"250p", "s", None, "0.00000000025"}, ParseCase{"1 M", "s", None, "1000000"},
        ParseCase{"0.001k", "s", None, "1"}, ParseCase{"1e-999", "s", None, "0"},
        ParseCase{"", "s", EntryRefusal::Empty, ""}, ParseCase{"   ", "s", EntryRefusal::Empty, ""},
        ParseCase{"3.5e", "s", EntryRefusal::NotANumber, ""}, ParseCase{"3.5e+ us", "s", EntryRefusal::NotANumber, ""},
        ParseCase{"1..2", "s", EntryRefusal::NotANumber, ""}, ParseCase{"abc", "s", EntryRefusal::NotANumber, ""},
        ParseCase{"-", "s", EntryRefusal::NotANumber, ""}, ParseCase{"1,000", "s", EntryRefusal::NotANumber, ""},
        ParseCase{"12,5u", "s", EntryRefusal::NotANumber, ""}, ParseCase{"1.5-3", "s", EntryRefusal::NotANumber, ""},
        ParseCase{"5 V", "s", EntryRefusal::WrongUnit, ""}, ParseCase{"5 MHz", "s", EntryRefusal::WrongUnit, ""},
        ParseCase{"5 mV", "s", EntryRefusal::WrongUnit, ""}, ParseCase{"5 xyz", "s", EntryRefusal::UnknownUnit, ""},
        ParseCase{"5 S", "s", EntryRefusal::UnknownUnit, ""}, // siemens, not seconds
        ParseCase{"5 u s", "s", EntryRefusal::UnknownUnit, ""}, ParseCase{"inf", "s", EntryRefusal::NotFinite, ""},
        ParseCase{"-Infinity", "s", EntryRefusal::NotFinite, ""}, ParseCase{"NaN", "s", EntryRefusal::NotFinite, ""},
        ParseCase{"1e999", "s", EntryRefusal::NotFinite, ""},
        ParseCase{"-1e99999999999", "s", EntryRefusal::NotFinite, ""}));

// Unit letters are case-sensitive. "s" is a known unit of another field and gives WrongUnit, while
// "v" is no unit at all and gives UnknownUnit.
INSTANTIATE_TEST_SUITE_P(Volts, ParseTypedValueTest,
                         ::testing::Values(ParseCase{"500m", "V", None, "0.5"}, ParseCase{"2.5 V", "V", None, "2.5"},
                                           ParseCase{"2.5V", "V", None, "2.5"},
                                           ParseCase{"2.5 mV", "V", None, "0.0025"},
                                           ParseCase{"2.5 s", "V", EntryRefusal::WrongUnit, ""},
                                           ParseCase{"2.5 v", "V", EntryRefusal::UnknownUnit, ""}));

// The MHz field: a bare number is in MHz, a prefix or unit is of hertz.
INSTANTIATE_TEST_SUITE_P(
    Megahertz, ParseTypedValueTest,
    ::testing::Values(ParseCase{"10", "MHz", None, "10"}, ParseCase{"10M", "MHz", None, "10"},
                      ParseCase{"10 MHz", "MHz", None, "10"}, ParseCase{"25MHz", "MHz", None, "25"},
                      ParseCase{"10000 kHz", "MHz", None, "10"}, ParseCase{"10000k", "MHz", None, "10"},
                      ParseCase{"0.01G", "MHz", None, "10"}, ParseCase{"10 Hz", "MHz", None, "0.00001"},
                      ParseCase{"10 V", "MHz", EntryRefusal::WrongUnit, ""},
                      ParseCase{"10 mhz", "MHz", EntryRefusal::UnknownUnit, ""}));

// A count takes a prefix only if the product is whole. "1.5k" gives 1500 and is accepted, while
// "1.5005k" gives 1500.5 and "5m" gives 0.005, and both are refused as FractionOfCount. "2.0" is
// accepted because its value is whole. "2 ks" reads as kiloseconds, so it is a wrong unit, not an
// unknown one.
INSTANTIATE_TEST_SUITE_P(Counts, ParseTypedValueTest,
                         ::testing::Values(ParseCase{"2 k", "", None, "2000"}, ParseCase{"2k", "", None, "2000"},
                                           ParseCase{"250", "", None, "250"}, ParseCase{"1.5k", "", None, "1500"},
                                           ParseCase{"2.0", "", None, "2"}, ParseCase{"1e3", "", None, "1000"},
                                           ParseCase{"4G", "", None, "4000000000"},
                                           ParseCase{"2.5", "", EntryRefusal::FractionOfCount, ""},
                                           ParseCase{"1.5005k", "", EntryRefusal::FractionOfCount, ""},
                                           ParseCase{"5m", "", EntryRefusal::FractionOfCount, ""},
                                           ParseCase{"3 s", "", EntryRefusal::WrongUnit, ""},
                                           ParseCase{"2 ks", "", EntryRefusal::WrongUnit, ""},
                                           ParseCase{"2 pcs", "", EntryRefusal::UnknownUnit, ""}));

// Suffix holds the text after the number as typed, trimmed of blanks, and not converted to a
// canonical unit. It is empty when nothing follows the number.
TEST(ParseTypedValue, KeepsTheSuffixForTheWording)
{
    EXPECT_EQ(S(ParseTypedValue(u"5  V ", u"s").Suffix), "V");
    EXPECT_EQ(S(ParseTypedValue(u"12.5 us", u"s").Suffix), "us");
    EXPECT_EQ(S(ParseTypedValue(u"12.5", u"s").Suffix), "");
}

// --- the step at the finest digit -----------------------------------------

struct ResolutionCase {
    int Decimals;
    double SavedIncrement;
    // Going by the table, the expected step is the larger of 10^-Decimals and the magnitude of
    // SavedIncrement. A zero increment leaves 10^-Decimals. Traced: 11 decimals with 2.5e-10 give
    // 2.5e-10, 11 decimals with 1e-20 give 1e-11, and 25 decimals give 1e-18.
    double Resolution;
};

class EntryResolutionTest : public ::testing::TestWithParam<ResolutionCase> {};

TEST_P(EntryResolutionTest, IsTheFinerOfTheLastDecimalAndTheWrittenIncrement)
{
    const ResolutionCase& c = GetParam();
    // A near-equality check is used because a power of ten computed at run time need not be
    // bit-equal to the literal in the table.
    EXPECT_DOUBLE_EQ(EntryResolution(c.Decimals, c.SavedIncrement), c.Resolution);
}

INSTANTIATE_TEST_SUITE_P(Steps, EntryResolutionTest,
                         ::testing::Values(ResolutionCase{11, 2.5e-10, 2.5e-10}, // the family's delay grid
                                           ResolutionCase{12, 1e-8, 1e-8},       // the design's delay before a reading
                                           ResolutionCase{2, 0.01, 0.01}, ResolutionCase{0, 1, 1},
                                           ResolutionCase{2, 0, 0.01},       // never written
                                           ResolutionCase{9, -1e-8, 1e-8},   // written with a sign
                                           ResolutionCase{11, 1e-20, 1e-11}, // finer than the decimals
                                           ResolutionCase{25, 0, 1e-18}));   // decimals as the control clamps them

// --- resolving --------------------------------------------------------------

struct ResolveCase {
    // Name becomes the gtest test name through the lambda at the end of the table. It must
    // therefore be unique and made only of letters, digits and underscores.
    const char* Name;
    double Typed;
    // Limits are given as minimum, maximum and the step of the grid, in that order.
    EntryLimits Limits;
    EntryOutcome Outcome;
    double Value;
    // Side tells which bound a clamped value was held at. It is None when the value was not
    // clamped.
    ClampSide Side;
};

void PrintTo(const ResolveCase& c, std::ostream* os)
{
    *os << c.Name;
}

class ResolveTypedValueTest : public ::testing::TestWithParam<ResolveCase> {};

TEST_P(ResolveTypedValueTest, GivesWhatWouldBeSentAndWhy)
{
    const ResolveCase& c = GetParam();
    const ResolvedValue r = ResolveTypedValue(c.Typed, c.Limits);
    EXPECT_EQ(r.Outcome, c.Outcome);
    EXPECT_EQ(r.Value, c.Value); // exactly: the value goes to the control as it is
    EXPECT_EQ(r.Side, c.Side);
}

// Both bounds lie on the 2.5e-10 grid: 999.99999999975 is 3999999999999 steps. This is why typing
// the maximum itself comes out Exact.
constexpr EntryLimits kDelay{-999.99999999975, 999.99999999975, 2.5e-10};
constexpr EntryLimits kPeriod{5e-8, 5000, 1e-8};
constexpr EntryLimits kThreshold{0.2, 15, 0.01};
constexpr EntryLimits kCount{1, 9999999, 1};
// Equal minimum and maximum mean no bounds, as with the spin edits of an unknown model: -1e9
// passes unclamped, yet the 0.01 step still rounds 12345.678 to 12345.68.
constexpr EntryLimits kUnbounded{0, 0, 0.01};
// A zero step turns rounding off, so any value between the bounds is Exact.
constexpr EntryLimits kNoSteps{-10, 10, 0};

// A tie goes away from zero. 0.000012500125 is 50000.5 steps of 2.5e-10 and becomes 50001 steps,
// that is 0.00001250025; the negative case mirrors it. 999.9999999999 lies above the maximum, and
// its nearest step, 1000, does too, so it is held at the maximum. 0.000000123 is 12.3 steps of
// 1e-8 and becomes 0.00000012. 2.505 is 250.5 steps of 0.01 and must reach 2.51, even though its
// double need not be exactly half a step.
INSTANTIATE_TEST_SUITE_P(
    Limits, ResolveTypedValueTest,
    ::testing::Values(
        ResolveCase{"DelayOnTheGrid", D("0.0000125"), kDelay, EntryOutcome::Exact, D("0.0000125"), ClampSide::None},
        ResolveCase{"DelayAtTheMaximum", D("999.99999999975"), kDelay, EntryOutcome::Exact, D("999.99999999975"),
                    ClampSide::None},
        ResolveCase{"DelayBelowAHalfStep", D("0.0000125001"), kDelay, EntryOutcome::Rounded, D("0.0000125"),
                    ClampSide::None},
        ResolveCase{"DelayAboveAHalfStep", D("0.00001250013"), kDelay, EntryOutcome::Rounded, D("0.00001250025"),
                    ClampSide::None},
        ResolveCase{"DelayHalfStepAwayFromZero", D("0.000012500125"), kDelay, EntryOutcome::Rounded, D("0.00001250025"),
                    ClampSide::None},
        ResolveCase{"NegativeHalfStepAwayFromZero", D("-0.000012500125"), kDelay, EntryOutcome::Rounded,
                    D("-0.00001250025"), ClampSide::None},
        ResolveCase{"AboveTheMaximum", 2000, kDelay, EntryOutcome::Clamped, D("999.99999999975"), ClampSide::Maximum},
        ResolveCase{"BelowTheMinimum", -2000, kDelay, EntryOutcome::Clamped, D("-999.99999999975"), ClampSide::Minimum},
        ResolveCase{"RoundedBeyondTheMaximum", D("999.9999999999"), kDelay, EntryOutcome::Clamped, D("999.99999999975"),
                    ClampSide::Maximum},
        ResolveCase{"PeriodOnTheGrid", D("0.0015"), kPeriod, EntryOutcome::Exact, D("0.0015"), ClampSide::None},
        ResolveCase{"PeriodBelowTheMinimum", D("0.00000003"), kPeriod, EntryOutcome::Clamped, D("0.00000005"),
                    ClampSide::Minimum},
        ResolveCase{"PeriodBetweenSteps", D("0.000000123"), kPeriod, EntryOutcome::Rounded, D("0.00000012"),
                    ClampSide::None},
        ResolveCase{"ThresholdTieOfTwoDecimals", D("2.505"), kThreshold, EntryOutcome::Rounded, D("2.51"),
                    ClampSide::None},
        ResolveCase{"ThresholdDown", D("2.504"), kThreshold, EntryOutcome::Rounded, D("2.5"), ClampSide::None},
        ResolveCase{"ThresholdOnTheGrid", D("2.51"), kThreshold, EntryOutcome::Exact, D("2.51"), ClampSide::None},
        ResolveCase{"ThresholdBelowTheMinimum", D("0.1"), kThreshold, EntryOutcome::Clamped, D("0.2"),
                    ClampSide::Minimum},
        ResolveCase{"CountInRange", 2000, kCount, EntryOutcome::Exact, 2000, ClampSide::None},
        ResolveCase{"CountZero", 0, kCount, EntryOutcome::Clamped, 1, ClampSide::Minimum},
        ResolveCase{"CountTooLarge", 1e7, kCount, EntryOutcome::Clamped, 9999999, ClampSide::Maximum},
        ResolveCase{"NoBoundsStillRounds", D("12345.678"), kUnbounded, EntryOutcome::Rounded, D("12345.68"),
                    ClampSide::None},
        ResolveCase{"NoBoundsNoClamp", -1e9, kUnbounded, EntryOutcome::Exact, -1e9, ClampSide::None},
        ResolveCase{"NoStepsNoRounding", D("1.23456789"), kNoSteps, EntryOutcome::Exact, D("1.23456789"),
                    ClampSide::None}),
    [](const ::testing::TestParamInfo<ResolveCase>& info) { return std::string(info.param.Name); });

// --- the whole way --------------------------------------------------------

TEST(EnterValue, ARefusalSendsNothingAndSaysWhy)
{
    // A known unit of another field is refused before any limits are looked at. Suffix keeps "V"
    // so the message can name what was typed.
    const ValueEntryResult r = EnterValue(u"5 V", u"s", kDelay);
    EXPECT_EQ(r.Outcome, EntryOutcome::Refused);
    EXPECT_EQ(r.Refusal, EntryRefusal::WrongUnit);
    EXPECT_EQ(S(r.Suffix), "V");
}

TEST(EnterValue, ReadsThenResolves)
{
    // "2 k" reads as 2000 in a count field and is then held at the maximum of 1000. Typed keeps
    // the read value beside the clamped one, so the operator can be told both.
    const ValueEntryResult r = EnterValue(u"2 k", u"", EntryLimits{1, 1000, 1});
    EXPECT_EQ(r.Outcome, EntryOutcome::Clamped);
    EXPECT_EQ(r.Refusal, EntryRefusal::None);
    EXPECT_EQ(r.Typed, 2000);
    EXPECT_EQ(r.Value, 1000);
    EXPECT_EQ(r.Side, ClampSide::Maximum);

    // The whole path gives the same exact double that the parser alone gives for "12.5u".
    const ValueEntryResult exact = EnterValue(u"12.5u", u"s", kDelay);
    EXPECT_EQ(exact.Outcome, EntryOutcome::Exact);
    EXPECT_EQ(exact.Value, D("0.0000125"));
}

// --- writing a value for the operator ------------------------------------

struct TextCase {
    double Value;
    int Decimals;
    const char* Unit;
    const char* Text; // UTF-8
};

class EntryValueTextTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(EntryValueTextTest, WritesTheValueInTheFieldsUnit)
{
    const TextCase& c = GetParam();
    // The expected text is compared as UTF-8 so the micro sign in it compares byte for byte.
    EXPECT_EQ(S(EntryValueText(c.Value, c.Decimals, QString::fromUtf8(c.Unit))), std::string(c.Text));
}

// The value is written in the field's unit with thousands commas and no trailing zeros, after
// rounding to Decimals: 0.99999999999 with 8 decimals becomes "1 s", and -0.000000000001 with 11
// decimals becomes "0 s" with no sign. In these cases only seconds below one second gain a copy
// with a prefix in brackets, e.g. 0.00000012 s shown as 120 ns. Counts carry no unit text at all.
INSTANTIATE_TEST_SUITE_P(
    Texts, EntryValueTextTest,
    ::testing::Values(TextCase{1000, 11, "s", "1,000 s"}, TextCase{D("999.99999999975"), 11, "s", "999.99999999975 s"},
                      TextCase{D("0.0000125"), 11, "s", "0.0000125 s (12.5 \u00B5s)"},
                      TextCase{D("-0.0000125"), 11, "s", "-0.0000125 s (-12.5 \u00B5s)"},
                      TextCase{D("0.00001250025"), 11, "s", "0.00001250025 s (12.50025 \u00B5s)"},
                      TextCase{D("0.00000012"), 8, "s", "0.00000012 s (120 ns)"},
                      TextCase{D("0.0015"), 8, "s", "0.0015 s (1.5 ms)"},
                      TextCase{D("0.00000000025"), 11, "s", "0.00000000025 s (250 ps)"},
                      TextCase{D("0.99999999999"), 8, "s", "1 s"}, TextCase{0, 11, "s", "0 s"},
                      TextCase{D("-0.000000000001"), 11, "s", "0 s"}, TextCase{2000, 0, "", "2,000"},
                      TextCase{4000000000.0, 0, "", "4,000,000,000"}, TextCase{2.5, 2, "V", "2.5 V"},
                      TextCase{10, 0, "MHz", "10 MHz"}, TextCase{-1234567.5, 2, "V", "-1,234,567.5 V"}));

} // namespace
