/*
 * Holds the layout checks and message helpers that data-file readers share; a check records its
 * first problem through fail and returns false, so callers can stop at once.
 */
#include "basic/data_file_check.h"

#include <cstdint>
#include <cstdio>

namespace kx {

namespace {

bool isControl(char c) {
    // Without the cast, bytes from 0x80 up would be negative where char is signed and would count
    // as control characters.
    const auto byte = static_cast<std::uint8_t>(c);
    return (byte < 0x20 && c != '\t') || byte == 0x7F;
}

} // namespace

void DataFileCheck::fail(DataFileProblem why, std::size_t line, std::string text) {
    ok = false;
    problem = why;
    errorLine = line;
    error = std::move(text);
}

std::string linePrefix(std::size_t line) {
    return "line " + std::to_string(line) + ": ";
}

std::string quotedExcerpt(std::string_view text) {
    constexpr std::size_t kLongest = 16;
    std::string quoted = "\"";
    quoted += text.substr(0, kLongest);
    if (text.size() > kLongest) {
        quoted += "...";
    }
    quoted += '"';
    return quoted;
}

bool checkTextLines(DataFileCheck& check, std::span<const std::string> lines) {
    bool anyText = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        for (const char c : lines[i]) {
            if (isControl(c)) {
                char byte[8];
                std::snprintf(byte, sizeof byte, "0x%02X",
                              static_cast<unsigned>(static_cast<std::uint8_t>(c)));
                check.fail(DataFileProblem::NotText, i + 1,
                           linePrefix(i + 1) + "holds the control byte " + byte +
                               ": this is no text file");
                return false;
            }
        }
        // A line of blanks counts as text; only files whose lines are all empty fail below.
        anyText = anyText || !lines[i].empty();
    }
    if (!anyText) {
        check.fail(DataFileProblem::Empty, 0, "the file is empty");
        return false;
    }
    return true;
}

} // namespace kx
