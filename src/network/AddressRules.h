#pragma once

#include <QHostAddress>
#include <QList>
#include <QPair>
#include <QString>

#include <optional>

// Where the panel listens: "--listen [ADDR:]PORT". Without an address it is
// the two loopback addresses, 127.0.0.1 and ::1; an IPv6 address is written in
// brackets ("[::1]:5025"); "0.0.0.0" is every IPv4 interface, "[::]" every
// IPv6 one, "*" both.
struct ListenAddresses {
    QList<QHostAddress> Addresses;
    quint16 Port = 0;
    // The address was not given: the loopback pair, of which one may be
    // missing on a machine without IPv6.
    bool DefaultAddresses = false;

    // Every address is a loopback address.
    bool LoopbackOnly() const;
};

// The addresses, or nothing with `error` saying why.
std::optional<ListenAddresses> ParseListenAddresses(const QString& text, QString* error = nullptr);

// "127.0.0.1:5025", "[::1]:5025".
QString EndpointText(const QHostAddress& address, quint16 port);

// A peer as the rules see it: an IPv4 address that reached an IPv6 socket
// (::ffff:a.b.c.d) is the IPv4 address.
QHostAddress PlainAddress(const QHostAddress& peer);

// The addresses clients may come from: "--allow CIDR[,CIDR...]". A network
// without "/n" is the one host. Without --allow the list is the loopback
// networks (127.0.0.0/8 and ::1); with it, exactly the networks named.
class AllowList {
public:
    static AllowList Loopback();
    static std::optional<AllowList> Parse(const QString& text, QString* error = nullptr);

    bool Allows(const QHostAddress& peer) const;
    // The list came from --allow, not the loopback default.
    bool Given() const { return fGiven; }
    // "127.0.0.0/8, ::1/128"
    QString Text() const;

private:
    QList<QPair<QHostAddress, int>> fNetworks;
    bool fGiven = false;
};

// Another address than loopback needs --allow: without it nobody else could
// come in, and a port open to the network would only look like an invitation.
bool ListenAllowed(const ListenAddresses& where, const AllowList& allow, QString* error = nullptr);
