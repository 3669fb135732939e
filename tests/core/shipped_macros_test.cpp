// The macro libraries and the operation-register code files that ship beside
// the program: their file form, the check every macro has to pass, the
// agreement of the two languages, and what the routines really do when run.

#include "assembler/assembler.h"
#include "macros/macro_check.h"
#include "macros/macro_insertion.h"
#include "macros/macro_library.h"
#include "macros/macro_record.h"
#include "sim/simulator.h"
#include "test_support.h"
#include "text/lines.h"
#include "text/number_literal.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kx {
namespace {

using test::expectCrLfLines;
using test::readData;

// Checks the shipped macro libraries as files, compares their two languages, and runs the routines
// in the simulator to see what they do to registers, memory, ports and cycle counts. The file
// tests walk the entry tree with forEachMacro or by recursion. A run test calls prepare, which
// takes a record from macroAt, frames its code with programLines, assembles, loads and resets; the
// test then sets its inputs, runs and reads the result back, in that order. The last tests build
// their programs through macroInsertion and the register files instead. Parsed libraries and
// decoded records are kept in static storage and only read, while each run has an Assembler and a
// Simulator of its own.
constexpr std::array<std::string_view, 2> kLibraries{"Makros/Deutschmakros.mak",
                                                     "Makros/Englishmakros.mak"};

// Index 0 is the German and 1 the English library, the order of kLibraries and kTexts, and no
// other index is allowed. Both files are parsed once, on the first call, and the references stay
// valid to the end of the program. The reader's notes are dropped here; the round-trip test looks
// at them.
const MacroLibrary& library(std::size_t which) {
    static const std::array<MacroLibrary, 2> libraries{
        readMacroLibrary(readData(kLibraries[0])).library,
        readMacroLibrary(readData(kLibraries[1])).library};
    return libraries[which];
}

// The run tests name their macros by English paths. Running one language is enough, because
// another test holds the German code equal to the English.
const MacroLibrary& english() {
    return library(1);
}

// Visits every macro with the path of names leading to it.
void forEachMacro(const std::vector<MacroEntry>& entries, const std::string& prefix,
                  const std::function<void(const std::string&, const MacroRecord&)>& visit) {
    // Goes depth first in file order. The path grows by one name per level, for instance
    // "PC-1360", then "PC-1360/Display", then "PC-1360/Display/Clear".
    for (const MacroEntry& entry : entries) {
        const std::string path = prefix.empty() ? entry.name : prefix + "/" + entry.name;
        if (entry.isMacro()) {
            // The record is decoded into a temporary for this one call, so a visitor must copy
            // what it wants to keep.
            visit(path, decodeMacroRecord(entry.record));
        }
        // The recursion ends at entries without children, whose empty list makes the loop above do
        // nothing.
        forEachMacro(entry.children, path, visit);
    }
}

// The code without comments and blanks, line by line: what the assembler sees.
std::vector<std::string> bareCode(std::string_view code) {
    std::vector<std::string> result;
    // Works on one source line at a time, so two codes can be compared line by line.
    for (const std::string& line : splitLines(code)) {
        std::string bare;
        // Cuts at the first ";", "#" or "'". Without such a sign find_first_of returns npos and
        // substr then keeps the whole line. "  LIP 16 ; cell" ends up as "LIP16".
        for (const char c : line.substr(0, line.find_first_of(";#'"))) {
            if (c != ' ' && c != '\t') {
                bare.push_back(c);
            }
        }
        // A line holding only a comment vanishes, so the two languages may have comment blocks of
        // different length and still compare equal.
        if (!bare.empty()) {
            result.push_back(bare);
        }
    }
    return result;
}

bool contains(std::string_view text, std::string_view piece) {
    return text.find(piece) != std::string_view::npos;
}

TEST(ShippedMacros, LibrariesReadWithoutNotesAndWriteBackByteForByte) {
    for (const std::string_view name : kLibraries) {
        SCOPED_TRACE(name);
        const std::string bytes = readData(name);
        expectCrLfLines(name, bytes);
        // Reads the file again instead of using library(), since the notes and the notText flag
        // are needed here.
        const LibraryReadResult read = readMacroLibrary(bytes);
        EXPECT_FALSE(read.notText);
        // The text after << is evaluated only when the check fails, so front() is not called on an
        // empty list of notes.
        EXPECT_TRUE(read.notes.empty()) << "first note in line " << read.notes.front().line;
        // Writing the parsed library must give the same bytes back, which shows that the reader
        // loses nothing of the file and that saving an unchanged library leaves it as it was.
        EXPECT_EQ(writeMacroLibrary(read.library), bytes);
        // Windows-1252, not UTF-8: no lead byte of a two-byte sequence
        // followed by a continuation byte (an umlaut written as UTF-8).
        for (std::size_t k = 0; k + 1 < bytes.size(); ++k) {
            // The casts matter where char is signed: a byte such as 0xC3 would be negative and
            // could not fall into the ranges below.
            const auto lead = static_cast<unsigned char>(bytes[k]);
            const auto next = static_cast<unsigned char>(bytes[k + 1]);
            // A capital A umlaut saved as UTF-8 would be 0xC3 0x84 and is caught here. In
            // Windows-1252 it is the single byte 0xC4, and a plain letter behind it lies below
            // 0x80.
            ASSERT_FALSE(lead >= 0xC2 && lead <= 0xDF && next >= 0x80 && next <= 0xBF)
                << "byte " << k;
        }
        // Fatal, because the three entries are indexed next.
        ASSERT_EQ(read.library.entries.size(), 3u);
        EXPECT_EQ(read.library.entries[0].name, "PC-1360");
        EXPECT_EQ(read.library.entries[1].name, "PC-1350");
        EXPECT_EQ(read.library.entries[2].name, "PC-1403");
    }
}

TEST(ShippedMacros, EveryMacroPassesTheCheck) {
    for (std::size_t which = 0; which < kLibraries.size(); ++which) {
        SCOPED_TRACE(kLibraries[which]);
        const auto findings = checkMacroLibrary(library(which));
        // Every code field was run: one finding per macro, two for the
        // comparison macros, whose string variant differs.
        std::size_t fields = 0;
        forEachMacro(library(which).entries, "",
                     [&](const std::string&, const MacroRecord& record) {
                         fields += record.comparison() ? 2 : 1;
                     });
        // An empty library would make 0 equal 0 in the next check, so at least one field is
        // required.
        EXPECT_GT(fields, 0u);
        // As many findings as code fields means that the check left none out; whether they
        // succeeded is asked separately below.
        EXPECT_EQ(findings.size(), fields);
        for (const LibraryCheckFinding& found : findings) {
            // Reports path, field and detail for each failed finding and goes on, so one run lists
            // them all.
            EXPECT_FALSE(found.finding.failed())
                << found.path << " [" << found.finding.field << "]: " << found.finding.detail;
        }
    }
}

// Both languages ship the same routines: only names, texts and comments differ.
void expectSameShape(const std::vector<MacroEntry>& german, const std::vector<MacroEntry>& english,
                     const std::string& path) {
    // A fatal failure leaves only this call. The caller goes on with its next entry, so a folder
    // that differs does not hide faults in its neighbours.
    ASSERT_EQ(german.size(), english.size()) << path;
    for (std::size_t k = 0; k < german.size(); ++k) {
        // Failures are reported under the English names, since the names differ between the two
        // languages.
        const std::string here = path + "/" + english[k].name;
        // A folder facing a macro would make the records below meaningless to compare, so this
        // entry list is given up at that point.
        ASSERT_EQ(german[k].isMacro(), english[k].isMacro()) << here;
        if (german[k].isMacro()) {
            const MacroRecord de = decodeMacroRecord(german[k].record);
            const MacroRecord en = decodeMacroRecord(english[k].record);
            EXPECT_EQ(de.kind, en.kind) << here;
            // A record holds its code for two ROM versions, 0 and 1; codeA is the normal code and
            // codeB the string variant of a comparison.
            for (std::size_t version = 0; version < 2; ++version) {
                EXPECT_EQ(bareCode(de.codeA[version]), bareCode(en.codeA[version])) << here;
                EXPECT_EQ(bareCode(de.codeB[version]), bareCode(en.codeB[version])) << here;
            }
            // Description and result text must differ: equal ones would mean that a text was left
            // untranslated.
            EXPECT_NE(de.description, en.description) << here;
            EXPECT_NE(de.result, en.result) << here;
        }
        // Done for macros as well as folders, so the whole tree is covered, and the size check at
        // the top compares the number of children.
        expectSameShape(german[k].children, english[k].children, here);
    }
}

TEST(ShippedMacros, BothLanguagesHaveTheSameTreeAndCode) {
    // The empty start path makes the reported paths begin with a slash, as in "/PC-1360/Display".
    expectSameShape(library(0).entries, library(1).entries, "");
}

struct LanguageTexts {
    std::string_view checked; // where the macro was run
    std::string_view notMachine;
    std::string_view sameCode; // both ROM versions alike
};
// In the order of kLibraries, because the test uses one index for both. The German text is in
// Windows-1252 like the file, so the umlaut is written as the byte 0xE4; the "t" behind it is no
// hexadecimal digit and so ends the escape.
constexpr std::array<LanguageTexts, 2> kTexts{{
    {"Im Simulator von Kestrelix", "nicht auf einem Ger\xE4t",
     "ROM-Version 0 und 1: kein Unterschied bekannt"},
    {"Checked in the Kestrelix simulator", "not on a machine",
     "ROM versions 0 and 1: no difference is known"},
}};

TEST(ShippedMacros, EveryMacroSaysWhatItNeedsAndWhereItWasChecked) {
    for (std::size_t which = 0; which < kLibraries.size(); ++which) {
        SCOPED_TRACE(kLibraries[which]);
        const LanguageTexts& texts = kTexts[which];
        forEachMacro(
            library(which).entries, "", [&](const std::string& path, const MacroRecord& record) {
                SCOPED_TRACE(path);
                // The kind is kept as text in the record, hence the comparison with strings.
                EXPECT_TRUE(record.kind == "0" || record.kind == "1");
                // The line break belongs to the search, so the SIM: entry must begin a line of its
                // own below at least one line of description.
                EXPECT_TRUE(contains(record.description, "\r\nSIM:"));
                const MacroCheckSetupResult setup = parseMacroCheckSetup(record.description);
                // A broken SIM: line gives a message here instead of a setup that quietly asks for
                // something else.
                EXPECT_TRUE(setup.error.empty()) << setup.error;
                EXPECT_TRUE(contains(record.result, texts.checked));
                EXPECT_TRUE(contains(record.result, texts.notMachine));
                // A macro checked only up to a ROM call says so, naming the call.
                for (const std::uint16_t rom : setup.setup.romCalls) {
                    EXPECT_TRUE(contains(record.result, hexAddress(rom))) << hexAddress(rom);
                }
                // The two ROM versions must hold identical code, comments included, because the
                // result text says that no difference is known.
                EXPECT_EQ(record.codeA[0], record.codeA[1]);
                EXPECT_EQ(record.codeB[0], record.codeB[1]);
                EXPECT_TRUE(contains(record.result, texts.sameCode));
                EXPECT_FALSE(record.codeA[1].empty());
                // The string variant exists exactly when the macro is a comparison: one without it
                // fails, and so does a codeB in any other kind of macro.
                EXPECT_EQ(record.comparison(), !record.codeB[1].empty());
            });
    }
}

std::vector<std::string> programLines(std::string_view code, std::uint16_t start) {
    // The start address is written in decimal, so 0x8031 becomes "ORG 32817".
    std::vector<std::string> lines{"ORG " + std::to_string(start)};
    for (std::string& line : splitLines(code)) {
        lines.push_back(std::move(line));
    }
    // A macro is meant to run on into the code behind it and so is given an RTN here, which ends
    // the run with StopKind::Returned.
    lines.push_back("RTN");
    return lines;
}

// A user's program may switch relative jumps to targets with $JR; a macro
// that relied on either reading would assemble differently there.
TEST(ShippedMacros, CodeAssemblesTheSameWithAndWithoutRelativeJumpTargets) {
    forEachMacro(english().entries, "", [](const std::string& path, const MacroRecord& record) {
        // Index 1 is the code for ROM version 1. Another test holds it equal to that for version
        // 0, so one of the two is enough.
        for (const std::string* code : {&record.codeA[1], &record.codeB[1]}) {
            // Only comparison macros have a second code; the other records leave codeB empty.
            if (code->empty()) {
                continue;
            }
            SCOPED_TRACE(path);
            std::vector<std::string> lines = programLines(*code, 0x8031);
            Assembler plain;
            // The plain program is assembled before the switch is added, as both runs share the
            // same vector of lines.
            ASSERT_TRUE(plain.Assemble(lines)) << plain.lastError()->message;
            lines.push_back("$JR");
            Assembler targets;
            ASSERT_TRUE(targets.Assemble(lines)) << targets.lastError()->message;
            // Equal bytes mean that no relative jump in the macro depends on how its operand is
            // read.
            EXPECT_EQ(plain.CodeBuffer(), targets.CodeBuffer());
        }
    });
}

// ---------------------------------------------------------------------------
// The routines at work: each run from the English library's code field.

const MacroRecord& macroAt(std::string_view path) {
    // A deque, because emplace_back at its end leaves references to existing elements valid. In a
    // vector, growth would break the MacroRecord references handed out earlier.
    static std::deque<std::pair<std::string, MacroRecord>> cache; // references stay valid
    for (const auto& [name, record] : cache) {
        if (name == path) {
            return record;
        }
    }
    const MacroEntry* entry = findMacroEntry(english(), path);
    EXPECT_NE(entry, nullptr) << path;
    // For an unknown path the check above reports the failure and an empty record is stored, so
    // the null pointer is not dereferenced and the caller still gets a valid reference.
    cache.emplace_back(std::string(path), entry ? decodeMacroRecord(entry->record) : MacroRecord{});
    return cache.back().second;
}

struct MacroRun {
    // The model fixes the memory map, so it has to be known when the simulator is built. It cannot
    // be changed for a run later.
    explicit MacroRun(SimModel model) : sim(model) {}
    Assembler assembler;
    Simulator sim;
    // Set by run(), or by portCSequence when a test steps through the program itself.
    // expectReturned reads it, so one of the two must come first.
    StopReason stop;

