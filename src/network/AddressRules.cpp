/*
 * Parses and checks the command listener's two network settings: where it listens, and which peer
 * addresses it lets in. ParseListenAddresses turns "[ADDR:]PORT" into a ListenAddresses.
 * AllowList::Parse reads a comma-separated CIDR list strictly through ParseNetwork, StrictIPv4 and
 * NetworkOf, and stores each network as an address and prefix pair, with IPv4-mapped networks
 * turned into plain IPv4 ones. When a client connects, PlainAddress reduces the peer the same way
 * before Allows tests it against each stored network. ListenAllowed and ListenWarnings take both
 * parsed results: the first refuses listening beyond loopback without a given list, and the second
 * reports /0 networks and lists that no listened address can be reached from.
 */
#include "network/AddressRules.h"

#include <QStringList>

#include <algorithm>

// True only when the list is non-empty and each address is loopback; an empty list counts as not
// loopback-only, so ListenAllowed would then demand --allow.
bool ListenAddresses::LoopbackOnly() const
{
    for (const QHostAddress& address : Addresses) {
        if (!address.isLoopback())
            return false;
    }
    return !Addresses.isEmpty();
}

namespace {

// Shared failure path: the reason is written only when the caller passed a place for it.
std::optional<ListenAddresses> Fail(QString* error, const QString& why)
{
    if (error != nullptr)
        *error = why;
    return std::nullopt;
}

// Accepts one to five characters with a value up to 65535; "0" passes, leaving the port for the
// system to choose when listening.
std::optional<quint16> PortOf(const QString& text)
{
    bool ok = false;
    const uint port = text.toUInt(&ok, 10);
    // toUInt takes a leading "+" and blanks; a port is digits only.
    if (!ok || port > 65535 || text.isEmpty() || text.size() > 5)
        return std::nullopt;
    for (const QChar c : text) {
        if (!c.isDigit())
            return std::nullopt;
    }
    return quint16(port);
}

} // namespace

std::optional<ListenAddresses> ParseListenAddresses(const QString& text, QString* error)
{
    ListenAddresses where;
    QString address;
    QString port = text;
    // Bracketed form: "[::1]:5025" finds "]:" at index 4, so the address is "::1" and the port
    // "5025"; "[::1]" with no port has no "]:" and is refused.
    if (text.startsWith(QLatin1Char('['))) {
        const qsizetype close = text.indexOf(QStringLiteral("]:"));
        if (close < 0)
            return Fail(error, QStringLiteral("an IPv6 address is written [ADDR]:PORT"));
        address = text.mid(1, close - 1);
        port = text.mid(close + 2);
    } else if (const qsizetype colon = text.lastIndexOf(QLatin1Char(':')); colon >= 0) {
        address = text.left(colon);
        port = text.mid(colon + 1);
        // A colon still in the address means an unbracketed IPv6 address such as "::1:80", where
        // the port cannot be told apart, so it is refused.
        if (address.contains(QLatin1Char(':')))
            return Fail(error, QStringLiteral("an IPv6 address is written [ADDR]:PORT"));
    }
    const std::optional<quint16> number = PortOf(port);
    if (!number.has_value())
        return Fail(error, QStringLiteral("'%1' is no port number (0 to 65535)").arg(port));
    where.Port = *number;
    // No address, as in "5025" or ":5025", gives the loopback pair and sets DefaultAddresses, the
    // same as "localhost" below.
    if (address.isEmpty()) {
        where.Addresses = {QHostAddress(QHostAddress::LocalHost), QHostAddress(QHostAddress::LocalHostIPv6)};
        where.DefaultAddresses = true;
        return where;
    }
    // One any-address covering both families, which EndpointText writes back as "*".
    if (address == QLatin1String("*")) {
        where.Addresses = {QHostAddress(QHostAddress::Any)};
        return where;
    }
    if (address.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0) {
        where.Addresses = {QHostAddress(QHostAddress::LocalHost), QHostAddress(QHostAddress::LocalHostIPv6)};
        where.DefaultAddresses = true;
        return where;
    }
    // Any other text must be a literal IP address; setAddress does not look up host names.
    QHostAddress parsed;
    if (!parsed.setAddress(address))
        return Fail(error, QStringLiteral("'%1' is no IP address").arg(address));
    // The any-addresses by their own meaning, so that "::" stays IPv6 only.
    if (parsed == QHostAddress(QHostAddress::AnyIPv4))
        parsed = QHostAddress(QHostAddress::AnyIPv4);
    else if (parsed == QHostAddress(QHostAddress::AnyIPv6))
        parsed = QHostAddress(QHostAddress::AnyIPv6);
    where.Addresses = {parsed};
    return where;
}

