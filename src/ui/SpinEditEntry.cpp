#include "ui/SpinEditEntry.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QEvent>
#include <QFocusEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QRegion>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <QTabBar>
#include <QToolTip>

#include <algorithm>
#include <optional>

#include "model/SpokenNames.h"
#include "ui/SpinEditAccessible.h"
#include "ui/TAnnouncer.h"
#include "ui/TPlusSpinEdit.h"

namespace {

QString Examples(const QString& Unit)
{
    if (Unit == QLatin1String("s"))
        return QStringLiteral("12.5u or 1.5 ms");
    if (Unit == QLatin1String("V"))
        return QStringLiteral("2.5 or 500m");
    if (Unit == QLatin1String("MHz"))
        return QStringLiteral("10 or 25 MHz");
    if (Unit.isEmpty())
        return QStringLiteral("250 or 2k");
    return QStringLiteral("12.5 or 1.5k");
}

QString WhatTheFieldHolds(const QString& Unit)
{
    return Unit.isEmpty() ? QStringLiteral("a count") : Unit;
}

EntryLimits LimitsOf(const TPlusSpinEdit& Spin)
{
    return {Spin.MinValue(), Spin.MaxValue(), EntryResolution(Spin.Decimals(), Spin.SavedIncrement())};
}

bool Usable(const TPlusSpinEdit* Spin)
{
    return Spin != nullptr && Spin->Enabled() && Spin->isEnabled() && Spin->isVisible();
}

// The same value as the control shows it, to its decimals.
bool SameAsShown(double A, double B, int Decimals)
{
    return EngineeringValue(A, Decimals, QString(), UnitWords::Symbols) ==
           EngineeringValue(B, Decimals, QString(), UnitWords::Symbols);
}

} // namespace

// ----------------------------------------------------------------------------
// Texts

QString SpinEditEntry::UnitHelpFor(const QString& Unit)
{
    if (Unit.isEmpty())
        return QStringLiteral("A count, no unit. F2 or Enter types a whole value.");
    return QStringLiteral("Unit: %1. F2 or Enter types a whole value.").arg(Unit);
}

QString SpinEditEntry::PlaceholderFor(const QString& Unit)
{
    return Unit.isEmpty() ? QStringLiteral("count") : QStringLiteral("value in %1").arg(Unit);
}

QString SpinEditEntry::HintFor(const QString& Unit)
{
    const QString what = Unit.isEmpty() ? QStringLiteral("A whole count") : QStringLiteral("Value in %1").arg(Unit);
    return QStringLiteral("%1, e.g. %2. Enter sends, Escape leaves.").arg(what, Examples(Unit));
}

QString SpinEditEntry::NoteFor(const ValueEntryResult& Result, int Decimals, const QString& Unit)
{
    const QString sendIt = QStringLiteral(" will be sent. Enter sends it, Escape leaves.");
    switch (Result.Outcome) {
    case EntryOutcome::Exact:
        return {};
    case EntryOutcome::Clamped:
        return (Result.Side == ClampSide::Minimum ? QStringLiteral("Below the minimum: ")
                                                  : QStringLiteral("Above the maximum: ")) +
               EntryValueText(Result.Value, Decimals, Unit) + sendIt;
    case EntryOutcome::Rounded:
        return QStringLiteral("Between two steps: ") + EntryValueText(Result.Value, Decimals, Unit) + sendIt;
    case EntryOutcome::Refused:
        break;
    }
    switch (Result.Refusal) {
    case EntryRefusal::Empty:
        return QStringLiteral("Nothing typed. Type a value, or Escape to leave.");
    case EntryRefusal::NotANumber:
        return QStringLiteral("Not a number. Type e.g. %1.").arg(Examples(Unit));
    case EntryRefusal::UnknownUnit:
        return QStringLiteral("Unknown unit \"%1\": this field holds %2.").arg(Result.Suffix, WhatTheFieldHolds(Unit));
    case EntryRefusal::WrongUnit:
        return QStringLiteral("Wrong unit \"%1\": this field holds %2.").arg(Result.Suffix, WhatTheFieldHolds(Unit));
    case EntryRefusal::FractionOfCount:
        return QStringLiteral("A count is a whole number.");
    case EntryRefusal::NotFinite:
        return QStringLiteral("Not a finite number.");
    case EntryRefusal::None:
        break;
    }
    return {};
}

