/*
 * Pins down how settings travel between INI text and memory, with GoogleTest cases that are mostly
 * tables run in a loop. The first tests cover IniFile alone (parse, read, write, remove), the next
 * ones the text forms of colours and fonts, and the last ones loadini and speicherini, which build
 * on all of these. Expected files are compared as whole strings, so line order, untouched lines
 * and CR LF ends are part of the contract. The tests share no mutable state: each loop pass builds
 * its own IniFile or Settings, or the test carries one through a deliberate series of saves.
 */
#include "app/ini_file.h"
#include "app/settings.h"

#include <array>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <string_view>

namespace kx {
namespace {

// ---------------------------------------------------------------- IniFile

struct IniReadCase {
    // The views point at string literals, which live for the whole program, so a table row owns
    // nothing.
    std::string_view text;
    std::string_view section;
    std::string_view key;
    // std::nullopt means the key was not found. That differs from an empty view: the line "x=" is
    // found and has the value "".
    std::optional<std::string_view> expected;
};

// The line is split at its first '='. Blanks around the key are dropped, but the value is kept as
// it stands, so "  key \t= a=b " gives " a=b ". Only the first section of a name is searched: with
// y=3 in a second [A], reading y finds nothing.
TEST(IniFile, ReadsTheFirstMatchingKeyOfTheFirstMatchingSection) {
    const auto cases = std::to_array<IniReadCase>({
        {"[A]\r\nx=1\r\n", "A", "x", "1"},
        {"[A]\r\nx=1\r\n", "a", "X", "1"},
        {"[A]\nx=1\ny=2", "A", "y", "2"},
        {"[A]\rx=1\ry=2\r", "A", "y", "2"},
        {"[A]\r\nx=\r\n", "A", "x", ""},
        {"[A]\r\n  key \t= a=b \r\n", "A", "KEY", " a=b "},
        {" [ A ] \r\nx=1\r\n", "A", "x", "1"},
        {"[A]\r\nx=1\r\nx=2\r\n", "A", "x", "1"},
        {"[A]\r\nx=1\r\n[B]\r\n[A]\r\nx=2\r\ny=3\r\n", "A", "x", "1"},
        {"[A]\r\nx=1\r\n[B]\r\n[A]\r\ny=3\r\n", "A", "y", std::nullopt},
        {"[A]\r\n;x=1\r\n", "A", "x", std::nullopt},
        {"[A]\r\n  ; x=1\r\nx=2\r\n", "A", "x", "2"},
        {"x=1\r\n[A]\r\n", "A", "x", std::nullopt},
        {"[B]\r\nx=1\r\n[A]\r\n", "A", "x", std::nullopt},
        {"[A]\r\nx=1\r\n", "B", "x", std::nullopt},
        {"[A]\r\nxy=1\r\n", "A", "x", std::nullopt},
        {"", "A", "x", std::nullopt},
    });
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << '"' << c.text << "\" [" << c.section << "] " << c.key);
        const auto value = IniFile::parse(c.text).read(c.section, c.key);
        // The assertion comes first because the next step dereferences both optionals. A failed
        // ASSERT leaves the test function, so later rows of the table are then not run.
        ASSERT_EQ(value.has_value(), c.expected.has_value());
        if (c.expected) {
            EXPECT_EQ(*value, *c.expected);
        }
    }
}

// One write into a small file, where expected is the complete text afterwards.
struct IniWriteCase {
    std::string_view what;
    std::string_view text;
    std::string_view section;
    std::string_view key;
    std::string_view value;
    std::string_view expected;
};

