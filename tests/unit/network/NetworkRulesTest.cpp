// The network face's rules without a socket: how a client's bytes become
// lines, where the panel listens and whom it lets in, the panel's own
// commands and error lines, and which settings the window reads back after
// the generator accepted a client's line.

#include "network/AddressRules.h"
#include "network/CommandListener.h"
#include "network/FollowPlan.h"
#include "network/LineRules.h"
#include "network/LineSplitter.h"
#include "network/PanelCommands.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace {

// Turns split lines into plain strings so rows can compare QStringLists. A line over the limit
// shows as the marker, and fromLatin1 keeps every byte, NUL and 0xff included, as one character.
QStringList Texts(const QList<ClientLine>& lines)
{
    QStringList out;
    for (const ClientLine& line : lines)
        out << (line.TooLong ? QStringLiteral("<too long>") : QString::fromLatin1(line.Text));
    return out;
}

// Feeds the chunks one after another, as separate reads.
QStringList Split(const QList<QByteArray>& chunks, qsizetype limit = LineSplitter::kDefaultLimit)
{
    // One splitter serves all chunks, so a partial line, or a CR still waiting for its LF, carries
    // over from one read to the next.
    LineSplitter splitter(limit);
    QList<ClientLine> lines;
    for (const QByteArray& chunk : chunks)
        lines += splitter.Feed(chunk);
    return Texts(lines);
}

} // namespace

// Chunks are the separate reads, fed in order. Lines are the whole lines expected from all of them
// together.
struct SplitRow {
    const char* Name;
    QList<QByteArray> Chunks;
    QStringList Lines;
};

// CR LF is one end even when the CR and the LF arrive in different reads. CR CR and LF CR are two
// ends each, with an empty line between. Text without an end yields nothing yet.
TEST(LineSplitter, EndsOfLineInAnyFormAndOverAnyReads)
{
    // The NUL row gives the lengths 5 and 4 explicitly, since a plain C string would end at the
    // NUL.
    const QList<SplitRow> rows = {
        {"LF", {"*IDN?\n"}, {"*IDN?"}},
        {"CR LF", {"*IDN?\r\n"}, {"*IDN?"}},
        {"CR", {"*IDN?\r"}, {"*IDN?"}},
        {"CR LF split over two reads is one end", {"*IDN?\r", "\n:PULS1:DEL?\n"}, {"*IDN?", ":PULS1:DEL?"}},
        {"two CRs are two lines", {"a\r\rb\r"}, {"a", "", "b"}},
        {"LF CR is two ends", {"a\n\rb\n"}, {"a", "", "b"}},
        {"mixed ends in one read", {"a\nb\r\nc\rd\n"}, {"a", "b", "c", "d"}},
        {"an unfinished line waits", {"*ID", "N?"}, {}},
        {"byte by byte", {"*", "I", "D", "N", "?", "\r", "\n"}, {"*IDN?"}},
        {"NUL and high bytes are kept", {QByteArray("a\0b\xff\n", 5)}, {QString::fromLatin1("a\0b\xff", 4)}},
    };
    for (const SplitRow& row : rows)
        EXPECT_EQ(Split(row.Chunks), row.Lines) << row.Name;
}

// With a limit of 8, exactly 8 bytes before the end still make a line. A ninth byte gives one
// TooLong entry straight away.
TEST(LineSplitter, ALineLongerThanTheLimitIsToldOnceAtOnceAndKeptNot)
{
    const QByteArray exact(8, 'x');
    EXPECT_EQ(Split({exact + "\n"}, 8), QStringList{QString::fromLatin1(exact)});

    // A new splitter, so the over-long line below starts at its first byte.
    LineSplitter splitter(8);
    // One byte over: told before the line ends, so a client that never ends it hears of it.
    EXPECT_EQ(Texts(splitter.Feed(exact + "y")), QStringList{QStringLiteral("<too long>")});
    // Pending 0 shows the over-long bytes are not buffered. It stays 0 after another 1048576 (1 <<
    // 20) bytes of the same line, which give no further entry.
    EXPECT_EQ(splitter.Pending(), 0);
    EXPECT_TRUE(splitter.Feed(QByteArray(1 << 20, 'z')).isEmpty());
    EXPECT_EQ(splitter.Pending(), 0);
    // The rest up to its end is dropped; the next line is whole.
    EXPECT_EQ(Texts(splitter.Feed("zz\r\n*IDN?\n")), QStringList{QStringLiteral("*IDN?")});
}

