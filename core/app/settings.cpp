#include "app/settings.h"

#include "app/ini_file.h"
#include "text/ascii.h"
#include "text/number_literal.h"
#include "transfer/link_rules.h"

#include <array>
#include <cstddef>
#include <utility>
#include <vector>

namespace kx {
namespace {

struct NamedColor {
    std::string_view name;
    ColorValue value;
};

constexpr ColorValue rgb(unsigned red, unsigned green, unsigned blue) {
    return ColorValue{red} | (ColorValue{green} << 8) | (ColorValue{blue} << 16);
}

constexpr ColorValue kSystemColor = 0x80000000;

// The names the file has always used, so that a file written by an older
// version and one edited by hand keep their meaning. The desktop colours
// must stay in this order: their position is their system colour number.
constexpr std::array<NamedColor, 42> kNamedColors{{
    {"clBlack", rgb(0, 0, 0)},
    {"clMaroon", rgb(128, 0, 0)},
    {"clGreen", rgb(0, 128, 0)},
    {"clOlive", rgb(128, 128, 0)},
    {"clNavy", rgb(0, 0, 128)},
    {"clPurple", rgb(128, 0, 128)},
    {"clTeal", rgb(0, 128, 128)},
    {"clGray", rgb(128, 128, 128)},
    {"clSilver", rgb(192, 192, 192)},
    {"clRed", rgb(255, 0, 0)},
    {"clLime", rgb(0, 255, 0)},
    {"clYellow", rgb(255, 255, 0)},
    {"clBlue", rgb(0, 0, 255)},
    {"clFuchsia", rgb(255, 0, 255)},
    {"clAqua", rgb(0, 255, 255)},
    {"clWhite", rgb(255, 255, 255)},
    {"clScrollBar", kSystemColor + 0},
    {"clBackground", kSystemColor + 1},
    {"clActiveCaption", kSystemColor + 2},
    {"clInactiveCaption", kSystemColor + 3},
    {"clMenu", kSystemColor + 4},
    {"clWindow", kSystemColor + 5},
    {"clWindowFrame", kSystemColor + 6},
    {"clMenuText", kSystemColor + 7},
    {"clWindowText", kSystemColor + 8},
    {"clCaptionText", kSystemColor + 9},
    {"clActiveBorder", kSystemColor + 10},
    {"clInactiveBorder", kSystemColor + 11},
    {"clAppWorkSpace", kSystemColor + 12},
    {"clHighlight", kSystemColor + 13},
    {"clHighlightText", kSystemColor + 14},
    {"clBtnFace", kSystemColor + 15},
    {"clBtnShadow", kSystemColor + 16},
    {"clGrayText", kSystemColor + 17},
    {"clBtnText", kSystemColor + 18},
    {"clInactiveCaptionText", kSystemColor + 19},
    {"clBtnHighlight", kSystemColor + 20},
    {"cl3DDkShadow", kSystemColor + 21},
    {"cl3DLight", kSystemColor + 22},
    {"clInfoText", kSystemColor + 23},
    {"clInfoBk", kSystemColor + 24},
    {"clNone", 0x1FFFFFFF},
}};

bool sameName(std::string_view a, std::string_view b) {
    return equalsIgnoringAsciiCase(a, b);
}

// "$80000008": the written form of a colour covers all 32 bits, beyond the
// signed range the general integer rule accepts.
std::optional<ColorValue> unsignedHex(std::string_view text) {
    if (text.empty() || text.front() != '$') {
        return std::nullopt;
    }
    text.remove_prefix(1);
    if (text.empty()) {
        return std::nullopt;
    }
    std::uint64_t value = 0;
    for (const char c : text) {
        const int digit = hexDigitValue(c);
        if (digit < 0) {
            return std::nullopt;
        }
        value = value * 16 + static_cast<std::uint64_t>(digit);
        if (value > 0xFFFFFFFFu) {
            return std::nullopt;
        }
    }
    return static_cast<ColorValue>(value);
}

std::vector<std::string_view> splitAtCommas(std::string_view text) {
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = text.find(',', start);
        if (comma == std::string_view::npos) {
            fields.push_back(text.substr(start));
            return fields;
        }
        fields.push_back(text.substr(start, comma - start));
        start = comma + 1;
    }
}

// Font styles are on when their number is not 0. A field that is no number
// at all leaves its style off: a damaged value should not make the editor
// text bold or struck out.
bool styleOn(std::string_view field) {
    return parseInteger(field).value_or(0) != 0;
}

// The serial values the link accepts, each with the default that replaces a
// value the link could not use.
bool isOneOf(std::string_view value, std::initializer_list<std::string_view> accepted) {
    for (const std::string_view candidate : accepted) {
        if (value == candidate) {
            return true;
        }
    }
    return false;
}

// A baud rate is a plain count: digits only, no sign or hexadecimal prefix.
bool isBaudRate(std::string_view value) {
    if (value.empty()) {
        return false;
    }
    for (const char c : value) {
        if (c < '0' || c > '9') {
            return false;
        }
    }
    return parseInteger(value).has_value();
}

// The end code is read as the transfer reads it, so "&1A", "&H0D" and "7F"
// all name one byte.
bool isEndCode(std::string_view value) {
    return endCodeByte(value).has_value();
}

constexpr std::string_view kDeviceKey = "Device";
constexpr std::string_view kWavWriterKey = "WavWandler";

std::string_view flagText(bool on) {
    return on ? "1" : "0";
}

// The language file that start-up loads when the stored one has gone.
constexpr std::string_view kFallbackLanguage = "Deutsch.lng";

class Reader {
public:
    explicit Reader(const IniFile& ini) : ini_(ini) {}

