/*
 * Checks whether the $PC value suits audio output and describes how to launch the external
 * converter, including the content of its input file. Nothing is written or started here: the
 * caller gets it all in a ConverterLaunch. Bin2WavLaunch does not check the model, so
 * audioModelProblem has to be asked first.
 */
#include "assembler/audio_export.h"

#include <algorithm>
#include <array>

namespace kx {
namespace {

constexpr std::array<std::int32_t, 10> kAudioModels = {1245, 1251, 1261, 1350, 1360,
                                                       1401, 1402, 1403, 1450, 1475};

} // namespace

bool isAudioModel(std::int32_t pcDirectiveValue) {
    return std::find(kAudioModels.begin(), kAudioModels.end(), pcDirectiveValue) !=
           kAudioModels.end();
}

std::optional<std::string> audioModelProblem(std::int32_t pcDirectiveValue) {
    // Zero is what the assembler holds when no $PC set a value, so it gets its own message.
    if (pcDirectiveValue == 0) {
        return "Please indicate the Pocket Computer model using the $PC compiler directive";
    }
    if (!isAudioModel(pcDirectiveValue)) {
        return "Not a valid Pocket Computer value in the $PC compiler directive. Valid models "
               "are: 1245, 1251, 1261, 1350, 1360, 1450 and 1475.";
    }
    return std::nullopt;
}

ConverterLaunch Bin2WavLaunch(const std::filesystem::path& chosenFile, std::int32_t pcDirectiveValue,
                              std::uint16_t startAddress, std::span<const std::uint8_t> code,
                              bool caseSensitiveFileNames) {
    std::string base = chosenFile.stem().string();
    if (!caseSensitiveFileNames) {
        // Only a to z are raised; other bytes stay. A chosen "demo.wav" gives DEMO.bin and
        // DEMO.wav.
        std::transform(base.begin(), base.end(), base.begin(), [](char c) {
            return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
        });
    }
    ConverterLaunch launch;
    launch.program = kBin2WavProgram;
    // The file names carry no folder, so the converter must run in workingFolder, where inputFile
    // lies.
    launch.arguments = {base + ".bin",
                        base + ".wav",
                        "T:BIN",
                        "PC:" + std::to_string(pcDirectiveValue),
                        "A:" + std::to_string(startAddress)};
    launch.workingFolder = chosenFile.parent_path();
    launch.inputFile = launch.workingFolder / (base + ".bin");
    launch.inputContent.assign(code.begin(), code.end());
    return launch;
}

} // namespace kx
