#pragma once

// Whether a control's spoken name says where the control is: the channel of
// the page it stands on and the caption of the group around it. What it is
// held against comes from the window's layout (the tab's caption, the group's
// title), never from the table of spoken names, so a table that names a
// control after another channel or another group fails.

#include <QRegularExpression>
#include <QString>
#include <QStringList>

// The lower-case words of a caption or name, without a bracketed unit:
// "Amplitude (V)" -> {"amplitude"}.
inline QStringList NameWords(QString Text)
{
    Text.remove(QRegularExpression(QStringLiteral("\\([^)]*\\)")));
    return Text.toLower().split(QRegularExpression(QStringLiteral("[^a-z0-9]+")), Qt::SkipEmptyParts);
}

// The channel letters a name speaks of: "Increase channel C delay" -> {"C"}.
inline QStringList NamedChannels(const QString& Name)
{
    QStringList letters;
    const QRegularExpression channel(QStringLiteral("\\b[Cc]hannel ([A-Z])\\b"));
    for (auto it = channel.globalMatch(Name); it.hasNext();)
        letters << it.next().captured(1);
    return letters;
}

// What is wrong with Name for a control on the page of channel Letter ("" on
// a page of no channel) inside a group captioned Caption ("" for none): every
// word of the caption is a word of the name, and the name speaks of the
// page's channel and of no other. Empty when nothing is wrong.
inline QStringList NamePlaceProblems(const QString& Name, const QString& Letter, const QString& Caption)
{
    QStringList problems;
    const QStringList letters = NamedChannels(Name);
    if (Letter.isEmpty() && !letters.isEmpty())
        problems << QStringLiteral("speaks of channel %1 on a page of no channel").arg(letters.join(QLatin1Char(',')));
    if (!Letter.isEmpty() && letters != QStringList{Letter})
        problems << QStringLiteral("speaks of %1 on the page of channel %2")
                        .arg(letters.isEmpty() ? QStringLiteral("no channel")
                                               : QStringLiteral("channel ") + letters.join(QLatin1Char(',')),
                             Letter);
    const QStringList words = NameWords(Name);
    for (const QString& word : NameWords(Caption)) {
        if (!words.contains(word))
            problems << QStringLiteral("lacks the word '%1' of its group '%2'").arg(word, Caption);
    }
    return problems;
}
