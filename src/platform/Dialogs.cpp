/*
 * Implements the answer rules that Dialogs declares: which button closing a box gives, and which
 * answers are harmless.
 */
#include "platform/Dialogs.h"

namespace platform {

DialogButton EscapeAnswer(const QList<DialogButton>& buttons)
{
    // Checked in this order, so {Retry, Ignore, Abort} gives Abort, while {Retry, Yes} matches
    // none and gives Retry.
    for (const DialogButton escape :
         {DialogButton::Abort, DialogButton::Cancel, DialogButton::Ignore, DialogButton::No, DialogButton::Ok}) {
        if (buttons.contains(escape))
            return escape;
    }
    return buttons.isEmpty() ? DialogButton::Ok : buttons.first();
}

bool IsHarmlessAnswer(DialogButton button)
{
    return button == DialogButton::Ok || button == DialogButton::Cancel || button == DialogButton::Abort ||
           button == DialogButton::Ignore;
}

} // namespace platform
