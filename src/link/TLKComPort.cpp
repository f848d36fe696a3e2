#include "link/TLKComPort.h"

#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/PortDescription.h"
#include "platform/PortDirectory.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QSocketNotifier>

#include <algorithm>

using platform::DialogButton;
using platform::DialogKind;

TLKComPort::TLKComPort(platform::PortDirectory& ports, platform::Dialogs& dialogs) : FPorts(ports), FDialogs(dialogs)
{
    FWakeTimer.setSingleShot(true);
    FWakeTimer.setTimerType(Qt::PreciseTimer);
}

TLKComPort::~TLKComPort()
{
    Close();
}

void TLKComPort::Reopen()
{
    if (FHandleHeld) {
        Close();
        Open();
    }
}

void TLKComPort::SetBaud(qint32 value)
{
    if (value == FBaudRate)
        return;
    FBaudRate = value;
    Reopen();
}

void TLKComPort::SetHandshaking(THandshake value)
{
    if (value == FHandshake)
        return;
    FHandshake = value;
    Reopen();
}

void TLKComPort::SetParity(TParity value)
{
    if (value == FParity)
        return;
    FParity = value;
    Reopen();
}

void TLKComPort::SetPort(int value)
{
    if (value == FPortNumber)
        return;
    FPortNumber = value;
    Reopen();
}

void TLKComPort::SetEndOfResponse(const QByteArray& value)
{
    FEndOfResponse = value;
    FEndOfResponseRaw = DecodeEndOfResponse(value);
}

QByteArray TLKComPort::DecodeEndOfResponse(const QByteArray& value)
{
    QByteArray raw;
    QByteArray code;
    bool inCodes = false;
    // One code between two '#' (or after the last one) becomes one character.
    auto flush = [&raw, &code]() {
        bool ok = false;
        const int number = code.toInt(&ok, 10);
        if (!ok || code.isEmpty() || number < 0 || number > 255 || code.startsWith('+') || code.startsWith('-'))
            return false;
        raw.append(static_cast<char>(number));
        code.clear();
        return true;
    };
    for (const char c : value) {
        if (c == '#') {
            if (inCodes && !flush())
                return value;
            inCodes = true;
        } else if (inCodes) {
            code.append(c);
        } else {
            raw.append(c);
        }
    }
    if (inCodes && !code.isEmpty() && !flush())
        return value;
    return raw;
}

qint64 TLKComPort::InCount()
{
    if (!FHandleHeld)
        return 0;
    const qint64 count = FDevice.BytesWaiting();
    if (!FDevice.IsOpen())
        ReleaseNotifier();
    return count;
}

bool TLKComPort::State() const
{
    return FHandleHeld && FDevice.IsOpen();
}

bool TLKComPort::Open()
{
    if (FShutDown)
        return false;
    // A serial device is opened afresh, which is how an unplugged adapter is
    // found; a connection tells its end by itself, and a server such as
    // ser2net opens and sets up its device for every new connection. Kept, it
    // starts as empty as a new one would: what waits is stale, and dropping
    // it also finds a far side that said its last words and closed.
    if (FHandleHeld && FDevice.IsNetworkEndpoint() && FOpenPath == FPorts.DevicePath(FPortNumber)) {
        FDevice.Purge();
        if (FDevice.CheckAlive()) {
            WatchIdle();
            return true;
        }
    }
    if (FHandleHeld)
        Close();
    platform::SerialLineSettings settings;
    settings.BaudRate = FBaudRate;
    settings.Parity = FParity == TParity::parEven  ? platform::SerialParity::Even
                      : FParity == TParity::parOdd ? platform::SerialParity::Odd
                                                   : platform::SerialParity::None;
    settings.FlowControl = FHandshake == THandshake::hsHardware ? platform::SerialFlowControl::Hardware
                                                                : platform::SerialFlowControl::None;
    settings.Dtr = FHandshake == THandshake::hsAssertAll;
    settings.Rts = FHandshake == THandshake::hsAssertAll;
    for (;;) {
        const QString path = FPorts.DevicePath(FPortNumber);
        if (FDevice.Open(path, settings)) {
            FHandleHeld = true;
            FOpenPath = path;
            FHangUpTold = false;
            NoteDeviceOpened();
            WatchIdle();
            break;
        }
        if (!FShowErrors)
            break;
        const DialogButton answer = FDialogs.MessageDlg(
            QStringLiteral("Error opening COM") + QString::number(FPortNumber) + QStringLiteral(": "),
            DialogKind::Warning, {DialogButton::Abort, DialogButton::Retry});
        if (answer != DialogButton::Retry || FShutDown)
            break;
    }
    return FHandleHeld;
}

