#pragma once

#include <QColor>
#include <QObject>
#include <QStringList>
#include <QTextCursor>

#include <deque>

class QComboBox;
class QGroupBox;
class QKeyEvent;
class QPushButton;
class QTextEdit;

// The command terminal of the main window: the line field SendEdit with the
// history of the lines sent, the Send button and the echo ResponseList.
//
// The terminal itself sends nothing. A line the operator sends is handed out
// through LineEntered (the window queues it for the generator); the exchange
// writes the echo back through AppendCommandLine / AppendReplyLine.
class CommandTerminal : public QObject {
    Q_OBJECT

public:
    // Character codes the key handler reacts to.
    static constexpr char16_t EnterKey = 13;
    static constexpr char16_t DeleteKey = 127;

    // Builds the three controls inside Group at their design places.
    explicit CommandTerminal(QGroupBox* Group);

    QComboBox* SendEdit = nullptr;
    QPushButton* SendBtn = nullptr;
    QTextEdit* ResponseList = nullptr;

    // Hands the text of SendEdit out through LineEntered exactly as typed,
    // then appends it to the history, which keeps every line sent, in order,
    // duplicates too. The field keeps its text.
    void Send();
    // Deletes the history item selected in the drop-down list; does nothing
    // when none is selected.
    void DeleteSelectedHistoryItem();
    // The history item chosen from the drop-down list, or -1 when the field
    // holds typed text or nothing was chosen.
    int SelectedHistoryIndex() const { return fSelectedHistory; }
    QStringList History() const;

    // Whose exchange a line belongs to: the operator's and the panel's own
    // lines all stay; of network clients' lines only the latest kClientLines
    // do, the oldest going first, so a script polling for hours costs the
    // window no more than a screenful.
    enum class Source : quint8 { Panel, Client };
    static constexpr int kClientLines = 400;

    // Appends one line to ResponseList in the given colour; the text is shown
    // as plain text, never interpreted as markup.
    void AppendLine(const QString& Line, const QColor& Colour, Source From = Source::Panel);
    int ClientLinesShown() const { return int(fClientLines.size()); }
    void AppendCommandLine(const QString& Line) { AppendLine(Line, CommandColour()); }
    void AppendReplyLine(const QString& Line) { AppendLine(Line, ReplyColour()); }
    // Empties ResponseList (the echo); the history stays.
    void ClearResponses();

    static QColor CommandColour() { return QColor(0, 0, 0); }
    static QColor ReplyColour() { return QColor(0, 128, 0); }

signals:
    // The operator sent a line (Send button or Enter).
    void LineEntered(const QString& Line);
    // A key with a character was pressed in SendEdit. A receiver may change the
    // character; setting it to a null character consumes the key so that it
    // never reaches the field. Connect directly.
    void OnKeyPress(QChar& Key);

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    static QChar KeyCharacter(const QKeyEvent* Event);

    void RemoveOldestClientLine();

    int fSelectedHistory = -1;
    bool fEmpty = true;
    // One cursor at the start of each client line shown: the document moves
    // them along as text before them changes.
    std::deque<QTextCursor> fClientLines;
};