    std::optional<std::string> text(std::string_view key) const {
        return ini_.read(kSettingsSection, key);
    }

    // Takes the stored value when `accepted` passes it, else keeps the
    // default in `target` and notes that the file needs correcting.
    template <typename Check>
    void checkedText(std::string_view key, std::string& target, Check accepted) {
        const auto value = text(key);
        if (!value) {
            return;
        }
        if (accepted(*value)) {
            target = *value;
        } else {
            rewrite_ = true;
        }
    }

    void flag(std::string_view key, bool& target) const {
        const auto value = text(key);
        if (!value) {
            return;
        }
        if (const auto number = parseInteger(*value)) {
            target = *number != 0;
        }
    }

    bool rewrite() const { return rewrite_; }

private:
    const IniFile& ini_;
    bool rewrite_ = false;
};

} // namespace

std::string_view wavWriterText(WavWriter writer) {
    switch (writer) {
    case WavWriter::BuiltIn:
        return "intern";
    case WavWriter::External:
        return "extern";
    case WavWriter::Automatic:
        break;
    }
    return "auto";
}

std::optional<WavWriter> wavWriterFromText(std::string_view text) {
    for (const WavWriter writer : {WavWriter::Automatic, WavWriter::BuiltIn, WavWriter::External}) {
        if (text == wavWriterText(writer)) {
            return writer;
        }
    }
    return std::nullopt;
}

bool isStorableDevice(std::string_view device) {
    if (device.size() > kMaxDeviceBytes) {
        return false;
    }
    for (const char c : device) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) {
            return false;
        }
    }
    return true;
}

std::string colorToText(ColorValue color) {
    for (const NamedColor& named : kNamedColors) {
        if (named.value == color) {
            return std::string(named.name);
        }
    }
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text = "$";
    for (int shift = 28; shift >= 0; shift -= 4) {
        text.push_back(kDigits[(color >> shift) & 0xF]);
    }
    return text;
}

std::optional<ColorValue> colorFromText(std::string_view text) {
    for (const NamedColor& named : kNamedColors) {
        if (sameName(named.name, text)) {
            return named.value;
        }
    }
    if (const auto value = unsignedHex(text)) {
        return value;
    }
    if (const auto number = parseInteger(text)) {
        return static_cast<ColorValue>(*number);
    }
    return std::nullopt;
}

std::string fontToText(const EditorFont& font) {
    std::string text = font.name;
    text += ',' + std::to_string(font.size);
    text += ',' + colorToText(font.color);
    for (const bool style : {font.bold, font.italic, font.underline, font.strikeOut}) {
        text += ',';
        text += flagText(style);
    }
    return text;
}

std::optional<EditorFont> fontFromText(std::string_view text) {
    const std::vector<std::string_view> fields = splitAtCommas(text);
    if (fields.size() != 7) {
        return std::nullopt;
    }
    EditorFont font;
    font.name = std::string(fields[0]);
    font.size = parseInteger(fields[1]).value_or(10);
    if (const auto color = colorFromText(fields[2])) {
        font.color = *color;
    }
    font.bold = styleOn(fields[3]);
    font.italic = styleOn(fields[4]);
    font.underline = styleOn(fields[5]);
    font.strikeOut = styleOn(fields[6]);
    return font;
}

