/*
 * Runs the code of macros in a simulator and reports how each run ended. A walk over the library
 * tree hands each macro to checkMacro, which reads the SIM lines of its description, picks a
 * machine and sends the code fields that differ to checkCode. There the code is assembled, loaded,
 * given its inputs and run up to a step limit, and the memory it wrote is compared with the ranges
 * the description allows. The steps depend on each other, so the first one that fails decides the
 * outcome and ends the check of that field.
 */
#include "macros/macro_check.h"

#include "assembler/assembler.h"
#include "sim/register_names.h"
#include "sim/simulator.h"
#include "sim/stop_reason.h"
#include "text/ascii.h"
#include "text/lines.h"
#include "text/number_literal.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace kx {
namespace {

std::string upper(std::string_view text) {
    std::string result(text);
    for (char& c : result) {
        // toupper is undefined for negative values, which a plain char above 127 can be, hence the
        // cast to unsigned char first.
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return result;
}

std::string_view trimmed(std::string_view text) {
    return trimmedSpacing(text);
}

std::vector<std::string_view> words(std::string_view text) {
    std::vector<std::string_view> result;
    while (!(text = trimmed(text)).empty()) {
        // Without a further blank or tab find_first_of gives npos, and the minimum turns that into
        // the end of the text, so the last word is taken whole.
        const std::size_t end = std::min(text.find_first_of(" \t"), text.size());
        result.push_back(text.substr(0, end));
        text.remove_prefix(end);
    }
    return result;
}

// A negative result of ParseNumber counts as unreadable. Callers pass a maximum of 0xFFFF at most,
// so the narrowing cast loses nothing.
std::optional<std::uint16_t> number(std::string_view text, std::int32_t max) {
    const std::int32_t value = ParseNumber(upper(text));
    if (value < 0 || value > max) {
        return std::nullopt;
    }
    return static_cast<std::uint16_t>(value);
}

// "12,&34,0" as bytes.
std::optional<std::vector<std::uint8_t>> byteList(std::string_view text) {
    std::vector<std::uint8_t> bytes;
    while (!text.empty()) {
        const std::size_t comma = std::min(text.find(','), text.size());
        const auto value = number(text.substr(0, comma), 0xFF);
        if (!value) {
            return std::nullopt;
        }
        bytes.push_back(static_cast<std::uint8_t>(*value));
        // Steps over the comma too, but not past the end: in "12,&34" the first round removes
        // three characters and the second the remaining three. One bad item rejects the whole
        // list.
        text.remove_prefix(std::min(comma + 1, text.size()));
    }
    if (bytes.empty()) {
        return std::nullopt;
    }
    return bytes;
}

// The limits of the values a SIM line may set.
struct Setting {
    std::string_view name;
    std::int32_t max;
};
// P and Q stop at 0x5F because they point into the internal RAM, whose addresses readWord limits
// in the same way.
constexpr std::array<Setting, 15> kSettings{{{"A", 0xFF},
                                             {"B", 0xFF},
                                             {"I", 0xFF},
                                             {"J", 0xFF},
                                             {"K", 0xFF},
                                             {"L", 0xFF},
                                             {"M", 0xFF},
                                             {"N", 0xFF},
                                             {"X", 0xFFFF},
                                             {"Y", 0xFFFF},
                                             {"DP", 0xFFFF},
                                             {"P", 0x5F},
                                             {"Q", 0x5F},
                                             {"C", 1},
                                             {"Z", 1}}};

// One word of a SIM line; false when it cannot be read.
bool readWord(std::string_view word, MacroCheckSetup& setup) {
    // Splits at the first "=", so later ones belong to the value. The name is compared in upper
    // case, while the value is passed on as typed.
    const std::size_t equals = word.find('=');
    if (equals == std::string_view::npos) {
        return false;
    }
    const std::string name = upper(word.substr(0, equals));
    const std::string_view value = word.substr(equals + 1);
    if (name.size() > 2 && (name.front() == '(' || name.front() == '[')) {
        const bool internal = name.front() == '[';
        if (name.back() != (internal ? ']' : ')')) {
            return false;
        }
        const auto address =
            number(std::string_view(name).substr(1, name.size() - 2), internal ? 0x5F : 0xFFFF);
        const auto bytes = byteList(value);
        // The last internal byte must lie at 0x5F at most: [&5E]=1,2 gives 0x60 and is accepted,
        // [&5F]=1,2 gives 0x61 and is refused. apply relies on this when it indexes the internal
        // RAM.
        if (!address || !bytes || (internal && *address + bytes->size() > 0x60)) {
            return false;
        }
        setup.memory.push_back({*address, *bytes, internal});
        return true;
    }
    if (name == "W") {
        const std::size_t dash = value.find('-');
        // Without a dash the length is npos and substr takes the whole value, so W=&3400 becomes a
        // range of one address. Both ends are inclusive.
        const auto first = number(value.substr(0, dash), 0xFFFF);
        const auto last =
            dash == std::string_view::npos ? first : number(value.substr(dash + 1), 0xFFFF);
        if (!first || !last || *last < *first) {
            return false;
        }
        setup.writes.push_back({*first, *last});
        return true;
    }
    if (name == "ROM") {
        const auto address = number(value, 0xFFFF);
        if (address) {
            setup.romCalls.push_back(*address);
        }
        return address.has_value();
    }
    if (name == "MODEL") {
        // An unknown model makes the word unreadable, so checkMacro stops with BadCheckLine
        // instead of quietly falling back to another machine.
        setup.model = std::string(value);
        return findMachineMap(value) != nullptr;
    }
    for (const Setting& setting : kSettings) {
        if (setting.name == name) {
            const auto parsed = number(value, setting.max);
            if (parsed) {
                setup.registers.push_back({name, *parsed});
            }
            return parsed.has_value();
        }
    }
    return false;
}

// Puts the inputs into the simulator in the order they were read. Only a memory byte outside the
// RAM can fail; it sets the error and leaves the remaining bytes unset.
void apply(const MacroCheckSetup& setup, Simulator& sim, std::string& error) {
    CpuState& cpu = sim.cpu();
    for (const auto& [name, value] : setup.registers) {
        setRegister(cpu, name, value);
    }
    for (const MacroCheckSetup::Bytes& bytes : setup.memory) {
        for (std::size_t k = 0; k < bytes.bytes.size(); ++k) {
            const auto address = static_cast<std::uint16_t>(bytes.address + k);
            if (bytes.internal) {
                cpu.ram[address] = bytes.bytes[k];
            } else if (!sim.poke(address, bytes.bytes[k])) {
                error = "input byte at " + hexAddress(address) + " is not in RAM";
                return;
            }
        }
    }
}

// The addresses written outside the allowed ranges, as "&2800-&2803, &3400".
std::string writtenOutside(const std::bitset<65536>& written,
                           const std::vector<MacroCheckSetup::Range>& allowed) {
    auto isAllowed = [&](std::size_t address) {
        return std::any_of(allowed.begin(), allowed.end(), [&](const auto& range) {
            return address >= range.first && address <= range.last;
        });
    };
    std::string text;
    // Must be wider than 16 bits: the loop ends at 65536, which a 16-bit counter would never
    // reach.
    std::size_t address = 0;
    while (address < written.size()) {
        if (!written[address] || isAllowed(address)) {
            ++address;
            continue;
        }
        std::size_t last = address;
        // A run ends at an unwritten or at an allowed address. With &2800 to &2805 written and
        // &2802 to &2803 allowed, the text is "&2800-&2801, &2804-&2805".
        while (last + 1 < written.size() && written[last + 1] && !isAllowed(last + 1)) {
            ++last;
        }
        text += (text.empty() ? "" : ", ") + hexAddress(static_cast<std::uint16_t>(address));
        if (last > address) {
            text += "-" + hexAddress(static_cast<std::uint16_t>(last));
        }
        address = last + 1;
    }
    return text;
}

MacroCheckFinding checkCode(const std::string& code, const MacroCheckSetup& setup,
                            const MachineMap& map) {
    using Outcome = MacroCheckFinding::Outcome;
    MacroCheckFinding finding;
    // The ORG line takes index 0, so the index of a line equals its number in the macro's code,
    // counted from 1.
    std::vector<std::string> lines{"ORG " + std::to_string(map.codeStart)};
    for (std::string& line : splitLines(code)) {
        lines.push_back(std::move(line));
    }
    lines.push_back("RTN");
    Assembler assembler;
    if (!assembler.Assemble(lines)) {
        const AssemblerError& error = *assembler.lastError();
        finding.outcome = Outcome::NotAssembled;
        // Quotes the line only when it is the macro's own. Three code lines make five in all: 1 to
        // 3 qualify, while 0 is the added ORG and 4 the added RTN, for which the plain message is
        // used.
        finding.detail = error.line && *error.line > 0 && *error.line + 1 < lines.size()
                             ? "error " + std::to_string(error.number) + " in code line " +
                                   std::to_string(*error.line) + ": " + lines[*error.line]
                             : error.message;
        return finding;
    }
    Simulator sim(map.model);
    if (const auto problem = sim.load(assembler.StartAddress(), assembler.CodeBuffer())) {
        finding.outcome = Outcome::NotLoaded;
        finding.detail = "the code does not fit the RAM of the PC-" + std::string(map.id) + " at " +
                         hexAddress(problem->address);
        return finding;
    }
    sim.reset(assembler.StartAddress());
    std::string inputError;
    // Comes after loading and resetting, so the code starts with exactly the values of the SIM
    // line.
    apply(setup, sim, inputError);
    if (!inputError.empty()) {
        finding.outcome = Outcome::BadCheckLine;
        finding.detail = inputError;
        return finding;
    }
    // The step limit ends code that loops forever; such a run is reported as NotReturned.
    const StopReason stop = sim.run(kMacroCheckSteps);
    finding.steps = sim.steps();
    // The run stops at the named call, so code behind it is not executed and its writes are not
    // checked.
    const bool namedRom = stop.kind == StopKind::RomCall &&
                          std::find(setup.romCalls.begin(), setup.romCalls.end(), stop.address) !=
                              setup.romCalls.end();
    if (stop.kind == StopKind::Returned || namedRom) {
        // Writes are judged only after a return or a named ROM call. For other stops, the stop
        // itself is the finding. Without any W= word, every written address counts as outside.
        const std::string outside = writtenOutside(sim.writtenAddresses(), setup.writes);
        if (!outside.empty()) {
            finding.outcome = Outcome::WroteOutside;
            finding.detail = "writes " + outside + ", which its description does not name";
        } else {
            finding.outcome = namedRom ? Outcome::PassedUpToRom : Outcome::Passed;
            finding.detail = stopText(stop, map, false);
        }
        return finding;
    }
    finding.outcome =
        stop.kind == StopKind::RomCall ? Outcome::UnmodelledRom : Outcome::NotReturned;
    finding.detail = stopText(stop, map, false);
    return finding;
}

// Goes depth first, a macro before its children. An empty prefix marks the top level, where the
// entry's own name becomes the group; deeper entries inherit it. For "1403/Text/Box" the group is
// "1403".
void checkEntries(const std::vector<MacroEntry>& entries, const std::string& prefix,
                  std::string_view group, std::vector<LibraryCheckFinding>& findings) {
    for (const MacroEntry& entry : entries) {
        const std::string path = prefix.empty() ? entry.name : prefix + "/" + entry.name;
        const std::string_view top = prefix.empty() ? std::string_view(entry.name) : group;
        if (entry.isMacro()) {
            for (MacroCheckFinding& finding : checkMacro(decodeMacroRecord(entry.record), top)) {
                findings.push_back({path, std::move(finding)});
            }
        }
        checkEntries(entry.children, path, top, findings);
    }
}

} // namespace

MacroCheckSetupResult parseMacroCheckSetup(std::string_view description) {
    MacroCheckSetupResult result;
    for (const std::string& line : splitLines(description)) {
        std::string_view text = trimmed(line);
        if (upper(text.substr(0, 4)) != "SIM:") {
            continue;
        }
        for (const std::string_view word : words(text.substr(4))) {
            // The word points into the current line, so readWord copies what it keeps. The first
            // unreadable word ends the parsing, and the setup then holds only what came before it.
            if (!readWord(word, result.setup)) {
                result.error = "cannot read \"" + std::string(word) + "\" in the SIM line";
                return result;
            }
        }
    }
    return result;
}

std::vector<MacroCheckFinding> checkMacro(const MacroRecord& record, std::string_view group) {
    using Outcome = MacroCheckFinding::Outcome;
    const MacroCheckSetupResult parsed = parseMacroCheckSetup(record.description);
    std::vector<MacroCheckFinding> findings;
    if (!parsed.error.empty()) {
        findings.push_back({"", Outcome::BadCheckLine, parsed.error, 0});
        return findings;
    }
    // A MODEL word has already been looked up by readWord, so the group's name matters only when
    // none was given.
    const MachineMap* map = findMachineMap(parsed.setup.model);
    if (!map) {
        map = findMachineMap(group);
    }
    if (!map) {
        map = &machineMap(SimModel::PC1360);
    }
    struct Field {
        const char* name;
        const std::string* code;
    };
    // The order matters below: each pair holds the two ROM versions of one variant, with version 0
    // at the even index.
    std::vector<Field> fields{{"A0", &record.codeA[0]}, {"A1", &record.codeA[1]}};
    if (record.comparison()) {
        fields.push_back({"B0", &record.codeB[0]});
        fields.push_back({"B1", &record.codeB[1]});
    }
    for (std::size_t k = 0; k < fields.size(); ++k) {
        if (trimmed(*fields[k].code).empty()) {
            continue;
        }
        // A ROM version's field equal to the other one is run once.
        if (k % 2 == 1 && *fields[k].code == *fields[k - 1].code) {
            // The last finding belongs to the field just before: this code is not blank and equals
            // that one, so that field was checked and not skipped. The label becomes, for example,
            // "A0, A1". Equal code in A and B is still run twice.
            findings.back().field += std::string(", ") + fields[k].name;
            continue;
        }
        MacroCheckFinding finding = checkCode(*fields[k].code, parsed.setup, *map);
        finding.field = fields[k].name;
        findings.push_back(std::move(finding));
    }
    return findings;
}

std::vector<LibraryCheckFinding> checkMacroLibrary(const MacroLibrary& library) {
    std::vector<LibraryCheckFinding> findings;
    checkEntries(library.entries, "", "", findings);
    return findings;
}

} // namespace kx
