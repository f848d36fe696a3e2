/*
 * Reads a client's line by its form alone, without knowing the generator's words. SplitCommands
 * cuts the line at ';' and trims blanks. IsSettingQuery takes one command as a query only if its
 * header is well formed and ends in '?' with nothing after it; the shot counter's "TCNTS" argument
 * is the one exception. QueriesOnly asks that of every command of the line.
 */
#include "network/LineRules.h"

#include <algorithm>

namespace {

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

bool IsLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// A header word: letters, then a channel number if any ("PULS1", "DELAY").
bool IsWord(const QByteArray& word)
{
    // A word needs at least one letter first, then digits and nothing else: "PULS1" passes, while
    // "1PULS" and "PU1LS" fail.
    qsizetype i = 0;
    while (i < word.size() && IsLetter(word.at(i)))
        ++i;
    if (i == 0)
        return false;
    while (i < word.size() && IsDigit(word.at(i)))
        ++i;
    return i == word.size();
}

// "*IDN", ":PULS1:DEL", "PULSE1:DELAY": the forms a header of the
// generator's language takes, without judging whether it knows the words.
bool IsHeader(const QByteArray& name)
{
    if (name.startsWith('*'))
        return name.size() > 1 && std::all_of(name.begin() + 1, name.end(), IsLetter);
    const QByteArray words = name.startsWith(':') ? name.mid(1) : name;
    if (words.isEmpty())
        return false;
    const QList<QByteArray> parts = words.split(':');
    // An empty word, as from "::" or a trailing ':', fails IsWord and so fails the header.
    return std::all_of(parts.begin(), parts.end(), IsWord);
}

// The shot counter's query, in short or long form and any letter case.
bool IsCounterQuery(const QByteArray& name)
{
    // The first word must be PULS0 or PULSE0, and each of the other two must be a short or long
    // form of the counter, with exactly three words in all.
    const QList<QByteArray> words = name.toUpper().mid(name.startsWith(':') ? 1 : 0).split(':');
    const auto counter = [](const QByteArray& w) { return w == "COUN" || w == "COUNT" || w == "COUNTER"; };
    return words.size() == 3 && (words.at(0) == "PULS0" || words.at(0) == "PULSE0") && counter(words.at(1)) &&
           counter(words.at(2));
}

} // namespace

QList<QByteArray> SplitCommands(const QByteArray& line)
{
    QList<QByteArray> parts = line.split(';');
    for (QByteArray& part : parts) {
        qsizetype start = 0;
        qsizetype end = part.size();
        // Only blanks and tabs are trimmed here; any other control character stays in the part.
        while (start < end && IsBlank(part.at(start)))
            ++start;
        while (end > start && IsBlank(part.at(end - 1)))
            --end;
        part = part.mid(start, end - start);
    }
    return parts;
}

bool IsSettingQuery(const QByteArray& command)
{
    const QByteArray text = command.trimmed();
    qsizetype end = 0;
    while (end < text.size() && !IsBlank(text.at(end)))
        ++end;
    const QByteArray header = text.left(end);
    if (!header.endsWith('?'))
        return false;
    const QByteArray name = header.chopped(1);
    if (!IsHeader(name))
        return false;
    QByteArray rest = text.mid(end).trimmed().toUpper();
    if (rest.isEmpty())
        return true;
    // Any header other than the counter's that has something after it is no query.
    if (!IsCounterQuery(name))
        return false;
    // The '?' that the panel appends is taken off, so "TCNTS?" and "TCNTS ?" both give "TCNTS".
    if (rest.endsWith('?'))
        rest = rest.chopped(1).trimmed();
    return rest == "TCNTS";
}

bool QueriesOnly(const QByteArray& line)
{
    const QList<QByteArray> parts = SplitCommands(line);
    // An empty part fails IsSettingQuery, so a line with ";;" or a trailing ';' never counts as
    // queries only.
    return std::all_of(parts.begin(), parts.end(), IsSettingQuery);
}
