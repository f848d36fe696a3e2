/*
 * Serves the simulated generator on the pseudo-terminal's master side and takes control commands
 * on standard input. Run polls a stop descriptor, the master and stdin. ReadDevice turns received
 * bytes into lines, and OnLine records each one and runs it through the instrument and the answer
 * table. Answer and QueueReply turn the reply into timed chunks in FOutput, which SendDue writes
 * once they are due, while long replies and floods go through a paced buffer written only when the
 * master can take more. Control lines change the fault settings these steps read, and CountLine's
 * counters start silence, garbage text or vanishing after a number of lines.
 */
#include "SimServer.h"

#include "SimUart.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <poll.h>
#include <sstream>
#include <unistd.h>

namespace {

// Longer lines are cut and answered as they stand, so a stream without line
// ends cannot grow the buffer without bound.
constexpr std::size_t MaxLineLength = 4096;

// Not a number, not a keyword, with bytes outside plain text.
const char* const GarbageReply = "#\x7F@GARBAGE\xFE!";

// What the generator answers to a line it cannot read.
const char* const UnknownCommandReply = "?1";

// Splits on any whitespace; a blank line gives no words, which OnControl ignores.
std::vector<std::string> Words(const std::string& line)
{
    std::istringstream stream(line);
    std::vector<std::string> words;
    std::string word;
    while (stream >> word)
        words.push_back(word);
    return words;
}

std::string TrimRight(std::string text)
{
    // When the text is all blanks, find_last_not_of gives npos, which plus one is 0, so everything
    // is erased.
    text.erase(text.find_last_not_of(" \t") + 1);
    return text;
}

// A received line as the answer table keys it: without blanks around it,
// letters in upper case (the generator reads headers in any case).
std::string AnswerKey(const std::string& line)
{
    const std::size_t first = line.find_first_not_of(" \t");
    if (first == std::string::npos)
        return std::string();
    // Example: "  idn? " has its first non-blank at 2 and its last at 5, so 4 characters are kept
    // and the key becomes "IDN?".
    std::string key = line.substr(first, line.find_last_not_of(" \t") + 1 - first);
    for (char& c : key) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    }
    return key;
}

bool ToNumber(const std::string& text, long long& value, long long min, long long max)
{
    // The whole text must be a decimal number between min and max inclusive; "12x", "+5" or a
    // leading blank fail.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() && value >= min && value <= max;
}

} // namespace

// Copies the option values into fields of its own, which control commands change later while the
// options stay as given.
TSimServer::TSimServer(const TSimOptions& options, TSimInstrument& instrument, TSimPty& pty, TSimTranscript& transcript)
    : FOptions(options), FInstrument(instrument), FPty(pty), FTranscript(transcript), FDelayMs(options.ReplyDelayMs),
      FSilent(options.Silent), FGarbage(options.Garbage), FSplitBytes(options.SplitBytes),
      FSplitGapMs(options.SplitGapMs), FLateMs(options.LateMs), FVanishRemaining(options.VanishAfter),
      FSilentAfterRemaining(options.SilentAfter), FSilentAfterMs(options.SilentAfterMs),
      FGarbageAfterRemaining(options.GarbageAfter), FGarbageText(options.GarbageText),
      FWrongSpeedGarbled(options.WrongSpeedGarbled), FBaud(options.Baud)
{}

void TSimServer::Print(const std::string& text)
{
    std::fwrite(text.data(), 1, text.size(), stdout);
    // Flushed at once so a script reading the control replies sees each one as soon as it is
    // printed.
    std::fflush(stdout);
}

