#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>

namespace platform {

enum class SerialParity { None, Even, Odd };
enum class SerialFlowControl { None, Hardware };

// Line settings of one open: 8 data bits and one stop bit are fixed.
struct SerialLineSettings {
    qint32 BaudRate = 9600;
    SerialParity Parity = SerialParity::None;
    SerialFlowControl FlowControl = SerialFlowControl::None;
    // DTR and RTS are raised when true and dropped when false. Devices without
    // modem lines (pseudo-terminals) refuse this; the refusal is ignored.
    bool Dtr = false;
    bool Rts = false;
};

// What tells one device from another under the same name: the device number
// and the node's inode on the system, and the USB serial number where the
// device sits on a USB adapter that has one. A network endpoint has none of
// these; its address ("tcp://127.0.0.1:4001") is all there is to tell. All
// empty when unknown.
struct SerialDeviceIdentity {
    quint64 Device = 0;
    quint64 Inode = 0;
    QString UsbSerial;
    QString Endpoint;

    bool IsKnown() const { return Device != 0 || Inode != 0 || !UsbSerial.isEmpty() || !Endpoint.isEmpty(); }
    bool operator==(const SerialDeviceIdentity&) const = default;
};

// Why the last Open failed, for telling the operator what to do about it.
// The last five are a network endpoint's: nothing listens there (Refused),
// no route to it (Unreachable), a host name nobody knows (NoSuchHost), no
// answer to the connection within the time-out (TimedOut), and an address
// that is not written as one (BadEndpoint).
enum class SerialOpenFailure {
    None,
    Missing,
    PermissionDenied,
    InUse,
    Other,
    Refused,
    Unreachable,
    NoSuchHost,
    TimedOut,
    BadEndpoint,
};

// One serial device held exclusively by this process. Reads never block: the
// caller asks for bytes that are already waiting and waits with
// WaitForReadable or on the event loop through NativeHandle().
//
// When the peer goes away (an unplugged adapter, a pseudo-terminal whose other
// side closed) the device releases its handle at once and reports HungUp(): a
// vanished peer leaves the handle permanently readable, and polling it would
// burn a whole core on an endless stream of errors.
//
// A network endpoint (platform/Endpoint.h) opens as a TCP connection and is
// the same byte stream: a connection the far side closed is a hang-up. Its
// line settings are the server's, so Open sets none, unless the endpoint is
// an RFC 2217 one (platform/ComPortTelnet.h), whose server sets the line as
// Open asks; and the server decides who may connect, so there is no
// exclusive use to take.
class SerialDevice {
public:
    SerialDevice();
    ~SerialDevice();
    SerialDevice(const SerialDevice&) = delete;
    SerialDevice& operator=(const SerialDevice&) = delete;

    // Opens `path` for reading and writing, only if it exists and no other
    // process holds it, and applies the line settings. A network endpoint is
    // connected within kConnectTimeoutMs.
    bool Open(const QString& path, const SerialLineSettings& settings);
    void Close();
    bool IsOpen() const;
    bool HungUp() const;
    // Looks at the open handle without reading: false when the peer has hung
    // up since (the handle is then released, as on any other hang-up).
    bool CheckAlive();
    // The identity of the device held (or held last), taken when it was opened.
    SerialDeviceIdentity Identity() const;
    // The device held (or held last) is a network endpoint.
    bool IsNetworkEndpoint() const { return !Identity().Endpoint.isEmpty(); }
    // The line speed is the server's, whatever Open was given: a network
    // endpoint, but for one whose server lets the line be set (RFC 2217).
    bool LineSpeedFixed() const
    {
        return IsNetworkEndpoint() && !Identity().Endpoint.startsWith(QLatin1String("rfc2217://"));
    }
    QString LastError() const;
    // The kind of the last Open's failure; None after a successful Open.
    SerialOpenFailure OpenFailure() const;

    // Bytes waiting in the input queue; 0 when closed or hung up.
    qint64 BytesWaiting();
    // Reads at most `maxBytes` of the bytes already waiting.
    QByteArray ReadWaiting(qint64 maxBytes);
    // Writes all bytes; returns how many were written (fewer on failure).
    qint64 Write(const QByteArray& bytes);
    // Discards both directions.
    void Purge();
    // Blocks until bytes are waiting, the peer hung up or `timeoutMs` passed;
    // returns at once when the peer has hung up before.
    bool WaitForReadable(qint64 timeoutMs);
    // The handle the event loop can watch for incoming bytes; -1 when none.
    qintptr NativeHandle() const;

    // The line speeds Open can set, in ascending order. At any other rate
    // Open leaves the line at the speed it had.
    static QList<qint32> BaudRates();

    // How long a network endpoint may take to accept the connection.
    static constexpr int kConnectTimeoutMs = 3000;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace platform
