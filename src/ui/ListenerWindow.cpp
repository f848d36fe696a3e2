/*
 * Runs the Network Access tool window: a state line, an error line, an address field with a listen
 * toggle and a client table, all rebuilt by Refresh from the face's CommandListener. Refresh runs
 * on the listener's Changed signal, on a 500 ms timer while the window is visible, and after every
 * button. Button handlers act through the face or its listener and keep their own parse or
 * permission failures in fProblem until the next listen click. Without a face the listen and
 * client controls are disabled.
 */
#include "ui/ListenerWindow.h"

#include "network/AddressRules.h"
#include "ui/NetworkFace.h"
#include "ui/TMainForm.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QSignalBlocker>
#include <QTreeWidget>

namespace {

// While the window is open its counts follow the clients' lines.
constexpr int kRefreshMs = 500;

} // namespace

// fFace comes from TNetworkFace::Of and is null when no face is attached to the form; every method
// checks it before touching the listener.
TListenerWindow::TListenerWindow(TMainForm& form) : QWidget(&form, Qt::Tool), fForm(form), fFace(TNetworkFace::Of(form))
{
    setObjectName(QStringLiteral("ListenerWindow"));
    setWindowTitle(QStringLiteral("Network Access"));

    StateLbl = new QLabel(this);
    StateLbl->setObjectName(QStringLiteral("StateLbl"));
    StateLbl->setWordWrap(true);
    StateLbl->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // An address that did not open is an error of its own, not a remark at
    // the end of the state: scripts that expect the panel there fail.
    ErrorLbl = new QLabel(this);
    ErrorLbl->setObjectName(QStringLiteral("ErrorLbl"));
    ErrorLbl->setWordWrap(true);
    ErrorLbl->setTextInteractionFlags(Qt::TextSelectableByMouse);
    ErrorLbl->setStyleSheet(QStringLiteral("color: #b00000; font-weight: bold;"));
    ErrorLbl->hide();
    // The ampersand makes Alt+O a mnemonic, and setBuddy sends that focus to the address field.
    auto* listenLbl = new QLabel(QStringLiteral("Listen &on [address:]port"), this);
    ListenEdit = new QLineEdit(this);
    ListenEdit->setObjectName(QStringLiteral("ListenEdit"));
    listenLbl->setBuddy(ListenEdit);
    ListenBtn = new QPushButton(this);
    ListenBtn->setObjectName(QStringLiteral("ListenBtn"));
    connect(ListenBtn, &QPushButton::clicked, this, &TListenerWindow::ListenBtnClick);
    ClientList = new QTreeWidget(this);
    ClientList->setObjectName(QStringLiteral("ClientList"));
    ClientList->setRootIsDecorated(false);
    ClientList->setHeaderLabels({QStringLiteral("Client"), QStringLiteral("Address"), QStringLiteral("Lines"),
                                 QStringLiteral("Waiting"), QStringLiteral("Lock")});
    ClientList->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    ClientList->setSelectionMode(QAbstractItemView::SingleSelection);
    // A new selection changes only whether the client buttons can act, so they are re-evaluated
    // without a full Refresh.
    connect(ClientList, &QTreeWidget::itemSelectionChanged, this, &TListenerWindow::EnableClientButtons);
    DropClientBtn = new QPushButton(QStringLiteral("&Drop Client"), this);
    DropClientBtn->setObjectName(QStringLiteral("DropClientBtn"));
    DropClientBtn->setToolTip(QStringLiteral("Close the selected client's connection; it is told why first."));
    connect(DropClientBtn, &QPushButton::clicked, this, &TListenerWindow::DropClientBtnClick);
    BreakLockBtn = new QPushButton(QStringLiteral("&Break Lock"), this);
    BreakLockBtn->setObjectName(QStringLiteral("BreakLockBtn"));
    BreakLockBtn->setToolTip(QStringLiteral("Take the lock from the client that holds it, so others' lines go."));
    connect(BreakLockBtn, &QPushButton::clicked, this, &TListenerWindow::BreakLockBtnClick);
    CloseBtn = new QPushButton(QStringLiteral("&Close"), this);
    CloseBtn->setObjectName(QStringLiteral("CloseBtn"));
    connect(CloseBtn, &QPushButton::clicked, this, &QWidget::close);
    // A tool window is no dialog: Escape closes it only when told so.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    // WindowShortcut keeps Escape bound to this tool window, so Escape in the main window does not
    // close it.
    escape->setContext(Qt::WindowShortcut);
    connect(escape, &QShortcut::activated, this, &QWidget::close);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(DropClientBtn);
    buttons->addWidget(BreakLockBtn);
    buttons->addStretch(1);
    buttons->addWidget(CloseBtn);
    auto* layout = new QGridLayout(this);
    layout->addWidget(StateLbl, 0, 0, 1, 3);
    layout->addWidget(ErrorLbl, 1, 0, 1, 3);
    layout->addWidget(listenLbl, 2, 0);
    layout->addWidget(ListenEdit, 2, 1);
    layout->addWidget(ListenBtn, 2, 2);
    layout->addWidget(ClientList, 3, 0, 1, 3);
    layout->addLayout(buttons, 4, 0, 1, 3);
    resize(520, 320);

    if (fFace != nullptr) {
        const ListenAddresses& where = fFace->Listener.Options().Where;
        // With no explicit address the field shows the port alone, port 0 showing as 5025;
        // otherwise the first address with the port.
        ListenEdit->setText(where.Addresses.isEmpty() || where.DefaultAddresses
                                ? QString::number(where.Port == 0 ? 5025 : where.Port)
                                : EndpointText(where.Addresses.first(), where.Port));
        connect(&fFace->Listener, &CommandListener::Changed, this, &TListenerWindow::Refresh);
    }
    fRefreshTimer.setInterval(kRefreshMs);
    // The timer keeps running while hidden but only refreshes a visible window, so the Lines and
    // Waiting counts move while the operator watches.
    connect(&fRefreshTimer, &QTimer::timeout, this, [this] {
        if (isVisible())
            Refresh();
    });
    fRefreshTimer.start();
    Refresh();
}

