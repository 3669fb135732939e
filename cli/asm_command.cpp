/*
 * Runs the assembler over one source file and writes the result in the format asked for. The
 * options are taken and checked first, then the output is prepared, and only then are the language
 * file and the source read. The assembled code passes through one formatter that turns it into raw
 * bytes or lines of text. Errors in the source are printed with a description from the language
 * file and end in kExitFailed, while wrong usage and unusable files leave as exceptions. The
 * output is written as the last step, so a failed run writes no result.
 */
#include "asm_command.h"

#include "assembler/code_output.h"
#include "assembler/intel_hex.h"
#include "basic/sbx_image.h"
#include "basic_data.h"
#include "cli_support.h"
#include "text/lines.h"

namespace kx::cli {

// The header declares these constants extern, and that gives them external linkage. Without the
// include, a const pointer defined here would be visible in this file only.
const char* const kAsmUsage =
    "kestrelix-cli asm [--format dec|hex|bin|basic|report] [-o FILE] [--lang FILE] SOURCE";
const char* const kAsmIhexUsage = "kestrelix-cli asm --format ihex [-o FILE] [--lang FILE] SOURCE";
const char* const kAsmSbxUsage =
    "kestrelix-cli asm --format sbx [--model M] [--data DIR] -o FILE.sbx [--lang FILE] SOURCE";

namespace {

// Gives the complete output as one string. "sbx" and "bin" are raw bytes, the other formats are
// joined lines. A name that matches no test ends as the report, so runAsm must reject unknown
// formats beforehand, and a new format needs a branch here as well as an entry in that check.
std::string formatOutput(const std::string& format, const ModelProfile& model,
                         const Assembler& assembler, const std::vector<std::string_view>& source) {
    const auto& code = assembler.CodeBuffer();
    if (format == "sbx") {
        return writeCodeImage(model, assembler.StartAddress(), code);
    }
    if (format == "bin") {
        return std::string(code.begin(), code.end());
    }
    if (format == "dec") {
        return joinLines(codeListLines(code));
    }
    if (format == "hex") {
        return joinLines(hexListLines(code));
    }
    if (format == "ihex") {
        return joinLines(intelHexLines(assembler.StartAddress(), code));
    }
    if (format == "basic") {
        return joinLines(basicLoaderLines(assembler.StartAddress(), assembler.EndAddress(), code));
    }
    return joinLines(reportLines(assembler, source));
}

} // namespace

// A file named with --lang has to be readable, as readDataFile throws otherwise. The default file
// may be absent, which quietly gives empty texts.
LanguageTexts loadErrorLanguage(const std::optional<std::string>& named,
                                const std::optional<std::string>& dataOption) {
    std::filesystem::path path;
    if (named) {
        path = *named;
    } else {
        path = dataFile(dataOption, "Deutsch.lng");
        std::error_code ec;
        // With an error code the test does not throw: a path that cannot be examined counts as
        // absent.
        if (!std::filesystem::exists(path, ec)) {
            return {};
        }
    }
    const std::string bytes = readDataFile(path, "the language file");
    LanguageTexts texts = readLanguageTexts(splitLines(bytes));
    // An incomplete file is reported but does not stop the run; the caller gets empty texts, as if
    // there were no language file.
    if (!texts.complete()) {
        printMessage("kestrelix-cli: " + shown(path.string()) + " is incomplete: its first " +
                     std::to_string(LanguageTexts::kLineCount) + " lines must all hold text");
        return {};
    }
    return texts;
}

void printAssemblerError(const AssemblerError& error, const LanguageTexts& language) {
    // Messages are for a person at a terminal: UTF-8, like the rest of it,
    // with the echoed source line made safe to show.
    const std::string& description =
        error.detail.empty() ? language.errorDescription(error.number) : error.detail;
    printMessage(description.empty() ? shownLine(error.message)
                                     : shownLine(error.message) + " - " + shownLine(description));
}

int runAsm(std::vector<std::string> args) {
    Arguments arguments(std::move(args));
    const std::string format = arguments.option("--format").value_or("dec");
    const std::optional<std::string> output = arguments.option("--output", "-o");
    const std::optional<std::string> languageFile = arguments.option("--lang");
    // The model only decides the header of a machine-code image.
    const ModelProfile& model =
        modelNamed(arguments.option("--model").value_or(std::string(kDefaultModel)));
    const std::optional<std::string> dataOption = arguments.option("--data");
    // Comes after all the option() calls, since operands() rejects any option still left in the
    // list.
    const std::vector<std::string> operands = arguments.operands();
    if (format != "dec" && format != "hex" && format != "ihex" && format != "bin" &&
        format != "basic" && format != "report" && format != "sbx") {
        throw UsageError{"unknown format '" + shown(format) +
                         "' (dec, hex, ihex, bin, basic, report or sbx)"};
    }
    if (operands.size() != 1) {
        throw UsageError{operands.empty() ? "no source file given"
                                          : "more than one source file given"};
    }
    if (format == "sbx" && !output) {
        throw UsageError{"--format sbx writes a binary image: name the file with -o"};
    }
    // Made before the source is read: an output that is the source itself, or cannot be opened,
    // ends the run here.
    Output out(output, operands[0]);

    const LanguageTexts language = loadErrorLanguage(languageFile, dataOption);
    // An empty source is the assembler's own error ("No code to generate").
    const std::string text = readText(operands[0], "disasm reads machine code", true);
    // The lines are views into text, which therefore has to stay alive and unchanged until the
    // output is formatted.
    const std::vector<std::string_view> source = splitLineViews(text);
    Assembler assembler;
    if (!assembler.Assemble(source)) {
        printAssemblerError(*assembler.lastError(), language);
        return kExitFailed;
    }
    // The machines address 16 bits: code that runs past the top of memory
    // has no place a pocket computer could load it from.
    const std::size_t end = std::size_t{assembler.StartAddress()} + assembler.CodeBuffer().size();
    if (format == "ihex" && end > kIntelHexAddressLimit) {
        printMessage("kestrelix-cli: the code runs from " +
                     std::to_string(assembler.StartAddress()) + " past address 65535 (" +
                     std::to_string(assembler.CodeBuffer().size()) +
                     " bytes); Intel HEX for a pocket computer holds 16-bit addresses only");
        return kExitFailed;
    }
    out.write(formatOutput(format, model, assembler, source));
    return kExitOk;
}

} // namespace kx::cli
