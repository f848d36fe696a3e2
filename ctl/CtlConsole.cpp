/*
 * Writes pulsectl's output: requested results go to standard output one flushed line at a time,
 * and prefixed failures and notes go to standard error. On a terminal, a single progress line can
 * overwrite itself in place. fProgressShown ties Progress to EndProgress: Failure and Note clear
 * any progress line that is shown, so their text starts on an empty line.
 */
#include "CtlConsole.h"

#include "platform/Console.h"

#include <cstdio>

// Whether standard error is a terminal is checked once, here.
CtlConsole::CtlConsole(bool quiet) : fQuiet(quiet), fTerminal(platform::StandardErrorIsTerminal()) {}

void CtlConsole::Out(const QString& line)
{
    const QByteArray bytes = line.toLocal8Bit() + '\n';
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
    // Flushing each line keeps standard output in step with the messages on standard error.
    std::fflush(stdout);
}

void CtlConsole::Confirm(const QString& line)
{
    if (!fQuiet)
        Out(line);
}

void CtlConsole::Err(const QByteArray& bytes)
{
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stderr);
    std::fflush(stderr);
}

void CtlConsole::Failure(const QString& line)
{
    EndProgress();
    Err("pulsectl: " + line.toLocal8Bit() + '\n');
}

void CtlConsole::Note(const QString& line)
{
    // Quiet mode drops notes, but Failure has no such check.
    if (fQuiet)
        return;
    EndProgress();
    Err("pulsectl: " + line.toLocal8Bit() + '\n');
}

void CtlConsole::Progress(const QString& text)
{
    if (fQuiet || !fTerminal)
        return;
    // Back to the line's start, the text, and the rest of the old line erased.
    Err("\rpulsectl: " + text.toLocal8Bit() + "\x1b[K");
    fProgressShown = true;
}

void CtlConsole::EndProgress()
{
    if (!fProgressShown)
        return;
    // Erases the line and leaves the cursor at its start, ready for the next text.
    Err("\r\x1b[K");
    fProgressShown = false;
}