TListenerWindow* TListenerWindow::ShowFor(TMainForm& form)
{
    // One window per form: an existing direct child is reused, the empty name matching any.
    auto* window = form.findChild<TListenerWindow*>(QString(), Qt::FindDirectChildrenOnly);
    if (window == nullptr)
        window = new TListenerWindow(form);
    // Refreshed before showing because ticks do nothing while the window is hidden.
    window->Refresh();
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

void TListenerWindow::Refresh()
{
    if (fFace == nullptr) {
        StateLbl->setText(QStringLiteral("Network access is not available in demonstration mode."));
        ListenBtn->setText(QStringLiteral("&Listen"));
        ListenBtn->setEnabled(false);
        ListenEdit->setEnabled(false);
        DropClientBtn->setEnabled(false);
        BreakLockBtn->setEnabled(false);
        return;
    }
    const CommandListener& listener = fFace->Listener;
    const bool listening = listener.Listening();
    QString state;
    if (listening) {
        // For a read-only listener this reads "Listening on <endpoints> for clients from <allow
        // text> (queries only)."
        state = QStringLiteral("Listening on ") + listener.EndpointsText() + QStringLiteral(" for clients from ") +
                listener.Options().Allow.Text() +
                (listener.Options().ReadOnly ? QStringLiteral(" (queries only).") : QStringLiteral("."));
    } else {
        state = QStringLiteral("Not listening: no network client can reach the generator.");
    }
    // fProblem holds a parse or permission failure from the last Listen click until ListenBtnClick
    // clears it.
    if (!fProblem.isEmpty())
        state += QLatin1Char('\n') + fProblem;
    StateLbl->setText(state);
    // The addresses the last start of listening could not open, whether the
    // others opened or not.
    const QString error = listener.Error();
    ErrorLbl->setText(error.isEmpty() ? QString() : QStringLiteral("Cannot listen on ") + error + QLatin1Char('.'));
    ErrorLbl->setVisible(!error.isEmpty());
    ListenBtn->setText(listening ? QStringLiteral("&Stop Listening") : QStringLiteral("&Listen"));
    // The address matters only when listening starts, so it can be edited only while stopped.
    ListenEdit->setEnabled(!listening);

    // The list is filled anew; the operator's selection stays with its client.
    const int selected = SelectedClient();
    const QList<ClientSummary> clients = listener.Clients();
    {
        // Blocking signals stops clear() and the reselection from firing itemSelectionChanged; the
        // buttons are updated once after the loop.
        const QSignalBlocker quiet(ClientList);
        ClientList->clear();
        for (const ClientSummary& client : clients) {
            auto* item = new QTreeWidgetItem(ClientList);
            // The id under UserRole is what SelectedClient reads back.
            item->setData(0, Qt::UserRole, client.Id);
            item->setText(0, QString::number(client.Id));
            item->setText(1, client.Peer);
            item->setText(2, QString::number(client.Lines));
            item->setText(3, QString::number(client.Waiting));
            item->setText(4, client.HoldsLock ? QStringLiteral("holds it") : QString());
            if (client.Id == selected) {
                ClientList->setCurrentItem(item);
                item->setSelected(true);
            }
        }
    }
    EnableClientButtons();
}

int TListenerWindow::SelectedClient() const
{
    const QList<QTreeWidgetItem*> items = ClientList->selectedItems();
    // Zero stands for no selection, and the buttons and DropClientBtnClick treat it so.
    return items.isEmpty() ? 0 : items.constFirst()->data(0, Qt::UserRole).toInt();
}

void TListenerWindow::EnableClientButtons()
{
    const bool listening = fFace != nullptr && fFace->Listener.Listening();
    DropClientBtn->setEnabled(listening && SelectedClient() != 0);
    // Break Lock ignores the selection: it is enabled whenever some client holds the lock.
    BreakLockBtn->setEnabled(listening && fFace->Listener.LockHolder() != 0);
}

void TListenerWindow::ListenBtnClick()
{
    if (fFace == nullptr)
        return;
    // Each click starts over, so an old message does not outlive it.
    fProblem.clear();
    if (fFace->Listener.Listening()) {
        fFace->StopListening();
        Refresh();
        return;
    }
    QString error;
    const std::optional<ListenAddresses> where = ParseListenAddresses(ListenEdit->text().trimmed(), &error);
    if (!where.has_value()) {
        fProblem = QStringLiteral("Cannot listen: ") + error + QLatin1Char('.');
    } else if (!ListenAllowed(*where, fFace->Listener.Options().Allow, &error)) {
        fProblem = QStringLiteral("Cannot listen: ") + error + QLatin1Char('.');
    } else {
        // What did not open shows in the error line.
        fFace->SetWhere(*where);
        // SetWhere stores the addresses in the listener's options first, so StartListening uses
        // them.
        fFace->StartListening();
    }
    Refresh();
}

void TListenerWindow::DropClientBtnClick()
{
    const int id = SelectedClient();
    // Without a face or a selection nothing is dropped; the Refresh that follows rebuilds the list
    // either way.
    if (fFace != nullptr && id != 0)
        fFace->Listener.DropClient(id);
    Refresh();
}

void TListenerWindow::BreakLockBtnClick()
{
    // Takes the lock from whichever client holds it; no selection is needed.
    if (fFace != nullptr)
        fFace->Listener.BreakLock();
    Refresh();
}
