/*
 * Converts between the graphics designer's drawings and their text, and turns PNG pictures into
 * lines of display bytes. The graphic command works in two directions: with --text it parses typed
 * digits and writes a graphics file, without it the command reads such a file and prints the
 * digits. The picture command reduces a PNG to its black pixels, packs them into bands and prints
 * one line per band. Input that cannot be parsed is refused before the result is written.
 */
#include "graphic_command.h"

#include "cli_support.h"
#include "tools/graphic_designer.h"
#include "tools/picture_bands.h"
#include "tools/png_read.h"

#include <optional>

namespace kx::cli {

const char* const kGraphicUsage = "kestrelix-cli graphic [--decimal] FILE";
const char* const kGraphicTextUsage = "kestrelix-cli graphic --text TEXT [--decimal] -o FILE";
const char* const kPictureUsage = "kestrelix-cli picture [--decimal] IMAGE";

int runGraphic(std::vector<std::string> args) {
    Arguments arguments(std::move(args));
    const bool decimal = arguments.flag("--decimal");
    const std::optional<std::string> text = arguments.option("--text");
    const std::optional<std::string> output = arguments.option("--output", "-o");
    const std::vector<std::string> operands = arguments.operands();
    if (text) {
        if (!operands.empty()) {
            throw UsageError{"--text takes no FILE; -o names the graphics file to write"};
        }
        // A text that describes no byte (one hexadecimal digit, nothing)
        // leaves the designer's new, all-white drawing as it is.
        const GraphicBytes bytes = parseGraphicText(*text, decimal).value_or(GraphicBytes{});
        // There is no input file here to keep the output apart from, hence the nullopt.
        Output out(output, std::nullopt);
        out.write(graphicFileText(bytes));
        return kExitOk;
    }
    // Only the branch above uses an output name, so without this check -o would be dropped without
    // a word.
    if (output) {
        throw UsageError{"-o goes with --text; without it graphic prints the text"};
    }
    if (operands.size() != 1) {
        throw UsageError{operands.empty() ? "no graphics file given" : "more than one file given"};
    }
    const std::string& name = operands[0];
    const std::string bytes = readInput(name, kMaxGraphicFileBytes, "a graphics file holds");
    const GraphicFileResult file = parseGraphicFile(bytes);
    if (!file.ok) {
        throw InputError{inputName(name) + ", line " + std::to_string(file.line) + ": " +
                         shownLine(file.reason)};
    }
    writeStandardOutput(graphicText(file.bytes, decimal) + "\r\n");
    return kExitOk;
}

int runPicture(std::vector<std::string> args) {
    Arguments arguments(std::move(args));
    const bool decimal = arguments.flag("--decimal");
    const std::vector<std::string> operands = arguments.operands();
    if (operands.size() != 1) {
        throw UsageError{operands.empty() ? "no picture given" : "more than one picture given"};
    }
    const std::string& name = operands[0];
    const std::string bytes = readInput(name, kMaxPngFileBytes, "a picture file holds");
    const PngReadResult png = readPng(bytes);
    if (!png.ok) {
        throw InputError{"cannot use the picture " + inputName(name) + ": " + png.error};
    }
    std::string text;
    // The calls work from the inside out: black pixels, then column bytes per band, then text. The
    // lines are gathered first, so standard output gets the result in one write.
    for (const std::string& line : bandLines(bandBytes(blackPixels(png.picture)), decimal)) {
        text += line;
        text += "\r\n";
    }
    writeStandardOutput(text);
    return kExitOk;
}

} // namespace kx::cli
