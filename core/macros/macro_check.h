#pragma once

#include "macros/macro_library.h"
#include "macros/macro_record.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kx {

// How a macro is run to check it, from the "SIM:" lines of its description.
// A line "SIM: A=&41 X=&8100 (&8100)=&12,&34 [&10]=0,0 C=1 W=&2800-&33FF
// ROM=&088A MODEL=1403" gives registers (A B I J K L M N, X Y DP as words,
// P Q, the flags C Z), memory bytes in round brackets, internal RAM bytes
// in square brackets, the memory the macro may write (W=, a range or one
// address, as often as needed), a ROM routine it calls that the simulator
// does not model (ROM=; the check then reaches up to that call) and the
// model (else the top-level group's name, else the PC-1360).
struct MacroCheckSetup {
    struct Value {
        std::string name; // "A", "X", "DP", "C", ...
        std::uint16_t value = 0;
    };
    struct Bytes {
        std::uint16_t address = 0;
        std::vector<std::uint8_t> bytes;
        bool internal = false;
    };
    struct Range {
        std::uint16_t first = 0;
        std::uint16_t last = 0;
    };
    std::vector<Value> registers;
    std::vector<Bytes> memory;
    std::vector<Range> writes;
    std::vector<std::uint16_t> romCalls;
    std::string model;
};

// Reads the "SIM:" lines of a description; an error names the word that
// cannot be read.
struct MacroCheckSetupResult {
    MacroCheckSetup setup;
    std::string error;
};
MacroCheckSetupResult parseMacroCheckSetup(std::string_view description);

// Where a checked macro's code goes: a model's usual machine-code start.
// The code is assembled after an ORG line for it and an RTN after it, so
// code that ends by running off its end returns as well.
struct MacroCheckFinding {
    enum class Outcome {
        Passed,
        PassedUpToRom, // ran up to a ROM call its description names
        BadCheckLine,  // a SIM line that cannot be read, or an unknown model
        NotAssembled,
        NotLoaded,     // the code does not fit the model's RAM
        NotReturned,   // any stop but a return
        UnmodelledRom, // called ROM the simulator does not model, not named in SIM
        WroteOutside,  // wrote memory its description does not name
    };
    std::string field; // "A0", "A1", "B0", "B1": code variant and ROM version
    Outcome outcome = Outcome::Passed;
    std::string detail; // English: the assembler error, the stop, the addresses
    std::uint64_t steps = 0;

    bool failed() const { return outcome != Outcome::Passed && outcome != Outcome::PassedUpToRom; }
};

inline constexpr std::uint64_t kMacroCheckSteps = 10'000'000;

// Checks every code field of a macro that holds code (equal fields once).
// `group` is the name of the macro's top-level entry.
std::vector<MacroCheckFinding> checkMacro(const MacroRecord& record, std::string_view group);

struct LibraryCheckFinding {
    std::string path; // the entry's names joined by "/"
    MacroCheckFinding finding;
};
// Every macro of a library, in tree order.
std::vector<LibraryCheckFinding> checkMacroLibrary(const MacroLibrary& library);

} // namespace kx