// Endpoints are expected in the parser's order: the IPv4 loopback comes before the IPv6 one when
// both are listened on.
struct ListenRow {
    const char* Text;
    QStringList Endpoints; // empty: refused
    bool LoopbackOnly;
};

// A bare port or localhost means both loopback addresses, while an explicit address stays alone.
// The port must be plain decimal from 0 to 65535, and IPv6 must be bracketed before its port. Host
// names other than localhost are refused.
TEST(ListenAddresses, AddressesAndPortsAsWritten)
{
    const QList<ListenRow> rows = {
        {"5025", {"127.0.0.1:5025", "[::1]:5025"}, true},
        {":5025", {"127.0.0.1:5025", "[::1]:5025"}, true},
        {"0", {"127.0.0.1:0", "[::1]:0"}, true},
        {"localhost:6000", {"127.0.0.1:6000", "[::1]:6000"}, true},
        {"127.0.0.1:5025", {"127.0.0.1:5025"}, true},
        {"[::1]:5025", {"[::1]:5025"}, true},
        {"0.0.0.0:5025", {"0.0.0.0:5025"}, false},
        {"[::]:5025", {"[::]:5025"}, false},
        {"*:5025", {"*:5025"}, false},
        {"192.168.1.20:5025", {"192.168.1.20:5025"}, false},
        {"65536", {}, false},
        {"-1", {}, false},
        {"+5025", {}, false},
        {"50 25", {}, false},
        {"", {}, false},
        {"::1:5025", {}, false},
        {"[::1]5025", {}, false},
        {"host.example:5025", {}, false},
    };
    for (const ListenRow& row : rows) {
        QString error;
        const std::optional<ListenAddresses> where = ParseListenAddresses(QString::fromLatin1(row.Text), &error);
        // A refused row must also leave a reason in error.
        if (row.Endpoints.isEmpty()) {
            EXPECT_FALSE(where.has_value()) << row.Text;
            EXPECT_FALSE(error.isEmpty()) << row.Text;
            continue;
        }
        // ASSERT ends the test here, since where is dereferenced below.
        ASSERT_TRUE(where.has_value()) << row.Text << " " << error.toStdString();
        QStringList endpoints;
        // EndpointText puts IPv6 in brackets, as the expected strings do, e.g. [::1]:5025.
        for (const QHostAddress& address : where->Addresses)
            endpoints << EndpointText(address, where->Port);
        EXPECT_EQ(endpoints, row.Endpoints) << row.Text;
        EXPECT_EQ(where->LoopbackOnly(), row.LoopbackOnly) << row.Text;
    }
}

// Peer is one address, tested against List, or against AllowList::Loopback() when List is null.
struct AllowRow {
    const char* List; // null: the default
    const char* Peer;
    bool Allowed;
};

