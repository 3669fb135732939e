#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace kx {

// The three forms of a code file: a binary image (bytes), a decimal list
// (one decimal number a line) and a hexadecimal list (two upper-case
// hexadecimal digits a line). Lists end every line with CR LF.
enum class FileConversion { BinToDec, BinToHex, DecToBin, DecToHex, HexToBin, HexToDec };

// The conversions by their command-line names: "bin2dec" and so on.
std::optional<FileConversion> fileConversionNamed(std::string_view name);

// The largest input a conversion reads: far above a 64 KB program in any
// of the three forms.
inline constexpr std::size_t kMaxConversionInputBytes = std::size_t{8} << 20;

struct FileConversionResult {
    bool ok = false;
    std::string output;   // the whole output, when ok
    std::size_t line = 0; // the first line that could not be read (1-based), else 0
    std::string lineText; // that line as written
    std::string reason;   // why it could not be read, in English
};

// Converts a whole input. A list line that holds no number the conversion
// can read stops it: the result names the line, and no output is made.
//
// Decimal lists: a decimal to binary conversion reads each line whole by the
// general integer rule (blanks around it allowed); decimal to hexadecimal
// reads the number at the start of the line and ignores what follows it.
// Hexadecimal lists are read as hexadecimal, with or without a "&", "$" or
// "0X" prefix, up to eight digits; hexadecimal to decimal keeps the whole
// value, every other conversion to a byte keeps the low byte.
FileConversionResult convertCodeFile(FileConversion conversion, std::string_view input);

} // namespace kx