// An existing key is overwritten on its own line, which takes the caller's spelling and loses its
// old blanks: "  x = 1" becomes "x=2". A new key goes behind the last non-blank line of the
// section, and a comment counts as non-blank, so y=2 lands after "; end" but before the line of
// two spaces. A section that is absent is added at the end of the file.
TEST(IniFile, WritesInPlaceOrAtTheEndOfTheSection) {
    const auto cases = std::to_array<IniWriteCase>({
        {"replaced in place, key spelled as given", "[A]\r\nx=1\r\ny=2\r\n", "a", "X", "9",
         "[A]\r\nX=9\r\ny=2\r\n"},
        {"blanks around the old key", "[A]\r\n  x = 1\r\n", "A", "x", "2", "[A]\r\nx=2\r\n"},
        {"appended before the blank line that ends the section", "[A]\r\nx=1\r\n\r\n[B]\r\nz=3\r\n",
         "A", "y", "2", "[A]\r\nx=1\r\ny=2\r\n\r\n[B]\r\nz=3\r\n"},
        {"appended after a trailing comment", "[A]\r\nx=1\r\n; end\r\n  \r\n", "A", "y", "2",
         "[A]\r\nx=1\r\n; end\r\ny=2\r\n  \r\n"},
        {"empty section", "[A]\r\n\r\n[B]\r\n", "A", "k", "v", "[A]\r\nk=v\r\n\r\n[B]\r\n"},
        {"new section at the end", "[A]\r\nx=1\r\n", "B", "k", "v", "[A]\r\nx=1\r\n[B]\r\nk=v\r\n"},
        {"empty file", "", "B", "k", "v", "[B]\r\nk=v\r\n"},
        {"comments, stray lines and the comment naming the key stay",
         "; head\r\n[A]\r\n;x=old\r\nstray line\r\nx=1\r\n", "A", "x", "2",
         "; head\r\n[A]\r\n;x=old\r\nstray line\r\nx=2\r\n"},
        {"same key in another section untouched", "[B]\r\nx=1\r\n[A]\r\n", "A", "x", "2",
         "[B]\r\nx=1\r\n[A]\r\nx=2\r\n"},
        {"key before any section untouched", "x=1\r\n[A]\r\n", "A", "x", "2",
         "x=1\r\n[A]\r\nx=2\r\n"},
        {"first of two equal sections", "[A]\r\nx=1\r\n[B]\r\n[a]\r\nx=5\r\n", "A", "y", "2",
         "[A]\r\nx=1\r\ny=2\r\n[B]\r\n[a]\r\nx=5\r\n"},
        {"LF line ends become CR LF", "[A]\nx=1\n\n[B]\n", "A", "x", "2",
         "[A]\r\nx=2\r\n\r\n[B]\r\n"},
        {"CR line ends and no final break", "[A]\rx=1\r[B]", "A", "y", "2",
         "[A]\r\nx=1\r\ny=2\r\n[B]\r\n"},
    });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        IniFile ini = IniFile::parse(c.text);
        ini.write(c.section, c.key, c.value);
        // Comparing the whole text also catches damage to lines the write had no business with,
        // such as the same key in another section.
        EXPECT_EQ(ini.text(), c.expected);
        // Reading back shows that write and read settle on the same section and line. If write
        // used the second of two equal sections, read would miss the value, since it looks only in
        // the first.
        const auto readBack = ini.read(c.section, c.key);
        ASSERT_TRUE(readBack.has_value());
        EXPECT_EQ(*readBack, c.value);
    }
}

struct IniRemoveCase {
    std::string_view what;
    std::string_view text;
    std::string_view section;
    std::string_view key;
    std::string_view expected;
};

// Removal has to take out all copies of the key in the section. With x=1 and x=3 both present,
// deleting just the first would make read return 3 instead of nothing.
TEST(IniFile, RemoveDeletesEveryLineOfTheKeyInItsSection) {
    const auto cases = std::to_array<IniRemoveCase>({
        {"the key's line goes, the others stay", "[A]\r\nx=1\r\ny=2\r\nz=3\r\n", "A", "y",
         "[A]\r\nx=1\r\nz=3\r\n"},
        {"names compare without letter case", "[A]\r\n  KEY = 1\r\n", "a", "key", "[A]\r\n"},
        {"a second copy of the key goes too", "[A]\r\nx=1\r\ny=2\r\nx=3\r\n", "A", "x",
         "[A]\r\ny=2\r\n"},
        {"comments naming the key stay", "[A]\r\n;x=old\r\nx=1\r\n", "A", "x", "[A]\r\n;x=old\r\n"},
        {"the same key elsewhere stays", "x=0\r\n[B]\r\nx=1\r\n[A]\r\nx=2\r\n[C]\r\nx=3\r\n", "A",
         "x", "x=0\r\n[B]\r\nx=1\r\n[A]\r\n[C]\r\nx=3\r\n"},
        {"only the first of two equal sections counts", "[A]\r\nx=1\r\n[B]\r\n[A]\r\nx=2\r\n", "A",
         "x", "[A]\r\n[B]\r\n[A]\r\nx=2\r\n"},
        {"an absent key changes nothing", "[A]\r\nx=1\r\n\r\n[B]\r\n", "A", "y",
         "[A]\r\nx=1\r\n\r\n[B]\r\n"},
        {"an absent section changes nothing", "[B]\r\nx=1\r\n", "A", "x", "[B]\r\nx=1\r\n"},
        {"an empty file stays empty", "", "A", "x", ""},
    });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        IniFile ini = IniFile::parse(c.text);
        ini.remove(c.section, c.key);
        EXPECT_EQ(ini.text(), c.expected);
        // This holds even where the text still has the key. In the row with two [A] sections, x=2
        // stays in the second one, but read does not go past the first.
        EXPECT_FALSE(ini.read(c.section, c.key).has_value());
    }
}

// ----------------------------------------------------------------- Colours

struct NamedColorCase {
    // The text form: a colour name in kColorNames, or the '$' form in the table of unnamed
    // colours.
    std::string_view name;
    ColorValue value;
};

