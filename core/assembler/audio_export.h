#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace kx {

// Model numbers the external WAV converter accepts in its PC: argument.
bool isAudioModel(std::int32_t pcDirectiveValue);

// The message that stops the audio export when the source names no model
// ($PC missing) or one the converter does not know; none when it may go on.
std::optional<std::string> audioModelProblem(std::int32_t pcDirectiveValue);

// The external converter's program name.
inline constexpr const char* kBin2WavProgram = "Bin2Wav";

// How to start the external converter: the program, its arguments (a list,
// never a shell command line, so any file name is safe), the folder to start
// it in, and the input file to write there first.
struct ConverterLaunch {
    std::string program;
    std::vector<std::string> arguments;
    std::filesystem::path workingFolder;
    std::filesystem::path inputFile;
    std::vector<std::uint8_t> inputContent; // the binary image: the converter reads T:BIN
};

// Builds the launch for the file the user chose: the converter reads
// "<base>.bin" and writes "<base>.wav" in the chosen file's folder, for the
// model of the $PC directive and the program's load address. On file systems
// that ignore case the base name is upper-cased, as the converter's own
// examples write it; elsewhere it stays as written so the files are found.
ConverterLaunch Bin2WavLaunch(const std::filesystem::path& chosenFile, std::int32_t pcDirectiveValue,
                              std::uint16_t startAddress, std::span<const std::uint8_t> code,
                              bool caseSensitiveFileNames);

// Whether this platform's usual file system tells letter cases apart.
constexpr bool kCaseSensitiveFileNames =
#if defined(_WIN32) || defined(__APPLE__)
    false;
#else
    true;
#endif

} // namespace kx
