#pragma once

#include <array>
#include <string>
#include <string_view>

namespace kx {

// The seven fields of a macro, line breaks as CR LF.
struct MacroRecord {
    std::string description;          // what the macro does and needs
    std::string result;               // how to use its result, what it changes
    std::string kind;                 // "1": number and string comparison variants; "0": none
    std::array<std::string, 2> codeA; // by ROM version 0 and 1; with kind "1" the number variant
    std::array<std::string, 2> codeB; // kind "1" only: the string variant

    bool comparison() const { return kind == "1"; }
};

// "\n" and "\N" in a stored record become CR LF.
std::string expandLineBreaks(std::string_view stored);

// Splits a stored record at its "|"s. A last field without its closing "|"
// runs to the end of the record. Code B is read only for kind "1".
MacroRecord decodeMacroRecord(std::string_view stored);

// The stored form: the seven fields, each closed by "|", every line break
// (CR LF, CR or LF) as "\N". Fields must hold no "|".
std::string encodeMacroRecord(const MacroRecord& record);

} // namespace kx