    CpuState& cpu() { return sim.cpu(); }
    std::uint16_t symbol(std::string_view name) const {
        // The symbol table keeps values as text, which ParseNumber turns into a number. A name
        // that is not found reports a failure and yields 0.
        const std::string* value = assembler.SymbolTable().find(name);
        EXPECT_NE(value, nullptr) << name;
        return value ? static_cast<std::uint16_t>(ParseNumber(*value)) : 0;
    }
    void poke(std::uint16_t address, std::span<const std::uint8_t> bytes) {
        for (const std::uint8_t byte : bytes) {
            // The simulator says whether it took the byte. Fatal, so the first refused address
            // ends this call instead of producing a failure for each byte behind it.
            ASSERT_TRUE(sim.poke(address++, byte)) << hexAddress(address);
        }
    }
    // Lets a test write its bytes in braces. The list lives until the call ends, so a span over it
    // is valid that long.
    void poke(std::uint16_t address, std::initializer_list<std::uint8_t> bytes) {
        poke(address, std::span<const std::uint8_t>(bytes.begin(), bytes.size()));
    }
    // Internal RAM belongs to the CPU and is apart from the memory that poke and memory() reach.
    // The eight bytes from an address form one operation register: X at 0x10, Y at 0x18, Z at
    // 0x20. With bytes given the register is written, and the overload without them reads it.
    void internal(std::uint8_t address, const std::array<std::uint8_t, 8>& bytes) {
        std::copy(bytes.begin(), bytes.end(), cpu().ram.begin() + address);
    }
    std::array<std::uint8_t, 8> internal(std::uint8_t address) {
        std::array<std::uint8_t, 8> bytes{};
        std::copy_n(cpu().ram.begin() + address, 8, bytes.begin());
        return bytes;
    }
    // Returns a copy, so it can be compared after the simulator has run on. The range must lie
    // within the memory.
    std::vector<std::uint8_t> memory(std::uint16_t address, std::size_t count) const {
        const auto all = sim.memory();
        return {all.begin() + address, all.begin() + address + count};
    }
    // The step limit ends a routine that loops for ever. Its stop reason is then not Returned, and
    // expectReturned reports it.
    void run() { stop = sim.run(kMacroCheckSteps); }
    // Checks two things, since a routine can reach its end and still leave the stack pointer R
    // displaced by an unbalanced push or pop.
    void expectReturned() {
        EXPECT_EQ(stop.kind, StopKind::Returned) << stopText(stop, sim.map(), false);
        EXPECT_EQ(cpu().r, kPortIA); // the stack as the CALL left it
    }
};

// Assembles the macro (code B with `string`) at the model's code start,
// followed by an RTN, and sets the simulator up to run it.
std::unique_ptr<MacroRun> prepare(std::string_view path, SimModel model = SimModel::PC1360,
                                  bool string = false) {
    const MacroRecord& record = macroAt(path);
    auto run = std::make_unique<MacroRun>(model);
    // The start comes from the memory map of the model, so the same helper serves machines whose
    // program memory lies elsewhere.
    const std::uint16_t start = run->sim.map().codeStart;
    const std::vector<std::string> lines =
        programLines(string ? record.codeB[1] : record.codeA[1], start);
    EXPECT_TRUE(run->assembler.Assemble(lines)) << path;
    // load returns a value only when something is wrong, so an empty optional is the good case.
    EXPECT_FALSE(run->sim.load(start, run->assembler.CodeBuffer()).has_value()) << path;
    // Follows the load and ends the preparation. Tests write registers, internal cells and memory
    // after prepare has returned, so the reset cannot disturb them.
    run->sim.reset(start);
    return run;
}

using Bcd = std::array<std::uint8_t, 8>;

// A number as BASIC keeps it: exponent byte first, ten's complement
// exponent, the sign in the low half of byte 1, ten packed mantissa digits.
Bcd bcd(std::string_view digits, int exponent, bool negative) {
    Bcd bytes{};
    // Zero is eight zero bytes whatever exponent and sign are passed, so there is only one form of
    // it to compare with.
    if (digits == "0") {
        return bytes;
    }
    // A negative exponent is stored as its distance from 1000: -2 becomes 998, giving byte 0 as
    // 0x99 and the high half of byte 1 as 8.
    const int e = exponent < 0 ? 1000 + exponent : exponent;
    bytes[0] = static_cast<std::uint8_t>((e / 100) << 4 | (e / 10 % 10));
    // For a negative number with exponent -2 this is 0x80 plus the sign 8, so 0x88.
    bytes[1] = static_cast<std::uint8_t>((e % 10) << 4 | (negative ? 8 : 0));
    // The point is taken to stand behind the first digit, so "23" with exponent 1 is 23. Two
    // digits share a byte, the first in the high half: "23" fills byte 2 with 0x23. Ten digits end
    // in byte 6, further ones are dropped, and byte 7 stays 0.
    for (std::size_t k = 0; k < digits.size() && k < 10; ++k) {
        const auto digit = static_cast<std::uint8_t>(digits[k] - '0');
        bytes[2 + k / 2] |= static_cast<std::uint8_t>(k % 2 == 0 ? digit << 4 : digit);
    }
    return bytes;
}

TEST(ShippedMacroRuns, ClearEmptiesTheTextAreaAndKeepsSystemBytes) {
    struct Case {
        const char* path;
        SimModel model;
        std::uint16_t base;
        std::uint16_t status;
    };
    const std::array cases{
        Case{"PC-1360/Display/Clear", SimModel::PC1360, 0x2800, 0x303C},
        Case{"PC-1350/Display/Clear", SimModel::PC1350, 0x7000, 0x783C},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        auto run = prepare(c.path, c.model);
        // Fills 0x100 bytes in each of the five display blocks, which lie 0x200 apart, with 0xFF.
        // A byte that the macro leaves alone can then be told from a cleared one.
        for (std::uint16_t block = 0; block < 5; ++block) {
            for (std::uint16_t offset = 0; offset < 0x100; ++offset) {
                run->poke(static_cast<std::uint16_t>(c.base + block * 0x200 + offset), {0xFF});
            }
        }
        run->run();
        run->expectReturned();
        for (std::uint16_t block = 0; block < 5; ++block) {
            for (std::uint16_t offset = 0; offset < 0x100; ++offset) {
                const auto address = static_cast<std::uint16_t>(c.base + block * 0x200 + offset);
                // Each block holds two runs of 60 text bytes, 0x00 to 0x3B and 0x40 to 0x7B. The
                // bytes between and behind them are not text and must keep their 0xFF.
                const bool text = offset <= 0x3B || (offset >= 0x40 && offset <= 0x7B);
                EXPECT_EQ(run->sim.peek(address), text ? 0 : 0xFF) << hexAddress(address);
            }
        }
        // The status byte lies at offset 0x3C of the last block, directly behind its first text
        // run, where a loop that runs one byte too far would hit it.
        EXPECT_EQ(run->sim.peek(c.status), 0xFF);
    }
}

TEST(ShippedMacroRuns, CharacterGoesToTheCellOfItsColumnAndLine) {
    struct Case {
        const char* path;
        SimModel model;
        std::uint8_t column;
        std::uint8_t line;
        std::uint16_t cell; // 0: refused
    };
    const std::array cases{
        Case{"PC-1360/Display/Character at a position (5 column bytes)", SimModel::PC1360, 0, 0,
             0x2800},
        Case{"PC-1360/Display/Character at a position (5 column bytes)", SimModel::PC1360, 4, 1,
             0x2858},
        Case{"PC-1360/Display/Character at a position (5 column bytes)", SimModel::PC1360, 5, 2,
             0x2A1E},
        Case{"PC-1360/Display/Character at a position (5 column bytes)", SimModel::PC1360, 23, 3,
             0x3070},
        Case{"PC-1360/Display/Character at a position (5 column bytes)", SimModel::PC1360, 24, 0,
             0},
        Case{"PC-1360/Display/Character at a position (5 column bytes)", SimModel::PC1360, 0, 4, 0},
        Case{"PC-1350/Display/Character at a position (5 column bytes)", SimModel::PC1350, 12, 1,
             0x744C},
        Case{"PC-1350/Display/Character at a position (5 column bytes)", SimModel::PC1350, 23, 4,
             0},
    };
    const std::vector<std::uint8_t> glyph{0x7E, 0x11, 0x11, 0x11, 0x7E};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " column " + std::to_string(c.column) + " line " +
                     std::to_string(c.line));
        auto run = prepare(c.path, c.model);
        // The five column bytes are put into RAM that the chosen model has, outside its display
        // memory.
        const std::uint16_t source = c.model == SimModel::PC1350 ? 0x6800 : 0x9000;
        run->poke(source, {0x7E, 0x11, 0x11, 0x11, 0x7E});
        // The macro takes the column in A, the line in B and the address of the column bytes in X.
        run->cpu().ram[kRegA] = c.column;
        run->cpu().ram[kRegB] = c.line;
        run->cpu().setX(source);
        if (c.cell != 0) {
            run->poke(static_cast<std::uint16_t>(c.cell + 5), {0xFF}); // the gap column is cleared
        }
        run->run();
        run->expectReturned();
        // Carry is the answer of the macro: set when the character was placed, clear when the
        // position was refused.
        EXPECT_EQ(run->cpu().carry, c.cell != 0);
        EXPECT_EQ(run->cpu().b(), c.line);
        // Counts the addresses the routine wrote. The test's own pokes are not in it, as the
        // refused cases expect 0 although the glyph was poked before.
        std::size_t written = run->sim.writtenAddresses().count();
        if (c.cell != 0) {
            std::vector<std::uint8_t> expected = glyph;
            // The sixth byte is the empty column between two characters. It was set to 0xFF above,
            // so the 0 must come from the macro.
            expected.push_back(0);
            EXPECT_EQ(run->memory(c.cell, 6), expected);
            EXPECT_EQ(written, 6u);
        } else {
            // A refused position must leave the memory alone, not merely clear the carry.
            EXPECT_EQ(written, 0u);
        }
    }
}

