#include "basic/command_table.h"

#include "disasm/instruction_hint.h"
#include "text/ascii.h"
#include "text/number_literal.h"

namespace kx {

namespace {

constexpr std::size_t kTableLines = 256;
constexpr std::size_t kTextStart = 4; // the first four characters hold the code by convention

// A three-digit code at the start of a second-table line.
std::optional<std::uint8_t> secondTableCode(std::string_view line) {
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
    if (code > 255) {
        return std::nullopt;
    }
    return static_cast<std::uint8_t>(code);
}

} // namespace

bool CommandTables::loaded() const {
    for (const std::string& entry : commands) {
        if (!entry.empty()) {
            return true;
        }
    }
    return false;
}

CommandFileResult readCommandFile(CommandTables& tables, std::span<const std::string> lines,
                                  bool secondTable, const LineProgress& progress) {
    CommandFileResult result;
    tables.commands.fill(std::string(kUnusedCode));
    if (secondTable) {
        tables.commands2.fill(std::string(kUnusedCode));
    }
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        if (i < kTableLines) {
            if (line.size() > 5) {
                tables.commands[i] = line.substr(kTextStart);
            }
        } else if (secondTable && line.size() > 5) {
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

void readCompletionFile(CommandTables& tables, std::span<const std::string> lines,
                        const LineProgress& progress) {
    const std::size_t count = std::min(lines.size(), tables.completionWords.size());
    for (std::size_t i = 0; i < count; ++i) {
        tables.completionWords[i] = lines[i];
        if (progress) {
            progress(i + 1, count);
        }
    }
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
