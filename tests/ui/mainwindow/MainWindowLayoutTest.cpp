// The main window's composition: names, kinds, places, captions, items, design
// values, hints and the binding of every control and menu entry to its handler.

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontInfo>
#include <QGroupBox>
#include <QHelpEvent>
#include <QImageReader>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMovie>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>
#include <QToolTip>

#include <functional>
#include <memory>
#include <stdexcept>

#include "ui/TCheckListBox.h"
#include "ui/TMainForm.h"
#include "ui/TMessageForm.h"
#include "ui/TPlusSpinEdit.h"

namespace {

using Handler = void (TMainForm::*)();

// Returns the text a control shows as its caption, or an empty string for any other kind of
// widget. QGroupBox is tested before QAbstractButton because a group box is not a button and has a
// title instead of a text. QCheckBox and QPushButton both reach the button branch.
QString Caption(const QWidget* W)
{
    if (const auto* group = qobject_cast<const QGroupBox*>(W))
        return group->title();
    if (const auto* button = qobject_cast<const QAbstractButton*>(W))
        return button->text();
    if (const auto* label = qobject_cast<const QLabel*>(W))
        return label->text();
    // When a list has no current entry its current text is empty, so the placeholder is compared
    // instead. For example, TrigModeSel is expected at index -1 in selectionLists and still with
    // caption "Disabled" in controls.
    if (const auto* combo = qobject_cast<const QComboBox*>(W))
        return combo->currentText().isEmpty() ? combo->placeholderText() : combo->currentText();
    return {};
}

// Collects the entry texts of a combo box or list widget in display order. Any other widget yields
// an empty list. The MuxSelect rows expect their eight letters here, so that control must answer
// to the QListWidget cast.
QStringList Items(const QWidget* W)
{
    QStringList items;
    if (const auto* combo = qobject_cast<const QComboBox*>(W))
        for (int i = 0; i < combo->count(); ++i)
            items << combo->itemText(i);
    // This is not an else branch: a widget that is neither kind passes both casts and returns an
    // empty list.
    if (const auto* list = qobject_cast<const QListWidget*>(W))
        for (int i = 0; i < list->count(); ++i)
            items << list->item(i)->text();
    return items;
}

// A menu caption as the operator reads it: "&File" is shown as File, with the
// F underlined; "&&" would be a literal "&".
QString WithoutMenuLetter(QString Text)
{
    // The index still advances after a removal, so the character that slid into position i is
    // skipped. For "&&", the first '&' is removed, leaving "&" with i now 1, and the loop ends,
    // keeping one literal '&'. For "E&xit", removal at 1 gives "Exit".
    for (qsizetype i = 0; i < Text.size(); ++i) {
        if (Text.at(i) == QLatin1Char('&'))
            Text.remove(i, 1);
    }
    return Text;
}

} // namespace

// Test slots run in declaration order against one TMainForm that is reused while no test has
// altered it. Data functions (name_data) feed rows to the slot of the same name, and init runs
// before every row.
class MainWindowLayoutTest : public QObject {
    Q_OBJECT

private:
    // The window under test. It is created by init, replaced whenever the previous test set
    // fChanged, and destroyed in cleanupTestCase.
    std::unique_ptr<TMainForm> fForm;
    // Set at the start of any test that hides tabs, disconnects handlers, deletes controls or
    // starts animation, so that init builds a fresh window before the next test.
    bool fChanged = false;

    // Searches recursively below the form by object name. It yields nullptr when no child has that
    // name or the first match is not a T. Actions are found this way too, since findChild only
    // needs a QObject descendant.
    template <typename T = QWidget> T* Find(const QString& Name) const { return fForm->findChild<T*>(Name); }

    // The tooltip that hovering over W would show ("" for none): the help
    // event travels up the parents as it does under the mouse.
    QString HoverTip(QWidget* W)
    {
        // A tip fades out after a short delay; wait until the last one is gone.
        QToolTip::hideText();
        // Returns a text that matches no expected tip, so a stuck tooltip fails the comparison
        // with a readable message instead of being mistaken for the new one.
        if (!QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 5000))
            return QStringLiteral("<previous tooltip did not hide>");
        // Aims at the centre of W: a 100×20 widget gets the point (50,10) in its own coordinates,
        // and the global point is derived from that.
        const QPoint local(W->width() / 2, W->height() / 2);
        // A ToolTip help event carries both positions; QToolTip::showText uses the global one to
        // place the tip.
        QHelpEvent event(QEvent::ToolTip, local, W->mapToGlobal(local));
        QApplication::sendEvent(W, &event);
        // If no widget up the chain has a tooltip, nothing becomes visible and the empty string is
        // returned. This is how rows expecting "" pass.
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    }