TEST(AllowList, NetworksAndPeers)
{
    const QList<AllowRow> rows = {
        {nullptr, "127.0.0.1", true},
        {nullptr, "127.0.0.2", true},
        {nullptr, "127.255.255.254", true},
        {nullptr, "::1", true},
        {nullptr, "::ffff:127.0.0.1", true}, // an IPv4 peer on a dual-stack socket
        {nullptr, "128.0.0.1", false},
        {nullptr, "192.168.1.5", false},
        {nullptr, "::2", false},
        {"127.0.0.1/32", "127.0.0.1", true},
        {"127.0.0.1/32", "127.0.0.2", false},
        {"127.0.0.1/32", "::ffff:127.0.0.2", false},
        {"127.0.0.1/32", "::1", false},
        {"192.168.1.0/24", "192.168.1.255", true},
        {"192.168.1.0/24", "192.168.2.1", false},
        {"192.168.1.0/24, 10.0.0.0/8", "10.200.1.1", true},
        {"10.1.2.3", "10.1.2.3", true}, // no "/n": the one host
        {"10.1.2.3", "10.1.2.4", false},
        {"fd00::/8", "fd12::1", true},
        {"fd00::/8", "fe80::1", false},
        {"0.0.0.0/0", "203.0.113.9", true},
        {"0.0.0.0/0", "2001:db8::1", false},
    };
    for (const AllowRow& row : rows) {
        // Starts from the loopback default and replaces it only when the row gives its own list.
        std::optional<AllowList> list = AllowList::Loopback();
        if (row.List != nullptr)
            list = AllowList::Parse(QString::fromLatin1(row.List));
        ASSERT_TRUE(list.has_value()) << row.List;
        EXPECT_EQ(list->Allows(QHostAddress(QString::fromLatin1(row.Peer))), row.Allowed)
            << (row.List ? row.List : "loopback") << " " << row.Peer;
    }
    // Each of these must be refused with a reason: empty text, a prefix past 32 or 128, a trailing
    // comma, a name, a negative prefix, or letters after the prefix.
    for (const char* bad : {"", "10.0.0.0/33", "10.0.0.0/8,", "nonsense", "10.0.0.0/-1", "::1/129", "1.2.3.4/8x"}) {
        QString error;
        EXPECT_FALSE(AllowList::Parse(QString::fromLatin1(bad), &error).has_value()) << bad;
        EXPECT_FALSE(error.isEmpty()) << bad;
    }
}

struct StrictAllowRow {
    const char* List;
    const char* Networks; // as Text() shows them; null: refused
    const char* Why;      // refused: a word the reason must hold
};

TEST(AllowList, ReadStrictlyAsWritten)
{
    const QList<StrictAllowRow> rows = {
        {"10.0.0.1", "10.0.0.1/32", nullptr},
        {"10.0.0.0/8", "10.0.0.0/8", nullptr},
        {" 192.168.1.0/24 ,fd00::/8 ", "192.168.1.0/24, fd00::/8", nullptr},
        {"0.0.0.0/0", "0.0.0.0/0", nullptr},
        {"255.255.255.255", "255.255.255.255/32", nullptr},
        {"::1", "::1/128", nullptr},
        {"FD00::/8", "fd00::/8", nullptr},
        {"::/0", "::/0", nullptr},
        // Peers reach the rules as plain IPv4, so a mapped network is one.
        {"::ffff:127.0.0.0/104", "127.0.0.0/8", nullptr},
        {"::ffff:10.1.2.3", "10.1.2.3/32", nullptr},
        {"::ffff:0:0/96", "0.0.0.0/0", nullptr},
        {"::ffff:127.0.0.0/80", nullptr, "96"},
        // Octal elsewhere, decimal to Qt: refused rather than guessed.
        {"010.0.0.1", nullptr, "leading zeros"},
        {"010.000.000.001", nullptr, "leading zeros"},
        {"10.0.0.01/32", nullptr, "leading zeros"},
        {"::ffff:010.0.0.1", nullptr, "leading zeros"},
        {"10.1", nullptr, "four"},
        {"10.0.1", nullptr, "four"},
        {"10.0.0.0.1", nullptr, "four"},
        {"256.0.0.1", nullptr, "0 to 255"},
        {"0x0a.0.0.1", nullptr, "decimal"},
        {"+10.0.0.1", nullptr, "decimal"},
        {"10.0.0.0/", nullptr, "prefix"},
        {"10.0.0.0/33", nullptr, "0 to 32"},
        {"10.0.0.0/+8", nullptr, "prefix"},
        {"10.0.0.0/ 8", nullptr, "prefix"},
        {"10.0.0.0/0x8", nullptr, "prefix"},
        {"::1/129", nullptr, "0 to 128"},
        {"10.0.0.0/8/8", nullptr, "prefix"},
        {"/24", nullptr, "missing"},
        {"/0", nullptr, "missing"},
        {"10.0.0.1/8", nullptr, "10.0.0.0/8"},
        {"fd00::1/8", nullptr, "fd00::/8"},
        {"fe80::1%eth0", nullptr, "scope"},
        {"localhost", nullptr, "IPv4"},
        {"", nullptr, "no network"},
        {" , ", nullptr, "no network"},
        {"10.0.0.0/8,", nullptr, "empty item"},
        {"10.0.0.0/8,,fd00::/8", nullptr, "empty item"},
        {",10.0.0.0/8", nullptr, "empty item"},
    };
    for (const StrictAllowRow& row : rows) {
        QString error;
        const std::optional<AllowList> list = AllowList::Parse(QString::fromLatin1(row.List), &error);
        if (row.Networks != nullptr) {
            ASSERT_TRUE(list.has_value()) << row.List << ": " << error.toStdString();
            EXPECT_EQ(list->Text(), QString::fromLatin1(row.Networks)) << row.List;
            // Given() holds for each list parsed from text in these rows.
            EXPECT_TRUE(list->Given()) << row.List;
            continue;
        }
        EXPECT_FALSE(list.has_value()) << row.List << " read as " << (list ? list->Text().toStdString() : "");
        // Only one word of each reason is checked, so the wording around it can change.
        EXPECT_TRUE(error.contains(QString::fromLatin1(row.Why))) << row.List << ": " << error.toStdString();
    }
}

