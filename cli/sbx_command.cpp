/*
 * Turns BASIC text or machine code into an image file, and an image back into text. Encoding
 * chooses its path by --code first, then by whether the text is Intel HEX, and otherwise takes it
 * for BASIC; the machine-code paths meet in one function that checks the size and writes. Decoding
 * first settles header, model and body in a view, where a header found in the file outweighs the
 * options, and then decodes the body and disassembles it if asked. The view borrows the bytes of
 * the file, so they have to outlive it.
 */
#include "sbx_command.h"

#include "basic/line_number.h"
#include "basic/sbx_image.h"
#include "basic_data.h"
#include "cli_support.h"
#include "code_input.h"
#include "disasm/disassembler.h"
#include "intel_hex_input.h"
#include "number_option.h"
#include "text/input_limits.h"
#include "text/lines.h"

#include <cstdio>
#include <span>

namespace kx::cli {

const char* const kSbxEncodeUsage =
    "kestrelix-cli sbx encode [--model M] [--data DIR] -o FILE.sbx FILE.bas";
const char* const kSbxEncodeCodeUsage =
    "kestrelix-cli sbx encode [--code ADDR] [--model M] -o FILE.sbx FILE.hex|CODE";
const char* const kSbxDecodeUsage =
    "kestrelix-cli sbx decode [--basic M | --code ADDR [--model M]] [--disassemble] "
    "[--data DIR] [-o FILE] FILE.sbx";

namespace {

// A machine-code image of code at `start` (from --code, or Intel HEX's own).
int encodeCode(const std::string& name, std::vector<std::uint8_t> code, std::uint16_t start,
               const ModelProfile& model, Output& out) {
    // The machine-code inputs all end here, so the checks for empty and oversized code are made
    // once. The sum below is taken in size_t: 1000 bytes from 65000 give 66000 and are refused
    // instead of wrapping.
    if (code.empty()) {
        throw InputError{inputName(name) + " holds no code: there is nothing to put in an image"};
    }
    // The header holds the length in 16 bits, and the code must fit below
    // the top of the 64 KB memory.
    if (code.size() > 0xFFFF || std::size_t{start} + code.size() > kIntelHexAddressLimit) {
        throw InputError{inputName(name) + ": " + std::to_string(code.size()) +
                         " bytes from address " + std::to_string(start) +
                         " run past address 65535, the top of a pocket computer's memory"};
    }
    // Reached after both refusals, so nothing is written for code that does not fit.
    out.write(writeCodeImage(model, start, code));
    return kExitOk;
}

// Intel HEX loads at its first address; a --code that says otherwise is
// ignored, and said so.
int encodeIntelHex(const std::string& name, const std::vector<HexSegment>& segments,
                   const std::optional<std::uint16_t>& address, const ModelProfile& model,
                   Output& out) {
    // The segments become one run of bytes with one start address. Not const, because the bytes
    // are moved out below.
    IntelHexCode hex = intelHexCode(name, segments);
    const auto start = static_cast<std::uint16_t>(hex.start);
    // A --code that agrees with the file passes in silence; one that differs costs a message but
    // not the exit code. Without --code there is nothing to compare.
    if (address && *address != start) {
        printMessage("kestrelix-cli: " + inputName(name) + " is Intel HEX and loads at " +
                     std::to_string(start) + "; --code is ignored");
    }
    return encodeCode(name, std::move(hex.bytes), start, model, out);
}

// A binary file, a decimal code list or Intel HEX as the machine code of an
// image; the first two load at --code ADDR.
int encodeCodeFile(const std::string& name, std::uint16_t address, const ModelProfile& model,
                   Output& out) {
    CodeFile input =
        readCodeFile(name, CodeInputReading::Decide, "there is nothing to put in an image",
                     " (a binary file is read as it is when its name ends in .bin)");
    switch (input.kind) {
    case CodeInputKind::IntelHex:
        // The address goes along just to be compared with the file's own.
        return encodeIntelHex(name, input.segments, address, model, out);
    case CodeInputKind::CodeList:
        return encodeCode(name, std::move(input.list.bytes), address, model, out);
    case CodeInputKind::Binary:
    case CodeInputKind::Image:
        break;
    }
    // An image given with --code takes the same way as a binary file: what binary() returns
    // becomes the code, loaded at the address from the command line.
    const std::span<const std::uint8_t> bytes = input.binary();
    return encodeCode(name, std::vector<std::uint8_t>(bytes.begin(), bytes.end()), address, model,
                      out);
}

int encode(std::vector<std::string> args) {
    Arguments arguments(std::move(args));
    const ModelProfile& model =
        modelNamed(arguments.option("--model").value_or(std::string(kDefaultModel)));
    const std::optional<std::string> dataOption = arguments.option("--data");
    const std::optional<std::string> output = arguments.option("--output", "-o");
    const std::optional<std::string> codeText = arguments.option("--code");
    const std::vector<std::string> operands = arguments.operands();
    if (operands.size() != 1) {
        throw UsageError{operands.empty() ? "no BASIC or code file given"
                                          : "more than one input file given"};
    }
    // Tested before the output is set up or the input read, so a forgotten -o fails at once.
    if (!output) {
        throw UsageError{"the image is binary: name the file to write with -o"};
    }
    // Kept optional because 0 is a valid load address; whether it is set, not its value, chooses
    // the path below.
    std::optional<std::uint16_t> address;
    if (codeText) {
        address = static_cast<std::uint16_t>(readNumberOption("--code", *codeText, 0, 65535));
    }
    const std::string& name = operands[0];
    // Set up before the input is read, and passed down so that each path writes through the same
    // object.
    Output out(output, name);
    if (address) {
        return encodeCodeFile(name, *address, model, out);
    }
    const std::string text = readText(name, "sbx decode makes text of an image", true);
    // Intel HEX says itself that it holds machine code, and where it loads.
    if (isIntelHex(text)) {
        return encodeIntelHex(name, intelHexSegments(name, text), std::nullopt, model, out);
    }
    // Loaded after the Intel HEX test, since machine code needs no command tables.
    const CommandTables tables = loadCommandTables(dataOption, model);
    const std::vector<std::string> lines = splitLines(text);

    // The program stores a text as a BASIC image only when it starts with a
    // numbered line; anything else would become an image of nonsense.
    if (lines.empty() || !startsWithLineNumber(lines.front())) {
        // No lines at all, or a first line of nothing but blanks, is called empty; any other first
        // line lacks its number. The message is already printed, so the failure goes back as an
        // exit code and not as an exception.
        printMessage(inputName(name) + ": " +
                     (lines.empty() || lines.front().find_first_not_of(' ') == std::string::npos
                          ? "the first line is empty"
                          : "the first line has no line number") +
                     "; a BASIC program begins with a line number");
        return kExitFailed;
    }
    const BasicImage image = writeBasicImage(model, tables, lines);
    // On an error the function leaves before out.write, so no partly built image is written.
    if (image.error) {
        printLineStoreError(name, *image.error);
        return kExitFailed;
    }
    // These notes do not stop the work: the image is still written and the command succeeds.
    printLineOrderNotes(name, image.order);
    out.write(image.bytes);
    return kExitOk;
}

// What the file is read as: its own header, or the one its options describe.
struct ImageView {
    // A copy of the file's header, or one made up from --basic or --code.
    ImageHeader header;
    bool hasHeader = false;
    // Not owned; viewImage sets it on each path that returns, so decode dereferences it without a
    // test.
    const ModelProfile* model = nullptr;
    // Points into the caller's bytes: behind the header when there is one, else the whole file.
    std::span<const std::uint8_t> body;
};

ImageView viewImage(const std::string& name, std::span<const std::uint8_t> file,
                    const std::optional<std::string>& basic,
                    const std::optional<std::uint16_t>& code,
                    const std::optional<std::string>& modelOption) {
    ImageView view;
    if (const std::optional<ImageHeader> header = readImageHeader(file)) {
        view.header = *header;
        view.hasHeader = true;
        view.body = file.subspan(kImageHeaderSize);
        // Null when the header names a model that is not known; the fallback below then fills it
        // in.
        view.model = header->model();
        if (code) {
            printMessage("kestrelix-cli: " + inputName(name) +
                         " has an image header; --code is ignored");
        }
        // The fallback order is --basic, then --model, then the default model. When the header
        // does name a known model, --model has no effect on the view.
        if (!view.model) {
            view.model =
                &modelNamed(basic ? *basic : modelOption.value_or(std::string(kDefaultModel)));
            // Eight characters are enough: "0x", two digits and the end mark take five.
            char byte[8];
            std::snprintf(byte, sizeof byte, "0x%02X", header->bytes[1]);
            printMessage("kestrelix-cli: " + inputName(name) + " names no known model (byte " +
                         byte + "); read for the " + view.model->caption());
        } else if (basic && *basic != view.model->id) {
            // The result is dropped; the call is there to check the name, so a mistyped model is
            // not merely reported as ignored.
            modelNamed(*basic);
            printMessage("kestrelix-cli: " + inputName(name) + " is an image of the " +
                         view.model->caption() + "; --basic " + shown(*basic) + " is ignored");
        }
        return view;
    }
    // Without a header the options must say what the bytes are. decode has already refused --basic
    // together with --code, so the order of these tests hides no conflict.
    view.body = file;
    if (basic) {
        view.header = headerlessBasicHeader();
        view.model = &modelNamed(*basic);
    } else if (code) {
        view.header = headerlessCodeHeader(*code);
        view.model = &modelNamed(modelOption.value_or(std::string(kDefaultModel)));
    } else {
        throw UsageError{inputName(name) +
                         " has no image header: say what it holds with --basic MODEL (a BASIC "
                         "program of that model) or --code ADDR (machine code loaded at ADDR)"};
    }
    return view;
}

// The decimal lines as source, under an ORG line with the load address.
std::string disassembled(const MnemonicList& list, const std::string& codeList,
                         std::uint16_t start) {
    // The ORG line is put in front after disassembling, so it is not itself read as code. A start
    // of 32768 gives "ORG", a tab and "32768" as the first line.
    std::vector<std::string> lines =
        disassembleIntoEditor(list.table, splitLines(codeList), std::nullopt);
    lines.insert(lines.begin(), "ORG\t" + std::to_string(start));
    return joinLines(lines);
}

int decode(std::vector<std::string> args) {
    Arguments arguments(std::move(args));
    const std::optional<std::string> basic = arguments.option("--basic");
    const std::optional<std::string> codeText = arguments.option("--code");
    const std::optional<std::string> modelOption = arguments.option("--model");
    const bool disassemble = arguments.flag("--disassemble");
    const std::optional<std::string> dataOption = arguments.option("--data");
    const std::optional<std::string> output = arguments.option("--output", "-o");
    const std::vector<std::string> operands = arguments.operands();
    if (operands.size() != 1) {
        throw UsageError{operands.empty() ? "no image file given"
                                          : "more than one image file given"};
    }
    if (basic && codeText) {
        throw UsageError{"--basic and --code exclude each other"};
    }
    if (basic && modelOption) {
        throw UsageError{"--basic names the model already; --model goes with --code"};
    }
    // Checked here for its name alone, so a wrong model is refused even if the file's header makes
    // the option needless.
    if (modelOption) {
        modelNamed(*modelOption);
    }
    std::optional<std::uint16_t> code;
    if (codeText) {
        code = static_cast<std::uint16_t>(readNumberOption("--code", *codeText, 0, 65535));
    }
    const std::string& name = operands[0];
    Output out(output, name);

    const std::string bytes =
        readInput(name, kMaxImageBytes, "an image of a pocket computer's 64 KB holds");
    if (bytes.empty()) {
        throw InputError{inputName(name) + " is empty: it holds no image"};
    }
    // view.body points into bytes, so that string must stay alive and unchanged until the image is
    // decoded.
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
    const ImageView view = viewImage(name, std::span<const std::uint8_t>(data, bytes.size()), basic,
                                     code, modelOption);
    const bool machineCode = view.header.machineCode();
    // This has to wait until the file is read, because a header may say something other than the
    // options do.
    if (disassemble && !machineCode) {
        throw UsageError{"--disassemble reads machine code; " + inputName(name) +
                         " holds a BASIC program"};
    }
    // Machine code needs no command table; BASIC cannot be read without one.
    const CommandTables tables =
        machineCode ? CommandTables{} : loadCommandTables(dataOption, *view.model);
    // Filled just for --disassemble; further down, whether it is set decides if the decoded text
    // is turned into source.
    std::optional<MnemonicList> list;
    if (disassemble) {
        list = loadMnemonicList(dataOption, *view.model);
    }
    const DecodedImage decoded =
        decodeImageChecked(view.header, view.hasHeader, *view.model, tables, view.body);
    // What a cut image holds is still worth having; the user must know it is cut.
    if (decoded.endedEarly) {
        printMessage("kestrelix-cli: warning: " + inputName(name) + " ends early (after byte " +
                     std::to_string(decoded.endOffset) + "); decoded what is there");
    }
    std::string text = decoded.text;
    if (list) {
        // For machine code the decoded text is a list of decimal numbers, which serves as the
        // disassembler's input.
        text = disassembled(*list, text, view.header.startAddress());
    }
    out.write(text);
    return kExitOk;
}

} // namespace

int runSbx(std::vector<std::string> args) {
    if (args.empty()) {
        throw UsageError{"say encode or decode"};
    }
    // Copied, not referenced, because the erase on the next line destroys the first element.
    const std::string action = args.front();
    args.erase(args.begin());
    if (action == "encode") {
        return encode(std::move(args));
    }
    if (action == "decode") {
        return decode(std::move(args));
    }
    throw UsageError{"unknown sbx action '" + shown(action) + "' (encode or decode)"};
}

} // namespace kx::cli