// Plain colours are 0x00BBGGRR: red in the low byte.
constexpr auto kColorNames = std::to_array<NamedColorCase>({
    {"clBlack", 0x000000},
    {"clMaroon", 0x000080},
    {"clGreen", 0x008000},
    {"clOlive", 0x008080},
    {"clNavy", 0x800000},
    {"clPurple", 0x800080},
    {"clTeal", 0x808000},
    {"clGray", 0x808080},
    {"clSilver", 0xC0C0C0},
    {"clRed", 0x0000FF},
    {"clLime", 0x00FF00},
    {"clYellow", 0x00FFFF},
    {"clBlue", 0xFF0000},
    {"clFuchsia", 0xFF00FF},
    {"clAqua", 0xFFFF00},
    {"clWhite", 0xFFFFFF},
    {"clScrollBar", 0x80000000},
    {"clBackground", 0x80000001},
    {"clActiveCaption", 0x80000002},
    {"clInactiveCaption", 0x80000003},
    {"clMenu", 0x80000004},
    {"clWindow", 0x80000005},
    {"clWindowFrame", 0x80000006},
    {"clMenuText", 0x80000007},
    {"clWindowText", 0x80000008},
    {"clCaptionText", 0x80000009},
    {"clActiveBorder", 0x8000000A},
    {"clInactiveBorder", 0x8000000B},
    {"clAppWorkSpace", 0x8000000C},
    {"clHighlight", 0x8000000D},
    {"clHighlightText", 0x8000000E},
    {"clBtnFace", 0x8000000F},
    {"clBtnShadow", 0x80000010},
    {"clGrayText", 0x80000011},
    {"clBtnText", 0x80000012},
    {"clInactiveCaptionText", 0x80000013},
    {"clBtnHighlight", 0x80000014},
    {"cl3DDkShadow", 0x80000015},
    {"cl3DLight", 0x80000016},
    {"clInfoText", 0x80000017},
    {"clInfoBk", 0x80000018},
    {"clNone", 536870911},
});

// Upper-cases just the letters a to z, so the result does not depend on the locale. Digits stay as
// they are: "cl3DLight" becomes "CL3DLIGHT". The loop works on the copy, and the caller's text is
// not touched.
std::string asciiUpper(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return out;
}

// Writing must give the exact spelling in the table, while reading accepts any letter case. Each
// value may appear only once in kColorNames: colorToText returns one name per value, so a second
// name for the same value would fail here.
TEST(SettingsColor, NamedColoursBothWays) {
    // The font tests use this constant as the expected fallback colour, so its number is fixed
    // here on its own.
    EXPECT_EQ(kColorWindowText, 0x80000008u);
    for (const auto& c : kColorNames) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(colorToText(c.value), c.name);
        EXPECT_EQ(colorFromText(c.name), c.value);
        EXPECT_EQ(colorFromText(asciiUpper(c.name)), c.value);
    }
}

// The digits are upper case and padded with zeros to eight, so 0x00123456 is written as
// "$00123456". The last row is one above clNone, whose 536870911 is 0x1FFFFFFF, and must not get a
// name.
TEST(SettingsColor, UnnamedColoursAreEightHexDigits) {
    const auto cases = std::to_array<NamedColorCase>({
        {"$00123456", 0x00123456},
        {"$00ABCDEF", 0x00ABCDEF},
        {"$FFFFFFFF", 0xFFFFFFFF},
        {"$80000019", 0x80000019}, // one past the last desktop colour
        {"$20000000", 0x20000000},
    });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(colorToText(c.value), c.name);
        EXPECT_EQ(colorFromText(c.name), c.value);
    }
}

// An empty optional means that the text is not a colour at all.
struct ColorReadCase {
    std::string_view text;
    std::optional<ColorValue> expected;
};

// Hex may be short and in lower case, unlike the form that is written. Negative decimals wrap to
// 32 bits: -2147483640 + 4294967296 = 2147483656, which is 0x80000008. "$100000000" needs 33 bits
// and is refused. The whole text must match, so "12x" and "clRed " with its trailing blank fail
// too.
TEST(SettingsColor, ReadsNamesHexAndDecimal) {
    const auto cases = std::to_array<ColorReadCase>({
        {"clred", 0x0000FF},
        {"$ff", 0xFF},
        {"$0000FF", 0xFF},
        {"$80000008", 0x80000008},
        {"255", 0xFF},
        {"-1", 0xFFFFFFFF},
        {"-2147483640", 0x80000008},
        {"$100000000", std::nullopt},
        {"red", std::nullopt},
        {"", std::nullopt},
        {"$", std::nullopt},
        {"12x", std::nullopt},
        {"clRed ", std::nullopt},
    });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(colorFromText(c.text), c.expected);
    }
}

// ------------------------------------------------------------------- Fonts