void TSimServer::Run(int stopFd)
{
    while (!FQuit) {
        const TClock::time_point now = TClock::now();
        // Due replies go out and a pending vanish is checked before each wait, so the poll timeout
        // only has to cover the next due reply.
        SendDue(now);
        VanishWhenDelivered(now);

        pollfd fds[3];
        nfds_t count = 0;
        fds[count++] = {stopFd, POLLIN, 0};
        // After Vanish the master is no longer polled, and the loop then waits on the stop
        // descriptor and control input alone.
        const int deviceIndex = FPty.Present() ? static_cast<int>(count) : -1;
        if (FPty.Present())
            fds[count++] = {FPty.MasterFd(), static_cast<short>(PacedPending() ? POLLIN | POLLOUT : POLLIN), 0};
        const int controlIndex = FControlOpen ? static_cast<int>(count) : -1;
        if (FControlOpen)
            fds[count++] = {STDIN_FILENO, POLLIN, 0};

        const int ready = poll(fds, count, PollTimeoutMs(TClock::now()));
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            std::perror("pulsegen-sim: poll");
            return;
        }
        // Any event on the stop descriptor, readable data or a hang-up alike, ends the loop.
        if (fds[0].revents != 0)
            return;
        const TClock::time_point woke = TClock::now();
        if (deviceIndex >= 0 && (fds[deviceIndex].revents & POLLOUT) != 0)
            SendPaced();
        // Readable data as well as hang-up or error flags go to ReadDevice, which meets a failing
        // read with a short pause.
        if (deviceIndex >= 0 && (fds[deviceIndex].revents & ~POLLOUT) != 0)
            ReadDevice(woke);
        if (controlIndex >= 0 && fds[controlIndex].revents != 0)
            ReadControl(woke);
    }
}

int TSimServer::PollTimeoutMs(TClock::time_point now) const
{
    // Waiting for the panel to take the last reply before vanishing: look again soon.
    const int vanishCheckMs = 10;
    // With nothing queued, -1 lets poll wait for input alone.
    if (FOutput.empty())
        return FVanishPending ? vanishCheckMs : -1;
    // Example: a reply due in 2.3 ms gives a 3 ms timeout, rounded up so poll does not wake early;
    // an overdue reply gives 0.
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(FOutput.front().Due - now).count();
    return static_cast<int>(std::max<long long>(0, wait));
}

void TSimServer::ReadDevice(TClock::time_point now)
{
    char buffer[512];
    const ssize_t got = read(FPty.MasterFd(), buffer, sizeof buffer);
    if (got <= 0) {
        if (got < 0 && (errno == EAGAIN || errno == EINTR))
            return;
        // The slave side is held open by us, so this does not happen in normal
        // use; without a pause a hang-up would make poll() report it forever.
        usleep(10000);
        return;
    }
    for (ssize_t i = 0; i < got; ++i) {
        const char c = buffer[i];
        // CR LF counts as one line end. FAfterCr survives between reads, so a CR ending one read
        // and an LF starting the next still make a single end, while "\r\r" yields an empty line.
        if (c == '\n' && FAfterCr) {
            FAfterCr = false;
            continue;
        }
        FAfterCr = c == '\r';
        if (c == '\r' || c == '\n') {
            OnLine(FLine, now);
            FLine.clear();
            if (!FPty.Present())
                return;
            continue;
        }
        FLine += c;
        // A line reaching 4096 bytes is handled as it stands, and the following bytes start a new
        // line.
        if (FLine.size() >= MaxLineLength) {
            OnLine(FLine, now);
            FLine.clear();
        }
    }
}

void TSimServer::OnLine(const std::string& line, TClock::time_point now)
{
    // Every line is counted and recorded with the slave's speed at that moment, whether or not it
    // is answered.
    ++FLinesReceived;
    const int speed = FPty.LineSpeed();
    FTranscript.Record(std::chrono::duration<double, std::milli>(now.time_since_epoch()).count(), speed, line);
    // Taken before CountLine, so the line that brings a silent-after count to zero is still
    // answered and the silence starts with the next.
    const bool answering = !Silenced(now) && !FCut;
    // At an unknown speed (0) nothing is answered; with wrong-speed silent, no other speed gets an
    // answer either.
    if (speed == FBaud) {
        // The instrument executes the line even when no answer goes out, so its state keeps
        // changing while silenced; an answer table entry replaces its reply.
        std::string reply = FInstrument.Execute(line, now);
        if (const auto answer = FAnswers.find(AnswerKey(line)); answer != FAnswers.end())
            reply = answer->second;
        if (answering)
            Answer(reply, now);
    } else if (FWrongSpeedGarbled && speed > 0 && answering) {
        // At another line speed the generator hears only noise, which it
        // cannot read as a command, and its answer reaches the client as
        // noise in turn.
        QueueReply(TSimUart::Receive(std::string(UnknownCommandReply) + "\r", FBaud, speed), now);
        ++FGarbledSent;
    }
    CountLine(now);
}

