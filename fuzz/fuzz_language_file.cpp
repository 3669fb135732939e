// Reads arbitrary bytes as a language file and applies it to the program's
// texts. The texts read are the file's first lines up to the first empty one
// and never more than the last known line; a file is complete exactly when
// every required line is there, only a complete file changes a text, and
// every line and error description asked for is either read or empty.

#include "app/language_file.h"
#include "app/message_texts.h"
#include "text/lines.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {

void check(bool condition) {
    if (!condition) {
        __builtin_trap();
    }
}

constexpr std::size_t kMaxInput = std::size_t{1} << 16;

void checkTexts(const kx::LanguageTexts& texts, const std::vector<std::string>& lines) {
    check(texts.texts.size() <= kx::LanguageTexts::kLastLine);
    check(texts.texts.size() <= lines.size());
    for (std::size_t i = 0; i < texts.texts.size(); ++i) {
        check(!texts.texts[i].empty());
        check(texts.texts[i] == lines[i]);
    }
    // Reading stopped at an empty line, at the file's end or at the last line.
    const std::size_t count = texts.texts.size();
    check(count == lines.size() || count == kx::LanguageTexts::kLastLine || lines[count].empty());
    check(texts.complete() == (count >= kx::LanguageTexts::kLineCount));

    check(texts.line(0).empty());
    for (std::size_t n = 1; n <= kx::LanguageTexts::kLastLine + 1; ++n) {
        check(texts.line(n) == (n <= count ? texts.texts[n - 1] : std::string()));
    }
    for (int e = -1; e <= kx::LanguageTexts::kErrorDescriptionCount; ++e) {
        const std::string& description = texts.errorDescription(e);
        if (e < 0 || e >= kx::LanguageTexts::kErrorDescriptionCount) {
            check(description.empty());
        } else {
            check(description ==
                  texts.line(kx::LanguageTexts::kFirstErrorLine + static_cast<std::size_t>(e)));
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > kMaxInput) {
        return 0;
    }
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::vector<std::string> lines = kx::splitLines(bytes);
    const kx::LanguageTexts texts = kx::readLanguageTexts(lines);
    checkTexts(texts, lines);

    kx::MessageTexts messages = kx::MessageTexts::defaults();
    messages.apply(texts);
    if (!texts.complete()) {
        const kx::MessageTexts defaults = kx::MessageTexts::defaults();
        check(messages.WarningCaption == defaults.WarningCaption);
        check(messages.NewMacroName == defaults.NewMacroName);
        check(messages.SendStopped == defaults.SendStopped);
    } else {
        // A required line is taken whatever it says; an optional one only
        // when the file has it.
        check(!messages.WarningCaption.empty());
        check(!messages.SendStopped.empty());
    }
    return 0;
}
