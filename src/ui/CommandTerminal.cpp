#include "ui/CommandTerminal.h"

#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextEdit>
#include <QToolTip>

#include "ui/TahomaFont.h"

CommandTerminal::CommandTerminal(QGroupBox* Group) : QObject(Group)
{
    setObjectName(QStringLiteral("CommandTerminal"));

    SendEdit = new QComboBox(Group);
    SendEdit->setObjectName(QStringLiteral("SendEdit"));
    SendEdit->setEditable(true);
    SendEdit->setInsertPolicy(QComboBox::NoInsert);
    // An editable combo box completes typed text inline from its items, and
    // the completion would go out as if typed: ":PULS1:WIDT 0.00000" became
    // an earlier ":PULS1:WIDT 0.0000015". The line goes out as typed; the
    // history stays in the drop-down list.
    SendEdit->setCompleter(nullptr);
    SendEdit->setGeometry(24, 21, 318, 21);
    // Keys reach the combo box first (its line field forwards its focus to it).
    SendEdit->installEventFilter(this);
    connect(SendEdit, &QComboBox::activated, this, [this](int Index) { fSelectedHistory = Index; });
    connect(SendEdit->lineEdit(), &QLineEdit::textEdited, this, [this] { fSelectedHistory = -1; });

    SendBtn = new QPushButton(QStringLiteral("Send"), Group);
    SendBtn->setObjectName(QStringLiteral("SendBtn"));
    SendBtn->setGeometry(348, 20, 67, 22);

    ResponseList = new QTextEdit(Group);
    ResponseList->setObjectName(QStringLiteral("ResponseList"));
    ResponseList->setGeometry(25, 45, 390, 70);
    ResponseList->setReadOnly(true);
    // Nothing can be undone in a read-only box, yet the document would keep
    // an undo step for every line appended for as long as the panel runs.
    ResponseList->setUndoRedoEnabled(false);
    ResponseList->setAcceptRichText(false);
    ResponseList->setLineWrapMode(QTextEdit::NoWrap);
    ResponseList->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    ResponseList->setFont(TahomaFont::At(11));
    ResponseList->document()->setDefaultFont(TahomaFont::At(11));
    // Keep a selection visible while the focus is elsewhere.
    QPalette palette = ResponseList->palette();
    palette.setColor(QPalette::Inactive, QPalette::Highlight, palette.color(QPalette::Active, QPalette::Highlight));
    palette.setColor(QPalette::Inactive, QPalette::HighlightedText,
                     palette.color(QPalette::Active, QPalette::HighlightedText));
    ResponseList->setPalette(palette);
    // The echo has no hint of its own and must not show the group's either.
    ResponseList->installEventFilter(this);
    ResponseList->viewport()->installEventFilter(this);
}

void CommandTerminal::Send()
{
    const QString line = SendEdit->currentText();
    emit LineEntered(line);
    SendEdit->addItem(line);
    // Adding the first item makes the combo box select it; the field shows the
    // same text, but the operator has chosen nothing from the list.
    if (SendEdit->currentText() != line)
        SendEdit->setEditText(line);
}

void CommandTerminal::DeleteSelectedHistoryItem()
{
    const int index = fSelectedHistory;
    if (index < 0 || index >= SendEdit->count())
        return;
    const QString text = SendEdit->currentText();
    SendEdit->removeItem(index);
    SendEdit->setEditText(text);
    fSelectedHistory = -1;
}

QStringList CommandTerminal::History() const
{
    QStringList items;
    for (int i = 0; i < SendEdit->count(); ++i)
        items << SendEdit->itemText(i);
    return items;
}

void CommandTerminal::AppendLine(const QString& Line, const QColor& Colour, Source From)
{
    QTextCursor cursor(ResponseList->document());
    cursor.movePosition(QTextCursor::End);
    QTextCharFormat format;
    format.setForeground(Colour);
    if (!fEmpty)
        cursor.insertBlock();
    const int start = cursor.position();
    cursor.insertText(Line, format);
    fEmpty = false;
    if (From == Source::Client) {
        QTextCursor mark(ResponseList->document());
        mark.setPosition(start);
        fClientLines.push_back(mark);
        while (fClientLines.size() > std::size_t(kClientLines))
            RemoveOldestClientLine();
    }
    QScrollBar* bar = ResponseList->verticalScrollBar();
    bar->setValue(bar->maximum());
}

void CommandTerminal::RemoveOldestClientLine()
{
    QTextCursor cursor = fClientLines.front();
    fClientLines.pop_front();
    const QTextBlock block = cursor.block();
    // The block goes with one of its separators: the one after it, or for
    // the last block the one before it.
    if (block.next().isValid()) {
        cursor.setPosition(block.position());
        cursor.setPosition(block.next().position(), QTextCursor::KeepAnchor);
    } else if (block.previous().isValid()) {
        cursor.setPosition(block.previous().position() + block.previous().length() - 1);
        cursor.setPosition(block.position() + block.length() - 1, QTextCursor::KeepAnchor);
    } else {
        ResponseList->clear();
        fEmpty = true;
        return;
    }
    cursor.removeSelectedText();
}

void CommandTerminal::ClearResponses()
{
    ResponseList->clear();
    fClientLines.clear();
    fEmpty = true;
}

bool CommandTerminal::eventFilter(QObject* Watched, QEvent* Event)
{
    if ((Watched == ResponseList || Watched == ResponseList->viewport()) && Event->type() == QEvent::ToolTip) {
        QToolTip::hideText();
        return true;
    }
    if (Watched == SendEdit && Event->type() == QEvent::KeyPress) {
        const auto* keyEvent = static_cast<QKeyEvent*>(Event);
        QChar key = KeyCharacter(keyEvent);
        if (key.isNull())
            return false;
        emit OnKeyPress(key);
        return key.isNull();
    }
    return QObject::eventFilter(Watched, Event);
}

QChar CommandTerminal::KeyCharacter(const QKeyEvent* Event)
{
    const int key = Event->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter)
        return QChar(EnterKey);
    // DEL is typed as Ctrl+Backspace; the Delete key keeps its editing role.
    if (key == Qt::Key_Backspace && (Event->modifiers() & Qt::ControlModifier))
        return QChar(DeleteKey);
    if (key == Qt::Key_Delete)
        return {};
    const QString text = Event->text();
    return text.size() == 1 ? text.front() : QChar();
}
