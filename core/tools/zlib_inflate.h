#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kx {

struct InflateResult {
    bool ok = false;
    std::string error; // why the stream could not be read
};

// Unpacks a zlib stream (header, deflate blocks of all three kinds, Adler-32
// check) into `out`. A stream that would unpack to more than `maxBytes`
// bytes is refused as soon as it passes the limit, so a small hostile file
// cannot claim a large amount of memory.
InflateResult zlibInflate(std::string_view stream, std::string& out, std::size_t maxBytes);

} // namespace kx
