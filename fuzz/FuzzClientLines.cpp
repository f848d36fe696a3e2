// What a network client sends: any bytes, in reads of any size. The lines
// come out the same however the bytes were cut into reads, as a plain split
// at LF, CR LF and CR gives them, none longer than the limit and a line over
// it told once; the panel's own commands parse to a known command or to a
// problem, with waits in range; every error line is one line; what the window
// would read back for a line names only the unit's channels, and nothing for
// a line that only asks.

#include "FuzzCheck.h"

#include "network/FollowPlan.h"
#include "network/LineRules.h"
#include "network/LineSplitter.h"
#include "network/PanelCommands.h"

#include <cstdint>
#include <string>

namespace {

constexpr qsizetype kLimit = 64; // small, so the fuzzer meets it often

QList<ClientLine> Reference(const QByteArray& bytes)
{
    QList<ClientLine> lines;
    QByteArray current;
    const auto finish = [&](bool ended) {
        if (current.size() > kLimit)
            lines.append({QByteArray(), true});
        else if (ended)
            lines.append({current, false});
        current.clear();
    };
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes.at(i);
        if (c == '\r' || c == '\n') {
            finish(true);
            if (c == '\r' && i + 1 < bytes.size() && bytes.at(i + 1) == '\n')
                ++i;
            continue;
        }
        current.append(c);
    }
    finish(false);
    return lines;
}

std::string Show(const QByteArray& bytes)
{
    return fuzzcheck::Show(QString::fromLatin1(bytes));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    // The first byte sets the size of the reads the rest comes in.
    const qsizetype step = (data[0] % 17) + 1;
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));

    LineSplitter whole(kLimit);
    const QList<ClientLine> atOnce = whole.Feed(bytes);
    LineSplitter pieces(kLimit);
    QList<ClientLine> inReads;
    for (qsizetype at = 0; at < bytes.size(); at += step)
        inReads += pieces.Feed(QByteArrayView(bytes.constData() + at, std::min(step, bytes.size() - at)));

    FUZZ_CHECK(atOnce == inReads, "lines depend on how the bytes were read: " + Show(bytes));
    FUZZ_CHECK(atOnce == Reference(bytes), "lines differ from a plain split: " + Show(bytes));
    FUZZ_CHECK(whole.Pending() <= kLimit, "more kept than a line may hold");

    // The read-back plan builds the unit's reading steps, which is slow under
    // the sanitizers: a few lines of each input are enough.
    int followed = 0;
    for (const ClientLine& line : atOnce) {
        FUZZ_CHECK(!line.Text.contains('\r') && !line.Text.contains('\n'), "an end of line inside a line");
        FUZZ_CHECK(line.Text.size() <= kLimit, "a line over the limit: " + Show(line.Text));
        FUZZ_CHECK(!line.TooLong || line.Text.isEmpty(), "a refused line kept its text");
        if (IsPanelCommand(line.Text)) {
            const PanelCommand command = ParsePanelCommand(line.Text);
            FUZZ_CHECK((command.What == PanelCommand::Kind::Unknown) <= !command.Problem.isEmpty(),
                       "an unknown command without a problem: " + Show(line.Text));
            if (command.Milliseconds.has_value())
                FUZZ_CHECK(*command.Milliseconds >= 0 && *command.Milliseconds <= kLongestWaitMs,
                           "a wait out of range: " + Show(line.Text));
            const QByteArray error = ErrorLine(ClientError::PanelCommand, command.Problem);
            FUZZ_CHECK(error.count('\n') == 1 && error.endsWith('\n'), "an error line of two lines");
        } else if (followed++ < 3) {
            const FollowUp follow = FollowUpFor(line.Text, ModelFamily::M42, 4);
            for (const FollowUp::Part& part : follow.Parts) {
                FUZZ_CHECK(part.Channel >= 0 && part.Channel <= 4, "a read-back of a channel the unit lacks");
                FUZZ_CHECK(!part.Steps.isEmpty(), "an empty part");
            }
            FUZZ_CHECK(!follow.FullReading || follow.Parts.isEmpty(), "a full reading with parts");
            // A line that only asks changes nothing and is read back as nothing.
            if (QueriesOnly(line.Text))
                FUZZ_CHECK(follow.Empty(), "a query read back: " + Show(line.Text));
        }
    }
    return 0;
}
