// Every text of the main window fits the room its control gives it, with the
// shipped Tahoma, at the scale this process runs at (ctest runs it at 100 %
// and at 150 %, QT_SCALE_FACTOR=1.5): labels, check boxes, group captions,
// each entry of each drop-down as the drop-down draws it, the page tabs and
// the multiplexer lists' letters. Positions and sizes are the window's
// design; what is measured is the room inside them.

#include "WindowRig.h"

#include "ui/TCheckListBox.h"
#include "ui/TMainForm.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QRegularExpression>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QStyleOptionGroupBox>
#include <QStyledItemDelegate>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

namespace {

// Gives the test the option the delegate paints an item with.
class ItemOptions : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::initStyleOption;
};

QString Describe(const QWidget* widget, const char* kind, const QString& text, int needed, int room)
{
    return QStringLiteral("%1 (%2) \"%3\": needs %4 px, has %5 px")
        .arg(widget->objectName(), QString::fromLatin1(kind), text)
        .arg(needed)
        .arg(room);
}

// The widest line of a plain text, its mnemonic ampersands left out.
int TextWidth(const QFontMetrics& metrics, QString text)
{
    text.remove(QRegularExpression(QStringLiteral("&(?!&)")));
    int widest = 0;
    for (const QString& line : text.split(QLatin1Char('\n')))
        widest = std::max(widest, metrics.horizontalAdvance(line));
    return widest;
}

void CheckLabel(const QLabel* label, QStringList& cut)
{
    if (label->text().isEmpty() || label->wordWrap() || Qt::mightBeRichText(label->text()))
        return;
    const int room = label->contentsRect().width() - 2 * label->margin() - std::max(0, label->indent());
    const int needed = TextWidth(QFontMetrics(label->font()), label->text());
    if (needed > room)
        cut << Describe(label, "label", label->text(), needed, room);
}

void CheckCheckBox(const QCheckBox* box, QStringList& cut)
{
    if (box->text().isEmpty())
        return;
    QStyleOptionButton option;
    option.initFrom(box);
    option.text = box->text();
    option.iconSize = box->iconSize();
    option.state |= box->isChecked() ? QStyle::State_On : QStyle::State_Off;
    const int room = box->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, box).width();
    const int needed = TextWidth(QFontMetrics(box->font()), box->text());
    if (needed > room)
        cut << Describe(box, "check box", box->text(), needed, room);
}

// The caption sits on the frame's top line: its rectangle must be wide enough
// for the text and lie inside the box.
void CheckGroupBox(const QGroupBox* group, QStringList& cut)
{
    if (group->title().isEmpty())
        return;
    QStyleOptionGroupBox option;
    option.initFrom(group);
    option.text = group->title();
    option.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
    option.textAlignment = group->alignment();
    const QRect label = group->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, group);
    const int room = std::min(label.right(), group->rect().right()) - label.left() + 1;
    const int needed = TextWidth(QFontMetrics(group->font()), group->title());
    if (needed > room)
        cut << Describe(group, "group caption", group->title(), needed, room);
}

// Every entry, measured in the edit field the drop-down draws its current
// text in (inside the frame and the arrow).
void CheckComboBox(QComboBox* combo, QStringList& cut)
{
    QStyleOptionComboBox option;
    option.initFrom(combo);
    option.editable = combo->isEditable();
    option.frame = combo->hasFrame();
    option.subControls = QStyle::SC_All;
    // The label is drawn one pixel in from each side of the edit field.
    const int room =
        combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo).width() - 2;
    const QFontMetrics metrics(combo->font());
    // The design's text, shown while nothing is selected, and every entry.
    QStringList texts{combo->placeholderText()};
    for (int i = 0; i < combo->count(); ++i)
        texts << combo->itemText(i);
    texts.removeAll(QString());
    texts.removeDuplicates();
    for (const QString& text : std::as_const(texts)) {
        const int needed = metrics.horizontalAdvance(text);
        if (needed > room)
            cut << Describe(combo, "drop-down entry", text, needed, room);
    }
    // The open list shows every entry whole as well.
    if (combo->count() == 0 || !combo->isVisible())
        return;
    combo->showPopup();
    QAbstractItemView* view = combo->view();
    const bool opened = QTest::qWaitFor([view] { return view->isVisible(); });
    const int listRoom = opened ? view->viewport()->width() : 0;
    combo->hidePopup();
    for (const QString& text : std::as_const(texts)) {
        const int needed = metrics.horizontalAdvance(text);
        if (needed > listRoom)
            cut << Describe(combo, "drop-down list entry", text, needed, listRoom);
    }
}

