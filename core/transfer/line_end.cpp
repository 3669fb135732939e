/*
 * Translates carriage returns and line feeds for sending and receiving according to the setting
 * crtyp, and holds the rules for pausing after a line end and for calling a write stalled. Bytes
 * are translated one at a time with no memory of the previous one, so received data may be split
 * anywhere.
 */
#include "transfer/line_end.h"

namespace kx {

std::string lineEndBytes(std::string_view crtyp) {
    if (crtyp == "C") {
        return std::string(1, char(kCR));
    }
    if (crtyp == "L") {
        return std::string(1, char(kLF));
    }
    if (crtyp == "F") {
        return std::string{char(kCR), char(kLF)};
    }
    return {};
}

std::string sendbyte(std::uint8_t byte, std::string_view crtyp) {
    if ((byte == kCR || byte == kLF) && crtyp != "I") {
        return lineEndBytes(crtyp);
    }
    return std::string(1, char(byte));
}

std::string receiveByte(std::uint8_t byte, std::string_view crtyp) {
    const std::string same(1, char(byte));
    if (crtyp == "C") {
        return byte == kLF ? std::string() : same;
    }
    if (crtyp == "L") {
        return byte == kCR ? std::string() : same;
    }
    if (crtyp == "F" || crtyp == "E") {
        if (byte == kCR) {
            // CR alone produces the full pair and LF is dropped, so CR LF does not end the line
            // twice.
            return std::string{char(kCR), char(kLF)};
        }
        return byte == kLF ? std::string() : same;
    }
    return same;
}

std::string receiveBytes(std::string_view received, std::string_view crtyp) {
    std::string out;
    out.reserve(received.size() + received.size() / 8);
    for (const char c : received) {
        out += receiveByte(static_cast<std::uint8_t>(c), crtyp);
    }
    return out;
}

std::string connectionTestBytes(std::string_view crtyp) {
    return "TEST" + lineEndBytes(crtyp);
}

bool pausesAfter(std::uint8_t writtenByte, bool cts) {
    return !cts && (writtenByte == kCR || writtenByte == kLF);
}

bool isStalledWrite(std::chrono::milliseconds writeTime) {
    // A write lasting exactly the threshold does not count as stalled.
    return writeTime > kStallThreshold;
}

} // namespace kx
