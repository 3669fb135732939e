/*
 * Prints how many bytes a program text takes on the pocket computer. The flags, or else the file
 * extension, decide whether it is handled as BASIC or as assembler source. BASIC is converted to
 * an image as a check and then measured; assembler source is assembled and its code length taken.
 * A text that fails either step gets an error message and no size.
 */
#include "size_command.h"

#include "asm_command.h"
#include "basic/program_size.h"
#include "basic_data.h"
#include "cli_support.h"
#include "text/lines.h"

#include <algorithm>
#include <filesystem>

namespace kx::cli {

const char* const kSizeUsage =
    "kestrelix-cli size [--basic | --asm] [--model M] [--data DIR] [--lang FILE] FILE";

namespace {

// BASIC text by its extension, as the program chooses BASIC mode on opening.
bool basicByExtension(const std::string& name) {
    // "GAME.BAS" gives ".bas". A file named just ".bas" has no extension by the rules of
    // std::filesystem and is not taken for BASIC.
    std::string extension = std::filesystem::path(name).extension().string();
    // The parameter is unsigned char because std::tolower is undefined for negative values, which
    // a plain char may hold.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension == ".bas" || extension == ".prg" || extension == ".sub";
}

} // namespace

int runSize(std::vector<std::string> args) {
    Arguments arguments(std::move(args));
    const bool basicFlag = arguments.flag("--basic");
    const bool asmFlag = arguments.flag("--asm");
    const ModelProfile& model =
        modelNamed(arguments.option("--model").value_or(std::string(kDefaultModel)));
    const std::optional<std::string> dataOption = arguments.option("--data");
    const std::optional<std::string> languageFile = arguments.option("--lang");
    const std::vector<std::string> operands = arguments.operands();
    if (operands.size() != 1) {
        throw UsageError{operands.empty() ? "no file given" : "more than one file given"};
    }
    if (basicFlag && asmFlag) {
        throw UsageError{"--basic and --asm exclude each other"};
    }
    const std::string& name = operands[0];
    // A flag beats the extension: --asm measures even a .bas file as assembler source.
    const bool basic = basicFlag || (!asmFlag && basicByExtension(name));

    // Either way the file is a text; an image is made text by sbx decode.
    const std::string bytes =
        readText(name, "size counts a text; sbx decode makes text of an image");
    std::size_t size = 0;
    if (basic) {
        const CommandTables tables = loadCommandTables(dataOption, model);
        const std::vector<std::string> lines = splitLines(bytes);
        // A line the image cannot hold has no size on the pocket computer.
        const BasicImage image = writeBasicImage(model, tables, lines);
        // The image serves for its error and its order notes; the size comes from
        // basicProgramSize, not from the image bytes.
        if (image.error) {
            printLineStoreError(name, *image.error);
            return kExitFailed;
        }
        printLineOrderNotes(name, image.order);
        size = basicProgramSize(model, tables, lines);
    } else {
        const LanguageTexts language = loadErrorLanguage(languageFile, dataOption);
        const std::vector<std::string_view> source = splitLineViews(bytes);
        Assembler assembler;
        if (!assembler.Assemble(source)) {
            printAssemblerError(*assembler.lastError(), language);
            return kExitFailed;
        }
        size = assembler.CodeLength();
    }
    writeStandardOutput(std::to_string(size) + " bytes\r\n");
    return kExitOk;
}

} // namespace kx::cli
