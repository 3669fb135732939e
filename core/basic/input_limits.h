#pragma once

#include <cstddef>

namespace kx {

// How much outside input the BASIC and disassembler readers are meant to
// take. Nothing here reads files: the command line and the IDE read them and
// refuse anything larger with a message, so that endless or huge input (a
// device, a wrong file) ends in a clear error instead of exhausting memory.

// The largest Shuttlebox image a pocket computer with 64 KB can fill: the
// 16-byte header, the header's closing byte, 64 KB of program and the end
// byte. A machine-code image (header and at most 65535 code bytes) is
// smaller still.
inline constexpr std::size_t kMaxImageSize = 16 + 1 + 65536 + 1;

// The largest BASIC text taken for an image, the program size or
// renumbering. Written out, a 64 KB program grows to a few times its
// tokenized size (a two-byte token becomes a word with blanks around it);
// 1 MiB leaves room for that and for comments a person adds.
inline constexpr std::size_t kMaxBasicTextSize = 1024 * 1024;

// The largest command table, completion list or mnemonic list. The shipped
// ones are 1 to 20 KB; a file ten times the largest is no longer a list of
// the processor's instructions or a model's keywords.
inline constexpr std::size_t kMaxDataFileSize = 256 * 1024;

} // namespace kx
