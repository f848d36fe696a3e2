#pragma once

#include "platform/SerialDevice.h"

#include <QByteArray>

namespace platform {

// Telnet with the COM port control option (RFC 2217): a serial device server
// that speaks it lets its client set the line, so that discovery can try
// each rate through the server as on a local port. This is the byte side of
// it, without a socket: what to send to open the option and set the line,
// the data escaped for the way out, and the bytes that come in split into
// the generator's data and the server's telnet commands.
//
// Both directions run in telnet's binary mode, so every byte value passes
// and a CR goes as it is (not as CR NUL).
class ComPortTelnet {
public:
    // The opening offer: binary both ways, and the COM port option.
    static QByteArray Offer();
    // The line settings as the option's commands: rate, 8 data bits, parity,
    // 1 stop bit, flow control, and DTR and RTS (RTS only without hardware
    // flow control, which drives it itself).
    static QByteArray LineSettings(const SerialLineSettings& settings);
    // Data for the server: the telnet command byte doubled.
    static QByteArray Escape(const QByteArray& data);

    // Takes bytes from the server: the generator's data is appended to
    // `data`, and answers to the server's requests (refusing every option
    // but those offered) to `reply`, which the caller sends.
    void Feed(const QByteArray& bytes, QByteArray& data, QByteArray& reply);

    // The server took the COM port option, or refused it.
    bool ComPortAccepted() const { return fComPortAccepted; }
    bool ComPortRefused() const { return fComPortRefused; }
    // The server confirmed a line speed (its reply to the rate command); 0 until then.
    quint32 ConfirmedBaud() const { return fConfirmedBaud; }

private:
    enum class State : quint8 { Data, Command, Option, Sub, SubCommand };
    void Negotiate(quint8 verb, quint8 option, QByteArray& reply);
    void SubNegotiation();

    State fState = State::Data;
    quint8 fVerb = 0;
    QByteArray fSub;
    bool fComPortAccepted = false;
    bool fComPortRefused = false;
    quint32 fConfirmedBaud = 0;
    // Options the server asked for that were refused once already: a refusal
    // is not repeated, so two parties cannot loop on it.
    QByteArray fRefused;
};

} // namespace platform
