#pragma once

#include "network/CommandListener.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

class TMainForm;
class TMainFormLink;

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
    // " - another client of the panel at tcp://127.0.0.1:5025 has locked the generator".
    static QString FarLockNote(const QString& device);
    // The port leads to another panel's socket (FarPanel).
    bool FarPanel() const { return fFarPanel; }

    // ListenerHost
    bool PanelBusy() const override;
    void LineAccepted(const QByteArray& line) override;
    bool OperatorAsked() const override;
    GeneratorPort Generator() const override;

    CommandListener Listener;

private:
    TNetworkFace(TMainForm& form, const ListenOptions& options);
    void ShowCaption();
    void TryOwedPoll();
    // After a status poll, when the port is another panel's socket: what was
    // changed there since the last poll is read again, and a lock held there
    // by another client is told in the caption.
    void FollowFarPanel();

    TMainForm& fForm;
    // Outlives the window; its hook must not outlive this face.
    platform::Dialogs& fDialogs;
    QString fNote;
    bool fSettingCaption = false;
    // The status timer went off while the pump served a line: the poll it
    // skipped runs as soon as the pump's pass is over, so a steady stream of
    // clients' lines never starves the run-state poll.
    bool fPollOwed = false;
    // Tells the listener each line the generator accepted from the window or a replay.
    std::unique_ptr<TerminalEcho> fAcceptedEcho;
    // The link whose exchange echoes through it: the window deletes its link
    // before this face.
    QPointer<TMainFormLink> fEchoLink;
    bool fFarPanel = false;
    // The far panel's number of its last accepted line that this window
    // has followed; none before the first answer.
    std::optional<quint64> fFarChanges;
    QString fFarNote;
};
