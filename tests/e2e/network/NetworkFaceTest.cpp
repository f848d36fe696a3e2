// The network face of the real window against pulsegen-sim: a client's lines
// reach the generator through the task pump and their replies come back to
// it alone; what the generator accepts shows in the window; the panel's own
// commands (lock, wait, drop, status), read-only clients, the allowed
// networks, the log, the terminal, the Network Access window and the caption.

#include "NetworkRig.h"

#include "CrLfFile.h"

#include "ui/ListenerWindow.h"
#include "ui/TPlusSpinEdit.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QTreeWidget>

// Each slot builds its own NetworkRig or WindowRig and tears it down when the slot ends, so no
// listener, client or generator state carries from one test to the next.
class NetworkFaceTest : public QObject {
    Q_OBJECT

private slots:
    // A client's set goes to the generator and is read back at once. The window's control, the
    // SettingsChanged signal and the link's cached channel state all take the new value. A refused
    // set leaves them all as they were.
    void ClientsSetAndTheWindowFollowsTheGeneratorsAnswer()
    {
        NetworkRig net;
        QVERIFY(net.Start());
        // The read-back's time on the wire is asserted: at the program's pause.
        net.Rig.Link().Comm.SetPauseMs(Communication::kDefaultPauseMs);
        // The spy counts SettingsChanged emissions from the link from here on; at least one must
        // follow the accepted set.
        QSignalSpy changed(&net.Rig.Link(), &TMainFormLink::SettingsChanged);
        NetClient client(net.Port());
        QVERIFY(client.Connected());
        // From the mark on, net.Wire() lists only what reaches the generator after this point, so
        // the launch reading stays out of the comparisons.
        net.Rig.Mark();

        QCOMPARE(client.Ask("*IDN?"), QByteArray("LK,M428,1234,1.2.3-4.5.6"));
        QCOMPARE(client.Ask(":PULS2:DEL 0.00125"), QByteArray("ok"));
        // Read back through the reading's path at once, not at the next poll.
        QCOMPARE(net.Rig.Form.ChDelayAdj[2]->Value(), 0.00125);
        QVERIFY(changed.count() >= 1);
        QCOMPARE(net.Wire(), (QStringList{"*IDN?", ":PULS2:DEL 0.00125", ":PULS2:DEL?"}));
        const QList<TranscriptLine> wire = net.Rig.Sim.Transcript();
        // Keeps the index of the last transcript line equal to the set, or -1 if none is found.
        // The line right after it must then be the read-back, with no poll or other line between.
        qsizetype set = -1;
        for (qsizetype i = 0; i < wire.size(); ++i) {
            if (wire.at(i).Line == QLatin1String(":PULS2:DEL 0.00125"))
                set = i;
        }
        QVERIFY(set >= 0 && set + 1 < wire.size());
        QCOMPARE(wire.at(set + 1).Line, QStringLiteral(":PULS2:DEL?"));
        // Both times come from the simulator's transcript. A gap of 100 ms or more means the
        // read-back waited for something other than the pause.
        QVERIFY2(wire.at(set + 1).Ms - wire.at(set).Ms < 100.0, "the read-back came late");

        // A long-form header, and a width: the channel's own control follows.
        QCOMPARE(client.Ask("pulse3:width 2.5e-6"), QByteArray("ok"));
        // The control arrays are indexed by channel number as in the header, so PULSE3 maps to
        // index 3 and PULS2 to index 2.
        QCOMPARE(net.Rig.Form.ChWidthAdj[3]->Value(), 2.5e-6);
        // A refused value changes nothing and asks nothing back.
        net.Rig.Mark();
        // The generator's refusal goes back to the client as it came. Because the reply is not
        // "ok", no read-back query follows, and the wire holds the one line.
        QCOMPARE(client.Ask(":PULS2:DEL nonsense"), QByteArray("?2"));
        QCOMPARE(net.Wire(), QStringList{":PULS2:DEL nonsense"});
        QCOMPARE(net.Rig.Form.ChDelayAdj[2]->Value(), 0.00125);
        // The cached settings a save or the diagram use follow too.
        QCOMPARE(net.Rig.Link().ChannelState[2].Delay, 0.00125);
    }

