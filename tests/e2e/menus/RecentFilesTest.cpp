// Storage › Recent Settings Files in the real window against pulsegen-sim:
// the files saved and restored, most recent first and five at most, a file
// restored from the list without a dialog, a file that is gone, and Clear List.
// The list lives in a settings file of the test's own.

#include "CrLfFile.h"
#include "WindowRig.h"

#include "storage/RecentFiles.h"

#include <QAction>
#include <QDir>
#include <QMenu>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

QAction* MenuAction(TMainForm& form, const QString& name)
{
    return form.findChild<QAction*>(name);
}

// The entries of the submenu as the operator sees them when it opens.
QStringList Entries(TMainForm& form)
{
    auto* menu = form.findChild<QMenu*>(QStringLiteral("RecentSettingsFiles1"));
    if (menu == nullptr)
        return {};
    emit menu->aboutToShow();
    QStringList texts;
    for (const QAction* action : menu->actions())
        texts.append(action->isSeparator() ? QStringLiteral("-") : action->text());
    return texts;
}

QSettings Store()
{
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("pulsepanel"),
                     QStringLiteral("pulsepanel"));
}

} // namespace

class RecentFilesTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        QSettings store(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("pulsepanel"),
                        QStringLiteral("pulsepanel"));
        QVERIFY(store.fileName().contains(QStringLiteral("qttest")));
    }

    void init()
    {
        QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("pulsepanel"),
                  QStringLiteral("pulsepanel"))
            .remove(QStringLiteral("RecentSettingsFiles"));
    }

    // Saved and restored files come to the front; the sixth pushes the
    // oldest out; an entry restores its file without a dialog.
    void SavedAndRestoredFilesMostRecentFirstFiveAtMost()
    {
        QTemporaryDir folder;
        const auto file = [&folder](const char* name) {
            return QDir::toNativeSeparators(QDir(folder.path()).filePath(QLatin1String(name)));
        };
        WindowRig rig(QStringLiteral("M422"));
        QVERIFY(rig.Start());
        QCOMPARE(Entries(rig.Form),
                 (QStringList{QStringLiteral("No recent files"), QStringLiteral("-"), QStringLiteral("&Clear List")}));
        QVERIFY(!MenuAction(rig.Form, QStringLiteral("ClearRecentFiles1"))->isEnabled());

        for (const char* name : {"a.txt", "b.txt"}) {
            rig.Dialogs.AnswerFile(file(name));
            MenuAction(rig.Form, QStringLiteral("SaveToFile1"))->trigger();
            QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(file(name)), 30000);
        }
        // A restore of a file written elsewhere, then a save again of a.txt.
        QFile bench(file("bench.txt"));
        QVERIFY(bench.open(QIODevice::WriteOnly));
        bench.write("// bench\r\n:PULS1:WIDT 0.0000015\r\n");
        bench.close();
        rig.Dialogs.AnswerFile(file("bench.txt"));
        MenuAction(rig.Form, QStringLiteral("RestoreSettingsFromFile1"))->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(rig.Dialogs.Texts().contains(QStringLiteral("Settings loaded.")), 30000);
        QCOMPARE(Entries(rig.Form).mid(0, 3),
                 (QStringList{QStringLiteral("&1 ") + file("bench.txt"), QStringLiteral("&2 ") + file("b.txt"),
                              QStringLiteral("&3 ") + file("a.txt")}));
        // A cancelled dialog and a file that cannot be read add nothing.
        rig.Dialogs.AnswerFile(QString());
        MenuAction(rig.Form, QStringLiteral("RestoreSettingsFromFile1"))->trigger();
        rig.Dialogs.AnswerFile(file("nothing-here.txt"));
        MenuAction(rig.Form, QStringLiteral("RestoreSettingsFromFile1"))->trigger();
        QSettings store = Store();
        QCOMPARE(RecentFiles(store).Files().size(), 3);

        for (const char* name : {"c.txt", "d.txt", "a.txt", "e.txt"}) {
            rig.Dialogs.AnswerFile(file(name));
            MenuAction(rig.Form, QStringLiteral("SaveToFile1"))->trigger();
            QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(file(name)), 30000);
        }
        // a.txt saved again moved to the front; b.txt, the oldest, is out.
        const QStringList expected = {QStringLiteral("&1 ") + file("e.txt"),
                                      QStringLiteral("&2 ") + file("a.txt"),
                                      QStringLiteral("&3 ") + file("d.txt"),
                                      QStringLiteral("&4 ") + file("c.txt"),
                                      QStringLiteral("&5 ") + file("bench.txt"),
                                      QStringLiteral("-"),
                                      QStringLiteral("&Clear List")};
        QCOMPARE(Entries(rig.Form), expected);

        // The fifth entry restores bench.txt as it stands, without a dialog.
        rig.Mark();
        const qsizetype asked = rig.Dialogs.Questions().size();
        MenuAction(rig.Form, QStringLiteral("RecentSettingsFile5"))->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(rig.Dialogs.Questions().size() > asked, 30000);
        QCOMPARE(rig.Dialogs.Texts().mid(asked), QStringList{QStringLiteral("Settings loaded.")});
        QCOMPARE(SetLines(rig.SinceMark()), QStringList{QStringLiteral(":PULS1:WIDT 0.0000015")});
        QCOMPARE(Entries(rig.Form).first(), QStringLiteral("&1 ") + file("bench.txt"));

        // Another run of the program finds the same list.
        QCOMPARE(Store().value(RecentFiles::Key()).toStringList().size(), 5);

        MenuAction(rig.Form, QStringLiteral("ClearRecentFiles1"))->trigger();
        QCOMPARE(Entries(rig.Form),
                 (QStringList{QStringLiteral("No recent files"), QStringLiteral("-"), QStringLiteral("&Clear List")}));
    }

    // A listed file that is gone: a box that says so, the entry taken out,
    // and nothing sent to the generator.
    void MissingRecentFileIsToldAndTakenOut()
    {
        QTemporaryDir folder;
        const QString kept = QDir::toNativeSeparators(QDir(folder.path()).filePath(QStringLiteral("kept.txt")));
        const QString gone = QDir::toNativeSeparators(QDir(folder.path()).filePath(QStringLiteral("gone.txt")));
        for (const QString& path : {kept, gone}) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(":PULS1:WIDT 0.000002\r\n");
        }
        {
            QSettings store = Store();
            RecentFiles recent(store);
            recent.Add(kept);
            recent.Add(gone);
        }
        QVERIFY(QFile::remove(gone));

        WindowRig rig(QStringLiteral("M422"));
        QVERIFY(rig.Start());
        QCOMPARE(Entries(rig.Form).mid(0, 2),
                 (QStringList{QStringLiteral("&1 ") + gone, QStringLiteral("&2 ") + kept}));
        rig.Mark();
        MenuAction(rig.Form, QStringLiteral("RecentSettingsFile1"))->trigger();
        QCOMPARE(rig.Dialogs.Questions().size(), 1);
        QCOMPARE(rig.Dialogs.Questions().first().Text, TMainForm::MissingRecentFileText(gone));
        QCOMPARE(rig.Dialogs.Questions().first().Kind, platform::DialogKind::Warning);
        QTest::qWait(200);
        QCOMPARE(rig.SinceMark(), QStringList());
        QCOMPARE(Entries(rig.Form).mid(0, 2), (QStringList{QStringLiteral("&1 ") + kept, QStringLiteral("-")}));
    }
};

QTEST_MAIN(RecentFilesTest)
#include "RecentFilesTest.moc"
