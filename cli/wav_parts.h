#pragma once

// The pieces the cassette commands share: the models that have a tape
// format, the signal options, and the reading side of the commands.

#include "cli_support.h"
#include "tape/tape_signal.h"
#include "tape/tape_stream.h"

#include <string>
#include <string_view>
#include <vector>

namespace kx::cli {

// A model as the tape knows it: its identifier and its family.
struct TapeModel {
    std::string id; // "1350", "E500"
    tape::Family family = tape::Family::New;
};

// The model of a --model value ("1350", "PC-1350", "e500"); a model without
// a tape format is a usage error that lists the ones there are.
TapeModel tapeModelNamed(std::string_view text);

// "new (PC-1260, 1350, 1401, 1402, 1403, 1421, 1450)".
std::string familyText(tape::Family family);

// --rate, --bits and --invert.
tape::SignalOptions takeSignalOptions(Arguments& arguments);

int decodeWav(std::vector<std::string> args);
int decodeTap(std::vector<std::string> args);
int tapToWav(std::vector<std::string> args);

} // namespace kx::cli
