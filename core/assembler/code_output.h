#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kx {

class Assembler;

// The code list: one line per code byte, its value in decimal.
std::vector<std::string> codeListLines(std::span<const std::uint8_t> code);

// One line per code byte, two upper-case hexadecimal digits.
std::vector<std::string> hexListLines(std::span<const std::uint8_t> code);

// A BASIC program that pokes the code into memory from `start` to `end`:
// a FOR loop in line 10 and the bytes ten to a DATA line from line 20 on.
std::vector<std::string> basicLoaderLines(std::uint16_t start, std::uint16_t end,
                                          std::span<const std::uint8_t> code);

// The assembly report of a successful run: the symbol list, an empty line,
// and one line per statement with its address, bytes and source text.
std::vector<std::string> reportLines(const Assembler& assembler,
                                     std::span<const std::string_view> sourceLines);
std::vector<std::string> reportLines(const Assembler& assembler,
                                     std::span<const std::string> sourceLines);

} // namespace kx
