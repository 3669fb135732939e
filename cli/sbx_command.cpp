#include "sbx_command.h"

#include "basic/sbx_image.h"
#include "basic_data.h"
#include "cli_support.h"
#include "disasm/disassembler.h"
#include "text/lines.h"
#include "text/number_literal.h"

#include <cstdio>
#include <span>

namespace kx::cli {

const char* const kSbxEncodeUsage =
    "kestrelix-cli sbx encode [--model M] [--data DIR] -o FILE.sbx FILE.bas";
const char* const kSbxDecodeUsage =
    "kestrelix-cli sbx decode [--basic M | --code ADDR [--model M]] [--disassemble] "
    "[--data DIR] [-o FILE] FILE.sbx";
const char* const kSbxUsage =
    "kestrelix-cli sbx encode [--model M] [--data DIR] -o FILE.sbx FILE.bas\n"
    "       kestrelix-cli sbx decode [--basic M | --code ADDR [--model M]] [--disassemble] "
    "[--data DIR] [-o FILE] FILE.sbx";

namespace {

int encode(std::vector<std::string> args) {
    Arguments arguments(std::move(args));
    const ModelProfile& model =
        modelNamed(arguments.option("--model").value_or(std::string(kDefaultModel)));
    const std::optional<std::string> dataOption = arguments.option("--data");
    const std::optional<std::string> output = arguments.option("--output", "-o");
    const std::vector<std::string> operands = arguments.operands();
    if (operands.size() != 1) {
        throw UsageError{operands.empty() ? "no BASIC file given"
                                          : "more than one BASIC file given"};
    }
    if (!output) {
        throw UsageError{"the image is binary: name the file to write with -o"};
    }
    const CommandTables tables = loadCommandTables(dataOption, model);
    const std::string& name = operands[0];
    const std::vector<std::string> lines = splitLines(readInput(name));

    // The program stores a text as a BASIC image only when it starts with a
    // numbered line; anything else would become an image of nonsense.
    if (lines.empty() || lines.front().empty() || lines.front()[0] < '0' ||
        lines.front()[0] > '9') {
        std::fprintf(stderr, "%s: %s; a BASIC program begins with a line number\n", name.c_str(),
                     lines.empty() || lines.front().empty() ? "the first line is empty"
                                                            : "the first line has no line number");
        return kExitFailed;
    }
    const BasicImage image = writeBasicImage(model, tables, lines);
    if (image.error) {
        printLineStoreError(name, *image.error);
        return kExitFailed;
    }
    writeOutput(output, image.bytes);
    return kExitOk;
}

std::uint16_t loadAddress(const std::string& text) {
    const std::int32_t value = ParseNumber(text);
    if (value < 0 || value > 65535) {
        throw UsageError{"--code needs the load address, a whole number from 0 to 65535, not '" +
                         text + "'"};
    }
    return static_cast<std::uint16_t>(value);
}

// What the file is read as: its own header, or the one its options describe.
struct ImageView {
    ImageHeader header;
    bool hasHeader = false;
    const ModelProfile* model = nullptr;
    std::span<const std::uint8_t> body;
};

ImageView viewImage(const std::string& name, std::span<const std::uint8_t> file,
                    const std::optional<std::string>& basic, const std::optional<std::string>& code,
                    const std::optional<std::string>& modelOption) {
    ImageView view;
    if (const std::optional<ImageHeader> header = readImageHeader(file)) {
        view.header = *header;
        view.hasHeader = true;
        view.body = file.subspan(kImageHeaderSize);
        view.model = header->model();
        if (code) {
            std::fprintf(stderr, "kestrelix-cli: %s has an image header; --code is ignored\n",
                         name.c_str());
        }
        if (!view.model) {
            view.model =
                &modelNamed(basic ? *basic : modelOption.value_or(std::string(kDefaultModel)));
            std::fprintf(stderr,
                         "kestrelix-cli: %s names no known model (byte 0x%02X); read for the %s\n",
                         name.c_str(), header->bytes[1], view.model->caption().c_str());
        } else if (basic && *basic != view.model->id) {
            modelNamed(*basic);
            std::fprintf(stderr, "kestrelix-cli: %s is an image of the %s; --basic %s is ignored\n",
                         name.c_str(), view.model->caption().c_str(), basic->c_str());
        }
        return view;
    }
    view.body = file;
    if (basic) {
        view.header = headerlessBasicHeader();
        view.model = &modelNamed(*basic);
    } else if (code) {
        view.header = headerlessCodeHeader(loadAddress(*code));
        view.model = &modelNamed(modelOption.value_or(std::string(kDefaultModel)));
    } else {
        throw UsageError{name +
                         " has no image header: say what it holds with --basic MODEL (a BASIC "
                         "program of that model) or --code ADDR (machine code loaded at ADDR)"};
    }
    return view;
}

// The decimal lines as source, under an ORG line with the load address.
std::string disassembled(const MnemonicList& list, const std::string& codeList,
                         std::uint16_t start) {
    std::vector<std::string> lines =
        disassembleIntoEditor(list.table, splitLines(codeList), std::nullopt);
    lines.insert(lines.begin(), "ORG\t" + std::to_string(start));
    return joinLines(lines);
}

int decode(std::vector<std::string> args) {
    Arguments arguments(std::move(args));
    const std::optional<std::string> basic = arguments.option("--basic");
    const std::optional<std::string> code = arguments.option("--code");
    const std::optional<std::string> modelOption = arguments.option("--model");
    const bool disassemble = arguments.flag("--disassemble");
    const std::optional<std::string> dataOption = arguments.option("--data");
    const std::optional<std::string> output = arguments.option("--output", "-o");
    const std::vector<std::string> operands = arguments.operands();
    if (operands.size() != 1) {
        throw UsageError{operands.empty() ? "no image file given"
                                          : "more than one image file given"};
    }
    if (basic && code) {
        throw UsageError{"--basic and --code exclude each other"};
    }
    if (basic && modelOption) {
        throw UsageError{"--basic names the model already; --model goes with --code"};
    }
    if (modelOption) {
        modelNamed(*modelOption);
    }

    const std::string& name = operands[0];
    const std::string bytes = readInput(name);
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
    const ImageView view = viewImage(name, std::span<const std::uint8_t>(data, bytes.size()), basic,
                                     code, modelOption);
    const bool machineCode = view.header.machineCode();
    if (disassemble && !machineCode) {
        throw UsageError{"--disassemble reads machine code; " + name + " holds a BASIC program"};
    }
    // Machine code needs no command table; BASIC cannot be read without one.
    const CommandTables tables =
        machineCode ? CommandTables{} : loadCommandTables(dataOption, *view.model);
    std::optional<MnemonicList> list;
    if (disassemble) {
        list = loadMnemonicList(dataOption, *view.model);
    }
    std::string text = decodeImage(view.header, view.hasHeader, *view.model, tables, view.body);
    if (list) {
        text = disassembled(*list, text, view.header.startAddress());
    }
    writeOutput(output, text);
    return kExitOk;
}

} // namespace

int runSbx(std::vector<std::string> args) {
    if (args.empty()) {
        throw UsageError{"say encode or decode"};
    }
    const std::string action = args.front();
    args.erase(args.begin());
    if (action == "encode") {
        return encode(std::move(args));
    }
    if (action == "decode") {
        return decode(std::move(args));
    }
    throw UsageError{"unknown sbx action '" + action + "' (encode or decode)"};
}

} // namespace kx::cli
