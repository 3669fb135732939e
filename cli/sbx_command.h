#pragma once

#include <string>
#include <vector>

namespace kx::cli {

// kestrelix-cli sbx encode [--model M] [--data DIR] -o FILE.sbx FILE.bas
// kestrelix-cli sbx encode [--code ADDR] [--model M] -o FILE.sbx FILE.hex|CODE
// kestrelix-cli sbx decode [--basic M | --code ADDR [--model M]] [--disassemble] [--data DIR]
//                          [-o FILE] FILE.sbx
int runSbx(std::vector<std::string> args);

extern const char* const kSbxEncodeUsage;
extern const char* const kSbxEncodeCodeUsage; // a machine-code image of a code file
extern const char* const kSbxDecodeUsage;

} // namespace kx::cli