TEST(ShippedMacroRuns, StringRunsAcrossBlocksAndStopsAtTheLineEnd) {
    struct Case {
        std::uint8_t column;
        std::uint8_t count;
        std::vector<std::uint16_t> cells;
        bool all;
    };
    // The first case crosses from column 4 in block 0 to column 5 in block 1, so its third cell is
    // at 0x2A00. In the second only columns 22 and 23 are left for three characters. The third has
    // nothing to show, which still counts as complete.
    const std::array cases{
        Case{3, 3, {0x2812, 0x2818, 0x2A00}, true},
        Case{22, 3, {0x300C, 0x3012}, false},
        Case{0, 0, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("column " + std::to_string(c.column));
        auto run = prepare("PC-1360/Display/String at a position (column bytes)");
        for (std::uint16_t k = 0; k < 15; ++k) {
            // The bytes 1 to 15 all differ, so a character taken from the wrong place shows up.
            run->poke(static_cast<std::uint16_t>(0x9000 + k), {static_cast<std::uint8_t>(k + 1)});
        }
        run->cpu().ram[kRegA] = c.column;
        run->cpu().ram[kRegB] = 0;
        run->cpu().ram[kRegJ] = c.count;
        run->cpu().setX(0x9000);
        run->run();
        run->expectReturned();
        EXPECT_EQ(run->cpu().carry, c.all);
        // J must hold the number of characters not shown: from column 22 it is 3 - 2 = 1.
        EXPECT_EQ(run->cpu().j(), c.count - c.cells.size());
        // Five bytes of the character and one gap column make six per cell, and nothing else may
        // be written.
        EXPECT_EQ(run->sim.writtenAddresses().count(), 6 * c.cells.size());
        for (std::size_t k = 0; k < c.cells.size(); ++k) {
            // Character k begins at byte 5 * k of the source, whose value is one more: the third
            // one has the bytes 11 to 15.
            const auto at = static_cast<std::uint8_t>(5 * k + 1);
            const std::vector<std::uint8_t> expected{at,
                                                     static_cast<std::uint8_t>(at + 1),
                                                     static_cast<std::uint8_t>(at + 2),
                                                     static_cast<std::uint8_t>(at + 3),
                                                     static_cast<std::uint8_t>(at + 4),
                                                     0};
            EXPECT_EQ(run->memory(c.cells[k], 6), expected) << k;
        }
    }
}

TEST(ShippedMacroRuns, NumberShowsItsDigitsRightAlignedWithBlankLeadingZeros) {
    struct Case {
        std::uint16_t value;
        const char* text;
    };
    // The values cover zero, which still shows one digit, zeros inside and at the end of a number,
    // which must not turn blank, and the largest 16-bit value.
    const std::array cases{Case{0, "    0"},     Case{7, "    7"},     Case{10, "   10"},
                           Case{305, "  305"},   Case{10000, "10000"}, Case{12345, "12345"},
                           Case{65535, "65535"}, Case{4096, " 4096"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        auto run = prepare("PC-1360/Display/Show a number 0 to 65535 (own digits)");
        run->cpu().ram[kRegA] = 6; // columns 6 to 10: across the second and third block
        run->cpu().ram[kRegB] = 2;
        // K takes the low and L the high byte: 305 is 0x131, so K is 0x31 and L is 1.
        run->cpu().ram[kRegK] = static_cast<std::uint8_t>(c.value);
        run->cpu().ram[kRegL] = static_cast<std::uint8_t>(c.value >> 8);
        run->run();
        run->expectReturned();
        EXPECT_TRUE(run->cpu().carry);
        // The label of the digit images inside the macro's own code. The expected cells are read
        // from there, so the shapes may be redrawn without touching this test.
        const std::uint16_t digits = run->symbol("ZAHF");
        const std::array<std::uint16_t, 5> cells{0x2A1E + 6, 0x2A1E + 12, 0x2A1E + 18, 0x2A1E + 24,
                                                 0x2C1E};
        for (std::size_t k = 0; k < 5; ++k) {
            // Image 10 follows the digits 0 to 9 and is the blank used for leading zeros.
            const int digit = c.text[k] == ' ' ? 10 : c.text[k] - '0';
            // An image has five bytes, so the digit 7 begins 35 bytes behind the label.
            std::vector<std::uint8_t> expected =
                run->memory(static_cast<std::uint16_t>(digits + 5 * digit), 5);
            expected.push_back(0);
            EXPECT_EQ(run->memory(cells[k], 6), expected) << "place " << k;
        }
        // Five places of six bytes: the blanks are written as well, so an old number on the
        // display is covered completely.
        EXPECT_EQ(run->sim.writtenAddresses().count(), 30u);
    }
    // The ten digits differ from each other and from the blank.
    auto run = prepare("PC-1360/Display/Show a number 0 to 65535 (own digits)");
    const std::uint16_t digits = run->symbol("ZAHF");
    // Compares each pair of the eleven images. If two were equal, a wrong digit could pass the
    // checks above.
    for (int a = 0; a < 11; ++a) {
        for (int b = a + 1; b < 11; ++b) {
            EXPECT_NE(run->memory(static_cast<std::uint16_t>(digits + 5 * a), 5),
                      run->memory(static_cast<std::uint16_t>(digits + 5 * b), 5))
                << a << " " << b;
        }
    }
}

TEST(ShippedMacroRuns, WaitForAKeyEndsOnTheTimeLimitWithTheStackBalanced) {
    struct Case {
        const char* path;
        SimModel model;
        std::uint8_t rounds;
    };
    const std::array cases{
        Case{"PC-1360/Keyboard/Wait for a key (BRK, time limit)", SimModel::PC1360, 1},
        Case{"PC-1360/Keyboard/Wait for a key (BRK, time limit)", SimModel::PC1360, 3},
        Case{"PC-1350/Keyboard/Wait for a key (BRK, time limit)", SimModel::PC1350, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " " + std::to_string(c.rounds));
        auto run = prepare(c.path, c.model);
        // B holds the number of rounds to wait before the time limit ends the routine.
        run->cpu().ram[kRegB] = c.rounds;
        run->run();
        run->expectReturned();
        // Clear carry means that no key came; A then tells the two possible reasons apart.
        EXPECT_FALSE(run->cpu().carry);
        EXPECT_EQ(run->cpu().a(), 0); // time is up, not BRK
        // Each poll is one step of the modelled ROM routine; count them.
        std::uint64_t polls = 0;
        // A second, fresh run of the same macro, since the first went through in one call and the
        // polls can only be counted step by step.
        auto counted = prepare(c.path, c.model);
        counted->cpu().ram[kRegB] = c.rounds;
        // The address of the ROM routine that the macro polls, which differs between the two
        // machines.
        const std::uint16_t poll = c.model == SimModel::PC1350 ? 0x0436 : 0x00B5;
        while (true) {
            const StopReason stop = counted->sim.step();
            if (stop.kind != StopKind::Stepped) {
                break;
            }
            // previousPc is the address of the step just done, so a poll is counted after it was
            // carried out.
            polls += counted->sim.previousPc() == poll ? 1 : 0;
        }
        // Three rounds give 1 + 256 * 3 = 769 polls. An exact count catches a loop that runs once
        // too often or too seldom, which the final state alone would not show.
        EXPECT_EQ(polls, 1 + 256u * c.rounds); // one for the release, then the rounds
    }
}

TEST(ShippedMacroRuns, BrkTestReportsTheKeyUpAsTheSimulatorReadsIt) {
    auto run = prepare("PC-1360/Keyboard/BRK key pressed?");
    // Set beforehand, so that a clear carry at the end must come from the macro and is not just
    // left over.
    run->cpu().carry = true;
    run->run();
    run->expectReturned();
    EXPECT_FALSE(run->cpu().carry);
}

// The port C values a routine sends out, in order, without repeats.
std::vector<std::uint8_t> portCSequence(MacroRun& run, std::size_t* highs = nullptr) {
    std::vector<std::uint8_t> values;
    while (true) {
        // Single steps, because a value that the port holds only for a short time would be lost if
        // the program ran through.
        const StopReason stop = run.sim.step();
        if (stop.kind != StopKind::Stepped) {
            // Kept in the run so that expectReturned can be used afterwards, as if run() had been
            // called.
            run.stop = stop;
            break;
        }
        const std::uint8_t now = run.sim.ports().c;
        // Only changes are recorded, so the length of the sequence does not depend on how many
        // instructions lie between two outputs.
        if (values.empty() || values.back() != now) {
            values.push_back(now);
            // Counts the changes to a value with bit 0x10 set, which is one per period of a tone.
            // A caller that needs no count passes no pointer.
            if (highs && (now & 0x10) != 0) {
                ++*highs;
            }
        }
    }
    return values;
}

TEST(ShippedMacroRuns, BeepSwitchesTheToneGeneratorOnAndOffKeepingTheDisplayBit) {
    struct Case {
        std::uint8_t pitch;
        std::uint8_t display;
        std::vector<std::uint8_t> ports;
    };
    // Bit 0 is the display bit. The port starts at 0x01 in all three cases, and the last value
    // must carry the display bit from the internal cell, which is 0 in the third.
    const std::array cases{
        Case{0, 1, {0x01, 0x21, 0x01}}, // 2 kHz
        Case{1, 1, {0x01, 0x31, 0x01}}, // 4 kHz
        Case{9, 0, {0x01, 0x30, 0x00}}, // display off stays off
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.pitch) + " " + std::to_string(c.display));
        auto run = prepare("PC-1360/Sound/Beep 2 or 4 kHz");
        run->cpu().ram[kRegA] = c.pitch;
        run->cpu().ram[kRegB] = 2;
        // The two extra bits 0x0C are set to show that they do not reach the port: the expected
        // values do not contain them.
        run->cpu().ram[kPortC] = static_cast<std::uint8_t>(c.display | 0x0C);
        // The port starts as BASIC leaves it, then only the sequence follows.
        std::vector<std::uint8_t> seen{run->sim.ports().c};
        // The sequence recorded while stepping may begin with the value the port had before. The
        // comparison with the last one seen joins both parts without a repeat.
        for (const std::uint8_t value : portCSequence(*run)) {
            if (value != seen.back()) {
                seen.push_back(value);
            }
        }
        run->expectReturned();
        EXPECT_EQ(seen, c.ports);
        // Two rounds give 2 * 10 * 246 = 4920 cycles. A WAIT 240 counts as 246, and the expected
        // sum has no share for the other instructions.
        EXPECT_EQ(run->sim.knownCycles(), 2u * 10u * 246u); // B rounds of 10 WAIT 240
    }
}

