#pragma once

#include <string>
#include <vector>

namespace kx::cli {

// kestrelix-cli number|bcd|convert: the number converters and the code
// file conversions of the desktop program, with the same engines.
int runNumber(std::vector<std::string> args);
int runBcd(std::vector<std::string> args);
int runConvert(std::vector<std::string> args);

extern const char* const kNumberUsage;
extern const char* const kBcdUsage;
extern const char* const kBcdBytesUsage;
extern const char* const kConvertUsage;

} // namespace kx::cli