void TSimServer::Answer(const std::string& reply, TClock::time_point now)
{
    // no-cr drops the carriage return from every reply built here; raw bytes never get one.
    const std::string end = FNoCr ? "" : "\r";
    // One-shot overrides win in this order: raw bytes, then a long reply, then the garbage-after
    // text, then the garbage switch.
    if (FNextRaw) {
        QueueReply(*FNextRaw, now);
        FNextRaw.reset();
    } else if (FNextLongBytes > 0) {
        // Bytes already written are erased first, so FPacedAt stays an offset into what is left.
        // Example: long-reply 3 appends "777\r", which skips FOutput and so gets no delay or
        // splitting.
        FPaced.erase(0, FPacedAt);
        FPacedAt = 0;
        FPaced += std::string(static_cast<std::size_t>(FNextLongBytes), '7') + end;
        FNextLongBytes = 0;
    } else if (FGarbageTextOn) {
        QueueReply(FGarbageText + end, now);
    } else {
        QueueReply((FGarbage ? std::string(GarbageReply) : reply) + end, now);
    }
}

void TSimServer::CountLine(TClock::time_point now)
{
    // Each counter acts once, when it steps from 1 to 0, and a zero counter is off. Example:
    // silent-after 2 1000 answers two more lines, and the second also starts 1000 ms of silence
    // from its arrival.
    if (FSilentAfterRemaining > 0 && --FSilentAfterRemaining == 0) {
        if (FSilentAfterMs > 0)
            FSilencedUntil = now + std::chrono::milliseconds(FSilentAfterMs);
        else
            FSilencedForGood = true;
    }
    if (FGarbageAfterRemaining > 0 && --FGarbageAfterRemaining == 0)
        FGarbageTextOn = true;
    if (FVanishRemaining > 0 && --FVanishRemaining == 0)
        FVanishPending = true;
}

bool TSimServer::Silenced(TClock::time_point now) const
{
    // A timed silence ends by itself once now passes FSilencedUntil.
    return FSilent || FSilencedForGood || (FSilencedUntil && now < *FSilencedUntil);
}

void TSimServer::QueueReply(const std::string& whole, TClock::time_point now)
{
    std::string bytes = whole;
    if (FVanishMid) {
        // The line breaks down half way through the reply, before its end.
        bytes = whole.substr(0, std::min(whole.size() / 2, whole.find('\r')));
        FVanishMid = false;
        FCut = true;
        FVanishPending = true;
    }
    // A late value serves one reply only and replaces the standing delay for it.
    const int delayMs = FLateMs > 0 ? FLateMs : FDelayMs;
    FLateMs = 0;
    TClock::time_point due = now + std::chrono::milliseconds(delayMs);
    // Replies leave in the order of their lines.
    if (!FOutput.empty())
        due = std::max(due, FOutput.back().Due);
    if (FSplitBytes <= 0) {
        FOutput.push_back({due, bytes});
        return;
    }
    // Example: 10 bytes with split 4 and gap 5 ms give chunks of 4, 4 and 2 bytes, due at due,
    // due+5 ms and due+10 ms; an empty reply queues nothing.
    for (std::size_t start = 0; start < bytes.size(); start += static_cast<std::size_t>(FSplitBytes)) {
        FOutput.push_back({due, bytes.substr(start, static_cast<std::size_t>(FSplitBytes))});
        due += std::chrono::milliseconds(FSplitGapMs);
    }
}

void TSimServer::SendDue(TClock::time_point now)
{
    // Chunks leave strictly in queue order; while the device is gone they are dropped unsent.
    while (!FOutput.empty() && FOutput.front().Due <= now) {
        const std::string& bytes = FOutput.front().Bytes;
        // Like a serial line, bytes nobody takes are lost: a full buffer or a
        // short write drops the rest rather than stalling the generator.
        if (FPty.Present()) {
            [[maybe_unused]] const ssize_t written = write(FPty.MasterFd(), bytes.data(), bytes.size());
            // VanishWhenDelivered measures its settling time from this moment.
            FLastWrite = now;
        }
        FOutput.pop_front();
    }
}

