#pragma once

#include <QHostAddress>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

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

// The addresses clients may come from: "--allow CIDR[,CIDR...]". Without
// --allow the list is the loopback networks (127.0.0.0/8 and ::1); with it,
// exactly the networks named, read strictly, since a list read otherwise
// than meant lets the wrong peers in:
// - IPv4: four decimal numbers 0 to 255, without leading zeros (other tools
//   read "010" as octal 8, so it is refused rather than guessed);
// - IPv6 as written in RFC 4291 (no scope); an IPv4-mapped network
//   (::ffff:a.b.c.d/n, n at least 96) is the IPv4 network a.b.c.d/(n-96),
//   as peers are matched as plain IPv4 (PlainAddress);
// - "/n" in decimal digits, 0 to 32 (IPv6: 0 to 128); none is the one host;
// - no bits set below the prefix ("10.0.0.1/8" is refused: it names a host
//   and a network at once, and which was meant cannot be told);
// - no empty list, no empty item, no item without its address ("/24").
class AllowList {
public:
    static AllowList Loopback();
    static std::optional<AllowList> Parse(const QString& text, QString* error = nullptr);

    bool Allows(const QHostAddress& peer) const;
    // The list came from --allow, not the loopback default.
    bool Given() const { return fGiven; }
    // "127.0.0.0/8, ::1/128"
    QString Text() const;
    const QList<QPair<QHostAddress, int>>& Networks() const { return fNetworks; }

private:
    QList<QPair<QHostAddress, int>> fNetworks;
    bool fGiven = false;
};

// Another address than loopback needs --allow: without it nobody else could
// come in, and a port open to the network would only look like an invitation.
bool ListenAllowed(const ListenAddresses& where, const AllowList& allow, QString* error = nullptr);

// What is allowed but most likely not meant, one sentence each: a network
// that lets every address of a family in ("0.0.0.0/0", "::/0"), and a list
// that lets nobody reach the addresses listened on (loopback only and no
// loopback network allowed; no allowed network of a family listened on).
QStringList ListenWarnings(const ListenAddresses& where, const AllowList& allow);
