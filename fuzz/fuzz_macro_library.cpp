// Reads arbitrary bytes as a macro library and every macro's record. A file
// the reader takes as it stands (no notes, every line closed by CR LF) is
// written back byte for byte; any library, once written, reads back without
// notes and writes the same bytes again. Records split into their fields and
// stored again settle after one round: the stored form reads back to the
// same fields. Every entry is found again by its path of names.

#include "macros/macro_check.h"
#include "macros/macro_library.h"
#include "macros/macro_record.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {

void check(bool condition) {
    if (!condition) {
        __builtin_trap();
    }
}

constexpr std::size_t kMaxInput = std::size_t{1} << 16;

// Every line closed by CR LF, with no other CR or LF: the form the writer
// produces.
bool writtenForm(std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\n') {
            return false;
        }
        if (bytes[i] == '\r') {
            if (i + 1 >= bytes.size() || bytes[i + 1] != '\n') {
                return false;
            }
            ++i;
        }
    }
    return bytes.empty() || bytes.ends_with("\r\n");
}

bool sameRecord(const kx::MacroRecord& a, const kx::MacroRecord& b) {
    return a.description == b.description && a.result == b.result && a.kind == b.kind &&
           a.codeA == b.codeA && a.codeB == b.codeB;
}

bool holdsLineBreak(const kx::MacroRecord& r) {
    for (const std::string* field :
         {&r.description, &r.result, &r.kind, &r.codeA[0], &r.codeA[1], &r.codeB[0], &r.codeB[1]}) {
        if (field->find_first_of("\r\n") != std::string::npos) {
            return true;
        }
    }
    return false;
}

void checkRecord(std::string_view stored) {
    const kx::MacroRecord record = kx::decodeMacroRecord(stored);
    check(!record.comparison() || record.kind == "1");
    if (!record.comparison()) {
        check(record.codeB[0].empty() && record.codeB[1].empty());
    }
    const std::string encoded = kx::encodeMacroRecord(record);
    // The stored form never breaks the library's line.
    check(encoded.find_first_of("\r\n") == std::string::npos);
    const kx::MacroRecord again = kx::decodeMacroRecord(encoded);
    // Line breaks come back as CR LF, whatever they were before.
    if (!holdsLineBreak(record)) {
        check(sameRecord(record, again));
    }
    check(kx::encodeMacroRecord(again) == encoded);
    check(sameRecord(kx::decodeMacroRecord(encoded), again));
}

// The "SIM:" lines of a description: what is read stays inside the limits
// the check can load, and a line that cannot be read says which word.
void checkSetup(std::string_view description) {
    const kx::MacroCheckSetupResult parsed = kx::parseMacroCheckSetup(description);
    if (!parsed.error.empty()) {
        check(parsed.error.starts_with("cannot read \""));
        return;
    }
    for (const auto& value : parsed.setup.registers) {
        check(!value.name.empty() && value.name.size() <= 2);
        check(value.name.size() == 2 || value.name == "X" || value.name == "Y" ||
              value.value <= 0xFF);
    }
    for (const auto& bytes : parsed.setup.memory) {
        check(!bytes.bytes.empty());
        check(!bytes.internal || bytes.address + bytes.bytes.size() <= 0x60);
    }
    for (const auto& range : parsed.setup.writes) {
        check(range.first <= range.last);
    }
}

std::size_t countEntries(const std::vector<kx::MacroEntry>& entries, std::size_t depth) {
    check(depth < kx::kMacroDepthLimit);
    std::size_t count = 0;
    for (const kx::MacroEntry& entry : entries) {
        check(!entry.name.empty() || entry.isMacro());
        count += 1 + countEntries(entry.children, depth + 1);
    }
    return count;
}

// The path of every entry leads to an entry of that name (the first match in
// tree order wins, so not always to the same one). The check lines of every
// macro's description read within their limits.
void checkPaths(const kx::MacroLibrary& library, const std::vector<kx::MacroEntry>& entries,
                const std::string& prefix, std::size_t& budget) {
    for (const kx::MacroEntry& entry : entries) {
        if (budget == 0) {
            return;
        }
        --budget;
        const std::string path = prefix + entry.name;
        const kx::MacroEntry* found = kx::findMacroEntry(library, path);
        check(found != nullptr);
        check(path.ends_with(found->name));
        if (entry.isMacro()) {
            checkRecord(entry.record);
            checkSetup(kx::decodeMacroRecord(entry.record).description);
        }
        checkPaths(library, entry.children, path + "/", budget);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > kMaxInput) {
        return 0;
    }
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const kx::LibraryReadResult read = kx::readMacroLibrary(bytes);
    check(read.notText == (bytes.find('\0') != std::string_view::npos));
    if (read.notText) {
        check(read.library.entries.empty());
        return 0;
    }
    const std::size_t entries = countEntries(read.library.entries, 0);
    const std::string written = kx::writeMacroLibrary(read.library);
    if (read.notes.empty() && writtenForm(bytes)) {
        check(written == bytes);
    }
    const kx::LibraryReadResult again = kx::readMacroLibrary(written);
    check(!again.notText && again.notes.empty());
    check(countEntries(again.library.entries, 0) == entries);
    check(kx::writeMacroLibrary(again.library) == written);

    std::size_t budget = 64;
    checkPaths(read.library, read.library.entries, "", budget);
    checkRecord(bytes);
    checkSetup(bytes);
    return 0;
}
