#pragma once

#include <cstdint>
#include <string_view>

namespace kx::cli {

// The value of a number option (an address, a line number, a step): decimal
// digits with an optional sign, or hexadecimal digits (either case) after
// "&", "H", "$" or "0x". Anything else, and a value outside `min` to `max`,
// is a usage error that names the option and shows the text as written.
std::int64_t readNumberOption(std::string_view option, std::string_view text, std::int64_t min,
                              std::int64_t max);

} // namespace kx::cli
