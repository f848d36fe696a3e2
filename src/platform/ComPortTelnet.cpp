/*
 * Builds and reads the Telnet bytes of a serial line reached through a network server that speaks
 * the COM port option. Offer and LineSettings produce the client's commands, and Escape doubles
 * each 255 data byte. Feed runs a byte-by-byte state machine that splits what arrives into line
 * data and negotiation replies. Its state persists across calls, so a command split between two
 * reads is still understood. Negotiate records whether the server accepted or refused the COM port
 * option, and SubNegotiation records the baud rate the server confirms.
 */
#include "platform/ComPortTelnet.h"

namespace platform {

namespace {

// Telnet's command bytes and the options this client speaks.
constexpr quint8 kIac = 255;
constexpr quint8 kDont = 254;
constexpr quint8 kDo = 253;
constexpr quint8 kWont = 252;
constexpr quint8 kWill = 251;
constexpr quint8 kSb = 250;
constexpr quint8 kSe = 240;
constexpr quint8 kBinary = 0;
constexpr quint8 kSuppressGoAhead = 3;
constexpr quint8 kComPort = 44;

// The COM port option's commands from client to server; the server answers
// each with its code plus 100.
constexpr quint8 kSetBaudRate = 1;
constexpr quint8 kSetDataSize = 2;
constexpr quint8 kSetParity = 3;
constexpr quint8 kSetStopSize = 4;
constexpr quint8 kSetControl = 5;
constexpr quint8 kServerOffset = 100;

// SET-CONTROL's values.
constexpr quint8 kNoFlowControl = 1;
constexpr quint8 kHardwareFlowControl = 3;
constexpr quint8 kDtrOn = 8;
constexpr quint8 kDtrOff = 9;
constexpr quint8 kRtsOn = 11;
constexpr quint8 kRtsOff = 12;

void AppendCommand(QByteArray& out, quint8 verb, quint8 option)
{
    out.append(char(kIac));
    out.append(char(verb));
    out.append(char(option));
}

void AppendSub(QByteArray& out, quint8 command, const QByteArray& value)
{
    out.append(char(kIac));
    out.append(char(kSb));
    out.append(char(kComPort));
    out.append(char(command));
    // Only the value is escaped; the framing bytes around it must stay single to be read as
    // commands.
    out.append(ComPortTelnet::Escape(value));
    out.append(char(kIac));
    out.append(char(kSe));
}

} // namespace

QByteArray ComPortTelnet::Offer()
{
    QByteArray out;
    AppendCommand(out, kWill, kBinary);
    AppendCommand(out, kDo, kBinary);
    AppendCommand(out, kWill, kComPort);
    return out;
}

QByteArray ComPortTelnet::LineSettings(const SerialLineSettings& settings)
{
    QByteArray out;
    // The rate goes out as four bytes, most significant first. For example, 115200 is 0x0001C200,
    // so the bytes are 00 01 C2 00.
    const auto baud = static_cast<quint32>(settings.BaudRate);
    QByteArray rate;
    for (int shift = 24; shift >= 0; shift -= 8)
        rate.append(char((baud >> shift) & 0xFF));
    AppendSub(out, kSetBaudRate, rate);
    AppendSub(out, kSetDataSize, QByteArray(1, char(8)));
    // Odd parity sends 2, even parity sends 3, and any other parity sends 1.
    const quint8 parity = settings.Parity == SerialParity::Odd ? 2 : settings.Parity == SerialParity::Even ? 3 : 1;
    AppendSub(out, kSetParity, QByteArray(1, char(parity)));
    AppendSub(out, kSetStopSize, QByteArray(1, char(1)));
    const bool hardware = settings.FlowControl == SerialFlowControl::Hardware;
    AppendSub(out, kSetControl, QByteArray(1, char(hardware ? kHardwareFlowControl : kNoFlowControl)));
    AppendSub(out, kSetControl, QByteArray(1, char(settings.Dtr ? kDtrOn : kDtrOff)));
    // Under hardware flow control the handshake drives RTS, so RTS is set explicitly only without
    // it.
    if (!hardware)
        AppendSub(out, kSetControl, QByteArray(1, char(settings.Rts ? kRtsOn : kRtsOff)));
    return out;
}

QByteArray ComPortTelnet::Escape(const QByteArray& data)
{
    // Without a 255 byte, the input comes back unchanged. With one, the bytes 41 FF 42 become 41
    // FF FF 42.
    if (!data.contains(char(kIac)))
        return data;
    QByteArray out;
    out.reserve(data.size() + 8);
    for (const char c : data) {
        out.append(c);
        if (quint8(c) == kIac)
            out.append(c);
    }
    return out;
}

void ComPortTelnet::Feed(const QByteArray& bytes, QByteArray& data, QByteArray& reply)
{
    for (const char c : bytes) {
        const auto b = quint8(c);
        switch (fState) {
        case State::Data:
            if (b == kIac)
                fState = State::Command;
            else
                data.append(c);
            break;
        case State::Command:
            // A doubled IAC is one literal 255 data byte, not a command.
            if (b == kIac) {
                data.append(c);
                fState = State::Data;
            } else if (b == kSb) {
                fSub.clear();
                fState = State::Sub;
            } else if (b >= kWill && b <= kDont) {
                fVerb = b;
                fState = State::Option;
            } else {
                // NOP, go-ahead and the like carry nothing for the line.
                fState = State::Data;
            }
            break;
        case State::Option:
            // The option byte completes the three-byte command, and any answer goes into reply,
            // not into data.
            Negotiate(fVerb, b, reply);
            fState = State::Data;
            break;
        case State::Sub:
            if (b == kIac)
                fState = State::SubCommand;
            else
                fSub.append(c);
            break;
        case State::SubCommand:
            if (b == kSe) {
                SubNegotiation();
                fState = State::Data;
            } else {
                // IAC IAC within a subnegotiation is one data byte.
                fSub.append(c);
                fState = State::Sub;
            }
            break;
        }
    }
}

void ComPortTelnet::Negotiate(quint8 verb, quint8 option, QByteArray& reply)
{
    // The options offered need no answer (the request was ours); any other
    // the server asks for is refused, once.
    quint8 answer = 0;
    if (verb == kDo) {
        if (option == kComPort)
            fComPortAccepted = true;
        else if (option != kBinary)
            answer = kWont;
    } else if (verb == kDont) {
        if (option == kComPort)
            fComPortRefused = true;
    } else if (verb == kWill) {
        if (option != kBinary && option != kSuppressGoAhead)
            answer = kDont;
        else if (option == kSuppressGoAhead)
            answer = kDo;
    }
    if (answer == 0)
        return;
    // The verb and option together form the key. Because each pair is answered at most once, a
    // server that repeats a request cannot start an endless exchange of answers.
    const QByteArray key = QByteArray(1, char(answer)) + char(option);
    if (fRefused.contains(key))
        return;
    fRefused.append(key);
    AppendCommand(reply, answer, option);
}

void ComPortTelnet::SubNegotiation()
{
    // fSub holds the option byte, then the command, then the value with its IAC escapes already
    // removed.
    if (fSub.size() < 2 || quint8(fSub.at(0)) != kComPort)
        return;
    // The server answers SET-BAUDRATE with 101. A confirmation shorter than four value bytes is
    // ignored, and a full one is read most significant byte first, as it was sent.
    if (quint8(fSub.at(1)) == kServerOffset + kSetBaudRate && fSub.size() >= 6) {
        quint32 baud = 0;
        for (int i = 2; i < 6; ++i)
            baud = (baud << 8) | quint8(fSub.at(i));
        fConfirmedBaud = baud;
    }
}

} // namespace platform