    // Settings a client changed over the network reach a file saved from the window.
    void ASaveAfterAClientsChangeWritesTheNewValue()
    {
        QTemporaryDir folder;
        NetworkRig net;
        QVERIFY(net.Start());
        NetClient client(net.Port());
        QCOMPARE(client.Ask(":PULS2:DEL 0.00125"), QByteArray("ok"));
        const QString path = QDir(folder.path()).filePath(QStringLiteral("after.txt"));
        // The path is queued as the file dialog's answer, so the save needs no one at the panel.
        net.Rig.Dialogs.AnswerFile(path);
        net.Rig.Form.SaveToFile1Click();
        // Spins the event loop for up to 30 s until the file exists.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(path), 30000);
        const QStringList lines = CrLfFileLines(path);
        QVERIFY2(lines.contains(QStringLiteral(":PULS2:DEL 0.00125")), qPrintable(lines.join(QLatin1Char('\n'))));
    }

    void TheTerminalAndTheLogShowClientsLinesAndWhoCameAndWent()
    {
        QStringList log;
        NetworkRig net;
        net.Log = &log;
        QVERIFY(net.Start());
        {
            // The client lives only inside this block. Its socket closes when the block ends,
            // which makes the panel log it leaving after its one line.
            NetClient client(net.Port());
            QVERIFY(client.Connected());
            QCOMPARE(client.Ask(":PULS1:WIDT 0.000003"), QByteArray("ok"));
        }
        // WaitFor keeps the event loop running until exactly one leave line appears.
        QVERIFY(WindowRig::WaitFor([&log] { return log.filter(QStringLiteral(" left after 1 lines")).size() == 1; }));
        const QString terminal = net.Rig.Form.ResponseList->toPlainText();
        QVERIFY2(terminal.contains(QStringLiteral(") :PULS1:WIDT 0.000003\n")), qPrintable(terminal));
        QVERIFY2(terminal.contains(QStringLiteral(") ok")), qPrintable(terminal));

        // The two filters in turn keep only lines that hold both the "Network (" prefix and the
        // listening text.
        QCOMPARE(log.filter(QStringLiteral("Network (")).filter(QStringLiteral("listening on 127.0.0.1:")).size(), 1);
        QCOMPARE(log.filter(QRegularExpression(QStringLiteral("client 1 127\\.0\\.0\\.1:\\d+ connected$"))).size(), 1);
        // In the log, the client's line comes first, then the "Sent" line for the generator, then
        // the reply. QStringList::value returns an empty string past the end, so a missing line
        // fails the check instead of crashing.
        const qsizetype said = log.indexOf(QRegularExpression(QStringLiteral(".*client 1 .*: :PULS1:WIDT 0\\.000003")));
        QVERIFY(said >= 0);
        QVERIFY(log.value(said + 1).startsWith(QStringLiteral("Sent    (")));
        QVERIFY(log.value(said + 1).endsWith(QStringLiteral(":PULS1:WIDT 0.000003")));
        QVERIFY(log.value(said + 2).endsWith(QStringLiteral(": ok")));
    }

