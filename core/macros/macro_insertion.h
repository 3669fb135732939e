#pragma once

#include "macros/macro_record.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kx {

// The choices of the macro window.
struct InsertionOptions {
    int romVersion = 1;          // "Version &0" or "Version &1"
    bool stringVariant = false;  // "&String" rather than "&Zahl" (kind "1" only)
    bool dataFromMemory = false; // "Daten aus dem Speicher &holen"
    bool readX = false;          // "&X einlesen"
    bool readY = false;          // "&Y einlesen"
    bool restore = false;        // "Operationsregister &retten"
};

// The register code files beside the library, as lines; none when missing.
struct RegisterFiles {
    std::optional<std::vector<std::string>> readX;  // readORx.txt
    std::optional<std::vector<std::string>> readY;  // readORy.txt
    std::optional<std::vector<std::string>> readXY; // readORxy.txt
    std::optional<std::vector<std::string>> start;  // orXYstart.txt
};

// The lines of those files that count: a read file up to 31, the start file
// up to 32 (its last 8 serve only when both registers are read).
inline constexpr std::size_t kRegisterReadLines = 31;
inline constexpr std::size_t kRegisterStartLines = 32;
inline constexpr std::size_t kBothRegistersStartLines = 8;

// "readOR" + "x" + "y" + ".txt" for the registers read; empty for none.
std::string registerReadFileName(bool x, bool y);
inline constexpr std::string_view kRegisterStartFileName = "orXYstart.txt";

// What "&Einsetzen" puts into the source.
struct MacroInsertion {
    std::string block;                   // inserted at the caret, lines joined by CR LF
    std::vector<std::string> startLines; // put in front of the whole text
};

// The code of the chosen variant and ROM version.
const std::string& chosenMacroCode(const MacroRecord& record, const InsertionOptions& options);

// The code, wrapped in the reading (and restoring) of the operation
// registers when they are read and their file exists, and the start lines.
MacroInsertion macroInsertion(const MacroRecord& record, const InsertionOptions& options,
                              const RegisterFiles& files);

// The editor text after the insertion at `offset` (a byte offset into
// `text`, CR LF counting two): the block and a CR LF at the offset, a
// trailing blank of the block turned into a TAB, and the start lines, each
// with CR LF, in front of everything.
std::string insertMacroText(std::string_view text, std::size_t offset,
                            const MacroInsertion& insertion);

} // namespace kx
