// The main window worked from the keyboard, under Xvfb: Tab walks every
// control in reading order page by page, Ctrl+Tab and Ctrl+PgDn switch the
// pages, Alt and a letter open the menus and choose their items, and the keys
// of the frequent commands reach their handlers in a window created against
// pulsegen-sim.

#include "InFolder.h"
#include "WindowRig.h"

#include "ui/ScreenCapture.h"
#include "ui/TPlusSpinEdit.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The name a person would give the focused control: its own design name, or
// that of the control it belongs to (a page control for its tabs, the combo
// box for its line field).
QString FocusName()
{
    for (QWidget* widget = QApplication::focusWidget(); widget != nullptr; widget = widget->parentWidget()) {
        const QString name = widget->objectName();
        if (!name.isEmpty() && !name.startsWith(QLatin1String("qt_")))
            return name;
    }
    return QStringLiteral("(none)");
}

// Presses Tab (or Shift+Tab) from RunStopbtn until the focus is back there.
QStringList WalkTabs(TMainForm& form, bool backwards)
{
    form.RunStopbtn->setFocus(Qt::TabFocusReason);
    QStringList names{FocusName()};
    for (int step = 0; step < 200; ++step) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, backwards ? Qt::ShiftModifier : Qt::NoModifier);
        const QString name = FocusName();
        if (name == QLatin1String("RunStopbtn"))
            break;
        names.append(name);
    }
    return names;
}

QStringList ChannelControls(int channel)
{
    const QStringList stems{"ChEnablebox", "ChDelayAdj",  "ChWidthAdj",     "ChOutputModeSel", "ChAmplitudeAdj",
                            "ChModeSel",   "ChBurstAdj",  "ChWaitCountAdj", "ChSyncSourceSel", "ChPolaritySel",
                            "MuxSelect",   "ChDutyOnAdj", "ChDutyOffAdj",   "ChGateModeSel"};
    QStringList names;
    for (const QString& stem : stems)
        names << stem + QString::number(channel);
    return names;
}

// Shortcuts and menu letters work in the active window only. Other tests'
// windows on the same display may take the activation meanwhile: ask again
// until it comes.
bool ShowActive(QWidget& window)
{
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return false;
    for (int attempt = 0; attempt < 10; ++attempt) {
        window.raise();
        window.activateWindow();
        if (QTest::qWaitFor([&window] { return window.isActiveWindow(); }, 1000))
            return true;
    }
    return false;
}

} // namespace

class KeyboardTest : public QObject {
    Q_OBJECT

private slots:
    void tabOrder_data()
    {
        QTest::addColumn<int>("systemPage");
        QTest::addColumn<int>("channelPage");
        QTest::addColumn<QStringList>("order");
        const QStringList head{"RunStopbtn", "SystemPageControl"};
        const QStringList terminal{"SendEdit", "SendBtn", "ResponseList"};
        const QStringList systemOptions{"SystemModeSel",    "PeriodAdj",     "SysBurstAdj",  "AutoStartEnbl",
                                        "SysDutyOnAdj",     "SysDutyOffAdj", "TrigModeSel",  "TriggerEdgeSel",
                                        "TrigThresholdAdj", "GateModeSel",   "GateLogicSel", "GateThresholdAdj"};
        const QStringList additional{
            "ShotCountEnbl",     "ClearShotCount",     "ExternalInputClkSel", "ExternalInputClkOptionSel",
            "InputClockRateAdj", "InputClockLevelAdj", "ExternalOutputClkSel"};
        QTest::newRow("System Options, Ch A")
            << 0 << 0 << head + systemOptions + QStringList{"ChPageControl"} + ChannelControls(1) + terminal;
        QTest::newRow("Additional Options, Ch B")
            << 1 << 1 << head + additional + QStringList{"ChPageControl"} + ChannelControls(2) + terminal;
        QTest::newRow("System Options, Ch H")
            << 0 << 7 << head + systemOptions + QStringList{"ChPageControl"} + ChannelControls(8) + terminal;
    }

