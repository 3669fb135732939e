#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace kx {

// The pocket computers whose memory the simulator knows well enough to run
// code in. Other models are refused rather than guessed at.
enum class SimModel { PC1360, PC1350, PC1403 };

// What sits at an address of the 64 KB space.
enum class AreaKind : std::uint8_t {
    Unmapped, // nothing the known facts describe: any access stops a run
    Ram,      // read, write and execute
    Display,  // the LCD's RAM: read and write, never execute
    CpuRom,   // the ROM inside the CPU; no image ships, so it is absent
    BankRom,  // external (banked) ROM; absent as well
    Io,       // a write-only latch or register (bank select, keyboard strobe)
};

struct MemoryArea {
    std::uint16_t first = 0;
    std::uint16_t last = 0; // inclusive
    AreaKind kind = AreaKind::Unmapped;
    std::string_view name; // English, e.g. "RAM card", "bank select"
};

// What the simulator does when a program enters a ROM routine.
enum class RomBehaviour {
    NotModelled, // the run stops and names the routine
    DisplayOff,  // port C <- 0 (internal RAM 5Fh too), then return
    DisplayOn,   // port C <- 1 (internal RAM 5Fh too), then return
    KeyNone,     // the non-waiting keyboard poll: carry cleared ("no key"), return
};

struct RomEntry {
    std::uint16_t address = 0;
    RomBehaviour behaviour = RomBehaviour::NotModelled;
    std::string_view english; // what the routine does, e.g. "display off"
    std::string_view german;  // the same in German
    std::string_view source;  // where the fact comes from, for the help page
};

struct MachineMap {
    SimModel model = SimModel::PC1360;
    std::string_view id;                  // "1360", as the model profiles name it
    std::span<const MemoryArea> areas;    // sorted, disjoint; gaps are Unmapped
    std::span<const RomEntry> romEntries; // sorted by address
    std::uint16_t codeStart = 0;          // where machine code usually goes
    // The five 512-byte LCD blocks of the 150 x 32 display, or 0 when the
    // model's display layout is not known well enough to draw.
    std::uint16_t displayBase = 0;
    std::uint16_t annunciators = 0; // byte of the status symbols, 0 if unknown
    std::uint16_t bankSelect = 0;   // the ROM bank register, 0 if none is known
};

const MachineMap& machineMap(SimModel model);

// "1360", "PC-1360" or "pc1360" (any case): the map, or none for a model
// the simulator does not know.
const MachineMap* findMachineMap(std::string_view model);

// The model ids the simulator knows, in menu order ("1360", "1350", "1403").
std::span<const std::string_view> simulatedModelIds();

// The area holding `address`; an Unmapped area for the gaps.
MemoryArea areaAt(const MachineMap& map, std::uint16_t address);

// The ROM entry at exactly `address`, or none.
const RomEntry* romEntryAt(const MachineMap& map, std::uint16_t address);

} // namespace kx
