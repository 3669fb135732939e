// Reads arbitrary bytes as a mnemonic list and builds the insert menus from
// it. A refused list leaves only placeholders and names its line; a list
// that is taken fills exactly the entries its lines name, the last line of
// an index winning, and every menu entry comes from a real mnemonic. Hints
// are built for every column of the file's first lines.

#include "basic/data_file_check.h"
#include "disasm/instruction_hint.h"
#include "disasm/mnemonic_list.h"
#include "text/lines.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {

void check(bool condition) {
    if (!condition) {
        __builtin_trap();
    }
}

constexpr std::size_t kMaxInput = std::size_t{1} << 16;
constexpr std::size_t kNoLine = static_cast<std::size_t>(-1);

bool isPlaceholder(const kx::MnemonicTable& table, std::size_t index) {
    return table[index].mnemonic == kx::mnemonicPlaceholder(index);
}

// The line (from 0) that last names each index, read the simple way.
std::array<std::size_t, kx::MnemonicTable::kSize> lastLines(const std::vector<std::string>& lines) {
    std::array<std::size_t, kx::MnemonicTable::kSize> last;
    last.fill(kNoLine);
    for (std::size_t n = 0; n < lines.size(); ++n) {
        const std::string_view line = lines[n];
        const std::size_t tab = line.find('\t');
        if (line.empty() || tab == std::string_view::npos || tab == 0 || tab > 3) {
            continue;
        }
        std::size_t index = 0;
        for (const char c : line.substr(0, tab)) {
            index = index * 10 + static_cast<std::size_t>(c - '0');
        }
        if (index < last.size()) {
            last[index] = n;
        }
    }
    return last;
}

void checkTaken(const kx::MnemonicTable& table, const kx::MnemonicLoadResult& result,
                const std::vector<std::string>& lines) {
    const auto last = lastLines(lines);
    for (std::size_t index = 0; index < kx::MnemonicTable::kSize; ++index) {
        const kx::MnemonicEntry& entry = table[index];
        if (last[index] == kNoLine) {
            check(isPlaceholder(table, index));
            continue;
        }
        const std::string_view line = lines[last[index]];
        check(entry.byteCount <= 9);
        check(line.find(entry.description) != std::string_view::npos);
        check(entry.mnemonic.size() < line.size());
    }
    for (const std::size_t skipped : result.skippedLines) {
        check(skipped >= 1 && skipped <= lines.size() && lines[skipped - 1].empty());
    }
    for (const std::string& keyword : result.keywords) {
        check(!keyword.empty());
    }
}

void checkMenu(const kx::MnemonicTable& table, std::size_t lineCount) {
    const std::vector<kx::MnemonicMenuEntry> menu = kx::mnemonicMenuEntries(table, lineCount);
    for (std::size_t i = 0; i < menu.size(); ++i) {
        const kx::MnemonicMenuEntry& item = menu[i];
        check(item.index < lineCount && item.index < kx::MnemonicTable::kSize);
        check(i == 0 || menu[i - 1].index < item.index);
        check(!isPlaceholder(table, item.index));
        check(item.newColumn == (i % 24 == 0));
        check(item.insertion.size() <= item.caption.size());
        check(item.caption.starts_with(item.insertion));
    }
}

// The status-bar hint for every column of the file's first lines, the
// column past the end included.
void checkHints(const kx::MnemonicTable& table, const std::vector<std::string>& lines) {
    for (std::size_t i = 0; i < lines.size() && i < 2; ++i) {
        const std::string_view line = lines[i];
        if (line.size() > 80) {
            continue;
        }
        for (std::size_t column = 0; column <= line.size() + 1; ++column) {
            const std::string hint = kx::assemblerHint(table, line, column);
            // Without a word under the caret only a number gives a hint.
            check(hint.empty() || !kx::hintWord(line, column).empty() ||
                  !kx::hintNumber(line, column).empty());
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > kMaxInput) {
        return 0;
    }
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::vector<std::string> lines = kx::splitLines(bytes);
    kx::MnemonicTable table;
    const kx::MnemonicLoadResult result = kx::loadMnemonicLines(table, lines);
    check(result.lineCount == lines.size());
    check(result.ok == result.error.empty());
    check(result.errorLine <= lines.size());
    if (result.ok) {
        checkTaken(table, result, lines);
    } else {
        for (std::size_t index = 0; index < kx::MnemonicTable::kSize; ++index) {
            check(isPlaceholder(table, index));
        }
        check(result.keywords.empty());
    }
    checkMenu(table, result.lineCount);
    checkHints(table, lines);
    for (std::uint8_t count = 0; count < 12; ++count) {
        check(table.operandBytes(count) <= 8);
    }
    table.setOperandLayout(kx::OperandLayout::LowByteFirst);
    checkMenu(table, result.lineCount);
    return 0;
}
