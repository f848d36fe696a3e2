// The command terminal of the main window: sending with Enter and the Send
// button, the history, deleting a history item, and the coloured echo.

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>

#include <memory>

#include "ui/CommandTerminal.h"
#include "ui/TMainForm.h"

class CommandTerminalTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TMainForm> fForm;
    QComboBox* fEdit = nullptr;

    void Type(const QString& Text)
    {
        fEdit->setFocus();
        fEdit->lineEdit()->selectAll();
        QTest::keyClicks(fEdit, Text);
    }

    QStringList History() const { return fForm->Terminal->History(); }

    // (text, colour) of every line of the echo.
    QList<QPair<QString, QColor>> EchoLines() const
    {
        QList<QPair<QString, QColor>> lines;
        for (QTextBlock block = fForm->ResponseList->document()->begin(); block.isValid(); block = block.next()) {
            QColor colour;
            for (auto it = block.begin(); !it.atEnd(); ++it)
                colour = it.fragment().charFormat().foreground().color();
            lines.append({block.text(), colour});
        }
        return lines;
    }

private slots:
    void init()
    {
        fForm = std::make_unique<TMainForm>();
        fForm->show();
        QVERIFY(QTest::qWaitForWindowExposed(fForm.get()));
        fForm->activateWindow();
        fEdit = fForm->SendEdit;
    }

    void cleanup() { fForm.reset(); }

    void controls()
    {
        QVERIFY(fEdit->isEditable());
        QCOMPARE(fEdit->currentText(), QString());
        QCOMPARE(fEdit->count(), 0);
        QTextEdit* list = fForm->ResponseList;
        QVERIFY(list->isReadOnly());
        QCOMPARE(list->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        QCOMPARE(list->lineWrapMode(), QTextEdit::NoWrap);
        QCOMPARE(list->font().pixelSize(), 11);
        QVERIFY(list->toPlainText().isEmpty());
    }

    void enterSendsTheLineAsTyped()
    {
        QSignalSpy sent(fForm->Terminal, &CommandTerminal::LineEntered);
        QSignalSpy returnPressed(fEdit->lineEdit(), &QLineEdit::returnPressed);
        Type(QStringLiteral(" *IDN? "));
        QTest::keyClick(fEdit, Qt::Key_Return);
        QCOMPARE(sent.count(), 1);
        // Untrimmed, nothing added.
        QCOMPARE(sent.at(0).at(0).toString(), QStringLiteral(" *IDN? "));
        QCOMPARE(History(), QStringList{QStringLiteral(" *IDN? ")});
        // The key was consumed: the field never saw it and keeps its text.
        QCOMPARE(returnPressed.count(), 0);
        QCOMPARE(fEdit->currentText(), QStringLiteral(" *IDN? "));
        // The keypad's Enter does the same; the same line goes out again.
        QTest::keyClick(fEdit, Qt::Key_Enter);
        QCOMPARE(sent.count(), 2);
        QCOMPARE(sent.at(1).at(0).toString(), QStringLiteral(" *IDN? "));
    }

    // The field never completes typed text from the history: what goes out
    // is what was typed, though an earlier line begins with it.
    void typedPrefixOfAnEarlierLineGoesOutAsTyped_data()
    {
        QTest::addColumn<QStringList>("earlier");
        QTest::addColumn<QString>("typed");
        QTest::newRow("shorter value") << QStringList{QStringLiteral(":PULS1:WIDT 0.0000015")}
                                       << QStringLiteral(":PULS1:WIDT 0.00000");
        QTest::newRow("header only") << QStringList{QStringLiteral("*IDN?"), QStringLiteral("*RST")}
                                     << QStringLiteral("*");
        QTest::newRow("other case") << QStringList{QStringLiteral(":PULS0:STAT ON")} << QStringLiteral(":puls0:stat o");
    }

    void typedPrefixOfAnEarlierLineGoesOutAsTyped()
    {
        QFETCH(QStringList, earlier);
        QFETCH(QString, typed);
        // Focused as the operator's field is: completion works only there.
        QVERIFY(QTest::qWaitForWindowActive(fForm.get()));
        fEdit->setFocus();
        QTRY_VERIFY(fEdit->lineEdit()->hasFocus());
        for (const QString& line : earlier) {
            Type(line);
            QTest::keyClick(fEdit, Qt::Key_Return);
        }
        QSignalSpy sent(fForm->Terminal, &CommandTerminal::LineEntered);
        Type(typed);
        QTest::keyClick(fEdit, Qt::Key_Return);
        QCOMPARE(sent.count(), 1);
        QCOMPARE(sent.at(0).at(0).toString(), typed);
        // The drop-down history keeps every line, the new one last.
        QCOMPARE(History(), earlier + QStringList{typed});
    }

    void sendButtonSendsThenRecords()
    {
        QSignalSpy sent(fForm->Terminal, &CommandTerminal::LineEntered);
        // At the moment the line is handed out, it is not in the history yet.
        int historyWhenSent = -1;
        connect(fForm->Terminal, &CommandTerminal::LineEntered, this,
                [&] { historyWhenSent = static_cast<int>(History().size()); });
        Type(QStringLiteral(":PULS0:STAT ON"));
        QTest::mouseClick(fForm->SendBtn, Qt::LeftButton);
        QCOMPARE(sent.count(), 1);
        QCOMPARE(sent.at(0).at(0).toString(), QStringLiteral(":PULS0:STAT ON"));
        QCOMPARE(historyWhenSent, 0);
        QCOMPARE(History(), QStringList{QStringLiteral(":PULS0:STAT ON")});
    }

    void emptyLineIsSentAndRecorded()
    {
        QSignalSpy sent(fForm->Terminal, &CommandTerminal::LineEntered);
        fEdit->setFocus();
        QTest::keyClick(fEdit, Qt::Key_Return);
        QCOMPARE(sent.count(), 1);
        QCOMPARE(sent.at(0).at(0).toString(), QString());
        QCOMPARE(History(), QStringList{QString()});
    }

    void duplicatesAreKeptInOrder()
    {
        Type(QStringLiteral("A"));
        QTest::keyClick(fEdit, Qt::Key_Return);
        Type(QStringLiteral("B"));
        QTest::keyClick(fEdit, Qt::Key_Return);
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(fEdit, Qt::Key_Return);
        QCOMPARE(History(), (QStringList{"A", "B", "B", "B", "B"}));
    }

    void deleteRemovesTheSelectedItemOnly()
    {
        for (const char* line : {"one", "two", "two", "three"}) {
            Type(QString::fromLatin1(line));
            QTest::keyClick(fEdit, Qt::Key_Return);
        }
        // Choose the first "two" from the list: Up from the field's last item.
        fEdit->setCurrentIndex(3);
        QTest::keyClick(fEdit, Qt::Key_Up);
        QTest::keyClick(fEdit, Qt::Key_Up);
        QCOMPARE(fForm->Terminal->SelectedHistoryIndex(), 1);
        QTest::keyClick(fEdit, Qt::Key_Backspace, Qt::ControlModifier);
        QCOMPARE(History(), (QStringList{"one", "two", "three"}));
        // Nothing is selected any more: a second DEL changes nothing.
        QTest::keyClick(fEdit, Qt::Key_Backspace, Qt::ControlModifier);
        QCOMPARE(History(), (QStringList{"one", "two", "three"}));
    }

    // The history keeps every line sent, in order and with duplicates, however
    // many there are; the field still shows the line just sent.
    void historyKeepsEveryLine()
    {
        QStringList lines;
        for (int i = 0; i < 150; ++i) {
            lines.append(QStringLiteral("line %1").arg(i % 120));
            Type(lines.back());
            QTest::keyClick(fEdit, Qt::Key_Return);
        }
        QCOMPARE(History(), lines);
        QCOMPARE(fEdit->currentText(), lines.back());
        QCOMPARE(fForm->Terminal->SelectedHistoryIndex(), -1);
    }

    void deleteWithoutSelectionDoesNothing()
    {
        for (const char* line : {"one", "two"}) {
            Type(QString::fromLatin1(line));
            QTest::keyClick(fEdit, Qt::Key_Return);
        }
        QCOMPARE(fForm->Terminal->SelectedHistoryIndex(), -1);
        QTest::keyClick(fEdit, Qt::Key_Backspace, Qt::ControlModifier);
        QCOMPARE(History(), (QStringList{"one", "two"}));
        QCOMPARE(fEdit->currentText(), QStringLiteral("two"));
        // A chosen item that the operator then edits is no longer selected.
        fEdit->setCurrentIndex(1);
        QTest::keyClick(fEdit, Qt::Key_Up);
        QCOMPARE(fForm->Terminal->SelectedHistoryIndex(), 0);
        QTest::keyClicks(fEdit, QStringLiteral("x"));
        QCOMPARE(fForm->Terminal->SelectedHistoryIndex(), -1);
        QTest::keyClick(fEdit, Qt::Key_Backspace, Qt::ControlModifier);
        QCOMPARE(History(), (QStringList{"one", "two"}));
    }

    void otherKeysEditAsUsual()
    {
        Type(QStringLiteral("*RST"));
        QTest::keyClick(fEdit, Qt::Key_Backspace);
        QTest::keyClick(fEdit, Qt::Key_Home);
        QTest::keyClick(fEdit, Qt::Key_Delete);
        QCOMPARE(fEdit->currentText(), QStringLiteral("RS"));
        QCOMPARE(fEdit->count(), 0);
    }

    void echoLinesInColour()
    {
        CommandTerminal* terminal = fForm->Terminal;
        terminal->AppendCommandLine(QStringLiteral("(10:00:00.000) *IDN?"));
        terminal->AppendReplyLine(QStringLiteral("(10:00:00.042) LK,M428,1234,2.1"));
        // Text that looks like markup is shown as it is.
        terminal->AppendReplyLine(QStringLiteral("<b>x</b> &amp;"));
        const auto lines = EchoLines();
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines[0].first, QStringLiteral("(10:00:00.000) *IDN?"));
        QCOMPARE(lines[0].second, QColor(Qt::black));
        QCOMPARE(lines[1].first, QStringLiteral("(10:00:00.042) LK,M428,1234,2.1"));
        QCOMPARE(lines[1].second, QColor(0, 128, 0));
        QCOMPARE(lines[2].first, QStringLiteral("<b>x</b> &amp;"));
    }

    // The echo grows without limit and follows the newest line.
    void echoIsNeverTrimmed()
    {
        for (int i = 0; i < 2000; ++i)
            fForm->Terminal->AppendCommandLine(QStringLiteral("line %1").arg(i));
        const auto lines = EchoLines();
        QCOMPARE(lines.size(), 2000);
        QCOMPARE(lines.front().first, QStringLiteral("line 0"));
        QCOMPARE(lines.back().first, QStringLiteral("line 1999"));
        QScrollBar* bar = fForm->ResponseList->verticalScrollBar();
        QCOMPARE(bar->value(), bar->maximum());
        // Nothing is kept beside the text to undo the appending.
        QCOMPARE(fForm->ResponseList->document()->availableUndoSteps(), 0);
        fForm->Terminal->ClearResponses();
        QVERIFY(fForm->ResponseList->toPlainText().isEmpty());
        fForm->Terminal->AppendReplyLine(QStringLiteral("first"));
        QCOMPARE(EchoLines().size(), 1);
    }
};

QTEST_MAIN(CommandTerminalTest)
#include "CommandTerminalTest.moc"
