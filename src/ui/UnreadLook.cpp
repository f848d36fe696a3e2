#include "ui/UnreadLook.h"

#include "settings/KnownSettings.h"
#include "settings/SettingControls.h"
#include "ui/TCheckListBox.h"
#include "ui/TMainForm.h"
#include "ui/TMainFormLink.h"
#include "ui/TPlusSpinEdit.h"

#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QSignalBlocker>
#include <QVariant>

namespace {

// What a marked control had of its own before, kept on the control itself so
// that any number of windows and tests start fresh.
const char* const kMarked = "UnreadLookMarked";
const char* const kOwnToolTip = "UnreadLookOwnToolTip";
const char* const kOwnDescription = "UnreadLookOwnDescription";
const char* const kOwnPlaceholder = "UnreadLookOwnPlaceholder";
const char* const kOwnIndex = "UnreadLookOwnIndex";
const char* const kOwnCheck = "UnreadLookOwnCheck";
const char* const kClickWired = "UnreadLookClickWired";

QString WithNote(const QString& own, QChar separator)
{
    return own.isEmpty() ? NotReadNote() : NotReadNote() + separator + own;
}

void WireClick(QCheckBox* box);

// The value's part of the look; true when it changed something.
bool MarkValue(QWidget* control)
{
    if (auto* spin = qobject_cast<TPlusSpinEdit*>(control)) {
        const bool changed = !spin->IsUnread();
        spin->SetUnread(true);
        return changed;
    }
    if (auto* list = qobject_cast<TCheckListBox*>(control)) {
        const bool changed = !list->IsUnread();
        list->SetUnread(true);
        return changed;
    }
    if (auto* box = qobject_cast<QCheckBox*>(control)) {
        if (box->checkState() == Qt::PartiallyChecked)
            return false;
        WireClick(box);
        // Only the look: the window's handler hears nothing of it.
        const QSignalBlocker quiet(box);
        box->setProperty(kOwnCheck, int(box->checkState()));
        box->setTristate(true);
        box->setCheckState(Qt::PartiallyChecked);
        return true;
    }
    if (auto* list = qobject_cast<QComboBox*>(control)) {
        if (!list->property(kOwnPlaceholder).isValid())
            list->setProperty(kOwnPlaceholder, list->placeholderText());
        const bool changed = list->currentIndex() >= 0 || list->placeholderText() != NotReadShown();
        // The lists' handlers hear of an operator's choice only (activated):
        // taking the selection away sends nothing.
        if (list->currentIndex() >= 0)
            list->setProperty(kOwnIndex, list->currentIndex());
        list->setPlaceholderText(NotReadShown());
        list->setCurrentIndex(-1);
        return changed;
    }
    return false;
}

void UnmarkValue(QWidget* control)
{
    if (auto* spin = qobject_cast<TPlusSpinEdit*>(control)) {
        spin->SetUnread(false);
    } else if (auto* list = qobject_cast<TCheckListBox*>(control)) {
        list->SetUnread(false);
    } else if (auto* box = qobject_cast<QCheckBox*>(control)) {
        // A reading or a click has written the mark by now; a box still
        // partial gets back what it showed before.
        const QSignalBlocker quiet(box);
        if (box->checkState() == Qt::PartiallyChecked)
            box->setCheckState(Qt::CheckState(box->property(kOwnCheck).toInt()));
        box->setTristate(false);
        box->setProperty(kOwnCheck, QVariant());
    } else if (auto* list = qobject_cast<QComboBox*>(control)) {
        // The entry first: a list without one takes its first entry when its
        // placeholder goes.
        if (list->currentIndex() < 0 && list->property(kOwnIndex).isValid())
            list->setCurrentIndex(list->property(kOwnIndex).toInt());
        list->setPlaceholderText(list->property(kOwnPlaceholder).toString());
        list->setProperty(kOwnPlaceholder, QVariant());
        list->setProperty(kOwnIndex, QVariant());
    }
}

// The operator's click takes a partial box to ticked. Underneath the box was
// ticked already (a partial box is), so Qt sees no change and the window's
// handler, which listens to changes, would send nothing: the click is
// replayed as the change it is to the operator.
void WireClick(QCheckBox* box)
{
    if (box->property(kClickWired).toBool())
        return;
    box->setProperty(kClickWired, true);
    QObject::connect(box, &QAbstractButton::clicked, box, [box] {
        if (!UnreadLook::IsMarked(box) || box->checkState() != Qt::Checked)
            return;
        UnreadLook::Apply(box, false);
        {
            const QSignalBlocker quiet(box);
            box->setChecked(false);
        }
        box->setChecked(true);
    });
}

} // namespace

