/*
 * Holds the fixed table of models and finds entries by identifier or by header byte. Both lookups
 * return pointers into one static array, so a result stays valid while the program runs. The name
 * helpers only build strings and do not check that the table knows the identifier.
 */
#include "basic/model_profile.h"

namespace kx {

const std::array<ModelProfile, kModelCount>& modelProfiles() {
    // The order matters: the first kModelsBeforeSeparator entries are the menu's first group.
    static const std::array<ModelProfile, kModelCount> models{{
        {"1350", "PC-13&50", 0x2F, TokenForm::OneByte, false, "Mnemonic.txt"},
        {"1360", "PC-13&60", 0x30, TokenForm::Prefixed, true, "Mnemonic.txt"},
        {"1403", "PC-1&403", 0x20, TokenForm::OneByteOrEF, false, "Mnemonic.txt"},
        {"1475", "PC-14&75", 0x33, TokenForm::Prefixed, true, "Mnemonic.txt"},
        {"E500", "PC-&E500", 0x00, TokenForm::Prefixed, true, "Mnemonic500.txt"},
        {"1260", "PC-1260", 0x01, TokenForm::OneByte, false, "Mnemonic.txt"},
        {"1401", "PC-1401", 0x02, TokenForm::OneByte, false, "Mnemonic.txt"},
        {"1402", "PC-1402", 0x03, TokenForm::OneByte, false, "Mnemonic.txt"},
        {"1421", "PC-1421", 0x04, TokenForm::OneByte, false, "Mnemonic.txt"},
    }};
    return models;
}

const ModelProfile* findModel(std::string_view id) {
    for (const ModelProfile& model : modelProfiles()) {
        if (model.id == id) {
            return &model;
        }
    }
    return nullptr;
}

const ModelProfile* modelByCode(std::uint8_t code) {
    for (const ModelProfile& model : modelProfiles()) {
        if (model.modelCode == code) {
            return &model;
        }
    }
    return nullptr;
}

std::string modelIdFromCaption(std::string_view caption) {
    std::string plain;
    for (const char c : caption) {
        if (c != '&') {
            plain += c;
        }
    }
    // "PC-&E500" becomes "PC-E500" and yields "E500". The size test is needed because substr
    // throws when its start lies beyond the end.
    return plain.size() > 3 ? plain.substr(3, 4) : std::string();
}

std::string commandFileName(std::string_view id) {
    return "Befehle" + std::string(id) + ".txt";
}

std::string completionFileName(std::string_view id) {
    return "Abk" + std::string(id) + ".txt";
}

} // namespace kx
