#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace kx {

// One line of the macro library: a folder (a group at the top level) or,
// with a record, a macro. Texts are Windows-1252.
struct MacroEntry {
    std::string name;
    // The macro's seven fields as the file stores them ("\N" for line
    // breaks, each field closed by "|"); empty for a folder.
    std::string record;
    std::vector<MacroEntry> children;

    bool isMacro() const { return !record.empty(); }
};

struct MacroLibrary {
    std::vector<MacroEntry> entries; // the top level
};

// The library has eight levels, depths 0 to 7.
inline constexpr std::size_t kMacroDepthLimit = 8;

// A line the reader could not place as the file said.
struct LibraryLineNote {
    enum class Kind {
        DepthJump, // deeper than one below the line before: hung under the deepest open entry
        TooDeep,   // more than eight levels: kept at the eighth
        Blank,     // no name (empty or only TABs): left out
    };
    std::size_t line = 0; // from 1
    Kind kind = Kind::DepthJump;
};

struct LibraryReadResult {
    MacroLibrary library;
    std::vector<LibraryLineNote> notes;
    // The bytes hold NUL characters: no text file, nothing was read, and
    // the file must not be replaced by an empty library.
    bool notText = false;
};

// Reads a library file: one entry a line, its depth in leading TABs, the
// name up to the first "|" (a "|" that ends the line belongs to the name),
// the record after it. Lines end in CR LF, CR or LF.
LibraryReadResult readMacroLibrary(std::string_view bytes);

// The file for a library: every entry in tree order, depth TABs, name and,
// for a macro, "|" and the record, each line closed by CR LF. A library read
// from such a file is written back byte for byte.
std::string writeMacroLibrary(const MacroLibrary& library);

// The library a user starts with when there is none: one empty group.
inline constexpr std::string_view kNewMacroLibrary = "PC-1360\r\n";

// "Deutsch.lng" (or a path to it) -> "Deutschmakros.mak".
std::string macroLibraryFileName(std::string_view languageFile);

// The entry a path of names joined by "/" leads to from the top level
// ("PC-1360/Display/Clear"); a name may itself hold a "/". None if no entry
// matches; the first match in tree order wins.
const MacroEntry* findMacroEntry(const MacroLibrary& library, std::string_view path);

} // namespace kx