QString EndpointText(const QHostAddress& address, quint16 port)
{
    QString text;
    if (address == QHostAddress(QHostAddress::Any))
        text = QStringLiteral("*");
    else if (address.protocol() == QAbstractSocket::IPv6Protocol)
        text = QLatin1Char('[') + address.toString() + QLatin1Char(']');
    else
        text = address.toString();
    return text + QLatin1Char(':') + QString::number(port);
}

QHostAddress PlainAddress(const QHostAddress& peer)
{
    if (peer.protocol() == QAbstractSocket::IPv6Protocol) {
        bool ok = false;
        const quint32 v4 = peer.toIPv4Address(&ok);
        if (ok)
            return QHostAddress(v4);
    }
    // Otherwise the scope id is dropped, since stored networks never carry one (ParseNetwork
    // refuses '%').
    QHostAddress plain = peer;
    plain.setScopeId(QString());
    return plain;
}

// The default list: fGiven stays false, so ListenAllowed still refuses listening beyond loopback.
AllowList AllowList::Loopback()
{
    AllowList list;
    list.fNetworks = {{QHostAddress(QStringLiteral("127.0.0.0")), 8}, {QHostAddress(QHostAddress::LocalHostIPv6), 128}};
    return list;
}

namespace {

// ASCII 0 to 9 only, and at least one character; empty text fails.
bool Digits(const QString& text)
{
    return !text.isEmpty() && std::all_of(text.begin(), text.end(),
                                          [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); });
}

// "a.b.c.d", each a decimal number 0 to 255 without a leading zero.
std::optional<quint32> StrictIPv4(const QString& text)
{
    // "1.2.3" or "1.2.3.4.5" gives other than four parts; an empty part, as in "1..2.3", fails
    // Digits.
    const QStringList parts = text.split(QLatin1Char('.'));
    if (parts.size() != 4)
        return std::nullopt;
    quint32 address = 0;
    for (const QString& part : parts) {
        if (!Digits(part) || part.size() > 3 || (part.size() > 1 && part.startsWith(QLatin1Char('0'))))
            return std::nullopt;
        const uint value = part.toUInt();
        if (value > 255)
            return std::nullopt;
        address = (address << 8) | value;
    }
    return address;
}

// ::ffff:a.b.c.d
bool IPv4Mapped(const QHostAddress& address)
{
    if (address.protocol() != QAbstractSocket::IPv6Protocol)
        return false;
    const Q_IPV6ADDR bytes = address.toIPv6Address();
    for (int i = 0; i < 10; ++i) {
        if (bytes[i] != 0)
            return false;
    }
    return bytes[10] == 0xff && bytes[11] == 0xff;
}

// The address with every bit below the prefix cleared.
QHostAddress NetworkOf(const QHostAddress& address, int prefix)
{
    if (address.protocol() == QAbstractSocket::IPv4Protocol) {
        // Prefix 0 is handled on its own because shifting a 32-bit value by 32 is undefined;
        // prefix 24 gives the mask 0xFFFFFF00.
        const quint32 mask = prefix == 0 ? 0 : ~quint32(0) << (32 - prefix);
        return QHostAddress(address.toIPv4Address() & mask);
    }
    Q_IPV6ADDR bytes = address.toIPv6Address();
    // Clears each bit from the prefix to 127, counting from the top bit of each byte: bit 100 is
    // in byte 12, cleared with ~0x08.
    for (int bit = prefix; bit < 128; ++bit)
        bytes[bit / 8] &= quint8(~(0x80u >> (bit % 8)));
    return QHostAddress(bytes);
}

