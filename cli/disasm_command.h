#pragma once

#include "assembler/intel_hex.h"

#include <string>
#include <string_view>
#include <vector>

namespace kx::cli {

// kestrelix-cli disasm [--listing [--start ADDR]] [--model M] [--data DIR] [-o FILE] FILE
int runDisasm(std::vector<std::string> args);

extern const char* const kDisasmUsage;

// Whether an input is read as Intel HEX: text whose first line that is not
// blank starts with ':'.
bool isIntelHex(std::string_view bytes);

// The segments of an Intel HEX input. A refused record, or a file without
// data: InputError naming the input and the line.
std::vector<HexSegment> intelHexSegments(const std::string& name, std::string_view text);

} // namespace kx::cli
