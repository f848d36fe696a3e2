// The timing diagram window on the real main window, created against
// pulsegen-sim under Xvfb: opened from the Tools menu, its rows after a
// reading of a two- and an eight-channel unit, a delay typed into the main
// window moving the pulses, a full reading drawn once, the pictures it saves,
// demonstration mode, and its size and place kept between runs.

#include "WindowRig.h"

#include "settings/Timeline.h"
#include "ui/TPlusSpinEdit.h"
#include "ui/TimingDiagram.h"
#include "ui/TimingDiagramView.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QMenu>
#include <QScreen>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

namespace {

// Builds the list of shown row names in display order, so tests can compare it as a whole and
// catch both missing rows and rows out of order.
QStringList RowNames(const TTimingDiagram& diagram)
{
    QStringList names;
    for (const TimelineRow* row : diagram.View->ShownRows())
        names.append(row->Name);
    return names;
}

// Searches only the rows the view currently shows and returns the first one with this kind and
// channel. A row that is hidden, for example a disabled channel while disabled rows are hidden,
// gives nullptr, so callers check for null before reading it.
const TimelineRow* FindRow(const TTimingDiagram& diagram, TimelineSignal kind, int channel)
{
    for (const TimelineRow* row : diagram.View->ShownRows())
        if (row->Kind == kind && row->Channel == channel)
            return row;
    return nullptr;
}

// The generator's state set through the panel's own queue before the reading.
void SendLines(WindowRig& rig, const QStringList& lines)
{
    // Mark is called before anything is queued, and Send is given the number of queued lines, so
    // that count must match the list passed in.
    rig.Mark();
    for (const QString& line : lines)
        rig.Form.QueuedCommandToPort(line);
    rig.Send(int(lines.size()));
}

// Triggers the menu action by its object name, as the menu would, and then looks for the diagram
// among the main window's children. It returns nullptr when the action is absent or no diagram was
// created.
TTimingDiagram* OpenFromMenu(TMainForm& form)
{
    auto* action = form.findChild<QAction*>(QStringLiteral("TimingDiagram1"));
    if (action == nullptr)
        return nullptr;
    action->trigger();
    return form.findChild<TTimingDiagram*>();
}

} // namespace

class TimingDiagramTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The window's size, place and choices go to a settings file of the test's own.
        QStandardPaths::setTestModeEnabled(true);
    }

    // Runs before every test and removes the TimingDiagram group, so a size, place or choice saved
    // by one test cannot change what the next one sees.
    void init()
    {
        QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("pulsepanel"),
                  QStringLiteral("pulsepanel"))
            .remove(QStringLiteral("TimingDiagram"));
    }

    void OpensFromTheLastToolsEntryOnce()
    {
        WindowRig rig(QStringLiteral("M424"));
        QVERIFY(rig.Start());
        auto* tools = rig.Form.findChild<QMenu*>(QStringLiteral("ools1"));
        QVERIFY(tools != nullptr);
        // Right before the Network Access entry, which came after it.
        QAction* last = tools->actions().at(tools->actions().size() - 2);
        QCOMPARE(last->objectName(), QStringLiteral("TimingDiagram1"));
        QCOMPARE(tools->actions().last()->objectName(), QStringLiteral("NetworkAccess1"));
        // The ampersands are removed first, so the check does not depend on where the mnemonic
        // marker sits.
        QCOMPARE(last->text().remove(QLatin1Char('&')), QStringLiteral("Timing Diagram"));
        QCOMPARE(last->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_T));

        // No diagram exists before the first use of the action; opening it is what creates it.
        QVERIFY(rig.Form.findChild<TTimingDiagram*>() == nullptr);
        TTimingDiagram* diagram = OpenFromMenu(rig.Form);
        QVERIFY(diagram != nullptr);
        QVERIFY(diagram->isVisible());
        QVERIFY(diagram->isWindow());
        QVERIFY(!diagram->isModal());
        // A second use brings the same window back.
        diagram->close();
        QCOMPARE(OpenFromMenu(rig.Form), diagram);
        QVERIFY(diagram->isVisible());
        QCOMPARE(rig.Form.findChildren<TTimingDiagram*>().size(), 1);
        // Ctrl+T in the main window does the same.
        diagram->close();
        // The shortcut is only delivered to the active window, so the main window is shown and
        // activated before the key is sent.
        rig.Form.show();
        rig.Form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&rig.Form));
        QTest::keyClick(&rig.Form, Qt::Key_T, Qt::ControlModifier);
        // The key event reaches the action through the event loop, so the test polls instead of
        // checking at once.
        QTRY_VERIFY(diagram->isVisible());
        QCOMPARE(rig.Form.findChildren<TTimingDiagram*>().size(), 1);
    }

    // For each model, the expected rows are T0 plus every channel, and outputs add one row per
    // channel. M422 gives 1+2=3 rows, or 5 with outputs; M428 gives 1+8=9, or 17 with outputs.
    void RowsFollowTheUnitAfterAReading_data()
    {
        QTest::addColumn<QString>("model");
        QTest::addColumn<QStringList>("enable");
        QTest::addColumn<QStringList>("greyed");  // every channel, disabled ones greyed
        QTest::addColumn<QStringList>("enabled"); // disabled ones hidden
        QTest::addColumn<int>("withOutputs");
        QTest::newRow("M422") << "M422" << QStringList{":PULS2:STAT 1"} << QStringList{"T0", "Ch A", "Ch B"}
                              << QStringList{"T0", "Ch B"} << 5;
        QTest::newRow("M428") << "M428" << QStringList{":PULS1:STAT 1", ":PULS3:STAT 1", ":PULS8:STAT 1"}
                              << QStringList{"T0", "Ch A", "Ch B", "Ch C", "Ch D", "Ch E", "Ch F", "Ch G", "Ch H"}
                              << QStringList{"T0", "Ch A", "Ch C", "Ch H"} << 17;
    }

    void RowsFollowTheUnitAfterAReading()
    {
        QFETCH(QString, model);
        QFETCH(QStringList, enable);
        QFETCH(QStringList, greyed);
        QFETCH(QStringList, enabled);
        QFETCH(int, withOutputs);
        WindowRig rig(model);
        QVERIFY(rig.Start());
        SendLines(rig, enable);
        rig.RunLaunchReading();
        TTimingDiagram* diagram = OpenFromMenu(rig.Form);
        QVERIFY(diagram != nullptr);

        QCOMPARE(RowNames(*diagram), greyed);
        // The box is clicked twice so the outputs check starts with disabled channels shown again.
        diagram->HideDisabledBox->click();
        QCOMPARE(RowNames(*diagram), enabled);
        diagram->HideDisabledBox->click();
        diagram->OutputsBox->click();
        QCOMPARE(RowNames(*diagram).size(), withOutputs);
        QVERIFY(RowNames(*diagram).contains(QStringLiteral("Out A")));
        // The simulator starts every channel with a 1 µs pulse at delay 0.
        const TimelineRow* first = FindRow(*diagram, TimelineSignal::Channel, 1);
        QVERIFY(first != nullptr);
        // qFuzzyCompare compares relatively, so it suits a value of 1e-6, but it could not be used
        // against a start of exactly zero.
        QVERIFY(qFuzzyCompare(first->Width, 0.000001));
    }

    // A delay typed into channel C moves channel C's pulse and that of D, synced to C.
    void FollowsADelayTypedIntoTheMainWindow()
    {
        WindowRig rig(QStringLiteral("M424"));
        QVERIFY(rig.Start());
        // These lines set a 10 µs period, enable C and D, sync D to C and give D a 0.5 µs delay.
        // D's pulse therefore starts 0.5 µs after C's.
        SendLines(rig, {":PULS0:PER 0.000010000", ":PULS3:STAT 1", ":PULS4:STAT 1", ":PULS4:SYNC CHC",
                        ":PULS4:DEL 0.00000050000"});
        rig.RunLaunchReading();
        TTimingDiagram* diagram = OpenFromMenu(rig.Form);
        QVERIFY(diagram != nullptr);
        // A missing row or an empty pulse list gives NaN, so the comparisons below fail instead of
        // reading past an empty vector.
        const auto startOf = [&](int channel) {
            const TimelineRow* row = FindRow(*diagram, TimelineSignal::Channel, channel);
            return row == nullptr || row->Active.empty() ? NAN : row->Active.front().Start;
        };
        // An exact compare is used here because C's delay is the simulator's starting value of 0.
        QCOMPARE(startOf(3), 0.0);
        QVERIFY(std::fabs(startOf(4) - 0.0000005) < 1e-12);

        // The spy exists before the change, so the refresh that the change causes cannot be
        // missed.
        QSignalSpy refreshed(diagram, &TTimingDiagram::Refreshed);
        rig.Mark();
        // Index 3 is channel C, the same one as PULS3. With C at 2 µs, D, synced to C with 0.5 µs,
        // must start at 2.5 µs.
        rig.Form.ChDelayAdj[3]->setValue(0.000002);
        QVERIFY(refreshed.wait(2000));
        QVERIFY(std::fabs(startOf(3) - 0.000002) < 1e-12);
        QVERIFY(std::fabs(startOf(4) - 0.0000025) < 1e-12);
        // The same line reached the generator.
        QVERIFY(rig.Send(1).contains(QStringLiteral(":PULS3:DEL 0.00000200000")));
    }

    void AFullReadingIsDrawnOnceNotPerValue()
    {
        WindowRig rig(QStringLiteral("M428"));
        QVERIFY(rig.Start());
        TTimingDiagram* diagram = OpenFromMenu(rig.Form);
        QVERIFY(diagram != nullptr);
        QCOMPARE(RowNames(*diagram).size(), 9); // before the first reading: eight channels
        QSignalSpy refreshed(diagram, &TTimingDiagram::Refreshed);
        // Only channel E (PULS5) is enabled, with a 3 µs delay, so the reading changes some values
        // and E's pulse is checked afterwards.
        SendLines(rig, {":PULS5:STAT 1", ":PULS5:DEL 0.00000300000"});
        rig.RunLaunchReading();
        QTRY_VERIFY_WITH_TIMEOUT(refreshed.size() >= 1, 3000);
        // Let any late timer fire, then count.
        QTest::qWait(300);
        // A reading sets many values, so one redraw per value would push the count well past
        // three. The message reports the count seen if the check fails.
        QVERIFY2(refreshed.size() <= 3, qPrintable(QString::number(refreshed.size())));
        const TimelineRow* e = FindRow(*diagram, TimelineSignal::Channel, 5);
        QVERIFY(e != nullptr && e->Enabled);
        QVERIFY(!e->Active.empty());
        QVERIFY(std::fabs(e->Active.front().Start - 0.000003) < 1e-12);
    }

    void SavesPngAndSvgPicturesThatHoldTheChannelNames()
    {
        WindowRig rig(QStringLiteral("M428"));
        QVERIFY(rig.Start());
        // Channels A and H are enabled, so names from both ends of the row list appear in the
        // pictures.
        SendLines(rig, {":PULS1:STAT 1", ":PULS8:STAT 1", ":PULS8:DEL 0.00000020000"});
        rig.RunLaunchReading();
        TTimingDiagram* diagram = OpenFromMenu(rig.Form);
        QVERIFY(diagram != nullptr);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());

        const QString png = dir.filePath(QStringLiteral("diagram.png"));
        // The answer is set before the action is triggered, so the save dialog that the action
        // opens receives this path.
        rig.Dialogs.AnswerFile(png);
        diagram->SavePictureAction->trigger();
        QImage image(png);
        QVERIFY(!image.isNull());
        QVERIFY(image.width() >= 900);
        // Nine rows of at least 40 pixels each, T0 and eight channels, set the lowest height the
        // picture may have.
        QVERIFY(image.height() >= 9 * 40);
        // Something besides the white background was drawn.
        QVERIFY(image.pixelColor(4, image.height() / 2) != QColor(Qt::white));

        // A name without a known suffix is saved as PNG.
        const QString bare = dir.filePath(QStringLiteral("plain"));
        rig.Dialogs.AnswerFile(bare);
        diagram->SavePictureAction->trigger();
        // The save logic adds ".png" itself when the name has no known suffix.
        QVERIFY(!QImage(bare + QStringLiteral(".png")).isNull());

        const QString svg = dir.filePath(QStringLiteral("diagram.svg"));
        rig.Dialogs.AnswerFile(svg);
        diagram->SavePictureAction->trigger();
        // The SVG is checked twice: once parsed by the renderer, and once read as text for the
        // channel names.
        QSvgRenderer renderer(svg);
        QVERIFY(renderer.isValid());
        QFile file(svg);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll());
        for (const char* name : {"T0", "Ch A", "Ch B", "Ch H"})
            QVERIFY2(text.contains(QString::fromLatin1(name)), name);
        // Three file dialogs and no error box.
        const QString fileDialog = QStringLiteral("Save Picture|PNG picture (*.png);;SVG drawing (*.svg)");
        // Each dialog is recorded as its title and filter joined by "|", and all three saves used
        // the same dialog.
        QCOMPARE(rig.Dialogs.Texts(), QStringList(3, fileDialog));

        // A folder that does not exist: a clear message, nothing lost.
        const QString nowhere = dir.filePath(QStringLiteral("missing/diagram.png"));
        rig.Dialogs.AnswerFile(nowhere);
        diagram->SavePictureAction->trigger();
        // Five entries: the three earlier file dialogs, this save's file dialog, and the error
        // box.
        QCOMPARE(rig.Dialogs.Texts().size(), 5);
        QCOMPARE(rig.Dialogs.Texts().last(),
                 QStringLiteral("The picture could not be written to ") + nowhere + QStringLiteral("."));
        // A failed write leaves the window open, so the operator can choose another path.
        QVERIFY(diagram->isVisible());
    }

    void CopiesThePictureToTheClipboard()
    {
        WindowRig rig(QStringLiteral("M422"));
        QVERIFY(rig.Start());
        TTimingDiagram* diagram = OpenFromMenu(rig.Form);
        QVERIFY(diagram != nullptr);
        diagram->CopyAction->trigger();
        const QImage copied = QGuiApplication::clipboard()->image();
        QVERIFY(!copied.isNull());
        // The copied image is expected to be the same size as the picture the diagram renders.
        QCOMPARE(copied.size(), diagram->Picture().size());
    }

    void WorksInDemonstrationMode()
    {
        // The services are assembled by hand instead of through WindowRig, so that "-demo" reaches
        // the main window as a command-line argument.
        platform::ScriptedDialogs dialogs;
        const QStringList arguments{QStringLiteral("pulsepanel"), QStringLiteral("-demo")};
        platform::SwitchKeyboardState keyboard(arguments, nullptr);
        TRigApplicationControl app;
        platform::PortDirectory ports{QString()};
        TStartupServices services;
        services.Dialogs = &dialogs;
        services.Keyboard = &keyboard;
        services.App = &app;
        services.Ports = &ports;
        services.Arguments = arguments;
        TMainForm form;
        QVERIFY(form.FormCreate(services));
        QVERIFY(form.Link->Flags.DemoMode);
        form.Link->LaunchTimer.stop();
        TTimingDiagram* diagram = OpenFromMenu(form);
        QVERIFY(diagram != nullptr);
        // Even in demonstration mode, with no reading done, the rows are T0 and eight channels.
        QCOMPARE(RowNames(*diagram).size(), 9);
        QSignalSpy refreshed(diagram, &TTimingDiagram::Refreshed);
        // The box's state goes to the cache through its handler whichever way it was.
        form.ChEnablebox[2]->setChecked(!form.ChEnablebox[2]->isChecked());
        form.ChEnablebox[2]->setChecked(true);
        // Width 0.1 µs for channel B; the wait below needs at least one refresh after these
        // changes.
        form.ChWidthAdj[2]->setValue(0.0000001);
        QVERIFY(refreshed.wait(2000));
        const TimelineRow* b = FindRow(*diagram, TimelineSignal::Channel, 2);
        QVERIFY(b != nullptr && b->Enabled);
        QVERIFY(!diagram->Picture().isNull());
    }

    void KeepsItsSizePlaceAndChoices()
    {
        WindowRig rig(QStringLiteral("M424"));
        QVERIFY(rig.Start());
        TTimingDiagram* diagram = OpenFromMenu(rig.Form);
        QVERIFY(diagram != nullptr);
        diagram->resize(777, 555);
        // OutputsBox is set without a click; the check after reopening shows whether this state
        // was kept.
        diagram->OutputsBox->setChecked(true);
        diagram->PeriodsSel->setCurrentIndex(diagram->PeriodsSel->findText(QStringLiteral("10")));
        // setCurrentIndex does not emit activated, which Qt only emits for user choices, so the
        // signal is emitted by hand to run the diagram's handler.
        emit diagram->PeriodsSel->activated(diagram->PeriodsSel->currentIndex());
        QCOMPARE(diagram->View->Periods(), 10);
        diagram->close();
        // Deleting the window makes the next open build a fresh one, which can only get its size
        // and choices from stored settings.
        delete diagram;

        TTimingDiagram* again = OpenFromMenu(rig.Form);
        QVERIFY(again != nullptr);
        QCOMPARE(again->size(), QSize(777, 555));
        QVERIFY(again->OutputsBox->isChecked());
        QCOMPARE(again->View->Periods(), 10);
    }

    void OpensBesideTheMainWindowInsideTheScreen_data()
    {
        // An extraWidth of -10 leaves the diagram narrower than the room, 40 makes it too wide for
        // either side, and 4000 makes it wider than the screen, which is expected to be cut to
        // fit.
        QTest::addColumn<QString>("mainAt"); // where the main window stands
        QTest::addColumn<int>("extraWidth"); // the diagram's width against the room beside it
        QTest::addColumn<QString>("side");
        QTest::newRow("main at the left edge: right") << "left" << -10 << "right";
        QTest::newRow("main at the right edge: left") << "right" << -10 << "left";
        QTest::newRow("main in the middle, too wide for either side") << "middle" << 40 << "overlap";
        QTest::newRow("wider than the screen: cut to it") << "middle" << 4000 << "overlap";
    }

    // The diagram opens beside the main window where there is room, on the
    // other side where there is not, and otherwise over it, but never partly
    // off the screen's available area.
    void OpensBesideTheMainWindowInsideTheScreen()
    {
        QFETCH(QString, mainAt);
        QFETCH(int, extraWidth);
        QFETCH(QString, side);
        WindowRig rig(QStringLiteral("M424"));
        QVERIFY(rig.Start());
        rig.Form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&rig.Form));
        // The available geometry leaves out desktop panels, and this is the area the diagram must
        // stay inside.
        const QRect area = rig.Form.screen()->availableGeometry();
        const QSize mainSize = rig.Form.frameGeometry().size();
        QVERIFY(mainSize.width() < area.width());
        const int top = area.top() + 30;
        if (mainAt == QStringLiteral("left"))
            rig.Form.move(area.left(), top);
        else if (mainAt == QStringLiteral("right"))
            rig.Form.move(area.left() + area.width() - mainSize.width(), top);
        else
            rig.Form.move(area.left() + (area.width() - mainSize.width()) / 2, top);
        // The window system applies the move asynchronously, so the test waits until the new top
        // is reported.
        QTRY_COMPARE(rig.Form.frameGeometry().top(), top);
        const QRect main = rig.Form.frameGeometry();
        // The room on the side the main window leaves free (at an edge), or
        // on each side (in the middle).
        const int room = mainAt == QStringLiteral("middle") ? (area.width() - mainSize.width()) / 2
                                                            : area.width() - mainSize.width() - 12;

        TTimingDiagram* diagram = OpenFromMenu(rig.Form);
        QVERIFY(diagram != nullptr);
        diagram->close();
        // The size is set while the window is hidden, so placement happens on the following open,
        // with this width.
        diagram->resize(room + extraWidth, 300);
        QCOMPARE(OpenFromMenu(rig.Form), diagram);
        QVERIFY(QTest::qWaitForWindowExposed(diagram));
        const QRect placed = diagram->frameGeometry();
        QVERIFY2(area.contains(placed), qPrintable(QStringLiteral("%1,%2 %3x%4 outside the screen")
                                                       .arg(placed.x())
                                                       .arg(placed.y())
                                                       .arg(placed.width())
                                                       .arg(placed.height())));
        QCOMPARE(placed.top(), top);
        if (side == QStringLiteral("right"))
            QCOMPARE(placed.left(), main.right() + 1 + 12);
        else if (side == QStringLiteral("left"))
            QCOMPARE(placed.right(), main.left() - 1 - 12);
        else
            QVERIFY(placed.intersects(main));
    }

    void ZoomPanAndFitKeepTheViewSensible()
    {
        WindowRig rig(QStringLiteral("M424"));
        QVERIFY(rig.Start());
        SendLines(rig, {":PULS0:PER 0.000010000", ":PULS1:STAT 1"});
        rig.RunLaunchReading();
        TTimingDiagram* diagram = OpenFromMenu(rig.Form);
        QVERIFY(diagram != nullptr);
        QVERIFY(QTest::qWaitForWindowExposed(diagram));
        TTimingView* view = diagram->View;
        const double span = view->ViewEnd() - view->ViewStart();
        // With a 10 µs period, the fitted span is a little more than one period.
        QVERIFY(span > 0.00001 && span < 0.000012); // one period and a margin

        QTest::keyClick(diagram, Qt::Key_Plus, Qt::ControlModifier);
        // Each Ctrl++ divides the shown span by 1.5; the tolerance is relative to the span.
        QVERIFY(std::fabs((view->ViewEnd() - view->ViewStart()) - span / 1.5) < span * 1e-9);
        const double before = view->ViewStart();
        // The drag starts 100 pixels right of the centre and moves 100 pixels left, which must
        // move the view's start later in time.
        const QPoint middle(view->width() / 2 + 100, 60);
        QTest::mousePress(view, Qt::LeftButton, {}, middle);
        QTest::mouseMove(view, middle + QPoint(-100, 0));
        QTest::mouseRelease(view, Qt::LeftButton, {}, middle + QPoint(-100, 0));
        QVERIFY(view->ViewStart() > before);
        QVERIFY(!view->CursorText().isEmpty());
        // After the mouse has moved over the view, the cursor readout must hold a time.
        QVERIFY(view->CursorText().startsWith(QStringLiteral("t = ")));

        QTest::keyClick(diagram, Qt::Key_0, Qt::ControlModifier);
        // Ctrl+0 fits the view again, giving back the span it had on opening.
        QVERIFY(std::fabs((view->ViewEnd() - view->ViewStart()) - span) < span * 1e-9);
        // Zooming far in and out stops at its limits instead of breaking the axis.
        for (int i = 0; i < 200; ++i)
            view->ZoomBy(10);
        QVERIFY(view->ViewEnd() > view->ViewStart());
        for (int i = 0; i < 200; ++i)
            view->ZoomBy(0.1);
        // The upper limit on the span is checked with a 0.01% tolerance.
        QVERIFY(view->ViewEnd() - view->ViewStart() <= 1e7 * 1.0001);
        QVERIFY(!diagram->Picture().isNull());
    }

    // Escape closes the diagram wherever its focus is, and so does its Close
    // button: the window is no dialog, so nothing gives it either for free.
    void EscapeAndItsCloseButtonCloseIt()
    {
        WindowRig rig(QStringLiteral("M424"));
        QVERIFY(rig.Start());
        rig.Form.show();
        TTimingDiagram* diagram = OpenFromMenu(rig.Form);
        QVERIFY(diagram != nullptr);
        QVERIFY(QTest::qWaitForWindowActive(diagram));
        // A combo box and a check box each take keys of their own, so Escape is tried with focus
        // on each in turn.
        for (QWidget* focus :
             {static_cast<QWidget*>(diagram->PeriodsSel), static_cast<QWidget*>(diagram->OutputsBox)}) {
            focus->setFocus(Qt::TabFocusReason);
            // Focus changes through the window system, so the test polls until this widget has it.
            QTRY_COMPARE(QApplication::focusWidget(), focus);
            QTest::keyClick(focus, Qt::Key_Escape);
            QTRY_VERIFY2(!diagram->isVisible(), qPrintable(focus->objectName()));
            // The window is reopened so the next loop pass and the button check start from a
            // shown, active window.
            QCOMPARE(OpenFromMenu(rig.Form), diagram);
            QVERIFY(QTest::qWaitForWindowActive(diagram));
        }

        QAbstractButton* close = nullptr;
        // The Close button is found by its text with the mnemonic removed; if several buttons
        // match, the last one wins.
        for (QAbstractButton* button : diagram->findChildren<QAbstractButton*>()) {
            if (button->text().remove(QLatin1Char('&')) == QLatin1String("Close"))
                close = button;
        }
        QVERIFY(close != nullptr);
        QVERIFY(close->isVisible());
        close->click();
        // Clicking hides the window at once, so no polling is needed here.
        QVERIFY(!diagram->isVisible());
    }

    void HelpStatesEveryReading()
    {
        WindowRig rig(QStringLiteral("M422"));
        QVERIFY(rig.Start());
        TTimingDiagram* diagram = OpenFromMenu(rig.Form);
        QVERIFY(diagram != nullptr);
        diagram->HelpAction->trigger();
        // Help appears as a single dialog, and its text is checked for each reading's label.
        QCOMPARE(rig.Dialogs.Texts().size(), 1);
        const QString help = rig.Dialogs.Texts().first();
        QVERIFY(help.contains(QStringLiteral("Channel Burst: ")));
        QVERIFY(help.contains(QStringLiteral("System Duty Cycle: ")));
        QVERIFY(help.contains(QStringLiteral("Multiplexer: ")));
    }
};

QTEST_MAIN(TimingDiagramTest)
#include "TimingDiagramTest.moc"
