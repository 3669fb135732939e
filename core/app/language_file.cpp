/*
 * Looks up a language file's texts by line number, counted from 1, and answers an empty string for
 * a line that was not read.
 */
#include "app/language_file.h"

namespace kx {
namespace {
// Returned by reference, so it has to outlive the call.
const std::string kEmpty;
}

const std::string& LanguageTexts::line(std::size_t lineNumber) const {
    return lineNumber >= 1 && lineNumber <= texts.size() ? texts[lineNumber - 1] : kEmpty;
}

const std::string& LanguageTexts::errorDescription(int number) const {
    if (number < 0 || number >= kErrorDescriptionCount) {
        return kEmpty;
    }
    // Error 11 lands on 225 + 11 = 236, the last required line.
    return line(kFirstErrorLine + static_cast<std::size_t>(number));
}

LanguageTexts readLanguageTexts(const std::vector<std::string>& lines) {
    LanguageTexts result;
    for (std::size_t i = 0; i < lines.size() && i < LanguageTexts::kLastLine; ++i) {
        if (lines[i].empty()) {
            break;
        }
        result.texts.push_back(lines[i]);
    }
    return result;
}

} // namespace kx
