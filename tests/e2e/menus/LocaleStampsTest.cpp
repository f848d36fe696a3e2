// The date and time stamps of the settings file and the communication log in
// a German system locale, against pulsegen-sim: the system's short date and
// long time without a time-zone name, while every number keeps "." as its
// decimal separator.

#include "CrLfFile.h"
#include "InFolder.h"
#include "WindowRig.h"

#include "link/CommLogFile.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

// "dd.MM.yy,HH:mm:ss" of a moment between `before` and `after`: the German
// short date and long time, the zone left out.
bool IsGermanStampBetween(const QString& stamp, const QDateTime& before, const QDateTime& after)
{
    const QRegularExpression form(QStringLiteral("^\\d\\d\\.\\d\\d\\.\\d\\d,\\d\\d:\\d\\d:\\d\\d$"));
    if (!form.match(stamp).hasMatch())
        return false;
    QDateTime when = QDateTime::fromString(stamp, QStringLiteral("dd.MM.yy,HH:mm:ss"));
    when = when.addYears(100 * ((before.date().year() - when.date().year() + 50) / 100));
    return when >= before.addSecs(-1) && when <= after.addSecs(1);
}

} // namespace

class LocaleStampsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The environment of main() took: dates are German, and so would
        // numbers be if the program did not fix its own number format.
        QCOMPARE(QLocale::system().dateFormat(QLocale::ShortFormat), QStringLiteral("dd.MM.yy"));
        QCOMPARE(QLocale::system().decimalPoint(), QStringLiteral(","));
    }

    void SettingsFileStartsWithTheSystemDateAndTime()
    {
        QTemporaryDir folder;
        WindowRig rig(QStringLiteral("M422"));
        QVERIFY(rig.Start());
        const QString path = QDir(folder.path()).filePath(QStringLiteral("stamped.txt"));
        rig.Dialogs.AnswerFile(path);
        const QDateTime before = QDateTime::currentDateTime();
        rig.Form.findChild<QAction*>(QStringLiteral("SaveToFile1"))->trigger();
        const QDateTime after = QDateTime::currentDateTime();

        const QStringList lines = CrLfFileLines(path);
        QVERIFY(lines.size() > 5);
        QVERIFY2(lines.first().startsWith(QStringLiteral("// ")), qPrintable(lines.first()));
        QVERIFY2(IsGermanStampBetween(lines.first().mid(3), before, after), qPrintable(lines.first()));
        // Numbers keep the fixed format: a point, no comma.
        for (const QString& line : lines.mid(5)) {
            QVERIFY2(!line.contains(QLatin1Char(',')), qPrintable(line));
            if (line.startsWith(QStringLiteral(":PULS0:PER ")))
                QVERIFY2(line.contains(QLatin1Char('.')), qPrintable(line));
        }
    }

    void LogHeaderCarriesTheSystemDateAndTime()
    {
        QTemporaryDir folder;
        InFolder in(folder.path());
        WindowRig rig(QStringLiteral("M422"));
        QVERIFY(rig.Start());
        const QDateTime before = QDateTime::currentDateTime();
        rig.Form.findChild<QAction*>(QStringLiteral("EnableLoggingMenu"))->trigger();
        const QDateTime after = QDateTime::currentDateTime();
        QVERIFY(rig.Link().Flags.LoggingEnabled);

        const QStringList lines = CrLfFileLines(QDir(folder.path()).filePath(rig.Link().LogFile.FileName()));
        QVERIFY(!lines.isEmpty());
        const QString prefix = QStringLiteral("Mxxx Communication Log File ");
        QVERIFY2(lines.first().startsWith(prefix), qPrintable(lines.first()));
        QVERIFY2(IsGermanStampBetween(lines.first().mid(prefix.size()), before, after), qPrintable(lines.first()));
    }
};

int main(int argc, char* argv[])
{
    // The system locale is read from the environment when it is first asked
    // for, which the application object may already do.
    qputenv("LC_ALL", "de_DE.UTF-8");
    QApplication app(argc, argv);
    LocaleStampsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "LocaleStampsTest.moc"
