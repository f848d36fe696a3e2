// What a screen reader hears of settings not read, asked the way it asks:
// over the accessibility bus (AT-SPI), from Qt's bridge in this process, as
// a separate D-Bus client would. The window has read a pulsegen-sim; a spin
// edit, a list, a check box and a multiplexer of channel B or C are then
// taken as not read. Each one's description on the bus says "not read", and
// says so no more once the setting is known. The bus is the one ctest starts
// (dbus-run-session with at-spi2-core's launcher), as for AccessibilityTest.

#include "WindowRig.h"

#include "settings/KnownSettings.h"
#include "settings/SettingControls.h"
#include "ui/TPlusSpinEdit.h"

#include <QAccessible>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusReply>
#include <QDBusVariant>
#include <QTest>

namespace {

const QString kConnection = QStringLiteral("unread-atspi-client");

KnownSettings AllRead(ModelFamily family, int channelCount)
{
    KnownSettings known;
    for (int part = 0; part <= channelCount; ++part)
        for (const ReadItem item : AskedSettings(family, part))
            known.Learn(item, part);
    return known;
}

} // namespace

class UnreadAtSpiTest : public QObject {
    Q_OBJECT

private:
    QDBusConnection fBus{QStringLiteral("none")};
    QString fApplication; // the bridge's name on the accessibility bus

    // A property of the control's object on the bus, asked without blocking:
    // the bridge answers from this thread's event loop.
    QString AtSpiText(QWidget* Control, const QString& Property)
    {
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(Control);
        if (iface == nullptr)
            return QStringLiteral("(no interface)");
        const QString path =
            QStringLiteral("/org/a11y/atspi/accessible/") + QString::number(QAccessible::uniqueId(iface));
        QDBusMessage ask = QDBusMessage::createMethodCall(
            fApplication, path, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
        ask << QStringLiteral("org.a11y.atspi.Accessible") << Property;
        QDBusPendingCall call = fBus.asyncCall(ask, 5000);
        if (!WindowRig::WaitFor([&] { return call.isFinished(); }, 6000))
            return QStringLiteral("(no answer)");
        const QDBusMessage reply = call.reply();
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return QStringLiteral("(error ") + reply.errorMessage() + QLatin1Char(')');
        return qvariant_cast<QDBusVariant>(reply.arguments().first()).variant().toString();
    }

private slots:
    void initTestCase()
    {
        QTRY_VERIFY2_WITH_TIMEOUT(QAccessible::isActive(),
                                  "Qt's accessibility bridge never became active: run under dbus-run-session with "
                                  "at-spi2-core installed and QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1",
                                  10000);
        // The accessibility bus, as a screen reader finds it.
        QDBusInterface launcher(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                QStringLiteral("org.a11y.Bus"), QDBusConnection::sessionBus());
        const QDBusReply<QString> address = launcher.call(QStringLiteral("GetAddress"));
        QVERIFY2(address.isValid(), qPrintable(address.error().message()));
        fBus = QDBusConnection::connectToBus(address.value(), kConnection);
        QVERIFY2(fBus.isConnected(), qPrintable(fBus.lastError().message()));
        // The bridge is the other connection of this process on that bus.
        const QDBusReply<QStringList> names = fBus.interface()->registeredServiceNames();
        QVERIFY(names.isValid());
        const uint self = uint(QCoreApplication::applicationPid());
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                for (const QString& name : fBus.interface()->registeredServiceNames().value()) {
                    if (!name.startsWith(QLatin1Char(':')) || name == fBus.baseService())
                        continue;
                    if (fBus.interface()->servicePid(name).value() == self) {
                        fApplication = name;
                        return true;
                    }
                }
                return false;
            }(),
            10000);
    }

    void cleanupTestCase() { QDBusConnection::disconnectFromBus(kConnection); }

    void UnreadControlsSayNotReadOnTheBus()
    {
        WindowRig rig(QStringLiteral("M424"));
        QVERIFY(rig.Start());
        rig.Form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&rig.Form));
        rig.RunLaunchReading();
        KnownSettings& known = rig.Link().Known;
        known = AllRead(rig.Link().Info.Family, 4);
        const QList<QPair<ReadItem, int>> unread = {
            {ReadItem::ChDelay, 3}, {ReadItem::ChPolarity, 2}, {ReadItem::ChEnable, 2}, {ReadItem::ChMux, 2}};
        QList<QWidget*> controls;
        QStringList before;
        for (const auto& [item, channel] : unread) {
            controls.append(rig.Form.findChild<QWidget*>(SettingControlName(item, channel)));
            QVERIFY(controls.last() != nullptr);
            before.append(AtSpiText(controls.last(), QStringLiteral("Description")));
            QVERIFY2(!before.last().startsWith(QLatin1Char('(')), qPrintable(before.last()));
            QVERIFY2(!before.last().contains(QStringLiteral("not read"), Qt::CaseInsensitive),
                     qPrintable(before.last()));
            known.Forget(item, channel);
        }
        rig.Form.ShowKnown();
        for (QWidget* control : controls) {
            const QString said = AtSpiText(control, QStringLiteral("Description"));
            QVERIFY2(said.contains(QStringLiteral("not read"), Qt::CaseInsensitive),
                     qPrintable(control->objectName() + QStringLiteral(": ") + said));
        }
        // A control whose setting was read says nothing of the kind.
        const QString read = AtSpiText(rig.Form.ChWidthAdj[3], QStringLiteral("Description"));
        QVERIFY2(!read.contains(QStringLiteral("not read"), Qt::CaseInsensitive), qPrintable(read));

        for (const auto& [item, channel] : unread)
            known.Learn(item, channel);
        rig.Form.ShowKnown();
        for (qsizetype i = 0; i < controls.size(); ++i)
            QCOMPARE(AtSpiText(controls[i], QStringLiteral("Description")), before[i]);
    }
};

QTEST_MAIN(UnreadAtSpiTest)
#include "UnreadAtSpiTest.moc"
