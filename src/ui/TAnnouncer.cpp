/*
 * Gives each window one hidden notification widget whose accessible name is the words last
 * announced, so that a screen reader hears text that no focused control carries. A factory maps
 * the TAnnouncer class to an accessible interface that reports Words() as its name; Announce
 * installs that factory before it makes a window's first announcer. Each announcement re-shows the
 * widget and, when an accessibility client is active, sends NameChanged and then Alert.
 * CaptionWatch, a child of the window found by its object name, compares the caption's parts after
 * each title change and announces only the new ones.
 */
#include "ui/TAnnouncer.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QEvent>

namespace {

class AnnouncerAccessible : public QAccessibleWidget {
public:
    explicit AnnouncerAccessible(TAnnouncer* Announcer) : QAccessibleWidget(Announcer, QAccessible::Notification) {}

    QString text(QAccessible::Text Kind) const override
    {
        // The name is the announced words, so whatever reads the name reads the announcement.
        if (Kind == QAccessible::Name)
            return static_cast<const TAnnouncer*>(widget())->Words();
        return QAccessibleWidget::text(Kind);
    }
};

QAccessibleInterface* AnnouncerFactory(const QString& ClassName, QObject* Object)
{
    // Only TAnnouncer objects get this interface; the cast confirms that the object really is one.
    if (ClassName == QLatin1String(TAnnouncer::staticMetaObject.className())) {
        if (auto* announcer = qobject_cast<TAnnouncer*>(Object))
            return new AnnouncerAccessible(announcer);
    }
    // Returning nullptr leaves every other class to Qt's other factories and its default
    // interfaces.
    return nullptr;
}

// Watches a window's caption for notes it did not show before.
class CaptionWatch : public QObject {
public:
    static constexpr const char* Name = "CaptionWatch";

    // Seeded with the caption's current notes, so notes already shown when the watch starts are
    // not announced.
    explicit CaptionWatch(QWidget* Window) : QObject(Window), fNotes(TAnnouncer::CaptionNotes(Window->windowTitle()))
    {
        // The object name is how AnnounceCaptionNotes finds an existing watch and avoids
        // installing a second one.
        setObjectName(QLatin1String(Name));
        Window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        if (Event->type() == QEvent::WindowTitleChange && Watched == parent()) {
            auto* window = static_cast<QWidget*>(parent());
            const QStringList notes = TAnnouncer::CaptionNotes(window->windowTitle());
            QStringList added;
            for (const QString& note : notes) {
                // With old parts [x] and new parts [x, y], only y is announced. Because fNotes is
                // replaced, a note that is removed and later shown again is announced again.
                if (!fNotes.contains(note))
                    added << note;
            }
            fNotes = notes;
            if (!added.isEmpty())
                TAnnouncer::Announce(window, added.join(QStringLiteral(". ")));
        }
        // The event is only observed, never consumed.
        return QObject::eventFilter(Watched, Event);
    }

private:
    QStringList fNotes;
};

} // namespace

TAnnouncer::TAnnouncer(QWidget* Window) : QWidget(Window)
{
    setObjectName(QStringLiteral("Announcer"));
    // Takes neither the mouse nor the focus, so announcing never pulls input away from the
    // operator's control.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setGeometry(0, 0, 1, 1);
}

TAnnouncer* TAnnouncer::Of(const QWidget* Window)
{
    return Window != nullptr ? Window->findChild<TAnnouncer*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

void TAnnouncer::Announce(QWidget* Anywhere, const QString& Text)
{
    if (Anywhere == nullptr || Text.isEmpty())
        return;
    // Every widget of a window shares that window's one announcer.
    QWidget* window = Anywhere->window();
    TAnnouncer* announcer = Of(window);
    if (announcer == nullptr) {
        // Qt adds a factory only once, however often it is installed.
        QAccessible::installFactory(AnnouncerFactory);
        announcer = new TAnnouncer(window);
    }
    announcer->Say(Text);
}

void TAnnouncer::Say(const QString& Text)
{
    fWords = Text;
    // Shown anew, so that the bridge reports it as appearing even when the
    // same words come twice.
    hide();
    show();
    // Without an active client, the words are still stored and the widget is still re-shown, but
    // no events are sent.
    if (!QAccessible::isActive())
        return;
    // NameChanged goes first, so the name already holds the new words when the Alert arrives.
    QAccessibleEvent named(this, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&named);
    QAccessibleEvent alert(this, QAccessible::Alert);
    QAccessible::updateAccessibility(&alert);
}

void TAnnouncer::AnnounceCaptionNotes(QWidget* Window)
{
    if (Window == nullptr ||
        Window->findChild<QObject*>(QLatin1String(CaptionWatch::Name), Qt::FindDirectChildrenOnly) != nullptr)
        return;
    // The watch is parented to the window and is deleted with it.
    new CaptionWatch(Window);
}

QStringList TAnnouncer::CaptionNotes(const QString& Caption)
{
    // split always returns at least one part, so removeFirst is fine: "A - b - c" gives [b, c],
    // and a caption without " - " gives an empty list.
    QStringList parts = Caption.split(QStringLiteral(" - "));
    parts.removeFirst();
    return parts;
}
