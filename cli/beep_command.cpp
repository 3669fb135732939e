#include "beep_command.h"

#include "cli_support.h"
#include "tools/music_designer.h"

#include <cstdio>

namespace kx::cli {

const char* const kBeepUsage = "kestrelix-cli beep [--bpm N] [--length L] NOTE OCTAVE";

namespace {

std::string noteList() {
    std::string names;
    for (std::string_view name : kNoteNames) {
        names += names.empty() ? "" : " ";
        names += name;
    }
    return names;
}

int octaveOperand(const std::string& text) {
    if (text.size() == 1 && text[0] >= '0' + kLowestOctave && text[0] <= '0' + kHighestOctave) {
        return text[0] - '0';
    }
    throw UsageError{"the octave is 1 to 5, not '" + shown(text) + "'"};
}

// "0.02", "1.5", "4": the length with at most two decimal places.
std::string lengthText(double length) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.2f", length);
    std::string text = buffer;
    while (text.back() == '0') {
        text.pop_back();
    }
    if (text.back() == '.') {
        text.pop_back();
    }
    return text;
}

} // namespace

int runBeep(std::vector<std::string> args) {
    Arguments arguments(std::move(args));
    // The tempo and the length are taken as typed into the designer's fields.
    const std::string tempo = arguments.option("--bpm").value_or(std::string(kDefaultTempoText));
    const std::string length =
        arguments.option("--length").value_or(std::string(kDefaultLengthText));
    // No data file is read; --data is taken so that one set of options
    // serves every command.
    arguments.option("--data");
    const std::vector<std::string> operands = arguments.operands();
    if (operands.size() != 2) {
        throw UsageError{operands.size() < 2 ? "a note and an octave are needed"
                                             : "only a note and an octave are taken"};
    }
    const std::optional<int> note = noteIndex(operands[0]);
    if (!note) {
        throw UsageError{"unknown note '" + shown(operands[0]) + "'; the notes are " + noteList()};
    }
    const int octave = octaveOperand(operands[1]);

    const BeepResult result = composeBeep(*note, octave, tempo, length);
    // "-" is the designer's answer for a note it cannot play, and stands
    // where it would stand when the tempo or the length cannot be used.
    writeStandardOutput(result.text + "\r\n");
    switch (result.status) {
    case BeepResult::Status::BadTempo:
        printMessage("kestrelix-cli: the tempo must be a whole number of beats per minute "
                     "above 0, not '" +
                     shown(tempo) + "'");
        return kExitFailed;
    case BeepResult::Status::BadLength:
        printMessage("kestrelix-cli: the length must be a number above 0 (4 for a quarter "
                     "note), not '" +
                     shown(length) + "'");
        return kExitFailed;
    case BeepResult::Status::TooLong:
        printMessage("kestrelix-cli: --length " + shown(length) + " at --bpm " + shown(tempo) +
                     " makes the note longer than BEEP plays: its duration is 1 to " +
                     std::to_string(kLongestBeepDuration) +
                     ", so this note needs a --length of at least " +
                     lengthText(shortestLength(*note, octave, *tempoValue(tempo))) +
                     " at this tempo (or a faster --bpm)");
        return kExitFailed;
    case BeepResult::Status::Statement:
    case BeepResult::Status::OutOfRange:
        break;
    }
    return kExitOk;
}

} // namespace kx::cli