    // A recall changes every setting on the generator at once. It is followed by a full reading of
    // the generator, not by a single read-back.
    void ARecallByAClientBringsTheFullReading()
    {
        NetworkRig net;
        QVERIFY(net.Start());
        NetClient client(net.Port());
        QCOMPARE(client.Ask(":PULS1:DEL 0.002"), QByteArray("ok"));
        QCOMPARE(client.Ask("*SAV 3"), QByteArray("ok"));
        QCOMPARE(client.Ask(":PULS1:DEL 0.001"), QByteArray("ok"));
        QCOMPARE(net.Rig.Form.ChDelayAdj[1]->Value(), 0.001);
        // The generator changes behind the panel's back: only a full reading shows it.
        net.Rig.Mark();
        QCOMPARE(client.Ask("*RCL 3"), QByteArray("ok"));
        // The next line waits for the reading, so its answer finds the window read.
        QCOMPARE(client.Ask("*IDN?"), QByteArray("LK,M428,1234,1.2.3-4.5.6"));
        QCOMPARE(net.Rig.Form.ChDelayAdj[1]->Value(), 0.002);
        // The expected wire is the recall, then every query of the full reading with '?' appended,
        // then the client's *IDN?. The reading must finish before the client's next line is sent.
        const QStringList reading = FullReadingQueries(ModelFamily::M42, 8, QList<bool>(8, false));
        QStringList expected{QStringLiteral("*RCL 3")};
        for (const QString& query : reading)
            expected << query + QLatin1Char('?');
        expected << QStringLiteral("*IDN?");
        QCOMPARE(net.Wire(), expected);
    }

    void WhileAQuestionIsOpenLinesAreAnsweredAtOnce()
    {
        NetworkRig net;
        QVERIFY(net.Start());
        NetClient client(net.Port());
        net.Rig.Mark();
        QDialog question(&net.Rig.Form);
        question.setModal(true);
        question.show();
        QVERIFY(QApplication::activeModalWidget() == &question);
        QElapsedTimer waited;
        waited.start();
        // The refusal must come within 1 s, and nothing may reach the generator while the question
        // is open.
        QCOMPARE(client.Ask("*IDN?"), QByteArray("!ERR operator: a question waits for the operator at the panel"));
        QVERIFY2(waited.elapsed() < 1000, qPrintable(QString::number(waited.elapsed())));
        QCOMPARE(net.Wire(), QStringList());
        // Once it is answered, lines go again.
        question.close();
        // "0" is the simulator's delay for channel 1, which this test never set.
        QCOMPARE(client.Ask(":PULS1:DEL?"), QByteArray("0"));
        QCOMPARE(net.Wire(), QStringList{":PULS1:DEL?"});
    }

    void ASilentGeneratorGivesAnErrorLineNotSilence()
    {
        NetworkRig net;
        QVERIFY(net.Start());
        // Shortens how long the link waits for an answer, so the no-reply error comes quickly.
        net.Rig.Link().ComPort.SetResponseTime(300);
        // Ignore is prepared as the answer to a button dialog the panel may raise when the
        // generator stays silent, so no dialog blocks the test.
        net.Rig.Dialogs.AnswerButton(platform::DialogButton::Ignore);
        NetClient client(net.Port());
        // Control talks to the simulator directly. Its commands never appear on the generator's
        // wire.
        QCOMPARE(net.Rig.Sim.Control(QStringLiteral("silent on")), QStringLiteral("ok"));
        QCOMPARE(client.Ask(":PULS1:DEL?"), QByteArray("!ERR no reply: the generator did not answer"));
        QCOMPARE(net.Rig.Sim.Control(QStringLiteral("silent off")), QStringLiteral("ok"));
        QCOMPARE(client.Ask("*IDN?"), QByteArray("LK,M428,1234,1.2.3-4.5.6"));
    }

