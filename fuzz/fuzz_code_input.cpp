// Reads arbitrary bytes as a code input: deciding what it is and reading it
// as a code list may not crash or read outside the text; a refused list
// names a line of it, an accepted one stays inside 64 KB, and the list asm
// writes of its bytes reads back as the same bytes.

#include "text/code_input.h"

#include <algorithm>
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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (const kx::CodeInputReading reading :
         {kx::CodeInputReading::Decide, kx::CodeInputReading::CodeList,
          kx::CodeInputReading::Binary}) {
        static_cast<void>(kx::codeInputKind("input", text, reading));
    }
    const kx::CodeList list = kx::readCodeList(text);
    check(list.bytes.size() <= kx::kMaxCodeBytes);
    check(list.comments.size() == list.bytes.size());
    if (list.fault) {
        const auto breaks = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n') +
                                                     std::count(text.begin(), text.end(), '\r'));
        check(list.fault->line >= 1 && list.fault->line <= breaks + 1);
        check(text.find(list.fault->text) != std::string_view::npos);
    }
    std::string written;
    for (const std::uint8_t byte : list.bytes) {
        written += std::to_string(byte) + "\r\n";
    }
    const kx::CodeList again = kx::readCodeList(written);
    check(!again.fault && again.bytes == list.bytes);
    return 0;
}