TEST(AllowList, AMappedNetworkLetsItsIPv4PeersIn)
{
    const std::optional<AllowList> list = AllowList::Parse(QStringLiteral("::ffff:127.0.0.0/104"));
    ASSERT_TRUE(list.has_value());
    for (const char* peer : {"127.0.0.1", "::ffff:127.3.2.1"})
        EXPECT_TRUE(list->Allows(QHostAddress(QString::fromLatin1(peer)))) << peer;
    EXPECT_FALSE(list->Allows(QHostAddress(QStringLiteral("128.0.0.1"))));
}

// Words are matched to warnings by index, so their order is part of what is tested.
struct WarningRow {
    const char* Listen;
    const char* Allow; // null: --allow not given
    QStringList Words; // one entry per warning: a word it must hold; empty: no warning
};

// A warning comes when the allowed networks cover a whole family, when they reach past loopback
// while only loopback is listened on, or when none of them is in a family the socket listens on.
// The last row gets two warnings, in that order.
TEST(ListenOptions, WarningsForEveryoneAndForNobody)
{
    const QList<WarningRow> rows = {
        {"5025", nullptr, {}},
        {"5025", "127.0.0.1/32", {}},
        {"5025", "::1", {}}, // the IPv6 loopback is listened on as well
        {"127.0.0.1:5025", "127.0.0.0/8", {}},
        {"0.0.0.0:5025", "192.168.1.0/24", {}},
        {"*:5025", "fd00::/8", {}},
        {"[::]:5025", "fd00::/8", {}},
        {"0.0.0.0:5025", "0.0.0.0/0", {"every IPv4 address"}},
        {"*:5025", "0.0.0.0/0,::/0", {"every IPv4 address", "every IPv6 address"}},
        {"*:5025", "::ffff:0.0.0.0/96", {"every IPv4 address"}},
        {"5025", "192.168.1.0/24", {"loopback only"}},
        {"127.0.0.1:5025", "::1", {"loopback only"}},
        {"[::1]:5025", "127.0.0.0/8", {"loopback only"}},
        {"0.0.0.0:5025", "fd00::/8", {"family"}},
        {"[::]:5025", "10.0.0.0/8", {"family"}},
        {"[::1]:5025", "0.0.0.0/0", {"every IPv4 address", "loopback only"}},
    };
    for (const WarningRow& row : rows) {
        QString error;
        // A null row.Allow becomes a null QString, which means --allow was not given. The third
        // argument is false here, while true below yields ReadOnly.
        const std::optional<ListenOptions> options = MakeListenOptions(
            QString::fromLatin1(row.Listen), row.Allow ? QString::fromLatin1(row.Allow) : QString(), false, &error);
        ASSERT_TRUE(options.has_value()) << row.Listen << " " << row.Allow << ": " << error.toStdString();
        // The sizes are asserted first so that at(i) below stays in range.
        ASSERT_EQ(options->Warnings.size(), row.Words.size())
            << row.Listen << " " << (row.Allow ? row.Allow : "-") << ": "
            << options->Warnings.join(QStringLiteral(" | ")).toStdString();
        for (qsizetype i = 0; i < row.Words.size(); ++i) {
            EXPECT_TRUE(options->Warnings.at(i).startsWith(QStringLiteral("--allow: "))) << row.Listen;
            EXPECT_TRUE(options->Warnings.at(i).contains(row.Words.at(i)))
                << row.Listen << " " << row.Allow << ": " << options->Warnings.at(i).toStdString();
        }
    }
}

