#pragma once

#include <QByteArray>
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

// One serial device held exclusively by this process. Reads never block: the
// caller asks for bytes that are already waiting and waits with
// WaitForReadable or on the event loop through NativeHandle().
//
// When the peer goes away (an unplugged adapter, a pseudo-terminal whose other
// side closed) the device releases its handle at once and reports HungUp(): a
// vanished peer leaves the handle permanently readable, and polling it would
// burn a whole core on an endless stream of errors.
class SerialDevice {
public:
    SerialDevice();
    ~SerialDevice();
    SerialDevice(const SerialDevice&) = delete;
    SerialDevice& operator=(const SerialDevice&) = delete;

    // Opens `path` for reading and writing, only if it exists and no other
    // process holds it, and applies the line settings.
    bool Open(const QString& path, const SerialLineSettings& settings);
    void Close();
    bool IsOpen() const;
    bool HungUp() const;
    QString LastError() const;

    // Bytes waiting in the input queue; 0 when closed or hung up.
    qint64 BytesWaiting();
    // Reads at most `maxBytes` of the bytes already waiting.
    QByteArray ReadWaiting(qint64 maxBytes);
    // Writes all bytes; returns how many were written (fewer on failure).
    qint64 Write(const QByteArray& bytes);
    // Discards both directions.
    void Purge();
    // Blocks until bytes are waiting, the peer hung up or `timeoutMs` passed.
    bool WaitForReadable(qint64 timeoutMs);
    // The handle the event loop can watch for incoming bytes; -1 when none.
    qintptr NativeHandle() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace platform