// One list item as a network and prefix, or nothing with the reason left in why; a returned pair
// is the network itself, with mapped networks already in IPv4 form.
std::optional<QPair<QHostAddress, int>> ParseNetwork(const QString& item, QString& why)
{
    const qsizetype slash = item.indexOf(QLatin1Char('/'));
    const QString text = slash < 0 ? item : item.left(slash);
    if (text.isEmpty()) {
        why = QStringLiteral("the address before the '/' is missing");
        return std::nullopt;
    }
    QHostAddress address;
    int width = 32;
    // A colon marks IPv6, which also raises the prefix limit checked below to 128.
    if (text.contains(QLatin1Char(':'))) {
        width = 128;
        const QString tail = text.mid(text.lastIndexOf(QLatin1Char(':')) + 1);
        if (text.contains(QLatin1Char('%'))) {
            why = QStringLiteral("a network has no scope ('%...')");
            return std::nullopt;
        }
        if (tail.contains(QLatin1Char('.')) && !StrictIPv4(tail).has_value()) {
            why = QStringLiteral("the IPv4 part is four decimal numbers 0 to 255, without leading zeros");
            return std::nullopt;
        }
        if (!address.setAddress(text) || address.protocol() != QAbstractSocket::IPv6Protocol) {
            why = QStringLiteral("'%1' is no IPv6 address").arg(text);
            return std::nullopt;
        }
    } else {
        const std::optional<quint32> v4 = StrictIPv4(text);
        if (!v4.has_value()) {
            why = QStringLiteral("an IPv4 address is four decimal numbers 0 to 255, without leading zeros "
                                 "(ADDR/BITS, as 192.168.1.0/24 or fd00::/8)");
            return std::nullopt;
        }
        address = QHostAddress(*v4);
    }
    int prefix = width;
    if (slash >= 0) {
        const QString bits = item.mid(slash + 1);
        // Up to three ASCII digits and no more than the width: "/33" is refused for IPv4, while
        // "/128" is taken for IPv6.
        if (!Digits(bits) || bits.size() > 3 || bits.toInt() > width) {
            why = QStringLiteral("the prefix after the '/' is a number 0 to %1").arg(width);
            return std::nullopt;
        }
        prefix = bits.toInt();
    }
    const bool mapped = IPv4Mapped(address);
    // Below 96 the prefix would reach into the ::ffff part, which has no IPv4 form.
    if (mapped && prefix < 96) {
        why = QStringLiteral("an IPv4-mapped network (::ffff:a.b.c.d) needs a prefix of 96 or more, as peers are "
                             "matched as plain IPv4 addresses");
        return std::nullopt;
    }
    const QHostAddress network = NetworkOf(address, prefix);
    if (network != address) {
        why = QStringLiteral("bits are set below the prefix: write %1/%2 for the network, or %3 for the one host")
                  .arg(network.toString())
                  .arg(prefix)
                  .arg(text);
        return std::nullopt;
    }
    if (mapped)
        return qMakePair(QHostAddress(address.toIPv4Address()), prefix - 96);
    return qMakePair(address, prefix);
}

bool Overlap(const QPair<QHostAddress, int>& a, const QPair<QHostAddress, int>& b)
{
    return a.first.protocol() == b.first.protocol() && a.first.isInSubnet(b.first, std::min(a.second, b.second));
}

} // namespace

std::optional<AllowList> AllowList::Parse(const QString& text, QString* error)
{
    const auto fail = [error](const QString& why) {
        if (error != nullptr)
            *error = why;
        return std::nullopt;
    };
    const QStringList items = text.split(QLatin1Char(','));
    // Empty text, or only blanks and commas, is refused with a hint rather than read as the
    // loopback default.
    if (std::all_of(items.begin(), items.end(), [](const QString& item) { return item.trimmed().isEmpty(); }))
        return fail(QStringLiteral("the list names no network (ADDR/BITS, as 192.168.1.0/24 or fd00::/8); "
                                   "without --allow only loopback clients may connect"));
    AllowList list;
    for (const QString& raw : items) {
        const QString item = raw.trimmed();
        // Once some item is present, any empty one, as from a doubled, leading or trailing comma,
        // fails the whole list.
        if (item.isEmpty())
            return fail(QStringLiteral("'%1' has an empty item: networks are separated by single commas").arg(text));
        QString why;
        const std::optional<QPair<QHostAddress, int>> network = ParseNetwork(item, why);
        if (!network.has_value())
            return fail(QStringLiteral("'%1' is no network: %2").arg(item, why));
        list.fNetworks.append(*network);
    }
    // Set only after every item has parsed; a failed item returns no list at all.
    list.fGiven = true;
    return list;
}

