#include "ui/NetworkFace.h"

#include "network/FollowPlan.h"
#include "platform/Dialogs.h"
#include "ui/TMainForm.h"
#include "ui/TMainFormLink.h"

#include <QApplication>
#include <QTimer>

namespace {

constexpr int kOwedPollRetryMs = 2;

} // namespace

TNetworkFace::TNetworkFace(TMainForm& form, const ListenOptions& options)
    : QObject(&form), Listener(form.Link->Log, form.Link->Flags), fForm(form), fDialogs(form.Link->Dialogs)
{
    setObjectName(QStringLiteral("NetworkFace"));
    Listener.SetOptions(options);
    Listener.SetHost(this);
    TMainFormLink& link = *form.Link;
    link.Pump.SetLineSource(&Listener);
    connect(&Listener, &CommandListener::Changed, this, &TNetworkFace::ShowCaption);
    // A client's line goes as soon as the pause after the last exchange
    // allows, not at the pump's next tick.
    connect(&Listener, &CommandListener::LinesWaiting, this, [this] {
        if (fForm.Link != nullptr)
            fForm.Link->Pump.Wake();
    });
    // Whoever sets the caption (a reading, a silence, the generator answering
    // again), the note comes after it.
    connect(&form, &QWidget::windowTitleChanged, this, [this] {
        if (!fSettingCaption)
            ShowCaption();
    });
    // A box that is about to wait for the operator inside a client's exchange
    // (the generator fell silent) answers that client first: a script gets
    // its error line at the time-out, not when someone comes to the window.
    fDialogs.SetBeforeAsking([this] {
        TMainFormLink* current = fForm.Link;
        const bool silence = current != nullptr && current->Comm.AskingAboutSilence();
        Listener.AnswerInFlight(silence ? ClientError::NoReply : ClientError::Operator);
    });
    connect(&link.Poll.StatusTimer(), &QTimer::timeout, this, [this] {
        if (fForm.Link != nullptr && fForm.Link->Flags.PumpBusy && Listener.Listening() && !fPollOwed) {
            fPollOwed = true;
            QTimer::singleShot(kOwedPollRetryMs, this, &TNetworkFace::TryOwedPoll);
        }
    });
}

TNetworkFace::~TNetworkFace()
{
    fDialogs.SetBeforeAsking({});
}

TNetworkFace* TNetworkFace::Attach(TMainForm& form, const ListenOptions& options)
{
    if (form.Link == nullptr || form.Link->Flags.DemoMode)
        return nullptr;
    if (TNetworkFace* face = Of(form)) {
        face->Listener.SetOptions(options);
        return face;
    }
    return new TNetworkFace(form, options);
}

TNetworkFace* TNetworkFace::Of(const TMainForm& form)
{
    return form.findChild<TNetworkFace*>(QStringLiteral("NetworkFace"), Qt::FindDirectChildrenOnly);
}

bool TNetworkFace::StartListening()
{
    const bool listening = Listener.Listen();
    ShowCaption();
    return listening;
}

void TNetworkFace::StopListening()
{
    Listener.Close();
    ShowCaption();
}

void TNetworkFace::SetWhere(const ListenAddresses& where)
{
    ListenOptions options = Listener.Options();
    options.Where = where;
    Listener.SetOptions(options);
}

QString TNetworkFace::CaptionNote(const QString& endpoints, bool readOnly)
{
    return (readOnly ? QStringLiteral(" - network clients may query the generator (")
                     : QStringLiteral(" - network clients may change the generator (")) +
           endpoints + QLatin1Char(')');
}

void TNetworkFace::ShowCaption()
{
    QString title = fForm.windowTitle();
    if (!fNote.isEmpty())
        title.remove(fNote);
    fNote = Listener.Listening() ? CaptionNote(Listener.EndpointsText(), Listener.Options().ReadOnly) : QString();
    fSettingCaption = true;
    fForm.setWindowTitle(title + fNote);
    fSettingCaption = false;
}

bool TNetworkFace::PanelBusy() const
{
    const TMainFormLink* link = fForm.Link;
    if (link == nullptr || link->ComPort.IsShutDown())
        return true;
    // A reading, a replay, or a poll that is owed: they end by themselves.
    return link->Flags.CommandsDisabled || link->FileCommands.Running() || fPollOwed;
}

bool TNetworkFace::OperatorAsked() const
{
    const TMainFormLink* link = fForm.Link;
    return link != nullptr && (link->Dialogs.Asking() || QApplication::activeModalWidget() != nullptr);
}

void TNetworkFace::TryOwedPoll()
{
    TMainFormLink* link = fForm.Link;
    if (!fPollOwed || link == nullptr)
        return;
    if (link->Flags.PumpBusy || link->Flags.StatusPollBusy || link->ComPort.InUse()) {
        QTimer::singleShot(kOwedPollRetryMs, this, &TNetworkFace::TryOwedPoll);
        return;
    }
    fPollOwed = false;
    // A stopped timer (a reading in progress) restarts the poll itself.
    if (link->Poll.StatusTimer().isActive())
        link->Poll.StatusTimerTimer();
}

void TNetworkFace::LineAccepted(const QByteArray& line)
{
    TMainFormLink* link = fForm.Link;
    if (link == nullptr || link->ComPort.IsShutDown())
        return;
    const FollowUp follow = FollowUpFor(line, link->Info.Family, link->Info.ChannelCount);
    if (follow.FullReading) {
        // As a recall from the menu: the pump reads everything before any further line.
        link->Pump.RequestRefresh();
        return;
    }
    for (const FollowUp::Part& part : follow.Parts)
        fForm.ReadSettingsBack(part.Steps, part.Channel);
}