void expectSameFont(const EditorFont& actual, const EditorFont& expected) {
    // Fields are compared one by one so that a failure names the field. EXPECT goes on after a
    // mismatch, so one run shows all the differences.
    EXPECT_EQ(actual.name, expected.name);
    EXPECT_EQ(actual.size, expected.size);
    EXPECT_EQ(actual.color, expected.color);
    EXPECT_EQ(actual.bold, expected.bold);
    EXPECT_EQ(actual.italic, expected.italic);
    EXPECT_EQ(actual.underline, expected.underline);
    EXPECT_EQ(actual.strikeOut, expected.strikeOut);
}

// Sets each field that expectSameFont compares, so an expected font does not lean on the defaults
// of EditorFont.
EditorFont makeFont(std::string name, int size, ColorValue color, bool bold, bool italic,
                    bool underline, bool strikeOut) {
    EditorFont font;
    font.name = std::move(name);
    font.size = size;
    font.color = color;
    font.bold = bold;
    font.italic = italic;
    font.underline = underline;
    font.strikeOut = strikeOut;
    return font;
}

// An empty optional means that the text is refused as a whole, which happens when it does not have
// seven fields.
struct FontCase {
    std::string_view text;
    std::optional<EditorFont> expected;
};

// The count of fields decides whether there is a font at all; a bad field inside only falls back.
// Six commas make seven empty fields and are accepted, while six or eight fields are refused. An
// unreadable size becomes 10, not the 11 of a default EditorFont. Styles are numbers and any
// non-zero one is on, so "2", "-1" and "$1" all switch a style on.
TEST(SettingsFont, ReadsOnlySevenFields) {
    const auto cases = std::to_array<FontCase>({
        {"Arial,12,clRed,1,0,0,0", makeFont("Arial", 12, 0x0000FF, true, false, false, false)},
        {"Courier New,x,clBlue,0,1,0,1",
         makeFont("Courier New", 10, 0xFF0000, false, true, false, true)},
        {"Times,9,$00123456,0,0,1,0", makeFont("Times", 9, 0x123456, false, false, true, false)},
        // An unreadable colour keeps the default; a style that is no number stays off.
        {"Times,9,nonsense,b,0,-1,0",
         makeFont("Times", 9, kColorWindowText, false, false, true, false)},
        {"Lucida,,255,2,,x,$1", makeFont("Lucida", 10, 0xFF, true, false, false, true)},
        {",,,,,,", makeFont("", 10, kColorWindowText, false, false, false, false)},
        {"Arial,12", std::nullopt},
        {"Arial,12,clRed,1,0,0", std::nullopt},
        {"Arial,12,clRed,1,0,0,0,0", std::nullopt},
        {"Arial", std::nullopt},
        {"", std::nullopt},
    });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto font = fontFromText(c.text);
        ASSERT_EQ(font.has_value(), c.expected.has_value());
        if (c.expected) {
            expectSameFont(*font, *c.expected);
        }
    }
}

// Writing is stricter than reading: styles come out as 0 or 1, and a colour as its name where it
// has one, otherwise as eight hex digits.
TEST(SettingsFont, WritesSevenFieldsWithoutSpacesAndReadsThemBack) {
    const auto cases = std::to_array<std::pair<EditorFont, std::string_view>>({
        {EditorFont{}, "Courier New,11,clWindowText,0,0,0,0"},
        {makeFont("Arial", 12, 0x0000FF, true, false, false, false), "Arial,12,clRed,1,0,0,0"},
        {makeFont("Small Fonts", 7, 0x00123456, true, true, true, true),
         "Small Fonts,7,$00123456,1,1,1,1"},
    });
    for (const auto& [font, text] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(fontToText(font), text);
        const auto back = fontFromText(fontToText(font));
        ASSERT_TRUE(back.has_value());
        expectSameFont(*back, font);
    }
}

// ---------------------------------------------------------------- loadini

void expectSameSettings(const Settings& actual, const Settings& expected) {
    // A field added to Settings must be added here as well. Otherwise the load and round-trip
    // tests would pass without looking at it.
    EXPECT_EQ(actual.link.Comport, expected.link.Comport);
    EXPECT_EQ(actual.link.Baudrate, expected.link.Baudrate);
    EXPECT_EQ(actual.link.Datenbits, expected.link.Datenbits);
    EXPECT_EQ(actual.link.Parity, expected.link.Parity);
    EXPECT_EQ(actual.link.Stoppbits, expected.link.Stoppbits);
    EXPECT_EQ(actual.link.Crtyp, expected.link.Crtyp);
    EXPECT_EQ(actual.link.Endcode, expected.link.Endcode);
    EXPECT_EQ(actual.link.Autoendcode, expected.link.Autoendcode);
    EXPECT_EQ(actual.link.CTS, expected.link.CTS);
    EXPECT_EQ(actual.link.Device, expected.link.Device);
    EXPECT_EQ(actual.autoComplete, expected.autoComplete);
    EXPECT_EQ(actual.lineLimit, expected.lineLimit);
    EXPECT_EQ(actual.wordWrap, expected.wordWrap);
    EXPECT_EQ(actual.language, expected.language);
    expectSameFont(actual.font, expected.font);
    EXPECT_EQ(actual.model, expected.model);
    EXPECT_EQ(actual.instructionHints, expected.instructionHints);
    EXPECT_EQ(actual.assemblerMode, expected.assemblerMode);
    EXPECT_EQ(actual.wavWriter, expected.wavWriter);
}

