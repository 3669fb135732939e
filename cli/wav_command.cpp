/*
 * Turns a program into a cassette recording or into its tape text, and routes the wav and wav tap
 * actions. Both encoders work alike: the options become a request, a reader chosen by input kind
 * fills a tape file with bytes, address and kind, and the tape library encodes it with the
 * request's format. The options must be read first and the program second, because an assembler
 * source may still supply the model and so change the request. The signal options matter for a
 * recording alone. Wrong input is thrown as an exception, while an encoding problem is printed and
 * returned as a failed exit.
 */
#include "wav_command.h"

#include "asm_command.h"
#include "basic/line_number.h"
#include "basic/sbx_image.h"
#include "basic_data.h"
#include "code_input.h"
#include "intel_hex_input.h"
#include "number_option.h"
#include "tape/cassette.h"
#include "tape/tape_format.h"
#include "tape/tape_text.h"
#include "text/cp1252.h"
#include "text/lines.h"
#include "wav_parts.h"

#include <array>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>

namespace kx::cli {

const char* const kWavEncodeUsage =
    "kestrelix-cli wav encode --model M [--name NAME] [--address ADDR] [--rate HZ] [--bits 8|16]\n"
    "    [--lead-in SECONDS] [--invert] [--asm | --basic | --code-list | --binary] [--data DIR]\n"
    "    -o OUT.wav INPUT";
const char* const kWavTapEncodeUsage =
    "kestrelix-cli wav tap encode --model M [--name NAME] [--address ADDR] [--lead-in SECONDS]\n"
    "    [--asm | --basic | --code-list | --binary] [--data DIR] [-o OUT.txt] INPUT";

namespace {

// Every model with a tape format, as the messages list them.
constexpr std::array<std::string_view, 12> kTapeModels = {
    "1245", "1251", "1260", "1350", "1360", "1401", "1402", "1403", "1421", "1450", "1475", "E500",
};

// The longest lead-in asked for; the shortest that lets a machine find the
// tone before the first byte.
constexpr double kMinLeadIn = 0.5;
constexpr double kMaxLeadIn = 60;

// The tape name a file name gives: its base name in capitals, which the
// machines' keyboards type (CLOAD "PROG").
std::string nameOfFile(const std::string& file) {
    // Just the last extension is dropped: "tapes/prog.v2.wav" gives "PROG.V2". An empty file name
    // gives an empty tape name.
    std::string name = std::filesystem::path(file).stem().string();
    for (char& c : name) {
        // The inner cast is needed because std::toupper is undefined for the negative values a
        // plain char may hold.
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return name;
}

// Guess means that no kind flag was given; the machine-code reader then decides from the input. It
// does not lead to assembler source or BASIC text, which need their flags.
enum class InputKind { Guess, Asm, Basic, CodeList, Binary };

// What wav encode and wav tap encode read: the program and how it goes on tape.
struct ProgramRequest {
    TapeModel model;
    // False is possible just with --asm; readAssembly then fills in the model from the source.
    bool modelGiven = false;
    std::optional<std::string> name;
    // Kept as text, because its upper limit depends on the model, which may not be known until the
    // source is assembled.
    std::optional<std::string> address;
    std::optional<std::string> dataOption;
    InputKind kind = InputKind::Guess;
    // Starts from the settings for the model, with --lead-in laid over them.
    tape::FormatOptions format;
};

ProgramRequest takeProgramOptions(Arguments& arguments) {
    ProgramRequest request;
    if (const std::optional<std::string> model = arguments.option("--model")) {
        request.model = tapeModelNamed(*model);
        request.modelGiven = true;
    }
    request.name = arguments.option("--name");
    request.address = arguments.option("--address");
    request.dataOption = arguments.option("--data");
    // Taken out here but applied further down, once the format has been set; done earlier, the
    // assignment of the format would overwrite it.
    const std::optional<std::string> leadIn = arguments.option("--lead-in");
    const std::pair<const char*, InputKind> kinds[] = {{"--asm", InputKind::Asm},
                                                       {"--basic", InputKind::Basic},
                                                       {"--code-list", InputKind::CodeList},
                                                       {"--binary", InputKind::Binary}};
    // Every flag is asked for, even after one has been found, so a second one is noticed and
    // refused.
    for (const auto& [flag, kind] : kinds) {
        if (!arguments.flag(flag)) {
            continue;
        }
        if (request.kind != InputKind::Guess) {
            throw UsageError{"--asm, --basic, --code-list and --binary exclude each other"};
        }
        request.kind = kind;
    }
    // An assembler source may name its model with $PC, so --model can be left out for --asm alone.
    if (!request.modelGiven && request.kind != InputKind::Asm) {
        throw UsageError{"name the model the tape is for with --model"};
    }
    request.format = tape::formatOptionsFor(request.model.id);
    if (leadIn) {
        char* end = nullptr;
        const double seconds = std::strtod(leadIn->c_str(), &end);
        // The number must reach to the end of the text, so "3s" is refused. The finite test is
        // needed for "nan", which strtod accepts and which would pass both range comparisons,
        // since they are false for it.
        if (leadIn->empty() || end != leadIn->c_str() + leadIn->size() || !std::isfinite(seconds) ||
            seconds < kMinLeadIn || seconds > kMaxLeadIn) {
            throw UsageError{"--lead-in '" + shown(*leadIn) +
                             "' is no number of seconds from 0.5 to 60"};
        }
        request.format.leadInSeconds = seconds;
    }
    // Catches an explicit --basic. With no kind flag, what the input holds is not yet known at
    // this point.
    if (request.kind == InputKind::Basic && request.address) {
        throw UsageError{"--address is for machine code; a BASIC program has no load address"};
    }
    return request;
}

std::uint32_t addressValue(const ProgramRequest& request) {
    // Call this just when --address was given, since the option is dereferenced. The PC-E500 takes
    // addresses of 24 bits, up to 16777215; the other families take 16 bits, up to 65535.
    const std::int64_t highest = request.model.family == tape::Family::E500 ? 0xFFFFFF : 0xFFFF;
    return static_cast<std::uint32_t>(readNumberOption("--address", *request.address, 0, highest));
}

// The machine code of an assembler source; its ORG is the load address and
// its $PC the model, unless the options say otherwise.
void readAssembly(const std::string& input, ProgramRequest& request, tape::TapeFile& file) {
    const LanguageTexts language = loadErrorLanguage(std::nullopt, request.dataOption);
    const std::string text = readText(input, "wav encode takes a binary file without --asm", true);
    const std::vector<std::string_view> source = splitLineViews(text);
    Assembler assembler;
    if (!assembler.Assemble(source)) {
        printAssemblerError(*assembler.lastError(), language);
        throw InputError{inputName(input) + " does not assemble; nothing was written"};
    }
    // --model beats $PC; the directive is looked at when the option is missing.
    if (!request.modelGiven) {
        const std::int32_t pc = assembler.PcDirectiveValue();
        // Zero stands for a source without the directive.
        if (pc == 0) {
            throw UsageError{"name the model with --model: " + inputName(input) +
                             " has no $PC directive"};
        }
        const std::string id = std::to_string(pc);
        // Asked before tapeModelNamed, so that the message can say that the number came from the
        // source and not from the command line.
        if (!tape::familyOfModel(id)) {
            throw UsageError{"name the model with --model: the $PC " + id + " of " +
                             inputName(input) + " is no model with a tape format"};
        }
        request.model = tapeModelNamed(id);
        // The format was made before the model was known. Just this setting is carried over,
        // because replacing the whole format would lose the --lead-in already stored in it.
        request.format.upperCaseName = tape::formatOptionsFor(id).upperCaseName;
    }
    const auto& code = assembler.CodeBuffer();
    file.bytes.assign(code.begin(), code.end());
    // --address changes the address put on tape and not the code: the bytes stay as assembled for
    // the source's own ORG.
    file.startAddress = request.address ? addressValue(request) : assembler.StartAddress();
}

// The tape's BASIC bytes of a BASIC text, tokenized for the model as sbx
// encode does.
void readBasic(const std::string& input, const ProgramRequest& request, tape::TapeFile& file) {
    // The tape models include ones (PC-1245, PC-1251, PC-1450) that have no
    // BASIC command table here: their machine code goes on tape, their BASIC
    // cannot be tokenized.
    if (!findModel(request.model.id)) {
        throw InputError{"--basic: the PC-" + std::string(request.model.id) +
                         " has no BASIC command table in Kestrelix, so its BASIC cannot be " +
                         "tokenized; machine code for it goes on tape without --basic"};
    }
    const ModelProfile& model = modelNamed(request.model.id);
    const CommandTables tables = loadCommandTables(request.dataOption, model);
    const std::vector<std::string> lines =
        splitLines(readText(input, "wav encode takes a binary file without --basic", true));
    // The same test as in sbx encode, but here a failure is thrown, because the caller expects a
    // filled tape file and not an exit code.
    if (lines.empty() || !startsWithLineNumber(lines.front())) {
        throw InputError{inputName(input) + ": the first line has no line number; a BASIC " +
                         "program begins with a line number"};
    }
    const BasicImage image = writeBasicImage(model, tables, lines);
    if (image.error) {
        printLineStoreError(input, *image.error);
        throw InputError{inputName(input) + " cannot be tokenized; nothing was written"};
    }
    printLineOrderNotes(input, image.order);
    // The text goes through an image first, and the tape bytes are then taken from that image. An
    // empty result means that there is no program to record.
    const std::optional<std::string> bytes = tape::basicBytesFromImage(image.bytes);
    if (!bytes || bytes->empty()) {
        throw InputError{inputName(input) + " holds no program line"};
    }
    // The machine-code paths leave kind at its default, so it has to be set on each path that
    // yields BASIC.
    file.kind = tape::TapeFile::Kind::Basic;
    file.bytes = *bytes;
}

// A Shuttlebox image: its machine code with the address of its header, or
// its BASIC program when it is of the model the tape is for.
void readImage(const std::string& input, const std::string& bytes, const ProgramRequest& request,
               tape::TapeFile& file) {
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
    // The caller comes here for input recognized as an image, so the header is expected to be
    // readable; value() would throw if it were not.
    const ImageHeader header =
        readImageHeader(std::span<const std::uint8_t>(data, bytes.size())).value();
    if (header.machineCode()) {
        // The header itself does not go on tape; the code begins right behind it.
        file.bytes = bytes.substr(kImageHeaderSize);
        file.startAddress = request.address ? addressValue(request) : header.startAddress();
        return;
    }
    const ModelProfile* model = header.model();
    // The models must agree because the keywords are already stored as one model's codes. An image
    // whose header names no known model gets past this test.
    if (model && model->id != request.model.id) {
        throw InputError{inputName(input) + " is a BASIC image of the " + model->caption() +
                         ": its keywords are not those of the PC-" + request.model.id};
    }
    const std::optional<std::string> basic = tape::basicBytesFromImage(bytes);
    if (!basic || basic->empty()) {
        throw InputError{inputName(input) + " is a BASIC image whose lines do not follow " +
                         "one another; it cannot go on tape"};
    }
    file.kind = tape::TapeFile::Kind::Basic;
    file.bytes = *basic;
}

// Machine code as bytes, as a decimal code list or as Intel HEX, or a
// Shuttlebox image.
void readMachineCode(const std::string& input, const ProgramRequest& request,
                     tape::TapeFile& file) {
    // --code-list and --binary fix how the file is read; with neither, readCodeFile decides. The
    // long hint about other flags is added just in that case, since otherwise the user has already
    // chosen.
    const CodeInputReading reading = request.kind == InputKind::CodeList
                                         ? CodeInputReading::CodeList
                                     : request.kind == InputKind::Binary ? CodeInputReading::Binary
                                                                         : CodeInputReading::Decide;
    const CodeFile code =
        readCodeFile(input, reading, "there is nothing to write",
                     request.kind == InputKind::Guess
                         ? " (--asm reads assembler source, --basic a BASIC program, --binary "
                           "or a name ending in .bin takes the bytes as they are)"
                         : "");
    switch (code.kind) {
    case CodeInputKind::Image:
        // An image and Intel HEX bring their own load address, so these two cases return before
        // --address is demanded below.
        readImage(input, code.bytes, request, file);
        return;
    case CodeInputKind::IntelHex: {
        // Intel HEX carries its own load address; --address moves it.
        const IntelHexCode hex = intelHexCode(input, code.segments);
        file.startAddress = request.address ? addressValue(request) : hex.start;
        file.bytes.assign(hex.bytes.begin(), hex.bytes.end());
        return;
    }
    case CodeInputKind::CodeList:
        // Code lists and plain bytes carry no address, so they leave the switch and share the
        // check that follows it.
        file.bytes.assign(code.list.bytes.begin(), code.list.bytes.end());
        break;
    case CodeInputKind::Binary:
        file.bytes = code.bytes;
        break;
    }
    if (!request.address) {
        throw UsageError{"machine code needs the address it loads to: give --address ADDR"};
    }
    file.startAddress = addressValue(request);
}

// The file to put on tape, named after `nameSource` unless --name says.
tape::TapeFile readProgram(const std::string& input, ProgramRequest& request,
                           const std::string& nameSource) {
    tape::TapeFile file;
    switch (request.kind) {
    case InputKind::Asm:
        readAssembly(input, request, file);
        break;
    case InputKind::Basic:
        readBasic(input, request, file);
        break;
    default:
        readMachineCode(input, request, file);
        break;
    }
    // Set after the reader has run, because readAssembly may have filled in the model just now.
    file.family = request.model.family;
    // The command line's text is UTF-8; the tape counts and carries
    // characters of the program's own code page, one byte each.
    file.name = utf8ToCp1252(request.name ? *request.name
                                          : nameOfFile(nameSource == "-" ? "" : nameSource))
                    .bytes;
    return file;
}

void printWarnings(const std::string& input, const std::vector<std::string>& warnings) {
    for (const std::string& warning : warnings) {
        printMessage("kestrelix-cli: warning: " + inputName(input) + ": " + warning);
    }
}

std::string onlyOperand(Arguments& arguments, std::string_view what) {
    // Call this after the options have been taken, so that just the operands are left to count.
    const std::vector<std::string> operands = arguments.operands();
    if (operands.size() != 1) {
        throw UsageError{operands.empty() ? "no " + std::string(what) + " given"
                                          : "more than one " + std::string(what) + " given"};
    }
    return operands.front();
}

int encodeWav(std::vector<std::string> args) {
    Arguments arguments(std::move(args));
    ProgramRequest request = takeProgramOptions(arguments);
    const tape::SignalOptions signal = takeSignalOptions(arguments);
    const std::optional<std::string> output = arguments.option("--output", "-o");
    const std::string input = onlyOperand(arguments, "program file");
    // -o may be left out for tape text but not here, where the result is binary.
    if (!output) {
        throw UsageError{"the recording is binary: name the WAV file to write with -o"};
    }
    Output out(output, input);
    // The tape is named after the output file: prog.asm with -o game.wav gets the name GAME. With
    // "-" as output the input's name is used. The call must come before the encoding, as it may
    // complete request.format.
    const tape::TapeFile file = readProgram(input, request, *output == "-" ? input : *output);
    const tape::CassetteWrite written = tape::cassetteWav(file, request.format, signal);
    // Printed before the problem is looked at, so warnings are seen even when the encoding failed.
    printWarnings(input, written.warnings);
    if (!written.problem.empty()) {
        printMessage("kestrelix-cli: " + inputName(input) + ": " + written.problem);
        return kExitFailed;
    }
    out.write(written.wav);
    return kExitOk;
}

int encodeTap(std::vector<std::string> args) {
    Arguments arguments(std::move(args));
    ProgramRequest request = takeProgramOptions(arguments);
    const std::optional<std::string> output = arguments.option("--output", "-o");
    const std::string input = onlyOperand(arguments, "program file");
    Output out(output, input);
    const tape::TapeFile file =
        readProgram(input, request, output && *output != "-" ? *output : input);
    const tape::EncodedTape encoded = tape::encodeTapeFile(file, request.format);
    printWarnings(input, encoded.warnings);
    // An empty stream marks the failure here, and problem then holds the reason.
    if (!encoded.stream) {
        printMessage("kestrelix-cli: " + inputName(input) + ": " + encoded.problem);
        return kExitFailed;
    }
    out.write(tape::writeTapeText(*encoded.stream));
    return kExitOk;
}

int runTap(std::vector<std::string> args) {
    if (args.empty()) {
        throw UsageError{"say encode, decode or wav"};
    }
    // Copied because the erase below destroys the element; the chosen action receives just the
    // arguments after its own word.
    const std::string action = args.front();
    args.erase(args.begin());
    if (action == "encode") {
        return encodeTap(std::move(args));
    }
    if (action == "decode") {
        return decodeTap(std::move(args));
    }
    if (action == "wav") {
        return tapToWav(std::move(args));
    }
    throw UsageError{"unknown wav tap action '" + shown(action) + "' (encode, decode or wav)"};
}

} // namespace

TapeModel tapeModelNamed(std::string_view text) {
    std::string id(text);
    // Needs more than the three characters of the prefix, so a bare "PC-" is not cut down to
    // nothing and still appears in full in the error. Mixed case such as "Pc-" is not stripped.
    if (id.size() > 3 && (id.starts_with("PC-") || id.starts_with("pc-"))) {
        id.erase(0, 3);
    }
    // Comes after the prefix is gone, so "pc-e500" becomes "e500" and then "E500", the spelling
    // used in the model list.
    if (id == "e500") {
        id = "E500";
    }
    // familyOfModel decides what is accepted. kTapeModels serves the error text, so a model added
    // to one has to be added to the other.
    if (const std::optional<tape::Family> family = tape::familyOfModel(id)) {
        return {id, *family};
    }
    std::string valid;
    for (const std::string_view model : kTapeModels) {
        valid += (valid.empty() ? "" : ", ") + std::string(model);
    }
    throw UsageError{"no tape format for the model '" + shown(text) + "' (" + valid + ")"};
}

std::string familyText(tape::Family family) {
    switch (family) {
    case tape::Family::Old:
        return "old (PC-1245, 1251)";
    case tape::Family::New:
        return "new (PC-1260, 1350, 1401, 1402, 1403, 1421, 1450)";
    case tape::Family::Extended:
        return "extended (PC-1360, 1475)";
    case tape::Family::E500:
        return "PC-E500";
    }
    // Reached just for a value outside the enumeration. Leaving out a default case lets compilers
    // warn when a new family has no text here.
    return {};
}

tape::SignalOptions takeSignalOptions(Arguments& arguments) {
    // Options that are not given leave the defaults of the signal type in place.
    tape::SignalOptions signal;
    if (const std::optional<std::string> rate = arguments.option("--rate")) {
        signal.sampleRate = static_cast<int>(
            readNumberOption("--rate", *rate, tape::kMinSignalRate, tape::kMaxSignalRate));
    }
    if (const std::optional<std::string> bits = arguments.option("--bits")) {
        // Compared as text, so "08" or "16.0" is refused as well.
        if (*bits != "8" && *bits != "16") {
            throw UsageError{"--bits '" + shown(*bits) + "': a recording has 8 or 16 bits"};
        }
        signal.bitsPerSample = *bits == "8" ? 8 : 16;
    }
    signal.invert = arguments.flag("--invert");
    return signal;
}

int runWav(std::vector<std::string> args) {
    // Tested before front(), which must not be called on an empty list.
    if (args.empty()) {
        throw UsageError{"say encode, decode or tap"};
    }
    const std::string action = args.front();
    args.erase(args.begin());
    if (action == "encode") {
        return encodeWav(std::move(args));
    }
    if (action == "decode") {
        return decodeWav(std::move(args));
    }
    if (action == "tap") {
        return runTap(std::move(args));
    }
    throw UsageError{"unknown wav action '" + shown(action) + "' (encode, decode or tap)"};
}

} // namespace kx::cli