    void TheLockKeepsOthersWaitingBoundedAndEndsWithItsHolder()
    {
        NetworkRig net;
        ListenOptions options;
        // The lock does not lapse from idleness during this test.
        options.LockIdleMs = 60000;
        QVERIFY(net.Start(options));
        auto a = std::make_unique<NetClient>(net.Port());
        NetClient b(net.Port());
        QCOMPARE(a->Ask("&LOCK"), QByteArray("&LOCK OK max-ms=300000"));
        // B's lines now wait up to 300 ms for the lock before being refused. The command is echoed
        // as its reply.
        QCOMPARE(b.Ask("&WAIT 300"), QByteArray("&WAIT 300"));
        QElapsedTimer waited;
        waited.start();
        QCOMPARE(b.Ask("*IDN?"), QByteArray("!ERR locked: another client holds the generator"));
        // The lower bound, just under 300, shows the refusal came after the wait. The upper bound
        // shows the wait is bounded.
        QVERIFY2(waited.elapsed() >= 290 && waited.elapsed() < 3000, qPrintable(QString::number(waited.elapsed())));
        QCOMPARE(b.Ask("&LOCK 100"), QByteArray("!ERR locked: another client holds the generator"));
        QVERIFY(b.Ask("&STATUS?").contains(" lock=client-1 "));
        QCOMPARE(a->Ask("*IDN?"), QByteArray("LK,M428,1234,1.2.3-4.5.6"));
        QVERIFY(a->Ask("&STATUS?").contains(" lock=yours "));

        // A line of B's that waits is served as soon as A leaves.
        QCOMPARE(b.Ask("&WAIT 10000"), QByteArray("&WAIT 10000"));
        net.Rig.Mark();
        // Send does not wait for a reply. After 200 ms, B has no line to read and the generator
        // has received nothing.
        b.Send(":PULS4:DEL?\n");
        QTest::qWait(200);
        QVERIFY(!b.Socket.canReadLine());
        QCOMPARE(net.Wire(), QStringList());
        // Destroying A closes its connection. The lock ends with it, and B's waiting query goes
        // out and is answered.
        a.reset();
        QCOMPARE(b.ReadLine(), QByteArray("0"));
        QCOMPARE(b.Ask("&LOCK"), QByteArray("&LOCK OK max-ms=300000"));
        QCOMPARE(b.Ask("&UNLOCK"), QByteArray("&UNLOCK OK"));
        // A second unlock is refused, because the first one left B holding nothing.
        QCOMPARE(b.Ask("&UNLOCK"), QByteArray("!ERR not locked: this client holds no lock"));
    }

    void AnIdleLockEnds()
    {
        NetworkRig net;
        ListenOptions options;
        // The lock lapses after 300 ms with no line from its holder.
        options.LockIdleMs = 300;
        QVERIFY(net.Start(options));
        NetClient a(net.Port());
        NetClient b(net.Port());
        QCOMPARE(a.Ask("&LOCK"), QByteArray("&LOCK OK max-ms=300000"));
        QElapsedTimer waited;
        waited.start();
        QCOMPARE(b.Ask("*IDN?"), QByteArray("LK,M428,1234,1.2.3-4.5.6"));
        // At least 250 ms rather than 300 leaves room for timer slack. B's query was served only
        // after A's lock lapsed.
        QVERIFY2(waited.elapsed() >= 250, qPrintable(QString::number(waited.elapsed())));
        QVERIFY(a.Ask("&STATUS?").contains(" lock=none "));
    }

    void DropTakesBackTheLinesThatWait()
    {
        NetworkRig net;
        QVERIFY(net.Start());
        NetClient a(net.Port());
        NetClient b(net.Port());
        QCOMPARE(a.Ask("&LOCK"), QByteArray("&LOCK OK max-ms=300000"));
        net.Rig.Mark();
        // The &WAIT and three sets go in one write. The sets stay queued behind A's lock.
        b.Send("&WAIT 60000\n:PULS1:DEL 1\n:PULS2:DEL 1\n:PULS3:DEL 1\n");
        QCOMPARE(b.ReadLine(), QByteArray("&WAIT 60000"));
        // A panel command too waits its turn behind them: replies keep the lines' order.
        QTRY_COMPARE(net.Face->Listener.Clients().value(1).Waiting, 3);
        // Each dropped line is answered in its place, then the count.
        b.Send("&DROP\n");
        // Each of the three dropped sets gets its own error, in order, before the "&DROP 3" count.
        for (int i = 0; i < 3; ++i)
            QCOMPARE(b.ReadLine(), QByteArray("!ERR dropped: &DROP took the line back unsent"));
        QCOMPARE(b.ReadLine(), QByteArray("&DROP 3"));
        QCOMPARE(a.Ask("&UNLOCK"), QByteArray("&UNLOCK OK"));
        QCOMPARE(b.Ask("*IDN?"), QByteArray("LK,M428,1234,1.2.3-4.5.6"));
        // The wire holds only the later *IDN?, so none of the dropped sets ever reached the
        // generator.
        QCOMPARE(net.Wire(), QStringList{"*IDN?"});
    }