// Stands in for the check whether a language file exists, so the load tests do not depend on the
// disk. It knows one name; any other one, such as "Gone.lng", counts as missing.
bool englishExists(const std::string& name) {
    return name == "English.lng";
}

LoadedSettings loadText(std::string_view text) {
    return loadini(IniFile::parse(text), englishExists);
}

// One line of input and its effect, given as a change to the defaults, so a row names only what
// differs.
struct LoadCase {
    std::string_view line;                 // one line of the [Kestrelix] section
    std::function<void(Settings&)> change; // from the defaults
    // True when loadini must ask for the file to be saved again because it replaced a bad value.
    bool rewrite = false;
};

// For rows whose value is rejected or equals the default: the expected settings are then the plain
// defaults.
void unchanged(Settings&) {}

// Bad values of Comport, Baudrate, Datenbits, Parity, Stoppbits, Crtyp and Endcode fall back to
// the default and ask for a rewrite. The other keys in the table fall back silently. A flag that
// is no number keeps its default instead of going off, so "CTS=yes" and "Assemblermodus=off" both
// leave the flag on. Any non-zero number is on, such as 7 or -1. Endcode keeps its spelling,
// prefix included, but "&100" is too large and lower-case "ff" is refused.
TEST(SettingsLoad, ChecksEveryValueAgainstItsDefault) {
    const auto cases = std::to_array<LoadCase>({
        {"Comport=5", unchanged, true},
        {"Comport=0", unchanged, true},
        {"Comport=4", [](Settings& s) { s.link.Comport = "4"; }},
        {"comport=3", [](Settings& s) { s.link.Comport = "3"; }},
        {"Baudrate=12x0", unchanged, true},
        {"Baudrate=-9600", unchanged, true},
        {"Baudrate=$2580", unchanged, true},
        {"Baudrate=", unchanged, true},
        {"Baudrate=9600", [](Settings& s) { s.link.Baudrate = "9600"; }},
        {"Datenbits=7", [](Settings& s) { s.link.Datenbits = "7"; }},
        {"Datenbits=9", unchanged, true},
        {"Parity=E", [](Settings& s) { s.link.Parity = "E"; }},
        {"Parity=O", [](Settings& s) { s.link.Parity = "O"; }},
        {"Parity=n", unchanged, true},
        {"Stoppbits=2", [](Settings& s) { s.link.Stoppbits = "2"; }},
        {"Stoppbits=1.5", unchanged, true},
        {"Crtyp=I", [](Settings& s) { s.link.Crtyp = "I"; }},
        {"Crtyp=X", unchanged, true},
        {"Endcode=&H0D", [](Settings& s) { s.link.Endcode = "&H0D"; }},
        {"Endcode=7F", [](Settings& s) { s.link.Endcode = "7F"; }},
        {"Endcode=&FF", [](Settings& s) { s.link.Endcode = "&FF"; }},
        {"Endcode=0", [](Settings& s) { s.link.Endcode = "0"; }},
        {"Endcode=&100", unchanged, true},
        {"Endcode=xyz", unchanged, true},
        {"Endcode=ff", unchanged, true},
        {"Endcode=", unchanged, true},
        {"Autoendcode=1", [](Settings& s) { s.link.Autoendcode = true; }},
        {"Autoendcode=yes", unchanged},
        {"CTS=yes", unchanged},
        {"CTS=2", unchanged},
        {"Autoendcode=-1", [](Settings& s) { s.link.Autoendcode = true; }},
        {"CTS=0", [](Settings& s) { s.link.CTS = false; }},
        {"Autovervollst=1", [](Settings& s) { s.autoComplete = true; }},
        {"Zeilenbeschr=7", [](Settings& s) { s.lineLimit = true; }},
        {"Zeilenumbruch=1", [](Settings& s) { s.wordWrap = true; }},
        {"Zeilenumbruch=on", unchanged},
        {"Autobeschreibung=0", [](Settings& s) { s.instructionHints = false; }},
        {"Assemblermodus=0", [](Settings& s) { s.assemblerMode = false; }},
        {"Assemblermodus=off", unchanged},
        {"Sprache=", unchanged},
        {"Sprache=English.lng", [](Settings& s) { s.language = "English.lng"; }},
        {"Modell=E500", [](Settings& s) { s.model = "E500"; }},
        {"Modell=", [](Settings& s) { s.model = ""; }},
        {"Schrift=Arial,12", unchanged},
        {"Device=/dev/ttyUSB0", [](Settings& s) { s.link.Device = "/dev/ttyUSB0"; }},
        {"device=COM7", [](Settings& s) { s.link.Device = "COM7"; }},
        {"Device=/dev/serial/by-id/usb-FTDI_FT232R_A9-if00-port0 ",
         [](Settings& s) { s.link.Device = "/dev/serial/by-id/usb-FTDI_FT232R_A9-if00-port0 "; }},
        {"Device=", unchanged},
        // A control character cannot be part of a device the user chose:
        // the value is dropped, Comport names the port, nothing is rewritten.
        {"Device=/dev/tty\tUSB0", unchanged},
        {"Device=\x1b[2J", unchanged},
        {"Device=COM7\x7f", unchanged},
        {"WavWandler=intern", [](Settings& s) { s.wavWriter = WavWriter::BuiltIn; }},
        {"WavWandler=extern", [](Settings& s) { s.wavWriter = WavWriter::External; }},
        {"WavWandler=auto", unchanged},
        {"WavWandler=Bin2Wav", unchanged},
    });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        // Each row gets a file of its own with a single key, so the rewrite flag can only come
        // from that line.
        const LoadedSettings loaded = loadText("[Kestrelix]\r\n" + std::string(c.line) + "\r\n");
        Settings expected;
        c.change(expected);
        expectSameSettings(loaded.settings, expected);
        EXPECT_EQ(loaded.rewrite, c.rewrite);
        // Neither flag may be set by these rows: an empty Sprache is not a missing file, and
        // "Arial,12" has too few fields to count as a font.
        EXPECT_FALSE(loaded.languageMissing);
        EXPECT_FALSE(loaded.fontApplied);
    }
}

