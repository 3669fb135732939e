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

// Where an insertion's start lines go in the program it is inserted into,
// or why it cannot go in. The assembler takes one ORG, and only before the
// first code: the start lines bring their own, so in a program with an ORG
// line they go behind that line without theirs, and code at or above it
// would lie before the program's start.
struct MacroPlacement {
    enum class Problem {
        None,
        CaretNotBelowOrg, // `line`: the program's ORG line
        SeveralOrgs,      // `line` and `otherLine`: the first two ORG lines
        OtherStartLines,  // `symbol`, which the start lines define, is defined in `line`
    };
    Problem problem = Problem::None;
    std::size_t line = 0; // lines count from 0
    std::size_t otherLine = 0;
    std::string symbol;
    // The start lines to put before editor line `startLinesAt`: all of
    // them at the top of a program without ORG; behind the program's ORG
    // line without their own ORG; none when the program has them already.
    std::size_t startLinesAt = 0;
    std::vector<std::string> startLines;
    bool programHasOrg = false;
};

// `lines` are the editor's lines, `caretLine` the line the block goes into.
MacroPlacement placeMacroInsertion(const std::vector<std::string>& lines, std::size_t caretLine,
                                   const MacroInsertion& insertion);

// The editor text after the insertion at `offset` (a byte offset into
// `text`, CR LF counting two): the block and a CR LF at the offset, a
// trailing blank of the block turned into a TAB, and the start lines, each
// with CR LF, where placeMacroInsertion() puts them. `placement` gets that
// placement; when it names a problem the text comes back unchanged.
std::string insertMacroText(std::string_view text, std::size_t offset,
                            const MacroInsertion& insertion, MacroPlacement* placement);
// The same for a caller that does not ask about problems: where the
// placement has one, the start lines go in front of everything.
std::string insertMacroText(std::string_view text, std::size_t offset,
                            const MacroInsertion& insertion);

} // namespace kx
