// Reads arbitrary bytes as a model's command file (with and without the
// PC-1403's second table) and as its completion list, then uses what was
// read as the editor does: menus, keywords, hints, insertions and word
// completion. A refused file leaves nothing behind and says which line is
// wrong; a file that is taken fills every code, and nothing built from the
// tables reaches outside them.

#include "basic/command_table.h"
#include "basic/data_file_check.h"
#include "editor/completion.h"
#include "text/lines.h"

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

// A command file has 256 lines of a few characters each, a second table a
// few dozen more.
constexpr std::size_t kMaxInput = std::size_t{1} << 16;

void checkOutcome(const kx::DataFileCheck& result, std::size_t lineCount) {
    check(result.ok == (result.problem == kx::DataFileProblem::None));
    check(result.ok == result.error.empty());
    check(result.errorLine <= lineCount + 1);
}

void checkCommands(const kx::CommandTables& tables, const kx::CommandFileResult& result,
                   const std::vector<std::string>& lines, bool secondTable) {
    checkOutcome(result, lines.size());
    if (!result.ok) {
        // As for a missing file: nothing to convert with.
        check(!tables.loaded());
        return;
    }
    check(lines.size() >= 256);
    for (std::size_t code = 0; code < 256; ++code) {
        const std::string& entry = tables.commands[code];
        check(!entry.empty());
        check(entry == kx::kUnusedCode || lines[code].substr(4) == entry);
    }
    for (const std::size_t skipped : result.skippedLines) {
        check(secondTable && skipped > 256 && skipped <= lines.size());
    }
    const std::vector<kx::CommandMenuEntry> menu = kx::commandMenuEntries(tables);
    for (std::size_t i = 0; i < menu.size(); ++i) {
        check(menu[i].caption == tables.commands[menu[i].code]);
        check(menu[i].newColumn == (i % 24 == 0));
        check(i == 0 || menu[i - 1].code < menu[i].code);
    }
    check(kx::basicKeywords(tables).size() == menu.size());
    for (const kx::CommandMenuEntry& entry : menu) {
        for (const std::optional<char> side : {std::optional<char>(), std::optional<char>(' ')}) {
            const std::string inserted = kx::basicInsertion(entry.caption, side, side);
            check(inserted.size() <= entry.caption.size() + 2);
        }
    }
}

// Hints for every column of a few lines, the column past the end included.
void checkHints(const kx::CommandTables& tables, const std::vector<std::string>& lines,
                bool secondTable) {
    for (std::size_t i = 0; i < lines.size() && i < 4; ++i) {
        const std::string_view line = lines[i];
        if (line.size() > 256) {
            continue;
        }
        for (std::size_t column = 0; column <= line.size() + 1; ++column) {
            const std::string hint = kx::basicHint(tables, secondTable, line, column);
            check(hint.empty() || hint.find(": ") != std::string::npos);
        }
    }
}

void checkCompletion(const kx::CommandTables& tables, const kx::CompletionFileResult& result,
                     const std::vector<std::string>& lines, std::string_view text) {
    checkOutcome(result, lines.size());
    const std::vector<std::string> words = kx::completionWordList(tables);
    if (!result.ok) {
        check(words.empty());
        return;
    }
    check(!words.empty());
    for (const std::string& word : words) {
        check(word.find_first_of(" \t") == std::string::npos);
    }
    if (text.size() > 512) {
        return;
    }
    // Completion at every caret position of the file's own text.
    for (std::size_t caret = 0; caret <= text.size() + 1; ++caret) {
        for (const kx::CompletionSource source :
             {kx::CompletionSource::Mnemonics, kx::CompletionSource::BasicWords}) {
            const auto offer = kx::completionAt(text, caret, words, source);
            if (offer) {
                check(offer->position <= text.size());
                check(!offer->text.empty());
                check(!kx::completionWord(text, caret).empty());
            }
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
    for (const bool secondTable : {false, true}) {
        kx::CommandTables tables;
        tables.commands2.fill("kept");
        const kx::CommandFileResult result = kx::readCommandFile(tables, lines, secondTable);
        checkCommands(tables, result, lines, secondTable);
        // Without the second table it stays as it was.
        check(secondTable || tables.commands2[0] == "kept");
        checkHints(tables, lines, secondTable);
    }
    kx::CommandTables tables;
    const kx::CompletionFileResult completion = kx::readCompletionFile(tables, lines);
    checkCompletion(tables, completion, lines, bytes);
    return 0;
}
