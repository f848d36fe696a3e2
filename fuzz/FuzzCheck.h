#pragma once

// What every fuzz target shares: a check that stops the run with the failed
// condition and a note on the input, so libFuzzer keeps the input as a crash
// reproducer; and the conversions between fuzz bytes and Qt texts.

#include <QByteArray>
#include <QString>

#include <cstdio>
#include <cstdlib>
#include <string>

#define FUZZ_CHECK(condition, note)                                                                                    \
    do {                                                                                                               \
        if (!(condition))                                                                                              \
            fuzzcheck::Fail(#condition, (note), __FILE__, __LINE__);                                                   \
    } while (false)

namespace fuzzcheck {

[[noreturn]] inline void Fail(const char* condition, const std::string& note, const char* file, int line)
{
    std::fprintf(stderr, "\n%s:%d: check failed: %s\n  %s\n", file, line, condition, note.c_str());
    std::abort();
}

inline std::string Show(const QString& text)
{
    std::string out;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u >= 32 && u < 127) {
            out += static_cast<char>(u);
        } else {
            char buffer[12];
            std::snprintf(buffer, sizeof buffer, "\\u%04x", unsigned(u));
            out += buffer;
        }
    }
    return '"' + out + '"';
}

inline QByteArray Bytes(const unsigned char* data, size_t size)
{
    return QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
}

} // namespace fuzzcheck
