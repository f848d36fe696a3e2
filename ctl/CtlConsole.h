#pragma once

#include <QString>

// Standard output carries what a command was asked for (replies, readings,
// identities); standard error carries failures, notes and the progress line.
// --quiet silences notes, progress and the replies of commands that only
// confirm (send, recall, store, run, stop); failures are always written.
class CtlConsole {
public:
    explicit CtlConsole(bool quiet);

    bool Quiet() const { return fQuiet; }

    // One line on standard output.
    void Out(const QString& line);
    // A reply that only confirms a command.
    void Confirm(const QString& line);
    // "pulsectl: " + line on standard error.
    void Failure(const QString& line);
    void Note(const QString& line);
    // A line that replaces itself on a terminal; nothing when standard error
    // is no terminal or the program is quiet.
    void Progress(const QString& text);
    void EndProgress();

private:
    void Err(const QByteArray& bytes);

    bool fQuiet = false;
    bool fTerminal = false;
    bool fProgressShown = false;
};
