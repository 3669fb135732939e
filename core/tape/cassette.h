#pragma once

// A program on cassette and back in one step each: the file layout and the
// signal together, as the IDE and the command line use them.

#include "tape/tape_format.h"
#include "tape/tape_signal.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kx::tape {

// Long recordings take a moment: the steps report how far the work has come
// (percent) and what it does now ("layout", "signal", "file"; reading:
// "file", "signal", "blocks").
using CassetteProgress = std::function<void(int percent, std::string_view step)>;

struct CassetteWrite {
    std::string wav;     // the whole WAV file; empty when `problem` says why
    std::string problem; // why the file cannot go on tape
    std::vector<std::string> warnings;
    double seconds = 0; // the recording's length
};

// The WAV file of a program: its tape layout, then the signal.
CassetteWrite cassetteWav(const TapeFile& file, const FormatOptions& format,
                          const SignalOptions& signal, const CassetteProgress& progress = {});

struct CassetteRead {
    std::optional<TapeFile> file;
    // Why nothing was read: where in the recording, which block, what was
    // expected and what was found. Empty when `file` is there.
    std::string problem;
    std::vector<std::string> warnings;
    std::size_t moreFiles = 0; // further files in the same recording, not read
};

// Reads the first file of a recording. `family` is the model's, when the
// user named one; without it the signal decides.
CassetteRead readCassette(std::string_view wavFile, std::optional<Family> family = std::nullopt,
                          const CassetteProgress& progress = {});

// "at 12.35 s, data block 3: the checksum is 0x5C, the data give 0x5D".
std::string tapeProblemText(const TapeProblem& problem);

} // namespace kx::tape