namespace UnreadLook {

bool IsMarked(const QWidget* Control)
{
    return Control != nullptr && Control->property(kMarked).toBool();
}

bool Apply(QWidget* Control, bool Unread)
{
    if (Control == nullptr)
        return false;
    const bool marked = IsMarked(Control);
    if (!Unread && !marked)
        return false;
    // A spin edit's accessible interface says it in the description by
    // itself (SpinEditAccessible): only its tooltip is written here.
    const bool describesItself = qobject_cast<TPlusSpinEdit*>(Control) != nullptr;
    if (!Unread) {
        UnmarkValue(Control);
        Control->setToolTip(Control->property(kOwnToolTip).toString());
        if (!describesItself)
            Control->setAccessibleDescription(Control->property(kOwnDescription).toString());
        Control->setProperty(kOwnToolTip, QVariant());
        Control->setProperty(kOwnDescription, QVariant());
        Control->setProperty(kMarked, QVariant());
    } else {
        // An operator's change may have taken the value's look away while
        // the setting stayed unknown: it comes back, the texts stay.
        const bool changed = MarkValue(Control);
        if (marked)
            return changed;
        Control->setProperty(kMarked, true);
        Control->setProperty(kOwnToolTip, Control->toolTip());
        Control->setToolTip(WithNote(Control->toolTip(), QLatin1Char('\n')));
        if (!describesItself) {
            Control->setProperty(kOwnDescription, Control->accessibleDescription());
            Control->setAccessibleDescription(WithNote(Control->accessibleDescription(), QLatin1Char(' ')));
        }
    }
    // Qt tells of a written description itself; of the spin edit's, here.
    if (describesItself && QAccessible::isActive()) {
        QAccessibleEvent event(Control, QAccessible::DescriptionChanged);
        QAccessible::updateAccessibility(&event);
    }
    return true;
}

} // namespace UnreadLook

void TMainForm::ShowKnown()
{
    if (Link == nullptr)
        return;
    TMainFormLink& link = *Link;
    // Without a generator (demonstration) nothing is there to be read: the
    // values are the operator's own.
    const bool generator = !link.Flags.DemoMode;
    const ModelFamily family = link.Info.Family;
    bool changed = false;
    for (int part = 0; part < KnownSettings::kParts; ++part) {
        // Channels the unit lacks are not shown; their records are no one's.
        const bool shown = generator && (part == 0 || part <= link.Info.ChannelCount);
        const QList<ReadItem> asked = shown ? AskedSettings(family, part) : QList<ReadItem>();
        for (const SettingControl& entry : SettingControls()) {
            if (entry.PerChannel != (part > 0))
                continue;
            // A setting the family's reading does not ask for has no value
            // to miss; one the reading leaves out by its own rule neither.
            const bool unread = asked.contains(entry.Item) && !link.Known.Known(entry.Item, part) &&
                                !link.Known.Skipped(entry.Item, part);
            changed = UnreadLook::Apply(findChild<QWidget*>(SettingControlName(entry.Item, part)), unread) || changed;
        }
    }
    // What is known is drawn too (the timing diagram): a setting the
    // generator accepted after its handler had run is drawn now.
    if (changed)
        emit link.SettingsChanged();
}