QString SpinEditEntry::UnchangedNote(double Value, int Decimals, const QString& Unit)
{
    return QStringLiteral("Already ") + EntryValueText(Value, Decimals, Unit) + QStringLiteral(": nothing sent.");
}

QList<QRect> SpinEditEntry::CaptionRects(const QWidget* Window, const QWidget* Except)
{
    QList<QRect> rects;
    const auto placed = [Window](const QWidget* w, QSize size) { return QRect(w->mapTo(Window, QPoint(0, 0)), size); };
    const auto counts = [Except](const QWidget* w) {
        return w->isVisible() && (Except == nullptr || (w != Except && !Except->isAncestorOf(w)));
    };
    for (const QGroupBox* box : Window->findChildren<QGroupBox*>()) {
        if (!counts(box) || box->title().isEmpty())
            continue;
        // The title where the style draws it, and the group's top line it
        // interrupts.
        QStyleOptionGroupBox option;
        option.initFrom(box);
        option.text = box->title();
        option.textAlignment = box->alignment();
        option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
        const QRect title = box->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, box);
        rects << title.translated(box->mapTo(Window, QPoint(0, 0)))
                     .united(placed(box, QSize(box->width(), box->fontMetrics().height())));
    }
    for (const QLabel* label : Window->findChildren<QLabel*>()) {
        if (counts(label) && !label->text().isEmpty())
            rects << placed(label, label->size());
    }
    for (const QTabBar* tabs : Window->findChildren<QTabBar*>()) {
        if (counts(tabs))
            rects << placed(tabs, tabs->size());
    }
    for (const QAbstractButton* button : Window->findChildren<QAbstractButton*>()) {
        const bool captioned =
            qobject_cast<const QCheckBox*>(button) != nullptr || qobject_cast<const QRadioButton*>(button) != nullptr;
        if (captioned && counts(button) && !button->text().isEmpty())
            rects << placed(button, button->size());
    }
    return rects;
}

// ----------------------------------------------------------------------------
// Opening and closing

SpinEditEntry* SpinEditEntry::OpenIn(const QWidget* Window)
{
    if (Window == nullptr)
        return nullptr;
    const auto entries = Window->findChildren<SpinEditEntry*>(QString(), Qt::FindDirectChildrenOnly);
    for (SpinEditEntry* entry : entries) {
        if (!entry->fClosing)
            return entry;
    }
    return nullptr;
}

SpinEditEntry* SpinEditEntry::Open(TPlusSpinEdit* Spin)
{
    if (!Usable(Spin))
        return nullptr;
    if (SpinEditEntry* other = OpenIn(Spin->window()))
        other->Close(false);
    auto* entry = new SpinEditEntry(Spin);
    entry->show();
    entry->raise();
    entry->fEditor->setFocus(Qt::OtherFocusReason);
    return entry;
}

SpinEditEntry::SpinEditEntry(TPlusSpinEdit* Spin) : QFrame(Spin->window()), fSpin(Spin)
{
    setObjectName(QStringLiteral("SpinEditEntry"));
    setFrameShape(QFrame::NoFrame);

    fEditor = new QLineEdit(this);
    fEditor->setObjectName(QStringLiteral("SpinEditEntryEditor"));
    fEditor->setFont(Spin->font());
    fEditor->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    fEditor->setPlaceholderText(PlaceholderFor(Spin->Unit()));
    // Read out as the control it stands for.
    fEditor->setAccessibleName(Spin->accessibleName().isEmpty() ? Spin->objectName() : Spin->accessibleName());
    fEditor->setAccessibleDescription(HintFor(Spin->Unit()));
    // The value as it stands, in the form the entry reads, to be replaced
    // by typing or edited in place.
    fEditor->setText(EngineeringValue(Spin->Value(), Spin->Decimals(), Spin->Unit(), UnitWords::Symbols));
    fEditor->selectAll();
    fEditor->installEventFilter(this);

    fNote = new QLabel(this);
    fNote->setObjectName(QStringLiteral("SpinEditEntryNote"));
    fNote->setWordWrap(true);
    fNote->setAutoFillBackground(true);
    fNote->setFrameShape(QFrame::Box);
    fNote->setMargin(2);
    fNote->setForegroundRole(QPalette::ToolTipText);
    fNote->setBackgroundRole(QPalette::ToolTipBase);

    // The note about a clamped or rounded value is about the text it was
    // given for; once the text changes, Enter reads it afresh.
    connect(fEditor, &QLineEdit::textEdited, this, [this] {
        fPending.reset();
        ShowNote(HintFor(fSpin ? fSpin->Unit() : QString()));
    });
    // The control follows the window: it may move, hide with its page, be
    // disabled by a reading or go away, and the entry with it.
    Spin->installEventFilter(this);
    connect(Spin, &QObject::destroyed, this, [this] { Close(false); });

    ShowNote(HintFor(Spin->Unit()));
}

