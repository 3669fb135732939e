/*
 * Fills the command and completion tables from lines already read from a data file, then answers
 * the editor's questions about them: menu entries, colour keywords, hints and the text to insert.
 * Both readers check the layout before they store an entry, so a refused file never leaves a
 * half-filled table. The query functions change nothing and depend on a reader having run first;
 * with empty tables they give empty results.
 */
#include "basic/command_table.h"

#include "disasm/instruction_hint.h"
#include "text/ascii.h"
#include "text/number_literal.h"

#include <algorithm>

namespace kx {

namespace {

constexpr std::size_t kTableLines = 256;
constexpr std::size_t kTextStart = 4; // the first four characters hold the code by convention

// A three-digit code at the start of a second-table line.
std::optional<std::uint8_t> secondTableCode(std::string_view line) {
    // The length test comes first because substr(0, 3) would quietly give a shorter piece, and
    // "12" would then pass as code 12.
    if (line.size() < 3) {
        return std::nullopt;
    }
    int code = 0;
    for (const char c : line.substr(0, 3)) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        code = code * 10 + (c - '0');
    }
    // Three digits reach 999, so this must precede the narrowing cast: 300 would otherwise wrap to
    // 44.
    if (code > 255) {
        return std::nullopt;
    }
    return static_cast<std::uint8_t>(code);
}

} // namespace

// After a successful read unused codes hold "~", which is not empty, so even a table without a
// single command counts as loaded.
bool CommandTables::loaded() const {
    for (const std::string& entry : commands) {
        if (!entry.empty()) {
            return true;
        }
    }
    return false;
}

namespace {

// Every code line begins with its own code as three digits: a line missing
// or added above shifts the codes after it, which this is there to catch.
bool checkCodeLines(DataFileCheck& check, std::span<const std::string> lines) {
    // Lines after the 256th are not checked here, as they belong to the second table or are
    // ignored.
    const std::size_t codeLines = std::min(lines.size(), kTableLines);
    for (std::size_t i = 0; i < codeLines; ++i) {
        const std::string_view line = lines[i];
        const std::optional<std::uint8_t> code = secondTableCode(line);
        if (code && *code == i) {
            continue;
        }
        std::string expected = std::to_string(i);
        // The index is at most 255, so its text has one to three digits and the subtraction cannot
        // wrap; 7 becomes "007".
        expected.insert(0, 3 - expected.size(), '0');
        // Three digits with another value suggest shifted lines and get that message; anything
        // else is reported as having no code at all. A code above 255, such as "300", also lands
        // here.
        if (line.size() >= 3 && isAsciiDigit(line[0]) && isAsciiDigit(line[1]) &&
            isAsciiDigit(line[2])) {
            check.fail(DataFileProblem::WrongCode, i + 1,
                       linePrefix(i + 1) + "begins with " + quotedExcerpt(line.substr(0, 3)) +
                           " where the code " + expected +
                           " belongs: a line is missing or added above it");
        } else {
            check.fail(DataFileProblem::WrongCode, i + 1,
                       linePrefix(i + 1) + "does not begin with its code " + expected + " (" +
                           quotedExcerpt(line) + ")");
        }
        return false;
    }
    // Tested after the codes, so a file that lost a line in the middle is reported where the shift
    // begins and not at its end.
    if (lines.size() < kTableLines) {
        check.fail(DataFileProblem::TooFewLines, lines.size() + 1,
                   "the file ends after line " + std::to_string(lines.size()) +
                       "; a command table has a line for each of the 256 codes");
        return false;
    }
    return true;
}

// Empty lines pass, since they only leave their word unset.
bool checkCompletionLines(DataFileCheck& check, std::span<const std::string> lines) {
    const std::size_t read = std::min(lines.size(), kTableLines);
    for (std::size_t i = 0; i < read; ++i) {
        if (lines[i].find_first_of(" \t") != std::string::npos) {
            check.fail(DataFileProblem::NotOneWord, i + 1,
                       linePrefix(i + 1) + "holds more than one word (" + quotedExcerpt(lines[i]) +
                           "); a completion list has one per line");
            return false;
        }
    }
    return true;
}

} // namespace

