// Disassembles arbitrary bytes as the command line reads a code file: a
// decimal code list when it is text, one line per byte when it is binary.
// The table is built in, with every operand length of both byte orders. A
// binary's code list reads back to its bytes; the listing has one line per
// instruction with rising addresses; the source lines never outnumber the
// code lines they come from; and disassembling a selection into the editor
// keeps the editor's line count. For a binary the source lines are the
// listing's lines without their address and opcode.

#include "assembler/code_output.h"
#include "basic/sbx_image.h"
#include "disasm/disassembler.h"
#include "disasm/mnemonic_list.h"
#include "text/lines.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace {

void check(bool condition) {
    if (!condition) {
        __builtin_trap();
    }
}

// The 64 KB a machine addresses, as a binary or as a short code list.
constexpr std::size_t kMaxInput = std::size_t{1} << 16;

// Opcode n takes n % 10 as its byte count, so every length occurs, and its
// mnemonic names it.
kx::MnemonicTable makeTable(kx::OperandLayout layout) {
    kx::MnemonicTable table;
    for (std::size_t i = 0; i < kx::MnemonicTable::kSize; ++i) {
        table[i].mnemonic = "OP" + std::to_string(i);
        table[i].byteCount = static_cast<std::uint8_t>(i % 10);
    }
    table.setOperandLayout(layout);
    return table;
}

// Each listing line is one instruction: its address follows the one before
// by that instruction's length, and the last one reaches the end of the code.
std::vector<std::string> checkListing(const kx::MnemonicTable& table,
                                      const std::vector<std::string>& lines, std::int64_t start) {
    std::vector<std::string> listing = kx::disassembleListing(table, lines, start);
    check(listing.size() <= lines.size());
    check(lines.empty() == listing.empty());
    std::int64_t expected = start;
    for (const std::string& line : listing) {
        const std::size_t tab = line.find('\t');
        const std::size_t tab2 = line.find('\t', tab + 1);
        check(tab != std::string::npos && tab2 != std::string::npos);
        check(std::stoll(line.substr(0, tab)) == expected);
        const int opcode = std::stoi(line.substr(tab + 1, tab2 - tab - 1));
        check(opcode >= 0 && opcode <= 255);
        expected += 1 + static_cast<std::int64_t>(
                            table.operandBytes(table[static_cast<std::size_t>(opcode)].byteCount));
    }
    check(expected >= start + static_cast<std::int64_t>(lines.size()));
    return listing;
}

void checkSelection(const kx::MnemonicTable& table, const std::vector<std::string>& lines,
                    std::size_t selStart, std::size_t selLength) {
    const std::optional<kx::LineRange> range = kx::selectionLineRange(lines, selStart, selLength);
    if (range) {
        check(range->first <= range->last && range->last < lines.size());
        const std::vector<std::string> source = kx::disassembleToSource(table, lines, *range);
        check(source.size() <= range->last - range->first + 1);
    }
    const std::vector<std::string> edited = kx::disassembleIntoEditor(table, lines, range);
    if (range) {
        check(edited.size() == lines.size());
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (i < range->first || i > range->last) {
                check(edited[i] == lines[i]);
            }
        }
    } else {
        check(edited.size() <= lines.size());
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 4 || size > kMaxInput) {
        return 0;
    }
    // The selection is taken from the first four bytes.
    const std::size_t selStart = data[0] | (std::size_t{data[1]} << 8);
    const std::size_t selLength = data[2] | (std::size_t{data[3]} << 8);
    const std::string_view bytes(reinterpret_cast<const char*>(data + 4), size - 4);

    std::vector<std::string> lines;
    const bool binary = kx::looksBinary(bytes);
    if (binary) {
        const std::span<const std::uint8_t> code(data + 4, size - 4);
        lines = kx::codeListLines(code);
        check(lines.size() == code.size());
        for (std::size_t i = 0; i < code.size(); ++i) {
            check(kx::codeLineValue(lines[i]) == code[i]);
        }
    } else {
        lines = kx::splitLines(bytes);
    }
    if (!lines.empty()) {
        const std::optional<std::int64_t> start = kx::parseDisassemblyStart(lines.front());
        check(!start || (*start >= 0 && *start <= 0xFFFFFFFFLL));
    }
    for (const kx::OperandLayout layout :
         {kx::OperandLayout::HighByteFirst, kx::OperandLayout::LowByteFirst}) {
        const kx::MnemonicTable table = makeTable(layout);
        const std::vector<std::string> listing = checkListing(table, lines, 0x4000);
        checkSelection(table, lines, selStart, selLength);
        // Where every line holds a byte, the source lines are the listing's
        // lines without address and opcode.
        if (binary) {
            const std::vector<std::string> source =
                kx::disassembleIntoEditor(table, lines, std::nullopt);
            check(source.size() == listing.size());
            for (std::size_t k = 0; k < source.size(); ++k) {
                const std::size_t tab = listing[k].find('\t');
                check(listing[k].substr(listing[k].find('\t', tab + 1) + 1) == source[k]);
            }
        }
    }
    return 0;
}
