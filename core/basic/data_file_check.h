#pragma once

#include "text/input_limits.h"

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace kx {

// What is wrong with a data file (command table, completion list, mnemonic
// list) that does not follow its layout. A file that fails is not used: a
// table read from a shifted or binary file would store keywords as plain
// text or under wrong codes, and disassemble into placeholders.
enum class DataFileProblem {
    None,
    Empty,       // no line holds anything
    NotText,     // a control character: a binary file, not a list
    WrongCode,   // a command-table line that does not begin with its own code
    TooFewLines, // a command table that ends before its 256 code lines
    NotOneWord,  // a completion line with a blank or TAB in it
    BadLine,     // a mnemonic line outside "index TAB mnemonic TAB length ..."
};

// The outcome of checking a data file's layout. `error` says what is wrong
// and names the line ("line 130: ..."), ready to follow the file's name in a
// message; `errorLine` is that line (from 1), 0 when the whole file is meant.
struct DataFileCheck {
    bool ok = true;
    DataFileProblem problem = DataFileProblem::None;
    std::size_t errorLine = 0;
    std::string error;

    void fail(DataFileProblem why, std::size_t line, std::string text);
};

// The checks every data file shares, in the order they are reported: a
// control character anywhere (TAB excepted), then a file without any text.
// Fails `check` and returns false at the first problem.
bool checkTextLines(DataFileCheck& check, std::span<const std::string> lines);

// "line N: " for the messages.
std::string linePrefix(std::size_t line);

// A short piece of a data-file line for a message, in double quotes.
std::string quotedExcerpt(std::string_view text);

} // namespace kx
