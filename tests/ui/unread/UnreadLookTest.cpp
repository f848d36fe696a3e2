// The look of settings not read, on the real main window after a reading of
// pulsegen-sim, under Xvfb: each kind of control shows "not read" in its own
// way, in its tooltip and in its accessible description, and shows its value
// again, exactly as before, once the setting is known. Marking sends nothing,
// even with commands enabled; the operator's change of an unread control goes
// out as usual.

#include "WindowRig.h"

#include "settings/KnownSettings.h"
#include "settings/SettingControls.h"
#include "ui/TCheckListBox.h"
#include "ui/TPlusSpinEdit.h"
#include "ui/UnreadLook.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QTest>

namespace {

// Every setting the family's reading asks for, read.
KnownSettings AllRead(ModelFamily family, int channelCount)
{
    KnownSettings known;
    for (int part = 0; part <= channelCount; ++part)
        for (const ReadItem item : AskedSettings(family, part))
            known.Learn(item, part);
    return known;
}

QString Description(QWidget* control)
{
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(control);
    return iface != nullptr ? iface->text(QAccessible::Description) : QString();
}

// What the control shows and says, as one text to compare.
QString Look(QWidget* control)
{
    QString look = QString::fromLatin1(control->metaObject()->className()) + QStringLiteral(" tip=") +
                   control->toolTip() + QStringLiteral(" said=") + Description(control);
    if (auto* spin = qobject_cast<TPlusSpinEdit*>(control))
        return look + QStringLiteral(" unread=%1 value=%2 text=").arg(spin->IsUnread()).arg(spin->Value()) +
               spin->Text();
    if (auto* list = qobject_cast<TCheckListBox*>(control)) {
        look += QStringLiteral(" unread=%1 marks=").arg(list->IsUnread());
        for (int i = 0; i < list->count(); ++i)
            look += QString::number(int(list->item(i)->checkState())) + list->item(i)->toolTip();
        return look;
    }
    if (auto* box = qobject_cast<QCheckBox*>(control))
        return look + QStringLiteral(" state=%1 tristate=%2").arg(int(box->checkState())).arg(box->isTristate());
    if (auto* combo = qobject_cast<QComboBox*>(control))
        return look + QStringLiteral(" index=%1 text=%2 placeholder=%3")
                          .arg(combo->currentIndex())
                          .arg(combo->currentText(), combo->placeholderText());
    return look;
}

// The controls of the settings of the system and channels 1..count that wear the mark.
QStringList Marked(TMainForm& form, int count)
{
    QStringList marked;
    for (int part = 0; part <= count; ++part)
        for (const SettingControl& entry : SettingControls()) {
            if (entry.PerChannel != (part > 0))
                continue;
            auto* control = form.findChild<QWidget*>(SettingControlName(entry.Item, part));
            if (UnreadLook::IsMarked(control))
                marked << control->objectName();
        }
    return marked;
}

// Whether any pixel of the spin edit's field (left of its buttons, inside its
// border) is as dark as its digits are drawn.
bool DrawsDarkText(TPlusSpinEdit* spin)
{
    const QImage image = spin->grab().toImage();
    const int right = spin->UpButton()->x() - 2;
    for (int y = 2; y < image.height() - 2; ++y)
        for (int x = 2; x < right; ++x)
            if (QColor(image.pixel(x, y)).lightness() < 60)
                return true;
    return false;
}

// A reading of an M424 whose channel B and C settings are away from the start values.
bool StartRead(WindowRig& rig)
{
    if (!rig.Start())
        return false;
    rig.Form.show();
    if (!QTest::qWaitForWindowExposed(&rig.Form))
        return false;
    rig.Mark();
    const QStringList lines = {":PULS2:STAT 1",   ":PULS2:SYNC CHA", ":PULS2:MUX 5", ":PULS3:DEL 0.00000125000",
                               ":PULS0:MOD BURS", ":PULS2:POL INV"};
    for (const QString& line : lines)
        rig.Form.QueuedCommandToPort(line);
    rig.Send(int(lines.size()));
    rig.RunLaunchReading();
    rig.Link().Known = AllRead(rig.Link().Info.Family, rig.Link().Info.ChannelCount);
    rig.Form.ShowKnown();
    return rig.Link().Info.ChannelCount == 4 && !rig.Link().Flags.CommandsDisabled;
}

} // namespace