TEST(SettingsLoad, DeviceNameUpToItsLimitIsKept) {
    // Tests the limit itself, one byte more, and a very long name. The list needs a single element
    // type, hence std::size_t{100000}.
    for (const std::size_t size : {kMaxDeviceBytes, kMaxDeviceBytes + 1, std::size_t{100000}}) {
        SCOPED_TRACE(size);
        // "/dev/" is five bytes, so size - 5 further characters give a name of exactly size bytes.
        // The sizes must therefore be at least 5.
        const std::string device = "/dev/" + std::string(size - 5, 'x');
        const LoadedSettings loaded = loadText("[Kestrelix]\r\nDevice=" + device + "\r\n");
        // A name that is too long is dropped whole, not cut: a shortened path would name a
        // different device.
        EXPECT_EQ(loaded.settings.link.Device, size <= kMaxDeviceBytes ? device : "");
        EXPECT_FALSE(loaded.rewrite);
    }
}

TEST(SettingsLoad, MissingFileGivesDefaultsWithoutRewrite) {
    // In [Kestrelix], Comport=5 would ask for a rewrite and Gone.lng would report a missing
    // language. Under [Other] they must do neither, which shows that loadini reads its own section
    // only.
    for (const std::string_view text : {"", "[Other]\r\nComport=5\r\nSprache=Gone.lng\r\n"}) {
        SCOPED_TRACE(text);
        const LoadedSettings loaded = loadText(text);
        const Settings defaults;
        expectSameSettings(loaded.settings, defaults);
        EXPECT_FALSE(loaded.rewrite);
        EXPECT_FALSE(loaded.languageMissing);
        EXPECT_FALSE(loaded.fontApplied);
    }
}

// The fallback name is set explicitly and is not the default, which is an empty language. The file
// is not marked for rewriting, so the user's choice stays in it.
TEST(SettingsLoad, MissingLanguageFileFallsBackToGerman) {
    const LoadedSettings loaded = loadText("[Kestrelix]\r\nSprache=Gone.lng\r\n");
    EXPECT_TRUE(loaded.languageMissing);
    EXPECT_EQ(loaded.settings.language, "Deutsch.lng");
    EXPECT_FALSE(loaded.rewrite);
}

TEST(SettingsLoad, SevenFieldFontIsApplied) {
    const LoadedSettings loaded = loadText("[Kestrelix]\r\nSchrift=Arial,12,clRed,1,0,0,0\r\n");
    // fontApplied tells a font that was read from the file apart from the built-in default, which
    // the font value alone could not show.
    EXPECT_TRUE(loaded.fontApplied);
    expectSameFont(loaded.settings.font,
                   makeFont("Arial", 12, 0x0000FF, true, false, false, false));
}

// ------------------------------------------------------------ speicherini

constexpr std::string_view kDefaultFile = "[Kestrelix]\r\n"
                                          "Comport=1\r\n"
                                          "Baudrate=1200\r\n"
                                          "Datenbits=8\r\n"
                                          "Parity=N\r\n"
                                          "Stoppbits=1\r\n"
                                          "Crtyp=C\r\n"
                                          "Endcode=&1A\r\n"
                                          "Autoendcode=0\r\n"
                                          "CTS=1\r\n"
                                          "Autovervollst=0\r\n"
                                          "Zeilenbeschr=0\r\n"
                                          "Zeilenumbruch=0\r\n"
                                          "Sprache=\r\n"
                                          "Schrift=Courier New,11,clWindowText,0,0,0,0\r\n"
                                          "Modell=1360\r\n"
                                          "Autobeschreibung=1\r\n"
                                          "Assemblermodus=1\r\n";