void CheckTabBar(const QTabBar* bar, QStringList& cut)
{
    const QFontMetrics metrics(bar->font());
    for (int i = 0; i < bar->count(); ++i) {
        // A page the generator does not have is taken out of the bar.
        if (!bar->isTabVisible(i))
            continue;
        const QRect tab = bar->tabRect(i);
        const int room = std::min(tab.right(), bar->rect().right()) - tab.left() + 1;
        const int needed = TextWidth(metrics, bar->tabText(i));
        if (needed > room || tab.right() > bar->rect().right())
            cut << Describe(bar, "tab", bar->tabText(i), needed, room);
    }
}

// Each item's text, in the room the item view's style leaves it beside the
// check mark inside the item's cell.
void CheckListItems(const QListWidget* list, QStringList& cut)
{
    const ItemOptions delegate;
    const int margin = list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1;
    for (int i = 0; i < list->count(); ++i) {
        const QModelIndex index = list->model()->index(i, 0);
        QStyleOptionViewItem option;
        option.initFrom(list);
        option.font = list->font();
        option.widget = list;
        option.rect = list->visualItemRect(list->item(i));
        delegate.initStyleOption(&option, index);
        const QRect text = list->style()->subElementRect(QStyle::SE_ItemViewItemText, &option, list);
        // The cell must also lie inside the list's viewport.
        const int visibleRight = std::min(text.right(), list->viewport()->rect().right());
        const int room = visibleRight - text.left() + 1 - 2 * margin;
        const int needed = QFontMetrics(option.font).horizontalAdvance(option.text);
        if (needed > room)
            cut << Describe(list, "list item", option.text, needed, room);
    }
}

// Every text of the shown window that does not fit, one line each.
QStringList CutTexts(TMainForm& form)
{
    QStringList cut;
    // Every page is shown once, so that the tabs and lists have their real
    // geometry.
    for (QTabWidget* pages : form.findChildren<QTabWidget*>())
        for (int i = 0; i < pages->count(); ++i) {
            pages->setCurrentIndex(i);
            QApplication::processEvents();
        }
    for (QWidget* widget : form.findChildren<QWidget*>()) {
        if (widget->window() != &form)
            continue;
        if (auto* label = qobject_cast<QLabel*>(widget))
            CheckLabel(label, cut);
        else if (auto* box = qobject_cast<QCheckBox*>(widget))
            CheckCheckBox(box, cut);
        else if (auto* group = qobject_cast<QGroupBox*>(widget))
            CheckGroupBox(group, cut);
        else if (auto* combo = qobject_cast<QComboBox*>(widget))
            CheckComboBox(combo, cut);
        else if (auto* bar = qobject_cast<QTabBar*>(widget))
            CheckTabBar(bar, cut);
        else if (auto* list = qobject_cast<TCheckListBox*>(widget))
            CheckListItems(list, cut);
    }
    // Each one on its own line: a test message is cut after a few lines.
    for (const QString& line : std::as_const(cut))
        qWarning("%s", qPrintable(line));
    return cut;
}

QString Report(const QWidget& form, const QStringList& cut)
{
    return QStringLiteral("at %1 %: ").arg(form.devicePixelRatio() * 100) + cut.join(QStringLiteral("\n"));
}

} // namespace

class TextFitTest : public QObject {
    Q_OBJECT

private slots:
    // The window as designed, before any generator is read.
    void EveryTextFitsItsControl()
    {
        TMainForm form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        const QStringList cut = CutTexts(form);
        QVERIFY2(cut.isEmpty(), qPrintable(Report(form, cut)));
    }

    void EveryTextFitsAfterAReading_data()
    {
        QTest::addColumn<QString>("model");
        for (const char* model : {"M424", "M434", "M418+", "M328", "V12-8"})
            QTest::newRow(model) << QString::fromLatin1(model);
    }

    // After the reading of each family: the identity in the labels, the
    // family's own drop-down entries (the M43 clocks, the M41 trigger modes)
    // and the shot count.
    void EveryTextFitsAfterAReading()
    {
        QFETCH(QString, model);
        WindowRig rig(model);
        QVERIFY(rig.Start());
        rig.Form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&rig.Form));
        rig.RunLaunchReading();
        const QStringList cut = CutTexts(rig.Form);
        QVERIFY2(cut.isEmpty(), qPrintable(Report(rig.Form, cut)));
    }
};

QTEST_MAIN(TextFitTest)
#include "TextFitTest.moc"