class UnreadLookTest : public QObject {
    Q_OBJECT

private slots:
    // A misspelt name in the table would leave a setting unmarked.
    void TheTableNamesAControlOfItsKindOnEveryPage()
    {
        TMainForm form;
        for (const SettingControl& entry : SettingControls()) {
            for (int part = entry.PerChannel ? 1 : 0; part <= (entry.PerChannel ? 8 : 0); ++part) {
                const QString name = SettingControlName(entry.Item, part);
                auto* control = form.findChild<QWidget*>(name);
                QVERIFY2(control != nullptr, qPrintable(name));
                QVERIFY2(qobject_cast<TPlusSpinEdit*>(control) != nullptr ||
                             qobject_cast<QComboBox*>(control) != nullptr ||
                             qobject_cast<QCheckBox*>(control) != nullptr ||
                             qobject_cast<TCheckListBox*>(control) != nullptr,
                         qPrintable(name));
            }
            QVERIFY(SettingControlName(entry.Item, entry.PerChannel ? 0 : 1).isEmpty());
        }
    }

    void EachKindShowsNotReadAndItsValueOnceKnown_data()
    {
        QTest::addColumn<int>("item");
        QTest::addColumn<int>("channel");
        QTest::newRow("spin edit: period") << int(ReadItem::Period) << 0;
        QTest::newRow("spin edit: channel C delay") << int(ReadItem::ChDelay) << 3;
        QTest::newRow("list: pulse mode") << int(ReadItem::PulseMode) << 0;
        QTest::newRow("list: channel B sync source") << int(ReadItem::ChSyncSource) << 2;
        QTest::newRow("check box: channel B enabled") << int(ReadItem::ChEnable) << 2;
        QTest::newRow("check box: auto start") << int(ReadItem::AutoStart) << 0;
        QTest::newRow("multiplexer: channel B") << int(ReadItem::ChMux) << 2;
    }

    void EachKindShowsNotReadAndItsValueOnceKnown()
    {
        QFETCH(int, item);
        QFETCH(int, channel);
        const auto setting = ReadItem(item);
        WindowRig rig(QStringLiteral("M424"));
        QVERIFY(StartRead(rig));
        QCOMPARE(Marked(rig.Form, 4), QStringList());
        QWidget* control = rig.Form.findChild<QWidget*>(SettingControlName(setting, channel));
        QVERIFY(control != nullptr);
        const QString read = Look(control);
        const QString ownTip = control->toolTip();

        // GIVEN a reading that left one setting unread, WHEN the window shows
        // it, with commands enabled, THEN only that control is marked and
        // nothing goes to the generator.
        rig.Link().Known.Forget(setting, channel);
        rig.Mark();
        rig.Form.ShowKnown();
        QCOMPARE(Marked(rig.Form, 4), QStringList{control->objectName()});
        QCOMPARE(rig.Send(), QStringList());
        QVERIFY(control->toolTip().startsWith(NotReadNote()));
        QVERIFY(control->toolTip().endsWith(ownTip));
        QVERIFY2(Description(control).contains(QStringLiteral("not read"), Qt::CaseInsensitive),
                 qPrintable(Description(control)));

        if (auto* spin = qobject_cast<TPlusSpinEdit*>(control)) {
            QVERIFY(spin->IsUnread());
            QVERIFY(!DrawsDarkText(spin));
        } else if (auto* list = qobject_cast<TCheckListBox*>(control)) {
            QVERIFY(list->IsUnread());
            for (int i = 0; i < list->count(); ++i)
                QCOMPARE(list->item(i)->checkState(), Qt::PartiallyChecked);
        } else if (auto* box = qobject_cast<QCheckBox*>(control)) {
            QCOMPARE(box->checkState(), Qt::PartiallyChecked);
        } else if (auto* combo = qobject_cast<QComboBox*>(control)) {
            QCOMPARE(combo->currentIndex(), -1);
            QCOMPARE(combo->placeholderText(), QStringLiteral("not read"));
        }

        // Shown again: the same again changes nothing.
        const QString unread = Look(control);
        rig.Form.ShowKnown();
        QCOMPARE(Look(control), unread);

        // WHEN it becomes known, THEN the control is as the reading left it.
        rig.Link().Known.Learn(setting, channel);
        rig.Form.ShowKnown();
        QCOMPARE(Look(control), read);
        QCOMPARE(Marked(rig.Form, 4), QStringList());
        if (auto* spin = qobject_cast<TPlusSpinEdit*>(control))
            QVERIFY(DrawsDarkText(spin));
        QCOMPARE(rig.Send(), QStringList());
    }

