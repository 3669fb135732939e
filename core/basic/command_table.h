#pragma once

#include "basic/data_file_check.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kx {

// "~" marks a code the model does not use.
inline constexpr std::string_view kUnusedCode = "~";

// An entry that names a command: neither "~" nor empty (no table loaded).
inline bool isCommand(std::string_view entry) {
    return !entry.empty() && entry != kUnusedCode;
}

// A model's BASIC keywords by token code, as its command file lists them.
struct CommandTables {
    std::array<std::string, 256> commands;  // CommandTable
    std::array<std::string, 256> commands2; // CommandTable2: the PC-1403's codes after 0xEF
    // The model's completion words in file order; an empty entry is no word.
    std::array<std::string, 256> completionWords;

    // A missing command file leaves every entry empty: image conversion,
    // program size and the line limit then have nothing to work from.
    bool loaded() const;
    void clearCommands() { commands.fill({}); }
    void clearCompletionWords() { completionWords.fill({}); }
};

// Called after line `line` (from 1) of `total` lines was read.
using LineProgress = std::function<void(std::size_t line, std::size_t total)>;

// `ok` false: the file breaks its layout and was not taken (see below).
struct CommandFileResult : DataFileCheck {
    // Lines (from 1) after the 256th that were skipped because their first
    // three characters are not a code from 0 to 255 (second table only).
    std::vector<std::size_t> skippedLines;
};

// Reads a command file: line n (from 1 to 256) gives code n - 1, its text
// from the fifth character on; a line of five characters or fewer leaves the
// code "~". With `secondTable` (the PC-1403) `commands2` is reset to "~" and
// later lines "ccc?text" fill it; otherwise lines after the 256th are ignored
// and `commands2` stays as it was.
//
// The layout is checked first. A file that holds a control character, holds
// no text, has a code line that does not begin with its own code as three
// digits ("129 ..." on line 130: a line missing or added above shifts every
// code after it), or ends before line 256 is refused: `ok` is false, `error`
// names the line, and `commands` is left empty, as for a missing file, so
// that nothing is converted with a wrong table.
CommandFileResult readCommandFile(CommandTables& tables, std::span<const std::string> lines,
                                  bool secondTable, const LineProgress& progress = {});

// `ok` false: the completion file breaks its layout and was not taken.
struct CompletionFileResult : DataFileCheck {};

// Reads a completion file: line n becomes word n - 1; lines after the 256th
// are ignored. A file with a control character, without any word, or with a
// line of more than one word (a blank or TAB in it) among the first 256 is
// refused: `ok` is false and no completion word is set.
CompletionFileResult readCompletionFile(CommandTables& tables, std::span<const std::string> lines,
                                        const LineProgress& progress = {});

// The words completion searches in BASIC mode, in file order, empty ones left out.
std::vector<std::string> completionWordList(const CommandTables& tables);

// One entry of the two "&BASIC" submenus.
struct CommandMenuEntry {
    std::uint8_t code = 0;
    std::string caption;    // the command text as the file holds it
    bool newColumn = false; // every 24th entry begins a menu column
};

// Menu entries for every used code, in code order.
std::vector<CommandMenuEntry> commandMenuEntries(const CommandTables& tables);

// The keywords of the editor's BASIC colour rule: every used command
// without its surrounding blanks.
std::vector<std::string> basicKeywords(const CommandTables& tables);

// The status-bar text for the BASIC word or token number under the caret:
// "code: command" from the command table (for the PC-1403 the second table
// when the first has no such word); empty when nothing matches.
std::string basicHint(const CommandTables& tables, bool secondTable, std::string_view line,
                      std::size_t column);

// What choosing a BASIC command inserts within the line: the caption's
// letters and "$" characters, with a blank in front unless a blank stands
// before the caret and a blank behind unless one follows it (the text's
// start and end count as no blank).
std::string basicInsertion(std::string_view caption, std::optional<char> before,
                           std::optional<char> after);

} // namespace kx