TEST(ShippedMacroRuns, ToneTogglesTheBeeperOncePerPeriod) {
    struct Case {
        std::uint8_t low;
        std::uint8_t high;
        std::size_t periods;
    };
    // The period count is split into K and L: 2 and 1 give 2 + 256 = 258. The cases cover no
    // period at all and a count that needs the high byte.
    const std::array cases{Case{0, 0, 0}, Case{3, 0, 3}, Case{2, 1, 258}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.periods);
        auto run = prepare("PC-1360/Sound/Tone of a chosen pitch");
        // M sets the length of a half period and so the pitch.
        run->cpu().ram[kRegM] = 4;
        run->cpu().ram[kRegK] = c.low;
        run->cpu().ram[kRegL] = c.high;
        run->cpu().ram[kPortC] = 0x21; // a generator left on by someone is switched off
        std::size_t highs = 0;
        const std::vector<std::uint8_t> ports = portCSequence(*run, &highs);
        run->expectReturned();
        // One change to the high level per period, so the counted highs are the periods sent out.
        EXPECT_EQ(highs, c.periods);
        // At the end the tone bits must be off and the display bit still on.
        EXPECT_EQ(run->sim.ports().c, 0x01);
        // 258 periods of two halves, four steps each, at 16 cycles per step give 33024 cycles.
        EXPECT_EQ(run->sim.knownCycles(), c.periods * 2 * 4 * 16); // M steps of WAIT 10 per half
        // M must survive, so that the same tone can be played again without setting it anew.
        EXPECT_EQ(run->cpu().ram[kRegM], 4);
    }
}