    // A reading that reads the setting again writes its value into a marked
    // control; the mark then goes and that value stays.
    void AValueReadIntoAMarkedControlIsShown()
    {
        WindowRig rig(QStringLiteral("M424"));
        QVERIFY(StartRead(rig));
        rig.Link().Known.Forget(ReadItem::ChMux, 2);
        rig.Link().Known.Forget(ReadItem::ChEnable, 2);
        rig.Form.ShowKnown();
        TCheckListBox* mux = rig.Form.MuxSelect[2];
        QCheckBox* enable = rig.Form.ChEnablebox[2];
        QVERIFY(mux->IsUnread());
        QCOMPARE(enable->checkState(), Qt::PartiallyChecked);

        rig.Mark();
        rig.Form.QueuedCommandToPort(QStringLiteral(":PULS2:MUX 2"));
        rig.Form.QueuedCommandToPort(QStringLiteral(":PULS2:STAT 0"));
        rig.Send(2);
        rig.RunLaunchReading();
        rig.Link().Known = AllRead(rig.Link().Info.Family, 4);
        rig.Form.ShowKnown();
        QVERIFY(!mux->IsUnread());
        QVERIFY(!mux->Checked(0));
        QVERIFY(mux->Checked(1));
        QVERIFY(!mux->Checked(2));
        QCOMPARE(enable->checkState(), Qt::Unchecked);
        QVERIFY(!enable->isTristate());
    }

    void TheOperatorsChangeOfAnUnreadControlGoesOut()
    {
        WindowRig rig(QStringLiteral("M424"));
        QVERIFY(StartRead(rig));
        for (const ReadItem item : {ReadItem::ChEnable, ReadItem::ChMux, ReadItem::ChPolarity, ReadItem::ChWidth})
            rig.Link().Known.Forget(item, 2);
        rig.Form.ShowKnown();
        rig.Form.ChPageControl->setCurrentIndex(1);

        // A click ticks a partial box, and the tick goes out.
        QCheckBox* enable = rig.Form.ChEnablebox[2];
        rig.Mark();
        QTest::mouseClick(enable, Qt::LeftButton, {}, QPoint(8, enable->height() / 2));
        QCOMPARE(enable->checkState(), Qt::Checked);
        QVERIFY(!enable->isTristate());
        QCOMPARE(rig.Send(1), QStringList{QStringLiteral(":PULS2:STAT 1")});

        // A click on an item's text ticks nothing and sends nothing; a tick
        // sends that item alone, the others shown unticked.
        TCheckListBox* mux = rig.Form.MuxSelect[2];
        rig.Mark();
        const QRect third = mux->visualItemRect(mux->item(2));
        QTest::mouseClick(mux->viewport(), Qt::LeftButton, {}, QPoint(third.right() - 2, third.center().y()));
        QVERIFY(mux->IsUnread());
        QCOMPARE(mux->item(2)->checkState(), Qt::PartiallyChecked);
        mux->ToggleItem(0);
        QVERIFY(!mux->IsUnread());
        QCOMPARE(rig.Send(1), QStringList{QStringLiteral(":PULS2:MUX 1")});
        for (int i = 1; i < mux->count(); ++i)
            QCOMPARE(mux->item(i)->checkState(), Qt::Unchecked);
        QCOMPARE(mux->item(0)->toolTip(), QString());

        // A list's entry chosen from no entry goes out.
        QComboBox* polarity = rig.Form.ChPolaritySel[2];
        QCOMPARE(polarity->currentIndex(), -1);
        rig.Mark();
        polarity->setFocus();
        QTest::keyClick(polarity, Qt::Key_Down);
        QCOMPARE(polarity->currentIndex(), 0);
        const QStringList sent = rig.Send(1);
        QCOMPARE(sent.size(), 1);
        QVERIFY2(sent.first().startsWith(QStringLiteral(":PULS2:POL ")), qPrintable(sent.first()));

        // A step of an unread spin edit goes out from the value underneath.
        TPlusSpinEdit* width = rig.Form.ChWidthAdj[2];
        QVERIFY(width->IsUnread());
        const double before = width->Value();
        rig.Mark();
        width->ClickSpinButton(true);
        QVERIFY(width->Value() > before);
        const QStringList stepped = rig.Send(1);
        QCOMPARE(stepped.size(), 1);
        QVERIFY2(stepped.first().startsWith(QStringLiteral(":PULS2:WIDT ")), qPrintable(stepped.first()));
    }

    // Demonstration mode has no generator to read: nothing is marked.
    void NothingIsMarkedWithoutAGenerator()
    {
        WindowRig rig(QStringLiteral("M424"));
        QVERIFY(StartRead(rig));
        rig.Link().Known.ForgetAll();
        rig.Form.ShowKnown();
        QVERIFY(Marked(rig.Form, 4).size() > 40);
        // Channels the unit lacks are never marked.
        QCOMPARE(Marked(rig.Form, 8), Marked(rig.Form, 4));
        rig.Link().Flags.DemoMode = true;
        rig.Form.ShowKnown();
        QCOMPARE(Marked(rig.Form, 8), QStringList());
        rig.Link().Flags.DemoMode = false;
    }
};

QTEST_MAIN(UnreadLookTest)
#include "UnreadLookTest.moc"
