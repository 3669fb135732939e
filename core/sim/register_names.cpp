/*
 * Translates register names into reads and writes of a CpuState. Both public functions try the
 * shared cell table first, for registers that live in internal RAM, and then their own list of the
 * remaining names. Matching is exact and case-sensitive, so "a" is no register.
 */
#include "sim/register_names.h"

#include <array>
#include <utility>

namespace kx {
namespace {

// A name added here becomes readable and writable at once; one kept outside internal RAM has to be
// added to both functions below.
constexpr std::array<std::pair<std::string_view, std::uint8_t>, 8> kCells{{{"A", kRegA},
                                                                           {"B", kRegB},
                                                                           {"I", kRegI},
                                                                           {"J", kRegJ},
                                                                           {"K", kRegK},
                                                                           {"L", kRegL},
                                                                           {"M", kRegM},
                                                                           {"N", kRegN}}};

std::optional<std::uint8_t> cellOf(std::string_view name) {
    for (const auto& [cellName, address] : kCells) {
        if (cellName == name) {
            return address;
        }
    }
    return std::nullopt;
}

} // namespace

std::optional<unsigned> registerValue(const CpuState& cpu, std::string_view name) {
    // Tests whether a cell was found, not its address, so a cell at address 0 would still count.
    if (const auto cell = cellOf(name)) {
        return cpu.ram[*cell];
    }
    // Rebuilt on each call because it holds copies of the current values; a static table would
    // keep those of the first call.
    const std::array<std::pair<std::string_view, unsigned>, 10> others{{{"X", cpu.x()},
                                                                        {"Y", cpu.y()},
                                                                        {"DP", cpu.dp},
                                                                        {"PC", cpu.pc},
                                                                        {"P", cpu.p},
                                                                        {"Q", cpu.q},
                                                                        {"R", cpu.r},
                                                                        {"C", cpu.carry ? 1U : 0U},
                                                                        {"Z", cpu.zero ? 1U : 0U},
                                                                        {"H", cpu.h}}};
    for (const auto& [otherName, value] : others) {
        if (otherName == name) {
            return value;
        }
    }
    return std::nullopt;
}

bool setRegister(CpuState& cpu, std::string_view name, unsigned value) {
    // Both cuts drop high bits without an error: 0x1FF sent to A stores 0xFF, and 0x85 sent to P
    // ends as 0x05. For a flag only bit 0 counts, so 2 clears it.
    const auto byte = static_cast<std::uint8_t>(value);
    const auto word = static_cast<std::uint16_t>(value);
    if (const auto cell = cellOf(name)) {
        // Written directly, without a Machine journal entry, so Machine::undo() does not take it
        // back.
        cpu.ram[*cell] = byte;
    } else if (name == "X") {
        cpu.setX(word);
    } else if (name == "Y") {
        cpu.setY(word);
    } else if (name == "DP") {
        cpu.dp = word;
    } else if (name == "PC") {
        cpu.pc = word;
    } else if (name == "P" || name == "Q" || name == "R") {
        (name == "P" ? cpu.p : name == "Q" ? cpu.q : cpu.r) = byte & 0x7F;
    } else if (name == "C" || name == "Z") {
        (name == "C" ? cpu.carry : cpu.zero) = (value & 1) != 0;
    } else if (name == "H") {
        // Keeps all eight bits, unlike P, Q and R: tableJump() uses H as its entry count, up to
        // 255.
        cpu.h = byte;
    } else {
        // No branch has run by now, so an unknown name leaves the CPU state untouched.
        return false;
    }
    return true;
}

} // namespace kx
