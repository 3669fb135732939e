#include "disasm_command.h"

#include "assembler/code_output.h"
#include "assembler/intel_hex.h"
#include "basic/sbx_image.h"
#include "basic_data.h"
#include "cli_support.h"
#include "disasm/disassembler.h"
#include "intel_hex_input.h"
#include "number_option.h"
#include "text/input_limits.h"
#include "text/lines.h"

#include <iterator>
#include <optional>
#include <span>

namespace kx::cli {

const char* const kDisasmUsage = "kestrelix-cli disasm [--listing [--start ADDR]] [--model M] "
                                 "[--data DIR] [-o FILE] FILE";

namespace {

// The bytes between two segments of an Intel HEX file as zero bytes, so that
// the source puts every segment at its own distance from the first: a
// comment says where the gap is, then DB lines of sixteen zeros each.
void appendGap(std::vector<std::string>& lines, std::uint32_t from, std::uint32_t to) {
    lines.push_back("; " + std::to_string(to - from) + " bytes from " + std::to_string(from) +
                    " to " + std::to_string(to - 1) + " are not in the file: DB 0 in their place");
    for (std::uint32_t address = from; address < to; address += 16) {
        std::string line = "DB\t0";
        for (std::uint32_t k = address + 1; k < to && k < address + 16; ++k) {
            line += " 0";
        }
        lines.push_back(std::move(line));
    }
}

// Each segment disassembled from its own first byte, so no instruction is
// read across a gap; the listing carries the file's addresses.
std::vector<std::string> disassembleSegments(const MnemonicTable& table,
                                             const std::vector<HexSegment>& segments,
                                             bool listing) {
    std::vector<std::string> result;
    for (std::size_t i = 0; i < segments.size(); ++i) {
        const HexSegment& segment = segments[i];
        if (!listing && i > 0) {
            const HexSegment& before = segments[i - 1];
            appendGap(result, before.address + static_cast<std::uint32_t>(before.bytes.size()),
                      segment.address);
        }
        const std::vector<std::string> lines = codeListLines(segment.bytes);
        std::vector<std::string> part = listing ? disassembleListing(table, lines, segment.address)
                                                : disassembleIntoEditor(table, lines, std::nullopt);
        result.insert(result.end(), std::make_move_iterator(part.begin()),
                      std::make_move_iterator(part.end()));
    }
    return result;
}

// The code list a file holds: a decimal list as it stands, or one line per
// byte of a binary file. Either holds at most the 64 KB a machine addresses.
std::vector<std::string> codeListOf(const std::string& name, const std::string& bytes) {
    if (bytes.empty()) {
        throw InputError{inputName(name) + " is empty: there is no code to disassemble"};
    }
    if (!looksBinary(bytes)) {
        std::vector<std::string> lines = splitLines(bytes);
        if (lines.size() > kMaxCodeListLines) {
            throw InputError{inputName(name) + " has " + std::to_string(lines.size()) +
                             " lines, more than the " + std::to_string(kMaxCodeListLines) +
                             " bytes of a pocket computer's memory (one byte per line)"};
        }
        return lines;
    }
    if (bytes.size() > kMaxImageBytes) {
        throw InputError{inputName(name) + " is larger than " + std::to_string(kMaxImageBytes) +
                         " bytes, more than the memory of a pocket computer holds"};
    }
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
    const std::span<const std::uint8_t> code(data, bytes.size());
    if (readImageHeader(code)) {
        printMessage("kestrelix-cli: " + inputName(name) +
                     " starts like a Shuttlebox image; its header is disassembled as code "
                     "(sbx decode --disassemble reads it as an image)");
    }
    return codeListLines(code);
}

} // namespace

int runDisasm(std::vector<std::string> args) {
    Arguments arguments(std::move(args));
    const bool listing = arguments.flag("--listing");
    const std::optional<std::string> startText = arguments.option("--start");
    const ModelProfile& model =
        modelNamed(arguments.option("--model").value_or(std::string(kDefaultModel)));
    const std::optional<std::string> dataOption = arguments.option("--data");
    const std::optional<std::string> output = arguments.option("--output", "-o");
    const std::vector<std::string> operands = arguments.operands();
    if (operands.size() != 1) {
        throw UsageError{operands.empty() ? "no code file given" : "more than one code file given"};
    }
    if (startText && !listing) {
        throw UsageError{"--start sets the first address of the --listing"};
    }
    const std::int64_t start = startText ? readNumberOption("--start", *startText, 0, 65535) : 0;
    Output out(output, operands[0]);

    const MnemonicList list = loadMnemonicList(dataOption, model);
    // A code list is text, and a text may be longer than the binary it
    // stands for: read it as text, then hold each kind to its own limit.
    const std::string& name = operands[0];
    const std::string bytes = readInput(name, kMaxTextBytes, "a code list of 64 KB holds");
    if (isIntelHex(bytes)) {
        const std::vector<HexSegment> segments = intelHexSegments(name, bytes);
        if (startText) {
            printMessage("kestrelix-cli: " + inputName(name) +
                         " is Intel HEX: the listing takes its addresses from the file; "
                         "--start is ignored");
        }
        if (!listing) {
            const std::string first = std::to_string(segments.front().address);
            printMessage("kestrelix-cli: " + inputName(name) + " holds code from address " + first +
                         "; ORG " + first + " assembles the source there");
        }
        out.write(joinLines(disassembleSegments(list.table, segments, listing)));
        return kExitOk;
    }
    const std::vector<std::string> lines = codeListOf(name, bytes);
    const std::vector<std::string> result =
        listing ? disassembleListing(list.table, lines, start)
                : disassembleIntoEditor(list.table, lines, std::nullopt);
    out.write(joinLines(result));
    return kExitOk;
}

} // namespace kx::cli
