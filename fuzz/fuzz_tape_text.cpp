// Reads arbitrary bytes as the tap text of a tape stream and as plain tape
// bytes. A text that reads must decode without crashing, and writing it
// out again and reading that must give the same stream.

#include "tape/tape_format.h"
#include "tape/tape_text.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

void check(bool condition) {
    if (!condition) {
        __builtin_trap();
    }
}

// Long enough for many blocks; tones and silences of a hand-made text are
// bounded by the reader.
constexpr std::size_t kMaxInput = std::size_t{1} << 18;

void checkDecoded(const kx::tape::TapeStream& stream) {
    const kx::tape::DecodedTape decoded = kx::tape::decodeTapeStream(stream);
    check(decoded.file.has_value() != decoded.problem.has_value());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > kMaxInput) {
        return 0;
    }
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const kx::tape::TapeTextResult read = kx::tape::readTapeText(bytes);
    if (read.stream) {
        checkDecoded(*read.stream);
        // Written and read again: the same text, so the same stream.
        const std::string text = kx::tape::writeTapeText(*read.stream);
        const kx::tape::TapeTextResult again = kx::tape::readTapeText(text);
        check(again.stream.has_value());
        check(kx::tape::writeTapeText(*again.stream) == text);
        check(kx::tape::tapBytes(*again.stream) == kx::tape::tapBytes(*read.stream));
    } else {
        check(!read.error.empty());
    }
    for (const kx::tape::Family family :
         {kx::tape::Family::Old, kx::tape::Family::New, kx::tape::Family::Extended}) {
        const kx::tape::TapStreamResult plain = kx::tape::streamFromTapBytes(bytes, family);
        if (plain.stream) {
            check(kx::tape::tapBytes(*plain.stream) == bytes);
            checkDecoded(*plain.stream);
        }
    }
    return 0;
}
