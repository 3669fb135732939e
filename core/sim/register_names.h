#pragma once

#include "sim/cpu_state.h"

#include <optional>
#include <string_view>

namespace kx {

// The registers by the names the manuals give them: A B I J K L M N (cells
// of internal RAM), X Y DP PC (words), P Q R (pointers), C Z (flags), H.
std::optional<unsigned> registerValue(const CpuState& cpu, std::string_view name);

// Sets a register by name; false for a name that is none. The value is cut
// to the register's width (pointers to seven bits, flags to one).
bool setRegister(CpuState& cpu, std::string_view name, unsigned value);

} // namespace kx
