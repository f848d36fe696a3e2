#pragma once

#include <QString>
#include <QWidget>

// Words for a screen reader that no focused control carries: the start, the
// progress and the end of work in the message window, notes added to the
// main window's caption. Qt 6.4 has no announcement event of its own, so each
// window of ours that speaks this way gets one small notification object:
// its accessible name is the words, and it is shown anew for every
// announcement, which Qt's bridge passes on as a notification becoming
// visible (Orca speaks those wherever the focus is). The same words go out as
// an Alert event of that object, for tools that listen for alerts.
//
// It draws nothing and takes no input; it sits in a corner of its window at
// one pixel.
class TAnnouncer : public QWidget {
    Q_OBJECT

public:
    // Says `Text` through the announcer of `Anywhere`'s window, made on first
    // use. Nothing for an empty text or without a widget.
    static void Announce(QWidget* Anywhere, const QString& Text);
    // The announcer of `Window` when one was made; none otherwise.
    static TAnnouncer* Of(const QWidget* Window);
    // From now on, every note added to `Window`'s caption (the parts after
    // " - " that the caption did not show before) is announced.
    static void AnnounceCaptionNotes(QWidget* Window);
    // The parts of a caption after its first, which is the window's own name
    // ("M434 … - silent since 10:02:03 - Save Settings To File waits …").
    static QStringList CaptionNotes(const QString& Caption);

    // The words last announced.
    const QString& Words() const { return fWords; }

private:
    explicit TAnnouncer(QWidget* Window);
    void Say(const QString& Text);

    QString fWords;
};
