// The reading side of the cassette commands: a recording or a tap text back
// to the program, and a tap text to a recording.

#include "assembler/code_output.h"
#include "basic/sbx_image.h"
#include "basic_data.h"
#include "tape/cassette.h"
#include "tape/tape_format.h"
#include "tape/tape_text.h"
#include "text/input_limits.h"
#include "text/lines.h"
#include "wav_command.h"
#include "wav_parts.h"

#include <cstdio>

namespace kx::cli {

// A const object at namespace scope has internal linkage by default. The extern declarations in
// wav_command.h give these three strings external linkage, so that header has to stay included
// above them.
const char* const kWavDecodeUsage =
    "kestrelix-cli wav decode [--model M] [--text] [--data DIR] [-o OUT] IN.wav";
const char* const kWavTapDecodeUsage = "kestrelix-cli wav tap decode [--family old|new|extended] "
                                       "[--model M] [--text] [--data DIR] [-o OUT] IN.txt";
const char* const kWavTapWavUsage =
    "kestrelix-cli wav tap wav [--family old|new|extended] [--rate HZ] [--bits 8|16] "
    "[--invert] -o OUT.wav IN.txt";

namespace {

// In seconds, the unit of tape::signalSeconds. The limit is inclusive: tapToWav accepts a signal
// of exactly 3600 s.
constexpr double kLongestSignal = 3600;

// What the reading commands are asked for.
struct DecodeRequest {
    // Empty when --model is not given. readCassette then gets no family to go by, and a BASIC
    // program cannot be written as text.
    std::optional<TapeModel> model;
    bool text = false;
    std::optional<std::string> dataOption;
    // Absent and "-" are different cases. With --text both mean standard output; without it,
    // absent means that only the report is printed and no program bytes are written.
    std::optional<std::string> output;
    std::string input;
};

// Zero-padded to five digits for the E500 and four otherwise, so 16400 gives 0x04010 or 0x4010.
// The widths are minimums: a larger address prints in full, and even eight digits with prefix and
// terminator take 11 of the 16 characters.
std::string hexAddress(std::uint32_t address, bool e500) {
    char text[16];
    std::snprintf(text, sizeof text, e500 ? "0x%05X" : "0x%04X", static_cast<unsigned>(address));
    return text;
}

// "the extended family (PC-1360, 1475)".
std::string familyPhrase(tape::Family family) {
    const std::string text = familyText(family);
    // The word "family" goes in before the bracketed model list. The suffix starts at the found
    // position, so it brings its own leading space; a text without a list is used whole.
    const std::size_t models = text.find(" (");
    return models == std::string::npos
               ? "the " + text + " family"
               : "the " + text.substr(0, models) + " family" + text.substr(models);
}

// The lines that say what the tape holds.
std::string foundReport(const tape::TapeFile& file, std::size_t moreFiles, bool familyKnown) {
    const bool code = file.kind == tape::TapeFile::Kind::MachineCode;
    std::string report = std::string("type: ") + (code ? "machine code" : "BASIC program") + "\n";
    report += "name: " + shown(file.name) + "\n";
    if (code) {
        report += "start address: " + std::to_string(file.startAddress) + " (" +
                  hexAddress(file.startAddress, file.family == tape::Family::E500) + ")\n";
        if (file.entryAddress) {
            report += "entry address: " + std::to_string(*file.entryAddress) + " (" +
                      hexAddress(*file.entryAddress, true) + ")\n";
        }
    }
    report += "length: " + std::to_string(file.bytes.size()) + " bytes\n";
    // Machine code of the new and the extended family looks the same on tape.
    report += "family: " +
              (code && file.family == tape::Family::New && !familyKnown
                   ? std::string("new or extended (the tape does not tell them "
                                 "apart for machine code)")
                   : familyText(file.family)) +
              "\n";
    // Only decodeWav can pass a count above zero. decodeTap passes 0, so its report never has this
    // line.
    if (moreFiles > 0) {
        report += std::to_string(moreFiles) +
                  (moreFiles == 1 ? " more file follows" : " more files follow") + " (not read)\n";
    }
    return report;
}

// The model whose tables write out a BASIC program of the tape's family:
// the one named, else the family's only model. Which of several models
// wrote a program the tape does not say, and the wrong tables would write
// other keywords, so there is no guess.
const ModelProfile& basicModel(const DecodeRequest& request, tape::Family family) {
    if (request.model) {
        // The match must be exact here, even between the new and extended families, which finish
        // lets pass without a warning for machine code. The model picks the tables, so a program
        // of another family is refused.
        if (request.model->family != family) {
            throw InputError{inputName(request.input) + " holds a BASIC program of " +
                             familyPhrase(family) + "; the PC-" + request.model->id + " is of " +
                             familyPhrase(request.model->family)};
        }
        return modelNamed(request.model->id);
    }
    throw UsageError{inputName(request.input) + " holds a BASIC program of " +
                     familyPhrase(family) +
                     ", whose models store keywords differently: name the model with "
                     "--model to write it as text"};
}

// The file's output: the bytes as they are, or its text.
std::string outputOf(const DecodeRequest& request, const tape::TapeFile& file) {
    // Raw output needs neither a model nor the command tables, so --model and --data have no
    // influence on the bytes written.
    if (!request.text) {
        return file.bytes;
    }
    // Machine code is listed straight from its bytes. It returns before basicModel is asked, so
    // --text works here without --model.
    if (file.kind == tape::TapeFile::Kind::MachineCode) {
        const auto* data = reinterpret_cast<const std::uint8_t*>(file.bytes.data());
        return joinLines(codeListLines(std::span<const std::uint8_t>(data, file.bytes.size())));
    }
    const ModelProfile& model = basicModel(request, file.family);
    const CommandTables tables = loadCommandTables(request.dataOption, model);
    // The span passed to decodeImageChecked points into this string, so it must stay a named local
    // that outlives the call.
    const std::string body = tape::basicImageBody(file.bytes);
    const auto* data = reinterpret_cast<const std::uint8_t*>(body.data());
    const DecodedImage decoded =
        decodeImageChecked(headerlessBasicHeader(), false, model, tables,
                           std::span<const std::uint8_t>(data, body.size()));
    return decoded.text;
}

// Reports the file and writes its output. The report goes to standard
// output unless the program itself does.
int finish(const DecodeRequest& request, const tape::TapeFile& file, std::size_t moreFiles,
           Output& out) {
    // For machine code, differing families matter only if one of them is the old one: a new model
    // with an extended tape passes silently, an old model with a new tape warns. BASIC programs
    // are left to basicModel, which checks them when text is asked for.
    if (request.model && request.model->family != file.family &&
        file.kind == tape::TapeFile::Kind::MachineCode &&
        (request.model->family == tape::Family::Old || file.family == tape::Family::Old)) {
        printMessage("kestrelix-cli: warning: " + inputName(request.input) + " is a tape of " +
                     familyPhrase(file.family) + ", not of the PC-" + request.model->id);
    }
    // With --text the program goes to standard output unless -o names a file; without it, only "-o
    // -" sends it there.
    const bool programToStandardOutput = request.text ? !request.output || *request.output == "-"
                                                      : request.output && *request.output == "-";
    // Built before the report is printed, because outputOf can throw for a missing or unfitting
    // model. The command then ends without having reported a tape whose output could not be made.
    const std::string written =
        request.text || request.output ? outputOf(request, file) : std::string();
    const std::string report = foundReport(file, moreFiles, request.model.has_value());
    if (programToStandardOutput) {
        // Messages are passed without a closing newline, so the report's last one is cut off. The
        // report always holds at least its type line, so the subtraction cannot wrap.
        printMessage(report.substr(0, report.size() - 1));
    } else {
        writeStandardOutput(report);
    }
    // The same condition as for building the text above. When it is false, the string is only an
    // empty placeholder and the output is left untouched.
    if (request.text || request.output) {
        out.write(written);
    }
    return kExitOk;
}

void printWarnings(const std::string& input, const std::vector<std::string>& warnings) {
    for (const std::string& warning : warnings) {
        printMessage("kestrelix-cli: warning: " + inputName(input) + ": " + warning);
    }
}

// Leaves the input name empty; the caller fills it in with onlyInput once all options have been
// taken.
DecodeRequest takeDecodeOptions(Arguments& arguments) {
    DecodeRequest request;
    if (const std::optional<std::string> model = arguments.option("--model")) {
        request.model = tapeModelNamed(*model);
    }
    request.text = arguments.flag("--text");
    request.dataOption = arguments.option("--data");
    request.output = arguments.option("--output", "-o");
    return request;
}

// Insists on exactly one operand. The caller's noun completes the message, as in "no recording
// given" or "more than one tap file given".
std::string onlyInput(Arguments& arguments, std::string_view what) {
    const std::vector<std::string> operands = arguments.operands();
    if (operands.size() != 1) {
        throw UsageError{operands.empty() ? "no " + std::string(what) + " given"
                                          : "more than one " + std::string(what) + " given"};
    }
    return operands.front();
}

// An empty result does not mean an unknown family: it tells readStream to expect a tap text
// instead of plain tape bytes.
std::optional<tape::Family> takeFamily(Arguments& arguments) {
    const std::optional<std::string> name = arguments.option("--family");
    if (!name) {
        return std::nullopt;
    }
    const std::optional<tape::Family> family = tape::familyFromName(*name);
    // E500 is a name familyFromName can return, so it has to be refused separately from names that
    // give no family.
    if (!family || *family == tape::Family::E500) {
        throw UsageError{"--family '" + shown(*name) +
                         "': plain tape bytes are of the old, new or extended family"};
    }
    return family;
}

// The stream of a tap text, or of plain tape bytes of `family`.
tape::TapeStream readStream(const std::string& input, std::optional<tape::Family> family) {
    // The two formats have separate size limits, so the family decides the limit before anything
    // is read.
    const std::string bytes = readInput(
        input, family ? tape::kMaxTapBytes : tape::kMaxTapeTextBytes, "a tape's stream holds");
    if (family) {
        tape::TapStreamResult plain = tape::streamFromTapBytes(bytes, *family);
        if (!plain.stream) {
            throw InputError{inputName(input) + ": " + plain.error};
        }
        // The stream is a member of a local result, which a plain return would copy; the explicit
        // move avoids that.
        return std::move(*plain.stream);
    }
    // Tested before the text is parsed, so that plain tape bytes given without --family get a hint
    // at that option instead of a syntax fault in some line.
    if (looksBinary(bytes)) {
        throw InputError{inputName(input) +
                         " is no tap text; plain tape bytes are read with --family old, new "
                         "or extended"};
    }
    tape::TapeTextResult text = tape::readTapeText(bytes);
    if (!text.stream) {
        // A fault of the text as a whole (no family at all) has no line to name.
        throw InputError{inputName(input) +
                         (text.line > 0 ? ":" + std::to_string(text.line) : std::string()) +
                         ": " + text.error};
    }
    return std::move(*text.stream);
}

} // namespace

int decodeWav(std::vector<std::string> args) {
    Arguments arguments(std::move(args));
    DecodeRequest request = takeDecodeOptions(arguments);
    request.input = onlyInput(arguments, "recording");
    Output out(request.output, request.input);
    const std::string bytes = readInput(request.input, kMaxWavBytes, "a cassette recording holds");
    const tape::CassetteRead read = tape::readCassette(
        bytes, request.model ? std::optional(request.model->family) : std::nullopt);
    // Printed before the check for a file, so the warnings also appear when the recording turns
    // out to be unreadable.
    printWarnings(request.input, read.warnings);
    if (!read.file) {
        printMessage("kestrelix-cli: " + inputName(request.input) +
                     ": the recording cannot be read: " + read.problem);
        return kExitFailed;
    }
    return finish(request, *read.file, read.moreFiles, out);
}

int decodeTap(std::vector<std::string> args) {
    Arguments arguments(std::move(args));
    // Describes the format of the input, whereas --model is used later, for the family warning and
    // for writing BASIC as text.
    const std::optional<tape::Family> family = takeFamily(arguments);
    DecodeRequest request = takeDecodeOptions(arguments);
    request.input = onlyInput(arguments, "tap file");
    Output out(request.output, request.input);
    const tape::DecodedTape decoded = tape::decodeTapeStream(readStream(request.input, family));
    printWarnings(request.input, decoded.warnings);
    if (!decoded.file) {
        // Decoding can end without a file and without a problem, so the problem is tested before
        // it is dereferenced.
        printMessage("kestrelix-cli: " + inputName(request.input) + ": the tape cannot be read: " +
                     (decoded.problem ? tape::tapeProblemText(*decoded.problem)
                                      : std::string("it holds no file")));
        return kExitFailed;
    }
    return finish(request, *decoded.file, 0, out);
}

int tapToWav(std::vector<std::string> args) {
    Arguments arguments(std::move(args));
    const std::optional<tape::Family> family = takeFamily(arguments);
    const tape::SignalOptions signal = takeSignalOptions(arguments);
    const std::optional<std::string> output = arguments.option("--output", "-o");
    const std::string input = onlyInput(arguments, "tap file");
    // Checked before the input is opened or any signal is made. Only a missing option is refused
    // here; the value itself goes to Output.
    if (!output) {
        throw UsageError{"the recording is binary: name the WAV file to write with -o"};
    }
    Output out(output, input);
    const tape::TapeStream stream = readStream(input, family);
    // A hand-made text may ask for hours of tone; no pocket computer's tape
    // is longer than half an hour, and an hour of samples is already large.
    const double seconds = tape::signalSeconds(stream);
    // Checked on the stream, before modulate turns it into samples, so an overlong signal costs no
    // memory for them. The message drops fractions: 7200.9 s is shown as 7200 s.
    if (!(seconds <= kLongestSignal)) {
        throw InputError{inputName(input) + ": the signal would last " +
                         std::to_string(static_cast<long long>(seconds)) +
                         " s, more than the hour a recording made here may last"};
    }
    out.write(tape::wavBytes(tape::modulate(stream, signal)));
    return kExitOk;
}

} // namespace kx::cli
