// What a screen reader hears from the real window against pulsegen-sim, on
// an accessibility bus: the whole-value entry's notes before the second
// Enter, its word when nothing changes, a spin edit's value in engineering
// form with its unit's name and its step (and the new step when the selected
// digit moves), the message window's start, progress and end, and the notes
// the caption gains. What is heard is taken from Qt's accessibility events as
// the bridge would pass them on, with the texts they carry at that moment: a
// changed description, and an announcement (an announcer's Alert), which is
// what Orca 43 speaks wherever the focus is.
// The entry's note is also held against the window's captions: it covers
// none, as the toolkit's own style measures a group's title.

#include "WindowRig.h"

#include "ui/SpinEditEntry.h"
#include "ui/TAnnouncer.h"
#include "ui/TMessageForm.h"
#include "ui/TPlusSpinEdit.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

namespace {

struct Heard {
    QAccessible::Event Type;
    QObject* Object;
    QString Name;
    QString Description;
    qint64 AtMs;
};

// Qt hands accessibility events to a plain function.
QList<Heard> HeardEvents;
QElapsedTimer Clock;

void Listen(QAccessibleEvent* Event)
{
    const QAccessible::Event type = Event->type();
    if (type != QAccessible::DescriptionChanged && type != QAccessible::Alert)
        return;
    QAccessibleInterface* iface = Event->accessibleInterface();
    HeardEvents.append({type, Event->object(), iface != nullptr ? iface->text(QAccessible::Name) : QString(),
                        iface != nullptr ? iface->text(QAccessible::Description) : QString(), Clock.elapsed()});
}

// The words announced (alerts of an announcer), in order.
QStringList Announced()
{
    QStringList words;
    for (const Heard& heard : HeardEvents) {
        if (heard.Type == QAccessible::Alert && qobject_cast<TAnnouncer*>(heard.Object) != nullptr)
            words << heard.Name;
    }
    return words;
}

// The descriptions `Object` was heard to change to.
QStringList DescriptionsOf(const QObject* Object)
{
    QStringList descriptions;
    for (const Heard& heard : HeardEvents) {
        if (heard.Type == QAccessible::DescriptionChanged && heard.Object == Object)
            descriptions << heard.Description;
    }
    return descriptions;
}

void ShowPageOf(TMainForm& Form, QWidget* Control)
{
    for (QTabWidget* pages : {Form.SystemPageControl, Form.ChPageControl}) {
        for (int i = 0; i < pages->count(); ++i) {
            if (pages->widget(i)->isAncestorOf(Control))
                pages->setCurrentIndex(i);
        }
    }
}

QRect Placed(const QWidget* Widget, const QWidget* Window)
{
    return QRect(Widget->mapTo(Window, QPoint(0, 0)), Widget->size());
}

// What the eye reads as a caption in `Window`, measured as the toolkit draws
// it: a group's title where its style puts the label, a label's or a check
// box's text, the tabs. `Except` and what lies in it do not count.
QList<QPair<QString, QRect>> Captions(const QWidget* Window, const QWidget* Except)
{
    QList<QPair<QString, QRect>> captions;
    const auto counts = [Except](const QWidget* w) {
        return w->isVisible() && !Except->isAncestorOf(w) && w != Except;
    };
    for (const QGroupBox* box : Window->findChildren<QGroupBox*>()) {
        if (!counts(box) || box->title().isEmpty())
            continue;
        QStyleOptionGroupBox option;
        option.initFrom(box);
        option.text = box->title();
        option.textAlignment = box->alignment();
        option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
        const QRect label = box->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, box);
        captions.append({box->title(), label.translated(box->mapTo(Window, QPoint(0, 0)))});
    }
    for (const QLabel* label : Window->findChildren<QLabel*>()) {
        if (counts(label) && !label->text().isEmpty())
            captions.append({label->text(), Placed(label, Window)});
    }
    for (const QCheckBox* box : Window->findChildren<QCheckBox*>()) {
        if (counts(box) && !box->text().isEmpty())
            captions.append({box->text(), Placed(box, Window)});
    }
    for (const QTabBar* tabs : Window->findChildren<QTabBar*>()) {
        if (counts(tabs))
            captions.append({QStringLiteral("tabs"), Placed(tabs, Window)});
    }
    return captions;
}

