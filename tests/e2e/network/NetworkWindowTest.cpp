// Tools › Network Access as the operator uses it, with the real window
// against pulsegen-sim and real clients on loopback: dropping the selected
// client, breaking a lock, an address that did not open shown as an error,
// and the window's own keys.

#include "NetworkRig.h"

#include "ui/ListenerWindow.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QTcpServer>
#include <QTest>
#include <QTreeWidget>

namespace {

// The client list's row of the client connected from `client`'s socket.
QTreeWidgetItem* RowOf(const TListenerWindow& window, const NetClient& client)
{
    const QString peer = EndpointText(QHostAddress(QHostAddress::LocalHost), client.Socket.localPort());
    for (int i = 0; i < window.ClientList->topLevelItemCount(); ++i) {
        if (window.ClientList->topLevelItem(i)->text(1) == peer)
            return window.ClientList->topLevelItem(i);
    }
    return nullptr;
}

} // namespace

class NetworkWindowTest : public QObject {
    Q_OBJECT

private slots:
    // GIVEN one client holding the lock, one whose line waits for it and a
    // third; WHEN the operator breaks the lock, THEN the waiting line goes;
    // WHEN the operator drops the selected client, THEN it is told and
    // closed, and the others go on.
    void TheOperatorBreaksALockAndDropsAClient()
    {
        NetworkRig net;
        QVERIFY(net.Start());
        TListenerWindow* window = TListenerWindow::ShowFor(net.Rig.Form);
        NetClient holder(net.Port());
        NetClient waiter(net.Port());
        NetClient dropped(net.Port());
        QVERIFY(holder.Ask("&LOCK").startsWith("&LOCK OK"));
        QCOMPARE(waiter.Ask("&WAIT 60000"), QByteArray("&WAIT 60000"));
        QCOMPARE(dropped.Ask("&WAIT 1"), QByteArray("&WAIT 1"));
        window->Refresh();
        QCOMPARE(window->ClientList->topLevelItemCount(), 3);
        QVERIFY(window->BreakLockBtn->isEnabled());
        QVERIFY(!window->DropClientBtn->isEnabled());

        net.Rig.Mark();
        waiter.Send(":PULS1:DEL?\n");
        QTest::qWait(300);
        QVERIFY(!waiter.Socket.canReadLine());
        QCOMPARE(net.Wire(), QStringList());
        window->BreakLockBtn->click();
        QCOMPARE(waiter.ReadLine(), QByteArray("0"));
        QCOMPARE(net.Wire(), QStringList{":PULS1:DEL?"});
        QCOMPARE(net.Face->Listener.LockHolder(), 0);
        QVERIFY(!window->BreakLockBtn->isEnabled());
        QVERIFY(holder.Connected());

        QTreeWidgetItem* row = RowOf(*window, dropped);
        QVERIFY(row != nullptr);
        window->ClientList->setCurrentItem(row);
        QVERIFY(window->DropClientBtn->isEnabled());
        // The list is filled anew while the window is open: the choice stays.
        window->Refresh();
        QVERIFY(RowOf(*window, dropped) != nullptr && RowOf(*window, dropped)->isSelected());
        QVERIFY(window->DropClientBtn->isEnabled());
        window->DropClientBtn->click();
        const QByteArray told = dropped.ReadLine();
        QVERIFY2(told.startsWith("!ERR "), told.constData());
        QVERIFY(dropped.WaitClosed());
        QTRY_COMPARE(window->ClientList->topLevelItemCount(), 2);
        QVERIFY(RowOf(*window, dropped) == nullptr);
        QVERIFY(!window->DropClientBtn->isEnabled());
        QCOMPARE(waiter.Ask("*IDN?"), QByteArray("LK,M428,1234,1.2.3-4.5.6"));
        QVERIFY(holder.Connected());
    }

    // GIVEN 127.0.0.1 of the loopback pair held by another program, WHEN the
    // window listens on the pair, THEN the address is named in the error
    // line, apart from the state; once it opens the error line goes.
    void AnAddressThatDidNotOpenIsShownAsAnError()
    {
        WindowRig rig(QStringLiteral("M424"));
        QVERIFY(rig.Start());
        rig.RunLaunchReading();
        TNetworkFace* face = TNetworkFace::Attach(rig.Form, ListenOptions());
        QVERIFY(face != nullptr);
        TListenerWindow* window = TListenerWindow::ShowFor(rig.Form);
        QVERIFY(!window->ErrorLbl->isVisible());

        auto other = std::make_unique<QTcpServer>();
        QVERIFY(other->listen(QHostAddress(QHostAddress::LocalHost), 0));
        const QString port = QString::number(other->serverPort());
        window->ListenEdit->setText(port);
        window->ListenBtn->click();
        QVERIFY(face->Listener.Listening());
        QVERIFY(window->ErrorLbl->isVisible());
        QVERIFY2(window->ErrorLbl->text().startsWith(QStringLiteral("Cannot listen on 127.0.0.1:") + port + ": "),
                 qPrintable(window->ErrorLbl->text()));
        QVERIFY(!window->StateLbl->text().contains(QStringLiteral("127.0.0.1:") + port));
        // Plainly an error: not in the colour of the text around it.
        window->ErrorLbl->ensurePolished();
        QVERIFY(window->ErrorLbl->palette().color(QPalette::WindowText) !=
                window->StateLbl->palette().color(QPalette::WindowText));

        window->ListenBtn->click();
        other.reset();
        window->ListenBtn->click();
        QVERIFY(face->Listener.Listening());
        QVERIFY(!window->ErrorLbl->isVisible());
    }

    // Each button has a letter of its own; Escape and Close hide the window.
    void TheWindowsKeys()
    {
        NetworkRig net;
        QVERIFY(net.Start());
        TListenerWindow* window = TListenerWindow::ShowFor(net.Rig.Form);
        QCOMPARE(window->DropClientBtn->objectName(), QStringLiteral("DropClientBtn"));
        QCOMPARE(window->BreakLockBtn->objectName(), QStringLiteral("BreakLockBtn"));
        QStringList letters;
        const auto letterOf = [](const QString& text) {
            const qsizetype amp = text.indexOf(QLatin1Char('&'));
            return amp < 0 ? QString() : text.mid(amp + 1, 1).toUpper();
        };
        for (const QPushButton* button : window->findChildren<QPushButton*>())
            letters << letterOf(button->text());
        for (const QLabel* label : window->findChildren<QLabel*>()) {
            if (label->buddy() != nullptr)
                letters << letterOf(label->text());
        }
        QVERIFY2(!letters.contains(QString()), qPrintable(letters.join(QLatin1Char(' '))));
        QCOMPARE(QSet<QString>(letters.begin(), letters.end()).size(), letters.size());
        QCOMPARE(letterOf(window->DropClientBtn->text()), QStringLiteral("D"));
        QCOMPARE(letterOf(window->BreakLockBtn->text()), QStringLiteral("B"));

        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        QTest::keyClick(window->ClientList, Qt::Key_Escape);
        QTRY_VERIFY(!window->isVisible());
        QCOMPARE(TListenerWindow::ShowFor(net.Rig.Form), window);
        QVERIFY(window->isVisible());
        window->CloseBtn->click();
        QVERIFY(!window->isVisible());
        // Closing the window leaves the listener as it was.
        QVERIFY(net.Face->Listener.Listening());
    }
};

QTEST_MAIN(NetworkWindowTest)
#include "NetworkWindowTest.moc"
