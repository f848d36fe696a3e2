#pragma once

#include <string>

// What a serial receiver set to one line speed makes of bytes sent at
// another: the frames (start bit, eight data bits, stop bit) are sampled as a
// UART does, sixteen times per bit of its own speed while it hunts for a
// start bit and then once in the middle of each bit.
class TSimUart {
public:
    // The bytes the receiver delivers. A frame whose stop bit is found low
    // arrives as NUL, as a raw terminal line reports a framing error.
    static std::string Receive(const std::string& sent, int senderBaud, int receiverBaud);
};
