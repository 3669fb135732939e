#pragma once

#include "transfer/link_settings.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace kx {

class IniFile;

// The section every key lives in.
inline constexpr std::string_view kSettingsSection = "Kestrelix";
inline constexpr std::string_view kSettingsFileName = "Kestrelix.ini";

// Colours as the settings file writes them: 0x00BBGGRR for plain colours,
// 0x80000000 + n for desktop colour n (0 to 24), 0x1FFFFFFF for none.
using ColorValue = std::uint32_t;
inline constexpr ColorValue kColorWindowText = 0x80000008; // clWindowText

// "clRed", "clWindowText"..., or "$" and eight hexadecimal digits.
std::string colorToText(ColorValue color);
std::optional<ColorValue> colorFromText(std::string_view text);

// The longest serial device name the settings file keeps; far beyond any
// real path, short enough that a damaged file cannot fill the dialog.
inline constexpr std::size_t kMaxDeviceBytes = 4096;

// A serial device name the settings file can keep: at most kMaxDeviceBytes,
// no control character (a line break would split the file's line). Empty
// passes: it means "no device chosen".
bool isStorableDevice(std::string_view device);

struct EditorFont {
    std::string name = "Courier New";
    int size = 11; // points; 15 pixels on a 96 dpi screen
    ColorValue color = kColorWindowText;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
};

// "name,size,colour,bold,italic,underline,strikeout".
std::string fontToText(const EditorFont& font);
// Only a value of exactly seven fields gives a font. A size that is not a
// whole number gives 10; a colour that cannot be read keeps the default
// colour; a style field that is not a whole number counts as 0 (style off).
std::optional<EditorFont> fontFromText(std::string_view text);

// Which program makes the sound of "Wav Audio": the external converter when
// it is installed and the built-in writer otherwise, or always one of them.
enum class WavWriter { Automatic, BuiltIn, External };

// The settings-file value of each choice ("auto", "intern", "extern").
std::string_view wavWriterText(WavWriter writer);
std::optional<WavWriter> wavWriterFromText(std::string_view text);

// Everything the settings file holds.
struct Settings {
    LinkSettings link;
    bool autoComplete = false;    // Autovervollst
    bool lineLimit = false;       // Zeilenbeschr
    bool wordWrap = false;        // Zeilenumbruch
    std::string language;         // Sprache: empty, or a language file's name
    EditorFont font;              // Schrift
    std::string model = "1360";   // Modell
    bool instructionHints = true; // Autobeschreibung
    bool assemblerMode = true;    // Assemblermodus
    WavWriter wavWriter = WavWriter::Automatic; // WavWandler, written only when not automatic
};

struct LoadedSettings {
    Settings settings;
    // A serial value was invalid and replaced by its default: write the file back.
    bool rewrite = false;
    // The stored language file does not exist: the user is told, and
    // settings.language is "Deutsch.lng", the language start-up began with.
    bool languageMissing = false;
    // The stored font had exactly seven fields and was applied.
    bool fontApplied = false;
};

// Reads every key with its default and its check. `fileExists` tells whether
// a stored language file name names an existing file.
LoadedSettings loadini(const IniFile& ini,
                       const std::function<bool(const std::string&)>& fileExists);

// Writes the seventeen keys in their fixed order, and Device after CTS when
// a storable device is chosen. Without one the Device key is removed, so a file of a
// user who never chose a device keeps its seventeen keys and a cleared
// choice does not come back at the next start. WavWandler is written the same
// way: only for a choice other than the automatic one.
void speicherini(const Settings& settings, IniFile& ini);

} // namespace kx