    void PanelCommandsAndBadLinesGetTheirOwnReplies()
    {
        NetworkRig net;
        QVERIFY(net.Start());
        NetClient client(net.Port());
        net.Rig.Mark();
        QCOMPARE(client.Ask("&HELP?"),
                 QByteArray("&HELP &LOCK [ms], &UNLOCK, &WAIT ms, &DROP, &STATUS?, &CHANGES?, &HELP?"));
        QCOMPARE(client.Ask("&FOO"), QByteArray("!ERR panel command: unknown panel command (&HELP? lists them)"));
        QCOMPARE(client.Ask("&WAIT soon"),
                 QByteArray("!ERR panel command: &WAIT takes a wait in milliseconds, 0 to 600000"));
        // Giving the length 6 keeps the trailing NUL, which the plain char* constructor would stop
        // at. The NUL makes the line bad.
        QCOMPARE(client.Ask(QByteArray("*IDN?\0", 6)), QByteArray("!ERR bad line: control characters"));
        const QByteArray status = client.Ask("&STATUS?");
        // lines=5 counts every line this client has sent, including this one: &HELP?, &FOO, &WAIT
        // soon, the NUL line and &STATUS?. Refused lines count too.
        QVERIFY2(status.startsWith("&STATUS listening=127.0.0.1:" + QByteArray::number(net.Port()) +
                                   " clients=1 you=client-1 lock=none waiting=0 yours=0 lines=5 read-only=no"),
                 status.constData());
        // Blank lines ask nothing and get nothing; CR, LF and CR LF all end a line.
        client.Send("\n\r\n  \n*IDN?\r:PULS1:DEL?\r\n*IDN?\n");
        QCOMPARE(client.ReadLine(), QByteArray("LK,M428,1234,1.2.3-4.5.6"));
        QCOMPARE(client.ReadLine(), QByteArray("0"));
        QCOMPARE(client.ReadLine(), QByteArray("LK,M428,1234,1.2.3-4.5.6"));
        // None of the panel's own lines reached the generator.
        QCOMPARE(net.Wire(), (QStringList{"*IDN?", ":PULS1:DEL?", "*IDN?"}));
    }

    void ReadOnlyClientsMayOnlyAsk()
    {
        NetworkRig net;
        ListenOptions options;
        options.ReadOnly = true;
        QVERIFY(net.Start(options));
        NetClient client(net.Port());
        net.Rig.Mark();
        const QByteArray refused =
            "!ERR read only: only queries of settings are taken (every ';'-joined command a HEADER?)";
        QCOMPARE(client.Ask(":PULS1:DEL 0.5"), refused);
        // *RCL and &LOCK are refused like a set: only header queries pass, and panel commands that
        // aren't queries are refused too.
        QCOMPARE(client.Ask("*RCL 0"), refused);
        QCOMPARE(client.Ask("&LOCK"), refused);
        QCOMPARE(client.Ask(":PULS1:DEL?"), QByteArray("0"));
        QCOMPARE(net.Wire(), QStringList{":PULS1:DEL?"});
        QVERIFY(net.Rig.Form.windowTitle().endsWith(QStringLiteral(" - network clients may query the generator (") +
                                                    net.Face->Listener.EndpointsText() + QLatin1Char(')')));
    }