// QStringLiteral("") is an empty but non-null QString, while QString() is a null one. Only the
// null one counts as not given.
TEST(ListenOptions, AnEmptyAllowIsRefusedNotTakenForLoopback)
{
    QString error;
    // Given with an empty value (--allow "") is not the same as not given.
    EXPECT_FALSE(MakeListenOptions(QStringLiteral("5025"), QStringLiteral(""), false, &error).has_value());
    EXPECT_TRUE(error.startsWith(QStringLiteral("--allow: "))) << error.toStdString();
    EXPECT_TRUE(MakeListenOptions(QStringLiteral("5025"), QString(), false).has_value());
}

// Listening beyond loopback without --allow is refused, with a reason that names --allow.
TEST(ListenOptions, AnotherAddressThanLoopbackNeedsAllow)
{
    QString error;
    EXPECT_TRUE(MakeListenOptions(QStringLiteral("5025"), QString(), false).has_value());
    EXPECT_FALSE(MakeListenOptions(QStringLiteral("0.0.0.0:5025"), QString(), false, &error).has_value());
    EXPECT_TRUE(error.contains(QStringLiteral("--allow"))) << error.toStdString();
    const std::optional<ListenOptions> open =
        MakeListenOptions(QStringLiteral("0.0.0.0:5025"), QStringLiteral("192.168.1.0/24"), true);
    ASSERT_TRUE(open.has_value());
    EXPECT_TRUE(open->ReadOnly);
    EXPECT_FALSE(open->Allow.Allows(QHostAddress(QStringLiteral("127.0.0.1"))));
    // A bad --allow refuses the whole options, even on loopback.
    EXPECT_FALSE(MakeListenOptions(QStringLiteral("5025"), QStringLiteral("10.0.0.0/99"), false).has_value());
    // Without --listen the window may switch on port 5025 on loopback.
    const std::optional<ListenOptions> later = MakeListenOptions(QString(), QString(), false);
    ASSERT_TRUE(later.has_value());
    EXPECT_EQ(later->Where.Port, 5025);
    EXPECT_TRUE(later->Where.LoopbackOnly());
}

// Ms is the parsed milliseconds, and Problem says whether a complaint is expected. A row may have
// both, as when a value is read and extra words follow it.
struct CommandRow {
    const char* Line;
    PanelCommand::Kind Kind;
    std::optional<int> Ms;
    bool Problem;
};