    // Every control of the pages shown, in reading order, and Shift+Tab the
    // same way back.
    void tabOrder()
    {
        QFETCH(int, systemPage);
        QFETCH(int, channelPage);
        QFETCH(QStringList, order);
        TMainForm form;
        QVERIFY(ShowActive(form));
        form.SystemPageControl->setCurrentIndex(systemPage);
        form.ChPageControl->setCurrentIndex(channelPage);
        QCOMPARE(WalkTabs(form, false), order);
        QStringList back = order.mid(1);
        std::reverse(back.begin(), back.end());
        QCOMPARE(WalkTabs(form, true), QStringList{"RunStopbtn"} + back);
    }

    void pageKeys_data()
    {
        QTest::addColumn<QString>("pages");
        QTest::addColumn<QString>("focus"); // stem of the focused control; the digit follows the page
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("to");
        const int ctrl = Qt::ControlModifier;
        const int ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;
        // "Ch E" is disabled in the design, "Ch G" is hidden for these rows.
        QTest::newRow("Ctrl+Tab") << "ChPageControl"
                                  << "ChDelayAdj" << 0 << int(Qt::Key_Tab) << ctrl << 1;
        QTest::newRow("Ctrl+PgDn") << "ChPageControl"
                                   << "ChModeSel" << 1 << int(Qt::Key_PageDown) << ctrl << 2;
        QTest::newRow("past a disabled page") << "ChPageControl"
                                              << "MuxSelect" << 3 << int(Qt::Key_Tab) << ctrl << 5;
        QTest::newRow("past a hidden page") << "ChPageControl"
                                            << "ChEnablebox" << 5 << int(Qt::Key_PageDown) << ctrl << 7;
        QTest::newRow("round the end") << "ChPageControl"
                                       << "ChGateModeSel" << 7 << int(Qt::Key_Tab) << ctrl << 0;
        QTest::newRow("Ctrl+Shift+Tab") << "ChPageControl"
                                        << "ChWidthAdj" << 0 << int(Qt::Key_Backtab) << ctrlShift << 7;
        QTest::newRow("Ctrl+PgUp") << "ChPageControl"
                                   << "ChDutyOnAdj" << 5 << int(Qt::Key_PageUp) << ctrl << 3;
        QTest::newRow("on the tabs") << "ChPageControl"
                                     << "" << 2 << int(Qt::Key_Tab) << ctrl << 3;
        QTest::newRow("system Ctrl+Tab") << "SystemPageControl"
                                         << "PeriodAdj" << 0 << int(Qt::Key_Tab) << ctrl << 1;
        QTest::newRow("system Ctrl+PgDn") << "SystemPageControl"
                                          << "ClearShotCount" << 1 << int(Qt::Key_PageDown) << ctrl << 0;
        QTest::newRow("system Ctrl+PgUp") << "SystemPageControl"
                                          << "SystemModeSel" << 0 << int(Qt::Key_PageUp) << ctrl << 1;
    }

    // The page control that holds the focus moves on; the other stays; a
    // control that had the focus hands it to the new page.
    void pageKeys()
    {
        QFETCH(QString, pages);
        QFETCH(QString, focus);
        QFETCH(int, from);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(int, to);
        TMainForm form;
        form.ChPageControl->setTabVisible(6, false);
        QVERIFY(ShowActive(form));
        auto* control = form.findChild<QTabWidget*>(pages);
        QTabWidget* other = control == form.ChPageControl ? form.SystemPageControl : form.ChPageControl;
        control->setCurrentIndex(from);
        const int otherPage = other->currentIndex();
        QWidget* start = control->tabBar();
        if (!focus.isEmpty()) {
            const QString name = control == form.ChPageControl ? focus + QString::number(from + 1) : focus;
            start = form.findChild<QWidget*>(name);
        }
        QVERIFY(start != nullptr);
        start->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE(FocusName(), start == control->tabBar() ? pages : start->objectName());

        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(control->currentIndex(), to);
        QCOMPARE(other->currentIndex(), otherPage);
        QWidget* now = QApplication::focusWidget();
        QVERIFY(now != nullptr);
        if (start == control->tabBar())
            QCOMPARE(now, control->tabBar());
        else
            QVERIFY2(control->widget(to)->isAncestorOf(now), qPrintable(FocusName()));
    }