    void APeerOutsideTheAllowedNetworksIsClosedAtOnce()
    {
        QStringList log;
        NetworkRig net;
        net.Log = &log;
        std::optional<ListenOptions> options =
            MakeListenOptions(QStringLiteral("0.0.0.0:0"), QStringLiteral("127.0.0.1/32"), false);
        QVERIFY(options.has_value());
        QVERIFY(net.Start(*options));
        net.Rig.Mark();

        // The client binds its own end to 127.0.0.2. It is still on loopback, but its peer address
        // falls outside the /32.
        NetClient outside(net.Port(), QHostAddress(QStringLiteral("127.0.0.1")),
                          QHostAddress(QStringLiteral("127.0.0.2")));
        outside.Send("*IDN?\n");
        // The connection is closed without one byte of reply.
        QVERIFY(outside.WaitClosed());
        QCOMPARE(outside.Socket.bytesAvailable(), 0);
        QVERIFY(WindowRig::WaitFor([&log] { return !log.filter(QStringLiteral("127.0.0.2:")).isEmpty(); }));
        QVERIFY2(log.filter(QStringLiteral("127.0.0.2:"))
                     .first()
                     .contains(QStringLiteral(" refused: not in the allowed networks (127.0.0.1/32)")),
                 qPrintable(log.join('\n')));

        NetClient inside(net.Port());
        QCOMPARE(inside.Ask("*IDN?"), QByteArray("LK,M428,1234,1.2.3-4.5.6"));
        QCOMPARE(net.Wire(), QStringList{"*IDN?"});
        // Only the allowed client is counted; the refused one never joined the listener's list.
        QCOMPARE(net.Face->Listener.Clients().size(), 1);
    }

    void TheNinthClientIsTurnedAway()
    {
        NetworkRig net;
        QVERIFY(net.Start());
        std::vector<std::unique_ptr<NetClient>> clients;
        for (int i = 0; i < 8; ++i) {
            clients.push_back(std::make_unique<NetClient>(net.Port()));
            // The &WAIT round trip ensures each client is registered before the next one connects,
            // so exactly eight are in when the ninth arrives.
            QCOMPARE(clients.back()->Ask("&WAIT 1"), QByteArray("&WAIT 1"));
        }
        NetClient ninth(net.Port());
        // The ninth is told why without asking anything, then closed.
        QCOMPARE(ninth.ReadLine(), QByteArray("!ERR too many clients: 8 are connected"));
        QVERIFY(ninth.WaitClosed());
        // Destroying the last client frees a place. Once the listener counts seven, a newcomer is
        // served.
        clients.pop_back();
        QVERIFY(WindowRig::WaitFor([&net] { return net.Face->Listener.Clients().size() == 7; }));
        NetClient next(net.Port());
        QCOMPARE(next.Ask("*IDN?"), QByteArray("LK,M428,1234,1.2.3-4.5.6"));
    }