// Names match in any case and may end in '?'. A value must be plain decimal from 0 to 600000, so
// 600001, -1 and 1e3 are problems. An unknown name still counts as a panel command, with Kind
// Unknown.
TEST(PanelCommands, NamesValuesAndMistakes)
{
    using K = PanelCommand::Kind;
    const QList<CommandRow> rows = {
        {"&LOCK", K::Lock, std::nullopt, false},
        {"&lock 2500", K::Lock, 2500, false},
        {"&Lock?  0", K::Lock, 0, false},
        {"&LOCK 600000", K::Lock, 600000, false},
        {"&LOCK 600001", K::Lock, std::nullopt, true},
        {"&LOCK -1", K::Lock, std::nullopt, true},
        {"&LOCK 1e3", K::Lock, std::nullopt, true},
        {"&LOCK 1 2", K::Lock, 1, true},
        {"&UNLOCK", K::Unlock, std::nullopt, false},
        {"&UNLOCK now", K::Unlock, std::nullopt, true},
        {"&WAIT 100", K::Wait, 100, false},
        {"&WAIT", K::Wait, std::nullopt, true},
        {"&DROP", K::Drop, std::nullopt, false},
        {"&STATUS?", K::Status, std::nullopt, false},
        {"&status", K::Status, std::nullopt, false},
        {"&HELP?", K::Help, std::nullopt, false},
        {"&", K::Unknown, std::nullopt, true},
        {"&IDN?", K::Unknown, std::nullopt, true},
        {"&&LOCK", K::Unknown, std::nullopt, true},
    };
    for (const CommandRow& row : rows) {
        // Every row has '&' as its first byte, so each is the panel's. The list below shows that a
        // leading space is enough to make a line not the panel's.
        ASSERT_TRUE(IsPanelCommand(row.Line)) << row.Line;
        const PanelCommand command = ParsePanelCommand(row.Line);
        EXPECT_EQ(command.What, row.Kind) << row.Line;
        EXPECT_EQ(command.Milliseconds, row.Ms) << row.Line;
        EXPECT_EQ(!command.Problem.isEmpty(), row.Problem) << row.Line;
    }
    // The generator's own lines are never the panel's.
    for (const char* line : {"*IDN?", ":PULS1:DEL 1", "PULS1:DEL?", " &LOCK", "!ERR"})
        EXPECT_FALSE(IsPanelCommand(line)) << line;
}

// Every error kind must have one shape: it starts with "!ERR ", holds a colon, and ends in one LF
// with no CR, so a client reads it like any other line.
TEST(PanelCommands, ErrorLinesStartTheSameAndEndInOneLineFeed)
{
    for (const ClientError error :
         {ClientError::NoReply, ClientError::NotSent, ClientError::TooLong, ClientError::BadLine,
          ClientError::QueueFull, ClientError::TooManyClients, ClientError::Locked, ClientError::NotLocked,
          ClientError::ReadOnly, ClientError::Busy, ClientError::PanelCommand}) {
        const QByteArray line = ErrorLine(error, QStringLiteral("64"));
        EXPECT_TRUE(line.startsWith("!ERR ")) << line.constData();
        EXPECT_TRUE(line.endsWith('\n')) << line.constData();
        EXPECT_EQ(line.count('\n'), 1) << line.constData();
        EXPECT_EQ(line.count('\r'), 0) << line.constData();
        EXPECT_TRUE(line.contains(':')) << line.constData();
    }
    // The detail text is inserted as given, here the limit 4096.
    EXPECT_EQ(ErrorLine(ClientError::TooLong, QStringLiteral("4096")),
              QByteArray("!ERR too long: a line may hold at most 4096 bytes\n"));
}

struct SplitCommandsRow {
    const char* Line;
    QList<QByteArray> Parts;
};

