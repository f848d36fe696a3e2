/*
 * Writes the record of received lines. Open creates or empties the file. Record then adds one
 * escaped line per received line and flushes it, and does nothing until Open has succeeded. The
 * destructor closes the file.
 */
#include "SimTranscript.h"

TSimTranscript::~TSimTranscript()
{
    if (FFile != nullptr)
        std::fclose(FFile);
}

bool TSimTranscript::Open(const std::string& path)
{
    FFile = std::fopen(path.c_str(), "w");
    return FFile != nullptr;
}

std::string TSimTranscript::Escape(const std::string& line)
{
    std::string text;
    for (char c : line) {
        const auto byte = static_cast<unsigned char>(c);
        // The backslash is escaped along with control and high bytes, so a received text "\x41" is
        // written as "\x5Cx41" and cannot be mistaken for an escaped byte. CR (0x0D) is written as
        // "\x0D".
        if (byte < 0x20 || byte >= 0x7F || c == '\\') {
            const char* digits = "0123456789ABCDEF";
            text += "\\x";
            text += digits[byte >> 4];
            text += digits[byte & 0x0F];
        } else {
            text += c;
        }
    }
    return text;
}

void TSimTranscript::Record(double monotonicMs, int lineSpeed, const std::string& line)
{
    if (FFile == nullptr)
        return;
    std::fprintf(FFile, "%.3f\t%d\t%s\n", monotonicMs, lineSpeed, Escape(line).c_str());
    std::fflush(FFile);
}