CommandFileResult readCommandFile(CommandTables& tables, std::span<const std::string> lines,
                                  bool secondTable, const LineProgress& progress) {
    CommandFileResult result;
    if (secondTable) {
        // Done before the checks, so a refused file leaves this table at "~" and not with the
        // entries of an earlier read.
        tables.commands2.fill(std::string(kUnusedCode));
    }
    if (!checkTextLines(result, lines) || !checkCodeLines(result, lines)) {
        tables.clearCommands();
        return result;
    }
    tables.commands.fill(std::string(kUnusedCode));
    // The checks have proved that at least 256 lines exist, so every first-table code is visited.
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        if (i < kTableLines) {
            // "065 AB" has six characters and stores "AB"; "065 A" has five and keeps "~".
            if (line.size() > 5) {
                tables.commands[i] = line.substr(kTextStart);
            }
        } else if (secondTable && line.size() > 5) {
            // These lines are placed by their own code, not by position, so they may come in any
            // order and a repeated code takes the later text. Short lines are passed over without
            // being listed as skipped.
            if (const auto code = secondTableCode(line)) {
                tables.commands2[*code] = line.substr(kTextStart);
            } else {
                result.skippedLines.push_back(i + 1);
            }
        }
        if (progress) {
            progress(i + 1, lines.size());
        }
    }
    return result;
}

CompletionFileResult readCompletionFile(CommandTables& tables, std::span<const std::string> lines,
                                        const LineProgress& progress) {
    CompletionFileResult result;
    // Cleared before the checks, so a refused file cannot leave the previous words behind.
    tables.clearCompletionWords();
    if (!checkTextLines(result, lines) || !checkCompletionLines(result, lines)) {
        return result;
    }
    const std::size_t count = std::min(lines.size(), tables.completionWords.size());
    for (std::size_t i = 0; i < count; ++i) {
        tables.completionWords[i] = lines[i];
        if (progress) {
            progress(i + 1, count);
        }
    }
    return result;
}

std::vector<std::string> completionWordList(const CommandTables& tables) {
    std::vector<std::string> words;
    for (const std::string& word : tables.completionWords) {
        if (!word.empty()) {
            words.push_back(word);
        }
    }
    return words;
}

std::vector<CommandMenuEntry> commandMenuEntries(const CommandTables& tables) {
    std::vector<CommandMenuEntry> entries;
    for (std::size_t code = 0; code < tables.commands.size(); ++code) {
        const std::string& command = tables.commands[code];
        if (!isCommand(command)) {
            continue;
        }
        // Counts the entries collected so far, not the codes, so unused codes leave no gaps in a
        // column. Entries 0, 24 and 48 get the flag, the very first one included.
        const bool newColumn = entries.size() % 24 == 0;
        entries.push_back({static_cast<std::uint8_t>(code), command, newColumn});
    }
    return entries;
}

std::vector<std::string> basicKeywords(const CommandTables& tables) {
    std::vector<std::string> keywords;
    for (const std::string& command : tables.commands) {
        if (isCommand(command)) {
            keywords.emplace_back(trimmedBy(command, [](char c) { return c == ' '; }));
        }
    }
    return keywords;
}

std::string basicHint(const CommandTables& tables, bool secondTable, std::string_view line,
                      std::size_t column) {
    const std::string word = hintWord(line, column);
    if (!tables.loaded()) {
        return {};
    }
    // Compares the whole entry exactly, case and blanks included, and gives the lowest code when a
    // text occurs twice.
    const auto find = [&](const std::array<std::string, 256>& table) -> std::string {
        for (std::size_t code = 0; code < table.size(); ++code) {
            if (table[code] == word) {
                return std::to_string(code) + ": " + table[code];
            }
        }
        return {};
    };
    std::string hint = word.empty() ? std::string() : find(tables.commands);
    if (hint.empty() && secondTable && !word.empty()) {
        hint = find(tables.commands2);
    }
    if (!hint.empty()) {
        return hint;
    }
    const std::string_view number = hintNumber(line, column);
    const std::optional<std::int64_t> value = parseInteger(number);
    // The range tests stand before the table access because they guard the index. Numbers are
    // looked up in the first table only, even when the second is in use.
    if (value && *value >= 0 && *value <= 255 && isCommand(tables.commands[*value])) {
        return std::string(number) + ": " + tables.commands[*value];
    }
    return {};
}

std::string basicInsertion(std::string_view caption, std::optional<char> before,
                           std::optional<char> after) {
    std::string command;
    for (const char c : caption) {
        if (isAsciiLetter(c) || c == '$') {
            command += c;
        }
    }
    std::string text;
    // An empty optional compares unequal to a blank, so the start of the line gets one too.
    // "PRINT" between ":" and a blank becomes " PRINT".
    if (before != ' ') {
        text += ' ';
    }
    text += command;
    if (after != ' ') {
        text += ' ';
    }
    return text;
}

} // namespace kx
