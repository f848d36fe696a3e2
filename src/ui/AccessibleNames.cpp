#include "ui/AccessibleNames.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QVariant>
#include <QWidget>

#include "model/SpokenNames.h"
#include "ui/CheckListAccessible.h"
#include "ui/ComboBoxAccessible.h"
#include "ui/SpinEditAccessible.h"
#include "ui/TPlusSpinEdit.h"

namespace {

QString HintOf(const QWidget* Widget)
{
    return Widget != nullptr ? Widget->property("Hint").toString() : QString();
}

// The hint that describes Control: its own, or else the one of the group the
// design puts around it (the period's hint sits on its group).
QString DescriptionOf(const QWidget* Control)
{
    QString hint = HintOf(Control);
    if (hint.isEmpty() && qobject_cast<const QGroupBox*>(Control) == nullptr)
        hint = HintOf(qobject_cast<const QGroupBox*>(Control->parentWidget()));
    return hint;
}

} // namespace

void AccessibleNames::InstallInterfaces()
{
    SpinEditAccessible::Install();
    ComboBoxAccessible::Install();
    CheckListAccessible::Install();
}

void AccessibleNames::Apply(QWidget& Window)
{
    InstallInterfaces();
    const QList<QWidget*> widgets = Window.findChildren<QWidget*>();
    for (QWidget* widget : widgets) {
        const QString name = SpokenName(widget->objectName());
        if (name.isEmpty())
            continue;
        // Qt names a row of tabs by its chosen tab and each tab by its
        // caption; the channel tabs' captions are short ("Ch B"), so their
        // tabs take their pages' names. The row's scroll buttons (never
        // shown: the tabs fit) would be named alike in both rows.
        if (auto* pages = qobject_cast<QTabWidget*>(widget)) {
            QTabBar* tabs = pages->tabBar();
            for (int index = 0; index < pages->count(); ++index) {
                const QString page = SpokenName(pages->widget(index)->objectName());
                if (!page.isEmpty())
                    tabs->setAccessibleTabName(index, page);
            }
            QString object = name;
            object[0] = object[0].toLower();
            for (auto* scroll : tabs->findChildren<QAbstractButton*>(QStringLiteral("ScrollLeftButton")))
                scroll->setAccessibleName(QStringLiteral("Scroll ") + object + QStringLiteral(" left"));
            for (auto* scroll : tabs->findChildren<QAbstractButton*>(QStringLiteral("ScrollRightButton")))
                scroll->setAccessibleName(QStringLiteral("Scroll ") + object + QStringLiteral(" right"));
            continue;
        }
        widget->setAccessibleName(name);
        const QString description = DescriptionOf(widget);
        if (!description.isEmpty())
            widget->setAccessibleDescription(description);
        if (auto* spin = qobject_cast<TPlusSpinEdit*>(widget)) {
            spin->UpButton()->setAccessibleName(SpinButtonSpokenName(name, true));
            spin->DownButton()->setAccessibleName(SpinButtonSpokenName(name, false));
        }
        // A list's popup, where the focus goes while it is open, and an
        // editable list's typing line are controls of their own for Qt.
        if (auto* combo = qobject_cast<QComboBox*>(widget)) {
            combo->view()->setAccessibleName(name);
            if (combo->isEditable())
                combo->lineEdit()->setAccessibleName(name);
        }
    }
}
