#include "disasm_command.h"

#include "assembler/code_output.h"
#include "basic/sbx_image.h"
#include "basic_data.h"
#include "cli_support.h"
#include "disasm/disassembler.h"
#include "text/lines.h"

#include <cstdio>
#include <span>

namespace kx::cli {

const char* const kDisasmUsage = "kestrelix-cli disasm [--listing [--start ADDR]] [--model M] "
                                 "[--data DIR] [-o FILE] FILE";

namespace {

// The code list a file holds: a decimal list as it stands, or one line per
// byte of a binary file.
std::vector<std::string> codeListOf(const std::string& name, const std::string& bytes) {
    if (!looksBinary(bytes)) {
        return splitLines(bytes);
    }
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
    const std::span<const std::uint8_t> code(data, bytes.size());
    if (readImageHeader(code)) {
        std::fprintf(stderr,
                     "kestrelix-cli: %s starts like a Shuttlebox image; its header is disassembled "
                     "as code (sbx decode --disassemble reads it as an image)\n",
                     name.c_str());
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
    std::int64_t start = 0;
    if (startText) {
        const std::optional<std::int64_t> parsed = parseDisassemblyStart(*startText);
        if (!parsed) {
            throw UsageError{"start address '" + *startText +
                             "' has no digits (decimal, or hexadecimal after & or H)"};
        }
        start = *parsed;
    }

    const MnemonicList list = loadMnemonicList(dataOption, model);
    const std::vector<std::string> lines = codeListOf(operands[0], readInput(operands[0]));
    const std::vector<std::string> result =
        listing ? disassembleListing(list.table, lines, start)
                : disassembleIntoEditor(list.table, lines, std::nullopt);
    writeOutput(output, joinLines(result));
    return kExitOk;
}

} // namespace kx::cli
