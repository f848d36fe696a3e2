// Ports the operator can tell apart: each picker entry is "COM" and the
// number, then what the system says of the device (a USB adapter's product,
// maker and serial number) or else its path; picking still yields the number.
// The window's System Information hint names the device it talks to.

#include "WindowRig.h"

#include "link/TLKComPort.h"
#include "platform/PortDescription.h"
#include "platform/PortDirectory.h"
#include "platform/ScriptedDialogs.h"
#include "platform/gui/TformPickPort.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QGroupBox>
#include <QTest>

class PortsTest : public QObject {
    Q_OBJECT

private slots:
    void entries_data()
    {
        QTest::addColumn<QString>("product");
        QTest::addColumn<QString>("maker");
        QTest::addColumn<QString>("serial");
        QTest::addColumn<QString>("devicePath");
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("entry");
        QTest::newRow("USB adapter") << "FT232R USB UART"
                                     << "FTDI"
                                     << "A12345"
                                     << "/dev/ttyUSB0" << 33 << "COM33  FT232R USB UART (FTDI), serial A12345";
        QTest::newRow("maker in the product") << "Prolific USB-Serial Controller"
                                              << "Prolific"
                                              << ""
                                              << "/dev/ttyUSB1" << 34 << "COM34  Prolific USB-Serial Controller";
        QTest::newRow("serial number only") << ""
                                            << ""
                                            << "0042"
                                            << "/dev/ttyACM0" << 65 << "COM65  serial 0042";
        QTest::newRow("USB, number above 99") << "CP2102 USB to UART Bridge Controller"
                                              << "Silicon Labs"
                                              << "0001"
                                              << "/dev/ttyUSB9" << 150
                                              << "COM150  CP2102 USB to UART Bridge Controller (Silicon Labs), "
                                                 "serial 0001";
        QTest::newRow("nothing known: the path") << ""
                                                 << ""
                                                 << ""
                                                 << "/dev/pts/3" << 7 << "COM7  /dev/pts/3";
        QTest::newRow("blanks only: the path") << "  "
                                               << " "
                                               << ""
                                               << "/dev/ttyS0" << 1 << "COM1  /dev/ttyS0";
        QTest::newRow("a device named COMn") << ""
                                             << ""
                                             << ""
                                             << "COM3" << 3 << "COM3";
    }

    // The entry's first word is "COM" and the number, whatever follows.
    void entries()
    {
        QFETCH(QString, product);
        QFETCH(QString, maker);
        QFETCH(QString, serial);
        QFETCH(QString, devicePath);
        QFETCH(int, number);
        QFETCH(QString, entry);
        const QString description = platform::DescribePort(product, maker, serial);
        QCOMPARE(TLKComPort::EntryText(number, devicePath, description), entry);
        QCOMPARE(TLKComPort::PortNumberOfEntry(entry), number);
    }

    // Two generators on pseudo-terminals, of which the system knows nothing
    // but the path: the picker lists both with their paths, and the second
    // entry chosen makes COM12 the port.
    void pickerListsEachDeviceAndYieldsItsNumber()
    {
        SimPeer first(QStringList{QStringLiteral("--model"), QStringLiteral("M424")});
        SimPeer second(QStringList{QStringLiteral("--model"), QStringLiteral("M428")});
        QVERIFY(platform::PortDescription(first.Device()).isEmpty());
        platform::PortDirectory ports(QStringLiteral("COM7=") + first.Device() + QStringLiteral(";COM12=") +
                                      second.Device());
        platform::ScriptedDialogs dialogs;
        dialogs.AnswerPick(1);
        TLKComPort port(ports, dialogs);
        QVERIFY(port.Pick());
        QCOMPARE(dialogs.Questions().size(), 1);
        QCOMPARE(dialogs.Questions().first().Entries,
                 (QStringList{QStringLiteral("COM7  ") + first.Device(), QStringLiteral("COM12  ") + second.Device()}));
        QCOMPARE(port.Port(), 12);
    }

    // The picker's list is narrower than an entry with a description: the
    // drop-down and the tooltip show it whole.
    void pickerShowsLongEntriesWhole()
    {
        const QStringList entries{QStringLiteral("COM7  /dev/pts/3"),
                                  QStringLiteral("COM33  FT232R USB UART (FTDI), serial A12345")};
        TformPickPort dialog;
        dialog.SetEntries(entries, 1);
        QCOMPARE(dialog.listPorts->toolTip(), entries.at(1));
        dialog.listPorts->setCurrentIndex(0);
        QCOMPARE(dialog.listPorts->toolTip(), entries.at(0));
        const int wide = dialog.listPorts->view()->fontMetrics().horizontalAdvance(entries.at(1));
        QVERIFY(dialog.listPorts->view()->minimumWidth() >= wide);
        // The dialog keeps its design size.
        QCOMPARE(dialog.size(), QSize(240, 93));
    }

    // The window found its generator on COM1: the System Information hint
    // says so with the device's path under its design text; the caption keeps
    // its identity text.
    void systemInformationNamesTheDevice()
    {
        WindowRig rig(QStringLiteral("M424"));
        QVERIFY(rig.Start());
        QCOMPARE(rig.Form.SystemInfoGrp->toolTip(),
                 QStringLiteral("Information about unit\nCOM1  ") + rig.Sim.Device());
        QCOMPARE(rig.Form.SystemInfoGrp->property("Hint").toString(), QStringLiteral("Information about unit"));
        rig.RunLaunchReading();
        QVERIFY(rig.Form.windowTitle().contains(QStringLiteral("M424")));
        QVERIFY(!rig.Form.windowTitle().contains(rig.Sim.Device()));
    }
};

QTEST_MAIN(PortsTest)
#include "PortsTest.moc"
