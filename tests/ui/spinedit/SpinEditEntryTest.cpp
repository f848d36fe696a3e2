// A whole value typed at once into the real window's spin edits, against
// pulsegen-sim: F2 or Enter opens the entry over the control, Enter sends
// exactly the line that typing the digits one by one ends with, Escape leaves
// everything as it was, and values beyond a limit or between steps are named
// before a second Enter sends them.

#include "WindowRig.h"

#include "ui/SpinEditEntry.h"
#include "ui/TPlusSpinEdit.h"

#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <QWhatsThis>

#include <memory>

namespace {

// Brings the page that holds `control` to the front, so that it is shown.
void ShowPageOf(TMainForm& form, QWidget* control)
{
    for (QTabWidget* pages : {form.SystemPageControl, form.ChPageControl}) {
        for (int i = 0; i < pages->count(); ++i) {
            if (pages->widget(i)->isAncestorOf(control))
                pages->setCurrentIndex(i);
        }
    }
}

} // namespace

class SpinEditEntryTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<WindowRig> fRig;

    TMainForm& Form() { return fRig->Form; }

    // Where a widget lies in the window.
    QRect Placed(const QWidget* w) { return QRect(w->mapTo(&Form(), QPoint(0, 0)), w->size()); }

    TPlusSpinEdit* Spin(const QString& name)
    {
        auto* spin = Form().findChild<TPlusSpinEdit*>(name);
        if (spin != nullptr) {
            ShowPageOf(Form(), spin);
            spin->setFocus(Qt::OtherFocusReason);
        }
        return spin;
    }

    // The entry opened on `spin` with `key`, or nullptr.
    SpinEditEntry* OpenWith(TPlusSpinEdit* spin, Qt::Key key)
    {
        QTest::keyClick(spin, key);
        SpinEditEntry* entry = SpinEditEntry::OpenIn(&Form());
        return entry != nullptr && entry->Spin() == spin ? entry : nullptr;
    }

    // The operator's digit-wise way to the same value: the selection moved
    // with Left and Right to `exponent`, then the digits typed; the line the
    // last change sent.
    QString DigitwiseLastLine(TPlusSpinEdit* spin, double start, int exponent, const QString& digits)
    {
        spin->SetValue(start);
        for (int guard = 0; guard < 40 && spin->IncExponent() < exponent; ++guard)
            QTest::keyClick(spin, Qt::Key_Left);
        for (int guard = 0; guard < 40 && spin->IncExponent() > exponent; ++guard)
            QTest::keyClick(spin, Qt::Key_Right);
        if (spin->IncExponent() != exponent)
            return QStringLiteral("selection did not reach %1").arg(exponent);
        fRig->Mark();
        QTest::keyClicks(spin, digits);
        const QStringList lines = fRig->Send(1);
        return lines.isEmpty() ? QStringLiteral("nothing sent") : lines.last();
    }

