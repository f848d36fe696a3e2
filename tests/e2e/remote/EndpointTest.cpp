// The network endpoint written where a device path goes: which texts name
// one, what they name, and why the others do not.

#include "QtPrinters.h"

#include "platform/Endpoint.h"
#include "platform/PortDirectory.h"

#include <gtest/gtest.h>

namespace {

using platform::EndpointError;
using platform::NetworkEndpoint;

// One row of the parsing table. Host, Port and Scheme default to empty, zero and Tcp, so a row
// that expects an error gives only its text and error, and a valid row without a scheme expects
// tcp. The test reads those three fields only when Error is None.
struct ParseCase {
    const char* Text;
    EndpointError Error;
    const char* Host = "";
    quint16 Port = 0;
    NetworkEndpoint::Protocol Scheme = NetworkEndpoint::Protocol::Tcp;
};

// GoogleTest calls this to name a parameter in a failure, so a failing row shows as its quoted
// text rather than as the raw bytes of the struct.
void PrintTo(const ParseCase& c, std::ostream* out)
{
    *out << '"' << c.Text << '"';
}

class EndpointParsing : public ::testing::TestWithParam<ParseCase> {};

TEST_P(EndpointParsing, NamesTheHostAndPortOrSaysWhatIsWrong)
{
    const ParseCase c = GetParam();
    const platform::EndpointParse parse = platform::ParseEndpoint(QString::fromUtf8(c.Text));
    EXPECT_EQ(parse.Error, c.Error);
    // A text that fails has nothing defined to compare, so the test stops after the error matches.
    if (c.Error != EndpointError::None)
        return;
    EXPECT_EQ(parse.Endpoint.Host, QString::fromUtf8(c.Host));
    EXPECT_EQ(parse.Endpoint.Port, c.Port);
    EXPECT_EQ(parse.Endpoint.Scheme, c.Scheme);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, EndpointParsing,
    ::testing::Values(
        ParseCase{"tcp://127.0.0.1:4001", EndpointError::None, "127.0.0.1", 4001},
        ParseCase{"tcp://lab-server.example.org:2001", EndpointError::None, "lab-server.example.org", 2001},
        ParseCase{"TCP://localhost:1", EndpointError::None, "localhost", 1},
        ParseCase{"tcp://[::1]:65535", EndpointError::None, "::1", 65535},
        ParseCase{"tcp://[fe80::1%eth0]:7000", EndpointError::None, "fe80::1%eth0", 7000},
        ParseCase{"tcp://[::ffff:127.0.0.1]:7000", EndpointError::None, "::ffff:127.0.0.1", 7000},
        ParseCase{"rfc2217://10.0.0.5:3001", EndpointError::None, "10.0.0.5", 3001, NetworkEndpoint::Protocol::Rfc2217},
        // Not an endpoint at all: a device path, another scheme.
        ParseCase{"/dev/ttyUSB0", EndpointError::NotAnEndpoint},
        ParseCase{"udp://127.0.0.1:4001", EndpointError::NotAnEndpoint},
        ParseCase{"tcp:/127.0.0.1:4001", EndpointError::NotAnEndpoint},
        // The host.
        ParseCase{"tcp://:4001", EndpointError::MissingHost}, ParseCase{"tcp://[]:4001", EndpointError::MissingHost},
        ParseCase{"tcp://::1:4001", EndpointError::BadHost}, // a bare IPv6 address needs its brackets
        ParseCase{"tcp://[::1:4001", EndpointError::BadHost}, ParseCase{"tcp://[lab]:4001", EndpointError::BadHost},
        ParseCase{"tcp://lab server:4001", EndpointError::BadHost},
        ParseCase{"tcp://user@lab:4001", EndpointError::BadHost},
        // The port.
        ParseCase{"tcp://127.0.0.1", EndpointError::MissingPort},
        ParseCase{"tcp://127.0.0.1:", EndpointError::MissingPort}, ParseCase{"tcp://[::1]", EndpointError::MissingPort},
        ParseCase{"tcp://127.0.0.1:0", EndpointError::BadPort},
        ParseCase{"tcp://127.0.0.1:65536", EndpointError::BadPort},
        ParseCase{"tcp://127.0.0.1:99999999999", EndpointError::BadPort},
        ParseCase{"tcp://127.0.0.1:40x1", EndpointError::BadPort},
        ParseCase{"tcp://127.0.0.1:-1", EndpointError::BadPort},
        ParseCase{"tcp://127.0.0.1:4001/", EndpointError::BadPort},
        ParseCase{"tcp://[::1]4001", EndpointError::BadPort}));

TEST(EndpointText, WritesTheCanonicalFormBackWithBracketsForIpv6)
{
    for (const char* text : {"tcp://127.0.0.1:4001", "tcp://[::1]:4001", "rfc2217://lab:3001"})
        EXPECT_EQ(platform::ParseEndpoint(QString::fromUtf8(text)).Endpoint.Text(), QString::fromUtf8(text));
    EXPECT_EQ(platform::ParseEndpoint(QStringLiteral("TCP://Lab:04001")).Endpoint.Text(),
              QStringLiteral("tcp://Lab:4001"));
}

// The port list takes an endpoint as any other path, ':' and all.
TEST(EndpointInPortList, IsThePathOfItsComNumber)
{
    // Entries are separated by ';'. The endpoint's own ':' and brackets must survive, since the
    // COM9 path is expected back whole.
    const platform::PortDirectory ports(QStringLiteral("COM9=tcp://[::1]:4001;COM3=/dev/ttyUSB0"));
    EXPECT_EQ(ports.DevicePath(9), QStringLiteral("tcp://[::1]:4001"));
    EXPECT_EQ(ports.DevicePath(3), QStringLiteral("/dev/ttyUSB0"));
    // The same test tells a listed endpoint from a device path, so code holding only a path from
    // the list can choose how to open it.
    EXPECT_TRUE(platform::IsNetworkEndpoint(ports.DevicePath(9)));
    EXPECT_FALSE(platform::IsNetworkEndpoint(ports.DevicePath(3)));
}

} // namespace
