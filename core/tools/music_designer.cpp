#include "tools/music_designer.h"

#include "text/ascii.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

namespace kx {
namespace {

std::string_view trimmed(std::string_view text) {
    return trimmedSpacing(text);
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

char lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// A whole number as text: the value rounded half away from zero.
std::string wholeNumber(double value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.0f", std::round(value));
    return buffer;
}

// The tone value of "A" in octave 2 before the offset: 1600/11.
constexpr double kToneScale = 1600.0 / 11.0;
constexpr double kToneOffset = 22.5;
// Seconds times this, divided by (4 * tone + 90), give the duration value.
constexpr double kDurationScale = 256410.2564;

// The duration value of a note before its rounding: a whole note (length 1)
// at the tempo lasts four beats.
double rawDuration(double tone, double tempo, double length) {
    const double seconds = 240.0 / tempo / length;
    return seconds * kDurationScale / (4 * tone + 90) + 0.5;
}

} // namespace

std::optional<int> noteIndex(std::string_view name) {
    for (std::size_t i = 0; i < kNoteNames.size(); ++i) {
        const std::string_view candidate = kNoteNames[i];
        if (candidate.size() == name.size() &&
            std::equal(candidate.begin(), candidate.end(), name.begin(),
                       [](char a, char b) { return lower(a) == lower(b); })) {
            return static_cast<int>(i);
        }
    }
    return std::nullopt;
}

std::optional<int> tempoValue(std::string_view text) {
    text = trimmed(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty() || !std::all_of(text.begin(), text.end(), isDigit)) {
        return std::nullopt;
    }
    long long value = 0;
    for (char c : text) {
        value = value * 10 + (c - '0');
        if (value > std::numeric_limits<int>::max()) {
            return std::nullopt;
        }
    }
    return static_cast<int>(negative ? -value : value);
}

std::optional<double> lengthValue(std::string_view text) {
    text = trimmed(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // from_chars also reads "inf" and "nan"; a length starts with a digit or
    // its decimal point.
    if (text.empty() || !(isDigit(text.front()) || text.front() == '.' || text.front() == ',')) {
        return std::nullopt;
    }
    // A German user writes the decimal comma; the presets write a point.
    std::string number(text);
    std::replace(number.begin(), number.end(), ',', '.');
    double value = 0;
    const char* end = number.data() + number.size();
    const auto [stop, error] =
        std::from_chars(number.data(), end, value, std::chars_format::general);
    if (error != std::errc() || stop != end || !std::isfinite(value)) {
        return std::nullopt;
    }
    return negative ? -value : value;
}

double beepTone(int note, int octave) {
    // Semitones from "A" in octave 2.
    const int semitones = note + 12 * octave - 33;
    return kToneScale / std::pow(2.0, semitones / 12.0) - kToneOffset;
}

BeepResult composeBeep(int note, int octave, std::string_view tempoText,
                       std::string_view lengthText) {
    using Status = BeepResult::Status;
    const std::optional<int> tempo = tempoValue(tempoText);
    if (!tempo || *tempo <= 0) {
        return {Status::BadTempo, "-"};
    }
    const std::optional<double> length = lengthValue(lengthText);
    if (!length || *length <= 0) {
        return {Status::BadLength, "-"};
    }
    const double tone = beepTone(note, octave);
    if (tone < 0 || tone > 255) {
        return {Status::OutOfRange, "-"};
    }
    const double duration = rawDuration(tone, *tempo, *length);
    // The duration is written rounded: what rounds past the largest value
    // (or overflows the double for a tiny length) does not fit.
    if (!std::isfinite(duration) || std::round(duration) > kLongestBeepDuration) {
        return {Status::TooLong, "-"};
    }
    if (duration < 1) {
        return {Status::OutOfRange, "-"};
    }
    return {Status::Statement, "BEEP 1," + wholeNumber(tone) + "," + wholeNumber(duration)};
}

double shortestLength(int note, int octave, int tempo) {
    const double tone = beepTone(note, octave);
    // The duration is the whole note's divided by the length; exactly at
    // the bound it rounds past the largest value, hence the check.
    const double wholeNote = rawDuration(tone, tempo, 1) - 0.5;
    double length = std::ceil(wholeNote / kLongestBeepDuration * 100) / 100;
    if (std::round(rawDuration(tone, tempo, length)) > kLongestBeepDuration) {
        length += 0.01;
    }
    return length;
}

std::string_view presetLength(NoteLength length, bool dotted) {
    switch (length) {
    case NoteLength::Whole:
        return dotted ? "0.67" : "1";
    case NoteLength::Half:
        return dotted ? "1.33" : "2";
    case NoteLength::Quarter:
        return dotted ? "2.67" : "4";
    case NoteLength::Eighth:
        return dotted ? "5.33" : "8";
    case NoteLength::Sixteenth:
        break;
    }
    return dotted ? "10.67" : "16";
}

std::optional<std::string> dottedLength(std::string_view lengthText, bool dotted) {
    const std::optional<double> length = lengthValue(lengthText);
    if (!length) {
        return std::nullopt;
    }
    const double l = *length;
    // A dotted note lasts half as long again: its divisor shrinks to two
    // thirds. 0 stays 0 rather than going through 1/0.
    double result = 0;
    if (l != 0) {
        result = dotted ? 1 / (1 / l + 1 / (2 * l)) : 1 / (1 / l - 1 / (3 * l));
    }
    if (!std::isfinite(result)) {
        return std::nullopt;
    }
    char buffer[400];
    std::snprintf(buffer, sizeof buffer, "%.1f", result);
    return std::string(buffer);
}

int steppedTempo(std::string_view tempoText, int lastPosition, int steps) {
    const std::optional<int> typed = tempoValue(tempoText);
    const long long from = std::clamp(typed.value_or(lastPosition), kLowestTempo, kHighestTempo);
    const long long to = from + static_cast<long long>(steps) * kTempoStep;
    return static_cast<int>(std::clamp<long long>(to, kLowestTempo, kHighestTempo));
}

} // namespace kx
