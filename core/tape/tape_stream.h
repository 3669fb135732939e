#pragma once

// The cassette signal in two layers that meet here: the file layout (which
// bytes a program becomes on tape, and back) and the signal (how those bytes
// sound, and back). A TapeStream is what one layer hands the other.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kx::tape {

// The tape formats the pocket computers fall into.
enum class Family {
    Old,      // PC-1245, PC-1251: 4/2 kHz, nibble frames, 8/80-byte checksums, end mark 0xF0
    New,      // PC-1260, 1350, 1401, 1402, 1403, 1421, 1450: 4/2 kHz, 120-byte checksums
    Extended, // PC-1360, PC-1475: as New, with extra "1" bits at the end
    E500,     // PC-E500: 3000/1200 Hz single cycles, 9-bit bytes, bit-count checksums
};

// One byte as it goes on tape.
struct TapeByte {
    // The tape byte. 4 kHz families: its high nibble is sent first, each
    // nibble in a frame of its own (start "0", 4 bits least significant
    // first, stop bits "1"). E500: start "1", then 8 bits most significant
    // first, no stop bit.
    std::uint8_t value = 0;
    // 4 kHz families: the "1" bits after the first and after the second
    // nibble (at least 1 each). Unused for the E500.
    std::uint8_t stopBitsFirst = 1;
    std::uint8_t stopBitsSecond = 2;
    // Reading: seconds from the start of the recording to the byte's first
    // start bit, so an error can say where it is. Writing: ignored.
    double seconds = 0;
};

// A stretch of the signal.
struct Segment {
    enum class Kind {
        Silence, // no signal for `seconds`
        Tone,    // `bitCount` bits of value `bit`: a lead-in, a sync run, an intro pattern, end bits
        Bytes,   // framed bytes, back to back
    };
    Kind kind = Kind::Bytes;
    double seconds = 0;        // Silence; reading: where the segment starts
    bool bit = true;           // Tone
    std::size_t bitCount = 0;  // Tone
    std::vector<TapeByte> bytes; // Bytes
};

struct TapeStream {
    Family family = Family::New;
    std::vector<Segment> segments;
};

} // namespace kx::tape
