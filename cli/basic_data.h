#pragma once

#include "basic/command_table.h"
#include "basic/model_profile.h"
#include "basic/sbx_image.h"
#include "disasm/mnemonic_list.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kx::cli {

// The model the tool works for when no --model is given.
inline constexpr std::string_view kDefaultModel = "1360";

// The profile of a model identifier; an unknown one is a usage error that
// lists the valid identifiers.
const ModelProfile& modelNamed(std::string_view id);

// Where a data file is read from: the folder given with --data, else the
// program's data folder.
std::filesystem::path dataFile(const std::optional<std::string>& dataOption,
                               std::string_view fileName);

// The model's BASIC command tables ("Befehle<id>.txt", for the PC-1403 with
// its second table). A missing file is a FileError naming it.
CommandTables loadCommandTables(const std::optional<std::string>& dataOption,
                                const ModelProfile& model);

// Tells on standard error which line of `fileName` an image cannot hold and
// why ("prog.bas:3: cannot be stored: jump target 70000 above 65535").
void printLineStoreError(const std::string& fileName, const ImageLineError& error);

// Warns on standard error of every line the image holds elsewhere than the
// text has it ("prog.bas:7: warning: line number 30 again: replaces line 3").
void printLineOrderNotes(const std::string& fileName, const std::vector<LineOrderNote>& notes);

// The model's mnemonic list ("Mnemonic.txt", "Mnemonic500.txt").
struct MnemonicList {
    std::filesystem::path file;
    MnemonicTable table;
    std::vector<std::string> keywords; // what the editor's mnemonic colour gains
};

// None when the list file does not exist.
std::optional<MnemonicList> findMnemonicList(const std::optional<std::string>& dataOption,
                                             const ModelProfile& model);

// The list, or a FileError naming the missing file.
MnemonicList loadMnemonicList(const std::optional<std::string>& dataOption,
                              const ModelProfile& model);

} // namespace kx::cli