// A generator swapped for another one under the same name between two polls
// must not inherit the window of the first: what identified the unit was the
// device opened first under this path, so every later open is compared with it.
void TLKComPort::NoteDeviceOpened()
{
    const QString path = FPorts.DevicePath(FPortNumber);
    const platform::SerialDeviceIdentity identity = FDevice.Identity();
    if (path != FIdentityPath) {
        FIdentityPath = path;
        FIdentity = identity;
        FDeviceChanged = false;
        FReturned = false;
    } else if (FHungUpSinceOpen || (FIdentity.IsKnown() && identity.IsKnown() && identity != FIdentity)) {
        if (!FDeviceChanged)
            FReturned = FHungUpSinceOpen;
        FDeviceChanged = true;
    }
    FHungUpSinceOpen = false;
}

void TLKComPort::AdoptDevice()
{
    if (!FHandleHeld)
        return;
    FIdentityPath = FPorts.DevicePath(FPortNumber);
    FIdentity = FDevice.Identity();
    FDeviceChanged = false;
    FReturned = false;
}

bool TLKComPort::OpenReturned()
{
    if (FShutDown)
        return false;
    const bool showErrors = FShowErrors;
    FShowErrors = false;
    bool opened = Open();
    // A USB adapter plugged into another socket may come back under another
    // name; its serial number is what stays.
    if (!opened && !FIdentity.UsbSerial.isEmpty()) {
        const int number = FPorts.NumberOfUsbSerial(FIdentity.UsbSerial);
        if (number > 0 && number != FPortNumber) {
            const int before = FPortNumber;
            FPortNumber = number;
            opened = Open();
            if (!opened)
                FPortNumber = before;
        }
    }
    FShowErrors = showErrors;
    if (opened && !FDeviceChanged) {
        // Under another path the open took it as a first device: it came
        // back all the same, and its generator must say who it is.
        FDeviceChanged = true;
        FReturned = true;
    }
    return opened;
}

void TLKComPort::Close()
{
    // A hang-up of the held device, even one nobody has read since, means the
    // device that comes back under the same name may not be the same one.
    if (FHandleHeld && (FDevice.HungUp() || !FDevice.CheckAlive()))
        FHungUpSinceOpen = true;
    ReleaseNotifier();
    FDevice.Close();
    FHandleHeld = false;
    FOpenPath.clear();
}

void TLKComPort::Shutdown()
{
    FShutDown = true;
    FWakeTimer.stop();
    Close();
}

void TLKComPort::Flush()
{
    EndIdleWatch();
    if (FHandleHeld && !FShutDown)
        FDevice.Purge();
}

bool TLKComPort::Write(const QByteArray& text)
{
    return WriteRaw(text.constData(), text.size());
}

bool TLKComPort::WriteRaw(const char* bytes, qint64 count)
{
    if (FShutDown)
        return false;
    if (!FHandleHeld)
        Open();
    if (!FHandleHeld)
        return false;
    EndIdleWatch();
    const qint64 written = FDevice.Write(QByteArray(bytes, count));
    if (!FDevice.IsOpen())
        ReleaseNotifier();
    return written == count;
}

bool TLKComPort::AppendWaiting(QByteArray& result)
{
    const qint64 count = InCount();
    if (count <= 0)
        return false;
    const QByteArray piece = FDevice.ReadWaiting(count);
    if (!FDevice.IsOpen())
        ReleaseNotifier();
    if (piece.isEmpty())
        return false;
    const qsizetype from = std::max<qsizetype>(0, result.size() - (FEndOfResponseRaw.size() - 1));
    result.append(piece);
    const bool complete = result.indexOf(FEndOfResponseRaw, from) >= 0;
    if (result.size() > kReplyLimit)
        result.remove(0, result.size() - kReplyLimit);
    return complete;
}

