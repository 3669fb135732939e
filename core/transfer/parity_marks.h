#pragma once

#include <string>
#include <string_view>

namespace kx {

// The serial driver marks what it received with a parity error (and, as it
// cannot tell them apart, with a framing error or a break) by the two bytes
// 0xFF 0x00 before the byte, and doubles a received 0xFF so that it cannot be
// taken for a mark. This takes the marks out again and counts the errors. A
// mark may be cut between two reads, so the reader keeps its state.
class ParityMarkReader {
public:
    struct Result {
        std::string bytes; // what was received, marks removed
        int errors = 0;    // bytes that came with an error
    };

    Result read(std::string_view marked);

private:
    enum class State { Plain, AfterFF, AfterFF00 };
    State state_ = State::Plain;
};

} // namespace kx
