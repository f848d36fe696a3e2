#pragma once

#include "platform/SerialDevice.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>

class QSocketNotifier;

namespace platform {
class Dialogs;
class PortDirectory;
} // namespace platform

enum class THandshake : quint8 { hsNone, hsHardware, hsAssertAll };
enum class TParity : quint8 { parNone, parEven, parOdd };

// The serial port component: owns one COM port and carries a line-oriented
// request/response dialogue over it. All text through it is 8-bit (Latin-1).
//
// Waiting for a reply never spins: between polls of the input count the wait
// blocks until bytes arrive, until an event is pending (with AllowEvents, which
// then dispatches it) or until the deadline. A device that hangs up ends the
// wait at once, as a time-out ends it.
class TLKComPort {
public:
    using TNotifyEvent = std::function<void(TLKComPort* sender)>;

    // Replies that never bring their end sequence are kept to this many bytes
    // (the newest ones) so a babbling device cannot fill the memory.
    static constexpr qsizetype kReplyLimit = 64 * 1024;

    TLKComPort(platform::PortDirectory& ports, platform::Dialogs& dialogs);
    ~TLKComPort();
    TLKComPort(const TLKComPort&) = delete;
    TLKComPort& operator=(const TLKComPort&) = delete;

    bool AllowEvents() const { return FAllowEvents; }
    void SetAllowEvents(bool value) { FAllowEvents = value; }
    qint32 Baud() const { return FBaudRate; }
    void SetBaud(qint32 value);
    QByteArray EndOfResponse() const { return FEndOfResponse; }
    void SetEndOfResponse(const QByteArray& value);
    QByteArray EndOfResponseRaw() const { return FEndOfResponseRaw; }
    THandshake Handshaking() const { return FHandshake; }
    void SetHandshaking(THandshake value);
    TParity Parity() const { return FParity; }
    void SetParity(TParity value);
    qint64 InCount();
    bool State() const;
    bool InUse() const { return FPortInUse; }
    quint32 ResponseTime() const { return FResponseTime; }
    void SetResponseTime(quint32 value) { FResponseTime = value; }
    TNotifyEvent OnTimeout() const { return FOnTimeout; }
    void SetOnTimeout(TNotifyEvent handler) { FOnTimeout = std::move(handler); }
    bool Opened() const { return FHandleHeld; }
    // Why the last Open failed (permission, another program holding the device).
    platform::SerialOpenFailure OpenFailure() const { return FDevice.OpenFailure(); }
    // The device is known to be gone: its peer hung up, or the port could not
    // be opened again. Every exchange with it ends at once as a time-out.
    bool DeviceGone() const { return !FHandleHeld || FDevice.HungUp(); }
    int Port() const { return FPortNumber; }
    void SetPort(int value);
    bool ShowErrors() const { return FShowErrors; }
    void SetShowErrors(bool value) { FShowErrors = value; }
    bool TimedOut() const { return FTimedOut; }
    QString Version() const { return FVersion; }
    void SetVersion(const QString&) {}

    bool Open();
    void Close();
    // Since the device under this port's path was first opened, it hung up or
    // another device took its place (another device number or inode, another
    // USB serial number). Found locally at each open, without a word on the
    // wire; stays set until the port is opened under another path.
    bool DeviceChanged() const { return FDeviceChanged; }
    void Flush();
    QByteArray Read();
    // All waiting bytes into `buffer`; false when the port is busy, cannot be
    // opened or the read failed.
    bool ReadRaw(QByteArray& buffer);
    bool Write(const QByteArray& text);
    bool WriteRaw(const char* bytes, qint64 count);
    QList<int> GetValidSerialPorts() const;
    bool Pick();

    // The program is ending (restart or exit): the port is closed and from now
    // on every operation does nothing and shows nothing, so a read or the
    // exchanges that called it unwind without touching the device again.
    void Shutdown();
    bool IsShutDown() const { return FShutDown; }

    // The byte sequence an EndOfResponse text stands for ("#13#10" → CR LF).
    static QByteArray DecodeEndOfResponse(const QByteArray& value);
    // A port's text with its device path ("COM7  /dev/pts/3"), and the number
    // such a text names.
    QString PortEntryText(int number) const;
    static int PortNumberOfEntry(const QString& entry);
    // The picker's entry: what the system says of the device, else its path.
    QString PickerEntryText(int number) const;
    // "COM" and the number, then `description` or else `devicePath` (left out
    // where the device is called COMn itself).
    static QString EntryText(int number, const QString& devicePath, const QString& description);

private:
    void Reopen();
    void NoteDeviceOpened();
    void Wait(qint64 deadline);
    void DispatchEventsUntil(qint64 deadline);
    void ArmNotifier();
    void ReleaseNotifier();
    bool AppendWaiting(QByteArray& result);

    platform::PortDirectory& FPorts;
    platform::Dialogs& FDialogs;
    platform::SerialDevice FDevice;
    std::unique_ptr<QSocketNotifier> FNotifier;
    QTimer FWakeTimer;

    bool FAllowEvents = false;
    qint32 FBaudRate = 9600;
    THandshake FHandshake = THandshake::hsNone;
    TParity FParity = TParity::parNone;
    QByteArray FEndOfResponse;
    QByteArray FEndOfResponseRaw;
    bool FHandleHeld = false;
    bool FPortInUse = false;
    int FPortNumber = 1;
    quint32 FResponseTime = 1000;
    bool FShowErrors = true;
    bool FTimedOut = false;
    QString FVersion = QStringLiteral("2.0.2");
    TNotifyEvent FOnTimeout;
    bool FShutDown = false;
    // The device first opened under FIdentityPath, and whether it is gone.
    QString FIdentityPath;
    platform::SerialDeviceIdentity FIdentity;
    bool FHungUpSinceOpen = false;
    bool FDeviceChanged = false;
};