QByteArray TLKComPort::Read()
{
    QByteArray result;
    if (FShutDown)
        return result;
    if (FPortInUse) {
        if (FShowErrors)
            FDialogs.ShowMessage(QStringLiteral("Port is in use -- operation aborted"));
        return result;
    }
    if (!FHandleHeld)
        Open();
    if (!FHandleHeld)
        return result;
    EndIdleWatch();
    FPortInUse = true;

    if (FEndOfResponseRaw.isEmpty()) {
        const qint64 count = InCount();
        if (count > 0)
            result = FDevice.ReadWaiting(count);
        FPortInUse = false;
        WatchIdleOrTell();
        return result;
    }

    qint64 deadline = platform::TickCountMs() + FResponseTime;
    for (;;) {
        FTimedOut = false;
        bool complete = false;
        for (;;) {
            complete = AppendWaiting(result);
            if (complete)
                break;
            // A device that hung up sends nothing more: the read ends at once,
            // the way a timed-out one ends, so the callers (who look at
            // DeviceGone() there) need nothing new, and the operator does not
            // wait out the response time for a reply that cannot come.
            if (platform::TickCountMs() > deadline || FDevice.HungUp())
                FTimedOut = true;
            Wait(deadline);
            if (FTimedOut || FShutDown)
                break;
        }
        if (complete || FShutDown)
            break;
        if (FAllowEvents && FOnTimeout)
            FOnTimeout(this);
        if (FShutDown || !FShowErrors)
            break;
        const DialogButton answer =
            FDialogs.MessageDlg(QStringLiteral("Timeout waiting for response."), DialogKind::Warning,
                                {DialogButton::Abort, DialogButton::Retry});
        if (answer != DialogButton::Retry || FShutDown)
            break;
        deadline = platform::TickCountMs() + FResponseTime;
    }
    FPortInUse = false;
    WatchIdleOrTell();
    return result;
}

// Between two polls: with AllowEvents the window's events are dispatched (and
// the wait sleeps in the event loop until bytes, an event, a hang-up or the
// deadline wake it); without, the wait sleeps on the device until bytes, a
// hang-up or the deadline. A hang-up wakes the socket notifier with no byte
// to read; the next poll of the input count finds the device gone.
void TLKComPort::Wait(qint64 deadline)
{
    if (FAllowEvents && QCoreApplication::instance() != nullptr) {
        DispatchEventsUntil(deadline);
        return;
    }
    if (FTimedOut)
        return;
    const qint64 left = deadline - platform::TickCountMs() + 1;
    if (left > 0)
        FDevice.WaitForReadable(left);
    if (!FDevice.IsOpen())
        ReleaseNotifier();
}

void TLKComPort::DispatchEventsUntil(qint64 deadline)
{
    const qint64 left = deadline - platform::TickCountMs() + 1;
    if (FTimedOut || left <= 0) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        return;
    }
    ArmNotifier();
    FWakeTimer.start(static_cast<int>(std::min<qint64>(left, 1 << 30)));
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    FWakeTimer.stop();
    if (FNotifier)
        FNotifier->setEnabled(false);
}

void TLKComPort::ArmNotifier()
{
    EndIdleWatch();
    EnsureNotifier();
    if (FNotifier)
        FNotifier->setEnabled(true);
}

// One notifier serves the wait and the idle watch: two on one handle would
// each be told of the same bytes, and the event dispatcher keeps one per
// handle and kind.
void TLKComPort::EnsureNotifier()
{
    const qintptr handle = FDevice.IsOpen() ? FDevice.NativeHandle() : -1;
    if (handle < 0) {
        ReleaseNotifier();
        return;
    }
    if (FNotifier && FNotifier->socket() == handle)
        return;
    ReleaseNotifier();
    FNotifier = std::make_unique<QSocketNotifier>(handle, QSocketNotifier::Read);
    QObject::connect(FNotifier.get(), &QSocketNotifier::activated, FNotifier.get(), [this]() { NotifierActivated(); });
}

// It stays off once it has fired, until the next wait or the end of the next
// exchange: bytes nobody reads yet, or a handle that hung up (which stays
// readable for ever), would otherwise wake every event loop over and over.
void TLKComPort::NotifierActivated()
{
    if (FNotifier)
        FNotifier->setEnabled(false);
    if (!FIdleWatch)
        return; // a wait's wake-up: the wait looks at the port itself
    FIdleWatch = false;
    IdleHandleReadable();
}

void TLKComPort::WatchIdle()
{
    if (!FOnHangUp || FShutDown || !FHandleHeld || FPortInUse || !FDevice.IsOpen() ||
        QCoreApplication::instance() == nullptr)
        return;
    EnsureNotifier();
    if (!FNotifier)
        return;
    FIdleWatch = true;
    FNotifier->setEnabled(true);
}

void TLKComPort::IdleHandleReadable()
{
    if (FShutDown || !FHandleHeld || FPortInUse)
        return;
    // Counting looks at the handle first and lets it go if the peer is gone.
    const qint64 count = FDevice.BytesWaiting();
    if (FDevice.IsOpen()) {
        // Bytes nobody asked for are not a hang-up; the next exchange flushes
        // them, and the watch is back when it ends. Readable with nothing to
        // read on a live handle was only the server's own talk (an RFC 2217
        // server's notices, taken off by the count): the watch goes on.
        if (count == 0 && !FDevice.WaitForReadable(0))
            WatchIdle();
        return;
    }
    ReleaseNotifier();
    TellHangUp();
}