void TSimServer::SendPaced()
{
    if (!FPty.Present())
        return;
    constexpr std::size_t Chunk = 4096;
    // A paced long reply is finished before any flood bytes, and each call writes at most 4096
    // bytes.
    if (FPacedAt < FPaced.size()) {
        const std::size_t size = std::min(Chunk, FPaced.size() - FPacedAt);
        const ssize_t written = write(FPty.MasterFd(), FPaced.data() + FPacedAt, size);
        // The master is non-blocking, so a full queue gives -1 and nothing advances; a short write
        // moves the offset by what was taken.
        if (written > 0)
            FPacedAt += static_cast<std::size_t>(written);
        if (FPacedAt >= FPaced.size()) {
            FPaced.clear();
            FPacedAt = 0;
        }
        return;
    }
    if (FFloodRemaining > 0) {
        const std::string bytes(static_cast<std::size_t>(std::min<long long>(Chunk, FFloodRemaining)), 'X');
        const ssize_t written = write(FPty.MasterFd(), bytes.data(), bytes.size());
        if (written > 0)
            FFloodRemaining -= written;
    }
}

void TSimServer::VanishWhenDelivered(TClock::time_point now)
{
    // Waits until every queued chunk has been written.
    if (!FVanishPending || !FOutput.empty())
        return;
    // The two-second deadline starts at the first check, so a panel that never reads still sees
    // the device vanish.
    if (!FVanishDeadline)
        FVanishDeadline = now + std::chrono::seconds(2);
    // Written bytes reach the slave's input queue a little later, so an empty
    // queue right after the write proves nothing.
    const bool settled = now >= FLastWrite + std::chrono::milliseconds(100);
    // Example: with a write at t, a check at t+50 ms waits; at t+100 ms with nothing unread, or at
    // the deadline, the device vanishes.
    if ((settled && FPty.UnreadByPanel() == 0) || now >= *FVanishDeadline)
        Vanish();
}

void TSimServer::EndSilentAfter()
{
    // Clears both the pending count and any silence already running; called when silence is
    // switched off and before a new silent-after.
    FSilentAfterRemaining = 0;
    FSilentAfterMs = 0;
    FSilencedForGood = false;
    FSilencedUntil.reset();
}

void TSimServer::EndGarbageAfter()
{
    FGarbageAfterRemaining = 0;
    FGarbageText.clear();
    FGarbageTextOn = false;
}

void TSimServer::Vanish()
{
    // Dropping queued, paced and flood bytes means nothing is written after the device goes, and
    // the reset counters let no later line trigger another vanish.
    FVanishPending = false;
    FVanishDeadline.reset();
    FVanishRemaining = 0;
    FVanishMid = false;
    FOutput.clear();
    FPaced.clear();
    FPacedAt = 0;
    FFloodRemaining = 0;
    FPty.Vanish();
}

void TSimServer::ReadControl(TClock::time_point now)
{
    char buffer[512];
    const ssize_t got = read(STDIN_FILENO, buffer, sizeof buffer);
    if (got < 0 && (errno == EAGAIN || errno == EINTR))
        return;
    if (got <= 0) {
        // End of the control input is not an order to quit: scripts start the
        // simulator with its input from /dev/null.
        FControlOpen = false;
        return;
    }
    // Processing stops at quit and drops the rest of the buffer. A CR is dropped, and characters
    // past 4096 are ignored while the line still runs at its LF.
    for (ssize_t i = 0; i < got && !FQuit; ++i) {
        if (buffer[i] == '\n') {
            OnControl(FControlLine, now);
            FControlLine.clear();
        } else if (buffer[i] != '\r' && FControlLine.size() < MaxLineLength) {
            FControlLine += buffer[i];
        }
    }
}