private slots:
    // One window serves the tests that only look; a test that changes the
    // window marks it, and the next test gets a new one.
    void init()
    {
        // Returning early keeps the shown window, including which tab pages the tooltip tests
        // brought to the front.
        if (fForm && !fChanged)
            return;
        // Assigning a new window destroys the previous one, with every control and connection the
        // changing test had altered.
        fForm = std::make_unique<TMainForm>();
        fChanged = false;
        fForm->show();
        // Geometry, visibility and hover checks depend on a window that has really been shown, so
        // each new window is awaited here.
        QVERIFY(QTest::qWaitForWindowExposed(fForm.get()));
    }

    // Showing an empty text hides any tooltip left by a hover test, so the next HoverTip starts
    // from no visible tip.
    void cleanup() { QToolTip::showText(QPoint(), QString()); }

    void cleanupTestCase() { fForm.reset(); }

    // Checks the window as a whole: name, title, client size, fixed border, font and placement.
    void theWindow()
    {
        QCOMPARE(fForm->objectName(), QStringLiteral("MainForm"));
        QCOMPARE(fForm->windowTitle(), QStringLiteral("M3xx M4xx Pulse Generator"));
        // The client area is fixed at 622×710 whatever the menu bar takes.
        QCOMPARE(fForm->centralWidget()->size(), QSize(622, 710));
        // The client area lies right below the menu bar.
        QCOMPARE(fForm->centralWidget()->y(), fForm->menuBar()->height());
        // Fixed border: not resizable.
        QCOMPARE(fForm->minimumSize(), fForm->maximumSize());
        // The frame-less window height adds the menu bar's height. For example, a 21-pixel menu
        // bar gives 622×731.
        QCOMPARE(fForm->size(), QSize(622, 710 + fForm->menuBar()->height()));
        // Tahoma itself, not a substitute, at 11 pixels.
        QCOMPARE(QFontInfo(fForm->font()).family(), QStringLiteral("Tahoma"));
        // pixelSize() is read from the requested font here; the QFontInfo above checks the
        // resolved family.
        QCOMPARE(fForm->font().pixelSize(), 11);
        // Centred on the screen.
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        // The centres may differ by at most 2 pixels across.
        QVERIFY(qAbs(fForm->geometry().center().x() - screen.center().x()) <= 2);
        // Vertically up to 30 pixels are allowed. With a screen centre at y 540, any window centre
        // from 510 to 570 passes.
        QVERIFY(qAbs(fForm->geometry().center().y() - screen.center().y()) <= 30);
    }

    // One row per control: object name, direct parent's name, exact class, position and size,
    // caption, list entries and font size.
    void controls_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("parentName");
        QTest::addColumn<QString>("className");
        // A width of -1 likewise leaves the width unchecked, as in the label rows at the end.
        QTest::addColumn<QRect>("geometry"); // height -1: the control's own
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<int>("fontPixels");

        // Items default to none and Font to 0. A 0 font skips the font check in controls, so rows
        // only state a size where one is fixed.
        const auto row = [](const char* Name, const char* Parent, const char* Class, QRect Rect, const char* Caption,
                            QStringList Items = {}, int Font = 0) {
            // The control's name doubles as the row tag, so each name may appear in only one row.
            QTest::newRow(Name) << QString::fromLatin1(Name) << QString::fromLatin1(Parent)
                                << QString::fromLatin1(Class) << Rect << QString::fromLatin1(Caption) << Items << Font;
        };
        // Banner strip.
        row("BlueBanner", "ClientArea", "QLabel", {-1, 0, 615, 72}, "");
        // Negative coordinates, such as BlueBanner's x of -1 or SystemPageControl's y of -4, are
        // compared exactly like any other.
        row("PulseAnimate", "ClientArea", "QLabel", {452, 0, 57, 41}, "");
        // The Run button carries the largest font in the window, 21 pixels, and its caption at
        // design is "Run".
        row("RunStopbtn", "ClientArea", "QPushButton", {524, 0, 95, 68}, "Run", {}, 21);
        row("SystemOptions", "ClientArea", "QGroupBox", {0, 70, 619, 247}, "");
        row("ChannelGrp", "ClientArea", "QGroupBox", {0, 317, 619, 270}, "Channels", {}, 16);
        row("TerminalBoxgrp", "ClientArea", "QGroupBox", {0, 590, 456, 121}, "Command Terminal", {}, 11);
        row("SystemInfoGrp", "ClientArea", "QGroupBox", {456, 586, 163, 121}, "System Information", {}, 11);
        // The tab control starts 4 pixels above its group's top edge.
        row("SystemPageControl", "SystemOptions", "QTabWidget", {0, -4, 616, 239}, "", {}, 16);
        row("ChPageControl", "ChannelGrp", "QTabWidget", {3, 25, 613, 265}, "", {}, 16);
        // System Options page.
        row("Systemgrp", "SystemPage", "QGroupBox", {0, 0, 606, 203}, "System", {}, 13);
        row("PulseModeGrp", "Systemgrp", "QGroupBox", {9, 20, 175, 55}, "Pulse Mode", {}, 13);
        // The caption comes from the current entry here, since this list starts at index 0 (see
        // selectionLists).
        row("SystemModeSel", "PulseModeGrp", "QComboBox", {10, 22, 155, -1}, "Continuous",
            {"Continuous", "Single Shot", "Burst", "Duty Cycle"});
        row("PeriodGrp", "Systemgrp", "QGroupBox", {9, 78, 175, 55}, "Period");
        row("PeriodAdj", "PeriodGrp", "TPlusSpinEdit", {10, 20, 155, 25}, "", {}, 15);
        row("BurstCountGrp", "Systemgrp", "QGroupBox", {9, 133, 175, 55}, "Burst Count");
        row("SysBurstAdj", "BurstCountGrp", "TPlusSpinEdit", {10, 20, 155, 25}, "", {}, 15);
        row("AutoStartEnbl", "Systemgrp", "QCheckBox", {226, 31, 86, 17}, "Auto Start", {}, 13);
        row("DutyCycleGrp", "Systemgrp", "QGroupBox", {190, 63, 154, 130}, "Duty Cycle");
        row("OnCountGrp", "DutyCycleGrp", "QGroupBox", {6, 15, 139, 55}, "On Counts");
        row("SysDutyOnAdj", "OnCountGrp", "TPlusSpinEdit", {10, 18, 123, 25}, "");
        row("OffCountGrp", "DutyCycleGrp", "QGroupBox", {6, 70, 139, 55}, "Off Counts");
        row("SysDutyOffAdj", "OffCountGrp", "TPlusSpinEdit", {10, 20, 121, 25}, "");
        row("Externalgrp", "Systemgrp", "QGroupBox", {350, 18, 251, 180}, "External Trigger/Gate");
        row("TriggerModeSelGrp", "Externalgrp", "QGroupBox", {6, 15, 115, 55}, "Trigger Mode");
        row("TrigModeSel", "TriggerModeSelGrp", "QComboBox", {9, 24, 100, -1}, "Disabled", {"Disabled", "Triggered"});
        row("ExtTrigEdgeGrp", "Externalgrp", "QGroupBox", {6, 69, 115, 55}, "Trigger Edge");
        row("TriggerEdgeSel", "ExtTrigEdgeGrp", "QComboBox", {9, 20, 100, -1}, "Falling", {"Falling", "Rising"});
        row("ExtThresholdGrp", "Externalgrp", "QGroupBox", {6, 122, 115, 55}, "Threshold (V)");
        row("TrigThresholdAdj", "ExtThresholdGrp", "TPlusSpinEdit", {10, 20, 100, 25}, "");
        row("GateModeGrp", "Externalgrp", "QGroupBox", {127, 15, 115, 55}, "Gate Mode");
        row("GateModeSel", "GateModeGrp", "QComboBox", {9, 22, 100, -1}, "Disabled",
            {"Disabled", "Pulse Inhibit", "Output Inhibit", "Channel"});
        row("GateLogicGrp", "Externalgrp", "QGroupBox", {127, 69, 115, 55}, "Gate Logic");
        row("GateLogicSel", "GateLogicGrp", "QComboBox", {9, 20, 100, -1}, "Low", {"Low", "High"});
        row("GateThresholdGrp", "Externalgrp", "QGroupBox", {127, 122, 115, 55}, "Threshold (V)");
        row("GateThresholdAdj", "GateThresholdGrp", "TPlusSpinEdit", {12, 20, 100, 25}, "");
        // Additional Options page.
        row("ShotCountEnbl", "ShotCounterGrp", "QCheckBox", {13, 21, 111, 17}, "Enable");
        row("ClearShotCount", "ShotCounterGrp", "QPushButton", {13, 42, 75, 21}, "Clear");
        // The label's design caption is compared verbatim, digit separators included.
        row("ShotCountlbl", "ShotCounterGrp", "QLabel", {3, 69, 124, 16}, "Count: 4,294,967,296", {}, 13);
        row("ExternalInputClkGrp", "AdditionalPage", "QGroupBox", {147, 3, 138, 196}, "External Input Clock", {}, 13);
        row("ExternalInputClkSel", "ExternalInputClkGrp", "QComboBox", {14, 21, 109, -1}, "System Osc",
            {"System Osc", "10 MHz Ext", "20 MHz Ext", "25 MHz Ext", "40 MHz Ext", "50 MHz Ext", "80 MHz Ext",
             "100 MHz Ext"});
        row("ExternalOptionGrp", "ExternalInputClkGrp", "QGroupBox", {8, 48, 123, 47}, "External Option");
        row("ExternalInputClkOptionSel", "ExternalOptionGrp", "QComboBox", {6, 17, 109, -1}, "Force",
            {"Force", "Last"});
        row("InputClockRateGrp", "ExternalInputClkGrp", "QGroupBox", {8, 95, 123, 48}, "Input Rate (MHz)");
        row("InputClockRateAdj", "InputClockRateGrp", "TPlusSpinEdit", {6, 16, 107, 25}, "");
        row("InputClockLevelGrp", "ExternalInputClkGrp", "QGroupBox", {8, 142, 125, 49}, "Input Clock Level (V)", {},
            13);
        row("InputClockLevelAdj", "InputClockLevelGrp", "TPlusSpinEdit", {6, 18, 108, 25}, "");
        row("ExternalOutputClkGrp", "AdditionalPage", "QGroupBox", {291, 3, 143, 60}, "External Output Clock", {}, 13);
        row("ExternalOutputClkSel", "ExternalOutputClkGrp", "QComboBox", {14, 24, 103, -1}, "To Pulse",
            {"To Pulse", "10 MHz", "11.11 MHz", "12.5 MHz", "14.2857 MHz", "16.67 MHz", "20 MHz", "25 MHz", "33.33 MHz",
             "50 MHz", "100 MHz"});
        // Channel pages (C and H as samples; every page is checked below).
        row("ChEnablebox3", "ChFrame3", "QCheckBox", {7, 7, 78, 17}, "Enabled", {}, 16);
        row("ChDelayAdj3", "ChDelayGrp3", "TPlusSpinEdit", {10, 20, 180, 24}, "", {}, 15);
        row("ChWidthAdj8", "ChWidthGrp8", "TPlusSpinEdit", {10, 20, 180, 24}, "");
        row("ChOutputModeGrp3", "ChFrame3", "QGroupBox", {7, 144, 102, 55}, "Output Mode", {}, 13);
        row("ChOutputModeSel3", "ChOutputModeGrp3", "QComboBox", {10, 20, 85, -1}, "TTL/CMOS",
            {"TTL/CMOS", "Adjustable"});
        row("ChAmplitudeAdjGrp8", "ChFrame8", "QGroupBox", {115, 144, 92, 55}, "Amplitude (V)");
        row("ChAmplitudeAdj8", "ChAmplitudeAdjGrp8", "TPlusSpinEdit", {10, 20, 65, 24}, "");
        row("ChModeSel3", "ChModeGrp3", "QComboBox", {10, 20, 95, -1}, "Normal",
            {"Normal", "Single Shot", "Burst", "Duty Cycle"});
        row("ChBurstCountGrp3", "ChFrame3", "QGroupBox", {212, 85, 115, 55}, "Burst Count");
        row("ChWaitCountAdj3", "ChWaitCountGrp3", "TPlusSpinEdit", {10, 20, 95, 24}, "");
        row("ChSyncSourceSel8", "ChXphvIeukyfYvj3", "QComboBox", {10, 20, 125, -1}, "T0",
            {"T0", "Ch A", "Ch B", "Ch C", "Ch D", "Ch E", "Ch F", "Ch G", "Ch H"});
        row("PolarityGrp3", "ChFrame3", "QGroupBox", {332, 85, 145, 55}, "Polarity");
        row("ChPolaritySel3", "PolarityGrp3", "QComboBox", {10, 20, 125, -1}, "Inverted", {"Inverted", "Normal"});
        row("MuxGrp3", "ChFrame3", "QGroupBox", {332, 145, 145, 55}, "Multiplexer");
        row("MuxSelect3", "MuxGrp3", "TCheckListBox", {10, 15, 125, 36}, "", {"A", "B", "C", "D", "E", "F", "G", "H"});
        row("ChDutyOnGrp3", "ChFrame3", "QGroupBox", {482, 25, 115, 55}, "Duty Cycle On");
        row("ChDutyOffAdj3", "ChDutyOffGrp3", "TPlusSpinEdit", {10, 20, 95, 24}, "");
        row("ChGateModeSel8", "ChGateModeGrp8", "QComboBox", {10, 20, 95, -1}, "Disabled",
            {"Disabled", "Pulse Inh", "Out Inh"});
        // Command terminal and system information.
        row("SendEdit", "TerminalBoxgrp", "QComboBox", {24, 21, 318, 21}, "");
        row("SendBtn", "TerminalBoxgrp", "QPushButton", {348, 20, 67, 22}, "Send");
        row("ResponseList", "TerminalBoxgrp", "QTextEdit", {25, 45, 390, 70}, "", {}, 11);
        // Width and height are both -1, so only the position of these labels is fixed; their size
        // follows their text.
        row("SerialNumberlbl", "SystemInfoGrp", "QLabel", {16, 20, -1, -1}, "Serial Number: ");
        row("FWVersionlbl", "SystemInfoGrp", "QLabel", {16, 36, -1, -1}, "Firmware Ver:");
        row("FPGAVersionlbl", "SystemInfoGrp", "QLabel", {16, 52, -1, -1}, "FPGA Ver:");
    }

    // Checks one row of controls_data against the live window.
    void controls()
    {
        QFETCH(QString, name);
        QFETCH(QString, parentName);
        QFETCH(QString, className);
        QFETCH(QRect, geometry);
        QFETCH(QString, caption);
        QFETCH(QStringList, items);
        QFETCH(int, fontPixels);

        // findChildren searches the whole tree, so a second control anywhere with the same name
        // makes the count 2 and fails the row.
        const QList<QWidget*> found = fForm->findChildren<QWidget*>(name);
        QCOMPARE(found.size(), 1);
        QWidget* control = found.front();
        // The meta-object's class name is exact: a subclass of the expected class would report its
        // own name and fail.
        QCOMPARE(QString::fromLatin1(control->metaObject()->className()), className);
        // Only the immediate parent is compared. A control on a tab page names the page, for
        // example "SystemPage", not the tab control.
        QCOMPARE(control->parentWidget()->objectName(), parentName);
        QCOMPARE(control->x(), geometry.x());
        QCOMPARE(control->y(), geometry.y());
        // Negative sizes in the data mean "leave as the control sizes itself", so they are
        // skipped.
        if (geometry.width() >= 0)
            QCOMPARE(control->width(), geometry.width());
        if (geometry.height() >= 0)
            QCOMPARE(control->height(), geometry.height());
        // This compares an empty caption, too: a control of a kind that Caption does not know must
        // be expected with "".
        QCOMPARE(Caption(control), caption);
        QCOMPARE(Items(control), items);
        // QFontInfo reports the font actually used, so both the size in pixels and the Tahoma
        // family must resolve, not merely be requested.
        if (fontPixels > 0) {
            const QFontInfo font(control->font());
            QCOMPARE(font.pixelSize(), fontPixels);
            QCOMPARE(font.family(), QStringLiteral("Tahoma"));
        }
    }

    // Lists are selection-only; those without an initial entry show their text
    // with no entry selected.
    void selectionLists_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("index");
        // The expected current index is 0 for a list showing its first entry, and -1 for one
        // showing its placeholder with nothing selected.
        QTest::newRow("SystemModeSel") << "SystemModeSel" << 0;
        QTest::newRow("TrigModeSel") << "TrigModeSel" << -1;
        QTest::newRow("TriggerEdgeSel") << "TriggerEdgeSel" << -1;
        QTest::newRow("GateModeSel") << "GateModeSel" << -1;
        QTest::newRow("GateLogicSel") << "GateLogicSel" << 0;
        QTest::newRow("ExternalInputClkSel") << "ExternalInputClkSel" << -1;
        QTest::newRow("ExternalInputClkOptionSel") << "ExternalInputClkOptionSel" << -1;
        QTest::newRow("ExternalOutputClkSel") << "ExternalOutputClkSel" << -1;
        // The same five lists exist on each of the eight channel pages, numbered 1 to 8 in their
        // names.
        for (int n = 1; n <= 8; ++n) {
            const QString digit = QString::number(n);
            QTest::newRow(qPrintable("ChOutputModeSel" + digit)) << "ChOutputModeSel" + digit << -1;
            QTest::newRow(qPrintable("ChModeSel" + digit)) << "ChModeSel" + digit << 0;
            QTest::newRow(qPrintable("ChSyncSourceSel" + digit)) << "ChSyncSourceSel" + digit << 0;
            QTest::newRow(qPrintable("ChPolaritySel" + digit)) << "ChPolaritySel" + digit << 0;
            QTest::newRow(qPrintable("ChGateModeSel" + digit)) << "ChGateModeSel" + digit << -1;
        }
    }

    // Each list must refuse typed text and start at the expected entry.
    void selectionLists()
    {
        QFETCH(QString, name);
        QFETCH(int, index);
        auto* combo = Find<QComboBox>(name);
        QVERIFY(combo != nullptr);
        // A non-editable combo box accepts only its listed entries.
        QVERIFY(!combo->isEditable());
        QCOMPARE(combo->currentIndex(), index);
    }

    // Design check states: both system check boxes are clear, every channel is enabled, and no
    // multiplexer item is ticked.
    void checkStatesAtDesign()
    {
        QVERIFY(!Find<QCheckBox>("AutoStartEnbl")->isChecked());
        QVERIFY(!Find<QCheckBox>("ShotCountEnbl")->isChecked());
        for (int n = 1; n <= 8; ++n) {
            // The channel lists are indexed 1 to 8, matching the digit in the control names; slot
            // 0 stays empty (see channelLists).
            QVERIFY(fForm->ChEnablebox[n]->isChecked());
            for (int i = 0; i < 8; ++i)
                QVERIFY(!fForm->MuxSelect[n]->Checked(i));
        }
    }

    // Checks the order, names and captions of both tab controls, then that pages can be hidden;
    // the hiding is why the window is marked changed.
    void pages()
    {
        fChanged = true;
        QTabWidget* system = fForm->SystemPageControl;
        QCOMPARE(system->count(), 2);
        QCOMPARE(system->widget(0)->objectName(), QStringLiteral("SystemPage"));
        QCOMPARE(system->tabText(0), QStringLiteral("System Options"));
        QCOMPARE(system->widget(1)->objectName(), QStringLiteral("AdditionalPage"));
        QCOMPARE(system->tabText(1), QStringLiteral("Additional Options"));
        QCOMPARE(system->currentIndex(), 0);

        QTabWidget* channels = fForm->ChPageControl;
        // One page per channel, A to H in that order.
        QCOMPARE(channels->count(), 8);
        const QStringList letters = {"A", "B", "C", "D", "E", "F", "G", "H"};
        for (int i = 0; i < 8; ++i) {
            QCOMPARE(channels->widget(i)->objectName(), "TabCh" + letters[i]);
            QCOMPARE(channels->tabText(i), "Ch " + letters[i]);
            QVERIFY(channels->isTabVisible(i));
        }
        QCOMPARE(channels->currentIndex(), 0);

        // Pages can be hidden and disabled, as the reading of a model does.
        channels->setTabVisible(6, false);
        // Index 6 is the seventh page, Ch G.
        QVERIFY(!channels->isTabVisible(6));
        // The Additional Options page is both hidden and disabled, as a model without those
        // options would need.
        system->setTabVisible(1, false);
        system->setTabEnabled(1, false);
        QVERIFY(!system->isTabVisible(1));
    }

    // Per-channel design values that are not the same on all eight pages.
    void channelDifferences_data()
    {
        QTest::addColumn<int>("channel");
        QTest::addColumn<int>("delayDecimals");
        QTest::addColumn<double>("widthValue");
        QTest::addColumn<double>("burstValue");
        QTest::addColumn<QChar>("burstSeparator");
        QTest::addColumn<double>("waitMax");
        QTest::addColumn<double>("waitValue");
        QTest::addColumn<bool>("dutyHintsShown");
        QTest::addColumn<int>("spinHeight");
        QTest::addColumn<bool>("pageEnabled");
        // F is the one row whose burst edit has no thousands separator; QChar() stands for none.
        const QChar comma(u',');
        // Channel A differs from B in two ways: its duty hints are not shown and its spin edits
        // are 25 pixels high instead of 24.
        QTest::newRow("A") << 1 << 12 << 1000.0 << 1e6 << comma << 1e6 << 1e6 << false << 25 << true;
        QTest::newRow("B") << 2 << 12 << 1000.0 << 1e6 << comma << 1e6 << 1e6 << true << 24 << true;
        QTest::newRow("C") << 3 << 12 << 2e-7 << 1.0 << comma << 1e6 << 1.0 << true << 24 << true;
        QTest::newRow("D") << 4 << 12 << 2e-7 << 1.0 << comma << 1e5 << 1.0 << true << 24 << true;
        QTest::newRow("E") << 5 << 9 << 2e-7 << 1.0 << comma << 1e5 << 1.0 << true << 24 << false;
        QTest::newRow("F") << 6 << 9 << 2e-7 << 1.0 << QChar() << 1e5 << 1.0 << true << 24 << true;
        QTest::newRow("G") << 7 << 9 << 2e-7 << 1.0 << comma << 1e5 << 1.0 << true << 24 << true;
        QTest::newRow("H") << 8 << 9 << 2e-7 << 1.0 << comma << 1e5 << 1.0 << true << 24 << true;
    }

    // Checks the spin edit design values of one channel page and whether its tab is enabled.
    void channelDifferences()
    {
        QFETCH(int, channel);
        QFETCH(int, delayDecimals);
        QFETCH(double, widthValue);
        QFETCH(double, burstValue);
        QFETCH(QChar, burstSeparator);
        QFETCH(double, waitMax);
        QFETCH(double, waitValue);
        QFETCH(bool, dutyHintsShown);
        QFETCH(int, spinHeight);
        QFETCH(bool, pageEnabled);

        TPlusSpinEdit* delay = fForm->ChDelayAdj[channel];
        // The delay edits show 12 decimals on channels A to D and 9 on E to H; designTexts shows
        // the resulting texts.
        QCOMPARE(delay->Decimals(), delayDecimals);
        QCOMPARE(delay->Increment(), 1e-8);
        QCOMPARE(delay->MinValue(), -1000.0);
        QCOMPARE(delay->MaxValue(), 1000.0);
        QCOMPARE(delay->Value(), 1000.0);
        // Delay edits on all eight channels group digits with a comma.
        QCOMPARE(delay->ThousandSeparator(), QChar(u','));

        TPlusSpinEdit* width = fForm->ChWidthAdj[channel];
        QCOMPARE(width->Decimals(), 9);
        QCOMPARE(width->MinValue(), 1e-8);
        QCOMPARE(width->MaxValue(), 1000.0);
        QCOMPARE(width->Value(), widthValue);

        TPlusSpinEdit* burst = fForm->ChBurstAdj[channel];
        QCOMPARE(burst->Value(), burstValue);
        // A null QChar expected here means this channel's burst edit has no separator.
        QCOMPARE(burst->ThousandSeparator(), burstSeparator);
        QCOMPARE(burst->MaxValue(), 1e6);

        TPlusSpinEdit* wait = fForm->ChWaitCountAdj[channel];
        QCOMPARE(wait->MinValue(), 0.0);
        QCOMPARE(wait->MaxValue(), waitMax);
        QCOMPARE(wait->Value(), waitValue);

        QCOMPARE(fForm->ChDutyOnGrp[channel]->toolTip().isEmpty(), !dutyHintsShown);
        QCOMPARE(fForm->ChDutyOffGrp[channel]->toolTip().isEmpty(), !dutyHintsShown);

        // These seven edits on the page share height, frame, font size and keyboard reach.
        for (TPlusSpinEdit* spin : {delay, width, burst, wait, fForm->ChAmplitudeAdj[channel],
                                    fForm->ChDutyOnAdj[channel], fForm->ChDutyOffAdj[channel]}) {
            QCOMPARE(spin->height(), spinHeight);
            QVERIFY(!spin->AutoSize());
            QCOMPARE(spin->BorderStyle(), TBorderStyle::bsNone);
            QCOMPARE(spin->font().pixelSize(), 15);
            // The mask accepts any policy that includes tab focus, for example Qt::StrongFocus.
            QCOMPARE(spin->focusPolicy() & Qt::TabFocus, Qt::TabFocus);
        }
        // Tab indices are 0-based while channels are numbered 1 to 8, hence the -1.
        QCOMPARE(fForm->ChPageControl->isTabEnabled(channel - 1), pageEnabled);
    }

    // What the operator reads before the generator has been read.
    void designTexts_data()
    {
        // Each row pairs a spin edit with the exact text it shows at design.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        // With 12 decimals the fraction is grouped in threes with the same separator, giving four
        // groups: "000,000,000,000".
        QTest::newRow("channel A delay") << "ChDelayAdj1"
                                         << "1,000.000,000,000,000";
        QTest::newRow("channel E delay") << "ChDelayAdj5"
                                         << "1,000.000,000,000";
        QTest::newRow("channel A width") << "ChWidthAdj1"
                                         << "1,000.000,000,000";
        QTest::newRow("channel C width") << "ChWidthAdj3"
                                         << "0.000,000,200";
        QTest::newRow("channel A amplitude") << "ChAmplitudeAdj1"
                                             << "5.00";
        QTest::newRow("channel A burst") << "ChBurstAdj1"
                                         << "1,000,000";
        QTest::newRow("channel A wait") << "ChWaitCountAdj1"
                                        << "1,000,000";
        QTest::newRow("channel D duty on") << "ChDutyOnAdj4"
                                           << "1,000,000";
        // With 9 decimals the same value 1000 shows three groups after the point.
        QTest::newRow("period") << "PeriodAdj"
                                << "1,000.000,000,000";
        // Counts have no decimals, so only the integer part is grouped.
        QTest::newRow("system burst count") << "SysBurstAdj"
                                            << "4,000,000,000";
        QTest::newRow("duty on counts") << "SysDutyOnAdj"
                                        << "4,000,000,000";
        QTest::newRow("duty off counts") << "SysDutyOffAdj"
                                         << "4,000,000,000";
        QTest::newRow("trigger threshold") << "TrigThresholdAdj"
                                           << "2.50";
        QTest::newRow("gate threshold") << "GateThresholdAdj"
                                        << "2.50";
        // This edit has no separator (see systemSpinDesign), so the text has no grouping.
        QTest::newRow("input clock rate") << "InputClockRateAdj"
                                          << "10";
        QTest::newRow("input clock level") << "InputClockLevelAdj"
                                           << "0.02";
    }

    // Compares the displayed text, not the value, so decimals and separators are both covered.
    void designTexts()
    {
        QFETCH(QString, name);
        QFETCH(QString, text);
        auto* spin = Find<TPlusSpinEdit>(name);
        QVERIFY(spin != nullptr);
        // A name missing from the window, or belonging to another class, fails the QVERIFY above
        // instead of crashing here.
        QCOMPARE(spin->Text(), text);
    }

    // Range, step, decimals and frame of the system page spin edits.
    void systemSpinDesign()
    {
        QCOMPARE(fForm->PeriodAdj->Decimals(), 9);
        QCOMPARE(fForm->PeriodAdj->MinValue(), 2e-7);
        QCOMPARE(fForm->PeriodAdj->MaxValue(), 1000.0);
        QCOMPARE(fForm->PeriodAdj->Increment(), 1e-8);
        QCOMPARE(fForm->SysBurstAdj->MinValue(), 1.0);
        QCOMPARE(fForm->SysBurstAdj->MaxValue(), 4e9);
        QCOMPARE(fForm->TrigThresholdAdj->MinValue(), 0.2);
        QCOMPARE(fForm->TrigThresholdAdj->MaxValue(), 15.0);
        QCOMPARE(fForm->TrigThresholdAdj->Increment(), 0.01);
        // The two input clock edits have a single-line border, unlike the frameless period edit
        // checked last.
        QCOMPARE(fForm->InputClockRateAdj->BorderStyle(), TBorderStyle::bsSingle);
        QCOMPARE(fForm->InputClockRateAdj->ThousandSeparator(), QChar());
        QCOMPARE(fForm->InputClockLevelAdj->BorderStyle(), TBorderStyle::bsSingle);
        QCOMPARE(fForm->InputClockLevelAdj->MinValue(), 0.02);
        QCOMPARE(fForm->InputClockLevelAdj->MaxValue(), 2.5);
        QCOMPARE(fForm->PeriodAdj->BorderStyle(), TBorderStyle::bsNone);
    }

    // Hovering shows a tooltip only where the hint is shown; a control without
    // a hint shows its group's.
    void tooltips_data()
    {
        // Rows expecting an empty tip must show nothing at all: neither the control nor any parent
        // may have a visible tooltip.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("tip");
        QTest::newRow("Run/Stop") << "RunStopbtn"
                                  << "Starts(arms) or stops(disarms) the system";
        QTest::newRow("period group") << "PeriodGrp"
                                      << "Sets system pulse period";
        QTest::newRow("period spin edit") << "PeriodAdj"
                                          << "Sets system pulse period";
        QTest::newRow("burst count") << "SysBurstAdj"
                                     << "Sets number of burst counts when in system burst mode";
        QTest::newRow("auto start") << "AutoStartEnbl"
                                    << "Sets system auto start (will start on power up)";
        QTest::newRow("on counts") << "SysDutyOnAdj"
                                   << "Sets number of on counts when in system duty cycle mode";
        QTest::newRow("off counts") << "OffCountGrp"
                                    << "Sets number of off counts when in system duty cycle mode";
        QTest::newRow("trigger threshold") << "TrigThresholdAdj"
                                           << "Sets input trigger/gate threshold level";
        QTest::newRow("gate threshold") << "GateThresholdGrp"
                                        << "Sets input gate threshold level";
        // Neither the list nor its group shows a tip, though such groups may keep a hint (see
        // hiddenHintsKept).
        QTest::newRow("pulse mode") << "SystemModeSel"
                                    << "";
        QTest::newRow("trigger mode") << "TrigModeSel"
                                      << "";
        QTest::newRow("shot counter") << "ShotCounterGrp"
                                      << "";
        QTest::newRow("shot counter enable") << "ShotCountEnbl"
                                             << "";
        QTest::newRow("channel enable") << "ChEnablebox3"
                                        << "Enables or disables channel C";
        QTest::newRow("delay group") << "ChDelayGrp3"
                                     << "Sets channel delay from selected sync source";
        QTest::newRow("delay spin edit") << "ChDelayAdj3"
                                         << "Sets channel delay from selected sync source";
        QTest::newRow("width") << "ChWidthAdj3"
                               << "Sets channel pulse width";
        QTest::newRow("amplitude") << "ChAmplitudeAdj3"
                                   << "Sets channel output amplitude";
        QTest::newRow("burst") << "ChBurstAdj3"
                               << "Sets channel burst count when in channel burst mode";
        QTest::newRow("wait") << "ChWaitCountAdj3"
                              << "Sets number of pulses to wait until outputs start";
        QTest::newRow("sync source group") << "ChSyncSourceGrp3"
                                           << "";
        QTest::newRow("sync source list") << "ChSyncSourceSel3"
                                          << "";
        QTest::newRow("channel mode group") << "ChModeGrp3"
                                            << "";
        QTest::newRow("channel mode list") << "ChModeSel3"
                                           << "";
        QTest::newRow("polarity group") << "PolarityGrp3"
                                        << "";
        QTest::newRow("polarity list") << "ChPolaritySel3"
                                       << "";
        QTest::newRow("output mode") << "ChOutputModeSel3"
                                     << "";
        QTest::newRow("multiplexer") << "MuxSelect3"
                                     << "";
        QTest::newRow("gate mode") << "ChGateModeSel3"
                                   << "";
        // Channel A's duty hints are not shown (dutyHintsShown is false for A in
        // channelDifferences), while channel B's are.
        QTest::newRow("duty on A") << "ChDutyOnAdj1"
                                   << "";
        QTest::newRow("duty off A") << "ChDutyOffGrp1"
                                    << "";
        // On B the same hint is shown, so hovering the spin edit yields its group's tip.
        QTest::newRow("duty on B") << "ChDutyOnAdj2"
                                   << "Sets channel number of on counts when in channel duty cycle mode";
        QTest::newRow("duty off C") << "ChDutyOffGrp3"
                                    << "Sets channel number of off counts when in channel duty cycle mode";
        QTest::newRow("send button") << "SendBtn"
                                     << "Send and receive commands directly to unit";
        QTest::newRow("send field") << "SendEdit"
                                    << "Send and receive commands directly to unit";
        QTest::newRow("serial label") << "SerialNumberlbl"
                                      << "Information about unit";
    }

    // Hovers one control and compares the tip it shows.
    void tooltips()
    {
        QFETCH(QString, name);
        QFETCH(QString, tip);
        // Any widget class will do, since tips are compared by text only.
        QWidget* control = Find(name);
        QVERIFY(control != nullptr);
        // The control must be on the page in front to be hovered.
        for (QWidget* w = control; w != nullptr; w = w->parentWidget())
            if (auto* pages =
                    qobject_cast<QTabWidget*>(w->parentWidget() ? w->parentWidget()->parentWidget() : nullptr))
                pages->setCurrentWidget(w);
        // A control on a page behind another tab is hidden and would receive no hover.
        QVERIFY(control->isVisible());
        // A scroll area's text lies in its viewport, which is the widget the mouse is actually
        // over.
        if (auto* area = qobject_cast<QAbstractScrollArea*>(control))
            control = area->viewport();
        QCOMPARE(HoverTip(control), tip);
    }

    // The echo has no hint, and must not show its group's: neither over the
    // text nor over its scroll bar.
    void responseListShowsNoTip()
    {
        // The viewport and the scroll bar are each probed, because both lie inside the group that
        // has a tip.
        QTextEdit* list = fForm->ResponseList;
        QCOMPARE(HoverTip(list->viewport()), QString());
        QCOMPARE(HoverTip(list->verticalScrollBar()), QString());
        // A tip is still found in the same group, so the empty results above come from the echo
        // itself and not from a broken hover.
        QCOMPARE(HoverTip(fForm->SendBtn), QStringLiteral("Send and receive commands directly to unit"));
    }

    // Hints that are not shown are kept with their control all the same.
    void hiddenHintsKept()
    {
        // The "Hint" property keeps the text even where hovering shows none, as the empty-tip rows
        // in tooltips_data require for these same controls.
        QCOMPARE(Find("ShotCounterGrp")->property("Hint").toString(), QStringLiteral("System shot counter"));
        QCOMPARE(Find("ChSyncSourceGrp5")->property("Hint").toString(), QStringLiteral("Channel sync source"));
        QCOMPARE(Find("ChModeGrp5")->property("Hint").toString(), QStringLiteral("Channel pulse mode"));
        QCOMPARE(Find("PolarityGrp5")->property("Hint").toString(), QStringLiteral("Channel output polarity"));
        QCOMPARE(Find("ChDutyOnGrp1")->property("Hint").toString(),
                 QStringLiteral("Sets channel number of on counts when in channel duty cycle mode"));
    }

    // Checks the banner picture and the pulse animation. The test starts the animation and shows
    // it, so the window is marked changed.
    void pictures()
    {
        fChanged = true;
        const QPixmap banner = fForm->BlueBanner->pixmap();
        // The banner is drawn unscaled at its own size, anchored top left in the label.
        QCOMPARE(banner.size(), QSize(524, 67));
        QVERIFY(!fForm->BlueBanner->hasScaledContents());
        QCOMPARE(fForm->BlueBanner->alignment(), Qt::AlignLeft | Qt::AlignTop);

        // The animation is a QMovie held by the label, not a static pixmap.
        QMovie* movie = fForm->PulseAnimate->movie();
        QVERIFY(movie != nullptr);
        QVERIFY(movie->isValid());
        QCOMPARE(movie->frameCount(), 9);
        // Speed is a percentage of the picture's own timing; 200 plays it twice as fast.
        QCOMPARE(movie->speed(), 200);
        QCOMPARE(movie->currentImage().size(), QSize(320, 240));
        // Frames are 320×240 but are scaled down into the 57×41 label.
        QVERIFY(fForm->PulseAnimate->hasScaledContents());
        // Hidden and still until the generator is seen running.
        QVERIFY(fForm->PulseAnimate->isHidden());
        QCOMPARE(movie->state(), QMovie::NotRunning);
        // The picture's own timing is 100 ms per frame.
        QImageReader reader(movie->fileName());
        // A separate reader walks the file's own frames, independent of the movie's playback
        // state.
        for (int frame = 0; frame < 9; ++frame) {
            QCOMPARE(reader.read().size(), QSize(320, 240));
            QCOMPARE(reader.nextImageDelay(), 100);
        }
        // Shown, it plays at double speed.
        fForm->PulseAnimate->show();
        // The label is shown first so that the frame being played is also painted.
        movie->start();
        // Waits until at least one frame has advanced, so the delay below belongs to a running
        // movie.
        QTRY_VERIFY_WITH_TIMEOUT(movie->currentFrameNumber() > 0, 5000);
        // 100 ms per frame at 200 percent speed gives 50 ms.
        QVERIFY(movie->nextFrameDelay() <= 50);
    }

    // One row per menu owner: the menu bar, then each menu, with its entries in order.
    void menu_data()
    {
        QTest::addColumn<QString>("menu");
        QTest::addColumn<QStringList>("entries"); // name=caption (without its menu letter), ">" marks a submenu
        // The menu bar's four entries all open submenus.
        QTest::newRow("MainMenu1") << "MainMenu1"
                                   << QStringList{">File1=File", ">Storage1=Storage", ">ools1=Tools", ">Help1=Help"};
        // Captions are given as read, without the ampersand.
        QTest::newRow("File1") << "File1"
                               << QStringList{"Exit1=Exit", "R1=Restart App",
                                              // our own entry after the designed ones
                                              "ChoosePort1=Choose Port\u2026"};
        QTest::newRow("Storage1") << "Storage1"
                                  << QStringList{">SaveToBin1=Save To Bin", ">RestoreFromBin1=Restore From Bin",
                                                 "SaveToFile1=Save Settings To File",
                                                 "RestoreSettingsFromFile1=Restore Settings From File",
                                                 // our own entries after the designed ones
                                                 "CompareWithFile1=Compare with File\u2026",
                                                 ">RecentSettingsFiles1=Recent Settings Files"};
        // Save1..Save12 and Restore1..Restore12 are captioned with their bin number alone; for bin
        // 3 the entries are "Save3=3" and "Restore3=3".
        QStringList save;
        // Restore lists the "Default 0" entry ahead of the twelve numbered bins.
        QStringList restore{"Default01=Default 0"};
        for (int bin = 1; bin <= 12; ++bin) {
            save << QStringLiteral("Save%1=%1").arg(bin);
            restore << QStringLiteral("Restore%1=%1").arg(bin);
        }
        // Both submenus are owned by their own named QMenu, found by name like any other widget.
        QTest::newRow("SaveToBin1") << "SaveToBin1" << save;
        QTest::newRow("RestoreFromBin1") << "RestoreFromBin1" << restore;
        // The Tools menu's object name is "ools1", used as it stands.
        QTest::newRow("ools1") << "ools1"
                               << QStringList{"Up1=Refresh", "CaptureScreenShot1=Capture Screen Shot",
                                              "EnableLoggingMenu=Logging Enabled",
                                              // our own entries after the designed ones
                                              "RunStop1=Run/Stop", "CommandTerminal1=Command Terminal",
                                              "TimingDiagram1=Timing Diagram", "NetworkAccess1=Network Access..."};
        // Help has two plain entries.
        QTest::newRow("Help1") << "Help1" << QStringList{"WebSite1=Web Site", "About1=About"};
    }

    // Rebuilds the owner's entries in the same name=caption form and compares them with the
    // expected list, order included.
    void menu()
    {
        QFETCH(QString, menu);
        QFETCH(QStringList, entries);
        QWidget* owner = Find(menu);
        QVERIFY(owner != nullptr);
        QStringList actual;
        // actions() gives entries in the order they were added, which is the order shown on
        // screen.
        for (QAction* action : owner->actions()) {
            // An entry that opens a submenu is written with the submenu's own name and title,
            // prefixed with ">".
            if (QMenu* sub = action->menu())
                actual << ">" + sub->objectName() + "=" + WithoutMenuLetter(sub->title());
            else
                actual << action->objectName() + "=" + WithoutMenuLetter(action->text());
        }
        // A missing, extra or reordered entry fails the whole list at once.
        QCOMPARE(actual, entries);
        // Runs on every row: the bar the window shows must be the one named MainMenu1.
        QCOMPARE(fForm->menuBar(), Find<QMenuBar>("MainMenu1"));
    }

    // Logging is a check-marked entry that starts clear.
    void loggingEntryIsCheckMarked()
    {
        QVERIFY(fForm->EnableLoggingMenu->isCheckable());
        QVERIFY(!fForm->EnableLoggingMenu->isChecked());
    }

    // Each menu entry is bound to the handler of its name: disconnecting that
    // exact binding succeeds.
    void menuHandlers()
    {
        // Disconnecting removes the bindings for good, so the next test needs a new window.
        fChanged = true;
        // Pairs an entry's object name with the member it must be bound to.
        struct Entry {
            const char* Name;
            Handler Slot;
        };
        // Submenu owners (File1, SaveToBin1 and the like) are absent because they open menus
        // instead of triggering handlers.
        const std::vector<Entry> entries = {
            {"Exit1", &TMainForm::Exit1Click},
            {"R1", &TMainForm::R1Click},
            {"Save1", &TMainForm::Save1Click},
            {"Save2", &TMainForm::Save2Click},
            {"Save3", &TMainForm::Save3Click},
            {"Save4", &TMainForm::Save4Click},
            {"Save5", &TMainForm::Save5Click},
            {"Save6", &TMainForm::Save6Click},
            {"Save7", &TMainForm::Save7Click},
            {"Save8", &TMainForm::Save8Click},
            {"Save9", &TMainForm::Save9Click},
            {"Save10", &TMainForm::Save10Click},
            {"Save11", &TMainForm::Save11Click},
            {"Save12", &TMainForm::Save12Click},
            {"Default01", &TMainForm::Default01Click},
            {"Restore1", &TMainForm::Restore1Click},
            {"Restore2", &TMainForm::Restore2Click},
            {"Restore3", &TMainForm::Restore3Click},
            {"Restore4", &TMainForm::Restore4Click},
            {"Restore5", &TMainForm::Restore5Click},
            {"Restore6", &TMainForm::Restore6Click},
            {"Restore7", &TMainForm::Restore7Click},
            {"Restore8", &TMainForm::Restore8Click},
            {"Restore9", &TMainForm::Restore9Click},
            {"Restore10", &TMainForm::Restore10Click},
            {"Restore11", &TMainForm::Restore11Click},
            {"Restore12", &TMainForm::Restore12Click},
            {"SaveToFile1", &TMainForm::SaveToFile1Click},
            {"RestoreSettingsFromFile1", &TMainForm::RestoreSettingsFromFile1Click},
            {"Up1", &TMainForm::Up1Click},
            {"CaptureScreenShot1", &TMainForm::CaptureScreenShot1Click},
            {"EnableLoggingMenu", &TMainForm::EnableLoggingMenuClick},
            {"WebSite1", &TMainForm::WebSite1Click},
            {"About1", &TMainForm::About1Click},
        };
        // A failure names the entry through the QVERIFY2 message.
        for (const Entry& entry : entries) {
            auto* action = Find<QAction>(QString::fromLatin1(entry.Name));
            QVERIFY2(action != nullptr, entry.Name);
            // The slot carries the handler's name, so it can be invoked by name.
            const QByteArray slot = QByteArray(entry.Name) + "Click()";
            // The slot is looked up by signature text, for example "Save7Click()" for Save7. It
            // must be declared as a slot, not merely as a member function.
            QVERIFY2(fForm->metaObject()->indexOfSlot(slot.constData()) >= 0, slot.constData());
            // disconnect returns true only when exactly this action→triggered→handler connection
            // exists, so a handler bound to the wrong entry fails here.
            QVERIFY2(QObject::disconnect(action, &QAction::triggered, fForm.get(), entry.Slot), entry.Name);
        }
    }

    // Spin edits raise their handler on change, check boxes on toggled, lists
    // on activated (an operator's choice only).
    void controlHandlers()
    {
        // Each check disconnects its binding, so the window is replaced for the next test.
        fChanged = true;
        // Each helper returns true only if the named control's given signal is bound to exactly
        // that handler on the form; disconnecting removes the binding at the same time.
        const auto spin = [this](const QString& Name, Handler Slot) {
            return QObject::disconnect(Find<TPlusSpinEdit>(Name), &TPlusSpinEdit::OnChange, fForm.get(), Slot);
        };
        const auto combo = [this](const QString& Name, Handler Slot) {
            // activated is emitted on an operator's choice only, not when a program sets the
            // index, so loading settings into a list does not call its handler.
            return QObject::disconnect(Find<QComboBox>(Name), &QComboBox::activated, fForm.get(), Slot);
        };
        const auto check = [this](const QString& Name, Handler Slot) {
            return QObject::disconnect(Find<QCheckBox>(Name), &QCheckBox::toggled, fForm.get(), Slot);
        };
        const auto click = [this](const QString& Name, Handler Slot) {
            return QObject::disconnect(Find<QPushButton>(Name), &QPushButton::clicked, fForm.get(), Slot);
        };
        // Buttons bind clicked. AutoStartEnbl and ShotCountEnbl bind toggled even though their
        // handlers are named ...Click.
        QVERIFY(click("RunStopbtn", &TMainForm::RunStopbtnClick));
        QVERIFY(combo("SystemModeSel", &TMainForm::SystemModeSelChange));
        QVERIFY(spin("PeriodAdj", &TMainForm::PeriodAdjChange));
        QVERIFY(spin("SysBurstAdj", &TMainForm::SysBurstAdjChange));
        QVERIFY(check("AutoStartEnbl", &TMainForm::AutoStartEnblClick));
        QVERIFY(spin("SysDutyOnAdj", &TMainForm::SysDutyOnAdjChange));
        QVERIFY(spin("SysDutyOffAdj", &TMainForm::SysDutyOffAdjChange));
        QVERIFY(combo("TrigModeSel", &TMainForm::TrigModeSelChange));
        QVERIFY(combo("TriggerEdgeSel", &TMainForm::TriggerEdgeSelClick));
        QVERIFY(spin("TrigThresholdAdj", &TMainForm::TrigThresholdAdjChange));
        QVERIFY(combo("GateModeSel", &TMainForm::GateModeSelChange));
        QVERIFY(combo("GateLogicSel", &TMainForm::GateLogicSelChange));
        QVERIFY(spin("GateThresholdAdj", &TMainForm::GateThresholdAdjChange));
        QVERIFY(check("ShotCountEnbl", &TMainForm::ShotCountEnblClick));
        QVERIFY(click("ClearShotCount", &TMainForm::ClearShotCountClick));
        QVERIFY(combo("ExternalInputClkSel", &TMainForm::ExternalInputClkSelChange));
        QVERIFY(combo("ExternalInputClkOptionSel", &TMainForm::ExternalInputClkOptionSelChange));
        QVERIFY(spin("InputClockRateAdj", &TMainForm::InputClockRateAdjChange));
        QVERIFY(spin("InputClockLevelAdj", &TMainForm::InputClockLevelAdjChange));
        QVERIFY(combo("ExternalOutputClkSel", &TMainForm::ExternalOutputClkSelChange));
        QVERIFY(click("SendBtn", &TMainForm::SendBtnClick));
        // The channel controls on all eight pages share one handler per kind rather than one per
        // page.
        for (int n = 1; n <= 8; ++n) {
            const QString d = QString::number(n);
            QVERIFY(check("ChEnablebox" + d, &TMainForm::SetChEnableState));
            QVERIFY(spin("ChDelayAdj" + d, &TMainForm::SetChannelDelay));
            QVERIFY(spin("ChWidthAdj" + d, &TMainForm::SetChannelWidth));
            QVERIFY(combo("ChOutputModeSel" + d, &TMainForm::SetChannelOuputMode));
            QVERIFY(spin("ChAmplitudeAdj" + d, &TMainForm::SetChAmplitude));
            QVERIFY(combo("ChModeSel" + d, &TMainForm::SetChannelMode));
            QVERIFY(spin("ChBurstAdj" + d, &TMainForm::SetChannelBurst));
            QVERIFY(spin("ChWaitCountAdj" + d, &TMainForm::SetChannelWaitCount));
            QVERIFY(combo("ChSyncSourceSel" + d, &TMainForm::SetChannelSyncSource));
            QVERIFY(combo("ChPolaritySel" + d, &TMainForm::SetChannelPolarity));
            QVERIFY(spin("ChDutyOnAdj" + d, &TMainForm::SetChannelDCOn));
            QVERIFY(spin("ChDutyOffAdj" + d, &TMainForm::SetChannelDCOff));
            QVERIFY(combo("ChGateModeSel" + d, &TMainForm::SetChannelGateMode));
            // The multiplexer binds its own OnClick signal, which multiplexerClicks shows only an
            // operator's click emits.
            QVERIFY(QObject::disconnect(fForm->MuxSelect[n], &TCheckListBox::OnClick, fForm.get(),
                                        &TMainForm::SetChannelMux));
        }
    }

    // An operator's click on a multiplexer item raises the click event; a
    // check mark set by program does not.
    void multiplexerClicks()
    {
        // Ticks an item and clicks another, so the window is marked changed.
        fChanged = true;
        // Page 1 is Ch B, whose multiplexer must be visible for a mouse click to reach it.
        fForm->ChPageControl->setCurrentIndex(1);
        TCheckListBox* mux = fForm->MuxSelect[2];
        QVERIFY(mux->isVisible());
        // Counts OnClick emissions from this point on.
        QSignalSpy clicks(mux, &TCheckListBox::OnClick);
        // Item 3 is "D". Setting its mark by program must leave the count at 0.
        mux->setChecked(3, true);
        QCOMPARE(clicks.count(), 0);
        QVERIFY(mux->Checked(3));
        // Four columns, filled top to bottom: "A" above "B", "C" right of "A".
        const QRect a = mux->visualItemRect(mux->item(0));
        const QRect b = mux->visualItemRect(mux->item(1));
        const QRect c = mux->visualItemRect(mux->item(2));
        const QRect h = mux->visualItemRect(mux->item(7));
        QCOMPARE(b.left(), a.left());
        QVERIFY(b.top() > a.top());
        QVERIFY(c.left() > a.left());
        QCOMPARE(c.top(), a.top());
        // All eight letters must fit inside the 125×36 list without scrolling.
        QVERIFY2(mux->viewport()->rect().contains(h), "the eighth item is in view");
        // The click lands on the centre of "C", item 2, which differs from the item ticked by
        // program above.
        QTest::mouseClick(mux->viewport(), Qt::LeftButton, {}, c.center());
        // Exactly one emission: the operator's click, and nothing from the program's tick.
        QCOMPARE(clicks.count(), 1);
    }

    // Checks the per-channel lists the form keeps: slot 0 is empty, and slot n holds the control
    // whose name ends in n.
    void channelLists()
    {
        // A generic lambda, so one checker serves lists of any control type.
        const auto check = [](const auto& List, const char* Stem) {
            // Nothing is stored at index 0, because channels are numbered 1 to 8.
            QVERIFY(List[0] == nullptr);
            for (int n = 1; n <= 8; ++n) {
                QVERIFY2(List[n] != nullptr, Stem);
                QCOMPARE(List[n]->objectName(), QString::fromLatin1(Stem) + QString::number(n));
            }
        };
        check(fForm->ChEnablebox, "ChEnablebox");
        check(fForm->ChDelayAdj, "ChDelayAdj");
        check(fForm->ChWidthAdj, "ChWidthAdj");
        check(fForm->ChModeSel, "ChModeSel");
        check(fForm->ChAmplitudeAdj, "ChAmplitudeAdj");
        check(fForm->ChOutputModeSel, "ChOutputModeSel");
        check(fForm->ChAmplitudeAdjGrp, "ChAmplitudeAdjGrp");
        check(fForm->ChBurstAdj, "ChBurstAdj");
        check(fForm->ChBurstCountGrp, "ChBurstCountGrp");
        check(fForm->ChWaitCountAdj, "ChWaitCountAdj");
        check(fForm->ChSyncSourceSel, "ChSyncSourceSel");
        check(fForm->ChPolaritySel, "ChPolaritySel");
        check(fForm->ChDutyOnAdj, "ChDutyOnAdj");
        check(fForm->ChDutyOnGrp, "ChDutyOnGrp");
        check(fForm->ChDutyOffAdj, "ChDutyOffAdj");
        check(fForm->ChDutyOffGrp, "ChDutyOffGrp");
        check(fForm->ChGateModeSel, "ChGateModeSel");
        check(fForm->MuxSelect, "MuxSelect");
        // Each entry is the control on its own channel's page.
        for (int n = 1; n <= 8; ++n)
            QVERIFY(fForm->ChPageControl->widget(n - 1)->isAncestorOf(fForm->ChDelayAdj[n]));
    }

    // After controls are removed, FillChannelLists must rebuild the lists with empty entries for
    // what is gone, leaving the neighbours in place.
    void missingControlLeavesEmptyEntry()
    {
        fChanged = true;
        // Deleting the widget leaves the list's pointer stale until FillChannelLists runs, so the
        // lists are refilled before any entry is read.
        delete fForm->ChBurstAdj[5];
        delete fForm->findChild<QGroupBox*>("ChDutyOffGrp7");
        // Rebuilds every channel list by looking the controls up again by name.
        fForm->FillChannelLists();
        // The missing channel 5 burst edit leaves an empty slot, while channels 4 and 6 keep
        // theirs.
        QVERIFY(fForm->ChBurstAdj[5] == nullptr);
        QVERIFY(fForm->ChBurstAdj[4] != nullptr);
        QVERIFY(fForm->ChBurstAdj[6] != nullptr);
        QVERIFY(fForm->ChDutyOffGrp[7] == nullptr);
        // The group's spin edit went with it.
        QVERIFY(fForm->ChDutyOffAdj[7] == nullptr);
        // Only channel 7's duty off edit is gone; channel 8 is unaffected.
        QVERIFY(fForm->ChDutyOffAdj[8] != nullptr);
    }

    // A control found under a channel list's name but of the wrong class must make
    // FillChannelLists throw std::logic_error naming it.
    void controlOfAnotherKindIsAnError()
    {
        fChanged = true;
        QWidget* group = fForm->ChDelayAdj[2]->parentWidget();
        delete fForm->ChDelayAdj[2];
        // A QLabel under the name "ChDelayAdj2" is found by name but is not a TPlusSpinEdit.
        auto* impostor = new QLabel(group);
        impostor->setObjectName(QStringLiteral("ChDelayAdj2"));
        // Reaching QFAIL means FillChannelLists returned normally, which counts as a failure.
        try {
            fForm->FillChannelLists();
            QFAIL("a label under a spin edit's name was accepted");
        } catch (const std::logic_error& error) {
            // The message must name the control, "ChDelayAdj2" in this case.
            QVERIFY(QString::fromUtf8(error.what()).contains(QStringLiteral("ChDelayAdj2")));
        }
    }

    // The message window is created along with the main window and kept hidden until it is needed.
    void messageFormExistsHidden()
    {
        QVERIFY(fForm->MessageForm != nullptr);
        QVERIFY(fForm->MessageForm->isHidden());
    }
};

// Creates the application object and runs the private slots in declaration order. The .moc include
// is needed because the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(MainWindowLayoutTest)
#include "MainWindowLayoutTest.moc"
