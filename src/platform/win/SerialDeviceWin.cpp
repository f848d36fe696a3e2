#include "platform/SerialDevice.h"

#include <QElapsedTimer>
#include <QSerialPort>
#include <QSerialPortInfo>

namespace platform {

// Windows: the COM device through Qt Serial Port (a vanished USB adapter
// reports a resource error there, which closes the device).
struct SerialDevice::Impl {
    QSerialPort port;
    bool hungUp = false;
    QString lastError;
    SerialOpenFailure openFailure = SerialOpenFailure::None;

    void CheckAlive()
    {
        if (port.isOpen() && port.error() == QSerialPort::ResourceError) {
            port.close();
            hungUp = true;
            lastError = QStringLiteral("device hung up");
        }
    }
};

SerialDevice::SerialDevice() : d(std::make_unique<Impl>()) {}

QList<qint32> SerialDevice::BaudRates()
{
    return QSerialPortInfo::standardBaudRates();
}

SerialDevice::~SerialDevice()
{
    Close();
}

bool SerialDevice::Open(const QString& path, const SerialLineSettings& settings)
{
    Close();
    d->hungUp = false;
    d->port.setPortName(path);
    if (!d->port.open(QIODevice::ReadWrite)) {
        // Windows answers "access denied" when another program holds the port.
        d->openFailure = d->port.error() == QSerialPort::PermissionError       ? SerialOpenFailure::InUse
                         : d->port.error() == QSerialPort::DeviceNotFoundError ? SerialOpenFailure::Missing
                                                                               : SerialOpenFailure::Other;
        d->lastError = d->port.errorString();
        return false;
    }
    // As with the line settings on every platform, the outcome is not looked at.
    d->port.setBaudRate(settings.BaudRate);
    d->port.setDataBits(QSerialPort::Data8);
    d->port.setStopBits(QSerialPort::OneStop);
    d->port.setParity(settings.Parity == SerialParity::Even  ? QSerialPort::EvenParity
                      : settings.Parity == SerialParity::Odd ? QSerialPort::OddParity
                                                             : QSerialPort::NoParity);
    d->port.setFlowControl(settings.FlowControl == SerialFlowControl::Hardware ? QSerialPort::HardwareControl
                                                                               : QSerialPort::NoFlowControl);
    d->port.setDataTerminalReady(settings.Dtr);
    if (settings.FlowControl != SerialFlowControl::Hardware)
        d->port.setRequestToSend(settings.Rts);
    d->port.clearError();
    d->openFailure = SerialOpenFailure::None;
    return true;
}

void SerialDevice::Close()
{
    if (d->port.isOpen())
        d->port.close();
    d->hungUp = false;
}

bool SerialDevice::IsOpen() const
{
    return d->port.isOpen();
}

bool SerialDevice::HungUp() const
{
    return d->hungUp;
}

bool SerialDevice::CheckAlive()
{
    d->CheckAlive();
    return d->port.isOpen();
}

// Qt Serial Port does not tell one adapter from another under the same COM
// name; the hang-up of the old one is what shows a replacement here.
SerialDeviceIdentity SerialDevice::Identity() const
{
    return SerialDeviceIdentity{};
}

QString SerialDevice::LastError() const
{
    return d->lastError;
}

SerialOpenFailure SerialDevice::OpenFailure() const
{
    return d->openFailure;
}

qint64 SerialDevice::BytesWaiting()
{
    if (!d->port.isOpen())
        return 0;
    d->port.waitForReadyRead(0);
    d->CheckAlive();
    return d->port.isOpen() ? d->port.bytesAvailable() : 0;
}

QByteArray SerialDevice::ReadWaiting(qint64 maxBytes)
{
    if (!d->port.isOpen() || maxBytes <= 0)
        return QByteArray();
    return d->port.read(maxBytes);
}

qint64 SerialDevice::Write(const QByteArray& bytes)
{
    if (!d->port.isOpen())
        return 0;
    const qint64 written = d->port.write(bytes);
    QElapsedTimer clock;
    clock.start();
    while (d->port.bytesToWrite() > 0 && clock.elapsed() < 5000)
        d->port.waitForBytesWritten(100);
    d->CheckAlive();
    return written < 0 ? 0 : written;
}

void SerialDevice::Purge()
{
    if (d->port.isOpen()) {
        d->port.clear(QSerialPort::AllDirections);
        d->port.readAll();
    }
}

bool SerialDevice::WaitForReadable(qint64 timeoutMs)
{
    if (!d->port.isOpen())
        return false;
    const bool ready = d->port.bytesAvailable() > 0 || d->port.waitForReadyRead(static_cast<int>(timeoutMs));
    d->CheckAlive();
    return ready;
}

qintptr SerialDevice::NativeHandle() const
{
    // Nothing for a socket notifier to watch: Qt Serial Port's own notifier
    // wakes the event loop when bytes arrive.
    return -1;
}

} // namespace platform