void TSimServer::OnControl(const std::string& line, TClock::time_point now)
{
    const std::vector<std::string> words = Words(line);
    if (words.empty())
        return;
    // Every recognized command prints "ok" and anything else "error not understood" with the line;
    // dump and help print their text and an "end" line instead.
    const std::string& verb = words[0];
    const std::size_t args = words.size() - 1;
    long long a = 0;
    long long b = 0;
    // One hour, the cap on every millisecond argument.
    const long long maxMs = 3600000;
    const auto onOff = [&](bool& flag) {
        // Only exactly "on" or "off" is accepted; anything else leaves the flag unchanged and
        // reports an error.
        if (args == 1 && (words[1] == "on" || words[1] == "off")) {
            flag = words[1] == "on";
            return true;
        }
        return false;
    };
    bool done = false;
    if (verb == "run" && args == 0) {
        FInstrument.Run(now);
        done = true;
    } else if (verb == "stop" && args == 0) {
        FInstrument.Stop(now);
        done = true;
    } else if (verb == "count" && args == 1) {
        std::uint64_t count = 0;
        const std::string& text = words[1];
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), count);
        // The count must be a whole unsigned decimal; a sign or trailing text fails.
        done = error == std::errc() && end == text.data() + text.size();
        if (done)
            FInstrument.SetShotCount(count, now);
    } else if (verb == "delay" && args == 1 && ToNumber(words[1], a, 0, maxMs)) {
        FDelayMs = static_cast<int>(a);
        done = true;
    } else if (verb == "silent") {
        done = onOff(FSilent);
        if (done && !FSilent)
            EndSilentAfter();
    } else if (verb == "silent-after" && (args == 1 || args == 2) && ToNumber(words[1], a, 0, 1LL << 62) &&
               (args == 1 || ToNumber(words[2], b, 1, maxMs))) {
        // Example: "silent-after 3 500" answers three more lines, then stays silent for 500 ms;
        // without the second number the silence lasts until "silent off". A count of 0 only
        // clears.
        EndSilentAfter();
        FSilentAfterRemaining = a;
        FSilentAfterMs = args == 2 ? static_cast<int>(b) : 0;
        done = true;
    } else if (verb == "garbage") {
        done = onOff(FGarbage);
        if (done && !FGarbage)
            EndGarbageAfter();
    } else if (verb == "garbage-after" && args >= 1 && ToNumber(words[1], a, 0, 1LL << 62) && (a == 0 || args >= 2)) {
        // A count of 0 only clears and needs no text; a positive count requires it.
        EndGarbageAfter();
        if (a > 0) {
            // The text is the rest of the line as typed, inner blanks included.
            const std::size_t from = line.find_first_not_of(" \t", line.find(words[1]) + words[1].size());
            FGarbageAfterRemaining = a;
            FGarbageText = TrimRight(line.substr(from));
        }
        done = true;
    } else if (verb == "answer" && args >= 1) {
        // A reply that no state of the generator produces, for one query
        // (a word of a newer firmware, a value out of range): the text is the
        // rest of the line as typed, inner blanks included.
        const std::string key = AnswerKey(words[1]);
        if (args == 1) {
            FAnswers.erase(key);
        } else {
            // The search starts after the verb so that a key such as "an" is not found inside
            // "answer". Example: "answer freq? 1e9" maps "FREQ?" to "1e9".
            const std::size_t at = line.find(words[1], line.find(verb) + verb.size());
            const std::size_t from = line.find_first_not_of(" \t", at + words[1].size());
            FAnswers[key] = TrimRight(line.substr(from));
        }
        done = true;
    } else if (verb == "split" && args == 2 && ToNumber(words[1], a, 0, 1 << 20) && ToNumber(words[2], b, 0, maxMs)) {
        // A split of 0 bytes sends each reply whole again.
        FSplitBytes = static_cast<int>(a);
        FSplitGapMs = static_cast<int>(b);
        done = true;
    } else if (verb == "late" && args == 1 && ToNumber(words[1], a, 0, maxMs)) {
        FLateMs = static_cast<int>(a);
        done = true;
    } else if (verb == "no-cr") {
        done = onOff(FNoCr);
    } else if (verb == "raw" && args == 1) {
        std::string bytes;
        const std::string& hex = words[1];
        // Example: "0d0A" gives CR LF; an odd length or a non-hex pair rejects the whole command.
        done = hex.size() % 2 == 0;
        for (std::size_t i = 0; done && i < hex.size(); i += 2) {
            unsigned value = 0;
            const auto [end, error] = std::from_chars(hex.data() + i, hex.data() + i + 2, value, 16);
            done = error == std::errc() && end == hex.data() + i + 2;
            bytes += static_cast<char>(value);
        }
        if (done)
            FNextRaw = bytes;
    } else if (verb == "long-reply" && args == 1 && ToNumber(words[1], a, 1, 1LL << 30)) {
        FNextLongBytes = a;
        done = true;
    } else if (verb == "flood" && args == 1 && ToNumber(words[1], a, 0, 1LL << 40)) {
        FFloodRemaining = a;
        done = true;
    } else if (verb == "baud" && args == 1 && ToNumber(words[1], a, 1, 921600) &&
               TSimPty::IsSupportedBaud(static_cast<int>(a))) {
        // Changes only which slave speed counts as matching in OnLine; the pseudo-terminal's own
        // settings stay as they are.
        FBaud = static_cast<int>(a);
        done = true;
    } else if (verb == "wrong-speed" && args == 1 && (words[1] == "silent" || words[1] == "garbled")) {
        FWrongSpeedGarbled = words[1] == "garbled";
        done = true;
    } else if (verb == "vanish" && args == 0) {
        Vanish();
        done = true;
    } else if (verb == "vanish-mid" && args == 0) {
        // Applies to the next queued reply, which is cut short before the device vanishes.
        FVanishMid = true;
        done = true;
    } else if (verb == "vanish-after" && args == 1 && ToNumber(words[1], a, 0, 1LL << 62)) {
        FVanishRemaining = a;
        done = true;
    } else if (verb == "dump" && args == 0) {
        Print(Dump(now) + "end\n");
        return;
    } else if (verb == "help" && args == 0) {
        Print(TSimOptions::HelpText() + "end\n");
        return;
    } else if (verb == "quit" && args == 0) {
        FQuit = true;
        done = true;
    }
    Print(done ? std::string("ok\n") : "error not understood: " + line + "\n");
}

