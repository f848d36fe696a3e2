// The digit model of the spin edit, driven without a window: formatting,
// locating the selected digit, steps, typing and zeroing.
#include "model/PlusSpinModel.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>
#include <vector>

namespace {

// Converts a QString so EXPECT_EQ can compare it with plain narrow literals.
std::string S(const QString& Q)
{
    return Q.toStdString();
}

// A model configured in the order the window description applies the stored properties.
struct Spin {
    // Every write in the constructor goes to this model before the hooks are attached.
    PlusSpinModel M;
    // Counts NotifyChangeHook calls made after construction only, because the construction writes
    // run before the hook is set.
    int Changes = 0;
    // Counts SetIncrementHook calls, likewise only those made after construction.
    int IncrementChanges = 0;

    // Min and Max both left at 0 leave the model unbounded. Bounds are written before the value,
    // so a starting value outside them is clamped from the start.
    explicit Spin(double Value, int Decimals = 2, QChar Sep = QChar(), double Min = 0, double Max = 0, int Base = 10)
    {
        M.WriteBase(Base);
        M.WriteDecimals(Decimals);
        M.WriteMaxValue(Max);
        M.WriteMinValue(Min);
        M.WriteValue(Value);
        M.WriteThousandSeparator(Sep);
        // The hooks are attached after all writes, so every test starts with both counters at
        // zero.
        M.NotifyChangeHook = [this] { ++Changes; };
        M.SetIncrementHook = [this] { ++IncrementChanges; };
    }
};

// --- formatting -------------------------------------------------------------

struct FormatCase {
    double Value;
    int Decimals;
    int Base;
    char16_t Sep;
    const char* Expected;
};

class FormatTest : public ::testing::TestWithParam<FormatCase> {};

TEST_P(FormatTest, FormatsFixedPointWithGroups)
{
    const FormatCase& C = GetParam();
    // The rows show the separator also grouping the fraction in threes from the point ("0.000,0"
    // for 4 decimals), groups of four in base 16 ("1,0000" for 65536) and decimals capped at 18
    // for a request of 25. A value that rounds to zero is printed without a minus sign.
    EXPECT_EQ(S(PlusSpinModel::FormatNumber(C.Value, C.Decimals, C.Base, QChar(C.Sep))), C.Expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, FormatTest,
    ::testing::Values(FormatCase{0, 2, 10, 0, "0.00"}, FormatCase{1000, 12, 10, 0, "1000.000000000000"},
                      FormatCase{0, 12, 10, u',', "0.000,000,000,000"}, FormatCase{0, 9, 10, u',', "0.000,000,000"},
                      FormatCase{0, 3, 10, u',', "0.000"}, FormatCase{0, 4, 10, u',', "0.000,0"},
                      FormatCase{1234, 0, 10, u',', "1,234"}, FormatCase{4000000000.0, 0, 10, u',', "4,000,000,000"},
                      FormatCase{-123, 0, 10, u',', "-123"}, FormatCase{-123456.5, 1, 10, u',', "-123,456.5"},
                      FormatCase{-123, 12, 10, u',', "-123.000,000,000,000"},
                      FormatCase{1234.5, 2, 10, u',', "1,234.50"}, FormatCase{123456, 2, 10, u',', "123,456.00"},
                      FormatCase{1.005, 2, 10, 0, "1.00"}, // 1.005 is stored below the tie
                      FormatCase{2.5e-7, 9, 10, 0, "0.000000250"}, FormatCase{-0.001, 2, 10, 0, "0.00"}, // no "-0.00"
                      FormatCase{255, 0, 16, 0, "FF"}, FormatCase{65536, 0, 16, u',', "1,0000"},
                      FormatCase{10.5, 2, 2, 0, "1010.10"}, FormatCase{1, 25, 10, 0, "1.000000000000000000"}));

// --- locating the selected digit -------------------------------------------

struct LocateCase {
    double Value;
    int Decimals;
    char16_t Sep;
    // Power of the base of the selected digit: 0 is the units digit, -1 the first decimal, and
    // positive values go left.
    int Exponent;
    const char* Text;
    // Index just after the selected character. In "1,234.50", exponent 0 selects the '4' at index
    // 4 and gives 5, and exponent -2 selects the last '0' at index 7 and gives 8.
    int FocusIndex;
    // Defaults to decimal so the rows can leave it out; only the last row sets base 16.
    int Base = 10;
};

class LocateTest : public ::testing::TestWithParam<LocateCase> {};

TEST_P(LocateTest, FindsTheCharacterOfTheSelectedPosition)
{
    const LocateCase& C = GetParam();
    Spin X(C.Value, C.Decimals, QChar(C.Sep), 0, 0, C.Base);
    // Selecting left of the leading digit puts '_' placeholders in front of the text. A separator
    // goes between them where the grouping needs one, as in "_,__1,234.50" for exponent 6.
    X.M.SelectDigit(C.Exponent);
    EXPECT_EQ(X.M.IncExponent(), C.Exponent);
    EXPECT_EQ(S(X.M.Text()), C.Text);
    EXPECT_EQ(X.M.FocusIndex(), C.FocusIndex);
}

// For a negative value the sign fills the position just left of the leading digit: in "-123",
// exponent 3 is the sign at index 0, and exponent 4 first adds a placeholder in front of it.
INSTANTIATE_TEST_SUITE_P(
    Table, LocateTest,
    ::testing::Values(
        LocateCase{1234.5, 2, u',', 0, "1,234.50", 5}, LocateCase{1234.5, 2, u',', -1, "1,234.50", 7},
        LocateCase{1234.5, 2, u',', -2, "1,234.50", 8}, LocateCase{1234.5, 2, u',', 1, "1,234.50", 4},
        LocateCase{1234.5, 2, u',', 3, "1,234.50", 1}, LocateCase{1234.5, 2, u',', 4, "_1,234.50", 1},
        LocateCase{1234.5, 2, u',', 5, "__1,234.50", 1}, LocateCase{1234.5, 2, u',', 6, "_,__1,234.50", 1},
        LocateCase{1234.5, 2, 0, 6, "___1234.50", 1}, LocateCase{0, 12, u',', -12, "0.000,000,000,000", 17},
        LocateCase{0, 12, u',', -4, "0.000,000,000,000", 7}, LocateCase{0, 12, u',', -3, "0.000,000,000,000", 5},
        LocateCase{4000000000.0, 0, u',', 0, "4,000,000,000", 13},
        LocateCase{4000000000.0, 0, u',', 3, "4,000,000,000", 9}, LocateCase{-123, 0, 0, 3, "-123", 1},
        LocateCase{-123, 0, 0, 4, "_-123", 1},
        // The sign of a grouped value whose digits fill whole groups has no separator in
        // front of it, so the position left of the leading digit is the sign itself.
        LocateCase{-123.456, 2, u',', 3, "-123.46", 1}, LocateCase{-999.5, 2, u',', 3, "-999.50", 1},
        LocateCase{-123456, 0, u',', 6, "-123,456", 1}, LocateCase{-123.456, 2, u',', 2, "-123.46", 2},
        LocateCase{-123.456, 2, u',', 4, "_-123.46", 1}, LocateCase{-123.456, 2, u',', 6, "_,__-123.46", 1},
        LocateCase{-1234.5, 2, u',', 4, "-1,234.50", 1}, LocateCase{-1234.5, 2, u',', 6, "_,_-1,234.50", 1},
        LocateCase{-65535, 0, u',', 4, "-FFFF", 1, 16}));

TEST(PlusSpinModel, MillionsOfAGroupedValueShowZeroPlaceholdersAndTypingFillsThem)
{
    // Text keeps '_' placeholders while ShownText draws them as '0'. Typing 2 at exponent 6 turns
    // them into real zeros and moves the selection to 5, whose '0' sits at index 2 of
    // "2,001,234.50", hence focus 3.
    Spin X(1234.5, 2, u',');
    X.M.SelectDigit(6);
    EXPECT_EQ(S(X.M.ShownText()), "0,001,234.50");
    EXPECT_EQ(X.M.TypeCharacter(u'2'), PlusSpinModel::TypeResult::Taken);
    EXPECT_DOUBLE_EQ(X.M.Value(), 2001234.5);
    EXPECT_EQ(S(X.M.Text()), "2,001,234.50");
    EXPECT_EQ(X.M.IncExponent(), 5);
    EXPECT_EQ(X.M.FocusIndex(), 3);
}

TEST(PlusSpinModel, MovingTheSelectionRightDropsPlaceholdersNoLongerNeeded)
{
    // Selecting 4 after 6 keeps only the one placeholder still left of the selection. Selecting 0
    // drops that one too, so focus is back at 5 as for a freshly written value.
    Spin X(1234.5, 2, u',');
    X.M.SelectDigit(6);
    X.M.SelectDigit(4);
    EXPECT_EQ(S(X.M.Text()), "_1,234.50");
    X.M.SelectDigit(0);
    EXPECT_EQ(S(X.M.Text()), "1,234.50");
    EXPECT_EQ(X.M.FocusIndex(), 5);
}

// --- position limit --------------------------------------------------------

struct LeadingCase {
    double X;
    int Base;
    int Expected;
};

class LeadingExponentTest : public ::testing::TestWithParam<LeadingCase> {};

TEST_P(LeadingExponentTest, GivesTheUpperLimitOfTheSelection)
{
    // The rows follow the exponent of the leading digit, raised to at least 1, plus one for a
    // minus sign. So 99 gives 1, 100 gives 2, -5 gives 1 plus 1, FF (255 in base 16) gives 1 and
    // 256 gives 2; infinity gives 308.
    EXPECT_EQ(PlusSpinModel::LeadingExponent(GetParam().X, GetParam().Base), GetParam().Expected);
}

INSTANTIATE_TEST_SUITE_P(Table, LeadingExponentTest,
                         ::testing::Values(LeadingCase{5, 10, 1}, LeadingCase{99, 10, 1}, LeadingCase{100, 10, 2},
                                           LeadingCase{1000, 10, 3}, LeadingCase{-1000, 10, 4}, LeadingCase{1e6, 10, 6},
                                           LeadingCase{4e9, 10, 9}, LeadingCase{0, 10, 1}, LeadingCase{0.5, 10, 1},
                                           LeadingCase{-5, 10, 2}, LeadingCase{999999, 10, 5}, LeadingCase{256, 16, 2},
                                           LeadingCase{255, 16, 1}, LeadingCase{1024, 2, 10},
                                           LeadingCase{INFINITY, 10, 308}));

TEST(PlusSpinModel, BoundsLimitTheSelectionToTheWiderBoundsLeadingDigit)
{
    // Of the bounds -1000 and 1000 the wider is -1000, whose limit is 3 plus 1 for its sign, so a
    // request of 10 is clamped to 4. The low end is the last of the 12 decimals, -12.
    Spin X(0, 12, u',', -1000, 1000);
    X.M.SelectDigit(10);
    EXPECT_EQ(X.M.IncExponent(), 4);
    X.M.SelectDigit(-20);
    EXPECT_EQ(X.M.IncExponent(), -12);
}

// Positions far outside what a double can hold: the selection stops at the
// highest power of the base that is still finite, and the lowest is the last decimal.
struct FarPositionCase {
    int Base;
    int Decimals;
    char16_t Sep;
    double Min;
    double Max;
    int Requested;
    // Expected clamp: the largest n for which Base to the n is still finite (10^308, 2^1023,
    // 16^255, 20^236), or minus Decimals for a request below the last decimal.
    int Exponent;
};

class FarPositionTest : public ::testing::TestWithParam<FarPositionCase> {};

TEST_P(FarPositionTest, IsClampedToAFiniteStep)
{
    const FarPositionCase& C = GetParam();
    Spin X(5, C.Decimals, QChar(C.Sep), C.Min, C.Max, C.Base);
    const QString Before = X.M.Text();
    X.M.SelectDigit(C.Requested);
    EXPECT_EQ(X.M.IncExponent(), C.Exponent);
    EXPECT_TRUE(std::isfinite(X.M.Increment()));
    // The step is exactly the base to the clamped exponent, so it stays finite where one more
    // power would overflow.
    EXPECT_DOUBLE_EQ(X.M.Increment(), std::pow(double(C.Base), C.Exponent));
    EXPECT_TRUE(X.M.HasSelectedCharacter());
    // Placeholders are only put in front, so the earlier text survives as the tail.
    EXPECT_TRUE(X.M.Text().endsWith(Before)) << S(X.M.Text());
    X.M.StepUp();
    EXPECT_TRUE(std::isfinite(X.M.Value()));
    X.M.SelectDigit(0);
    // After the step, selecting the units drops every placeholder, so Text must match the plain
    // formatting of the new value.
    EXPECT_EQ(X.M.Text(), X.M.TextFor(X.M.Value()));
}

INSTANTIATE_TEST_SUITE_P(
    Table, FarPositionTest,
    ::testing::Values(FarPositionCase{10, 2, u',', 0, 0, INT_MAX, 308}, FarPositionCase{10, 2, 0, 0, 0, 309, 308},
                      FarPositionCase{10, 18, u',', 0, 0, 400, 308}, FarPositionCase{10, 2, u',', 0, 0, INT_MIN, -2},
                      // the bound's limit is 309 for -1e308: still past the finite steps
                      FarPositionCase{10, 2, u',', -1e308, 1e308, INT_MAX, 308},
                      FarPositionCase{2, 0, u',', 0, 0, INT_MAX, 1023},
                      FarPositionCase{16, 3, u',', 0, 0, INT_MAX, 255}, FarPositionCase{20, 0, 0, 0, 0, 1000, 236}));

TEST(PlusSpinModel, EqualBoundsPutNoLimitOnTheSelectionAndClampNothing)
{
    // Both bounds are 0 here, which leaves the selection unlimited and the written value
    // unclamped.
    Spin X(0, 2);
    X.M.SelectDigit(12);
    EXPECT_EQ(X.M.IncExponent(), 12);
    X.M.WriteValue(-1e15);
    EXPECT_EQ(X.M.Value(), -1e15);
}

// --- Increment -------------------------------------------------------------

struct IncrementCase {
    double Written;
    int Decimals;
    int Exponent;
    double Step;
};

class IncrementTest : public ::testing::TestWithParam<IncrementCase> {};

TEST_P(IncrementTest, SelectsThePositionOfTheWrittenStep)
{
    const IncrementCase& C = GetParam();
    Spin X(0, C.Decimals);
    X.M.WriteIncrement(C.Written);
    // The exponent is that of the written step's leading digit: 9.9995e-9 counts as -8 while
    // 9.99e-9 stays at -9. A negative step is used by its magnitude while SavedIncrement keeps the
    // sign. Zero and 1e-21 select one position past the last decimal, -3 for 2 decimals and -5 for
    // 4.
    EXPECT_EQ(X.M.IncExponent(), C.Exponent);
    EXPECT_DOUBLE_EQ(X.M.Increment(), C.Step);
    EXPECT_DOUBLE_EQ(X.M.SavedIncrement(), C.Written);
    // The single WriteIncrement in each row fires the increment hook exactly once.
    EXPECT_EQ(X.IncrementChanges, 1);
}

INSTANTIATE_TEST_SUITE_P(Table, IncrementTest,
                         ::testing::Values(IncrementCase{1e-8, 9, -8, 1e-8}, IncrementCase{9.9995e-9, 9, -8, 9.9995e-9},
                                           IncrementCase{5e-9, 9, -9, 5e-9}, IncrementCase{9.99e-9, 9, -9, 9.99e-9},
                                           IncrementCase{0.025, 3, -2, 0.025}, IncrementCase{0.01, 2, -2, 0.01},
                                           IncrementCase{1000, 0, 3, 1000}, IncrementCase{-0.01, 2, -2, 0.01},
                                           IncrementCase{1e-21, 4, -5, 1e-21}, IncrementCase{0, 2, -3, 0}));

TEST(PlusSpinModel, WrittenStepIsTheFloorOfDigitSelection)
{
    Spin X(0, 9);
    X.M.WriteIncrement(1e-8);
    // A finer selection keeps the written 1e-8 as its step, so the written step is the smallest
    // one digit selection can give.
    X.M.SelectDigit(-9); // one position right
    EXPECT_EQ(X.M.IncExponent(), -9);
    EXPECT_DOUBLE_EQ(X.M.Increment(), 1e-8);
    X.M.SelectDigit(-8);
    EXPECT_EQ(X.M.IncExponent(), -8);
    EXPECT_NEAR(X.M.Increment(), 1e-8, 1e-20);
}

TEST(PlusSpinModel, StepThatIsNoPowerOfTheBaseIsUsedUnchanged)
{
    Spin X(0, 9);
    X.M.WriteIncrement(5e-9);
    // Two steps of 5e-9 from 0 land on 1e-8, which shows in the eighth decimal.
    X.M.StepUp();
    X.M.StepUp();
    EXPECT_DOUBLE_EQ(X.M.Value(), 1e-8);
    EXPECT_EQ(S(X.M.Text()), "0.000000010");
}

TEST(PlusSpinModel, ZeroStepNeitherCrashesNorStepsAndASelectionRestoresAStep)
{
    Spin X(5, 2);
    // A zero step puts the exponent one past the last decimal (-3 for 2 decimals), where no
    // character is selected and StepUp neither moves the value nor notifies. Selecting one
    // position left lands on the last decimal and restores a step of 0.01.
    X.M.WriteIncrement(0);
    EXPECT_EQ(X.M.Increment(), 0);
    X.M.WriteIncrement(0); // a second zero write compares against a zero step
    X.M.StepUp();
    EXPECT_EQ(X.M.Value(), 5);
    EXPECT_EQ(X.Changes, 0);
    EXPECT_FALSE(X.M.HasSelectedCharacter());
    X.M.SelectDigit(X.M.IncExponent() + 1);
    EXPECT_EQ(X.M.IncExponent(), -2);
    EXPECT_DOUBLE_EQ(X.M.Increment(), 0.01);
    X.M.StepUp();
    EXPECT_DOUBLE_EQ(X.M.Value(), 5.01);
}

TEST(PlusSpinModel, StepFinerThanTheDecimalsSelectsNoCharacterUntilDecimalsAreRaised)
{
    Spin X(1, 2);
    // The step's exponent -8 is kept though only 2 decimals are shown, so nothing is selected and
    // typing is ignored. Once decimals reach 9, the selection falls on the eighth decimal at index
    // 9, giving focus 10.
    X.M.WriteIncrement(1e-8);
    EXPECT_EQ(X.M.IncExponent(), -8);
    EXPECT_FALSE(X.M.HasSelectedCharacter());
    EXPECT_EQ(X.M.TypeCharacter(u'5'), PlusSpinModel::TypeResult::Ignored);
    EXPECT_EQ(X.M.Value(), 1);
    X.M.WriteDecimals(9);
    EXPECT_EQ(S(X.M.Text()), "1.000000000");
    EXPECT_EQ(X.M.FocusIndex(), 10);
}

TEST(PlusSpinModel, NonFiniteWritesAreIgnored)
{
    Spin X(5, 2);
    // NaN and infinity are dropped for the value, the step and the bounds alike. The step keeps
    // its default of 1 and no change is announced.
    X.M.WriteValue(NAN);
    X.M.WriteValue(INFINITY);
    X.M.WriteIncrement(INFINITY);
    X.M.WriteMinValue(NAN);
    EXPECT_EQ(X.M.Value(), 5);
    EXPECT_EQ(X.M.Increment(), 1.0);
    EXPECT_EQ(X.Changes, 0);
}

// --- Decimals, separators, base ----------------------------------------------

TEST(PlusSpinModel, DecimalsAreClampedAndLeaveTheValueAlone)
{
    // Decimals are clamped to 0 through 18 and only change the text. So 1.25 shows as "1" at 0
    // decimals while Value stays 1.25 and nothing is announced.
    Spin X(1.25, 2);
    X.M.WriteDecimals(25);
    EXPECT_EQ(X.M.Decimals(), 18);
    X.M.WriteDecimals(-3);
    EXPECT_EQ(X.M.Decimals(), 0);
    EXPECT_EQ(S(X.M.Text()), "1");
    EXPECT_EQ(X.M.Value(), 1.25);
    EXPECT_EQ(X.Changes, 0);
}

struct SeparatorCase {
    char16_t Written;
    char16_t Used;
    const char* Text;
};

class SeparatorTest : public ::testing::TestWithParam<SeparatorCase> {};

TEST_P(SeparatorTest, ReservedCharactersGroupWithSpaces)
{
    Spin X(1234567.5, 2);
    X.M.WriteThousandSeparator(QChar(GetParam().Written));
    EXPECT_EQ(X.M.ThousandSeparator(), QChar(GetParam().Written));
    // ThousandSeparator returns the written character; InternalThousandSeparator is the one put in
    // the text. A space replaces a point, a digit, a sign, a letter or the '_' placeholder, and a
    // null character turns grouping off.
    EXPECT_EQ(X.M.InternalThousandSeparator(), QChar(GetParam().Used));
    EXPECT_EQ(S(X.M.Text()), GetParam().Text);
}

INSTANTIATE_TEST_SUITE_P(
    Table, SeparatorTest,
    ::testing::Values(SeparatorCase{u'.', u' ', "1 234 567.50"}, SeparatorCase{u'5', u' ', "1 234 567.50"},
                      SeparatorCase{u'+', u' ', "1 234 567.50"}, SeparatorCase{u'-', u' ', "1 234 567.50"},
                      SeparatorCase{u'a', u' ', "1 234 567.50"}, SeparatorCase{u'Z', u' ', "1 234 567.50"},
                      SeparatorCase{u'\'', u'\'', "1'234'567.50"}, SeparatorCase{u',', u',', "1,234,567.50"},
                      // the placeholder character cannot separate groups
                      SeparatorCase{u'_', u' ', "1 234 567.50"}, SeparatorCase{0, 0, "1234567.50"}));

TEST(PlusSpinModel, BaseIsClampedAndSelectsTheSamePositionInTheNewBase)
{
    Spin X(255, 0);
    X.M.SelectDigit(1);
    // The selected exponent survives the base change, so the step becomes 16 and StepDown takes
    // 255 (FF) to 239 (EF). Bases below 2 or above 20 are clamped to those ends.
    X.M.WriteBase(16);
    EXPECT_EQ(X.M.IncExponent(), 1);
    EXPECT_DOUBLE_EQ(X.M.Increment(), 16);
    EXPECT_EQ(S(X.M.Text()), "FF");
    X.M.StepDown();
    EXPECT_EQ(X.M.Value(), 239);
    EXPECT_EQ(S(X.M.Text()), "EF");
    X.M.WriteBase(1);
    EXPECT_EQ(X.M.Base(), 2);
    X.M.WriteBase(99);
    EXPECT_EQ(X.M.Base(), 20);
}

// --- typing ------------------------------------------------------------------

struct TypingCase {
    double Start;
    int Decimals;
    char16_t Sep;
    int Base;
    int Exponent;
    // Null-terminated keys, typed in order, each expected to be taken.
    const char16_t* Keys;
    double Value;
    int ExponentAfter;
};

class TypingTest : public ::testing::TestWithParam<TypingCase> {};

TEST_P(TypingTest, OverwritesTheSelectedDigitAndMovesRight)
{
    const TypingCase& C = GetParam();
    Spin X(C.Start, C.Decimals, QChar(C.Sep), 0, 0, C.Base);
    X.M.SelectDigit(C.Exponent);
    for (const char16_t* K = C.Keys; *K; ++K) {
        // Each digit overwrites the selected one and moves one position right. From 0 at exponent
        // 2, "125" fills hundreds, tens and units and ends at -1. At the last decimal the
        // selection stays, so "45" at -2 leaves 0.05. A digit at the sign's position replaces the
        // sign, turning -123 into 5123.
        EXPECT_EQ(X.M.TypeCharacter(QChar(*K)), PlusSpinModel::TypeResult::Taken);
    }
    EXPECT_DOUBLE_EQ(X.M.Value(), C.Value);
    EXPECT_EQ(X.M.IncExponent(), C.ExponentAfter);
}

INSTANTIATE_TEST_SUITE_P(Table, TypingTest,
                         ::testing::Values(TypingCase{1234.56, 2, u',', 10, 2, u"7", 1734.56, 1},
                                           TypingCase{0, 2, 0, 10, 2, u"125", 125, -1},
                                           TypingCase{0, 2, 0, 10, -2, u"45", 0.05, -2},
                                           TypingCase{1234.5, 2, u',', 10, 6, u"2", 2001234.5, 5},
                                           TypingCase{-123, 0, 0, 10, 3, u"5", 5123, 2}, // the sign position
                                           TypingCase{-123, 0, 0, 10, 1, u"9", -193, 0},
                                           // a digit at the sign of a grouped value makes it positive
                                           TypingCase{-123.456, 2, u',', 10, 3, u"5", 5123.46, 2},
                                           TypingCase{-999.5, 2, u',', 10, 3, u"1", 1999.5, 2},
                                           TypingCase{-123456, 0, u',', 10, 6, u"7", 7123456, 5},
                                           TypingCase{1234.5, 2, u'_', 10, 3, u"7", 7234.5, 2},
                                           TypingCase{255, 0, 0, 16, 1, u"a", 175, 0},
                                           TypingCase{0, 9, u',', 10, -8, u"12", 1.2e-8, -9}));

TEST(PlusSpinModel, TypingClampsToTheBoundsAndAnnouncesOnce)
{
    // With bounds 10 to 100, typing 9 into the hundreds of 10 would give 910. That is clamped to
    // 100, with a single notification.
    Spin X(10, 0, QChar(), 10, 100);
    X.M.SelectDigit(2);
    X.M.TypeCharacter(u'9');
    EXPECT_EQ(X.M.Value(), 100);
    EXPECT_EQ(X.Changes, 1);
}

TEST(PlusSpinModel, DigitThatLeavesTheTextUnparseableChangesNothing)
{
    Spin X(-123, 0);
    X.M.SelectDigit(4); // a placeholder in front of the sign
    const QString Before = X.M.Text();
    // The digit would give "5-123", which ParseDigits rejects. The result is Invalid, and the
    // value, text and selection stay as they were.
    EXPECT_EQ(X.M.TypeCharacter(u'5'), PlusSpinModel::TypeResult::Invalid);
    EXPECT_EQ(X.M.Value(), -123);
    EXPECT_EQ(X.M.Text(), Before);
    EXPECT_EQ(X.M.IncExponent(), 4);
    EXPECT_EQ(X.Changes, 0);
}

TEST(PlusSpinModel, KeysThatAreNoDigitOfTheBaseAreIgnored)
{
    // Base 8 rejects 8 and 9 as well as every non-digit. With the editor disabled, even a valid
    // digit is ignored.
    Spin X(12, 0, QChar(), 0, 0, 8);
    for (char16_t K : {u'8', u'9', u'x', u'-', u'.', u' '}) {
        EXPECT_EQ(X.M.TypeCharacter(QChar(K)), PlusSpinModel::TypeResult::Ignored) << char(K);
    }
    X.M.WriteEditorEnabled(false);
    EXPECT_EQ(X.M.TypeCharacter(u'1'), PlusSpinModel::TypeResult::Ignored);
    EXPECT_EQ(X.M.Value(), 12);
}

struct ParseCase {
    const char16_t* Text;
    int Base;
    bool Ok;
    double Value;
};

class ParseDigitsTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseDigitsTest, ParsesDigitsOfTheBase)
{
    const ParseCase& C = GetParam();
    // '_' reads as a zero digit, so "_1_0" is 100, and letters are digits above 9 ("J.8" in base
    // 20 is 19 + 8/20). A group separator, a second point, a sign after the start or an
    // out-of-base digit yields no value.
    const std::optional<double> R = PlusSpinModel::ParseDigits(QString::fromUtf16(C.Text), C.Base);
    ASSERT_EQ(R.has_value(), C.Ok);
    if (C.Ok) {
        EXPECT_DOUBLE_EQ(*R, C.Value);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, ParseDigitsTest,
                         ::testing::Values(ParseCase{u"123.45", 10, true, 123.45}, ParseCase{u"-1.5", 10, true, -1.5},
                                           ParseCase{u"0.1", 10, true, 0.1}, ParseCase{u"_1_0", 10, true, 100},
                                           ParseCase{u"ff", 16, true, 255}, ParseCase{u"J.8", 20, true, 19.4},
                                           ParseCase{u"101.1", 2, true, 5.5}, ParseCase{u"-", 10, false, 0},
                                           ParseCase{u"1.2.3", 10, false, 0}, ParseCase{u"5-123", 10, false, 0},
                                           ParseCase{u"12a", 10, false, 0}, ParseCase{u"1,234", 10, false, 0},
                                           ParseCase{u"18", 8, false, 0}));

// --- RightZero -----------------------------------------------------------------

struct RightZeroCase {
    double Value;
    int Decimals;
    int Exponent;
    double Expected;
};

class RightZeroTest : public ::testing::TestWithParam<RightZeroCase> {};

TEST_P(RightZeroTest, ZeroesEveryDigitRightOfTheSelection)
{
    const RightZeroCase& C = GetParam();
    Spin X(C.Value, C.Decimals);
    X.M.SelectDigit(C.Exponent);
    // The digits right of the selection are zeroed and the sign is kept (-1234.56 at exponent 1
    // gives -1230); a selection left of the leading digit gives 0. The value is first rounded to
    // 12 significant digits, so 999.999999999999 becomes 1000 before the tenths are kept.
    X.M.RightZero();
    EXPECT_DOUBLE_EQ(X.M.Value(), C.Expected);
}

INSTANTIATE_TEST_SUITE_P(Table, RightZeroTest,
                         ::testing::Values(RightZeroCase{1234.56, 2, 1, 1230}, RightZeroCase{12.345, 3, -1, 12.3},
                                           RightZeroCase{1234.56, 2, 0, 1234}, RightZeroCase{1234.56, 2, -2, 1234.56},
                                           RightZeroCase{1234.56, 2, 3, 1000}, RightZeroCase{-1234.56, 2, 1, -1230},
                                           RightZeroCase{1234.56, 2, 6, 0},
                                           RightZeroCase{4000000123.0, 0, 2, 4000000100.0},
                                           RightZeroCase{1234567890123.45, 2, 3, 1234567890000.0},
                                           RightZeroCase{0.123456789012345, 15, -3, 0.123},
                                           RightZeroCase{999.999999999999, 12, -1, 1000}));

TEST(PlusSpinModel, FixedTextRoundsToTwelveSignificantDigitsWithoutExponent)
{
    // 1234567890123.45 keeps 12 significant digits as 1234567890120, and the requested places are
    // padded with zeros. 1e20 prints in full with no exponent.
    EXPECT_EQ(S(PlusSpinModel::FixedText(1234567890123.45, 12, 2)), "1234567890120.00");
    EXPECT_EQ(S(PlusSpinModel::FixedText(0.000123456789012345, 12, 18)), "0.000123456789012000");
    EXPECT_EQ(S(PlusSpinModel::FixedText(-12.345, 12, 3)), "-12.345");
    EXPECT_EQ(S(PlusSpinModel::FixedText(1e20, 12, 0)), "100000000000000000000");
}

// --- change notification ---------------------------------------------------

TEST(PlusSpinModel, ProgramWritesAnnounceOnlyChangesAndSetValueIsSilent)
{
    Spin X(0, 2);
    // The same value written twice announces once, and SetValue changes the value silently. With
    // the model disabled a program write still announces, but StepUp leaves the value at 8.
    X.M.WriteValue(5);
    X.M.WriteValue(5);
    EXPECT_EQ(X.Changes, 1);
    X.M.SetValue(7);
    EXPECT_EQ(X.M.Value(), 7);
    EXPECT_EQ(X.Changes, 1);
    X.M.WriteEnabled(false);
    X.M.WriteValue(8);
    EXPECT_EQ(X.Changes, 2);
    X.M.StepUp();
    EXPECT_EQ(X.M.Value(), 8);
}

TEST(PlusSpinModel, SteppingAtTheUpperBoundChangesNothing)
{
    // A step past the maximum would end at 1000 again, so nothing changes and nothing is
    // announced.
    Spin X(1000, 0, QChar(), 0, 1000);
    X.M.StepUp();
    EXPECT_EQ(X.M.Value(), 1000);
    EXPECT_EQ(X.Changes, 0);
}

TEST(PlusSpinModel, NewBoundsReclampTheValue)
{
    // A bare model is used so the hook sees the bound writes themselves. Raising the minimum to
    // 1e-8 pulls the value up and announces once; writing the same minimum again announces
    // nothing.
    PlusSpinModel M;
    int Changes = 0;
    M.NotifyChangeHook = [&] { ++Changes; };
    M.WriteMaxValue(1000);
    EXPECT_EQ(Changes, 0);
    M.WriteMinValue(1e-8);
    EXPECT_EQ(M.Value(), 1e-8);
    EXPECT_EQ(Changes, 1);
    M.WriteMinValue(1e-8);
    EXPECT_EQ(Changes, 1);
}

TEST(PlusSpinModel, SpinWithoutTrackSpinAnnouncesOnceAtItsEnd)
{
    Spin X(0, 0);
    // With TrackSpin off, steps between BeginSpin and EndSpin only set Modified. EndSpin announces
    // once and clears it, so a second EndSpin has nothing to announce.
    X.M.WriteTrackSpin(false);
    X.M.BeginSpin();
    for (int I = 0; I < 10; ++I)
        X.M.StepUp();
    EXPECT_EQ(X.M.Value(), 10);
    EXPECT_EQ(X.Changes, 0);
    EXPECT_TRUE(X.M.Modified());
    X.M.EndSpin();
    EXPECT_EQ(X.Changes, 1);
    EXPECT_FALSE(X.M.Modified());
    X.M.EndSpin();
    EXPECT_EQ(X.Changes, 1);
}

TEST(PlusSpinModel, IntValueRoundsTiesToEven)
{
    // Ties go to the even integer: 2.5 gives 2, 3.5 gives 4, -0.5 gives 0. 4e9 needs the 64-bit
    // result.
    const std::vector<std::pair<double, qint64>> Cases = {{2.5, 2}, {3.5, 4}, {-2.5, -2}, {2.4, 2}, {4e9, 4000000000LL},
                                                          {-0.5, 0}};
    for (const auto& [V, Expected] : Cases) {
        const Spin X(V, 2);
        EXPECT_EQ(X.M.IntValue(), Expected) << V;
    }
}

} // namespace