// Parts are split at each ';' and trimmed of spaces and tabs. Empty parts are kept, so ";a" gives
// two parts and an empty line gives one empty part.
TEST(LineRules, CommandsOfALineAsTheGeneratorSplitsThem)
{
    const QList<SplitCommandsRow> rows = {
        {"*IDN?", {"*IDN?"}},
        {":PULS1:DEL 0.000002;:PULS1:DEL?", {":PULS1:DEL 0.000002", ":PULS1:DEL?"}},
        {" *RST ; *IDN? ", {"*RST", "*IDN?"}},
        {"\t:PULS1:DEL?\t;\t:PULS2:DEL?", {":PULS1:DEL?", ":PULS2:DEL?"}},
        {"a;;b", {"a", "", "b"}},
        {"a;", {"a", ""}},
        {";a", {"", "a"}},
        {" ; ", {"", ""}},
        {"", {""}},
    };
    for (const SplitCommandsRow& row : rows)
        EXPECT_EQ(SplitCommands(row.Line), row.Parts) << row.Line;
}

struct QueryRow {
    const char* Line;
    bool QueriesOnly;
};

// A line counts as queries only when every part is one query. That means words joined by single
// colons, or a '*' word, each starting with a letter, then one '?' and no argument. The only
// argument let through is TCNTS after the counter query. An empty part, a set command or *RST
// anywhere makes the line fail.
TEST(LineRules, OnlyLinesThatAskForSettingsAreQueries)
{
    const QList<QueryRow> rows = {
        {"*IDN?", true},
        {"*idn?", true},
        {":PULS1:DEL?", true},
        {"PULS1:DEL?", true},
        {":pulse1:delay?", true},
        {":PULSE0:PERIOD?", true},
        {":PULS1:DEL?;:PULS2:WIDT?", true},
        {" :PULS1:DEL? ; *IDN?  ", true},
        {":PULS1:DEL?\t", true},
        {":PULS0:COUN:COUN? TCNTS", true},
        {":PULS0:COUN:COUN? TCNTS?", true}, // as the panel itself sends it
        {":pulse0:counter:count? tcnts", true},
        {"*RST;*IDN?", false},
        {"*RCL 1;*IDN?", false},
        {"*SAV 1;*IDN?", false},
        {":PULS1:DEL 0.000002;:PULS1:DEL?", false},
        {":PULS1:DEL?;:PULS1:DEL 0.000002", false},
        {"*RCL 1?", false},
        {":PULS1:DEL 1?", false},
        {":PULS1:DEL ?", false},
        {"*RST", false},
        {"*TRG", false},
        {"*RCL 0", false},
        {":PULS1:DEL 0.5", false},
        {":PULS1:DEL? 0.5", false},
        {":PULS1:DEL?0.5", false},
        {":PULS1:DEL??", false},
        {":PULS1:DEL? TCNTS", false}, // the argument belongs to the counter's query alone
        {":PULS0:COUN:COUN? 5", false},
        {":PULS0:COUN:CL? TCNTS", false},
        {":PULS1:DEL?;", false},
        {";:PULS1:DEL?", false},
        {":PULS1:DEL?;;*IDN?", false},
        {"?", false},
        {":?", false},
        {"*?", false},
        {"*1?", false},
        {"::PULS1:DEL?", false},
        {":PULS1::DEL?", false},
        {":PULS1:DEL:?", false},
        {":1PULS:DEL?", false},
        {"PULS1:D-EL?", false},
        {"", false},
    };
    for (const QueryRow& row : rows)
        EXPECT_EQ(QueriesOnly(row.Line), row.QueriesOnly) << row.Line;
}

// Parts lists what is read back, one entry per channel, each shaped "channel:query,query" by
// PartsOf.
struct FollowRow {
    const char* Line;
    ModelFamily Family;
    bool Full;
    QStringList Parts; // "channel:query,query"
};

namespace {

// Renders a FollowUp as those strings. A step with no query shows as (local).
QStringList PartsOf(const FollowUp& follow)
{
    QStringList parts;
    for (const FollowUp::Part& part : follow.Parts) {
        QStringList queries;
        for (const ReadStep& step : part.Steps)
            queries << (step.Query.isEmpty() ? QStringLiteral("(local)") : step.Query);
        parts << QString::number(part.Channel) + QLatin1Char(':') + queries.join(QLatin1Char(','));
    }
    return parts;
}

} // namespace

