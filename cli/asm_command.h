#pragma once

#include "app/language_file.h"
#include "assembler/assembler.h"

#include <optional>
#include <string>
#include <vector>

namespace kx::cli {

// kestrelix-cli asm [--format dec|hex|ihex|bin|basic|report|sbx] [--model M] [--data DIR]
//                   [-o FILE] [--lang FILE] SOURCE
int runAsm(std::vector<std::string> args);

extern const char* const kAsmUsage;
extern const char* const kAsmIhexUsage; // Intel HEX records
extern const char* const kAsmSbxUsage;  // the machine-code image form

// The language file whose error descriptions follow each assembler message:
// the one named, else the German file of the data folder when there is one.
LanguageTexts loadErrorLanguage(const std::optional<std::string>& named,
                                const std::optional<std::string>& dataOption);

// Prints a failed run's error on standard error, with its description.
void printAssemblerError(const AssemblerError& error, const LanguageTexts& language);

} // namespace kx::cli
