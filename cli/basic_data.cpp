#include "basic_data.h"

#include "cli_support.h"
#include "text/lines.h"

#include <cstdio>

namespace kx::cli {

const ModelProfile& modelNamed(std::string_view id) {
    if (const ModelProfile* model = findModel(id)) {
        return *model;
    }
    std::string valid;
    for (const ModelProfile& model : modelProfiles()) {
        valid += (valid.empty() ? "" : ", ") + std::string(model.id);
    }
    throw UsageError{"unknown model '" + std::string(id) + "' (" + valid + ")"};
}

std::filesystem::path dataFile(const std::optional<std::string>& dataOption,
                               std::string_view fileName) {
    const std::filesystem::path dir =
        dataOption ? std::filesystem::path(*dataOption) : programDir(fileName);
    return dir / fileName;
}

namespace {

bool isFile(const std::filesystem::path& file) {
    std::error_code ec;
    return std::filesystem::is_regular_file(file, ec);
}

} // namespace

CommandTables loadCommandTables(const std::optional<std::string>& dataOption,
                                const ModelProfile& model) {
    const std::filesystem::path file = dataFile(dataOption, commandFileName(model.id));
    if (!isFile(file)) {
        throw FileError{"no BASIC command table for the " + model.caption() + ": " + file.string() +
                        " does not exist"};
    }
    CommandTables tables;
    const std::vector<std::string> lines = splitLines(readInput(file.string()));
    const CommandFileResult result = readCommandFile(tables, lines, model.hasSecondTable());
    for (const std::size_t line : result.skippedLines) {
        std::fprintf(stderr, "kestrelix-cli: %s, line %zu: no code from 0 to 255; line skipped\n",
                     file.string().c_str(), line);
    }
    return tables;
}

void printLineStoreError(const std::string& fileName, const ImageLineError& error) {
    std::string problem;
    switch (error.error) {
    case LineStoreError::LineNumberTooLarge:
        problem = "line number " + std::to_string(error.value) + " above 65535";
        break;
    case LineStoreError::JumpTargetTooLarge:
        problem = "jump target " + std::to_string(error.value) + " above 65535";
        break;
    case LineStoreError::BodyTooLong:
        problem = "tokenized line of " + std::to_string(error.value) + " bytes, at most 254";
        break;
    case LineStoreError::None:
        problem = "unknown reason";
        break;
    }
    std::fprintf(stderr, "%s:%zu: cannot be stored: %s\n", fileName.c_str(), error.lineIndex + 1,
                 problem.c_str());
}

std::optional<MnemonicList> findMnemonicList(const std::optional<std::string>& dataOption,
                                             const ModelProfile& model) {
    MnemonicList list;
    list.file = dataFile(dataOption, model.mnemonicFile);
    if (!isFile(list.file)) {
        return std::nullopt;
    }
    const std::vector<std::string> lines = splitLines(readInput(list.file.string()));
    list.keywords = loadMnemonicLines(list.table, lines).keywords;
    list.table.setOperandLayout(model.isE500() ? OperandLayout::LowByteFirst
                                               : OperandLayout::HighByteFirst);
    return list;
}

MnemonicList loadMnemonicList(const std::optional<std::string>& dataOption,
                              const ModelProfile& model) {
    std::optional<MnemonicList> list = findMnemonicList(dataOption, model);
    if (!list) {
        throw FileError{"no mnemonic list for the " + model.caption() + ": " +
                        dataFile(dataOption, model.mnemonicFile).string() + " does not exist"};
    }
    return std::move(*list);
}

} // namespace kx::cli
