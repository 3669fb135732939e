/*
 * Turns the text of a macro library into a tree of entries and back, and finds an entry by its
 * path. Reading keeps a stack of the entries still open and hangs each line under the one a level
 * above it. Lines it cannot place as written are moved and noted, while blank ones are noted and
 * skipped. Writing and searching both recurse through the children in file order.
 */
#include "macros/macro_library.h"

#include "text/lines.h"

#include <algorithm>

namespace kx {
namespace {

// Writes a folder as its bare name, so a name that ends in "|" comes out as it was read. The TABs
// follow the place in the tree, so a line the reader moved is written at its new depth.
void writeEntry(const MacroEntry& entry, std::size_t depth, std::string& out) {
    out.append(depth, '\t');
    out += entry.name;
    if (entry.isMacro()) {
        out += '|';
        out += entry.record;
    }
    out += "\r\n";
    for (const MacroEntry& child : entry.children) {
        writeEntry(child, depth + 1, out);
    }
}

// Names may hold "/", so the path is not split up front: each entry's name is tried as a prefix.
// With "A" and "A/B" side by side, the path "A/B/C" first looks for "B/C" under "A", and goes on
// to "A/B" if that fails.
const MacroEntry* findIn(const std::vector<MacroEntry>& entries, std::string_view path) {
    for (const MacroEntry& entry : entries) {
        if (!path.starts_with(entry.name)) {
            continue;
        }
        const std::string_view rest = path.substr(entry.name.size());
        if (rest.empty()) {
            return &entry;
        }
        if (rest.front() == '/') {
            if (const MacroEntry* found = findIn(entry.children, rest.substr(1))) {
                return found;
            }
        }
    }
    return nullptr;
}

} // namespace

LibraryReadResult readMacroLibrary(std::string_view bytes) {
    LibraryReadResult result;
    if (bytes.find('\0') != std::string_view::npos) {
        result.notText = true;
        return result;
    }
    // The entry open at each depth: the last one read there.
    std::vector<MacroEntry*> open;
    const std::vector<std::string_view> lines = splitLineViews(bytes);
    for (std::size_t index = 0; index < lines.size(); ++index) {
        std::string_view line = lines[index];
        const std::size_t lineNumber = index + 1;
        // For a line of TABs alone the search returns npos; min() turns that into the line's
        // length, so the line becomes empty and counts as blank.
        std::size_t depth = std::min(line.find_first_not_of('\t'), line.size());
        line.remove_prefix(depth);
        if (line.empty()) {
            result.notes.push_back({lineNumber, LibraryLineNote::Kind::Blank});
            continue;
        }
        // A "|" that ends the line is part of the name, not an empty record.
        std::size_t bar = line.find('|');
        // Without a bar, npos + 1 wraps to 0, which cannot equal the size of a line that is not
        // empty.
        if (bar + 1 == line.size()) {
            bar = std::string_view::npos;
        }
        MacroEntry entry;
        entry.name = std::string(line.substr(0, bar));
        if (bar != std::string_view::npos) {
            entry.record = std::string(line.substr(bar + 1));
        }
        // One line can earn both notes: ten TABs right after a first top-level entry are cut to
        // depth 7, then to 1.
        if (depth >= kMacroDepthLimit) {
            result.notes.push_back({lineNumber, LibraryLineNote::Kind::TooDeep});
            depth = kMacroDepthLimit - 1;
        }
        // Without an open entry one level up the line cannot go where the
        // file says; it goes under the deepest entry that is open, so it and
        // the lines after it stay in the library.
        if (depth > open.size()) {
            result.notes.push_back({lineNumber, LibraryLineNote::Kind::DepthJump});
            depth = open.size();
        }
        std::vector<MacroEntry>& siblings =
            depth == 0 ? result.library.entries : open[depth - 1]->children;
        siblings.push_back(std::move(entry));
        // push_back may have moved the siblings, so the old pointers from this depth down must go
        // before anything uses them. The depth is at most open.size() here, so resize() only
        // shrinks and adds no null pointers.
        open.resize(depth);
        open.push_back(&siblings.back());
    }
    return result;
}

std::string writeMacroLibrary(const MacroLibrary& library) {
    std::string out;
    for (const MacroEntry& entry : library.entries) {
        writeEntry(entry, 0, out);
    }
    return out;
}

// The folder goes first, so a dot in its name is not taken for the extension. Only the last
// extension is cut: "a.b.lng" gives "a.bmakros.mak", and ".lng" keeps its leading dot.
std::string macroLibraryFileName(std::string_view languageFile) {
    const std::size_t slash = languageFile.find_last_of("/\\");
    if (slash != std::string_view::npos) {
        languageFile.remove_prefix(slash + 1);
    }
    const std::size_t dot = languageFile.rfind('.');
    if (dot != std::string_view::npos && dot > 0) {
        languageFile = languageFile.substr(0, dot);
    }
    return std::string(languageFile) + "makros.mak";
}

const MacroEntry* findMacroEntry(const MacroLibrary& library, std::string_view path) {
    return findIn(library.entries, path);
}

} // namespace kx