TEST(ShippedMacroRuns, DelayRunsOneWaitPerMillisecond) {
    struct Case {
        std::uint8_t low;
        std::uint8_t high;
    };
    // The counts 0, 1, 255, 256 and 556 test an empty delay, the low byte alone and the borrow
    // from the high byte.
    const std::array cases{Case{0, 0}, Case{1, 0}, Case{255, 0}, Case{0, 1}, Case{44, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.low + 256 * c.high);
        auto run = prepare("PC-1360/Delays/Delay in milliseconds");
        run->cpu().ram[kRegK] = c.low;
        run->cpu().ram[kRegL] = c.high;
        run->run();
        run->expectReturned();
        // 236 cycles for each millisecond: K = 44 and L = 2 make 556 passes and so 131216 cycles.
        // A count of 0 must not wait at all, so the routine has to test before it counts down.
        EXPECT_EQ(run->sim.knownCycles(), (c.low + 256u * c.high) * 236u);
        // The counter pair is used up by the delay, so a caller has to load K and L again for the
        // next one.
        EXPECT_EQ(run->cpu().ram[kRegK], 0);
        EXPECT_EQ(run->cpu().ram[kRegL], 0);
    }
}

TEST(ShippedMacroRuns, VariablesMoveBetweenTheirSlotAndARegister) {
    // Two numbers that differ in digits, exponent and sign, so it can be seen which of them ended
    // up where.
    const Bcd value = bcd("1234567", 3, true);
    const Bcd other = bcd("5", 0, false);
    struct Case {
        const char* path;
        SimModel model;
        bool store;
        std::uint8_t slot;
        std::uint8_t cell;
        std::uint16_t variable; // 0: refused
    };
    // On the PC-1360 the slots go upwards in steps of eight: 25 is 0xF9D0 + 200 = 0xFA98. On the
    // PC-1350 they go downwards: 25 is 0x6CF8 - 200 = 0x6C30. Slots above 25 are refused, and so
    // are cells outside 0x10 to 0x28.
    const std::array cases{
        Case{"PC-1360/Numbers and variables/Variable into an operation register", SimModel::PC1360,
             false, 0, 0x10, 0xF9D0},
        Case{"PC-1360/Numbers and variables/Variable into an operation register", SimModel::PC1360,
             false, 25, 0x18, 0xFA98},
        Case{"PC-1360/Numbers and variables/Variable into an operation register", SimModel::PC1360,
             false, 7, 0x28, 0xFA08},
        Case{"PC-1360/Numbers and variables/Variable into an operation register", SimModel::PC1360,
             false, 26, 0x10, 0},
        Case{"PC-1360/Numbers and variables/Variable into an operation register", SimModel::PC1360,
             false, 3, 0x0F, 0},
        Case{"PC-1360/Numbers and variables/Variable into an operation register", SimModel::PC1360,
             false, 3, 0x29, 0},
        Case{"PC-1360/Numbers and variables/Operation register into a variable", SimModel::PC1360,
             true, 1, 0x10, 0xF9D8},
        Case{"PC-1360/Numbers and variables/Operation register into a variable", SimModel::PC1360,
             true, 25, 0x20, 0xFA98},
        Case{"PC-1360/Numbers and variables/Operation register into a variable", SimModel::PC1360,
             true, 30, 0x20, 0},
        Case{"PC-1350/Numbers and variables/Variable A-Z into an operation register",
             SimModel::PC1350, false, 0, 0x10, 0x6CF8},
        Case{"PC-1350/Numbers and variables/Variable A-Z into an operation register",
             SimModel::PC1350, false, 25, 0x18, 0x6C30},
        Case{"PC-1350/Numbers and variables/Operation register into a variable A-Z",
             SimModel::PC1350, true, 8, 0x10, 0x6CB8},
        Case{"PC-1350/Numbers and variables/Operation register into a variable A-Z",
             SimModel::PC1350, true, 8, 0x30, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " slot " + std::to_string(c.slot));
        auto run = prepare(c.path, c.model);
        if (c.model == SimModel::PC1360) {
            // The pointer is stored low byte first, so D0 F9 stands for 0xF9D0, the address of
            // slot 0 in the cases above.
            run->poke(0xFFF2, {0xD0, 0xF9}); // where the variables start with a 32 KB card
        }
        // A refused case has no variable address, so the number is put into a valid slot of the
        // model instead.
        const std::uint16_t at = c.variable != 0               ? c.variable
                                 : c.model == SimModel::PC1350 ? 0x6CB8
                                                               : 0xF9D0;
        run->poke(at, value);
        // A refused cell is not used for the preset either; the number then goes to 0x10, the
        // register X.
        run->internal(c.cell < 0x10 || c.cell > 0x28 ? 0x10 : c.cell, other);
        run->cpu().ram[kRegA] = c.slot;
        run->cpu().ram[kRegB] = c.cell;
        run->run();
        run->expectReturned();
        EXPECT_EQ(run->cpu().carry, c.variable != 0);
        if (c.variable == 0) {
            EXPECT_EQ(run->sim.writtenAddresses().count(), 0u);
            continue;
        }
        // Storing must leave the register's number in both places, loading the variable's.
        // Checking both ends also shows that the source of the move is unchanged.
        const Bcd expected = c.store ? other : value;
        EXPECT_EQ(run->internal(c.cell), expected);
        EXPECT_EQ(run->memory(c.variable, 8),
                  std::vector<std::uint8_t>(expected.begin(), expected.end()));
        // Storing writes the eight bytes of one variable, while loading must not write to memory
        // at all.
        EXPECT_EQ(run->sim.writtenAddresses().count(), c.store ? 8u : 0u);
    }
}

TEST(ShippedMacroRuns, RegisterOperationsMoveEightBytesAndKeepI) {
    const Bcd x = bcd("23", 1, false);
    const Bcd y = bcd("19", -2, true);
    const Bcd zero{};
    struct Case {
        const char* path;
        Bcd x;
        Bcd y;
    };
    // The two numbers in a row are what X and Y must hold afterwards; before the run they hold the
    // numbers x and y.
    const std::array cases{
        Case{"PC-1360/Numbers and variables/Swap X and Y", y, x},
        Case{"PC-1360/Numbers and variables/Copy X to Y", x, x},
        Case{"PC-1360/Numbers and variables/Copy Y to X", y, y},
        Case{"PC-1360/Numbers and variables/Set X to 0", zero, y},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        auto run = prepare(c.path);
        run->internal(0x10, x);
        run->internal(0x18, y);
        run->internal(0x20, x); // Z is no part of it
        run->cpu().ram[kRegI] = 15;
        run->run();
        run->expectReturned();
        EXPECT_EQ(run->internal(0x10), c.x);
        EXPECT_EQ(run->internal(0x18), c.y);
        EXPECT_EQ(run->internal(0x20), x);
        EXPECT_EQ(run->cpu().i(), 15);
    }
}

