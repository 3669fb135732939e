#pragma once

#include <cstdint>

// The bytes with a meaning of their own inside a tokenized BASIC line and a
// Shuttlebox image, shared by the writer and the reader.
namespace kx::image_bytes {

inline constexpr char kBlank = ' ';
inline constexpr std::uint8_t kTokenPrefix = 0xFE;       // PC-1360, PC-1475, PC-E500 keywords
inline constexpr std::uint8_t kSecondTablePrefix = 0xEF; // the PC-1403's second table
inline constexpr std::uint8_t kLineNumberMark = 0x1F;    // a binary line number follows
inline constexpr std::uint8_t kRecordEnd = 0x0D;
inline constexpr std::uint8_t kImageEnd = 0xFF;

} // namespace kx::image_bytes
