// The byte side of telnet with the COM port option (RFC 2217): the line
// settings as the option's commands, the data escaped on its way out, and the
// server's bytes split into data and commands, whatever the pieces they come
// in. The expected bytes are written out from the RFC's tables.

#include "QtPrinters.h"

#include "platform/ComPortTelnet.h"

#include <gtest/gtest.h>

namespace {

using platform::ComPortTelnet;

QByteArray Bytes(std::initializer_list<int> values)
{
    QByteArray bytes;
    for (const int value : values)
        bytes.append(char(value));
    return bytes;
}

TEST(ComPortTelnet, OffersBinaryBothWaysAndTheComPortOption)
{
    EXPECT_EQ(ComPortTelnet::Offer(), Bytes({255, 251, 0, 255, 253, 0, 255, 251, 44}));
}

TEST(ComPortTelnet, SetsTheLineWithTheOptionsCommands)
{
    struct Case {
        const char* Name;
        platform::SerialLineSettings Settings;
        QByteArray Expected;
    };
    platform::SerialLineSettings plain;
    plain.BaudRate = 115200;
    platform::SerialLineSettings assertAll;
    assertAll.BaudRate = 9600;
    assertAll.Parity = platform::SerialParity::Even;
    assertAll.Dtr = true;
    assertAll.Rts = true;
    platform::SerialLineSettings hardware;
    hardware.BaudRate = 38400;
    hardware.Parity = platform::SerialParity::Odd;
    hardware.FlowControl = platform::SerialFlowControl::Hardware;
    const QList<Case> cases = {
        {"115200, no parity, lines dropped", plain,
         Bytes({255, 250, 44, 1, 0,  1,   194, 0, 255, 240, // SET-BAUDRATE 115200
                255, 250, 44, 2, 8,  255, 240,              // SET-DATASIZE 8
                255, 250, 44, 3, 1,  255, 240,              // SET-PARITY NONE
                255, 250, 44, 4, 1,  255, 240,              // SET-STOPSIZE 1
                255, 250, 44, 5, 1,  255, 240,              // SET-CONTROL no flow control
                255, 250, 44, 5, 9,  255, 240,              // DTR off
                255, 250, 44, 5, 12, 255, 240})},           // RTS off
        {"9600, even parity, DTR and RTS raised", assertAll,
         Bytes({255, 250, 44,  1,   0,   0,   37,  128, 255, 240, 255, 250, 44,  2,   8,   255, 240, 255,
                250, 44,  3,   3,   255, 240, 255, 250, 44,  4,   1,   255, 240, 255, 250, 44,  5,   1,
                255, 240, 255, 250, 44,  5,   8,   255, 240, 255, 250, 44,  5,   11,  255, 240})},
        // Hardware flow control drives RTS itself.
        {"38400, odd parity, hardware flow control", hardware,
         Bytes({255, 250, 44,  1,   0,  0, 150, 0,   255, 240, 255, 250, 44, 2,   8,
                255, 240, 255, 250, 44, 3, 2,   255, 240, 255, 250, 44,  4,  1,   255,
                240, 255, 250, 44,  5,  3, 255, 240, 255, 250, 44,  5,   9,  255, 240})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(ComPortTelnet::LineSettings(c.Settings).toHex(' '), c.Expected.toHex(' '));
    }
}

TEST(ComPortTelnet, DoublesTheCommandByteInDataOnly)
{
    EXPECT_EQ(ComPortTelnet::Escape(QByteArrayLiteral("*IDN?\r")), QByteArrayLiteral("*IDN?\r"));
    EXPECT_EQ(ComPortTelnet::Escape(Bytes({'a', 255, 'b', 255, 255})), Bytes({'a', 255, 255, 'b', 255, 255, 255, 255}));
}

// The server's bytes, fed whole and fed one byte at a time: the data, the
// answers the client owes, and what the server has told.
TEST(ComPortTelnet, SplitsTheServersBytesIntoDataAndCommandsInAnyPieces)
{
    const QByteArray fromServer =
        Bytes({255, 253, 44,                                     // DO COM-PORT-OPTION: taken
               255, 251, 0,   255, 253, 0,                       // WILL / DO BINARY: as offered, no answer
               255, 253, 1,                                      // DO ECHO: refused with WONT
               255, 251, 3,                                      // WILL SUPPRESS-GO-AHEAD: welcome, DO
               255, 251, 5,                                      // WILL STATUS: refused with DONT
               'L', 'K', 255, 255, ',',                          // data with a doubled command byte
               255, 250, 44,  101, 0,   0,   150, 0,   255, 240, // the server's SET-BAUDRATE: 38400
               255, 241,                                         // NOP
               255, 250, 44,  107, 255, 255, 255, 240,           // NOTIFY-MODEMSTATE with a doubled byte: no data
               255, 253, 1,                                      // DO ECHO again: not refused a second time
               'M', '\r'});
    const QByteArray expectedData = Bytes({'L', 'K', 255, ',', 'M', '\r'});
    const QByteArray expectedReply = Bytes({255, 252, 1, 255, 253, 3, 255, 254, 5});

    for (const bool bytewise : {false, true}) {
        SCOPED_TRACE(bytewise ? "one byte at a time" : "all at once");
        ComPortTelnet telnet;
        QByteArray data;
        QByteArray reply;
        if (bytewise) {
            for (const char c : fromServer)
                telnet.Feed(QByteArray(1, c), data, reply);
        } else {
            telnet.Feed(fromServer, data, reply);
        }
        EXPECT_EQ(data.toHex(' '), expectedData.toHex(' '));
        EXPECT_EQ(reply.toHex(' '), expectedReply.toHex(' '));
        EXPECT_TRUE(telnet.ComPortAccepted());
        EXPECT_FALSE(telnet.ComPortRefused());
        EXPECT_EQ(telnet.ConfirmedBaud(), 38400u);
    }
}

TEST(ComPortTelnet, AServerWithoutTheOptionRefusesIt)
{
    ComPortTelnet telnet;
    QByteArray data;
    QByteArray reply;
    telnet.Feed(Bytes({255, 254, 44}), data, reply);
    EXPECT_TRUE(telnet.ComPortRefused());
    EXPECT_FALSE(telnet.ComPortAccepted());
    EXPECT_TRUE(data.isEmpty());
    EXPECT_TRUE(reply.isEmpty());
}

} // namespace