TEST(ShippedMacroRuns, ConversionsHandTheRomItsInputsAndKeepI) {
    struct Case {
        const char* path;
        SimModel model;
        std::uint16_t rom;
        bool integerIn; // the integer in A/B goes to &18/&19 first
    };
    const std::array cases{
        Case{"PC-1360/Numbers and variables/Integer to X (0 to 65535)", SimModel::PC1360, 0x088A,
             true},
        Case{"PC-1360/Numbers and variables/Integer to X (-32768 to 32767)", SimModel::PC1360,
             0x0891, true},
        Case{"PC-1360/Numbers and variables/X to integer (0 to 65535)", SimModel::PC1360, 0x091D,
             false},
        Case{"PC-1360/Numbers and variables/X to integer (-32768 to 32767)", SimModel::PC1360,
             0x0912, false},
        Case{"PC-1360/Numbers and variables/X to byte (0 to 255)", SimModel::PC1360, 0x090E, false},
        Case{"PC-1350/Numbers and variables/Integer to X (0 to 65535)", SimModel::PC1350, 0x11B0,
             true},
        Case{"PC-1350/Numbers and variables/X to integer (0 to 65535)", SimModel::PC1350, 0x163A,
             false},
        Case{"PC-1403/Arithmetic/Integer to X (-32768 to 32767)", SimModel::PC1403, 0x144D, true},
        Case{"PC-1403/Arithmetic/X = Y divided by X", SimModel::PC1403, 0x10EA, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        auto run = prepare(c.path, c.model);
        // 0x39 in A and 0x30 in B are the low and the high byte of 0x3039, which is 12345.
        run->cpu().ram[kRegA] = 0x39;
        run->cpu().ram[kRegB] = 0x30;
        run->cpu().ram[kRegI] = 7;
        run->run();
        // The run ends at the call, because the simulator stops there and does not carry out these
        // ROM routines. What is checked is the state handed over, not the result of the
        // conversion.
        EXPECT_EQ(run->stop.kind, StopKind::RomCall);
        EXPECT_EQ(run->stop.address, c.rom);
        // For these macros the integer has to lie in the internal cells 0x18 and 0x19, low byte
        // first, when the ROM is entered.
        if (c.integerIn) {
            EXPECT_EQ(run->cpu().ram[0x18], 0x39);
            EXPECT_EQ(run->cpu().ram[0x19], 0x30);
        }
        // I waits on the stack under the return address, to be put back.
        EXPECT_EQ(run->cpu().r, kPortIA - 3);
        // The stack grows downwards, so I, pushed first, lies directly below the start value of R.
        // The two bytes of the return address lie under it, which makes three.
        EXPECT_EQ(run->cpu().ram[kPortIA - 1], 7);
    }
}

enum class Order { Less, Equal, Greater };

// Turns the flags of a comparison into an order. Zero means equal, and carry must then be clear.
// Without zero, a set carry means that the first operand is less.
Order flags(const CpuState& cpu) {
    if (cpu.zero) {
        EXPECT_FALSE(cpu.carry);
        return Order::Equal;
    }
    return cpu.carry ? Order::Less : Order::Greater;
}

Order compareRun(const Bcd& x, const Bcd& y, bool string) {
    // The flag chooses between the number and the string code of the same macro record.
    auto run = prepare("PC-1360/Comparisons/Compare X with Y", SimModel::PC1360, string);
    run->internal(0x10, x);
    run->internal(0x18, y);
    run->cpu().ram[kRegI] = 15;
    run->run();
    run->expectReturned();
    EXPECT_EQ(run->internal(0x10), x);
    EXPECT_EQ(run->internal(0x18), y);
    EXPECT_EQ(run->cpu().i(), 15);
    return flags(run->cpu());
}

TEST(ShippedMacroRuns, NumberComparisonOrdersSignsExponentsAndDigits) {
    // In ascending order.
    const std::array numbers{
        bcd("1", 50, true),          bcd("5", 2, true),
        bcd("23", 1, true),          bcd("1", 0, true),
        bcd("5", -1, true),          bcd("5", -2, true),
        bcd("0", 0, false),          bcd("1", -3, false),
        bcd("5", -1, false),         bcd("9999999999", -1, false),
        bcd("1", 0, false),          bcd("15", 0, false),
        bcd("999", 0, false),        bcd("19", 1, false),
        bcd("23", 1, false),         bcd("1", 2, false),
        bcd("1000000001", 2, false), bcd("1", 50, false),
    };
    // The place in the list gives the expected order, so the 18 numbers make 324 pairs, each in
    // both directions and each against itself. The list has close neighbours such as 9999999999
    // with exponent -1 just below 1, and negative numbers, among which the larger exponent is the
    // smaller value.
    for (std::size_t a = 0; a < numbers.size(); ++a) {
        for (std::size_t b = 0; b < numbers.size(); ++b) {
            SCOPED_TRACE(std::to_string(a) + " against " + std::to_string(b));
            const Order expected = a < b ? Order::Less : a == b ? Order::Equal : Order::Greater;
            EXPECT_EQ(compareRun(numbers[a], numbers[b], false), expected);
        }
    }
}

TEST(ShippedMacroRuns, StringComparisonStopsAtTheEndOfBoth) {
    // Builds a register from a text: unused bytes stay 0 and serve as the end mark. Eight
    // characters fill the register and leave no room for a mark.
    auto text = [](std::string_view s) {
        Bcd bytes{};
        std::copy_n(s.begin(), std::min<std::size_t>(s.size(), 8), bytes.begin());
        return bytes;
    };
    struct Case {
        const char* x;
        const char* y;
        Order order;
    };
    // A shorter text is less, since its end mark 0 is lower than any character: "AB" comes before
    // "ABC". Letters go by their code, so "a", 0x61, comes after "B", 0x42. The cases with eight
    // characters have to end without a mark.
    const std::array cases{
        Case{"ABC", "ABC", Order::Equal},
        Case{"ABC", "ABD", Order::Less},
        Case{"ABD", "ABC", Order::Greater},
        Case{"AB", "ABC", Order::Less},
        Case{"", "", Order::Equal},
        Case{"ABCDEFGH", "ABCDEFGH", Order::Equal},
        Case{"ABCDEFGH", "ABCDEFGI", Order::Less},
        Case{"a", "B", Order::Greater},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.x) + " against " + c.y);
        EXPECT_EQ(compareRun(text(c.x), text(c.y), true), c.order);
    }
    // Bytes after the end mark do not count.
    Bcd x = text("AB");
    Bcd y = text("AB");
    // Index 2 already holds the end mark of "AB", so these two bytes lie behind it and must not
    // influence the result.
    x[3] = 'X';
    y[3] = 'Y';
    EXPECT_EQ(compareRun(x, y, true), Order::Equal);
}

TEST(ShippedMacroRuns, MemoryStringComparisonHonoursTheEndAndTheLength) {
    struct Case {
        std::string first;
        std::string second;
        std::uint8_t length;
        Order order;
    };
    // The length limits the comparison even without an end mark: "ABCD" and "ABCE" are equal over
    // three characters and differ with the fourth. With 16 the end mark is reached first.
    const std::array cases{
        Case{"ABC", "ABC", 16, Order::Equal},  Case{"ABC", "ABD", 16, Order::Less},
        Case{"B", "A", 16, Order::Greater},    Case{"AB", "ABC", 16, Order::Less},
        Case{"ABCD", "ABCE", 3, Order::Equal}, Case{"ABCD", "ABCE", 4, Order::Less},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first + " against " + c.second);
        auto run = prepare("PC-1360/Comparisons/Compare strings in memory");
        std::uint16_t at = 0x9000;
        // Adding '\0' makes the end mark part of the string, so the loop writes it to memory as
        // well.
        for (const char ch : c.first + '\0') {
            run->poke(at++, {static_cast<std::uint8_t>(ch)});
        }
        at = 0x9100;
        for (const char ch : c.second + '\0') {
            run->poke(at++, {static_cast<std::uint8_t>(ch)});
        }
        run->cpu().setX(0x9000);
        run->cpu().setY(0x9100);
        // K carries the greatest number of characters to compare.
        run->cpu().ram[kRegK] = c.length;
        run->run();
        run->expectReturned();
        EXPECT_EQ(flags(run->cpu()), c.order);
    }
}

TEST(ShippedMacroRuns, FillWritesExactlyTheCountedBytes) {
    struct Case {
        std::uint8_t low;
        std::uint8_t high;
    };
    // The counts are 0, 1, 255, 256 and 515. Zero must write nothing, and 255 and 256 lie on both
    // sides of the step into the high byte.
    const std::array cases{Case{0, 0}, Case{1, 0}, Case{255, 0}, Case{0, 1}, Case{3, 2}};
    for (const Case& c : cases) {
        const std::size_t count = c.low + 256u * c.high;
        SCOPED_TRACE(count);
        auto run = prepare("PC-1360/Memory/Fill");
        run->cpu().ram[kRegA] = 0xA5;
        run->cpu().setY(0x9000);
        run->cpu().ram[kRegK] = c.low;
        run->cpu().ram[kRegL] = c.high;
        run->run();
        run->expectReturned();
        EXPECT_EQ(run->memory(0x9000, count), std::vector<std::uint8_t>(count, 0xA5));
        // The content alone would not show a byte written outside the range, so the number of
        // written addresses must match too.
        EXPECT_EQ(run->sim.writtenAddresses().count(), count);
        EXPECT_EQ(run->cpu().a(), 0xA5);
    }
}

TEST(ShippedMacroRuns, CopyKeepsOverlappingBytesInEitherDirection) {
    struct Case {
        std::uint16_t source;
        std::uint16_t destination;
        std::uint16_t count;
    };
    // When the destination overlaps the source from above, as from 0x9000 to 0x9004, copying
    // upwards would overwrite bytes not yet read, so the macro has to begin at the end. From
    // 0x9004 to 0x9000 it has to begin at the start. The count of 300 needs the high byte of the
    // counter, and 0 must copy nothing.
    const std::array cases{
        Case{0x9000, 0x9100, 16}, Case{0x9100, 0x9000, 16},  Case{0x9000, 0x9004, 16},
        Case{0x9004, 0x9000, 16}, Case{0x90FF, 0x9000, 300}, Case{0x9000, 0x9001, 300},
        Case{0x9000, 0x9000, 16}, Case{0x9000, 0x9100, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(hexAddress(c.source) + " to " + hexAddress(c.destination) + ", " +
                     std::to_string(c.count));
        auto run = prepare("PC-1360/Memory/Copy");
        std::vector<std::uint8_t> pattern;
        for (std::uint16_t k = 0; k < c.count; ++k) {
            // Seven is odd, so the values repeat only after 256 bytes. A copy that is shifted by a
            // few bytes therefore cannot look right.
            pattern.push_back(static_cast<std::uint8_t>(k * 7 + 1));
            run->poke(static_cast<std::uint16_t>(c.source + k), {pattern.back()});
        }
        run->cpu().setX(c.source);
        run->cpu().setY(c.destination);
        run->cpu().ram[kRegK] = static_cast<std::uint8_t>(c.count);
        run->cpu().ram[kRegL] = static_cast<std::uint8_t>(c.count >> 8);
        run->run();
        run->expectReturned();
        EXPECT_EQ(run->memory(c.destination, c.count), pattern);
        // With source and destination alike the number of writes is left open: the macro may skip
        // the work or write the same bytes again.
        if (c.source != c.destination) {
            EXPECT_EQ(run->sim.writtenAddresses().count(), c.count);
        }
    }
}

TEST(ShippedMacroRuns, BankSwitchSelectsTheBankAndReturnsToTheOther) {
    struct Case {
        std::uint8_t use;
        std::uint8_t back;
    };
    // Only the low three bits choose a bank, so 9 selects bank 1 and the recorded sequence for the
    // last case is 0, 1, 2.
    const std::array cases{Case{1, 0}, Case{7, 3}, Case{9, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.use) + " then " + std::to_string(c.back));
        auto run = prepare("PC-1360/ROM banks/Switch a bank and back");
        run->cpu().ram[kRegA] = c.use;
        run->cpu().ram[kRegB] = c.back;
        std::vector<std::uint8_t> banks;
        // Runs step by step to record the bank after each instruction. The stop reason is not kept
        // here, which is why the end is judged by the stack pointer below and not by
        // expectReturned.
        while (run->sim.step().kind == StopKind::Stepped) {
            if (banks.empty() || banks.back() != run->sim.ports().bank) {
                banks.push_back(run->sim.ports().bank);
            }
        }
        // The leading 0 is the bank in use before the first switch. An additional switch in
        // between would lengthen the sequence and fail.
        EXPECT_EQ(banks,
                  (std::vector<std::uint8_t>{0, static_cast<std::uint8_t>(c.use & 7), c.back}));
        EXPECT_EQ(run->cpu().r, kPortIA);
    }
}

