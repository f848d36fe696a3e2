#include "platform/Endpoint.h"

namespace platform {

namespace {

struct SchemeName {
    const char* Prefix;
    NetworkEndpoint::Protocol Scheme;
};

// Text and SchemeOf both read this table, so an entry added here is both parsed and printed.
constexpr SchemeName kSchemes[] = {
    {"tcp://", NetworkEndpoint::Protocol::Tcp},
    {"rfc2217://", NetworkEndpoint::Protocol::Rfc2217},
};

const SchemeName* SchemeOf(const QString& text)
{
    for (const SchemeName& scheme : kSchemes) {
        if (text.startsWith(QLatin1String(scheme.Prefix), Qt::CaseInsensitive))
            return &scheme;
    }
    return nullptr;
}

// The characters of a host name or a dotted IPv4 address. Whether the name
// is known is for the resolver to say when the endpoint is opened.
bool IsHostName(const QString& host)
{
    for (const QChar c : host) {
        const bool allowed = (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
                             (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
                             (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('-') ||
                             c == QLatin1Char('.') || c == QLatin1Char('_');
        if (!allowed)
            return false;
    }
    return true;
}

// The inside of the brackets: hexadecimal groups and colons, an IPv4 tail
// ("::ffff:127.0.0.1") and a zone ("fe80::1%eth0") allowed.
bool IsIpv6Text(const QString& host)
{
    const qsizetype zone = host.indexOf(QLatin1Char('%'));
    const QString address = zone < 0 ? host : host.left(zone);
    // A zone must be non-empty and made of host-name characters: "fe80::1%" fails, "fe80::1%eth0"
    // passes.
    if (zone >= 0 && (zone + 1 >= host.size() || !IsHostName(host.mid(zone + 1))))
        return false;
    // At least one colon is required, so "[localhost]" or "[1234]" is refused as BadHost.
    if (!address.contains(QLatin1Char(':')))
        return false;
    for (const QChar c : address) {
        const bool allowed =
            (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('f')) ||
            (c >= QLatin1Char('A') && c <= QLatin1Char('F')) || c == QLatin1Char(':') || c == QLatin1Char('.');
        if (!allowed)
            return false;
    }
    return true;
}

} // namespace

QString NetworkEndpoint::Text() const
{
    QString text;
    for (const SchemeName& scheme : kSchemes) {
        if (scheme.Scheme == Scheme)
            text = QLatin1String(scheme.Prefix);
    }
    text += Host.contains(QLatin1Char(':')) ? QLatin1Char('[') + Host + QLatin1Char(']') : Host;
    return text + QLatin1Char(':') + QString::number(Port);
}

bool IsNetworkEndpoint(const QString& path)
{
    return SchemeOf(path) != nullptr;
}

EndpointParse ParseEndpoint(const QString& text)
{
    EndpointParse parse;
    const SchemeName* scheme = SchemeOf(text);
    // Without a known scheme, the result is returned exactly as default-constructed.
    if (scheme == nullptr)
        return parse;
    parse.Endpoint.Scheme = scheme->Scheme;
    // The prefix's length is skipped, so the letter case the user typed does not matter.
    const QString rest = text.mid(qsizetype(qstrlen(scheme->Prefix)));

    QString host;
    QString portText;
    bool hasPort = false;
    if (rest.startsWith(QLatin1Char('['))) {
        const qsizetype close = rest.indexOf(QLatin1Char(']'));
        if (close < 0) {
            parse.Error = EndpointError::BadHost;
            return parse;
        }
        host = rest.mid(1, close - 1);
        const QString after = rest.mid(close + 1);
        // After ']' only ':' and a port may follow: "[::1]x" is BadPort, while "[::1]" goes on to
        // MissingPort below.
        hasPort = after.startsWith(QLatin1Char(':'));
        if (!after.isEmpty() && !hasPort) {
            parse.Error = EndpointError::BadPort;
            return parse;
        }
        portText = after.mid(1);
        if (host.isEmpty()) {
            parse.Error = EndpointError::MissingHost;
            return parse;
        }
        if (!IsIpv6Text(host)) {
            parse.Error = EndpointError::BadHost;
            return parse;
        }
    } else {
        // The last colon splits, so "host:1:2" gives the host "host:1", which then fails
        // IsHostName.
        const qsizetype colon = rest.lastIndexOf(QLatin1Char(':'));
        hasPort = colon >= 0;
        host = hasPort ? rest.left(colon) : rest;
        portText = hasPort ? rest.mid(colon + 1) : QString();
        if (host.isEmpty()) {
            parse.Error = EndpointError::MissingHost;
            return parse;
        }
        // A bare IPv6 address cannot be told from its port: it needs brackets.
        if (!IsHostName(host)) {
            parse.Error = EndpointError::BadHost;
            return parse;
        }
    }
    if (!hasPort || portText.isEmpty()) {
        parse.Error = EndpointError::MissingPort;
        return parse;
    }
    // Each character must be a decimal digit, so signs, spaces and letters are refused before
    // conversion.
    for (const QChar c : portText) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
            parse.Error = EndpointError::BadPort;
            return parse;
        }
    }
    bool ok = false;
    const uint port = portText.toUInt(&ok, 10);
    // Port 0 and anything above 65535 are refused: "65536" gives BadPort.
    if (!ok || port == 0 || port > 65535) {
        parse.Error = EndpointError::BadPort;
        return parse;
    }
    // Host and Port are filled only on success; Scheme was set earlier, even when an error
    // followed.
    parse.Endpoint.Host = host;
    parse.Endpoint.Port = static_cast<quint16>(port);
    parse.Error = EndpointError::None;
    return parse;
}

} // namespace platform