TEST(SettingsSave, FirstWriteHoldsTheSectionAndAllKeysInOrder) {
    // A new file starts as its section line alone; an empty text gives the same.
    for (const std::string_view start : {"", "[Kestrelix]\r\n"}) {
        SCOPED_TRACE(start);
        IniFile ini = IniFile::parse(start);
        const Settings defaults;
        // Default settings have no chosen Device and no chosen WavWriter, so neither key appears
        // in kDefaultFile. The order of the lines follows from the order in which speicherini
        // writes the keys, since each new key is appended.
        speicherini(defaults, ini);
        EXPECT_EQ(ini.text(), kDefaultFile);
    }
}

// Keys already present keep their place, so Modell stays ahead of Comport although a new file has
// it near the end. The missing keys are added in the usual order before the blank line, and
// Comport=7 under [Recent] is left alone.
TEST(SettingsSave, CorrectedValueIsRewrittenInPlace) {
    IniFile ini = IniFile::parse("; Kestrelix\r\n"
                                 "[Kestrelix]\r\n"
                                 "Modell=E500\r\n"
                                 "Comport=5\r\n"
                                 "\r\n"
                                 "[Recent]\r\n"
                                 "Comport=7\r\n");
    const LoadedSettings loaded = loadini(ini, englishExists);
    ASSERT_TRUE(loaded.rewrite);
    EXPECT_EQ(loaded.settings.link.Comport, "1");
    speicherini(loaded.settings, ini);
    EXPECT_EQ(ini.text(), "; Kestrelix\r\n"
                          "[Kestrelix]\r\n"
                          "Modell=E500\r\n"
                          "Comport=1\r\n"
                          "Baudrate=1200\r\n"
                          "Datenbits=8\r\n"
                          "Parity=N\r\n"
                          "Stoppbits=1\r\n"
                          "Crtyp=C\r\n"
                          "Endcode=&1A\r\n"
                          "Autoendcode=0\r\n"
                          "CTS=1\r\n"
                          "Autovervollst=0\r\n"
                          "Zeilenbeschr=0\r\n"
                          "Zeilenumbruch=0\r\n"
                          "Sprache=\r\n"
                          "Schrift=Courier New,11,clWindowText,0,0,0,0\r\n"
                          "Autobeschreibung=1\r\n"
                          "Assemblermodus=1\r\n"
                          "\r\n"
                          "[Recent]\r\n"
                          "Comport=7\r\n");
    // Once saved, the corrected file must load without another request. Otherwise each load would
    // cause a new write.
    EXPECT_FALSE(loadini(ini, englishExists).rewrite);
}

TEST(SettingsSave, ChosenDeviceIsWrittenRightAfterCts) {
    IniFile ini;
    Settings settings;
    settings.link.Device = "/dev/ttyUSB0";
    speicherini(settings, ini);
    std::string expected(kDefaultFile);
    const std::string cts = "CTS=1\r\n";
    // Builds the expected text from kDefaultFile by inserting directly behind the CTS line. This
    // relies on that line being spelled there exactly as in cts.
    expected.insert(expected.find(cts) + cts.size(), "Device=/dev/ttyUSB0\r\n");
    EXPECT_EQ(ini.text(), expected);
}

// The automatic choice leaves a file as it was; the others are written last
// and read back, and going back to automatic removes the key.
TEST(SettingsSave, WavWriterIsWrittenOnlyWhenChosen) {
    IniFile ini = IniFile::parse(kDefaultFile);
    Settings settings;
    // Saving the same values over a complete file must give back the identical text, with no key
    // moved or added.
    speicherini(settings, ini);
    EXPECT_EQ(ini.text(), std::string(kDefaultFile));
    for (const WavWriter writer : {WavWriter::BuiltIn, WavWriter::External}) {
        settings.wavWriter = writer;
        speicherini(settings, ini);
        // On the second pass the key already exists, so External has to replace BuiltIn on the
        // same line instead of adding another.
        EXPECT_EQ(ini.text(),
                  std::string(kDefaultFile) + "WavWandler=" + std::string(wavWriterText(writer)) +
                      "\r\n");
        EXPECT_EQ(loadini(ini, englishExists).settings.wavWriter, writer);
    }
    settings.wavWriter = WavWriter::Automatic;
    speicherini(settings, ini);
    EXPECT_EQ(ini.text(), std::string(kDefaultFile));
}