TEST(ShippedMacroRuns, FrameGivesBasicItsCellsBack) {
    auto run = prepare("PC-1360/Program frame/Frame for a CALL from BASIC");
    // A different value in each cell, so that two exchanged cells are noticed as well as a changed
    // one. Cell 0 is left out: the frame does not promise to keep it.
    for (std::uint8_t cell = 1; cell <= kRegN; ++cell) {
        run->cpu().ram[cell] = static_cast<std::uint8_t>(0x40 + cell);
    }
    run->run();
    run->expectReturned();
    for (std::uint8_t cell = 1; cell <= kRegN; ++cell) {
        EXPECT_EQ(run->cpu().ram[cell], 0x40 + cell) << int{cell};
    }
}

TEST(ShippedMacroRuns, PrintOnThePc1403HandsTheTextToTheRomInBank9) {
    struct Case {
        std::string text;
        std::string buffer;
    };
    // A long text is cut to 23 characters and its return sign still follows, so 24 bytes are used.
    // A text of nothing but the return sign must pass through as well.
    const std::array cases{
        Case{"HELLO\r", "HELLO\r"},
        Case{std::string(30, 'A') + "\r", std::string(23, 'A') + "\r"},
        Case{"\r", "\r"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.size());
        auto run = prepare("PC-1403/Display/Print a text", SimModel::PC1403);
        std::uint16_t at = 0xE200;
        for (const char ch : c.text) {
            run->poke(at++, {static_cast<std::uint8_t>(ch)});
        }
        run->cpu().setX(0xE200);
        run->run();
        EXPECT_EQ(run->stop.kind, StopKind::RomCall);
        // The ROM routine itself is not carried out; the run stops at its address with the inputs
        // ready, and these are what the test checks.
        EXPECT_EQ(run->stop.address, 0x4587);
        EXPECT_EQ(run->cpu().j(), 1);
        // The port shows three bits, so bank 9 appears as 1.
        EXPECT_EQ(run->sim.ports().bank, 9 & 7);
        // The macro must have copied the text into the internal RAM from 0x10 on. Only as many
        // cells as the expected text has are compared.
        const std::string buffer(run->cpu().ram.begin() + 0x10,
                                 run->cpu().ram.begin() + 0x10 + c.buffer.size());
        EXPECT_EQ(buffer, c.buffer);
    }
}

// The cells a description promises to leave alone: I J A B, X and Y (both
// bytes of the pointer), K L M N.
std::vector<std::uint8_t> cellsNamed(std::string_view names) {
    std::vector<std::uint8_t> cells;
    for (const char name : names) {
        // X and Y are pointers of two cells, so each of these letters adds two entries; the other
        // letters add one.
        switch (name) {
        case 'I':
            cells.push_back(kRegI);
            break;
        case 'J':
            cells.push_back(kRegJ);
            break;
        case 'A':
            cells.push_back(kRegA);
            break;
        case 'B':
            cells.push_back(kRegB);
            break;
        case 'X':
            cells.insert(cells.end(), {kRegXL, kRegXH});
            break;
        case 'Y':
            cells.insert(cells.end(), {kRegYL, kRegYH});
            break;
        case 'K':
            cells.push_back(kRegK);
            break;
        case 'L':
            cells.push_back(kRegL);
            break;
        case 'M':
            cells.push_back(kRegM);
            break;
        case 'N':
            cells.push_back(kRegN);
            break;
        default:
            // An unknown letter in a list of kept cells fails the test; otherwise a typing error
            // would quietly leave a register unchecked.
            ADD_FAILURE() << name;
        }
    }
    return cells;
}