LoadedSettings loadini(const IniFile& ini,
                       const std::function<bool(const std::string&)>& fileExists) {
    LoadedSettings loaded;
    Settings& settings = loaded.settings;
    LinkSettings& link = settings.link;
    Reader reader(ini);

    reader.checkedText("Comport", link.Comport, [](std::string_view v) {
        return isOneOf(v, {"1", "2", "3", "4"});
    });
    reader.checkedText("Baudrate", link.Baudrate, isBaudRate);
    reader.checkedText("Datenbits", link.Datenbits, [](std::string_view v) {
        return isOneOf(v, {"7", "8"});
    });
    reader.checkedText("Parity", link.Parity, [](std::string_view v) {
        return isOneOf(v, {"N", "E", "O"});
    });
    reader.checkedText("Stoppbits", link.Stoppbits, [](std::string_view v) {
        return isOneOf(v, {"1", "2"});
    });
    reader.checkedText("Crtyp", link.Crtyp, [](std::string_view v) {
        return isOneOf(v, {"C", "L", "F", "I"});
    });
    reader.checkedText("Endcode", link.Endcode, isEndCode);

    reader.flag("Autoendcode", link.Autoendcode);
    reader.flag("CTS", link.CTS);
    // A damaged device name is dropped without a rewrite: the next write
    // leaves the key out, and until then Comport names the port.
    if (auto device = reader.text(kDeviceKey); device && isStorableDevice(*device)) {
        link.Device = std::move(*device);
    }
    reader.flag("Autovervollst", settings.autoComplete);
    reader.flag("Zeilenbeschr", settings.lineLimit);
    reader.flag("Zeilenumbruch", settings.wordWrap);

    const std::string language = reader.text("Sprache").value_or("");
    if (language.empty() || fileExists(language)) {
        settings.language = language;
    } else {
        settings.language = std::string(kFallbackLanguage);
        loaded.languageMissing = true;
    }

    if (const auto fontText = reader.text("Schrift")) {
        if (auto font = fontFromText(*fontText)) {
            settings.font = std::move(*font);
            loaded.fontApplied = true;
        }
    }

    settings.model = reader.text("Modell").value_or(settings.model);
    reader.flag("Autobeschreibung", settings.instructionHints);
    reader.flag("Assemblermodus", settings.assemblerMode);
    // An unknown value is a choice this version does not know: the
    // automatic one stands, and the file keeps what it says until the user
    // chooses anew.
    if (const auto writer = reader.text(kWavWriterKey)) {
        settings.wavWriter = wavWriterFromText(*writer).value_or(WavWriter::Automatic);
    }

    loaded.rewrite = reader.rewrite();
    return loaded;
}

void speicherini(const Settings& settings, IniFile& ini) {
    const LinkSettings& link = settings.link;
    const auto put = [&ini](std::string_view key, std::string_view value) {
        ini.write(kSettingsSection, key, value);
    };
    put("Comport", link.Comport);
    put("Baudrate", link.Baudrate);
    put("Datenbits", link.Datenbits);
    put("Parity", link.Parity);
    put("Stoppbits", link.Stoppbits);
    put("Crtyp", link.Crtyp);
    put("Endcode", link.Endcode);
    put("Autoendcode", flagText(link.Autoendcode));
    put("CTS", flagText(link.CTS));
    // A name with a line break would split its line and write keys of its
    // own; one the reader would drop is not written either.
    if (link.Device.empty() || !isStorableDevice(link.Device)) {
        ini.remove(kSettingsSection, kDeviceKey);
    } else {
        put(kDeviceKey, link.Device);
    }
    put("Autovervollst", flagText(settings.autoComplete));
    put("Zeilenbeschr", flagText(settings.lineLimit));
    put("Zeilenumbruch", flagText(settings.wordWrap));
    put("Sprache", settings.language);
    put("Schrift", fontToText(settings.font));
    put("Modell", settings.model);
    put("Autobeschreibung", flagText(settings.instructionHints));
    put("Assemblermodus", flagText(settings.assemblerMode));
    if (settings.wavWriter == WavWriter::Automatic) {
        ini.remove(kSettingsSection, kWavWriterKey);
    } else {
        put(kWavWriterKey, wavWriterText(settings.wavWriter));
    }
}

} // namespace kx