// Here the other keys exist already, so Device is appended as the last line of the section and not
// after CTS as in a new file. Its place depends on the file's history; the value read back does
// not.
TEST(SettingsSave, DeviceChosenLaterJoinsAnExistingFile) {
    IniFile ini = IniFile::parse(kDefaultFile);
    Settings settings;
    settings.link.Device = "COM7";
    speicherini(settings, ini);
    EXPECT_EQ(ini.text(), std::string(kDefaultFile) + "Device=COM7\r\n");
    EXPECT_EQ(loadini(ini, englishExists).settings.link.Device, "COM7");
}

TEST(SettingsSave, ClearedDeviceLeavesNoKeyBehind) {
    // Written once, chosen again, then cleared: the file returns to the
    // seventeen keys, and a stray second Device line from a hand edit goes too.
    IniFile ini;
    Settings settings;
    settings.link.Device = "/dev/ttyUSB0";
    speicherini(settings, ini);
    settings.link.Device = "/dev/ttyACM0";
    speicherini(settings, ini);
    // The second choice must have replaced the first, since read returns the first Device line it
    // meets.
    EXPECT_EQ(ini.read(kSettingsSection, "Device"), "/dev/ttyACM0");
    // The text ends with the lines of [Kestrelix], so the added line falls into that section.
    // edited now holds two Device lines, one after CTS and one at the end.
    IniFile edited = IniFile::parse(ini.text() + "Device=/dev/ttyS9\r\n");

    // An empty Device stands for no choice, and saving it removes the key instead of writing
    // "Device=". Both files must come back to the same text, which needs all the copies to be
    // deleted.
    settings.link.Device.clear();
    speicherini(settings, ini);
    speicherini(settings, edited);
    EXPECT_EQ(ini.text(), kDefaultFile);
    EXPECT_EQ(edited.text(), kDefaultFile);
    EXPECT_EQ(loadini(edited, englishExists).settings.link.Device, "");
}

// Written as it is, the first name would put "Comport=4" on a line of its own. The third is five
// bytes over the limit, because "/dev/" comes on top of kMaxDeviceBytes characters.
TEST(SettingsSave, DeviceTheReaderWouldDropIsNotWritten) {
    // A line break in the name would otherwise add keys of its own.
    const auto devices = std::to_array<std::string>({
        "COM7\r\nComport=4",
        "/dev/tty\tUSB0",
        "/dev/" + std::string(kMaxDeviceBytes, 'x'),
    });
    for (const std::string& device : devices) {
        SCOPED_TRACE(device.substr(0, 20));
        // The file starts with a valid Device, so the test also shows that a refused name removes
        // the old line. If it stayed, the next load would open with a device that is no longer the
        // one in the settings.
        IniFile ini = IniFile::parse(std::string(kDefaultFile) + "Device=/dev/ttyUSB0\r\n");
        Settings settings;
        settings.link.Device = device;
        speicherini(settings, ini);
        EXPECT_EQ(ini.text(), kDefaultFile);
    }
}

// Saves into an empty file, parses the resulting text afresh and loads it. The settings passed in
// must hold values that the reader accepts, and a language that is empty or known to
// englishExists; otherwise the flags below would differ.
void expectRoundTrip(const Settings& settings) {
    // The model tells the two calls apart in a failure message: "1360" for the defaults and "E500"
    // for the changed settings.
    SCOPED_TRACE(settings.model);
    IniFile ini;
    speicherini(settings, ini);
    const LoadedSettings loaded = loadText(ini.text());
    expectSameSettings(loaded.settings, settings);
    EXPECT_FALSE(loaded.rewrite);
    EXPECT_FALSE(loaded.languageMissing);
    // speicherini writes the font even when it is the default one, so a saved file reports a font
    // on loading.
    EXPECT_TRUE(loaded.fontApplied);
}

TEST(SettingsSave, RoundTripKeepsEveryValue) {
    // Each setting assigned here differs from its default. A key that was not saved, or not read,
    // would come back as the default and be noticed. wavWriter stays at its default; its round
    // trip is checked in WavWriterIsWrittenOnlyWhenChosen.
    Settings changed;
    changed.link.Comport = "3";
    changed.link.Baudrate = "9600";
    changed.link.Datenbits = "7";
    changed.link.Parity = "E";
    changed.link.Stoppbits = "2";
    changed.link.Crtyp = "L";
    changed.link.Endcode = "&H0D";
    changed.link.Autoendcode = true;
    changed.link.CTS = false;
    changed.link.Device = "/dev/serial/by-id/usb-Prolific_PL2303-if00-port0";
    changed.autoComplete = true;
    changed.lineLimit = true;
    changed.wordWrap = true;
    changed.language = "English.lng";
    changed.font = makeFont("Lucida Console", 9, 0x00123456, false, true, true, false);
    changed.model = "E500";
    changed.instructionHints = false;
    changed.assemblerMode = false;

    const Settings defaults;
    expectRoundTrip(defaults);
    expectRoundTrip(changed);
}

} // namespace
} // namespace kx