TEST(ShippedMacroRuns, MacrosKeepTheRegistersTheirResultTextsDoNotName) {
    struct Case {
        const char* path;
        // Sets only the inputs the macro needs for a short, valid run. The other cells keep the
        // pattern written before it.
        std::function<void(MacroRun&)> inputs;
        const char* kept;
    };
    // The last text of a case names the registers that must survive. Inputs may be among them:
    // "Character at a position" keeps B but not A and X.
    const std::array cases{
        Case{"PC-1360/Display/Clear", [](MacroRun&) {}, "JBXYKLMN"},
        Case{"PC-1360/Display/Character at a position (5 column bytes)",
             [](MacroRun& run) {
                 run.cpu().ram[kRegA] = 3;
                 run.cpu().ram[kRegB] = 1;
                 run.cpu().setX(0x9000);
             },
             "IJBLMN"},
        Case{"PC-1360/Display/String at a position (column bytes)",
             [](MacroRun& run) {
                 run.cpu().ram[kRegA] = 3;
                 run.cpu().ram[kRegB] = 1;
                 run.cpu().ram[kRegJ] = 2;
                 run.cpu().setX(0x9000);
             },
             "IBMN"},
        Case{"PC-1360/Keyboard/BRK key pressed?", [](MacroRun&) {}, "IJABXYKLMN"},
        Case{"PC-1360/Sound/Beep 2 or 4 kHz", [](MacroRun& run) { run.cpu().ram[kRegB] = 1; },
             "IJXYLMN"},
        Case{"PC-1360/Sound/Tone of a chosen pitch",
             [](MacroRun& run) {
                 run.cpu().ram[kRegK] = 2;
                 run.cpu().ram[kRegL] = 0;
             },
             "IJBXYMN"},
        Case{"PC-1360/Delays/Delay in milliseconds",
             [](MacroRun& run) {
                 run.cpu().ram[kRegK] = 2;
                 run.cpu().ram[kRegL] = 0;
             },
             "IJABXYMN"},
        Case{"PC-1360/Numbers and variables/Swap X and Y", [](MacroRun&) {}, "IJBXYKLMN"},
        Case{"PC-1360/Comparisons/Compare X with Y", [](MacroRun&) {}, "IJBXYN"},
        Case{"PC-1360/Comparisons/Compare strings in memory",
             [](MacroRun& run) {
                 run.cpu().setX(0x9000);
                 run.cpu().setY(0x9100);
             },
             "IJBLN"},
        Case{"PC-1360/Memory/Fill",
             [](MacroRun& run) {
                 run.cpu().setY(0x9000);
                 run.cpu().ram[kRegK] = 3;
                 run.cpu().ram[kRegL] = 0;
             },
             "IJABXMN"},
        Case{"PC-1360/Memory/Copy",
             [](MacroRun& run) {
                 run.cpu().setX(0x9000);
                 run.cpu().setY(0x9100);
                 run.cpu().ram[kRegK] = 3;
                 run.cpu().ram[kRegL] = 0;
             },
             "IJMN"},
        Case{"PC-1360/ROM banks/Switch a bank and back", [](MacroRun&) {}, "IJBXYKLMN"},
        Case{"PC-1360/Program frame/Frame for a CALL from BASIC", [](MacroRun&) {}, "JABXYKLMN"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        auto run = prepare(c.path);
        for (std::uint8_t cell = 0; cell <= kRegN; ++cell) {
            // Gives each cell its own value, so that a cleared, exchanged or reused cell shows up.
            run->cpu().ram[cell] = static_cast<std::uint8_t>(0x31 + 7 * cell);
        }
        // Has to follow the fill, which would otherwise overwrite the inputs.
        c.inputs(*run);
        // A copy taken after the inputs are set, so that input registers are compared with what
        // the macro was really given.
        const CpuState before = run->cpu();
        run->run();
        run->expectReturned();
        for (const std::uint8_t cell : cellsNamed(c.kept)) {
            EXPECT_EQ(run->cpu().ram[cell], before.ram[cell]) << "cell " << int{cell};
        }
    }
}

// ---------------------------------------------------------------------------
// The register code files, through the insertion of the macro window.

std::vector<std::string> registerFile(std::string_view name) {
    return splitLines(readData(std::string("Makros/") + std::string(name)));
}

RegisterFiles shippedRegisterFiles() {
    RegisterFiles files;
    files.readX = registerFile("readORx.txt");
    files.readY = registerFile("readORy.txt");
    files.readXY = registerFile("readORxy.txt");
    // The name comes from the insertion's own constant, so a renamed start file is looked for
    // under the same name here.
    files.start = registerFile(kRegisterStartFileName);
    return files;
}

TEST(ShippedRegisterFiles, HaveTheLinesTheInsertionRepeats) {
    struct Case {
        const char* name;
        const char* count;
        const char* cell;
    };
    // The block instructions take the number of bytes less one: 7 moves eight bytes, 15 both
    // registers at once. The cells are written in decimal: 16 is 0x10, register X, and 24 is 0x18,
    // register Y.
    const std::array cases{Case{"readORx.txt", "7", "16"}, Case{"readORy.txt", "7", "24"},
                           Case{"readORxy.txt", "15", "16"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string bytes = readData(std::string("Makros/") + c.name);
        expectCrLfLines(c.name, bytes);
        const std::vector<std::string> lines = splitLines(bytes);
        // Fatal, since the first three lines are indexed below.
        ASSERT_GE(lines.size(), 3u);
        EXPECT_LE(lines.size(), kRegisterReadLines);
        // The restore repeats the first and the third line, so those two
        // alone must point DP and P at the same places again.
        EXPECT_EQ(bareCode(lines[0]), std::vector<std::string>{"LIDPORDATA"});
        EXPECT_EQ(bareCode(lines[1]), std::vector<std::string>{std::string("LII") + c.count});
        EXPECT_EQ(bareCode(lines[2]), std::vector<std::string>{std::string("LIP") + c.cell});
    }
    const std::string start = readData("Makros/orXYstart.txt");
    expectCrLfLines("orXYstart.txt", start);
    const std::size_t lines = splitLines(start).size();
    EXPECT_GT(lines, kBothRegistersStartLines);
    EXPECT_LE(lines, kRegisterStartLines);
}

struct WrappedRun {
    std::unique_ptr<MacroRun> run;
    // The address of ORDATA as the assembler resolved it: inside the program when the insertion
    // reserves the data, or the address given by the program's EQU line.
    std::uint16_t data = 0;
    // Kept so that a test can assemble the same program again with a line added.
    std::vector<std::string> lines;
};

// The editor text "&Einsetzen" makes of the macro in an otherwise empty
// program (with the data from memory: a program that names ORDATA), an RTN
// behind it, assembled and ready to run.
WrappedRun wrappedRun(std::string_view path, const InsertionOptions& options) {
    const MacroInsertion insertion = macroInsertion(macroAt(path), options, shippedRegisterFiles());
    // With the data in memory the surrounding program has to supply the start address and ORDATA
    // itself. Otherwise the text starts out empty.
    const std::string program =
        options.dataFromMemory ? "\tORG\t&8031\r\nORDATA\tEQU\t&9000\r\n" : std::string();
    // The insertion goes to the end of the program, so the RTN added here follows the macro and
    // its closing lines.
    std::string text = insertMacroText(program, program.size(), insertion) + "\tRTN\r\n";
    WrappedRun wrapped;
    wrapped.lines = splitLines(text);
    wrapped.run = std::make_unique<MacroRun>(SimModel::PC1360);
    MacroRun& run = *wrapped.run;
    EXPECT_TRUE(run.assembler.Assemble(wrapped.lines))
        << (run.assembler.lastError() ? run.assembler.lastError()->message : "");
    EXPECT_EQ(run.assembler.StartAddress(), 0x8031);
    EXPECT_FALSE(run.sim.load(0x8031, run.assembler.CodeBuffer()).has_value());
    run.sim.reset(0x8031);
    // Looked up after assembling, because only then does the label have a value.
    wrapped.data = run.symbol("ORDATA");
    return wrapped;
}

TEST(ShippedRegisterFiles, WrappedReadsMoveTheBytesTheyShould) {
    const Bcd first = bcd("23", 1, false);
    const Bcd second = bcd("19", 1, false);
    const Bcd oldX = bcd("5", 0, false);
    const Bcd oldY = bcd("7", 0, true);
    const Bcd zero{};
    struct Case {
        const char* name;
        const char* path;
        bool x, y, restore, fromMemory;
        Bcd x2, y2;            // the registers afterwards
        Bcd data1, data2;      // the 16 bytes at ORDATA afterwards
        std::size_t dataBytes; // reserved in the program (embedded)
    };
    // The data at ORDATA starts as first, second. In "both kept" X and Y are loaded from it and
    // swapped, so second, first is written back and both registers get their old numbers again. In
    // "X kept" the macro sets X to 0, which therefore ends up in the first eight bytes. Without
    // restore the result stays in the registers and the data is unchanged.
    const std::array cases{
        Case{"X read", "PC-1360/Numbers and variables/Copy X to Y", true, false, false, false,
             first, first, first, second, 8},
        Case{"X kept", "PC-1360/Numbers and variables/Set X to 0", true, false, true, false, oldX,
             oldY, zero, second, 8},
        Case{"Y read", "PC-1360/Numbers and variables/Copy Y to X", false, true, false, false,
             first, first, first, second, 8},
        Case{"Y kept", "PC-1360/Numbers and variables/Copy Y to X", false, true, true, false, first,
             oldY, first, second, 8},
        Case{"both read", "PC-1360/Numbers and variables/Swap X and Y", true, true, false, false,
             second, first, first, second, 16},
        Case{"both kept", "PC-1360/Numbers and variables/Swap X and Y", true, true, true, false,
             oldX, oldY, second, first, 16},
        Case{"X from memory, kept", "PC-1360/Numbers and variables/Set X to 0", true, false, true,
             true, oldX, oldY, zero, second, 0},
        Case{"both from memory", "PC-1360/Numbers and variables/Copy X to Y", true, true, false,
             true, first, first, first, second, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InsertionOptions options;
        options.readX = c.x;
        options.readY = c.y;
        options.restore = c.restore;
        options.dataFromMemory = c.fromMemory;
        WrappedRun wrapped = wrappedRun(c.path, options);
        MacroRun& run = *wrapped.run;
        if (c.fromMemory) {
            EXPECT_EQ(wrapped.data, 0x9000);
        } else {
            // The start lines jump over exactly the data they reserve.
            const auto& code = run.assembler.CodeBuffer();
            // The two bytes of the jump are read next.
            ASSERT_GE(code.size(), 2u);
            EXPECT_EQ(code[0], 0x2C); // JRP
            // The jump counts from the address of its distance byte, 0x8032. If the data follows
            // the two-byte jump at 0x8033, eight bytes need a distance of 9, because 0x8032 + 9 =
            // 0x803B is the first address behind them.
            EXPECT_EQ(0x8032 + code[1], wrapped.data + c.dataBytes);
        }
        // Without the second register the program's code follows the 8 bytes.
        const bool sixteen = c.fromMemory || c.dataBytes == 16;
        run.poke(wrapped.data, first);
        if (sixteen) {
            run.poke(static_cast<std::uint16_t>(wrapped.data + 8), second);
        }
        // Registers that are not loaded from the data enter the macro with these numbers, and
        // restored ones must show them again at the end.
        run.internal(0x10, oldX);
        run.internal(0x18, oldY);
        run.run();
        run.expectReturned();
        EXPECT_EQ(run.internal(0x10), c.x2);
        EXPECT_EQ(run.internal(0x18), c.y2);
        EXPECT_EQ(run.memory(wrapped.data, 8),
                  std::vector<std::uint8_t>(c.data1.begin(), c.data1.end()));
        if (sixteen) {
            EXPECT_EQ(run.memory(static_cast<std::uint16_t>(wrapped.data + 8), 8),
                      std::vector<std::uint8_t>(c.data2.begin(), c.data2.end()));
        }
        // The same program with relative jumps to targets assembles alike.
        std::vector<std::string> lines = wrapped.lines;
        // The switch is added to the finished text, so jumps in the inserted start and closing
        // lines are covered as well as those in the macro.
        lines.push_back("$JR");
        Assembler targets;
        ASSERT_TRUE(targets.Assemble(lines)) << targets.lastError()->message;
        EXPECT_EQ(targets.CodeBuffer(), run.assembler.CodeBuffer());
    }
}

TEST(ShippedRegisterFiles, WrappedComparisonReadsTwoNumbersAndKeepsItsFlags) {
    struct Case {
        Bcd first, second;
        Order order;
    };
    const std::array cases{
        Case{bcd("23", 1, false), bcd("19", 1, false), Order::Greater},
        Case{bcd("5", -1, false), bcd("5", -1, false), Order::Equal},
        Case{bcd("5", 0, true), bcd("1", 0, false), Order::Less},
    };
    for (const Case& c : cases) {
        // Each comparison runs with and without restore, because the lines that write the data
        // back and reload the registers run after it and must leave zero and carry alone.
        for (const bool restore : {false, true}) {
            SCOPED_TRACE(restore);
            InsertionOptions options;
            options.readX = true;
            options.readY = true;
            options.restore = restore;
            WrappedRun wrapped = wrappedRun("PC-1360/Comparisons/Compare X with Y", options);
            MacroRun& run = *wrapped.run;
            // The two numbers lie one behind the other, the first for X and the second eight bytes
            // further for Y.
            run.poke(wrapped.data, c.first);
            run.poke(static_cast<std::uint16_t>(wrapped.data + 8), c.second);
            run.run();
            run.expectReturned();
            // Read only after the whole wrapped program has returned, so this is what a user's
            // jump behind the macro would see.
            EXPECT_EQ(flags(run.cpu()), c.order);
            // The comparison changes neither operand, so writing X back must put the same eight
            // bytes there.
            EXPECT_EQ(run.memory(wrapped.data, 8),
                      std::vector<std::uint8_t>(c.first.begin(), c.first.end()));
        }
    }
}

} // namespace
} // namespace kx
