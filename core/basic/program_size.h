#pragma once

#include "basic/command_table.h"
#include "text/input_limits.h"
#include "basic/model_profile.h"

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace kx {

// Bytes a BASIC program takes in an image body: every line's record plus
// the 0x0D that closes it (header and end byte not counted). Of lines with
// the same number only the last counts, as the image keeps only it. A line
// that cannot be stored counts the bytes its record would take. Without a loaded
// command table keywords count as text; callers refuse first.
std::size_t basicProgramSize(const ModelProfile& model, const CommandTables& tables,
                             std::span<const std::string> lines);

// The pocket computer takes a line record of at most 80 bytes. Without a
// loaded command table no line can be measured and none exceeds.
inline constexpr std::size_t kBasicLineLimit = 80;
bool exceedsLineLimit(const ModelProfile& model, const CommandTables& tables,
                      std::string_view line);

} // namespace kx