    void TheNetworkWindowSwitchesListeningAndTheCaptionSaysSo()
    {
        WindowRig rig(QStringLiteral("M424"));
        QVERIFY(rig.Start());
        rig.RunLaunchReading();
        TNetworkFace* face = TNetworkFace::Attach(rig.Form, ListenOptions());
        QVERIFY(face != nullptr);
        const QString caption = rig.Form.windowTitle();

        auto* tools = rig.Form.findChild<QMenu*>(QStringLiteral("ools1"));
        QVERIFY(tools != nullptr);
        QAction* last = tools->actions().last();
        QCOMPARE(last->objectName(), QStringLiteral("NetworkAccess1"));
        QCOMPARE(last->text().remove(QLatin1Char('&')), QStringLiteral("Network Access..."));
        last->trigger();
        auto* window = rig.Form.findChild<TListenerWindow*>();
        QVERIFY(window != nullptr);
        QVERIFY(window->isVisible());
        QCOMPARE(window->StateLbl->text(), QStringLiteral("Not listening: no network client can reach the generator."));
        QCOMPARE(window->ListenEdit->text(), QStringLiteral("5025"));

        // Another address than loopback without --allow: refused, nothing opened.
        window->ListenEdit->setText(QStringLiteral("0.0.0.0:0"));
        window->ListenBtn->click();
        QVERIFY(!face->Listener.Listening());
        QVERIFY(window->StateLbl->text().contains(QStringLiteral("needs --allow")));

        // Port 0 lets the system pick a free port, and EndpointsText reports the one it chose.
        window->ListenEdit->setText(QStringLiteral("127.0.0.1:0"));
        window->ListenBtn->click();
        QVERIFY(face->Listener.Listening());
        const QString where = face->Listener.EndpointsText();
        QCOMPARE(rig.Form.windowTitle(),
                 caption + QStringLiteral(" - network clients may change the generator (") + where + QLatin1Char(')'));
        {
            NetClient client(face->Listener.Port());
            QCOMPARE(client.Ask("*IDN?"), QByteArray("LK,M424,1234,1.2.3-4.5.6"));
            window->Refresh();
            QCOMPARE(window->ClientList->topLevelItemCount(), 1);
            QCOMPARE(window->ClientList->topLevelItem(0)->text(2), QStringLiteral("1"));
            QVERIFY(window->StateLbl->text().startsWith(QStringLiteral("Listening on ") + where));

            // A silence note and the network note side by side, neither lost.
            const QDateTime since = QDateTime::currentDateTime();
            // With both a silence note and the network note, the caption keeps the base caption
            // first and the network note last, and holds exactly one network note.
            rig.Link().ShowSilence(since);
            const QString silent = rig.Form.windowTitle();
            QVERIFY2(silent.startsWith(caption) && silent.contains(QStringLiteral("has not answered since")) &&
                         silent.endsWith(TNetworkFace::CaptionNote(where, false)) &&
                         silent.count(QStringLiteral("network clients")) == 1,
                     qPrintable(silent));
            // The silence's note goes at once; what the reading that follows
            // tells comes after it (below, when listening has stopped).
            rig.Link().AnswersAgain(since);
            QCOMPARE(rig.Form.windowTitle(), caption + TNetworkFace::CaptionNote(where, false));

            // Clicking the same button again stops listening and closes the connected client.
            window->ListenBtn->click();
            QVERIFY(client.WaitClosed());
        }
        QVERIFY(!face->Listener.Listening());
        QVERIFY2(rig.Form.windowTitle().startsWith(caption) &&
                     !rig.Form.windowTitle().contains(QStringLiteral("network clients")),
                 qPrintable(rig.Form.windowTitle()));
        QCOMPARE(window->ListenBtn->text().remove(QLatin1Char('&')), QStringLiteral("Listen"));
        NetClient refused(quint16(where.section(QLatin1Char(':'), -1).toUInt()));
        QVERIFY(!refused.Connected());

        // Listening ends while the generator is silent: the network note goes
        // at once, the silence note when it answers again; nothing stale stays.
        window->ListenEdit->setText(QStringLiteral("127.0.0.1:0"));
        window->ListenBtn->click();
        QVERIFY(face->Listener.Listening());
        const QDateTime since = QDateTime::currentDateTime();
        rig.Link().ShowSilence(since);
        window->ListenBtn->click();
        QVERIFY(!face->Listener.Listening());
        QCOMPARE(rig.Form.windowTitle(), caption + QStringLiteral(" - ") + TMainFormLink::SilenceNote(since));
        rig.Link().AnswersAgain(since);
        QCOMPARE(rig.Form.windowTitle(), caption);
    }
};

// QTEST_MAIN creates the QApplication and runs every private slot. The moc include is needed
// because the Q_OBJECT class sits in a .cpp file.
QTEST_MAIN(NetworkFaceTest)
#include "NetworkFaceTest.moc"
