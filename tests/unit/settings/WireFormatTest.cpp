/*
 * Tests the number texts sent to the generator and saved in snapshots. FixedText prints a set
 * number of decimals, and GeneralNumberText gives the shortest form with at most fifteen
 * significant digits. The rounding helpers, the 32-bit clamps and Low32 are covered, and so is
 * WireDecimals, which gives the decimals a set command carries from its header. One test checks
 * WireDecimals against the lines that SystemCommands and ChannelCommands actually build. The last
 * test switches the C and Qt locales to German and expects every text to stay as it was.
 */
#include <gtest/gtest.h>

#include <ostream>

#include <QLocale>

#include <clocale>
#include <cstdlib>
#include <limits>

#include "settings/ChannelCommands.h"
#include "settings/SystemCommands.h"
#include "settings/WireFormat.h"

namespace {

struct FixedCase {
    double value;
    int decimals;
    const char* text;
};

void PrintTo(const FixedCase& c, std::ostream* os)
{
    *os << c.value << " at " << c.decimals;
}

class FixedTextCases : public ::testing::TestWithParam<FixedCase> {};

// FixedText rounds halves away from zero, unlike RoundHalfEven below. For example, 0.125 at two
// decimals is "0.13" and -0.125 is "-0.13". Carries run through the point, so 9.999 becomes
// "10.00". A negative value that rounds to zero, such as -0.001, prints "0.00" without a sign.
TEST_P(FixedTextCases, HasExactlyTheDecimals)
{
    EXPECT_EQ(FixedText(GetParam().value, GetParam().decimals).toStdString(), GetParam().text) << GetParam().value;
}

INSTANTIATE_TEST_SUITE_P(
    Table, FixedTextCases,
    ::testing::Values(FixedCase{0.001, 9, "0.001000000"}, FixedCase{0.000001, 9, "0.000001000"},
                      // a 50 ps period is cut to nine decimals on the wire
                      FixedCase{0.00000100005, 9, "0.000001000"}, FixedCase{5000, 9, "5000.000000000"},
                      FixedCase{1e-7, 11, "0.00000010000"}, FixedCase{0.000000125, 11, "0.00000012500"},
                      FixedCase{-0.00000000025, 11, "-0.00000000025"},
                      FixedCase{-999.99999999975, 11, "-999.99999999975"},
                      FixedCase{999.99999999975, 11, "999.99999999975"}, FixedCase{2.5, 2, "2.50"},
                      FixedCase{0.2, 2, "0.20"}, FixedCase{15, 2, "15.00"}, FixedCase{0.0, 2, "0.00"},
                      // halves go away from zero, carries run through the point
                      FixedCase{0.125, 2, "0.13"}, FixedCase{-0.125, 2, "-0.13"}, FixedCase{0.995, 2, "1.00"},
                      FixedCase{9.999, 2, "10.00"}, FixedCase{2.5e-9, 9, "0.000000003"},
                      FixedCase{0.0000000015, 9, "0.000000002"}, FixedCase{0.00000000049, 9, "0.000000000"},
                      // a value that rounds to zero carries no sign
                      FixedCase{-0.001, 2, "0.00"}, FixedCase{-0.0, 2, "0.00"}, FixedCase{1e-20, 11, "0.00000000000"},
                      FixedCase{123456789.5, 0, "123456790"}, FixedCase{4000000000.0, 0, "4000000000"}));

struct GeneralCase {
    double value;
    const char* text;
};

class GeneralNumber : public ::testing::TestWithParam<GeneralCase> {};

// Plain notation is kept from 1E-4 up to fifteen digits before the point. Smaller or larger values
// take an E exponent with no plus sign and no leading zeros: 0.00005 gives "5E-5" and 1e15 gives
// "1E15". Fifteen digits also hide binary error, so 0.1 + 0.2 prints "0.3".
TEST_P(GeneralNumber, IsShortestWithFifteenDigits)
{
    EXPECT_EQ(GeneralNumberText(GetParam().value).toStdString(), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Table, GeneralNumber,
    ::testing::Values(GeneralCase{0.00000005, "5E-8"}, GeneralCase{0.001, "0.001"}, GeneralCase{1.25e-7, "1.25E-7"},
                      GeneralCase{1e-7, "1E-7"}, GeneralCase{2.5e-10, "2.5E-10"}, GeneralCase{0.00005, "5E-5"},
                      GeneralCase{2.5e-5, "2.5E-5"}, GeneralCase{0.0005, "0.0005"}, GeneralCase{0.0001, "0.0001"},
                      GeneralCase{0.0, "0"}, GeneralCase{-0.0, "0"}, GeneralCase{25, "25"}, GeneralCase{2.5, "2.5"},
                      GeneralCase{1000, "1000"}, GeneralCase{-999.99999999975, "-999.99999999975"},
                      GeneralCase{-2.5e-10, "-2.5E-10"}, GeneralCase{0.1 + 0.2, "0.3"},
                      GeneralCase{1.0 / 3.0, "0.333333333333333"}, GeneralCase{999999999999999.0, "999999999999999"},
                      GeneralCase{1e15, "1E15"}, GeneralCase{123456789012345678.0, "1.23456789012346E17"},
                      // rounding to fifteen digits can carry into the next decade
                      GeneralCase{0.000099999999999999999, "0.0001"}, GeneralCase{9.99999999999999999e-8, "1E-7"},
                      GeneralCase{1.5e-300, "1.5E-300"}, GeneralCase{4294967295.0, "4294967295"}));

// Infinities and NaN give fixed texts instead of failing.
TEST(GeneralNumber, NonFiniteValuesGiveAText)
{
    EXPECT_EQ(GeneralNumberText(std::numeric_limits<double>::infinity()), QStringLiteral("INF"));
    EXPECT_EQ(GeneralNumberText(-std::numeric_limits<double>::infinity()), QStringLiteral("-INF"));
    EXPECT_EQ(GeneralNumberText(std::numeric_limits<double>::quiet_NaN()), QStringLiteral("NAN"));
}

struct RoundCase {
    double value;
    double rounded;
};

class HalfEven : public ::testing::TestWithParam<RoundCase> {};
TEST_P(HalfEven, RoundsHalvesToEven)
{
    // Exact halves go to the even neighbour, so 2.5 gives 2 and -0.5 gives 0, while 2.5001 still
    // rounds up to 3.
    EXPECT_EQ(RoundHalfEven(GetParam().value), GetParam().rounded);
}
INSTANTIATE_TEST_SUITE_P(Table, HalfEven,
                         ::testing::Values(RoundCase{0.5, 0}, RoundCase{1.5, 2}, RoundCase{2.5, 2}, RoundCase{3.5, 4},
                                           RoundCase{2.4999, 2}, RoundCase{2.5001, 3}, RoundCase{-0.5, 0},
                                           RoundCase{-1.5, -2}, RoundCase{-2.5, -2}, RoundCase{250, 250},
                                           RoundCase{4294967294.5, 4294967294}));

TEST(Counts, AreRoundedAndHeldInTheirWidth)
{
    // Counts round half-even, so 250.5 gives 250 and 251.5 gives 252. Values above the range clamp
    // to the type's maximum, negatives clamp to 0 for the unsigned form, and NaN gives 0.
    EXPECT_EQ(RoundToUInt32(250.5), 250u);
    EXPECT_EQ(RoundToUInt32(251.5), 252u);
    EXPECT_EQ(RoundToUInt32(4000000000.0), 4000000000u);
    EXPECT_EQ(RoundToUInt32(5e9), 4294967295u);
    EXPECT_EQ(RoundToUInt32(-3), 0u);
    EXPECT_EQ(RoundToInt32(1000000.5), 1000000);
    EXPECT_EQ(RoundToInt32(-2.5), -2);
    EXPECT_EQ(RoundToInt32(3e9), 2147483647);
    EXPECT_EQ(RoundToInt32(std::numeric_limits<double>::quiet_NaN()), 0);
}

TEST(Counts, KeepTheLowThirtyTwoBitsOfAWideReply)
{
    // Low32 keeps the low 32 bits of a 64-bit reply, so 2^32 + 7 gives 7 and -1 gives 4294967295.
    EXPECT_EQ(Low32(250), 250u);
    EXPECT_EQ(Low32(4294967296LL + 7), 7u);
    EXPECT_EQ(Low32(4294967295LL), 4294967295u);
    EXPECT_EQ(Low32(-1), 4294967295u);
}

TEST(Decimal, PlainDigits)
{
    EXPECT_EQ(DecimalText(0), QStringLiteral("0"));
    EXPECT_EQ(DecimalText(4000000000LL), QStringLiteral("4000000000"));
    EXPECT_EQ(DecimalText(-17), QStringLiteral("-17"));
}

TEST(WireDecimals, ByTheHeaderOfTheSetCommand)
{
    // Headers match without regard to case. The period takes 9 decimals, the delay and width of
    // channels 1 to 8 take 11, and levels and amplitude take 2. Counts, keywords, channel 0 or 9
    // delay, extra or longer parts, a missing leading colon and the empty header give no value.
    const QList<std::pair<const char*, std::optional<int>>> cases = {
        {":PULS0:PER", 9},
        {":puls0:per", 9},
        {":PULS1:DEL", 11},
        {":PULS8:WIDT", 11},
        {":pulS3:del", 11},
        {":PULS2:OUTP:AMPL", 2},
        {":PULS0:TRIG:LEV", 2},
        {":PULS0:EXT:LEV", 2},
        {":PULS0:GATE:LEV", 2},
        {":PULS0:ICL:LEV", 2},
        {":PULS0:BCO", {}},
        {":PULS0:ICL:RAT", {}},
        {":PULS1:BCO", {}},
        {":PULS1:MUX", {}},
        {":PULS0:MOD", {}},
        {":PULS1:SYNC", {}},
        {":PULS0:DEL", {}},
        {":PULS9:DEL", {}},
        {":PULS1:DELAY", {}},
        {"PULS1:DEL", {}},
        {":PULS1:DEL:X", {}},
        {":PULS", {}},
        {"", {}},
    };
    for (const auto& [header, decimals] : cases)
        EXPECT_EQ(WireDecimals(QLatin1String(header)), decimals) << header;
}

// The decimals by header are the ones the command lines carry: for every set
// command with a number, the digits after its point (none for a whole number).
TEST(WireDecimals, AreThoseOfTheCommandLines)
{
    const QStringList lines = {
        SystemCommands::Period(0.001),
        SystemCommands::TriggerThreshold(ModelFamily::M42, 1.5),
        SystemCommands::TriggerThreshold(ModelFamily::M41, 1.5),
        SystemCommands::GateThreshold(-2.0),
        SystemCommands::InputClockLevel(0.5),
        SystemCommands::InputClockRate(25),
        SystemCommands::BurstCount(7),
        SystemCommands::DutyOnCount(7),
        SystemCommands::DutyOffCount(7),
        ChannelCommands::Delay(1, 1.25e-5),
        ChannelCommands::Width(8, 1e-7),
        ChannelCommands::Amplitude(4, 5.0),
        ChannelCommands::BurstCount(2, 3),
        ChannelCommands::DutyOnCount(2, 3),
        ChannelCommands::DutyOffCount(2, 3),
        ChannelCommands::WaitCount(2, 3),
        ChannelCommands::Mux(2, 3),
    };
    // The value is the text after the first blank, and its decimals are the digits after its
    // point. A whole number has none, which value_or(0) matches for headers without decimals.
    for (const QString& line : lines) {
        const qsizetype blank = line.indexOf(QLatin1Char(' '));
        // ASSERT stops the test at a line without a blank, since mid and left would then cut the
        // wrong text.
        ASSERT_GT(blank, 0) << line.toStdString();
        const QString value = line.mid(blank + 1);
        const qsizetype point = value.indexOf(QLatin1Char('.'));
        EXPECT_EQ(WireDecimals(line.left(blank)).value_or(0), point < 0 ? 0 : value.size() - point - 1)
            << line.toStdString();
    }
}

// Under a locale with a decimal comma and "." grouping, every text stays the same.
TEST(WireNumbers, DoNotFollowTheUserLocale)
{
    // The texts are first made under the C locale.
    const QStringList before = {PeriodText(0.001),         TimeText(-0.000000125),        LevelText(2.5),
                                GeneralNumberText(2.5e-5), GeneralNumberText(1234567.25), DecimalText(4000000000LL)};

#ifdef PP_TEST_LOCPATH
    // LOCPATH lets the C library find the German locale in a directory given by the build, when it
    // defines PP_TEST_LOCPATH.
    setenv("LOCPATH", PP_TEST_LOCPATH, 1);
#endif
    // setlocale returns null when the locale is missing. The test then goes on with only Qt's
    // default switched and reports a skip at its end.
    const char* cLocale = std::setlocale(LC_ALL, "de_DE.UTF-8");
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    ASSERT_EQ(QLocale().decimalPoint(), QStringLiteral(","));

    const QStringList after = {PeriodText(0.001),         TimeText(-0.000000125),        LevelText(2.5),
                               GeneralNumberText(2.5e-5), GeneralNumberText(1234567.25), DecimalText(4000000000LL)};
    // Both locales are restored before the expectations, so a failed check does not leave later
    // tests under the German locale.
    std::setlocale(LC_ALL, "C");
    QLocale::setDefault(QLocale::c());

    EXPECT_EQ(after, before);
    // Under German rules 1234567.25 would read "1.234.567,25", but every text must keep the point
    // and no grouping.
    EXPECT_EQ(after,
              (QStringList{QStringLiteral("0.001000000"), QStringLiteral("-0.00000012500"), QStringLiteral("2.50"),
                           QStringLiteral("2.5E-5"), QStringLiteral("1234567.25"), QStringLiteral("4000000000")}));
    if (cLocale == nullptr)
        GTEST_SKIP() << "the C library has no de_DE.UTF-8 locale; only the Qt default locale was switched";
}

} // namespace
