// Assembles arbitrary bytes as source text and builds every output of a
// successful run: nothing may crash, hang or read outside a table.

#include "assembler/assembler.h"
#include "assembler/code_output.h"
#include "text/lines.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::vector<std::string_view> lines = kx::splitLineViews(text);
    kx::Assembler assembler;
    if (assembler.Assemble(lines)) {
        const auto& code = assembler.CodeBuffer();
        (void)kx::codeListLines(code);
        (void)kx::hexListLines(code);
        (void)kx::basicLoaderLines(assembler.StartAddress(), assembler.EndAddress(), code);
        (void)kx::reportLines(assembler, lines);
    } else if (!assembler.lastError() || assembler.lastError()->message.empty()) {
        __builtin_trap(); // a failed run always explains itself
    }
    return 0;
}
