#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace kx {

// A musical note turned into the pocket computer's BEEP statement: the tone
// value follows the note's pitch, the duration value its length at a tempo.

// The note names in the order of the designer's list; a note's index there
// (0 to 11) is its semitone within the octave.
inline constexpr std::array<std::string_view, 12> kNoteNames = {
    "C", "Cis", "D", "Dis", "E", "F", "Fis", "G", "Gis", "A", "Ais", "H"};

inline constexpr int kLowestOctave = 1;
inline constexpr int kHighestOctave = 5;

// What the tempo and length fields hold when the designer starts.
inline constexpr std::string_view kDefaultTempoText = "110";
inline constexpr std::string_view kDefaultLengthText = "16";

// The index of a note name in kNoteNames, letter case ignored ("cis" is
// "Cis"); nothing for a name that is not in the list.
std::optional<int> noteIndex(std::string_view name);

// The tempo field's integer value: blanks around it allowed, an optional
// sign, decimal digits only. Nothing for anything else or a value beyond the
// range of int.
std::optional<int> tempoValue(std::string_view text);

// The length field's decimal number: blanks around it allowed, an optional
// sign, digits with a decimal point or comma, an optional exponent.
// Nothing for anything else or a value that is not finite.
std::optional<double> lengthValue(std::string_view text);

// The unrounded BEEP tone value of a note (index 0 to 11) in an octave; the
// "A" of octave 2 gives 122.95. Outside 0 to 255 the note cannot be played.
double beepTone(int note, int octave);

// The largest duration value a BEEP statement is given: the pocket computer
// keeps the duration in two bytes, so a longer note is no statement it can
// run.
inline constexpr int kLongestBeepDuration = 65535;

struct BeepResult {
    enum class Status {
        Statement,  // `text` is the statement
        OutOfRange, // the tone cannot be played, or the note is too short to sound
        TooLong,    // the duration would pass kLongestBeepDuration
        BadTempo,   // the tempo is empty, not a whole number, 0 or negative
        BadLength,  // the length is empty, not a number, 0 or negative
    };
    Status status = Status::OutOfRange;
    // "BEEP 1,tone,duration", or "-" for every other status.
    std::string text;
};

// The statement for a note (index 0 to 11; octave 1 to 5) with the tempo and
// length fields' texts. The formula divides by the tempo and by the length,
// so a tempo or length that is 0, empty or no number gives "-" instead.
BeepResult composeBeep(int note, int octave, std::string_view tempoText,
                       std::string_view lengthText);

// The smallest length, rounded up to two decimal places, whose duration at
// `tempo` (above 0) still fits kLongestBeepDuration: what a note refused as
// TooLong needs.
double shortestLength(int note, int octave, int tempo);

// The length presets, from the whole note down.
enum class NoteLength { Whole, Half, Quarter, Eighth, Sixteenth };
inline constexpr std::array<NoteLength, 5> kNoteLengths = {NoteLength::Whole, NoteLength::Half,
                                                           NoteLength::Quarter, NoteLength::Eighth,
                                                           NoteLength::Sixteenth};

// The text a preset writes into the length field, dotted or not ("16",
// dotted "10.67").
std::string_view presetLength(NoteLength length, bool dotted);

// The length field's new text when the dotted box becomes checked (`dotted`
// true: two thirds of the length) or cleared (three halves), with one
// decimal place ("16" dotted gives "10.7"). Nothing when the field holds no
// number: it is left as it is.
std::optional<std::string> dottedLength(std::string_view lengthText, bool dotted);

inline constexpr int kLowestTempo = 50;
inline constexpr int kHighestTempo = 250;
inline constexpr int kTempoStep = 5;

// The tempo the arrows write after `steps` clicks (positive up, negative
// down), kept within kLowestTempo to kHighestTempo. They step from the
// field's value; when the field holds no whole number they step from
// `lastPosition`, where they stood before.
int steppedTempo(std::string_view tempoText, int lastPosition, int steps);

} // namespace kx
