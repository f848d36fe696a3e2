// Text rules of the link that need no device: end-of-response codes, log
// line formats, reply conversion, the port list and the command-line switches.

#include "LinkTestSupport.h"

#include "platform/CommandLine.h"
#include "platform/KeyboardState.h"

#include <QTime>

#include <gtest/gtest.h>

namespace {

// written is the end-of-response text as it is set. raw is the byte sequence the port must derive
// from it, where "#13" stands for a carriage return.
struct EorCase {
    QByteArray written;
    QByteArray raw;
};

class EndOfResponseCodes : public ::testing::TestWithParam<EorCase> {};

// Each row checks that EndOfResponse gives back the written text unchanged and that
// EndOfResponseRaw gives the derived bytes. A rig on an empty port list is enough, since no port
// is opened.
TEST_P(EndOfResponseCodes, DeriveTheRawSequence)
{
    LinkRig rig(QString{});
    rig.Port.SetEndOfResponse(GetParam().written);
    EXPECT_EQ(rig.Port.EndOfResponse(), GetParam().written);
    EXPECT_EQ(rig.Port.EndOfResponseRaw(), GetParam().raw);
}

// Traced rows: "#13#10" gives CR LF, and "OK#13" keeps its leading text to give "OK\r". In "#13x"
// a letter follows the digits, so the whole text stays as written. "#62#" gives a single ">", and
// an empty code gives empty raw bytes.
INSTANTIATE_TEST_SUITE_P(Examples, EndOfResponseCodes,
                         ::testing::Values(EorCase{"#13#10", "\r\n"}, EorCase{"#13", "\r"}, EorCase{"\r", "\r"},
                                           EorCase{"OK#13", "OK\r"}, EorCase{"#13x", "#13x"},
                                           // a trailing '#' adds nothing
                                           EorCase{"#13#", "\r"},
                                           // an empty code between two '#' keeps the text as written
                                           EorCase{"#13##10", "#13##10"}, EorCase{"", ""},
                                           // after the first '#' nothing is copied literally
                                           EorCase{"A#65B", "A#65B"}, EorCase{"#62#", ">"}));

// A fixed QTime makes the stamps exact. Hours, minutes and seconds take two digits and
// milliseconds take three, so 9:05:07 with 42 ms reads 09:05:07.042. Each kind of line is compared
// whole, which pins its spacing and punctuation.
TEST(CommLogLines, HaveTheirExactFormats)
{
    const QString t = CommLog::TimeStamp(QTime(9, 5, 7, 42));
    EXPECT_EQ(t, QStringLiteral("09:05:07.042"));
    EXPECT_EQ(CommLog::TimeStamp(QTime(23, 59, 59, 999)), QStringLiteral("23:59:59.999"));
    EXPECT_EQ(CommLog::SentLine(t, QStringLiteral(":PULS0:STAT?")),
              QStringLiteral("Sent    (09:05:07.042): :PULS0:STAT?"));
    EXPECT_EQ(CommLog::ReceivedLine(t, QStringLiteral("1")), QStringLiteral("Received(09:05:07.042): 1"));
    EXPECT_EQ(CommLog::ExceptionLine(t), QStringLiteral("Exception Error (09:05:07.042"));
    EXPECT_EQ(CommLog::CommandDisabledLine(t, QStringLiteral(":PULS1:DEL 1")),
              QStringLiteral("Command Disabled:    (09:05:07.042): :PULS1:DEL 1"));
    EXPECT_EQ(CommLog::ComportInUseLine(t, QStringLiteral(":PULS1:DEL 1")),
              QStringLiteral("Comport in use:    (09:05:07.042): :PULS1:DEL 1"));
    EXPECT_EQ(CommLog::TimeoutLine(t), QStringLiteral("Timeout Error(09:05:07.042)"));
}

// ConvertReply strips only trailing control and blank characters, so the leading spaces of "  ok
// \t\r" survive and a reply made only of controls becomes empty. Each byte inside the reply stays
// one character of the same value. The six bytes ending in CR therefore give five characters, with
// 0, 0xFF and 0xE9 kept.
TEST(ReplyConversion, TrimsOnlyTrailingControlsAndKeepsEveryByte)
{
    EXPECT_EQ(Communication::ConvertReply("1\r\n"), QStringLiteral("1"));
    EXPECT_EQ(Communication::ConvertReply("  ok \t\r"), QStringLiteral("  ok"));
    EXPECT_EQ(Communication::ConvertReply(QByteArray("\x01\x00", 2)), QString());
    const QString converted = Communication::ConvertReply(QByteArray("a\x00\xff\xe9z\r", 6));
    ASSERT_EQ(converted.size(), 5);
    EXPECT_EQ(converted.at(1).unicode(), 0);
    EXPECT_EQ(converted.at(2).unicode(), 0xFF);
    EXPECT_EQ(converted.at(3).unicode(), 0xE9);
}

// ok tells whether ToFloat must accept the text. value is checked only when ok holds.
struct NumberCase {
    QByteArray text;
    bool ok;
    double value;
};

class FloatConversion : public ::testing::TestWithParam<NumberCase> {};

// value starts at -1, so an accepted conversion must overwrite it. The text is printed on failure
// to name the row.
TEST_P(FloatConversion, UsesThePointOnly)
{
    double value = -1;
    EXPECT_EQ(Communication::ToFloat(GetParam().text, value), GetParam().ok) << GetParam().text.constData();
    if (GetParam().ok) {
        EXPECT_DOUBLE_EQ(value, GetParam().value);
    }
}

// A comma is never taken as a decimal or group mark, so "1,500" fails like "1,5". Exponents and a
// leading plus are accepted, so "+2.5e1" gives 25. "inf", an embedded NUL, a 0xA0 or 0x85 byte at
// either end, and an inner blank all fail.
INSTANTIATE_TEST_SUITE_P(
    Replies, FloatConversion,
    ::testing::Values(NumberCase{"1.5E-3", true, 0.0015}, NumberCase{"1,5", false, 0}, NumberCase{"1,500", false, 0},
                      NumberCase{"-2.25", true, -2.25}, NumberCase{"0.000000100", true, 1e-7},
                      NumberCase{"abc", false, 0}, NumberCase{"", false, 0}, NumberCase{"inf", false, 0},
                      // only what is at most a blank is trimmed, and by the caller:
                      // a NUL, a no-break space or a next-line character is no number
                      NumberCase{QByteArray("1\0X", 3), false, 0}, NumberCase{QByteArray("12\0", 3), false, 0},
                      NumberCase{"\xA0"
                                 "12",
                                 false, 0},
                      NumberCase{"12\xA0", false, 0},
                      NumberCase{"\x85"
                                 "12",
                                 false, 0},
                      NumberCase{"12\x85", false, 0}, NumberCase{"1 2", false, 0}, NumberCase{"+2.5e1", true, 25}));

// ToInt takes only decimal whole numbers that fit 32 bits. 2147483648 is one past the largest
// qint32, so it fails. ToInt64 accepts 9000000000, which needs 64 bits, but it rejects exponent
// notation.
TEST(IntConversion, AcceptsDecimalWholeNumbersInRange)
{
    qint32 i = -1;
    EXPECT_TRUE(Communication::ToInt("42", i));
    EXPECT_EQ(i, 42);
    EXPECT_TRUE(Communication::ToInt("-7", i));
    EXPECT_EQ(i, -7);
    EXPECT_FALSE(Communication::ToInt("4.5", i));
    EXPECT_FALSE(Communication::ToInt("2147483648", i));
    EXPECT_FALSE(Communication::ToInt("ON", i));
    qint64 l = -1;
    EXPECT_TRUE(Communication::ToInt64("9000000000", l));
    EXPECT_EQ(l, 9000000000LL);
    EXPECT_FALSE(Communication::ToInt64("1e3", l));
}

TEST(PortList, FollowsTheModemRuleSortsAndDropsZero)
{
    // Value names are device paths; a name with "Modem" in it (case matters) is never offered.
    LinkRig rig(QStringLiteral("COM7=/dev/a;COM3=/dev/b;COM12=/dev/Modem1;COM5=/dev/modem;COM0=/dev/c;"
                               "COMX=/dev/d;COM150=/dev/e;LPT2=/dev/f"));
    // The result is sorted by number. Only /dev/Modem1 is dropped, because "/dev/modem" does not
    // match "Modem" in case. COM0 and COMX are dropped, and the LPT2 entry still yields 2.
    EXPECT_EQ(rig.Port.GetValidSerialPorts(), (QList<int>{2, 3, 5, 7, 150}));
    // DevicePath maps a listed number to its path. It gives an empty string for a number that is
    // not listed, such as 4, and for 0, which the list dropped.
    EXPECT_EQ(rig.Ports.DevicePath(150), QStringLiteral("/dev/e"));
    EXPECT_EQ(rig.Ports.DevicePath(4), QString());
    EXPECT_EQ(rig.Ports.DevicePath(0), QString());
}

TEST(PortList, EnumeratedDevicesKeepTheirNumbers)
{
    // Each device family has its own block of numbers. ttyS0 to ttyS31 map to 1 to 32, and ttyUSB
    // starts at 33. ttyACM2 is 67, so ttyACM starts at 65, and ttyAMA0 is 97. ttyUSB32 falls past
    // its block, and it, a zero-padded index and a pseudo-terminal all give 0.
    EXPECT_EQ(platform::PortDirectory::NumberOfDevice(QStringLiteral("/dev/ttyS0")), 1);
    EXPECT_EQ(platform::PortDirectory::NumberOfDevice(QStringLiteral("/dev/ttyS31")), 32);
    EXPECT_EQ(platform::PortDirectory::NumberOfDevice(QStringLiteral("/dev/ttyUSB0")), 33);
    EXPECT_EQ(platform::PortDirectory::NumberOfDevice(QStringLiteral("/dev/ttyACM2")), 67);
    EXPECT_EQ(platform::PortDirectory::NumberOfDevice(QStringLiteral("/dev/ttyAMA0")), 97);
    EXPECT_EQ(platform::PortDirectory::NumberOfDevice(QStringLiteral("/dev/ttyUSB32")), 0);
    EXPECT_EQ(platform::PortDirectory::NumberOfDevice(QStringLiteral("/dev/ttyUSB01")), 0);
    EXPECT_EQ(platform::PortDirectory::NumberOfDevice(QStringLiteral("/dev/pts/3")), 0);
}

TEST(PickerEntries, CarryTheDeviceAndParseTheNumber)
{
    LinkRig rig(QStringLiteral("COM150=/dev/pts/9"));
    // The entry text joins the COM name, two spaces and the device path. PortNumberOfEntry reads
    // the number back from either that full entry or a bare COM name.
    EXPECT_EQ(rig.Port.PortEntryText(150), QStringLiteral("COM150  /dev/pts/9"));
    EXPECT_EQ(TLKComPort::PortNumberOfEntry(QStringLiteral("COM150  /dev/pts/9")), 150);
    EXPECT_EQ(TLKComPort::PortNumberOfEntry(QStringLiteral("COM3")), 3);
}

TEST(ComPortDefaults, AreTheComponentsDesignValues)
{
    // A rig on an empty port list shows the port's state before anything is set or opened.
    LinkRig rig(QString{});
    EXPECT_FALSE(rig.Port.AllowEvents());
    EXPECT_EQ(rig.Port.Baud(), 9600);
    EXPECT_EQ(rig.Port.Handshaking(), THandshake::hsNone);
    EXPECT_EQ(rig.Port.Parity(), TParity::parNone);
    EXPECT_EQ(rig.Port.Port(), 1);
    EXPECT_EQ(rig.Port.ResponseTime(), 1000u);
    EXPECT_TRUE(rig.Port.ShowErrors());
    EXPECT_FALSE(rig.Port.Opened());
    EXPECT_FALSE(rig.Port.InUse());
    EXPECT_FALSE(rig.Port.TimedOut());
    EXPECT_EQ(rig.Port.InCount(), 0);
    // SetVersion leaves Version at its fixed value, as the next check expects.
    rig.Port.SetVersion(QStringLiteral("9.9.9"));
    EXPECT_EQ(rig.Port.Version(), QStringLiteral("2.0.2"));
}

struct SwitchCase {
    QStringList args;
    bool log;
};

class LogSwitch : public ::testing::TestWithParam<SwitchCase> {};

// The joined arguments are printed so a failing row can be identified.
TEST_P(LogSwitch, IsFoundWithDashOrSlashInAnyCase)
{
    EXPECT_EQ(platform::FindCmdLineSwitch(GetParam().args, QStringLiteral("log")), GetParam().log)
        << GetParam().args.join(QLatin1Char(' ')).toStdString();
}

// A match needs exactly "log" after one dash or slash, in any case, in an argument after the
// first. So "--log", "-logging" and a bare "log" fail, and "-Log" matches even after another
// switch.
INSTANTIATE_TEST_SUITE_P(
    Arguments, LogSwitch,
    ::testing::Values(SwitchCase{{"pulsepanel", "-log"}, true}, SwitchCase{{"pulsepanel", "/LOG"}, true},
                      SwitchCase{{"pulsepanel", "-demo", "-Log"}, true}, SwitchCase{{"pulsepanel", "log"}, false},
                      SwitchCase{{"pulsepanel", "--log"}, false}, SwitchCase{{"pulsepanel", "-logging"}, false},
                      // the program's own name never counts
                      SwitchCase{{"-log"}, false}, SwitchCase{{"pulsepanel"}, false}));

// SwitchKeyboardState reports held keys from command-line switches. A demo switch reports the left
// Shift as down, a pick switch reports Space, and an argument list without either reports neither.
TEST(KeySwitches, StandInForHeldKeys)
{
    const platform::SwitchKeyboardState none({QStringLiteral("p")}, nullptr);
    EXPECT_FALSE(none.IsSpaceDown());
    EXPECT_FALSE(none.IsLeftShiftDown());
    const platform::SwitchKeyboardState demo({QStringLiteral("p"), QStringLiteral("/DEMO")}, nullptr);
    EXPECT_FALSE(demo.IsSpaceDown());
    EXPECT_TRUE(demo.IsLeftShiftDown());
    const platform::SwitchKeyboardState pick({QStringLiteral("p"), QStringLiteral("-Pick")}, nullptr);
    EXPECT_TRUE(pick.IsSpaceDown());
    EXPECT_FALSE(pick.IsLeftShiftDown());
}

} // namespace
