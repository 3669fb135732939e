#pragma once

// Text forms of a tape stream, for looking at a tape and editing it by hand.
//
// The "tap" text: one line per part of the stream; blank lines, and comments
// from a "#" that begins a word to the end of the line, anywhere.
//
//   family new            first: old, new, extended or e500
//   silence 0.5           no signal, in seconds
//   tone 1 x250           250 bits of value 1 (a lead-in, a sync run, end bits)
//   bytes                 framed bytes follow: two hex digits each, any number
//   76 00 00 F4 ...       a line (16 a line when written)
//   stop 1 5              from here on: stop bits after the first / second nibble
//
// Each "bytes" starts with the family's data stop bits (old 4/5, new and
// extended 1/2; the E500 has none and keeps the TapeByte defaults); "stop"
// lines appear where the bytes differ from that. Times a reader noted on
// bytes and segments are not part of the text.
//
// The plain byte form (Pocket Tools' .tap files): the tape-byte values one
// after the other, nothing else.

#include "tape/tape_format.h"
#include "tape/tape_stream.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace kx::tape {

// The longest tap text and plain byte file read: far above a tape of a
// machine with 64 KB (or the E500's 1 MB) and small enough to refuse an
// endless source at once.
inline constexpr std::size_t kMaxTapeTextBytes = std::size_t{16} << 20;
inline constexpr std::size_t kMaxTapBytes = std::size_t{2} << 20;
// Tones and silences a hand-edited text may ask for.
inline constexpr std::size_t kMaxToneBits = 10'000'000;
inline constexpr double kMaxSilenceSeconds = 3600;

// The text of a stream; lines end in LF.
std::string writeTapeText(const TapeStream& stream);

// A stream, or the line (from 1) and the reason it could not be read.
struct TapeTextResult {
    std::optional<TapeStream> stream;
    std::size_t line = 0;
    std::string error;
};
// Reads what writeTapeText writes, with lines ending in LF or CR LF.
TapeTextResult readTapeText(std::string_view text);

// The family's name in the text ("old", "new", "extended", "e500").
std::string_view familyName(Family family);
std::optional<Family> familyFromName(std::string_view name);

// The tape-byte values of every Bytes segment, in order.
std::string tapBytes(const TapeStream& stream);

// The stream of a plain byte file for a 4 kHz family, framed as this
// program writes: lead-in, the file type, name and header bytes with the
// header stop bits, the rest with the data stop bits, the end bits and the
// closing silence.
struct TapStreamResult {
    std::optional<TapeStream> stream;
    std::string error;
};
TapStreamResult streamFromTapBytes(std::string_view bytes, Family family,
                                   const FormatOptions& options = {});

} // namespace kx::tape
