/*
 * Finds and loads the data that belong to a pocket-computer model, and words the messages about
 * program lines. A model identifier becomes a profile, the profile gives the file name, and
 * dataFile joins that name to the folder it is read from. The loaders then read and parse the
 * file; a file that cannot be used ends in a FileError, so callers do not receive a partly filled
 * table. The two print functions only report what the caller has already found and leave the exit
 * code to it.
 */
#include "basic_data.h"

#include "basic/line_number.h"
#include "cli_support.h"
#include "text/lines.h"

namespace kx::cli {

// Returns a reference to the profile that findModel points to, not a copy. The list of valid
// identifiers is put together only when the lookup fails.
const ModelProfile& modelNamed(std::string_view id) {
    if (const ModelProfile* model = findModel(id)) {
        return *model;
    }
    std::string valid;
    for (const ModelProfile& model : modelProfiles()) {
        valid += (valid.empty() ? "" : ", ") + std::string(model.id);
    }
    throw UsageError{"unknown model '" + shown(id) + "' (" + valid + ")"};
}

std::filesystem::path dataFile(const std::optional<std::string>& dataOption,
                               std::string_view fileName) {
    // A folder given with --data is used as it stands, without a look inside. Otherwise the wanted
    // file itself serves as the probe for finding the program's folder.
    const std::filesystem::path dir =
        dataOption ? std::filesystem::path(*dataOption) : programDir(fileName);
    return dir / fileName;
}

CommandTables loadCommandTables(const std::optional<std::string>& dataOption,
                                const ModelProfile& model) {
    const std::filesystem::path file = dataFile(dataOption, commandFileName(model.id));
    // Tested before readDataFile, which makes the same test, so that the message can name the
    // model.
    if (const std::string problem = dataFileProblem(file); !problem.empty()) {
        throw FileError{"no BASIC command table for the " + model.caption() + ": " +
                        shown(file.string()) + " " + problem};
    }
    CommandTables tables;
    const std::vector<std::string> lines =
        splitLines(readDataFile(file, "the BASIC command table"));
    const CommandFileResult result = readCommandFile(tables, lines, model.hasSecondTable());
    // A table out of its layout would store keywords as text or under wrong
    // codes: nothing is written with it.
    if (!result.ok) {
        throw FileError{shown(file.string()) + ": " + shownLine(result.error)};
    }
    // Skipped lines are only warned about and the rest of the table is used. These numbers are
    // printed as they come, unlike the lineIndex values below, which have 1 added.
    for (const std::size_t line : result.skippedLines) {
        printMessage("kestrelix-cli: " + shown(file.string()) + ", line " + std::to_string(line) +
                     ": no code from 0 to 255; line skipped");
    }
    return tables;
}

// What error.value means depends on the kind of error: a line number, a jump target or a count of
// bytes.
void printLineStoreError(const std::string& fileName, const ImageLineError& error) {
    std::string problem;
    switch (error.error) {
    case LineStoreError::LineNumberTooLarge:
        problem = "line number " + std::to_string(error.value) + " above " +
                  std::to_string(kHighestStoredLine) + ", the last a program can keep";
        break;
    case LineStoreError::JumpTargetTooLarge:
        problem = "jump target " + std::to_string(error.value) + " above 65535";
        break;
    case LineStoreError::BodyTooLong:
        problem = "tokenized line of " + std::to_string(error.value) + " bytes, at most 254";
        break;
    // A missing line number has no error value of its own; it arrives as None with the
    // noLineNumber flag set.
    case LineStoreError::None:
        problem = error.noLineNumber ? "the line has no line number" : "unknown reason";
        break;
    }
    printMessage(inputName(fileName) + ":" + std::to_string(error.lineIndex + 1) +
                 ": cannot be stored: " + problem);
}

void printLineOrderNotes(const std::string& fileName, const std::vector<LineOrderNote>& notes) {
    for (const LineOrderNote& note : notes) {
        printMessage(inputName(fileName) + ":" + std::to_string(note.lineIndex + 1) +
                     ": warning: " + lineOrderText(note));
    }
}

// Only an absent file gives nullopt. One that exists but cannot be read or parsed throws, so a
// damaged list is not mistaken for a missing one.
std::optional<MnemonicList> findMnemonicList(const std::optional<std::string>& dataOption,
                                             const ModelProfile& model) {
    MnemonicList list;
    list.file = dataFile(dataOption, model.mnemonicFile);
    std::error_code ec;
    if (!std::filesystem::exists(list.file, ec)) {
        return std::nullopt;
    }
    const std::vector<std::string> lines = splitLines(readDataFile(list.file, "the mnemonic list"));
    const MnemonicLoadResult loaded = loadMnemonicLines(list.table, lines);
    if (!loaded.ok) {
        throw FileError{shown(list.file.string()) + ": " + shownLine(loaded.error)};
    }
    list.keywords = loaded.keywords;
    // The operand byte order follows from the model, not from the list file, and has to be set for
    // each table loaded.
    list.table.setOperandLayout(model.isE500() ? OperandLayout::LowByteFirst
                                               : OperandLayout::HighByteFirst);
    return list;
}

MnemonicList loadMnemonicList(const std::optional<std::string>& dataOption,
                              const ModelProfile& model) {
    std::optional<MnemonicList> list = findMnemonicList(dataOption, model);
    if (!list) {
        // The list is gone at this point, so the path for the message is worked out again from the
        // same arguments.
        throw FileError{"no mnemonic list for the " + model.caption() + ": " +
                        shown(dataFile(dataOption, model.mnemonicFile).string()) +
                        " does not exist"};
    }
    // Moves the table out of the optional; returning *list alone would copy it.
    return std::move(*list);
}

} // namespace kx::cli
