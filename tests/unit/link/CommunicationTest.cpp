// The command exchange over real pseudo-terminals: the bytes on the wire,
// the terminal echo, the log lines and the reaction to a lost connection.

#include "LinkTestSupport.h"
#include "RawPty.h"
#include "SimPeer.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using platform::DialogButton;

namespace {

const QRegularExpression kStamp(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d\\.\\d\\d\\d$"));

// "(hh:nn:ss.zzz) text" → text, after checking the stamp's form.
QString Unstamped(const QString& line)
{
    EXPECT_TRUE(line.startsWith(QLatin1Char('('))) << line.toStdString();
    const qsizetype close = line.indexOf(QStringLiteral(") "));
    EXPECT_TRUE(kStamp.match(line.mid(1, close - 1)).hasMatch()) << line.toStdString();
    return line.mid(close + 2);
}

// A log line "<head><stamp><tail>" → head + "*" + tail.
QString Masked(const QString& line)
{
    QString copy = line;
    copy.replace(QRegularExpression(QStringLiteral("\\d\\d:\\d\\d:\\d\\d\\.\\d\\d\\d")), QStringLiteral("*"));
    return copy;
}

struct SimRig {
    SimPeer Sim;
    LinkRig Link;
    explicit SimRig(const QStringList& options = {}, quint32 responseTime = 1000)
        : Sim(options), Link(PortsText({{7, Sim.Device()}}))
    {
        Link.OpenLikeDiscovery(7, 115200, responseTime);
    }
};

TEST(Exchange, AQueryWritesExactlyItsBytesAndTheStrayLineFeedIsPurged)
{
    RawPty pty;
    LinkRig rig(PortsText({{7, pty.Device()}}));
    rig.OpenLikeDiscovery(7, 115200);
    rig.Comm.SetPauseMs(1);
    QByteArray wire;
    std::thread peer([&]() {
        wire = pty.Receive(14);
        pty.Send("1\r");
    });
    EXPECT_EQ(rig.Comm.QueryValue(":PULS0:STAT"), QStringLiteral("1"));
    peer.join();
    EXPECT_EQ(wire, QByteArray(":PULS0:STAT?\r\n"));
    // The reply's line feed comes after the read ended; the next exchange
    // must throw it away instead of taking it as the start of its reply.
    pty.Send("\n");
    std::thread second([&]() {
        wire = pty.Receive(14);
        pty.Send("2\r");
    });
    EXPECT_EQ(rig.Comm.QueryValue(":PULS0:STAT"), QStringLiteral("2"));
    second.join();
    // The query is never echoed into the terminal.
    EXPECT_TRUE(rig.Terminal.Lines.isEmpty());
}

TEST(Exchange, ACommandIsSentWithItsBlanksEchoedWithoutThemAndLogged)
{
    RawPty pty;
    LinkRig rig(PortsText({{7, pty.Device()}}));
    rig.OpenLikeDiscovery(7, 115200);
    rig.Comm.SetPauseMs(1);
    rig.Flags.LoggingEnabled = true;
    QByteArray wire;
    std::thread peer([&]() {
        wire = pty.Receive(18);
        pty.Send("ok \r\n");
    });
    EXPECT_EQ(rig.Comm.SendCommand(":PULS1:DEL 0.1  "), QStringLiteral("ok"));
    peer.join();
    EXPECT_EQ(wire, QByteArray(":PULS1:DEL 0.1  \r\n"));
    ASSERT_EQ(rig.Terminal.Lines.size(), 2);
    EXPECT_EQ(Unstamped(rig.Terminal.Lines.at(0).Text), QStringLiteral(":PULS1:DEL 0.1"));
    EXPECT_EQ(rig.Terminal.Lines.at(0).Colour, TerminalColour::Command);
    EXPECT_EQ(Unstamped(rig.Terminal.Lines.at(1).Text), QStringLiteral("ok"));
    EXPECT_EQ(rig.Terminal.Lines.at(1).Colour, TerminalColour::Reply);
    ASSERT_EQ(rig.LogLines.size(), 2);
    EXPECT_EQ(Masked(rig.LogLines.at(0)), QStringLiteral("Sent    (*): :PULS1:DEL 0.1  "));
    EXPECT_EQ(Masked(rig.LogLines.at(1)), QStringLiteral("Received(*): ok"));
}

TEST(Exchange, QueriesAgainstTheSimulatorWithTheirLogLines)
{
    SimRig rig;
    rig.Link.Comm.SetPauseMs(1);
    rig.Link.Flags.LoggingEnabled = true;
    EXPECT_EQ(rig.Link.Comm.QueryValue(":PULS0:STAT"), QStringLiteral("0"));
    EXPECT_EQ(rig.Link.LogLines.size(), 2);
    EXPECT_EQ(Masked(rig.Link.LogLines.value(0)), QStringLiteral("Sent    (*): :PULS0:STAT?"));
    EXPECT_EQ(Masked(rig.Link.LogLines.value(1)), QStringLiteral("Received(*): 0"));

    EXPECT_DOUBLE_EQ(rig.Link.Comm.QueryFloat(":PULS1:WIDT"), rig.Link.Comm.QueryValue(":PULS1:WIDT").toDouble());
    EXPECT_EQ(rig.Link.Comm.QueryInt(":PULS0:BCO"), rig.Link.Comm.QueryValue(":PULS0:BCO").toInt());
    // A keyword where a number belongs: 0 and one exception line.
    rig.Link.LogLines.clear();
    EXPECT_EQ(rig.Link.Comm.QueryInt(":PULS0:MOD"), 0);
    EXPECT_EQ(rig.Link.LogLines.size(), 3);
    EXPECT_EQ(Masked(rig.Link.LogLines.value(2)), QStringLiteral("Exception Error (*"));
    EXPECT_EQ(rig.Link.Comm.QueryInt64(":PULS0:MOD"), 0);
    EXPECT_DOUBLE_EQ(rig.Link.Comm.QueryFloat(":PULS0:MOD"), 0.0);

    // The "?" goes after the whole text, even after an argument.
    rig.Link.Comm.QueryValue(":PULS0:COUN:COUN? TCNTS");
    EXPECT_EQ(rig.Sim.TranscriptTexts().last(), QStringLiteral(":PULS0:COUN:COUN? TCNTS?"));

    // With logging off nothing is written anywhere.
    rig.Link.Flags.LoggingEnabled = false;
    rig.Link.LogLines.clear();
    rig.Link.Comm.QueryValue(":PULS0:STAT");
    rig.Link.Comm.SendCommand(":PULS0:STAT 0");
    EXPECT_TRUE(rig.Link.LogLines.isEmpty());
}

TEST(Exchange, AnEmptyReplyYieldsZeroWithoutAnExceptionLine)
{
    SimRig rig({QStringLiteral("--silent")}, 100);
    rig.Link.Comm.SetPauseMs(1);
    rig.Link.Flags.LoggingEnabled = true;
    EXPECT_EQ(rig.Link.Comm.QueryInt(":PULS0:BCO"), 0);
    EXPECT_EQ(rig.Link.LogLines.size(), 2);
    EXPECT_EQ(Masked(rig.Link.LogLines.value(1)), QStringLiteral("Received(*): "));
}

// The link on a raw pseudo-terminal whose far end the test plays by hand,
// with logging on and hardly any pause.
struct PtyRig {
    PtyRig()
    {
        Link.OpenLikeDiscovery(7, 115200);
        Link.Comm.SetPauseMs(1);
        Link.Flags.LoggingEnabled = true;
    }
    // The far end takes the next line's `sent` bytes and answers `reply`.
    std::thread AnswerNext(int sent, const QByteArray& reply)
    {
        return std::thread([this, sent, reply]() {
            Pty.Receive(sent);
            Pty.Send(reply);
        });
    }

    RawPty Pty;
    LinkRig Link{PortsText({{7, Pty.Device()}})};
};

// The typed queries convert the whole reply: bytes that are no part of a
// number yield 0 and one exception line, blanks and controls around it are trimmed.
enum class Typed { Int, Int64, Float };

struct TypedReplyCase {
    QByteArray reply; // as it comes over the line
    Typed kind;
    double value;
    bool exception;
};

class TypedReplies : public ::testing::TestWithParam<TypedReplyCase> {};

TEST_P(TypedReplies, ConvertTheWholeReply)
{
    const TypedReplyCase& c = GetParam();
    PtyRig pty;
    LinkRig& rig = pty.Link;
    std::thread peer = pty.AnswerNext(13, c.reply);
    double value = -1;
    switch (c.kind) {
    case Typed::Int:
        value = rig.Comm.QueryInt(":PULS0:BCO");
        break;
    case Typed::Int64:
        value = static_cast<double>(rig.Comm.QueryInt64(":PULS0:BCO"));
        break;
    case Typed::Float:
        value = rig.Comm.QueryFloat(":PULS0:PER");
        break;
    }
    peer.join();
    EXPECT_DOUBLE_EQ(value, c.value);
    ASSERT_EQ(rig.LogLines.size(), c.exception ? 3 : 2);
    if (c.exception) {
        EXPECT_EQ(Masked(rig.LogLines.at(2)), QStringLiteral("Exception Error (*"));
    }
}

INSTANTIATE_TEST_SUITE_P(Replies, TypedReplies,
                         ::testing::Values(TypedReplyCase{QByteArray("1\0X\r", 4), Typed::Int, 0, true},
                                           TypedReplyCase{QByteArray("1\0X\r", 4), Typed::Int64, 0, true},
                                           TypedReplyCase{QByteArray("1\0X\r", 4), Typed::Float, 0, true},
                                           // a NUL at the end is one of the trailing controls that the reply loses
                                           TypedReplyCase{QByteArray("12\0\r", 4), Typed::Int, 12, false},
                                           TypedReplyCase{QByteArray("1\0"
                                                                     "2\r",
                                                                     4),
                                                          Typed::Int, 0, true},
                                           TypedReplyCase{"\xA0"
                                                          "12\r",
                                                          Typed::Float, 0, true},
                                           TypedReplyCase{"12\xA0\r", Typed::Float, 0, true},
                                           TypedReplyCase{"\x85"
                                                          "12\r",
                                                          Typed::Float, 0, true},
                                           TypedReplyCase{"12\x85\r", Typed::Float, 0, true},
                                           TypedReplyCase{"\xA0"
                                                          "12\r",
                                                          Typed::Int, 0, true},
                                           TypedReplyCase{" \t12 \r", Typed::Int, 12, false},
                                           TypedReplyCase{"\x01-7\x1f\r", Typed::Int64, -7, false},
                                           TypedReplyCase{" 1.5E-3\r", Typed::Float, 0.0015, false}));

// A reply with control characters inside it (two replies that arrived in one
// read, a NUL, an escape sequence) stays one stamped terminal line and one
// "Received(" log line: each control character is shown as a code in angle
// brackets, and so is a "<" that came over the line, so no reply can look
// like another. The caller still gets the bytes as they came.
struct ShownReplyCase {
    QByteArray wire;
    QString reply;
    QString shown;
};

class RepliesWithControls : public ::testing::TestWithParam<ShownReplyCase> {};

TEST_P(RepliesWithControls, StayOneStampedLine)
{
    const ShownReplyCase& c = GetParam();
    PtyRig pty;
    LinkRig& rig = pty.Link;
    std::thread peer = pty.AnswerNext(7, c.wire);
    EXPECT_EQ(rig.Comm.SendCommand("*IDN?"), c.reply);
    peer.join();
    ASSERT_EQ(rig.Terminal.Lines.size(), 2);
    EXPECT_EQ(Unstamped(rig.Terminal.Lines.at(1).Text), c.shown);
    ASSERT_EQ(rig.LogLines.size(), 2);
    EXPECT_EQ(Masked(rig.LogLines.at(1)), QStringLiteral("Received(*): ") + c.shown);

    // A query logs its reply the same way.
    rig.LogLines.clear();
    std::thread again = pty.AnswerNext(7, c.wire);
    EXPECT_EQ(rig.Comm.QueryValue("*IDN"), c.reply);
    again.join();
    ASSERT_EQ(rig.LogLines.size(), 2);
    EXPECT_EQ(Masked(rig.LogLines.at(1)), QStringLiteral("Received(*): ") + c.shown);
}

INSTANTIATE_TEST_SUITE_P(
    Replies, RepliesWithControls,
    ::testing::Values(ShownReplyCase{"1\r2\r", QStringLiteral("1\r2"), QStringLiteral("1<CR>2")},
                      ShownReplyCase{"ok\r\nok\r", QStringLiteral("ok\r\nok"), QStringLiteral("ok<CR><LF>ok")},
                      ShownReplyCase{QByteArray("a\0b\r", 4), QStringLiteral("a") + QChar(0) + QStringLiteral("b"),
                                     QStringLiteral("a<00>b")},
                      ShownReplyCase{"x\x1b[2J\ty\r", QStringLiteral("x\x1b[2J\ty"), QStringLiteral("x<1B>[2J<09>y")},
                      ShownReplyCase{"\x85z\x7f\r", QStringLiteral("\u0085z\u007f"), QStringLiteral("<85>z<7F>")},
                      ShownReplyCase{"<CR>\r", QStringLiteral("<CR>"), QStringLiteral("<3C>CR>")},
                      // ordinary replies, Latin-1 letters and leading blanks included, are shown as they are
                      ShownReplyCase{" caf\xe9 1.5\r", QStringLiteral(" caf\u00e9 1.5"),
                                     QStringLiteral(" caf\u00e9 1.5")}));

TEST(Exchange, DisabledCommandsLeaveThePortAndTheTerminalAlone)
{
    SimRig rig;
    rig.Link.Comm.SetPauseMs(1);
    rig.Link.Flags.CommandsDisabled = true;
    rig.Link.Flags.LoggingEnabled = true;
    EXPECT_EQ(rig.Link.Comm.SendCommand(":PULS0:STAT 1"), QString());
    EXPECT_TRUE(rig.Link.Terminal.Lines.isEmpty());
    ASSERT_EQ(rig.Link.LogLines.size(), 1);
    EXPECT_EQ(Masked(rig.Link.LogLines.at(0)), QStringLiteral("Command Disabled:    (*): :PULS0:STAT 1"));
    // Queries fill the panel while commands are disabled, so they still go out.
    EXPECT_EQ(rig.Link.Comm.QueryValue(":PULS0:STAT"), QStringLiteral("0"));
    EXPECT_EQ(rig.Sim.TranscriptTexts(), QStringList{QStringLiteral(":PULS0:STAT?")});
}

TEST(Exchange, ANestedExchangeGivesUpWithoutTouchingThePort)
{
    SimRig rig({QStringLiteral("--reply-delay"), QStringLiteral("400")}, 3000);
    rig.Link.Comm.SetPauseMs(1);
    rig.Link.Flags.LoggingEnabled = true;
    rig.Link.Port.SetAllowEvents(true);
    QString nestedQuery = QStringLiteral("untouched");
    QString nestedCommand = QStringLiteral("untouched");
    QTimer::singleShot(100, [&]() {
        nestedQuery = rig.Link.Comm.QueryValue(":PULS0:MOD");
        nestedCommand = rig.Link.Comm.SendCommand(":PULS0:STAT 1");
    });
    EXPECT_TRUE(rig.Link.Comm.QueryValue("*IDN").startsWith(QStringLiteral("LK,M428,")));
    EXPECT_EQ(nestedQuery, QString());
    EXPECT_EQ(nestedCommand, QString());
    EXPECT_EQ(rig.Sim.TranscriptTexts(), QStringList{QStringLiteral("*IDN?")});
    const QStringList masked = [&]() {
        QStringList list;
        for (const QString& line : rig.Link.LogLines)
            list.append(Masked(line));
        return list;
    }();
    EXPECT_TRUE(masked.contains(QStringLiteral("Comport in use:    (*): :PULS0:STAT 1")));
    EXPECT_EQ(masked.size(), 3);
    EXPECT_TRUE(rig.Link.Terminal.Lines.isEmpty());
}

TEST(Exchange, ThePauseBeforeEachExchangeIsRealOnTheWire)
{
    SimRig rig;
    ASSERT_EQ(rig.Link.Comm.PauseMs(), 30);
    for (int i = 0; i < 5; ++i)
        rig.Link.Comm.QueryValue(":PULS0:STAT");
    const QList<TranscriptLine> lines = rig.Sim.Transcript();
    ASSERT_EQ(lines.size(), 5);
    for (qsizetype i = 1; i < lines.size(); ++i)
        EXPECT_GE(lines.at(i).Ms - lines.at(i - 1).Ms, 29.5) << "between query " << i << " and " << i + 1;
}

struct LostCase {
    DialogButton answer;
    QStringList hostCalls;
    bool portAlive;
};

class LostCommunication : public ::testing::TestWithParam<LostCase> {};

TEST_P(LostCommunication, PromptsAndActsOnTheAnswer)
{
    SimRig rig({QStringLiteral("--silent")}, 150);
    rig.Link.Comm.SetPauseMs(1);
    rig.Link.Flags.LoggingEnabled = true;
    rig.Link.Port.SetAllowEvents(true);
    rig.Link.Port.SetOnTimeout([&rig](TLKComPort*) { rig.Link.Comm.HandleCommTimeout(); });
    rig.Link.Comm.SetQuestionAfterMs(0); // the first time-out asks
    rig.Link.Dialogs.AnswerButton(GetParam().answer);

    EXPECT_EQ(rig.Link.Comm.QueryInt(":PULS0:BCO"), 0);
    EXPECT_EQ(rig.Link.Dialogs.Texts(), QStringList{QStringLiteral("Communications lost. Restart?")});
    EXPECT_EQ(rig.Link.Dialogs.Questions().at(0).Buttons,
              (QList<DialogButton>{DialogButton::Yes, DialogButton::No, DialogButton::Ignore}));
    EXPECT_EQ(rig.Link.Host.Calls, GetParam().hostCalls);
    EXPECT_EQ(Masked(rig.Link.LogLines.value(1)), QStringLiteral("Timeout Error(*)"));

    // After restart or exit nothing more is sent; after Ignore work goes on.
    rig.Sim.Control(QStringLiteral("silent off"));
    const QString next = rig.Link.Comm.QueryValue(":PULS0:STAT");
    EXPECT_EQ(next, GetParam().portAlive ? QStringLiteral("0") : QString());
    EXPECT_EQ(rig.Sim.TranscriptTexts().size(), GetParam().portAlive ? 2 : 1);
}

INSTANTIATE_TEST_SUITE_P(Answers, LostCommunication,
                         ::testing::Values(LostCase{DialogButton::Yes, {"StopStatusTimer", "RestartApp"}, false},
                                           LostCase{DialogButton::No, {"StopStatusTimer", "ExitApp"}, false},
                                           LostCase{
                                               DialogButton::Ignore, {"StopStatusTimer", "StartStatusTimer"}, true}));

// A silence dates from when the generator was last heard of: its last whole
// reply, or the first line it was sent when it never answered. The operator
// may leave the "Communications lost" box open for a long time; its answer is
// no time of the generator's.
class SilenceStart : public ::testing::TestWithParam<bool> {};

TEST_P(SilenceStart, IsTheLastReplyOrTheFirstLineNotTheOperatorsAnswer)
{
    const bool answeredBefore = GetParam();
    SimRig rig(answeredBefore ? QStringList{} : QStringList{QStringLiteral("--silent")}, 200);
    rig.Link.Comm.SetPauseMs(1);
    rig.Link.Port.SetAllowEvents(true);
    rig.Link.Port.SetOnTimeout([&rig](TLKComPort*) { rig.Link.Comm.HandleCommTimeout(); });
    rig.Link.Comm.SetQuestionAfterMs(0); // the first time-out asks
    QDateTime asked;
    rig.Link.Dialogs.OnQuestion([&asked](const platform::ScriptedDialogs::Shown&) {
        asked = QDateTime::currentDateTime();
        // The operator reads the box for a while before Ignore.
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    });

    const QDateTime before = QDateTime::currentDateTime();
    if (answeredBefore) {
        ASSERT_EQ(rig.Link.Comm.QueryValue(":PULS0:STAT"), QStringLiteral("0"));
        ASSERT_EQ(rig.Sim.Control(QStringLiteral("silent on")), QStringLiteral("ok"));
    }
    const QDateTime heard = QDateTime::currentDateTime();
    rig.Link.Comm.QueryValue(":PULS0:STAT");

    ASSERT_EQ(rig.Link.Dialogs.Texts(), QStringList{QStringLiteral("Communications lost. Restart?")});
    ASSERT_TRUE(rig.Link.Comm.Silent());
    const QDateTime since = rig.Link.Comm.SilentSince();
    EXPECT_GE(since, before);
    // The reply came before `heard`; a line never answered went out after it,
    // but before its time-out raised the box.
    if (answeredBefore)
        EXPECT_LE(since, heard) << since.toString(Qt::ISODateWithMs).toStdString();
    else
        EXPECT_LT(since, asked) << since.toString(Qt::ISODateWithMs).toStdString();

    // Once it answers again, the silence it ends is told from the same time.
    ASSERT_EQ(rig.Sim.Control(QStringLiteral("silent off")), QStringLiteral("ok"));
    ASSERT_EQ(rig.Link.Comm.QueryValue(":PULS0:STAT"), QStringLiteral("0"));
    QDateTime answeredAgainAfter;
    EXPECT_TRUE(rig.Link.Comm.TakeAnswerAfterSilence(&answeredAgainAfter));
    EXPECT_EQ(answeredAgainAfter, since);
}

INSTANTIATE_TEST_SUITE_P(Generators, SilenceStart, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "AnsweredBefore" : "NeverAnswered");
                         });

} // namespace
