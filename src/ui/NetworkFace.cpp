#include "ui/NetworkFace.h"

#include "network/FarPanel.h"
#include "network/FollowPlan.h"
#include "platform/Dialogs.h"
#include "platform/PortDirectory.h"
#include "ui/TMainForm.h"
#include "ui/TMainFormLink.h"

#include <QApplication>
#include <QTimer>

namespace {

constexpr int kOwedPollRetryMs = 2;

// The window's terminal echo, passed through; a command line of the window's
// or a replay's that the generator answered with no error reply is noted as
// accepted. Clients' lines are noted by the listener itself.
class TAcceptedLinesEcho : public TerminalEcho {
public:
    TAcceptedLinesEcho(TerminalEcho& shown, const Communication& comm, CommandListener& listener)
        : fShown(shown), fComm(comm), fListener(listener)
    {}
    void AppendLine(const QString& line, TerminalColour colour) override
    {
        fShown.AppendLine(line, colour);
        // The echo is "(hh:nn:ss.zzz) " and the line.
        const qsizetype start = line.indexOf(QStringLiteral(") "));
        const QString text = line.mid(start >= 0 ? start + 2 : 0);
        if (colour == TerminalColour::Command) {
            fCommand = text;
            return;
        }
        if (!fCommand.isEmpty() && fComm.LastReply() == ReplyStatus::Answered &&
            !fComm.LastReplyText().startsWith(QLatin1Char('?')))
            fListener.NoteAccepted(fCommand.toLatin1());
        fCommand.clear();
    }
    void AppendClientLine(const QString& line, TerminalColour colour) override
    {
        fCommand.clear();
        fShown.AppendClientLine(line, colour);
    }
    void Clear() override { fShown.Clear(); }

private:
    TerminalEcho& fShown;
    const Communication& fComm;
    CommandListener& fListener;
    QString fCommand;
};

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
    fAcceptedEcho = std::make_unique<TAcceptedLinesEcho>(link.Echo, link.Comm, Listener);
    link.Comm.SetTerminal(fAcceptedEcho.get());
    fEchoLink = &link;
    // A panel on another panel: that one paces the generator and tells what
    // others changed there.
    fFarPanel = FarPanel::Probe(link.Ports.DevicePath(link.ComPort.Port()), link.ComPort, link.Comm);
    if (fFarPanel) {
        FarPanel::UseFarPanel(link.ComPort, link.Comm);
        // Followed from here on: what changes there before the first poll is
        // told by that poll.
        quint64 number = 0;
        if (FarPanel::ChangesFollowUp(link.Comm.QueryValue(QByteArrayLiteral("&CHANGES")), ModelFamily::None, 0,
                                      &number))
            fFarChanges = number;
        connect(&link.Poll, &StatusPoll::PollEnded, this, &TNetworkFace::FollowFarPanel);
    }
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
    if (fEchoLink != nullptr)
        fEchoLink->Comm.SetTerminal(&fEchoLink->Echo);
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
    fNote = (Listener.Listening() ? CaptionNote(Listener.EndpointsText(), Listener.Options().ReadOnly) : QString()) +
            fFarNote;
    fSettingCaption = true;
    fForm.setWindowTitle(title + fNote);
    fSettingCaption = false;
}

QString TNetworkFace::FarLockNote(const QString& device)
{
    return QStringLiteral(" - another client of the panel at ") + device + QStringLiteral(" has locked the generator");
}

ListenerHost::GeneratorPort TNetworkFace::Generator() const
{
    const TMainFormLink* link = fForm.Link;
    if (link == nullptr)
        return {};
    const int number = link->ComPort.Port();
    return {QStringLiteral("COM") + QString::number(number), link->Ports.DevicePath(number), link->ComPort.Baud()};
}

void TNetworkFace::FollowFarPanel()
{
    TMainFormLink* link = fForm.Link;
    if (link == nullptr || link->ComPort.IsShutDown() || link->Flags.PumpBusy || link->Flags.StatusPollBusy ||
        link->Flags.CommandsDisabled || link->ComPort.InUse() || link->FileCommands.Running())
        return;
    // As the poll does: the pump keeps off while these exchanges wait.
    link->Flags.StatusPollBusy = true;
    const QString status = link->Comm.QueryValue(QByteArrayLiteral("&STATUS"));
    const bool statusAnswered = link->Comm.LastReply() == ReplyStatus::Answered;
    // The exchange puts the "?" after the last word: "&CHANGES 41?".
    const QByteArray ask =
        fFarChanges.has_value() ? "&CHANGES " + QByteArray::number(*fFarChanges) : QByteArray("&CHANGES");
    const QString changes = link->ComPort.IsShutDown() ? QString() : link->Comm.QueryValue(ask);
    link->Flags.StatusPollBusy = false;
    if (link->ComPort.IsShutDown())
        return;
    if (statusAnswered) {
        const bool lockedByOther = status.contains(QLatin1String(" lock=client-"));
        const QString note = lockedByOther ? FarLockNote(link->Ports.DevicePath(link->ComPort.Port())) : QString();
        if (note != fFarNote) {
            fFarNote = note;
            ShowCaption();
        }
    }
    quint64 number = 0;
    const std::optional<FollowUp> follow =
        FarPanel::ChangesFollowUp(changes, link->Info.Family, link->Info.ChannelCount, &number);
    if (!follow)
        return;
    fFarChanges = number;
    if (follow->Empty())
        return;
    if (follow->FullReading) {
        link->Pump.RequestRefresh();
        return;
    }
    link->Flags.StatusPollBusy = true;
    for (const FollowUp::Part& part : follow->Parts)
        fForm.ReadSettingsBack(part.Steps, part.Channel);
    link->Flags.StatusPollBusy = false;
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
