#pragma once

#include "network/CommandListener.h"

#include <QObject>
#include <QString>

class TMainForm;

namespace platform {
class Dialogs;
}

// The network face of the main window: its listener's clients' lines join the
// window's task pump, every setting the generator accepts from them is read
// back into the window (a recall or reset brings a full reading, as from the
// menu), and while it listens the caption says that clients may change the
// generator. Created once per window, after its creation handler; none in
// demonstration mode, where no generator answers.
class TNetworkFace : public QObject, public ListenerHost {
    Q_OBJECT

public:
    // Joins a listener with `options` to the window's pump; null in
    // demonstration mode or before the window's creation handler ran.
    static TNetworkFace* Attach(TMainForm& form, const ListenOptions& options);
    static TNetworkFace* Of(const TMainForm& form);
    ~TNetworkFace() override;

    // Listens as the options say; false, with the listener's Error(), when no
    // address could be opened.
    bool StartListening();
    void StopListening();
    // Listens at `where` from now on (the network window's field).
    void SetWhere(const ListenAddresses& where);

    // " - network clients may change the generator (127.0.0.1:5025)"; with
    // read-only clients, "may query".
    static QString CaptionNote(const QString& endpoints, bool readOnly);

    // ListenerHost
    bool PanelBusy() const override;
    void LineAccepted(const QByteArray& line) override;
    bool OperatorAsked() const override;

    CommandListener Listener;

private:
    TNetworkFace(TMainForm& form, const ListenOptions& options);
    void ShowCaption();
    void TryOwedPoll();

    TMainForm& fForm;
    // Outlives the window; its hook must not outlive this face.
    platform::Dialogs& fDialogs;
    QString fNote;
    bool fSettingCaption = false;
    // The status timer went off while the pump served a line: the poll it
    // skipped runs as soon as the pump's pass is over, so a steady stream of
    // clients' lines never starves the run-state poll.
    bool fPollOwed = false;
};
