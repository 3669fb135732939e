#pragma once

// What a file of machine code is: the one rule every command that takes
// code (disassembling it, putting it on tape, into an image) asks, so that
// the same file is read the same way everywhere.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kx {

// The most code a decoded input holds: the 64 KB a pocket computer addresses.
inline constexpr std::size_t kMaxCodeBytes = 65536;

enum class CodeInputKind {
    CodeList, // decimal byte values, one a line, as asm writes them
    Binary,   // the bytes as they are
    Image,    // a Shuttlebox image: a header, then the program
    IntelHex, // ':' records
};

// What the command's options say about the input: nothing (decide by name
// and content), or that it is a code list or a binary whatever it holds.
enum class CodeInputReading { Decide, CodeList, Binary };

// Whether a file name ends in ".bin" (any case): such a file is machine
// code as it stands, even when its bytes happen to look like text.
bool isBinaryFileName(std::string_view name);

// How an input is read. An option wins; then a .bin name makes a binary;
// then a file with a control character (or a byte 0x00, 0xFE or 0xFF among
// its first 17, the image probe) is an image when it starts with an image
// header, else a binary; then text whose first non-blank line starts with
// ':' is Intel HEX; any other text is a code list, read by readCodeList,
// which refuses it unless it is one wholly.
CodeInputKind codeInputKind(std::string_view name, std::string_view bytes,
                            CodeInputReading reading);

// A line of a code list that holds no byte value: its number (from 1) and
// its text.
struct CodeListFault {
    std::size_t line = 0;
    std::string text;
};

struct CodeList {
    std::vector<std::uint8_t> bytes;
    // For each byte, the comment behind its value from its comment character
    // on ("; load"), or empty.
    std::vector<std::string> comments;
    // The first line that is no byte value; `bytes` holds the values before it.
    std::optional<CodeListFault> fault;
    // More than kMaxCodeBytes values; `bytes` holds the first kMaxCodeBytes.
    bool tooLong = false;
};

// A decimal code list, read strictly. Each line is empty or holds one
// decimal number from 0 to 255 (one to three digits), blanks (spaces, tabs)
// around it allowed, and may go on with a comment after the number that
// starts with ';', '#' or '\''. Empty and blank lines are skipped: asm ends
// its list with a line break, and a hand-edited list may hold gaps. Anything
// else (a sign, a letter, a second number, a comment without a number) is
// a fault: a list that is not wholly valid is not read as one, since its
// bytes go into the machine's memory as they stand.
CodeList readCodeList(std::string_view text);

} // namespace kx
