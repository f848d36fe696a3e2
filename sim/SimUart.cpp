#include "SimUart.h"

#include <cstdint>

namespace {

constexpr int FrameBits = 10; // start, 8 data, stop
constexpr int Oversampling = 16;

// The sent line as a function of time. Time runs in ticks of
// 1 / (16 * senderBaud * receiverBaud) s, so that both bit lengths and the
// receiver's sampling step are whole numbers of ticks.
class TLine {
public:
    TLine(const std::string& bytes, std::int64_t bitTicks) : FBytes(bytes), FBitTicks(bitTicks) {}

    std::int64_t End() const { return static_cast<std::int64_t>(FBytes.size()) * FrameBits * FBitTicks; }

    bool High(std::int64_t tick) const
    {
        const std::int64_t bit = tick / FBitTicks;
        if (bit >= static_cast<std::int64_t>(FBytes.size()) * FrameBits)
            return true; // idle
        const std::int64_t position = bit % FrameBits;
        if (position == 0)
            return false;
        if (position == FrameBits - 1)
            return true;
        const auto byte = static_cast<unsigned char>(FBytes[static_cast<std::size_t>(bit / FrameBits)]);
        return ((byte >> (position - 1)) & 1) != 0;
    }

private:
    const std::string& FBytes;
    std::int64_t FBitTicks;
};

} // namespace

std::string TSimUart::Receive(const std::string& sent, int senderBaud, int receiverBaud)
{
    const TLine line(sent, static_cast<std::int64_t>(Oversampling) * receiverBaud);
    const std::int64_t receiverBit = static_cast<std::int64_t>(Oversampling) * senderBaud;
    const std::int64_t step = senderBaud; // one sixteenth of the receiver's bit
    std::string received;
    std::int64_t tick = 0;
    while (tick < line.End()) {
        // Hunting: a low sample, still low half a bit later, is a start bit;
        // a line left low by a framing error starts the next frame at once.
        const std::int64_t middle = tick + receiverBit / 2;
        if (line.High(tick) || line.High(middle)) {
            tick += step;
            continue;
        }
        unsigned value = 0;
        for (int i = 0; i < 8; ++i) {
            if (line.High(middle + (i + 1) * receiverBit))
                value |= 1u << i;
        }
        const std::int64_t stop = middle + (FrameBits - 1) * receiverBit;
        received += line.High(stop) ? static_cast<char>(value) : '\0';
        tick = stop;
    }
    return received;
}