private slots:
    void initTestCase()
    {
        // A decimal comma anywhere in the program would show on the wire.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        fRig = std::make_unique<WindowRig>(QStringLiteral("M424"));
        QVERIFY(fRig->Start());
        fRig->UseFamily();
        Form().SetResolutionRanges();
        // Burst mode opens the burst count, a triggered mode the threshold,
        // as the operator would choose them.
        for (auto [list, entry] : {std::pair{Form().SystemModeSel, QStringLiteral("Burst")},
                                   std::pair{Form().TrigModeSel, QStringLiteral("Triggered")}}) {
            const int index = list->findText(entry);
            QVERIFY(index >= 0);
            list->setCurrentIndex(index);
            emit list->activated(index);
        }
        fRig->Send();
        QVERIFY(Form().SysBurstAdj->Enabled() && Form().SysBurstAdj->isEnabled());
        QVERIFY(Form().TrigThresholdAdj->Enabled() && Form().TrigThresholdAdj->isEnabled());
        Form().show();
        Form().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&Form()));
    }

    void cleanupTestCase() { fRig.reset(); }

    void cleanup()
    {
        if (SpinEditEntry* entry = SpinEditEntry::OpenIn(&Form()))
            QTest::keyClick(entry->Editor(), Qt::Key_Escape);
        fRig->Send();
    }

    void ExactValueSendsTheDigitwiseLineOnce_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("line");
        QTest::addColumn<double>("start");
        QTest::addColumn<int>("exponent");
        QTest::addColumn<QString>("digits");
        const auto row = [](const char* name, const char* control, Qt::Key key, const QString& typed, const char* line,
                            double start, int exponent, const char* digits) {
            QTest::newRow(name) << QString::fromLatin1(control) << int(key) << typed << QString::fromLatin1(line)
                                << start << exponent << QString::fromLatin1(digits);
        };
        row("delay 12.5u", "ChDelayAdj1", Qt::Key_F2, QStringLiteral("12.5u"), ":PULS1:DEL 0.00001250000", 0, -5,
            "125");
        row("width 12.5 micro-s by Enter", "ChWidthAdj1", Qt::Key_Return, QStringLiteral("12.5 \u00B5s"),
            ":PULS1:WIDT 0.00001250000", 0.00001, -6, "25");
        row("period 1.5 ms", "PeriodAdj", Qt::Key_F2, QStringLiteral("1.5 ms"), ":PULS0:PER 0.001500000", 0.001, -4,
            "5");
        row("burst 2 k by keypad Enter", "SysBurstAdj", Qt::Key_Enter, QStringLiteral("2 k"), ":PULS0:BCO 2000", 1000,
            3, "2");
        row("threshold 500m", "TrigThresholdAdj", Qt::Key_F2, QStringLiteral("500m"), ":PULS0:TRIG:LEV 0.50", 0.2, -1,
            "50");
    }

    void ExactValueSendsTheDigitwiseLineOnce()
    {
        QFETCH(QString, control);
        QFETCH(int, key);
        QFETCH(QString, typed);
        QFETCH(QString, line);
        QFETCH(double, start);
        QFETCH(int, exponent);
        QFETCH(QString, digits);
        TPlusSpinEdit* spin = Spin(control);
        QVERIFY(spin != nullptr);

        // GIVEN the line the digit-wise way ends with
        QCOMPARE(DigitwiseLastLine(spin, start, exponent, digits), line);
        const double digitwiseValue = spin->Value();

        // WHEN the same value is typed whole
        spin->SetValue(start);
        const int selected = spin->IncExponent();
        fRig->Mark();
        SpinEditEntry* entry = OpenWith(spin, Qt::Key(key));
        QVERIFY(entry != nullptr);
        QVERIFY(entry->Editor()->hasFocus());
        QCOMPARE(Placed(entry->Editor()), Placed(spin)); // over the control, at its size
        QTest::keyClicks(entry->Editor(), typed);
        QTest::keyClick(entry->Editor(), Qt::Key_Return);

        // THEN exactly that line went out, once, and the control shows it
        QCOMPARE(fRig->Send(1), QStringList{line});
        QCOMPARE(spin->Value(), digitwiseValue);
        QCOMPARE(spin->IncExponent(), selected);
        QVERIFY(SpinEditEntry::OpenIn(&Form()) == nullptr);
        QTRY_VERIFY(spin->hasFocus());
    }

    void EscapeLeavesEverythingAsItWas()
    {
        TPlusSpinEdit* spin = Spin(QStringLiteral("ChDelayAdj1"));
        QVERIFY(spin != nullptr);
        spin->SetValue(0.000003);
        const int selected = spin->IncExponent();
        const QString text = spin->Text();
        fRig->Mark();
        SpinEditEntry* entry = OpenWith(spin, Qt::Key_F2);
        QVERIFY(entry != nullptr);
        QTest::keyClicks(entry->Editor(), QStringLiteral("12.5u"));
        QTest::keyClick(entry->Editor(), Qt::Key_Escape);

        QVERIFY(SpinEditEntry::OpenIn(&Form()) == nullptr);
        QCOMPARE(fRig->Send(), QStringList{});
        QCOMPARE(spin->Value(), 0.000003);
        QCOMPARE(spin->IncExponent(), selected);
        QCOMPARE(spin->Text(), text);
        QTRY_VERIFY(spin->hasFocus());
    }

    void RefusalKeepsTheTextAndSendsNothing_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("note");
        QTest::newRow("malformed exponent") << QStringLiteral("ChDelayAdj1") << QStringLiteral("3.5e")
                                            << QStringLiteral("Not a number. Type e.g. 12.5u or 1.5 ms.");
        QTest::newRow("volts into seconds") << QStringLiteral("ChDelayAdj1") << QStringLiteral("5 V")
                                            << QStringLiteral("Wrong unit \"V\": this field holds s.");
        QTest::newRow("fraction of a count")
            << QStringLiteral("SysBurstAdj") << QStringLiteral("2.5") << QStringLiteral("A count is a whole number.");
        QTest::newRow("unknown unit") << QStringLiteral("ChDelayAdj1") << QStringLiteral("5 xyz")
                                      << QStringLiteral("Unknown unit \"xyz\": this field holds s.");
        QTest::newRow("nothing typed") << QStringLiteral("ChDelayAdj1") << QString()
                                       << QStringLiteral("Nothing typed. Type a value, or Escape to leave.");
    }

    void RefusalKeepsTheTextAndSendsNothing()
    {
        QFETCH(QString, control);
        QFETCH(QString, typed);
        QFETCH(QString, note);
        TPlusSpinEdit* spin = Spin(control);
        QVERIFY(spin != nullptr);
        const double value = spin->Value();
        fRig->Mark();
        SpinEditEntry* entry = OpenWith(spin, Qt::Key_F2);
        QVERIFY(entry != nullptr);
        // The entry opens holding the value, selected: Delete clears it.
        QTest::keyClick(entry->Editor(), Qt::Key_Delete);
        QTest::keyClicks(entry->Editor(), typed);
        QTest::keyClick(entry->Editor(), Qt::Key_Return);

        QCOMPARE(SpinEditEntry::OpenIn(&Form()), entry);
        QCOMPARE(entry->Note()->text(), note);
        QVERIFY(entry->Note()->isVisible());
        QCOMPARE(entry->Editor()->text(), typed);
        QVERIFY(!entry->Pending());
        QCOMPARE(fRig->Send(), QStringList{});
        QCOMPARE(spin->Value(), value);
    }

    void LimitOrStepIsNamedBeforeTheSecondEnterSendsIt_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("note");
        QTest::addColumn<QString>("line");
        QTest::newRow("above the maximum")
            << QStringLiteral("ChDelayAdj1") << QStringLiteral("2000")
            << QStringLiteral("Above the maximum: 999.99999999975 s will be sent. Enter sends it, Escape leaves.")
            << QStringLiteral(":PULS1:DEL 999.99999999975");
        QTest::newRow("below the minimum")
            << QStringLiteral("SysBurstAdj") << QStringLiteral("0")
            << QStringLiteral("Below the minimum: 1 will be sent. Enter sends it, Escape leaves.")
            << QStringLiteral(":PULS0:BCO 1");
        // At the window's right side: the note is shifted left, the editor stays over the control.
        QTest::newRow("threshold above the maximum")
            << QStringLiteral("TrigThresholdAdj") << QStringLiteral("20")
            << QStringLiteral("Above the maximum: 15 V will be sent. Enter sends it, Escape leaves.")
            << QStringLiteral(":PULS0:TRIG:LEV 15.00");
        QTest::newRow("between two steps")
            << QStringLiteral("ChDelayAdj1") << QStringLiteral("12.5001u")
            << QStringLiteral("Between two steps: 0.0000125 s (12.5 \u00B5s) will be sent. Enter sends it, Escape "
                              "leaves.")
            << QStringLiteral(":PULS1:DEL 0.00001250000");
        QTest::newRow("period between two steps")
            << QStringLiteral("PeriodAdj") << QStringLiteral("1.234567 ms")
            << QStringLiteral("Between two steps: 0.00123457 s (1.23457 ms) will be sent. Enter sends it, Escape "
                              "leaves.")
            << QStringLiteral(":PULS0:PER 0.001234570");
    }

    void LimitOrStepIsNamedBeforeTheSecondEnterSendsIt()
    {
        QFETCH(QString, control);
        QFETCH(QString, typed);
        QFETCH(QString, note);
        QFETCH(QString, line);
        TPlusSpinEdit* spin = Spin(control);
        QVERIFY(spin != nullptr);
        spin->SetValue(spin->MinValue() + 5 * spin->SavedIncrement());
        const double value = spin->Value();
        fRig->Mark();
        SpinEditEntry* entry = OpenWith(spin, Qt::Key_F2);
        QVERIFY(entry != nullptr);
        QTest::keyClicks(entry->Editor(), typed);

        // WHEN Enter is pressed once THEN the note names the value and nothing goes out
        QTest::keyClick(entry->Editor(), Qt::Key_Return);
        QCOMPARE(SpinEditEntry::OpenIn(&Form()), entry);
        QCOMPARE(entry->Note()->text(), note);
        QVERIFY(entry->Pending());
        // The whole note is seen: inside the window, on one line, the editor still over the control.
        QVERIFY(Form().rect().contains(Placed(entry->Note())));
        QVERIFY(entry->Note()->height() < 2 * entry->Note()->fontMetrics().height());
        QCOMPARE(Placed(entry->Editor()), Placed(spin));
        QCOMPARE(fRig->Send(), QStringList{});
        QCOMPARE(spin->Value(), value);

        // WHEN Enter is pressed again THEN that value goes out once
        QTest::keyClick(entry->Editor(), Qt::Key_Return);
        QCOMPARE(fRig->Send(1), QStringList{line});
        QVERIFY(SpinEditEntry::OpenIn(&Form()) == nullptr);
        QTRY_VERIFY(spin->hasFocus());
    }

    // A note is about the text it was given for: an edit makes Enter read
    // the text afresh, so the first value is never sent by the second Enter.
    void EditingAfterANoteReadsTheTextAfresh()
    {
        TPlusSpinEdit* spin = Spin(QStringLiteral("ChDelayAdj1"));
        QVERIFY(spin != nullptr);
        spin->SetValue(0);
        fRig->Mark();
        SpinEditEntry* entry = OpenWith(spin, Qt::Key_F2);
        QVERIFY(entry != nullptr);
        QTest::keyClicks(entry->Editor(), QStringLiteral("2000"));
        QTest::keyClick(entry->Editor(), Qt::Key_Return);
        QVERIFY(entry->Pending());
        QTest::keyClick(entry->Editor(), Qt::Key_Backspace);
        QVERIFY(!entry->Pending());
        QCOMPARE(entry->Note()->text(), SpinEditEntry::HintFor(QStringLiteral("s")));
        QTest::keyClick(entry->Editor(), Qt::Key_Return);
        QCOMPARE(fRig->Send(1), QStringList{QStringLiteral(":PULS1:DEL 200.00000000000")});
    }

    void FocusElsewhereLeavesWithoutSending()
    {
        TPlusSpinEdit* spin = Spin(QStringLiteral("ChDelayAdj1"));
        QVERIFY(spin != nullptr);
        spin->SetValue(0.000004);
        fRig->Mark();
        SpinEditEntry* entry = OpenWith(spin, Qt::Key_F2);
        QVERIFY(entry != nullptr);
        QTest::keyClicks(entry->Editor(), QStringLiteral("7u"));
        Form().ChWidthAdj[1]->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(SpinEditEntry::OpenIn(&Form()) == nullptr);
        QVERIFY(Form().ChWidthAdj[1]->hasFocus());
        QCOMPARE(fRig->Send(), QStringList{});
        QCOMPARE(spin->Value(), 0.000004);
    }

    void DisabledControlOpensNothing_data()
    {
        QTest::addColumn<bool>("byGroup");
        QTest::newRow("own flag") << false;
        QTest::newRow("its group") << true;
    }

    void DisabledControlOpensNothing()
    {
        QFETCH(bool, byGroup);
        TPlusSpinEdit* spin = Spin(QStringLiteral("ChDelayAdj1"));
        QVERIFY(spin != nullptr);
        auto* group = Form().findChild<QGroupBox*>(QStringLiteral("ChDelayGrp1"));
        QVERIFY(group != nullptr && group->isAncestorOf(spin));
        if (byGroup)
            group->setEnabled(false);
        else
            spin->setEnabled(false);

        for (const Qt::Key key : {Qt::Key_F2, Qt::Key_Return, Qt::Key_Enter})
            QVERIFY(OpenWith(spin, key) == nullptr);
        spin->OpenEntry();
        QVERIFY(SpinEditEntry::OpenIn(&Form()) == nullptr);

        // Enabled again, the same key opens it: the refusal above was the state's.
        group->setEnabled(true);
        spin->setEnabled(true);
        QVERIFY(OpenWith(spin, Qt::Key_F2) != nullptr);
    }

    // The context menu's entry opens the entry; a double click keeps its
    // design meaning (zeroing the digits right of the clicked one) and opens nothing.
    void ContextMenuOpensItAndDoubleClickDoesNot()
    {
        TPlusSpinEdit* spin = Spin(QStringLiteral("ChDelayAdj1"));
        QVERIFY(spin != nullptr);
        QString offered;
        QTimer::singleShot(0, this, [&offered] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (menu == nullptr)
                return;
            for (QAction* action : menu->actions()) {
                offered += action->text();
                if (action->text() == QLatin1String("Type a Value..."))
                    menu->setActiveAction(action);
            }
            // Chosen as the operator chooses it, so that the menu reports it.
            QTest::keyClick(menu, Qt::Key_Return);
        });
        const QPoint at(20, spin->height() / 2);
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, spin->mapToGlobal(at));
        QApplication::sendEvent(spin, &event);
        QCOMPARE(offered, QStringLiteral("Type a Value..."));
        SpinEditEntry* entry = SpinEditEntry::OpenIn(&Form());
        QVERIFY(entry != nullptr);
        QCOMPARE(entry->Spin(), spin);
        QTest::keyClick(entry->Editor(), Qt::Key_Escape);

        spin->SetValue(123.456);
        const QPoint hundreds(spin->CapXStart() + 3, spin->height() / 2);
        QTest::mouseClick(spin, Qt::LeftButton, {}, hundreds); // the first click of the two selects
        QTest::mouseDClick(spin, Qt::LeftButton, {}, hundreds);
        QVERIFY(SpinEditEntry::OpenIn(&Form()) == nullptr);
        QCOMPARE(spin->Value(), 100.0); // the hundreds digit clicked, every digit right of it zeroed
    }

    // The unit is the control's own help (Shift+F1); hovering still shows
    // the group's hint where the design shows one, and nothing where it
    // shows none, so no hint of the design is covered by ours.
    void UnitIsToldOnRequestAndHintsStay_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("help");
        QTest::addColumn<QString>("hover");
        const QString seconds = QStringLiteral("Unit: s. F2 or Enter types a whole value.");
        const QString count = QStringLiteral("A count, no unit. F2 or Enter types a whole value.");
        QTest::newRow("period") << QStringLiteral("PeriodAdj") << seconds << QStringLiteral("Sets system pulse period");
        QTest::newRow("delay C") << QStringLiteral("ChDelayAdj3") << seconds
                                 << QStringLiteral("Sets channel delay from selected sync source");
        QTest::newRow("threshold") << QStringLiteral("TrigThresholdAdj")
                                   << QStringLiteral("Unit: V. F2 or Enter types a whole value.")
                                   << QStringLiteral("Sets input trigger/gate threshold level");
        QTest::newRow("burst B") << QStringLiteral("ChBurstAdj2") << count
                                 << QStringLiteral("Sets channel burst count when in channel burst mode");
        QTest::newRow("duty on A, no hint by design") << QStringLiteral("ChDutyOnAdj1") << count << QString();
    }

    void UnitIsToldOnRequestAndHintsStay()
    {
        QFETCH(QString, control);
        QFETCH(QString, help);
        QFETCH(QString, hover);
        TPlusSpinEdit* spin = Spin(control);
        QVERIFY(spin != nullptr);
        QVERIFY(spin->isVisible());
        QCOMPARE(spin->whatsThis(), help);
        QCOMPARE(spin->toolTip(), QString());

        QToolTip::hideText();
        QVERIFY(QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 5000));
        const QPoint local(spin->width() / 2, spin->height() / 2);
        QHelpEvent event(QEvent::ToolTip, local, spin->mapToGlobal(local));
        QApplication::sendEvent(spin, &event);
        QCOMPARE(QToolTip::isVisible() ? QToolTip::text() : QString(), hover);
        QToolTip::hideText();
    }

    // Shift+F1 reaches the control's help: the spin edit lets it pass.
    void ShiftF1ShowsTheUnit()
    {
        TPlusSpinEdit* spin = Spin(QStringLiteral("ChDelayAdj1"));
        QVERIFY(spin != nullptr);
        QTest::keyClick(spin, Qt::Key_F1, Qt::ShiftModifier);
        QTRY_VERIFY(QApplication::activePopupWidget() != nullptr);
        QVERIFY(SpinEditEntry::OpenIn(&Form()) == nullptr);
        QWhatsThis::hideText();
        QTRY_VERIFY(QApplication::activePopupWidget() == nullptr);
    }
};

QTEST_MAIN(SpinEditEntryTest)
#include "SpinEditEntryTest.moc"
