/*
 * Fills the option fields from the command-line arguments and supplies the usage text. Parse walks
 * the arguments once. Each name takes its value after "=" (long forms only) or from the next
 * argument, is checked for its own syntax and range, and is stored in its field. Parse returns an
 * empty string when every argument was taken, and otherwise a message about the first bad one,
 * stopping there; fields set before the error keep their new values. A repeated option overwrites
 * its earlier value.
 */
#include "SimOptions.h"

#include "SimPty.h"

#include <charconv>

namespace {

bool ToNumber(const std::string& text, long long& value, long long min, long long max)
{
    // Succeeds only when the whole text is one decimal integer within min..max. from_chars takes
    // no leading "+" and no blanks, so "+5", " 5", "" and values too large for long long are all
    // refused.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() && value >= min && value <= max;
}

} // namespace

std::string TSimOptions::Parse(const std::vector<std::string>& arguments)
{
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        std::string name = arguments[i];
        std::optional<std::string> inlineValue;
        // Only names starting with "--" are split, at the first "=". "--baud=9600" gives the name
        // --baud and the value 9600, and "--idn=a=b" gives the value "a=b". "-h=x" stays whole and
        // matches no option.
        if (const std::size_t eq = name.find('='); name.rfind("--", 0) == 0 && eq != std::string::npos) {
            inlineValue = name.substr(eq + 1);
            name = name.substr(0, eq);
        }
        // Help and version only set their flags and carry on, so the remaining arguments are still
        // checked. An inline value given to either is ignored.
        if (name == "--help" || name == "-h") {
            Help = true;
            continue;
        }
        if (name == "--version" || name == "-v") {
            Version = true;
            continue;
        }
        // These three switches take no value: an "=" form is refused, and the next argument is not
        // consumed. The conditional expression below is an lvalue naming one of the three bool
        // fields, which is then set to true.
        if (name == "--bare-clock" || name == "--silent" || name == "--garbage") {
            if (inlineValue)
                return name + " takes no value";
            (name == "--bare-clock" ? BareClock : name == "--silent" ? Silent : Garbage) = true;
            continue;
        }
        std::string value;
        if (inlineValue) {
            value = *inlineValue;
        } else {
            // Every other name, including one that later proves unknown, first needs a value.
            // Without one the message is "needs a value"; with one, the next argument is consumed.
            if (i + 1 >= arguments.size())
                return name + " needs a value";
            value = arguments[++i];
        }
        // number is shared by the numeric options; each branch reads it only after its own
        // ToNumber succeeded.
        long long number = 0;
        // 3600000 ms, one hour, bounds every millisecond value below.
        const long long maxMs = 3600000;
        // Text options are stored as given, including an empty text, with no check.
        if (name == "--model") {
            Model = value;
        } else if (name == "--brand") {
            Brand = value;
        } else if (name == "--serial") {
            Serial = value;
        } else if (name == "--firmware") {
            Firmware = value;
        } else if (name == "--fpga") {
            Fpga = value;
        } else if (name == "--idn") {
            Idn = value;
        } else if (name == "--output-type") {
            OutputType = value;
        } else if (name == "--link") {
            Link = value;
        } else if (name == "--transcript") {
            Transcript = value;
        } else if (name == "--baud") {
            // The range check comes first, so the cast to int cannot overflow. The speed must then
            // also pass TSimPty::IsSupportedBaud.
            if (!ToNumber(value, number, 1, 921600) || !TSimPty::IsSupportedBaud(static_cast<int>(number)))
                return "--baud: not a supported line speed: " + value;
            Baud = static_cast<int>(number);
        } else if (name == "--reply-delay") {
            if (!ToNumber(value, number, 0, maxMs))
                return "--reply-delay: milliseconds 0 to 3600000 expected: " + value;
            ReplyDelayMs = static_cast<int>(number);
        } else if (name == "--late") {
            if (!ToNumber(value, number, 0, maxMs))
                return "--late: milliseconds 0 to 3600000 expected: " + value;
            LateMs = static_cast<int>(number);
        } else if (name == "--vanish-after") {
            // Line counts may run from 0 to 2^62.
            if (!ToNumber(value, number, 0, 1LL << 62))
                return "--vanish-after: a line count expected: " + value;
            VanishAfter = number;
        } else if (name == "--silent-after") {
            // Without a colon, substr(0, npos) is the whole value and ms stays 0: "5" sets
            // SilentAfter 5 and SilentAfterMs 0, and "5:200" sets 5 and 200. "5:" and "5:0" are
            // refused, because MS must be at least 1.
            const std::size_t colon = value.find(':');
            long long ms = 0;
            if (!ToNumber(value.substr(0, colon), number, 0, 1LL << 62) ||
                (colon != std::string::npos && !ToNumber(value.substr(colon + 1), ms, 1, maxMs)))
                return "--silent-after: N or N:MS expected: " + value;
            SilentAfter = number;
            SilentAfterMs = static_cast<int>(ms);
        } else if (name == "--garbage-after") {
            const std::size_t colon = value.find(':');
            // The colon is required, and TEXT is everything after the first one: "2:?1" gives 2
            // and "?1", and "3:a:b" gives 3 and "a:b". An empty TEXT is allowed only with N equal
            // to 0, as in "0:".
            if (colon == std::string::npos || !ToNumber(value.substr(0, colon), number, 0, 1LL << 62) ||
                (number > 0 && colon + 1 == value.size()))
                return "--garbage-after: N:TEXT expected: " + value;
            GarbageAfter = number;
            GarbageText = value.substr(colon + 1);
        } else if (name == "--wrong-speed") {
            // Only these two lower-case words are accepted; "silent" sets WrongSpeedGarbled to
            // false.
            if (value != "silent" && value != "garbled")
                return "--wrong-speed: silent or garbled expected: " + value;
            WrongSpeedGarbled = value == "garbled";
        } else if (name == "--split") {
            const std::size_t colon = value.find(':');
            long long bytes = 0;
            long long gap = 0;
            // Both parts are required. "16:5" gives pieces of 16 bytes sent 5 ms apart, with bytes
            // limited to 1 << 20; "0:0" is accepted.
            if (colon == std::string::npos || !ToNumber(value.substr(0, colon), bytes, 0, 1 << 20) ||
                !ToNumber(value.substr(colon + 1), gap, 0, maxMs))
                return "--split: BYTES:GAP_MS expected: " + value;
            SplitBytes = static_cast<int>(bytes);
            SplitGapMs = static_cast<int>(gap);
        } else {
            return "unknown option: " + name;
        }
    }
    return {};
}