std::string TSimServer::Dump(TClock::time_point now) const
{
    std::string text;
    const auto add = [&text](const std::string& name, const std::string& value) { text += name + " " + value + "\n"; };
    const TSimModel& model = FInstrument.Model();
    add("model", model.Model());
    add("family", TSimModel::FamilyName(model.Family()));
    add("channels", std::to_string(model.ChannelCount()));
    add("idn", FInstrument.IdentityReply());
    add("baud", std::to_string(FBaud));
    add("line_speed", std::to_string(FPty.LineSpeed()));
    add("present", FPty.Present() ? "1" : "0");
    add("lines", std::to_string(FLinesReceived));
    add("running", FInstrument.Running() ? "1" : "0");
    add("count", std::to_string(FInstrument.ShotCount(now)));
    add("delay", std::to_string(FDelayMs));
    add("silent", FSilent ? "1" : "0");
    add("garbage", FGarbage ? "1" : "0");
    add("split", std::to_string(FSplitBytes) + " " + std::to_string(FSplitGapMs));
    add("late", std::to_string(FLateMs));
    add("vanish_after", std::to_string(FVanishRemaining));
    add("silent_after", std::to_string(FSilentAfterRemaining) + " " + std::to_string(FSilentAfterMs));
    // Reports only silence from silent-after, not the silent switch, which has its own line.
    add("silenced", FSilencedForGood || (FSilencedUntil && now < *FSilencedUntil) ? "1" : "0");
    const auto silenceLeft = FSilencedUntil && now < *FSilencedUntil
                                 ? std::chrono::ceil<std::chrono::milliseconds>(*FSilencedUntil - now).count()
                                 : 0;
    add("silence_left_ms", std::to_string(silenceLeft));
    add("garbage_after", std::to_string(FGarbageAfterRemaining));
    add("garbage_text", FGarbageText);
    add("garbage_text_on", FGarbageTextOn ? "1" : "0");
    add("vanish_mid", FVanishMid ? "1" : "0");
    add("wrong_speed", FWrongSpeedGarbled ? "garbled" : "silent");
    add("garbled_sent", std::to_string(FGarbledSent));
    add("no_cr", FNoCr ? "1" : "0");
    add("answers", std::to_string(FAnswers.size()));
    // Unsent bytes of the paced reply plus flood bytes still to be written.
    add("paced_left", std::to_string(FPaced.size() - FPacedAt + static_cast<std::size_t>(FFloodRemaining)));
    // The instrument's settings follow, one line each, named by header.
    for (const auto& [header, value] : FInstrument.Settings())
        add(header, value);
    return text;
}
