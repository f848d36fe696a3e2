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
// wait at once, as a time-out ends it. Between exchanges the idle handle is
// watched too (with an OnHangUp handler): a hang-up there is told at once
// rather than found by the next exchange.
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
    // Told once when the held device hangs up (a simulator that ended, a
    // server that closed the connection): while no exchange runs, from the
    // event loop as soon as the handle shows it; else at the end of the
    // exchange that met it. The handler must not talk to the port itself (it
    // may run inside a read). Without a handler the idle port is not watched.
    TNotifyEvent OnHangUp() const { return FOnHangUp; }
    void SetOnHangUp(TNotifyEvent handler);
    bool Opened() const { return FHandleHeld; }
    // Why the last Open failed (permission, another program holding the device).
    platform::SerialOpenFailure OpenFailure() const { return FDevice.OpenFailure(); }
    // The port held (or held last) is a network endpoint whose server fixes the line speed.
    bool LineSpeedFixed() const { return FDevice.LineSpeedFixed(); }
    // The device is known to be gone: its peer hung up, or the port could not
    // be opened again. Every exchange with it ends at once as a time-out.
    bool DeviceGone() const { return !FHandleHeld || FDevice.HungUp(); }
    // The port was found gone and its owner waits for the device: whatever
    // comes back there must first say who it is to the owner's watch, so no
    // one else sends it a line meanwhile. Only a mark; the port keeps working.
    bool Withheld() const { return FWithheld; }
    void SetWithheld(bool value) { FWithheld = value; }
    int Port() const { return FPortNumber; }
    void SetPort(int value);
    bool ShowErrors() const { return FShowErrors; }
    void SetShowErrors(bool value) { FShowErrors = value; }
    bool TimedOut() const { return FTimedOut; }
    QString Version() const { return FVersion; }
    void SetVersion(const QString&) {}

    // Opens the port afresh, but for a network endpoint whose connection is
    // held and still alive: that one is kept, as a new connection at every
    // poll would make the server open its device again each time.
    bool Open();
    void Close();
    // Since the device under this port's path was first opened, it hung up or
    // another device took its place (another device number or inode, another
    // USB serial number). Found locally at each open, without a word on the
    // wire; stays set until the port is opened under another path.
    bool DeviceChanged() const { return FDeviceChanged; }
    // Of a changed device: the one held before hung up (or could not be
    // found), and a device is there again. It may be the same generator
    // plugged back, which only its identity on the wire can tell.
    bool DeviceReturned() const { return FDeviceChanged && FReturned; }
    // The device held now is taken as the one the window was read from (its
    // generator identified itself as that one): DeviceChanged() is clear
    // again, and later opens are compared with this device.
    void AdoptDevice();
    // Opens the port again after its device had gone: under its path, or, for
    // a USB adapter that had a serial number, under the COM number where a
    // device of that serial number is now (the port then takes that number).
    // Shows no error; false while the device is nowhere.
    bool OpenReturned();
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
    void EnsureNotifier();
    void NotifierActivated();
    // Between exchanges: the handle is watched for a hang-up (WatchIdle)
    // until the next exchange begins (EndIdleWatch).
    void WatchIdle();
    void EndIdleWatch() { FIdleWatch = false; }
    void IdleHandleReadable();
    // At the end of an exchange: the watch again, or the hang-up it met told.
    void WatchIdleOrTell();
    void TellHangUp();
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
    bool FReturned = false;
    // The path the held device was opened under.
    QString FOpenPath;
    TNotifyEvent FOnHangUp;
    // The notifier watches the idle port for a hang-up (else it only wakes a wait).
    bool FIdleWatch = false;
    // The hang-up of the device held now has been told.
    bool FHangUpTold = false;
    bool FWithheld = false;
};
