/*
 * Runs a pocket-computer program in the simulator and reports why it stopped. The command line
 * becomes one checked request before the program is read; the program then comes from a binary
 * file or an assembled source, is loaded into the simulated memory and is run from its entry
 * address. The report goes to standard output first and the display picture, if asked for, is
 * written after it. The run shares two file-level variables with the Ctrl+C handler. Wrong options
 * and programs that do not load leave as exceptions, while the way the run ended decides the exit
 * code.
 */
#include "run_command.h"

#include "asm_command.h"
#include "cli_support.h"
#include "number_option.h"
#include "sim/lcd_image.h"
#include "sim/simulator.h"
#include "text/lines.h"

#include <atomic>
#include <csignal>
#include <cstdio>

namespace kx::cli {

const char* const kRunUsage =
    "kestrelix-cli run [--model M] [--start ADDR] [--max-steps N] [--break ADDR]... [--regs]\n"
    "    [--ram] [--mem ADDR:LEN] [--lcd FILE.png] SOURCE|BINARY";

namespace {

// The bound simulator.run gets without --max-steps, so a program that loops for ever still comes
// back to the report.
constexpr std::int64_t kDefaultMaxSteps = 50'000'000;
// Far more than any run finishes in; the bound keeps the number reader exact.
constexpr std::int64_t kMostSteps = 1'000'000'000'000'000;
// A binary is loaded whole into the 64 KB address space.
constexpr std::size_t kMaxBinaryBytes = 65536;

// The length is wider than the address because the whole memory, 0:65536, has a length that 16
// bits cannot hold.
struct MemoryRange {
    std::uint16_t address = 0;
    std::size_t length = 0;
};

// Load address and entry are kept apart because a source with --start is loaded at its own address
// but entered at another.
struct Program {
    std::vector<std::uint8_t> bytes;
    std::uint16_t loadAddress = 0;
    std::uint16_t entry = 0;
};

// A number option that also takes "&H8000", as some BASIC dialects write
// hexadecimal; a message about it shows the text as written.
std::int64_t readNumber(std::string_view option, std::string_view text, std::int64_t min,
                        std::int64_t max) {
    // The size is tested first, so text[1] exists and a bare "&H" without digits goes to the
    // number reader as it was typed.
    if (text.size() <= 2 || text[0] != '&' || (text[1] != 'H' && text[1] != 'h')) {
        return readNumberOption(option, text, min, max);
    }
    // "&H8000" becomes "&8000", so one reader does the range check for both spellings.
    const std::string plain = "&" + std::string(text.substr(2));
    try {
        return readNumberOption(option, plain, min, max);
    } catch (UsageError& error) {
        // The error quotes the rewritten text. The last match is replaced, and because the error
        // was caught by reference, the bare throw passes on the changed message.
        const std::string written = shown(plain);
        const std::size_t at = error.message.rfind(written);
        if (at != std::string::npos) {
            error.message.replace(at, written.size(), shown(text));
        }
        throw;
    }
}

// Every "--break ADDR" and "--break=ADDR" before "--": the one option that
// may be given more than once.
std::vector<std::string> takeAll(std::vector<std::string>& args, std::string_view name) {
    // The options found are erased from the caller's list, so the Arguments object built from it
    // later does not meet them. The values keep their order.
    std::vector<std::string> values;
    const std::string joined = std::string(name) + "=";
    std::size_t i = 0;
    // After an erase the next argument has moved to place i, so i stays. From "--break &8000
    // --break=&9000 a.asm" the loop erases two entries, then one, and steps past a.asm with both
    // addresses collected.
    while (i < args.size() && args[i] != "--") {
        if (args[i] == name) {
            // Whatever follows is taken as the value, even if it looks like an option; the test
            // keeps args[i + 1] inside the list.
            if (i + 1 >= args.size()) {
                throw UsageError{"option " + std::string(name) + " needs a value"};
            }
            values.push_back(args[i + 1]);
            args.erase(args.begin() + static_cast<std::ptrdiff_t>(i),
                       args.begin() + static_cast<std::ptrdiff_t>(i + 2));
        } else if (args[i].starts_with(joined)) {
            values.push_back(args[i].substr(joined.size()));
            args.erase(args.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
    return values;
}

MemoryRange readMemoryRange(const std::string& text) {
    // The first colon parts the text, and both halves go through readNumber, so "&H8000:&H10"
    // works too.
    const std::size_t colon = text.find(':');
    if (colon == std::string::npos) {
        throw UsageError{"--mem needs ADDR:LEN, an address and a number of bytes, not '" +
                         shown(text) + "'"};
    }
    MemoryRange range;
    range.address = static_cast<std::uint16_t>(
        readNumber("--mem address", std::string_view(text).substr(0, colon), 0, 0xFFFF));
    range.length = static_cast<std::size_t>(
        readNumber("--mem length", std::string_view(text).substr(colon + 1), 1, 0x10000));
    // The sum is not cut to 16 bits, so it cannot wrap. &FFF0:16 gives 65536 and passes; &FFF0:17
    // gives 65537 and is refused with the hint that 16 bytes are there. report() cuts the range
    // out of memory without testing it again.
    if (range.address + range.length > 0x10000) {
        throw UsageError{"--mem " + shown(text) + " runs past &FFFF: from " +
                         hexAddress(range.address) + " there are " +
                         std::to_string(0x10000 - range.address) + " bytes"};
    }
    return range;
}

const MachineMap& readModel(const std::optional<std::string>& name) {
    // readRequest keeps the address of the map returned here for the whole run, so the reference
    // must not be to anything local.
    if (!name) {
        return machineMap(SimModel::PC1360);
    }
    if (const MachineMap* map = findMachineMap(*name)) {
        return *map;
    }
    std::string known;
    const auto ids = simulatedModelIds();
    for (std::size_t k = 0; k < ids.size(); ++k) {
        // Three names come out as "A, B and C", two as "A and B".
        known += k == 0 ? "" : (k + 1 == ids.size() ? " and " : ", ");
        known += ids[k];
    }
    throw UsageError{"the simulator knows the models " + known + ", not '" + shown(*name) + "'"};
}

bool isBinaryName(const std::string& name) {
    // Without this test the subtraction below would wrap for a name shorter than the suffix. The
    // bare name ".bin" counts as a binary.
    if (name.size() < 4) {
        return false;
    }
    std::string suffix = name.substr(name.size() - 4);
    for (char& c : suffix) {
        // Capitals are folded by hand for A to Z, so "PROG.BIN" matches whatever the locale is.
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    }
    return suffix == ".bin";
}

Program readBinary(const std::string& name, std::uint16_t start) {
    const std::string bytes = readInput(name, kMaxBinaryBytes, "the 64 KB address space holds");
    if (bytes.empty()) {
        throw InputError{inputName(name) + " is empty: there is no code to run"};
    }
    Program program;
    program.bytes.assign(bytes.begin(), bytes.end());
    // A raw file carries no address of its own, so --start is both where it is loaded and where it
    // begins.
    program.loadAddress = program.entry = start;
    return program;
}

Program readSource(const std::string& name, std::optional<std::uint16_t> start) {
    const LanguageTexts language = loadErrorLanguage(std::nullopt, std::nullopt);
    // An empty source is the assembler's own error ("No code to generate").
    const std::string text =
        readText(name, "run loads a binary when its name ends in .bin, at --start", true);
    const std::vector<std::string_view> source = splitLineViews(text);
    Assembler assembler;
    if (!assembler.Assemble(source)) {
        // The assembler's own error is printed first and the exception adds that nothing ran.
        // lastError() is dereferenced just on this failed path.
        printAssemblerError(*assembler.lastError(), language);
        throw InputError{inputName(name) + " does not assemble; nothing was run"};
    }
    Program program;
    program.bytes = assembler.CodeBuffer();
    program.loadAddress = assembler.StartAddress();
    // For a source, --start moves the entry and not the code: with ORG 32768 and --start 32780 the
    // bytes still lie from 32768 and the run begins at 32780.
    program.entry = start.value_or(assembler.StartAddress());
    return program;
}

// Why the program cannot go where it is meant to, naming the first address
// that does not fit and what the model has there.
std::string loadProblemText(const LoadProblem& problem, const Program& program,
                            const MachineMap& map) {
    const std::size_t size = program.bytes.size();
    const std::string what = "the " + std::to_string(size) + (size == 1 ? " byte" : " bytes") +
                             " from " + hexAddress(program.loadAddress);
    // Tested first, because the area lookup below needs an address inside the memory.
    if (problem.beyondEnd) {
        return what + " run past &FFFF; nothing was run";
    }
    const MemoryArea area = areaAt(map, problem.address);
    const std::string span = hexAddress(area.first) + "-" + hexAddress(area.last);
    std::string where;
    switch (area.kind) {
    case AreaKind::Unmapped:
        where = "in no memory the PC-" + std::string(map.id) + " has (nothing at " + span + ")";
        break;
    case AreaKind::Io:
        where = "the " + std::string(area.name) + " register";
        break;
    default:
        where = "in the " + std::string(area.name) + " (" + span + ")";
        break;
    }
    return "cannot load " + what + ": " + hexAddress(problem.address) + " is " + where +
           ", not RAM; nothing was run";
}

// Sixteen bytes a line as two upper-case hexadecimal digits, one blank apart.
std::string hexLines(std::span<const std::uint8_t> bytes) {
    std::string out;
    // A line ends after its sixteenth byte or after the last one, so 17 bytes give a full line and
    // a line of one, with no blank at an end. No bytes give an empty text.
    for (std::size_t k = 0; k < bytes.size(); ++k) {
        char digits[4];
        std::snprintf(digits, sizeof digits, "%02X", bytes[k]);
        out += digits;
        out += (k % 16 == 15 || k + 1 == bytes.size()) ? '\n' : ' ';
    }
    return out;
}

std::string registerLine(const CpuState& cpu) {
    char line[64];
    std::snprintf(line, sizeof line, "PC=%04X DP=%04X P=%02X Q=%02X R=%02X C=%d Z=%d\n", cpu.pc,
                  cpu.dp, cpu.p, cpu.q, cpu.r, cpu.carry ? 1 : 0, cpu.zero ? 1 : 0);
    return line;
}

// What the command line asks for, checked before any file is read.
struct RunRequest {
    // Not owned; null until readRequest has filled it in.
    const MachineMap* map = nullptr;
    std::string input;
    bool binary = false;
    // May be empty for a source, which then starts at its own address; readRequest refuses a
    // binary without it.
    std::optional<std::uint16_t> start;
    std::uint64_t maxSteps = kDefaultMaxSteps;
    std::vector<std::uint16_t> breakpoints;
    MemoryRange memory; // length 0: no --mem
    bool registers = false;
    bool ram = false;
    std::optional<std::string> lcd;
};

RunRequest readRequest(std::vector<std::string> args) {
    RunRequest request;
    // This must come before args is moved into the Arguments object.
    const std::vector<std::string> breaks = takeAll(args, "--break");
    Arguments arguments(std::move(args));
    request.map = &readModel(arguments.option("--model"));
    const std::optional<std::string> start = arguments.option("--start");
    const std::optional<std::string> steps = arguments.option("--max-steps");
    const std::optional<std::string> memory = arguments.option("--mem");
    request.lcd = arguments.option("--lcd");
    request.registers = arguments.flag("--regs");
    request.ram = arguments.flag("--ram");
    // Read after the options have been taken out, so what is left should be the one file.
    const std::vector<std::string> operands = arguments.operands();
    if (operands.size() != 1) {
        throw UsageError{operands.empty() ? "no source or binary file given"
                                          : "more than one file given"};
    }
    request.input = operands[0];
    request.binary = isBinaryName(request.input);

    if (start) {
        request.start = static_cast<std::uint16_t>(readNumber("--start", *start, 0, 0xFFFF));
    }
    if (steps) {
        request.maxSteps =
            static_cast<std::uint64_t>(readNumber("--max-steps", *steps, 1, kMostSteps));
    }
    for (const std::string& text : breaks) {
        request.breakpoints.push_back(
            static_cast<std::uint16_t>(readNumber("--break", text, 0, 0xFFFF)));
    }
    if (memory) {
        request.memory = readMemoryRange(*memory);
    }
    // Refused here so that runRun may dereference the start address of a binary without a test.
    if (request.binary && !request.start) {
        throw UsageError{"a binary file needs --start, the address it is loaded at and run from"};
    }
    // A displayBase of 0 marks a model whose display layout is unknown.
    if (request.lcd && request.map->displayBase == 0) {
        throw UsageError{"--lcd: the display of the PC-" + std::string(request.map->id) +
                         " cannot be drawn; its layout is not known well enough"};
    }
    if (request.lcd && *request.lcd == "-") {
        throw UsageError{"--lcd needs a file name: standard output carries the report"};
    }
    return request;
}

std::string report(const RunRequest& request, const Simulator& simulator,
                   const StopReason& reason) {
    // The parts keep this order however the options were ordered: stop reason, registers, internal
    // RAM, then the --mem range.
    std::string out = stopText(reason, simulator.map(), false) + "\n";
    if (request.registers) {
        out += registerLine(simulator.cpu());
    }
    if (request.ram) {
        out += hexLines(std::span(simulator.cpu().ram).first(kInternalRamSize));
    }
    if (request.memory.length != 0) {
        out += hexLines(simulator.memory().subspan(request.memory.address, request.memory.length));
    }
    return out;
}

// Ctrl+C during a run pauses the simulator at its next instruction, so the
// report still shows where the program was; the command then ends as an
// interrupted program does (exit 130).
std::atomic<Simulator*> interruptedRun{nullptr};
// A type that a signal handler may write. Nothing sets it back to 0, so runRun can still read it
// after the handler is gone.
volatile std::sig_atomic_t interrupted = 0;

extern "C" void pauseRun(int) {
    // Set before the pointer is looked at, so the interruption is remembered even if no simulator
    // is registered.
    interrupted = 1;
    if (Simulator* simulator = interruptedRun.load()) {
        simulator->requestPause();
    }
}

// Runs with Ctrl+C pausing the run instead of ending the program.
StopReason runInterruptibly(Simulator& simulator, std::uint64_t maxSteps) {
    // The pointer is stored before the handler goes in and cleared after it is taken out, so
    // pauseRun finds the simulator for as long as it is installed here.
    interruptedRun.store(&simulator);
    const auto previous = std::signal(SIGINT, pauseRun);
    const StopReason reason = simulator.run(maxSteps);
    // SIG_ERR means that the earlier handler is not known and is itself no handler, so the default
    // action is set instead.
    std::signal(SIGINT, previous == SIG_ERR ? SIG_DFL : previous);
    interruptedRun.store(nullptr);
    return reason;
}

constexpr int kExitInterrupted = 130; // 128 + SIGINT, as shells report it

} // namespace

int runRun(std::vector<std::string> args) {
    const RunRequest request = readRequest(std::move(args));
    const MachineMap& map = *request.map;
    // Got ready before the run, so a file that cannot be written is told at once.
    std::optional<Output> picture;
    if (request.lcd) {
        picture.emplace(request.lcd, request.input);
    }

    const Program program = request.binary ? readBinary(request.input, *request.start)
                                           : readSource(request.input, request.start);
    Simulator simulator(map.model);
    // An empty result means that the program was loaded; otherwise the run is not started.
    if (const std::optional<LoadProblem> problem =
            simulator.load(program.loadAddress, program.bytes)) {
        throw InputError{loadProblemText(*problem, program, map)};
    }
    for (const std::uint16_t address : request.breakpoints) {
        simulator.setBreakpoint(address, true);
    }
    // Takes the entry, not the load address; the two differ for a source with --start.
    simulator.reset(program.entry);
    const StopReason reason = runInterruptibly(simulator, request.maxSteps);

    // Printed before the interruption is looked at, so a paused run is reported like a finished
    // one.
    writeStandardOutput(report(request, simulator, reason));
    if (interrupted) {
        // The picture of an unfinished run is not written.
        return kExitInterrupted;
    }
    if (picture) {
        // The model's display layout is known: readRequest refused the others.
        const std::optional<LcdImage> image =
            lcdImage(map, simulator.memory(), simulator.displayOn());
        picture->write(lcdPng(*image));
    }
    // A breakpoint or a used-up step limit therefore exits with kExitFailed, even though the
    // report and the picture were written.
    return reason.kind == StopKind::Returned ? kExitOk : kExitFailed;
}

} // namespace kx::cli
