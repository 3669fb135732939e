#include "disasm_command.h"

#include "assembler/code_output.h"
#include "basic/sbx_image.h"
#include "basic_data.h"
#include "cli_support.h"
#include "disasm/disassembler.h"
#include "number_option.h"
#include "text/input_limits.h"
#include "text/lines.h"

#include <span>

namespace kx::cli {

const char* const kDisasmUsage = "kestrelix-cli disasm [--listing [--start ADDR]] [--model M] "
                                 "[--data DIR] [-o FILE] FILE";

namespace {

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
    const std::vector<std::string> lines = codeListOf(
        operands[0], readInput(operands[0], kMaxTextBytes, "a code list of 64 KB holds"));
    const std::vector<std::string> result =
        listing ? disassembleListing(list.table, lines, start)
                : disassembleIntoEditor(list.table, lines, std::nullopt);
    out.write(joinLines(result));
    return kExitOk;
}

} // namespace kx::cli
