// Reads arbitrary bytes as the settings file. The file must keep its lines
// when written back untouched; the settings read from it, written into it and
// read again must come back the same, with nothing left to correct, and a
// second write must not change the file any more.

#include "app/ini_file.h"
#include "app/settings.h"
#include "text/lines.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

void check(bool condition) {
    if (!condition) {
        __builtin_trap();
    }
}

// A settings file is a few hundred bytes; far more only slows the search.
constexpr std::size_t kMaxInput = std::size_t{1} << 16;

// Whether a language file "exists": decided by the name alone, so that both
// answers occur and every read of the same name gets the same one.
bool languageExists(const std::string& name) {
    return name.size() % 2 == 0;
}

void checkSameFont(const kx::EditorFont& a, const kx::EditorFont& b) {
    check(a.name == b.name);
    check(a.size == b.size);
    check(a.color == b.color);
    check(a.bold == b.bold && a.italic == b.italic);
    check(a.underline == b.underline && a.strikeOut == b.strikeOut);
}

void checkSameSettings(const kx::Settings& a, const kx::Settings& b) {
    const kx::LinkSettings& x = a.link;
    const kx::LinkSettings& y = b.link;
    check(x.Comport == y.Comport && x.Baudrate == y.Baudrate && x.Datenbits == y.Datenbits);
    check(x.Parity == y.Parity && x.Stoppbits == y.Stoppbits && x.Crtyp == y.Crtyp);
    check(x.Endcode == y.Endcode && x.Autoendcode == y.Autoendcode && x.CTS == y.CTS);
    check(x.Device == y.Device);
    check(a.autoComplete == b.autoComplete && a.lineLimit == b.lineLimit);
    check(a.wordWrap == b.wordWrap && a.language == b.language);
    checkSameFont(a.font, b.font);
    check(a.model == b.model);
    check(a.instructionHints == b.instructionHints && a.assemblerMode == b.assemblerMode);
    check(a.wavWriter == b.wavWriter);
}

// Colours and fonts as their own texts: what is written reads back.
void checkValueTexts(std::string_view text) {
    if (const auto color = kx::colorFromText(text)) {
        check(kx::colorFromText(kx::colorToText(*color)) == *color);
    }
    if (const auto font = kx::fontFromText(text)) {
        const auto again = kx::fontFromText(kx::fontToText(*font));
        check(font->name.find(',') == std::string::npos);
        check(again.has_value());
        checkSameFont(*font, *again);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > kMaxInput) {
        return 0;
    }
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    kx::IniFile ini = kx::IniFile::parse(bytes);
    check(ini.lines() == kx::splitLines(bytes));
    // Written back untouched, the file reads as the same lines.
    check(kx::IniFile::parse(ini.text()).lines() == ini.lines());

    const kx::LoadedSettings loaded = kx::loadini(ini, languageExists);
    check(!loaded.languageMissing || loaded.settings.language == "Deutsch.lng");
    check(kx::isStorableDevice(loaded.settings.link.Device));

    // The program writes its settings into the file it read, keeping the
    // user's comments and other sections.
    kx::speicherini(loaded.settings, ini);
    const std::string written = ini.text();
    const kx::IniFile reread = kx::IniFile::parse(written);
    const kx::LoadedSettings again = kx::loadini(reread, languageExists);
    checkSameSettings(loaded.settings, again.settings);
    check(!again.rewrite);
    check(again.fontApplied);
    check(!again.languageMissing || loaded.languageMissing);

    kx::IniFile second = reread;
    kx::speicherini(again.settings, second);
    check(second.text() == written);

    // Every value of the file, read as a colour and as a font.
    for (const std::string& line : ini.lines()) {
        const std::size_t equals = line.find('=');
        if (equals != std::string::npos) {
            checkValueTexts(std::string_view(line).substr(equals + 1));
        }
    }
    return 0;
}
