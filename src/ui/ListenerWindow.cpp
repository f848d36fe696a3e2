#include "ui/ListenerWindow.h"

#include "network/AddressRules.h"
#include "ui/NetworkFace.h"
#include "ui/TMainForm.h"

#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

namespace {

// While the window is open its counts follow the clients' lines.
constexpr int kRefreshMs = 500;

} // namespace

TListenerWindow::TListenerWindow(TMainForm& form) : QWidget(&form, Qt::Tool), fForm(form), fFace(TNetworkFace::Of(form))
{
    setObjectName(QStringLiteral("ListenerWindow"));
    setWindowTitle(QStringLiteral("Network Access"));

    StateLbl = new QLabel(this);
    StateLbl->setObjectName(QStringLiteral("StateLbl"));
    StateLbl->setWordWrap(true);
    StateLbl->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* listenLbl = new QLabel(QStringLiteral("&Listen on [address:]port"), this);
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

    auto* layout = new QGridLayout(this);
    layout->addWidget(StateLbl, 0, 0, 1, 3);
    layout->addWidget(listenLbl, 1, 0);
    layout->addWidget(ListenEdit, 1, 1);
    layout->addWidget(ListenBtn, 1, 2);
    layout->addWidget(ClientList, 2, 0, 1, 3);
    resize(520, 300);

    if (fFace != nullptr) {
        const ListenAddresses& where = fFace->Listener.Options().Where;
        ListenEdit->setText(where.Addresses.isEmpty() || where.DefaultAddresses
                                ? QString::number(where.Port == 0 ? 5025 : where.Port)
                                : EndpointText(where.Addresses.first(), where.Port));
        connect(&fFace->Listener, &CommandListener::Changed, this, &TListenerWindow::Refresh);
    }
    fRefreshTimer.setInterval(kRefreshMs);
    connect(&fRefreshTimer, &QTimer::timeout, this, [this] {
        if (isVisible())
            Refresh();
    });
    fRefreshTimer.start();
    Refresh();
}

TListenerWindow* TListenerWindow::ShowFor(TMainForm& form)
{
    auto* window = form.findChild<TListenerWindow*>(QString(), Qt::FindDirectChildrenOnly);
    if (window == nullptr)
        window = new TListenerWindow(form);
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
        return;
    }
    const CommandListener& listener = fFace->Listener;
    const bool listening = listener.Listening();
    QString state;
    if (listening) {
        state = QStringLiteral("Listening on ") + listener.EndpointsText() + QStringLiteral(" for clients from ") +
                listener.Options().Allow.Text() +
                (listener.Options().ReadOnly ? QStringLiteral(" (queries only).") : QStringLiteral("."));
        if (!listener.Error().isEmpty())
            state += QStringLiteral(" Not on ") + listener.Error();
    } else {
        state = QStringLiteral("Not listening: no network client can reach the generator.");
    }
    if (!fProblem.isEmpty())
        state += QLatin1Char('\n') + fProblem;
    StateLbl->setText(state);
    ListenBtn->setText(listening ? QStringLiteral("&Stop Listening") : QStringLiteral("&Listen"));
    ListenEdit->setEnabled(!listening);

    const QList<ClientSummary> clients = listener.Clients();
    ClientList->clear();
    for (const ClientSummary& client : clients) {
        auto* item = new QTreeWidgetItem(ClientList);
        item->setText(0, QString::number(client.Id));
        item->setText(1, client.Peer);
        item->setText(2, QString::number(client.Lines));
        item->setText(3, QString::number(client.Waiting));
        item->setText(4, client.HoldsLock ? QStringLiteral("holds it") : QString());
    }
}

void TListenerWindow::ListenBtnClick()
{
    if (fFace == nullptr)
        return;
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
        fFace->SetWhere(*where);
        if (!fFace->StartListening())
            fProblem = QStringLiteral("Cannot listen: ") + fFace->Listener.Error() + QLatin1Char('.');
    }
    Refresh();
}