    void menuLetters_data()
    {
        QTest::addColumn<QString>("menuBarLetter");
        QTest::addColumn<QStringList>("letters"); // letters typed in the opened menus
        QTest::addColumn<QString>("action");
        QTest::newRow("Exit") << "F" << QStringList{"X"} << "Exit1";
        QTest::newRow("Restart App") << "F" << QStringList{"R"} << "R1";
        QTest::newRow("Save To Bin 7") << "S" << QStringList{"B", "7"} << "Save7";
        QTest::newRow("Save To Bin 10") << "S" << QStringList{"B", "0"} << "Save10";
        QTest::newRow("Restore From Bin Default 0") << "S" << QStringList{"R", "D"} << "Default01";
        QTest::newRow("Restore From Bin 3") << "S" << QStringList{"R", "3"} << "Restore3";
        QTest::newRow("Save Settings To File") << "S" << QStringList{"S"} << "SaveToFile1";
        QTest::newRow("Restore Settings From File") << "S" << QStringList{"F"} << "RestoreSettingsFromFile1";
        QTest::newRow("Refresh") << "T" << QStringList{"R"} << "Up1";
        QTest::newRow("Capture Screen Shot") << "T" << QStringList{"C"} << "CaptureScreenShot1";
        QTest::newRow("Logging Enabled") << "T" << QStringList{"L"} << "EnableLoggingMenu";
        QTest::newRow("Run/Stop") << "T" << QStringList{"S"} << "RunStop1";
        QTest::newRow("Command Terminal") << "T" << QStringList{"T"} << "CommandTerminal1";
        QTest::newRow("Timing Diagram") << "T" << QStringList{"D"} << "TimingDiagram1";
        QTest::newRow("Web Site") << "H" << QStringList{"W"} << "WebSite1";
        QTest::newRow("About") << "H" << QStringList{"A"} << "About1";
    }

    // Alt and the menu's letter opens it; the item's letter (through a
    // submenu's letter) chooses the item. The handlers are unbound here: only
    // the reaching counts, the handlers have tests of their own.
    void menuLetters()
    {
        QFETCH(QString, menuBarLetter);
        QFETCH(QStringList, letters);
        QFETCH(QString, action);
        TMainForm form;
        QVERIFY(ShowActive(form));
        auto* chosen = form.findChild<QAction*>(action);
        QVERIFY(chosen != nullptr);
        for (QAction* each : form.findChildren<QAction*>())
            QObject::disconnect(each, &QAction::triggered, nullptr, nullptr);
        QSignalSpy triggered(chosen, &QAction::triggered);

        QTest::keyClick(&form, Qt::Key(menuBarLetter.at(0).unicode()), Qt::AltModifier);
        for (const QString& letter : letters) {
            QTRY_VERIFY(QApplication::activePopupWidget() != nullptr);
            QTest::keyClick(QApplication::activePopupWidget(), Qt::Key(letter.at(0).unicode()));
        }
        QTRY_COMPARE(triggered.count(), 1);
        QTRY_VERIFY(QApplication::activePopupWidget() == nullptr);
    }

