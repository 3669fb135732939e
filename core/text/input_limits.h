#pragma once

#include <cstddef>

namespace kx {

// How much outside input a reader takes before it refuses the rest. Each
// limit is far above what a real file of its kind holds and low enough that
// an endless source (a device, a pipe that never ends) is refused at once and
// everything built from the input stays small.

// A source or BASIC text a person writes: a program for a machine of 64 KB,
// with all its comments, stays well below this.
inline constexpr std::size_t kMaxTextBytes = std::size_t{8} << 20;

// A Shuttlebox image or a binary file of machine code: the largest image a
// pocket computer with 64 KB can fill is the 16-byte header, the header's
// closing byte, 64 KB of program and the end byte.
inline constexpr std::size_t kMaxImageBytes = 16 + 1 + 65536 + 1;

// A decimal code list holds one byte per line: at most 64 KB of code.
inline constexpr std::size_t kMaxCodeListLines = 65536;

// A data file beside the program: command table, completion words, mnemonic
// list, language file. The shipped ones hold a few KB.
inline constexpr std::size_t kMaxDataFileBytes = std::size_t{1} << 20;

// A cassette recording: a 32 KB program (a quarter of an hour of signal)
// recorded at 96 kHz, 24-bit stereo takes about half of this.
inline constexpr std::size_t kMaxWavBytes = std::size_t{1} << 30;

} // namespace kx
