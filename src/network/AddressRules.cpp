#include "network/AddressRules.h"

#include <QStringList>

bool ListenAddresses::LoopbackOnly() const
{
    for (const QHostAddress& address : Addresses) {
        if (!address.isLoopback())
            return false;
    }
    return !Addresses.isEmpty();
}

namespace {

std::optional<ListenAddresses> Fail(QString* error, const QString& why)
{
    if (error != nullptr)
        *error = why;
    return std::nullopt;
}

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
    if (text.startsWith(QLatin1Char('['))) {
        const qsizetype close = text.indexOf(QStringLiteral("]:"));
        if (close < 0)
            return Fail(error, QStringLiteral("an IPv6 address is written [ADDR]:PORT"));
        address = text.mid(1, close - 1);
        port = text.mid(close + 2);
    } else if (const qsizetype colon = text.lastIndexOf(QLatin1Char(':')); colon >= 0) {
        address = text.left(colon);
        port = text.mid(colon + 1);
        if (address.contains(QLatin1Char(':')))
            return Fail(error, QStringLiteral("an IPv6 address is written [ADDR]:PORT"));
    }
    const std::optional<quint16> number = PortOf(port);
    if (!number.has_value())
        return Fail(error, QStringLiteral("'%1' is no port number (0 to 65535)").arg(port));
    where.Port = *number;
    if (address.isEmpty()) {
        where.Addresses = {QHostAddress(QHostAddress::LocalHost), QHostAddress(QHostAddress::LocalHostIPv6)};
        where.DefaultAddresses = true;
        return where;
    }
    if (address == QLatin1String("*")) {
        where.Addresses = {QHostAddress(QHostAddress::Any)};
        return where;
    }
    if (address.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0) {
        where.Addresses = {QHostAddress(QHostAddress::LocalHost), QHostAddress(QHostAddress::LocalHostIPv6)};
        where.DefaultAddresses = true;
        return where;
    }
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
    QHostAddress plain = peer;
    plain.setScopeId(QString());
    return plain;
}

AllowList AllowList::Loopback()
{
    AllowList list;
    list.fNetworks = {{QHostAddress(QStringLiteral("127.0.0.0")), 8}, {QHostAddress(QHostAddress::LocalHostIPv6), 128}};
    return list;
}

std::optional<AllowList> AllowList::Parse(const QString& text, QString* error)
{
    AllowList list;
    for (const QString& raw : text.split(QLatin1Char(','))) {
        const QString item = raw.trimmed();
        QPair<QHostAddress, int> network = QHostAddress::parseSubnet(item);
        if (!item.contains(QLatin1Char('/'))) {
            // One host: parseSubnet would read "10.1" as the network 10.1.0.0/16.
            QHostAddress host;
            network = host.setAddress(item)
                          ? qMakePair(host, host.protocol() == QAbstractSocket::IPv4Protocol ? 32 : 128)
                          : qMakePair(QHostAddress(), -1);
        }
        if (item.isEmpty() || network.second < 0 || network.first.isNull()) {
            if (error != nullptr)
                *error = QStringLiteral("'%1' is no network (ADDR/BITS, as 192.168.1.0/24 or fd00::/8)").arg(item);
            return std::nullopt;
        }
        list.fNetworks.append(network);
    }
    list.fGiven = true;
    return list;
}

bool AllowList::Allows(const QHostAddress& peer) const
{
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
    if (where.LoopbackOnly() || allow.Given())
        return true;
    if (error != nullptr)
        *error = QStringLiteral("listening on another address than loopback needs --allow CIDR[,CIDR...]");
    return false;
}
