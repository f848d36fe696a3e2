#include "platform/gui/KeyGuard.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QWidget>

namespace platform {

KeyGuard::KeyGuard(QWidget& dialog, int quietMs, bool dropRepeats)
    : fDialog(dialog), fQuietMs(quietMs), fDropRepeats(dropRepeats)
{}

KeyGuard::~KeyGuard()
{
    if (fArmed && QCoreApplication::instance() != nullptr)
        QCoreApplication::instance()->removeEventFilter(this);
}

void KeyGuard::HoldUntilReleased(const QSet<int>& keys, KeyIsDown isDown)
{
    fIsDown = std::move(isDown);
    fHeld.clear();
    if (!fIsDown)
        return;
    for (const int key : keys) {
        if (fIsDown(key))
            fHeld.insert(key);
    }
}

void KeyGuard::Arm()
{
    fGuarding = fQuietMs > 0;
    fQuiet.start();
    if (!fArmed && QCoreApplication::instance() != nullptr) {
        QCoreApplication::instance()->installEventFilter(this);
        fArmed = true;
    }
}

bool KeyGuard::Concerns(QObject* watched) const
{
    const auto* widget = qobject_cast<const QWidget*>(watched);
    return widget != nullptr && (widget == &fDialog || fDialog.isAncestorOf(widget));
}

bool KeyGuard::GuardPress()
{
    if (fGuarding && fQuiet.elapsed() >= fQuietMs)
        fGuarding = false;
    if (fGuarding)
        fQuiet.restart();
    return fGuarding;
}

bool KeyGuard::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::ShortcutOverride)
        return false;
    if (!Concerns(watched))
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    const int code = key->key();

    // Every press asks the guard, so that each one restarts it, also one
    // dropped for another reason (a repeat, a key held from before).
    const bool guarded = type != QEvent::KeyRelease && GuardPress();
    bool drop = false;
    if (fHeld.contains(code)) {
        // Any release of a held key may be the real one; the keyboard says.
        if (type == QEvent::KeyRelease && !key->isAutoRepeat() && !(fIsDown && fIsDown(code)))
            fHeld.remove(code);
        drop = true;
    } else if (type == QEvent::KeyRelease) {
        drop = !key->isAutoRepeat() ? fDropped.remove(code) : fDropped.contains(code);
    } else {
        drop = guarded || (fDropRepeats && key->isAutoRepeat()) || fDropped.contains(code);
        if (drop)
            fDropped.insert(code);
    }
    if (!drop)
        return false;
    // An accepted shortcut override keeps the key from any shortcut (the
    // buttons' mnemonics); the key press itself is then dropped here too.
    event->accept();
    return true;
}

} // namespace platform
