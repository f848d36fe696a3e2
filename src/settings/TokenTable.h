#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <span>

// One row of a selection list: the text the window shows, the token sent on
// the wire, and an optional second spelling the generator may answer with.
struct TokenEntry {
    const char* Entry;
    const char* Token;
    const char* Alias = nullptr;
};

// A selection list as data. The same rows give the window its entries, the
// handler its token, and the reading the index of a reply, so the send side
// and the decoding can never disagree.
class TokenTable {
public:
    constexpr explicit TokenTable(std::span<const TokenEntry> rows) : FRows(rows) {}

    int Count() const { return int(FRows.size()); }
    QStringList Entries() const;
    // Empty text outside 0..Count()-1: a list without a selection has no
    // token, and its line ends with the blank after the header.
    QString EntryAt(int index) const;
    QString TokenAt(int index) const;

    // Exact, case-sensitive comparison with each row's token and alias in
    // order; the first row that matches gives the index.
    std::optional<int> Find(const QString& reply) const;
    // The index of `reply`, or `previous` when no row matches.
    int Decode(const QString& reply, int previous) const;

private:
    std::span<const TokenEntry> FRows;
};

// Whether a keyword reply is a word of the generator's language, known to a
// table or not. The generator answers a keyword query with character response
// data as IEEE 488.2 defines it: one to twelve characters, an upper-case
// ASCII letter first, then upper-case ASCII letters, digits or "_". So "XYZ",
// "EXT100" and "T0" are words; an empty reply, an error reply ("?1"), a
// number ("15", "-3", "1.5"), lower case ("xyz"), blanks, control characters
// and any other sign are not. A reply that begins with a digit cannot be told
// from a number that went astray, so the tables' number tokens ("10", "100")
// count only where a table holds them.
bool IsGeneratorWord(const QString& reply);