bool AllowList::Allows(const QHostAddress& peer) const
{
    // The peer is reduced as mapped networks were at parse time; the first network that holds it
    // allows it, and an empty list allows nobody.
    const QHostAddress plain = PlainAddress(peer);
    for (const auto& network : fNetworks) {
        if (plain.isInSubnet(network))
            return true;
    }
    return false;
}

QString AllowList::Text() const
{
    QStringList parts;
    for (const auto& network : fNetworks)
        parts << network.first.toString() + QLatin1Char('/') + QString::number(network.second);
    return parts.join(QStringLiteral(", "));
}

bool ListenAllowed(const ListenAddresses& where, const AllowList& allow, QString* error)
{
    // Loopback-only listening needs no list; any other set, including an empty one, needs a list
    // from --allow, whatever networks it names.
    if (where.LoopbackOnly() || allow.Given())
        return true;
    if (error != nullptr)
        *error = QStringLiteral("listening on another address than loopback needs --allow CIDR[,CIDR...]");
    return false;
}

QStringList ListenWarnings(const ListenAddresses& where, const AllowList& allow)
{
    QStringList warnings;
    for (const auto& network : allow.Networks()) {
        // Each /0 network gets its own warning, naming its family.
        if (network.second == 0)
            warnings << QStringLiteral("%1/0 lets every %2 address connect")
                            .arg(network.first.toString(), network.first.protocol() == QAbstractSocket::IPv4Protocol
                                                               ? QStringLiteral("IPv4")
                                                               : QStringLiteral("IPv6"));
    }
    // The peers that can reach each address listened on: a loopback address
    // only its own family's loopback, any other address the whole family
    // ("*" takes IPv4 peers on its IPv6 socket, as ::ffff:a.b.c.d).
    const QPair<QHostAddress, int> everyIPv4(QHostAddress(QHostAddress::AnyIPv4), 0);
    const QPair<QHostAddress, int> everyIPv6(QHostAddress(QHostAddress::AnyIPv6), 0);
    QList<QPair<QHostAddress, int>> reach;
    QStringList listened;
    for (const QHostAddress& address : where.Addresses) {
        listened << EndpointText(address, where.Port);
        // Any reaches both families; an IPv4-mapped listen address counts as IPv4, the way its
        // peers are matched.
        if (address == QHostAddress(QHostAddress::Any))
            reach << everyIPv4 << everyIPv6;
        else if (address.protocol() == QAbstractSocket::IPv4Protocol || IPv4Mapped(address))
            reach << (address.isLoopback() ? qMakePair(QHostAddress(QStringLiteral("127.0.0.0")), 8) : everyIPv4);
        else
            reach << (address.isLoopback() ? qMakePair(QHostAddress(QHostAddress::LocalHostIPv6), 128) : everyIPv6);
    }
    const bool someone = std::any_of(reach.begin(), reach.end(), [&allow](const QPair<QHostAddress, int>& peers) {
        return std::any_of(allow.Networks().begin(), allow.Networks().end(),
                           [&peers](const QPair<QHostAddress, int>& network) { return Overlap(peers, network); });
    });
    if (!someone && !reach.isEmpty()) {
        // The loopback message is used only when every listened address is loopback; mixed sets
        // get the family message.
        if (where.LoopbackOnly())
            warnings << QStringLiteral("listening on loopback only (%1), and no allowed network holds a loopback "
                                       "address: nobody can connect")
                            .arg(listened.join(QStringLiteral(", ")));
        else
            warnings << QStringLiteral("no allowed network is of the family of the addresses listened on (%1): "
                                       "nobody can connect")
                            .arg(listened.join(QStringLiteral(", ")));
    }
    return warnings;
}
