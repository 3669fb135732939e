#include "disasm_command.h"

#include "assembler/code_output.h"
#include "assembler/intel_hex.h"
#include "basic_data.h"
#include "cli_support.h"
#include "code_input.h"
#include "disasm/disassembler.h"
#include "intel_hex_input.h"
#include "number_option.h"
#include "text/lines.h"

#include <algorithm>
#include <iterator>
#include <optional>
#include <span>

namespace kx::cli {

const char* const kDisasmUsage =
    "kestrelix-cli disasm [--listing [--start ADDR]] [--code-list | --binary]\n"
    "    [--model M] [--data DIR] [-o FILE] FILE";

namespace {

// Any address but 0 will do; this one is easy to spot in a listing.
constexpr std::uint32_t kOrgForAddressZero = 256;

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

// The comments of a code list behind the source lines of the instructions
// whose bytes carry them: the first comment's character, then each text.
void appendComments(const MnemonicTable& table, const CodeList& list,
                    std::vector<std::string>& source) {
    std::size_t i = 0;
    for (std::string& line : source) {
        const std::size_t length = 1 + table.operandBytes(table[list.bytes[i]].byteCount);
        const std::size_t end = std::min(list.bytes.size(), i + length);
        std::string comment;
        for (; i < end; ++i) {
            const std::string& text = list.comments[i];
            if (!text.empty()) {
                comment += comment.empty() ? text : text.substr(1);
            }
        }
        if (!comment.empty()) {
            line += '\t' + comment;
        }
    }
}

// The advice on standard error where Intel HEX puts its code: the ORG line
// that assembles the source there. The assembler takes an ORG of 0 for no
// ORG at all, so code at 0 is assembled elsewhere: the disassembled source
// names every address as a number, so its bytes are the same under any ORG.
std::string orgAdvice(const std::string& name, std::uint32_t first) {
    const std::string held = inputName(name) + " holds code from address " + std::to_string(first);
    if (first != 0) {
        return held + "; ORG " + std::to_string(first) + " assembles the source there";
    }
    return held + ", where the assembler places none (it reads an ORG of 0 as no ORG): under ORG " +
           std::to_string(kOrgForAddressZero) +
           " the source assembles to the same bytes; load them at 0 (sbx encode --code 0, "
           "wav encode --address 0)";
}

CodeInputReading readingOf(bool codeList, bool binary) {
    if (codeList && binary) {
        throw UsageError{"--code-list and --binary exclude each other"};
    }
    return codeList ? CodeInputReading::CodeList
                    : (binary ? CodeInputReading::Binary : CodeInputReading::Decide);
}

} // namespace

int runDisasm(std::vector<std::string> args) {
    Arguments arguments(std::move(args));
    const bool listing = arguments.flag("--listing");
    const bool codeList = arguments.flag("--code-list");
    const bool binary = arguments.flag("--binary");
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
    const CodeInputReading reading = readingOf(codeList, binary);
    const std::int64_t start = startText ? readNumberOption("--start", *startText, 0, 65535) : 0;
    Output out(output, operands[0]);

    const MnemonicList list = loadMnemonicList(dataOption, model);
    const std::string& name = operands[0];
    const CodeFile input =
        readCodeFile(name, reading, "there is no code to disassemble",
                     " (a binary file is read as it is with --binary or a name ending in .bin)");
    if (input.kind == CodeInputKind::IntelHex) {
        if (startText) {
            printMessage("kestrelix-cli: " + inputName(name) +
                         " is Intel HEX: the listing takes its addresses from the file; "
                         "--start is ignored");
        }
        if (!listing) {
            printMessage("kestrelix-cli: " + orgAdvice(name, input.segments.front().address));
        }
        out.write(joinLines(disassembleSegments(list.table, input.segments, listing)));
        return kExitOk;
    }
    if (input.kind == CodeInputKind::Image) {
        printMessage("kestrelix-cli: " + inputName(name) +
                     " starts like a Shuttlebox image; its header is disassembled as code "
                     "(sbx decode --disassemble reads it as an image)");
    }
    const bool isList = input.kind == CodeInputKind::CodeList;
    const std::vector<std::string> lines =
        codeListLines(isList ? std::span<const std::uint8_t>(input.list.bytes) : input.binary());
    if (listing) {
        out.write(joinLines(disassembleListing(list.table, lines, start)));
        return kExitOk;
    }
    std::vector<std::string> source = disassembleIntoEditor(list.table, lines, std::nullopt);
    if (isList) {
        appendComments(list.table, input.list, source);
    }
    out.write(joinLines(source));
    return kExitOk;
}

} // namespace kx::cli
