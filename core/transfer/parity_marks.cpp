#include "transfer/parity_marks.h"

namespace kx {

ParityMarkReader::Result ParityMarkReader::read(std::string_view marked) {
    Result result;
    result.bytes.reserve(marked.size());
    for (const char c : marked) {
        const auto byte = static_cast<unsigned char>(c);
        switch (state_) {
        case State::Plain:
            if (byte == 0xFF) {
                state_ = State::AfterFF;
            } else {
                result.bytes += c;
            }
            break;
        case State::AfterFF:
            if (byte == 0xFF) {
                result.bytes += c; // a doubled 0xFF is one received 0xFF
                state_ = State::Plain;
            } else if (byte == 0x00) {
                state_ = State::AfterFF00;
            } else {
                // Not a mark the driver writes: keep both bytes as they came.
                result.bytes += '\xFF';
                result.bytes += c;
                state_ = State::Plain;
            }
            break;
        case State::AfterFF00:
            result.bytes += c; // the byte that came with the error
            ++result.errors;
            state_ = State::Plain;
            break;
        }
    }
    return result;
}

} // namespace kx
