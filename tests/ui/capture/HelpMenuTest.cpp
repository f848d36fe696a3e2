// Help › About and Help › Web Site without a window: the six About lines and
// which address each brand code opens.

#include "model/UnitInfo.h"
#include "operation/AboutText.h"
#include "platform/Version.h"
#include "platform/WebAddresses.h"
#include "platform/gui/WebLink.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

class HelpMenuTest : public QObject {
    Q_OBJECT

private slots:
    void aboutText_data();
    void aboutText();
    void webAddress_data();
    void webAddress();
    void otherBrandCodesOpenNothing();
};

void HelpMenuTest::aboutText_data()
{
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QString>("text");
    QTest::newRow("comma form") << QStringLiteral("LK,M424,1234,1.2.3-4.5.6")
                                << QStringLiteral("Company: Larkspire\r\nModel Number: M424\r\nSerial Number: 1234\r\n"
                                                  "Firmware Version: 1.2.3\r\nFPGA Version: 4.5.6\r\n"
                                                  "Software Version: 1.0.4.0");
    QTest::newRow("second brand") << QStringLiteral("OSV,V12-8,77,2.0-3.1")
                                  << QStringLiteral("Company: Ostrevan\r\nModel Number: V12-8\r\nSerial Number: 77\r\n"
                                                    "Firmware Version: 2.0\r\nFPGA Version: 3.1\r\n"
                                                    "Software Version: 1.0.4.0");
    // With no reply the UnitInfo stays as constructed, so the company reads Unknown, the serial
    // reads 0 and the model and both versions are empty.
    QTest::newRow("no generator") << QString()
                                  << QStringLiteral(
                                         "Company: Unknown\r\nModel Number: \r\nSerial Number: 0\r\n"
                                         "Firmware Version: \r\nFPGA Version: \r\nSoftware Version: 1.0.4.0");
}

void HelpMenuTest::aboutText()
{
    QFETCH(QString, reply);
    QFETCH(QString, text);
    UnitInfo info;
    // An empty reply skips parsing, so the "no generator" row tests the default UnitInfo rather
    // than a parse of an empty string.
    if (!reply.isEmpty())
        ParseIdentityReply(reply, info);
    // A fixed version string keeps the expected text the same whatever version the build carries.
    QCOMPARE(AboutText(info, QStringLiteral("1.0.4.0")), text);
    // The program's own version ends the text.
    QVERIFY(AboutText(info, platform::ApplicationVersion())
                .endsWith(QStringLiteral("\r\nSoftware Version: ") + platform::ApplicationVersion()));
}

// A configured address under WebSite/<code> overrides that brand's default. The code must match
// exactly: lower case or a trailing blank gives no address. A configured value that is not an
// address gives an empty result, not the default.
void HelpMenuTest::webAddress_data()
{
    QTest::addColumn<QString>("configLK");
    QTest::addColumn<QString>("configOSV");
    QTest::addColumn<QString>("brand");
    QTest::addColumn<QString>("address");
    QTest::newRow("LK default") << QString() << QString() << "LK"
                                << "https://larkspire.example/";
    QTest::newRow("OSV default") << QString() << QString() << "OSV"
                                 << "https://ostrevan.example/";
    QTest::newRow("LK configured") << "https://lab.example/lk/"
                                   << "https://lab.example/osv/"
                                   << "LK"
                                   << "https://lab.example/lk/";
    QTest::newRow("OSV configured") << "https://lab.example/lk/"
                                    << "https://lab.example/osv/"
                                    << "OSV"
                                    << "https://lab.example/osv/";
    QTest::newRow("lower case") << "https://lab.example/lk/" << QString() << "lk" << QString();
    QTest::newRow("osv lower case") << QString() << QString() << "osv" << QString();
    QTest::newRow("trailing blank") << QString() << QString() << "LK " << QString();
    QTest::newRow("no generator") << QString() << QString() << QString() << QString();
    QTest::newRow("other brand") << QString() << QString() << "Unknown" << QString();
    QTest::newRow("not an address") << "no address here" << QString() << "LK" << QString();
}

void HelpMenuTest::webAddress()
{
    QFETCH(QString, configLK);
    QFETCH(QString, configOSV);
    QFETCH(QString, brand);
    QFETCH(QString, address);
    // The settings live in a throwaway INI file in a temporary folder, so each row starts with
    // only the keys it sets.
    QTemporaryDir dir;
    QSettings settings(dir.filePath(QStringLiteral("pulsepanel.conf")), QSettings::IniFormat);
    if (!configLK.isEmpty())
        settings.setValue(QStringLiteral("WebSite/LK"), configLK);
    if (!configOSV.isEmpty())
        settings.setValue(QStringLiteral("WebSite/OSV"), configOSV);
    // The values must reach the file before the second QSettings opens it, or the lookup would not
    // read what a fresh start of the program reads.
    settings.sync();
    // Read back from the file, as the program would find it.
    const QSettings stored(dir.filePath(QStringLiteral("pulsepanel.conf")), QSettings::IniFormat);
    // An empty QUrl gives an empty string, which QCOMPARE treats as equal to the null QString the
    // unmatched rows expect.
    QCOMPARE(platform::WebAddresses::AddressFor(brand, stored).toString(), address);
}

// These codes have no address in the webAddress rows, so OpenWebSite must report failure for each
// one; the code is printed if it does not.
void HelpMenuTest::otherBrandCodesOpenNothing()
{
    for (const QString& brand : {QStringLiteral("lk"), QStringLiteral("osv"), QString(), QStringLiteral("XYZ")})
        QVERIFY2(!platform::OpenWebSite(brand), qPrintable(brand));
}

QTEST_MAIN(HelpMenuTest)
#include "HelpMenuTest.moc"