    // Each key of the frequent commands is listed beside its menu entry, and
    // no two entries of the window share a key (the timing diagram's Ctrl+T
    // among them).
    void shortcutsAreListedAndDistinct()
    {
        TMainForm form;
        const QList<std::pair<const char*, QKeySequence>> keys{
            {"RunStop1", QKeySequence(Qt::Key_F5)},
            {"Up1", QKeySequence(Qt::CTRL | Qt::Key_R)},
            {"SaveToFile1", QKeySequence(Qt::CTRL | Qt::Key_S)},
            {"RestoreSettingsFromFile1", QKeySequence(Qt::CTRL | Qt::Key_O)},
            {"CaptureScreenShot1", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)},
            {"CommandTerminal1", QKeySequence(Qt::CTRL | Qt::Key_L)},
        };
        for (const auto& [name, key] : keys) {
            auto* action = form.findChild<QAction*>(QString::fromLatin1(name));
            QVERIFY2(action != nullptr, name);
            QCOMPARE(action->shortcut(), key);
            // In a menu of the menu bar, where the key is shown beside the entry.
            QVERIFY2(!action->associatedObjects().isEmpty(), name);
            bool inMenu = false;
            for (QObject* owner : action->associatedObjects())
                inMenu = inMenu || qobject_cast<QMenu*>(owner) != nullptr;
            QVERIFY2(inMenu, name);
        }
        QList<QKeySequence> seen;
        for (QAction* action : form.findChildren<QAction*>()) {
            if (action->shortcut().isEmpty())
                continue;
            QVERIFY2(!seen.contains(action->shortcut()), qPrintable(action->objectName()));
            seen.append(action->shortcut());
        }
    }

    void shortcutsReachTheirHandlers_data()
    {
        QTest::addColumn<QString>("focus");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("effect");
        const int ctrl = Qt::ControlModifier;
        QTest::newRow("F5 from a spin edit") << "ChDelayAdj1" << int(Qt::Key_F5) << 0 << "run";
        QTest::newRow("F5 from the terminal") << "SendEdit" << int(Qt::Key_F5) << 0 << "run";
        QTest::newRow("Ctrl+R") << "PeriodAdj" << int(Qt::Key_R) << ctrl << "refresh";
        QTest::newRow("Ctrl+S") << "SystemModeSel" << int(Qt::Key_S) << ctrl << "save";
        QTest::newRow("Ctrl+O") << "MuxSelect1" << int(Qt::Key_O) << ctrl << "restore";
        QTest::newRow("Ctrl+Shift+S") << "RunStopbtn" << int(Qt::Key_S) << int(Qt::ControlModifier | Qt::ShiftModifier)
                                      << "capture";
        QTest::newRow("Ctrl+L") << "ChWidthAdj1" << int(Qt::Key_L) << ctrl << "terminal";
    }

    // The keys work wherever the focus is in the window, and each does what
    // its command does.
    void shortcutsReachTheirHandlers()
    {
        QFETCH(QString, focus);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, effect);
        QTemporaryDir folder;
        InFolder inFolder(folder.path());
        QVERIFY(inFolder.Entered());
        WindowRig rig(QStringLiteral("M424"));
        QVERIFY(rig.Start());
        rig.RunLaunchReading();
        QVERIFY(ShowActive(rig.Form));
        rig.Form.SendEdit->setEditText(QStringLiteral(":PULS1:WIDT?"));
        auto* start = rig.Form.findChild<QWidget*>(focus);
        QVERIFY(start != nullptr);
        start->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE(FocusName(), focus);
        rig.Mark();

        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));

        if (effect == QLatin1String("run")) {
            QCOMPARE(rig.Send(1), QStringList{":PULS0:STAT ON"});
            QCOMPARE(rig.Form.RunStopbtn->text(), QStringLiteral("Stop"));
            rig.Mark();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
            QCOMPARE(rig.Send(1), QStringList{":PULS0:STAT OFF"});
        } else if (effect == QLatin1String("refresh")) {
            QVERIFY(rig.Link().Flags.RefreshPending);
            // The pump carries the refresh out: a full reading.
            QVERIFY(rig.Send(5).contains(QStringLiteral(":PULS0:PER?")));
        } else if (effect == QLatin1String("save")) {
            // The save reads the generator, then asks for the file.
            QVERIFY(rig.SinceMark().contains(QStringLiteral(":PULS0:PER?")));
            QVERIFY(rig.Dialogs.Texts().contains(QStringLiteral("Save system parameters|Text file|*.txt")));
            QVERIFY(rig.Dialogs.Texts().contains(QStringLiteral("Save to file was cancelled")));
        } else if (effect == QLatin1String("restore")) {
            QCOMPARE(rig.Dialogs.Texts(), QStringList{QStringLiteral("|")});
            QVERIFY(rig.SinceMark().isEmpty());
        } else if (effect == QLatin1String("capture")) {
            QTRY_VERIFY(QFile::exists(ScreenCapture::FileName()));
        } else if (effect == QLatin1String("terminal")) {
            QTRY_COMPARE(FocusName(), QStringLiteral("SendEdit"));
            QCOMPARE(rig.Form.SendEdit->lineEdit()->selectedText(), QStringLiteral(":PULS1:WIDT?"));
        } else {
            QFAIL("unknown effect");
        }
    }
};

QTEST_MAIN(KeyboardTest)
#include "KeyboardTest.moc"