void TLKComPort::WatchIdleOrTell()
{
    if (FHandleHeld && !FDevice.IsOpen())
        TellHangUp();
    else
        WatchIdle();
}

// An exchange that met the hang-up tells it too: whoever sent it (a client's
// line, say) may not look, and the owner should not wait for its next poll.
void TLKComPort::TellHangUp()
{
    if (!FOnHangUp || FHangUpTold || FShutDown || !FHandleHeld || !FDevice.HungUp())
        return;
    FHangUpTold = true;
    FOnHangUp(this);
}

void TLKComPort::SetOnHangUp(TNotifyEvent handler)
{
    FOnHangUp = std::move(handler);
    if (!FOnHangUp) {
        FIdleWatch = false;
        if (FNotifier)
            FNotifier->setEnabled(false);
    } else if (!FPortInUse) {
        WatchIdle();
    }
}

void TLKComPort::ReleaseNotifier()
{
    FIdleWatch = false;
    if (!FNotifier)
        return;
    FNotifier->setEnabled(false);
    // The notifier may be the sender of the slot that runs right now; once
    // let go it tells this port nothing more.
    QObject::disconnect(FNotifier.get(), nullptr, nullptr, nullptr);
    FNotifier.release()->deleteLater();
}

bool TLKComPort::ReadRaw(QByteArray& buffer)
{
    buffer.clear();
    if (FShutDown)
        return false;
    if (FPortInUse) {
        if (FShowErrors)
            FDialogs.ShowMessage(QStringLiteral("Port is in use -- operation aborted"));
        return false;
    }
    if (!FHandleHeld)
        Open();
    if (!FHandleHeld)
        return false;
    EndIdleWatch();
    FPortInUse = true;
    bool ok = true;
    const qint64 count = InCount();
    if (count > 0) {
        buffer = FDevice.ReadWaiting(count);
        if (buffer.isEmpty()) {
            ok = false;
            FDialogs.ShowMessage(QStringLiteral("Raw read error."));
        }
    }
    FPortInUse = false;
    WatchIdleOrTell();
    return ok;
}

QList<int> TLKComPort::GetValidSerialPorts() const
{
    QList<int> numbers;
    for (const platform::SerialPortEntry& entry : FPorts.Entries()) {
        if (entry.ValueName.contains(QLatin1String("Modem")))
            continue;
        const int number = platform::PortNumberOfData(entry.Data);
        if (number > 0)
            numbers.append(number);
    }
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

QString TLKComPort::PortEntryText(int number) const
{
    return EntryText(number, FPorts.DevicePath(number), QString());
}

QString TLKComPort::PickerEntryText(int number) const
{
    const QString path = FPorts.DevicePath(number);
    return EntryText(number, path, path.isEmpty() ? QString() : platform::PortDescription(path));
}

QString TLKComPort::EntryText(int number, const QString& devicePath, const QString& description)
{
    QString text = QStringLiteral("COM") + QString::number(number);
    // The operator needs to tell the entries apart: a USB adapter by its
    // product, maker and serial number, any other device by its path where
    // it is not named COMn. The number in front is what counts.
    if (!description.isEmpty())
        text += QStringLiteral("  ") + description;
    else if (!devicePath.isEmpty() && !devicePath.endsWith(text, Qt::CaseInsensitive))
        text += QStringLiteral("  ") + devicePath;
    return text;
}

int TLKComPort::PortNumberOfEntry(const QString& entry)
{
    if (!entry.startsWith(QLatin1String("COM")))
        return 0;
    qsizetype end = 3;
    while (end < entry.size() && entry.at(end).isDigit())
        ++end;
    bool ok = false;
    const int number = entry.mid(3, end - 3).toInt(&ok, 10);
    return ok ? number : 0;
}

bool TLKComPort::Pick()
{
    if (FShutDown)
        return false;
    const bool showErrors = FShowErrors;
    const int portNumber = FPortNumber;
    const QList<int> valid = GetValidSerialPorts();
    if (valid.isEmpty())
        return false;
    FShowErrors = false;
    QStringList entries;
    QList<int> numbers;
    for (const int number : valid) {
        FPortNumber = number;
        if (Open()) {
            entries.append(PickerEntryText(number));
            numbers.append(number);
        }
    }
    FShowErrors = showErrors;
    FPortNumber = portNumber;
    const int chosen = FDialogs.PickPort(entries, static_cast<int>(numbers.indexOf(FPortNumber)));
    if (chosen < 0 || chosen >= entries.size())
        return false;
    FPortNumber = PortNumberOfEntry(entries.at(chosen));
    return true;
}