void SpinEditEntry::Close(bool GiveFocusBack)
{
    if (fClosing)
        return;
    fClosing = true;
    if (fSpin)
        fSpin->removeEventFilter(this);
    fEditor->removeEventFilter(this);
    hide();
    if (GiveFocusBack && fSpin)
        fSpin->setFocus(Qt::OtherFocusReason);
    deleteLater();
}

// ----------------------------------------------------------------------------
// Enter

void SpinEditEntry::Enter()
{
    TPlusSpinEdit* spin = fSpin;
    // Disabled while the entry was open (a reading, a mode change): nothing goes out.
    if (!Usable(spin)) {
        Close(false);
        return;
    }
    const QString unit = spin->Unit();
    const ValueEntryResult result = EnterValue(fEditor->text(), unit, LimitsOf(*spin));
    // Nothing would change: the entry closes with a word instead of a line.
    if (result.Outcome != EntryOutcome::Refused && SameAsShown(result.Value, spin->Value(), spin->Decimals())) {
        const QString word = UnchangedNote(spin->Value(), spin->Decimals(), unit);
        // Told before the focus returns, so that the control is announced
        // with its word.
        if (SpinEditAccessible* accessible = SpinEditAccessible::Of(spin))
            accessible->ShowNote(word);
        Close(true);
        QToolTip::showText(spin->mapToGlobal(QPoint(0, spin->height())), word, spin, QRect(), 4000);
        return;
    }
    switch (result.Outcome) {
    case EntryOutcome::Refused:
        fPending.reset();
        ShowNote(NoteFor(result, spin->Decimals(), unit), true);
        fEditor->setFocus(Qt::OtherFocusReason);
        return;
    case EntryOutcome::Clamped:
    case EntryOutcome::Rounded:
        // The second Enter sends what the note named, unless the limits have
        // changed meanwhile: then the note names the new value first.
        if (!fPending || *fPending != result.Value) {
            fPending = result.Value;
            ShowNote(NoteFor(result, spin->Decimals(), unit), true);
            return;
        }
        break;
    case EntryOutcome::Exact:
        break;
    }
    // Closed first, so that whatever the change handler shows finds the
    // focus on the control again.
    Close(true);
    spin->setValue(result.Value);
}

// ----------------------------------------------------------------------------
// Events

bool SpinEditEntry::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Watched == fEditor) {
        switch (Event->type()) {
        case QEvent::ShortcutOverride: {
            // Enter and Escape belong to the entry, not to a shortcut of the window.
            const int key = static_cast<QKeyEvent*>(Event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) {
                Event->accept();
                return true;
            }
            break;
        }
        case QEvent::KeyPress: {
            const int key = static_cast<QKeyEvent*>(Event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                Enter();
                return true;
            }
            if (key == Qt::Key_Escape) {
                Close(true);
                return true;
            }
            break;
        }
        case QEvent::FocusOut: {
            // Another control chosen: the entry is left as with Escape, and the
            // focus stays where the operator put it. Another window coming to
            // the front, or a menu of the editor, leaves it open.
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(Event)->reason();
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
                Close(false);
            break;
        }
        default:
            break;
        }
    } else if (Watched == fSpin) {
        switch (Event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
            PlaceOverSpin();
            break;
        case QEvent::Hide:
        case QEvent::EnabledChange:
            if (!Usable(fSpin))
                Close(false);
            break;
        default:
            break;
        }
    }
    return QFrame::eventFilter(Watched, Event);
}