// A window that has read the simulator, shown and active.
bool ReadAndShow(WindowRig& Rig)
{
    if (!Rig.Start())
        return false;
    Rig.RunLaunchReading();
    Rig.Link().StopStatusTimer();
    Rig.Form.show();
    Rig.Form.activateWindow();
    return QTest::qWaitForWindowActive(&Rig.Form) && !Rig.Link().Flags.CommandsDisabled;
}

} // namespace

class SpeechTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<WindowRig> fRig;

    TMainForm& Form() { return fRig->Form; }

    // Channel B's delay at 12.5 µs, its arrows at 1 ns, with the focus.
    TPlusSpinEdit* DelayB()
    {
        TPlusSpinEdit* delay = Form().ChDelayAdj[2];
        ShowPageOf(Form(), delay);
        delay->setValue(0.0000125);
        delay->setIncrement(1e-9);
        fRig->Send();
        delay->setFocus(Qt::TabFocusReason);
        return delay;
    }

    SpinEditEntry* OpenEntry(TPlusSpinEdit* Spin)
    {
        QTest::keyClick(Spin, Qt::Key_F2);
        SpinEditEntry* entry = SpinEditEntry::OpenIn(&Form());
        return entry != nullptr && entry->Spin() == Spin ? entry : nullptr;
    }