// The 4 is the channel count, so :PULS5 finds no channel. Long and abbreviated words map to the
// short query, and a channel setting adds a local step after its read-back. *RST and *RCL ask for
// a full reading instead. Queries, *SAV, the run state and ModelFamily::None give no steps. An M43
// clock mode also reads :PULS0:OCL.
TEST(FollowPlan, TheStepsALineSetsInShortOrLongForm)
{
    const QList<FollowRow> rows = {
        {":PULS2:DEL 0.001", ModelFamily::M42, false, {"2::PULS2:DEL,(local)"}},
        {"pulse2:delay 1e-3", ModelFamily::M42, false, {"2::PULS2:DEL,(local)"}},
        {"PULS2:DEL 1", ModelFamily::M42, false, {"2::PULS2:DEL,(local)"}},
        {":PULS4:WIDT 1", ModelFamily::M42, false, {"4::PULS4:WIDT,(local)"}},
        {":PULS5:WIDT 1", ModelFamily::M42, false, {}}, // no channel E on four channels
        {":PULS0:PER 0.01", ModelFamily::M42, false, {"0::PULS0:PER"}},
        {":PULSE0:PERIOD 0.01", ModelFamily::M42, false, {"0::PULS0:PER"}},
        {":PULS0:GATE:MOD PULS", ModelFamily::M42, false, {"0::PULS0:GATE:MODE"}},
        {":PULS0:GATE:MODE PULS", ModelFamily::M42, false, {"0::PULS0:GATE:MODE"}},
        {":PULS0:COUN:STAT 1", ModelFamily::M42, false, {"0::PULS0:COUN:STAT"}},
        {":PULS0:ICL:MOD EXT", ModelFamily::M43, false, {"0::PULS0:ICL:MOD,:PULS0:OCL"}},
        {":PULS1:DEL 1;:PULS0:PER 2", ModelFamily::M42, false, {"1::PULS1:DEL,(local)", "0::PULS0:PER"}},
        {":PULS0:STAT ON", ModelFamily::M42, false, {}}, // the run state is the poll's
        {":PULS1:DEL?", ModelFamily::M42, false, {}},
        {"*IDN?", ModelFamily::M42, false, {}},
        // A query beside a set command hides it not: the set is read back.
        {":PULS1:DEL 0.000002;:PULS1:DEL?", ModelFamily::M42, false, {"1::PULS1:DEL,(local)"}},
        {":PULS2:DEL?;:PULS0:PER 0.01;*IDN?", ModelFamily::M42, false, {"0::PULS0:PER"}},
        {"*RCL 1;*IDN?", ModelFamily::M42, true, {}},
        {"*RST;*IDN?", ModelFamily::M42, true, {}},
        {":PULS0:COUN:COUN? TCNTS;:PULS3:WIDT 1", ModelFamily::M42, false, {"3::PULS3:WIDT,(local)"}},
        {"*SAV 3", ModelFamily::M42, false, {}},
        {"*RCL 3", ModelFamily::M42, true, {}},
        {"*rst", ModelFamily::M42, true, {}},
        {":PULS1:CAL:TYPE 2", ModelFamily::M42, false, {}},
        {":PULS1:DE 1", ModelFamily::M42, false, {"1::PULS1:DEL,(local)"}}, // the generator judges the word
        {":PULS1:D 1", ModelFamily::M42, false, {"1::PULS1:DEL,(local)"}},
        {":PULS1 1", ModelFamily::M42, false, {}},
        {"", ModelFamily::M42, false, {}},
        {":PULS2:DEL 1", ModelFamily::None, false, {}},
    };
    for (const FollowRow& row : rows) {
        const FollowUp follow = FollowUpFor(row.Line, row.Family, 4);
        EXPECT_EQ(follow.FullReading, row.Full) << row.Line;
        EXPECT_EQ(PartsOf(follow), row.Parts) << row.Line;
    }
}
