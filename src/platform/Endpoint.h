#pragma once

#include <QString>

namespace platform {

// A generator behind a serial device server (ser2net, a terminal server) is
// reached at a network endpoint, written where a device path goes:
// "tcp://HOST:PORT", HOST a name, an IPv4 address or an IPv6 address in
// brackets ("tcp://[::1]:4001"). "rfc2217://" names the same kind of endpoint
// spoken to in telnet with the COM port option.
struct NetworkEndpoint {
    enum class Protocol : quint8 { Tcp, Rfc2217 };
    Protocol Scheme = Protocol::Tcp;
    QString Host; // without the brackets of an IPv6 address
    quint16 Port = 0;

    // "tcp://host:port", with an IPv6 address back in brackets.
    QString Text() const;
    bool operator==(const NetworkEndpoint&) const = default;
};

// Why a text that begins like an endpoint does not name one.
enum class EndpointError : quint8 { None, NotAnEndpoint, MissingHost, BadHost, MissingPort, BadPort };

struct EndpointParse {
    NetworkEndpoint Endpoint;
    EndpointError Error = EndpointError::NotAnEndpoint;
    bool Ok() const { return Error == EndpointError::None; }
};

// True when `path` is meant as a network endpoint (its scheme, in any case),
// whether or not the rest is well formed: such a path is never opened as a
// file.
bool IsNetworkEndpoint(const QString& path);

EndpointParse ParseEndpoint(const QString& text);

} // namespace platform