private slots:
    void initTestCase()
    {
        QTRY_VERIFY2_WITH_TIMEOUT(QAccessible::isActive(),
                                  "Qt's accessibility bridge never became active: run under dbus-run-session with "
                                  "at-spi2-core installed and QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1",
                                  10000);
        Clock.start();
        fRig = std::make_unique<WindowRig>(QStringLiteral("M434"));
        QVERIFY(ReadAndShow(*fRig));
    }

    void init()
    {
        HeardEvents.clear();
        QAccessible::installUpdateHandler(Listen);
    }

    void cleanup()
    {
        QAccessible::installUpdateHandler(nullptr);
        if (SpinEditEntry* entry = SpinEditEntry::OpenIn(&Form()))
            QTest::keyClick(entry->Editor(), Qt::Key_Escape);
        fRig->Send();
    }

    void cleanupTestCase() { fRig.reset(); }

    // GIVEN channel B's delay WHEN the operator moves through it THEN the
    // screen reader hears the value as said aloud, with the step, and each
    // new step as the selected digit moves.
    void ValueIsSpokenWithItsUnitsNameAndTheStep()
    {
        TPlusSpinEdit* delay = DelayB();
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(delay);
        QCOMPARE(iface->text(QAccessible::Value), QStringLiteral("12.5 microseconds, step 1 nanosecond"));
        QCOMPARE(iface->valueInterface()->minimumStepSize().toDouble(), 1e-9);
        // The eye keeps the digit groups.
        QVERIFY2(delay->Text().contains(QLatin1Char(',')), qPrintable(delay->Text()));

        QTRY_VERIFY(delay->hasFocus());
        HeardEvents.clear();
        QTest::keyClick(delay, Qt::Key_Left);
        QCOMPARE(iface->valueInterface()->minimumStepSize().toDouble(), 1e-8);
        QCOMPARE(iface->text(QAccessible::Value), QStringLiteral("12.5 microseconds, step 10 nanoseconds"));
        QVERIFY2(!DescriptionsOf(delay).isEmpty() &&
                     DescriptionsOf(delay).last().startsWith(QLatin1String("Step 10 nanoseconds.")),
                 qPrintable(DescriptionsOf(delay).join(QLatin1Char('|'))));
        QCOMPARE(Announced(), QStringList{QStringLiteral("Step 10 nanoseconds.")});
        QTest::keyClick(delay, Qt::Key_Right);
        QVERIFY(DescriptionsOf(delay).last().startsWith(QLatin1String("Step 1 nanosecond.")));
        QCOMPARE(Announced().last(), QStringLiteral("Step 1 nanosecond."));

        // A step the program writes (ranges at a reading) is not announced.
        HeardEvents.clear();
        Form().ChWidthAdj[2]->setIncrement(1e-6);
        QCOMPARE(DescriptionsOf(Form().ChWidthAdj[2]), QStringList());
    }

    void EditorMessagesAreHeardBeforeTheSecondEnter_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("note");
        QTest::newRow("not a number") << QStringLiteral("abc")
                                      << QStringLiteral("Not a number. Type e.g. 12.5u or 1.5 ms.");
        QTest::newRow("above the maximum")
            << QStringLiteral("2000")
            << QStringLiteral("Above the maximum: 999.99999999975 s will be sent. Enter sends it, Escape leaves.");
    }

    void EditorMessagesAreHeardBeforeTheSecondEnter()
    {
        QFETCH(QString, typed);
        QFETCH(QString, note);
        TPlusSpinEdit* delay = DelayB();
        fRig->Mark();
        SpinEditEntry* entry = OpenEntry(delay);
        QVERIFY(entry != nullptr);
        QTest::keyClicks(entry->Editor(), typed);
        HeardEvents.clear();
        QTest::keyClick(entry->Editor(), Qt::Key_Return);

        QCOMPARE(entry->Note()->text(), note);
        QAccessibleInterface* editor = QAccessible::queryAccessibleInterface(entry->Editor());
        QCOMPARE(editor->text(QAccessible::Description), note);
        QCOMPARE(DescriptionsOf(entry->Editor()), QStringList{note});
        QCOMPARE(Announced(), QStringList{note});
        QCOMPARE(fRig->Send(), QStringList{});
    }

    // The entry holds the value in the form it reads, selected; Enter on
    // it sends nothing and the control says so.
    void TheValueHeldOpensSelectedAndClosesWithAWord()
    {
        TPlusSpinEdit* delay = DelayB();
        fRig->Mark();
        SpinEditEntry* entry = OpenEntry(delay);
        QVERIFY(entry != nullptr);
        QCOMPARE(entry->Editor()->text(), QStringLiteral("12.5 \u00B5s"));
        QCOMPARE(entry->Editor()->selectedText(), entry->Editor()->text());

        QTest::keyClick(entry->Editor(), Qt::Key_Return);
        QVERIFY(SpinEditEntry::OpenIn(&Form()) == nullptr);
        QCOMPARE(fRig->Send(), QStringList{});
        const QString word = QStringLiteral("Already 0.0000125 s (12.5 \u00B5s): nothing sent.");
        QVERIFY2(!DescriptionsOf(delay).isEmpty() && DescriptionsOf(delay).last().startsWith(word),
                 qPrintable(DescriptionsOf(delay).join(QLatin1Char('|'))));
        QVERIFY(Announced().contains(word));
        QTRY_VERIFY(delay->hasFocus());

        // Typed in another form, the same value is the same.
        entry = OpenEntry(delay);
        QVERIFY(entry != nullptr);
        QTest::keyClicks(entry->Editor(), QStringLiteral("0.0000125"));
        HeardEvents.clear();
        QTest::keyClick(entry->Editor(), Qt::Key_Return);
        QVERIFY(SpinEditEntry::OpenIn(&Form()) == nullptr);
        QCOMPARE(fRig->Send(), QStringList{});
        QVERIFY(!DescriptionsOf(delay).isEmpty() && DescriptionsOf(delay).last().startsWith(word));
    }

    // Every spin edit of channel B's page and of the two system pages: the
    // entry's note, with its longest text, covers no caption.
    void TheNoteCoversNoCaption()
    {
        QStringList covered;
        const auto pages = {std::pair{Form().ChPageControl, 1}, std::pair{Form().SystemPageControl, 0},
                            std::pair{Form().SystemPageControl, 1}};
        QStringList opened;
        for (const auto& [control, index] : pages) {
            control->setCurrentIndex(index);
            for (TPlusSpinEdit* spin : control->widget(index)->findChildren<TPlusSpinEdit*>()) {
                if (!spin->isVisible() || !spin->Enabled() || !spin->isEnabled())
                    continue;
                spin->setFocus(Qt::TabFocusReason);
                SpinEditEntry* entry = OpenEntry(spin);
                if (entry == nullptr) {
                    covered << spin->objectName() + QStringLiteral(": no entry");
                    continue;
                }
                opened << spin->objectName();
                QTest::keyClicks(entry->Editor(), QStringLiteral("1e9"));
                QTest::keyClick(entry->Editor(), Qt::Key_Return);
                const QRect note = Placed(entry->Note(), &Form());
                QVERIFY(Form().rect().contains(note));
                for (const auto& [text, rect] : Captions(&Form(), entry)) {
                    if (rect.intersects(note))
                        covered << spin->objectName() + QStringLiteral(" covers '") + text + QLatin1Char('\'');
                }
                QTest::keyClick(entry->Editor(), Qt::Key_Escape);
            }
        }
        // Of those the reading leaves enabled: delay, width and wait count
        // of channel B, the period at least.
        QVERIFY2(opened.size() >= 4, qPrintable(opened.join(QLatin1Char(' '))));
        QVERIFY2(covered.isEmpty(), qPrintable(covered.join(QLatin1Char('\n'))));
    }

    // A reading behind the message window (a comparison with a file): its
    // start, its progress at most every few seconds, and its end are heard;
    // the bar has a name.
    void AReadingsMessageWindowIsHeard()
    {
        // A generator that takes 60 ms a reply: the reading takes seconds,
        // longer than the interval between two announcements of progress.
        WindowRig rig(QStringLiteral("M424"), {QStringLiteral("--reply-delay"), QStringLiteral("60")});
        QVERIFY(rig.Start());
        rig.Form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&rig.Form));
        QTemporaryDir folder;
        const QString path = QDir(folder.path()).filePath(QStringLiteral("setup.txt"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(":PULS2:DEL 0.00002000000\r\n");
        file.close();
        QCOMPARE(rig.Form.MessageForm->ProgressBar->accessibleName(), QStringLiteral("Progress"));

        HeardEvents.clear();
        rig.Dialogs.AnswerFile(path);
        rig.Form.CompareWithFile1Click();
        const QStringList words = Announced();
        QVERIFY2(words.size() >= 3, qPrintable(words.join(QLatin1Char('|'))));
        QCOMPARE(words.first(), QStringLiteral("Loading. Please wait..."));
        QCOMPARE(words.last(), QStringLiteral("Done."));
        QStringList progress;
        qint64 last = -1;
        for (const Heard& heard : HeardEvents) {
            if (heard.Type != QAccessible::Alert || !heard.Name.contains(QLatin1String(" queries")))
                continue;
            progress << heard.Name;
            // No closer than the window's interval, bar the last, which ends it.
            if (last >= 0 && !heard.Name.startsWith(QLatin1String("127 of 127")))
                QVERIFY2(heard.AtMs - last >= TMessageForm::ProgressAnnounceMs - 50, qPrintable(heard.Name));
            last = heard.AtMs;
        }
        QVERIFY2(!progress.isEmpty(), qPrintable(words.join(QLatin1Char('|'))));
        QVERIFY2(progress.first().contains(QLatin1String("Escape cancels")), qPrintable(progress.first()));
    }

    // Notes that the caption gains are said once, each when it comes.
    void CaptionNotesAreHeard()
    {
        TMainFormLink& link = fRig->Link();
        link.SetCaptionNote(QStringLiteral("test silence"), QStringLiteral("no answer since 10:02:03"));
        QCOMPARE(Announced(), QStringList{QStringLiteral("no answer since 10:02:03")});
        link.SetCaptionNote(QStringLiteral("test waiting"), QStringLiteral("Save Settings To File waits"));
        QCOMPARE(Announced(), (QStringList{QStringLiteral("no answer since 10:02:03"),
                                           QStringLiteral("Save Settings To File waits")}));
        link.SetCaptionNote(QStringLiteral("test silence"), QString());
        link.SetCaptionNote(QStringLiteral("test waiting"), QString());
        QCOMPARE(Announced().size(), 2);
    }
};

QTEST_MAIN(SpeechTest)
#include "SpeechTest.moc"