std::string TSimOptions::HelpText()
{
    // A raw string literal, so the backslash in \xNN and the quotes pass through unchanged.
    return R"(Usage: pulsegen-sim [OPTION]...
A simulated digital delay and pulse generator on a pseudo-terminal.

The first line written to standard output is the device path of the
pseudo-terminal (for example /dev/pts/7). Open it like a serial port:
8 data bits, no parity, one stop bit, the line speed given by --baud.
Each command line ends in CR LF (a CR or an LF alone also ends a line);
each line gets exactly one reply line, which ends in CR.

Identity and model:
  --model TEXT        model to emulate (default M428). The family follows from
                      the first of M42, M43, M32, V12, M41, V11 contained in
                      TEXT (otherwise it behaves like M42); the channel count is
                      2 for M422 M322 V12-2 M412+ V11-2, 4 for M424 M324 M434
                      V12-4 M414+ V11-4, and 8 for any other text
  --brand TEXT        brand code of the identity reply (default LK)
  --serial TEXT       serial number of the identity reply (default 1234)
  --firmware TEXT     firmware version (default 1.2.3)
  --fpga TEXT         FPGA version (default 4.5.6)
  --idn TEXT          reply TEXT to *IDN? instead of the formatted identity.
                      The formatted identity is BRAND,MODEL,SERIAL,FIRMWARE-FPGA,
                      and MODEL-SERIAL-FIRMWARE for M412+, M414+ and M418+
  --output-type TEXT  reply to :PULSn:CAL:TYPE? (M42, V12, V11; default AT20)
  --bare-clock        reply to :PULS0:ICL? with the bare frequency (25) instead
                      of the token (EXT25)

Line:
  --baud N            the only line speed at which the simulator answers
                      (default 115200). Lines received at another speed are
                      written to the transcript and change nothing; whether
                      they are answered follows --wrong-speed. The device
                      starts at this speed.
  --wrong-speed silent|garbled
                      what a line at another speed than --baud gets: silent
                      (the default) sends nothing; garbled sends what the
                      client's receiver makes of the generator's answer to
                      noise (?1 and CR at the --baud speed), sampled at the
                      client's speed: deterministic bytes without a CR, often
                      NULs of framing errors; a client 48 or more times slower
                      than the generator receives nothing
  --link PATH         also make a symbolic link PATH to the device (an older
                      symbolic link there is replaced; it is removed on exit)
  --transcript FILE   write every received line to FILE, one per line, flushed
                      at once: a monotonic time stamp in milliseconds with three
                      decimals, a TAB, the line speed at that moment in baud, a
                      TAB, the line without its line end. Bytes below 0x20,
                      from 0x7F on, and the backslash are written as \xNN.

Faults (also available as control commands):
  --reply-delay MS    send every reply MS milliseconds after its line
  --silent            execute commands but send no replies
  --garbage           send a garbage line instead of each reply
  --split BYTES:GAP_MS
                      send each reply in pieces of BYTES bytes, GAP_MS apart
  --late MS           send the first reply MS milliseconds after its line
  --vanish-after N    after the N-th received line (and its reply), the device
                      disappears: the master side is closed so the slave sees a
                      hang-up, and the link is removed
  --silent-after N[:MS]
                      the next N received lines are answered, then none (the
                      commands are still carried out); with MS, replies resume
                      MS milliseconds after the silence began (a glitch)
  --garbage-after N:TEXT
                      the next N received lines are answered, then every reply
                      is TEXT and CR instead (for example 2:?1 or 3:xyz)
  -h, --help          show this text
  -v, --version       print the version and end

Commands of the generator (header words in any letter case, each word in its
short or its long form and nothing in between: PER or PERIOD, MOD or MODE,
STAT or STATE, COUN or COUNT or COUNTER, TRIG or TRIGGER, EDG or EDGE, LEV or
LEVEL, LOG or LOGIC, POL or POLARITY, SYST or SYSTEM, DEL or DELAY, WIDT or
WIDTH, OUTP or OUTPUT, AMPL or AMPLITUDE, CL or CLEAR, ...; PULS or PULSE with
the channel digit; the leading colon is optional). A query is the header with
"?" appended; a "?" after a query's argument is ignored. Keyword values are
accepted in any letter case; numbers in decimal, with an optional exponent for
times and levels. Replies: the value for a query (keywords as the generator
spells them, numbers as plain decimal text without exponent), "ok" for an
accepted set command, "?1" for an unknown command, one the model family does
not have, or a channel above the channel count, "?2" for a missing, malformed
or out-of-range value. A rejected command changes nothing. An empty line gets
"?1". Commands joined by ";" on one line run in order, each as if it came
alone (with its whole header; an empty part is an empty line), and get one
reply line: their replies joined by ";", up to and including the first "?1" or
"?2"; the commands after it are not carried out. ":PULS1:DEL 2E-6;:PULS1:DEL?"
gets "ok;0.000002".
  *IDN?                                   identity
  *SAV n (1..12), *RCL n (0..12; 0 recalls the defaults)
  :PULS0:STAT ON|OFF|1|0, ?               run and stop
  :PULS0:PER, :PULS0:MOD NORM|SING|BURS|DCYC, :PULS0:BCO, :PULS0:PCO, :PULS0:OCO
  :SYST:AUT 1|0
  not M41: :PULS0:COUN:STAT 1|0; :PULS0:TRIG:MOD DIS|TRIG, :PULS0:TRIG:EDG
           FALL|RIS, :PULS0:TRIG:LEV; :PULS0:GATE:MOD DIS|PULS|OUTP|CHAN,
           :PULS0:GATE:LOG LOW|HIGH, :PULS0:GATE:LEV
  not M41, not V12: :PULS0:COUN:CL TCNTS, :PULS0:COUN:COUN? TCNTS
  V12:     :PULS0:COUN:CL (no value), :PULS0:COUN:PULSES?
  M41:     :PULS0:EXT:MOD DIS|TRIG|GAT, :PULS0:EXT:EDG FALL|RIS, :PULS0:EXT:LEV,
           :PULS0:EXT:POL LOW|HIGH
  M42, V12, V11 (and unknown models):
           :PULS0:ICL SYS|EXT10|EXT20|EXT25|EXT40|EXT50|EXT80|EXT100 (also 10..100),
           :PULS0:OCL T0|10|11|12|14|16|20|25|33|50|100, :PULSn:CAL:TYPE? (query only)
  M43:     :PULS0:ICL:MOD INT|EXT|XPL, :PULS0:ICL:RAT 10..100, :PULS0:ICL:LEV
           0.02..2.5, :PULS0:ICL:OPT FORCE|LAST,
           :PULS0:OCL DIS|AUX4|AUX3|AUX2|AUX1|CHAN|RATE|TO
  M32, M41: no clock commands
  channels n = 1 .. channel count: :PULSn:STAT 1|0, :PULSn:DEL, :PULSn:WIDT,
           :PULSn:CMOD NORM|SING|BURS|DCYC, :PULSn:BCO, :PULSn:PCO, :PULSn:OCO,
           :PULSn:WCO, :PULSn:SYNC T0|CHA..CHH (not its own channel),
           :PULSn:POL INV|NORM, :PULSn:CGAT DIS|PULS|OUTP,
           :PULSn:OUTP:MOD TTL|ADJ, :PULSn:OUTP:AMPL 2..20,
           :PULSn:MUX 0..2^channels-1
Limits of period, delay, width and counts follow the model family. Values are
stored as sent (no rounding to the timing grid). While running with the shot
counter on, the shot count grows by one per period, whatever the pulse and
trigger modes; *RCL restores settings only, not the run state or the count.

Control commands, one per line on standard input (each answered on standard
output with "ok", or "error" and a reason; end of input does not end the
simulator):
  run | stop          start or stop the generator as its front panel would
  count N             set the shot count (any unsigned 64-bit number)
  delay MS            reply delay for every reply (0: none)
  silent on|off       no replies at all (commands are still carried out);
                      off also ends a silence of silent-after
  silent-after N [MS] N more lines are answered, then none (commands are still
                      carried out); with MS the silence ends MS milliseconds
                      after it began; 0 ends a silence of silent-after
  garbage on|off      a garbage line instead of every reply; off also ends
                      garbage-after
  garbage-after N TEXT
                      N more lines are answered, then every reply is TEXT (the
                      rest of the control line) and CR; garbage-after 0 ends it
  split BYTES GAP_MS  replies in pieces of BYTES bytes, GAP_MS apart (0 0: off)
  late MS             the next reply goes out MS milliseconds after its line
  no-cr on|off        replies without their CR
  raw HEX             the next reply is exactly these bytes (hex pairs, for
                      example 00ff0d: NUL, 0xFF, CR), with no CR added
  long-reply N        the next reply is N digits and its CR
  answer LINE TEXT    from now on the line LINE (for example :PULS0:MOD?;
                      blanks around it ignored, letters in any case) is
                      answered with TEXT (the rest of the control line)
                      instead of the generator's reply; the line is still
                      carried out. answer LINE alone ends it
  flood N             N bytes without any line end, now (paced like
                      long-reply: written as fast as the reader takes them)
  baud N              answer only at line speed N from now on
  wrong-speed silent|garbled
                      what lines at another line speed get (see --wrong-speed)
  vanish              the device disappears now
  vanish-mid          the next reply is cut in the middle: its first half goes
                      out (no CR), then the device disappears as with vanish;
                      lines after the cut get no reply
  vanish-after N      the device disappears after N more lines (0: never)
  dump                the whole state as lines "name value", then a line "end"
  help                this text on standard output, then "end"
  quit                end the simulator
SIGTERM and SIGINT also end it cleanly (the link is removed).
)";
}