// ----------------------------------------------------------------------------
// Geometry

void SpinEditEntry::ShowNote(const QString& Text, bool Said)
{
    fNote->setText(Text);
    fNote->setAccessibleName(Text);
    // The description is what a screen reader reads with the editor; a note
    // about an Enter is announced as well, since Orca 43 does not speak a
    // description change that comes through Qt 6.4's bridge.
    fEditor->setAccessibleDescription(Text);
    if (Said)
        TAnnouncer::Announce(this, Text);
    PlaceOverSpin();
}

void SpinEditEntry::PlaceOverSpin()
{
    if (!fSpin)
        return;
    const QWidget* window = parentWidget();
    const QRect spin(fSpin->mapTo(window, QPoint(0, 0)), fSpin->size());
    const QRect inside(QPoint(0, 0), QSize(std::max(window->width(), spin.width()), window->height()));

    // The note is as wide as its text on one line, at least as wide as the
    // control, at most as wide as the window; only a longer text wraps. (A
    // wrapping label's own size hint would wrap it early, at about 200 px.)
    const QMargins margins = fNote->contentsMargins();
    const int oneLine = fNote->fontMetrics().horizontalAdvance(fNote->text()) + margins.left() + margins.right() +
                        2 * fNote->margin() + 2;
    const int noteWidth = std::clamp(oneLine, spin.width(), inside.width());
    const int noteHeight =
        fNote->heightForWidth(noteWidth) > 0 ? fNote->heightForWidth(noteWidth) : fNote->sizeHint().height();
    // Under the control, left-aligned with it unless the window ends first,
    // is where the eye looks; over it and beside it come next. Where each of
    // these covers a caption, the note moves just clear of the caption in
    // its way: of all the places inside the window that cover no caption and
    // not the control, the one nearest the control, the earlier on a tie.
    const QList<QRect> captions = CaptionRects(window, this);
    const int alignedLeft = std::max(0, std::min(spin.left(), inside.width() - noteWidth));
    QList<int> tops{spin.bottom() + 1, spin.top() - noteHeight, spin.top()};
    QList<int> lefts{alignedLeft, spin.right() + 1, spin.left() - noteWidth};
    for (const QRect& caption : captions) {
        tops << caption.bottom() + 1 << caption.top() - noteHeight;
        lefts << caption.right() + 1 << caption.left() - noteWidth;
    }
    const auto free = [&captions, &spin](const QRect& place) {
        return !place.intersects(spin) && std::none_of(captions.cbegin(), captions.cend(),
                                                       [&place](const QRect& c) { return c.intersects(place); });
    };
    // The gap between the note and the control, across and down.
    const auto gap = [&spin](const QRect& place) {
        const int across = std::max({0, place.left() - spin.right(), spin.left() - place.right()});
        const int down = std::max({0, place.top() - spin.bottom(), spin.top() - place.bottom()});
        return across + down;
    };
    std::optional<QRect> chosen;
    for (const int top : tops) {
        for (const int left : lefts) {
            const QRect place(left, top, noteWidth, noteHeight);
            if (inside.contains(place) && free(place) && (!chosen || gap(place) < gap(*chosen)))
                chosen = place;
        }
    }
    // Every place covers a caption: under the control, or over it where the
    // window ends below, as long as the window is big enough for either.
    if (!chosen) {
        const QRect below(alignedLeft, spin.bottom() + 1, noteWidth, noteHeight);
        const QRect above(alignedLeft, spin.top() - noteHeight, noteWidth, noteHeight);
        chosen = inside.contains(below) || !inside.contains(above) ? below : above;
    }

    const QRect frame = spin.united(*chosen);
    setGeometry(frame);
    fEditor->setGeometry(spin.translated(-frame.topLeft()));
    fNote->setGeometry(chosen->translated(-frame.topLeft()));
    // The corner beside the control that neither covers stays the window's,
    // so a click there reaches the control under it.
    setMask(QRegion(fEditor->geometry()) + QRegion(fNote->geometry()));
}
