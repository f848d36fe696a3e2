#include "ui/SpinEditEntry.h"

#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRegion>

#include <algorithm>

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
    switch (result.Outcome) {
    case EntryOutcome::Refused:
        fPending.reset();
        ShowNote(NoteFor(result, spin->Decimals(), unit));
        fEditor->setFocus(Qt::OtherFocusReason);
        return;
    case EntryOutcome::Clamped:
    case EntryOutcome::Rounded:
        // The second Enter sends what the note named, unless the limits have
        // changed meanwhile: then the note names the new value first.
        if (!fPending || *fPending != result.Value) {
            fPending = result.Value;
            ShowNote(NoteFor(result, spin->Decimals(), unit));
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

void SpinEditEntry::ShowNote(const QString& Text)
{
    fNote->setText(Text);
    fNote->setAccessibleName(Text);
    PlaceOverSpin();
}

void SpinEditEntry::PlaceOverSpin()
{
    if (!fSpin)
        return;
    const QWidget* window = parentWidget();
    const QPoint at = fSpin->mapTo(window, QPoint(0, 0));
    const QSize spinSize = fSpin->size();
    const int windowWidth = std::max(window->width(), spinSize.width());

    // The note is as wide as its text on one line, at least as wide as the
    // control, at most as wide as the window; only a longer text wraps. (A
    // wrapping label's own size hint would wrap it early, at about 200 px.)
    const QMargins margins = fNote->contentsMargins();
    const int oneLine = fNote->fontMetrics().horizontalAdvance(fNote->text()) + margins.left() + margins.right() +
                        2 * fNote->margin() + 2;
    const int noteWidth = std::clamp(oneLine, spinSize.width(), std::max(spinSize.width(), windowWidth));
    const int noteHeight =
        fNote->heightForWidth(noteWidth) > 0 ? fNote->heightForWidth(noteWidth) : fNote->sizeHint().height();
    // Left-aligned with the control unless the window ends first.
    const int left = std::max(0, std::min(at.x(), windowWidth - noteWidth));
    const int width = std::max(at.x() + spinSize.width(), left + noteWidth) - left;
    // Under the control, or over it where the window ends below.
    const bool above = at.y() + spinSize.height() + noteHeight > window->height() && at.y() >= noteHeight;
    const int top = above ? at.y() - noteHeight : at.y();

    setGeometry(left, top, width, spinSize.height() + noteHeight);
    fEditor->setGeometry(at.x() - left, above ? noteHeight : 0, spinSize.width(), spinSize.height());
    fNote->setGeometry(0, above ? 0 : spinSize.height(), noteWidth, noteHeight);
    // The corner beside the control that neither covers stays the window's,
    // so a click there reaches the control under it.
    setMask(QRegion(fEditor->geometry()) + QRegion(fNote->geometry()));
}
