#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kx {

// How a model stores BASIC keywords in a tokenized image.
enum class TokenForm {
    OneByte,     // the command's code itself
    Prefixed,    // 0xFE followed by the code
    OneByteOrEF, // one byte; the second table's commands as 0xEF, code
};

// What distinguishes one pocket computer from another in the program.
struct ModelProfile {
    std::string_view id;          // "1360": the model as the settings store it
    std::string_view menuCaption; // "PC-13&60"
    std::uint8_t modelCode;       // header byte 1 of an image
    TokenForm tokens;
    // Line numbers after jump words stored as 0x1F, high, low instead of digits.
    bool binaryLineNumbers;
    std::string_view mnemonicFile; // the processor's instruction list
    // "PC-" + id: the dialog caption and status-bar text.
    std::string caption() const { return "PC-" + std::string(id); }
    bool hasSecondTable() const { return tokens == TokenForm::OneByteOrEF; }
    bool isE500() const { return id == "E500"; }
};

// The nine models in menu order: five, then (after a separator) four.
inline constexpr std::size_t kModelCount = 9;
inline constexpr std::size_t kModelsBeforeSeparator = 5;
const std::array<ModelProfile, kModelCount>& modelProfiles();

// The profile of a model identifier ("1350" ... "1421"); none for others.
const ModelProfile* findModel(std::string_view id);
// The profile whose image header byte is `code`; none for other values.
const ModelProfile* modelByCode(std::uint8_t code);
// The model identifier a menu caption names: its characters 4 to 7 once
// every "&" is gone ("PC-13&50" -> "1350").
std::string modelIdFromCaption(std::string_view caption);

// "Befehle" + id + ".txt", "Abk" + id + ".txt".
std::string commandFileName(std::string_view id);
std::string completionFileName(std::string_view id);

} // namespace kx
