/*
 * Answers a TokenTable's queries by index over its borrowed row span, converting the Latin-1 row
 * texts to QString on each call. It also checks whether a reply has the form of a generator
 * keyword.
 */
#include "settings/TokenTable.h"

QStringList TokenTable::Entries() const
{
    QStringList out;
    for (const TokenEntry& row : FRows)
        out.append(QString::fromLatin1(row.Entry));
    return out;
}

QString TokenTable::EntryAt(int index) const
{
    if (index < 0 || index >= Count())
        return QString();
    return QString::fromLatin1(FRows[std::size_t(index)].Entry);
}

QString TokenTable::TokenAt(int index) const
{
    if (index < 0 || index >= Count())
        return QString();
    return QString::fromLatin1(FRows[std::size_t(index)].Token);
}

std::optional<int> TokenTable::Find(const QString& reply) const
{
    // The token is tested before the alias within a row, and earlier rows first, so a spelling
    // shared by two rows always decodes to the lower index.
    for (int i = 0; i < Count(); ++i) {
        const TokenEntry& row = FRows[std::size_t(i)];
        if (reply == QLatin1String(row.Token))
            return i;
        if (row.Alias != nullptr && reply == QLatin1String(row.Alias))
            return i;
    }
    return std::nullopt;
}

int TokenTable::Decode(const QString& reply, int previous) const
{
    // An unknown reply leaves the selection at `previous`.
    return Find(reply).value_or(previous);
}

bool IsGeneratorWord(const QString& reply)
{
    constexpr qsizetype kLongest = 12;
    if (reply.isEmpty() || reply.size() > kLongest)
        return false;
    const auto upper = [](QChar c) { return c >= QLatin1Char('A') && c <= QLatin1Char('Z'); };
    if (!upper(reply.front()))
        return false;
    for (const QChar c : reply) {
        if (!upper(c) && !(c >= QLatin1Char('0') && c <= QLatin1Char('9')) && c != QLatin1Char('_'))
            return false;
    }
    return true;
}
