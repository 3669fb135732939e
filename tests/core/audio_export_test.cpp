/*
 * Checks which model numbers the sound export accepts and how it answers the others, then compares
 * the fields of the launch built for the converter: program, arguments, working folder, input path
 * and input bytes.
 */
#include "assembler/audio_export.h"

#include <gtest/gtest.h>

namespace kx {
namespace {

TEST(AudioExport, ModelChecks) {
    EXPECT_NE(audioModelProblem(0)->find("$PC compiler directive"), std::string::npos);
    EXPECT_EQ(audioModelProblem(1400),
              "Not a valid Pocket Computer value in the $PC compiler directive. Valid models are: "
              "1245, 1251, 1261, 1350, 1360, 1450 and 1475.");
    for (const int model : {1245, 1251, 1261, 1350, 1360, 1401, 1402, 1403, 1450, 1475}) {
        EXPECT_FALSE(audioModelProblem(model).has_value()) << model;
    }
    EXPECT_EQ(*audioModelProblem(0),
              "Please indicate the Pocket Computer model using the $PC compiler directive");
}

TEST(AudioExport, LaunchUsesAnArgumentListAndTheChosenFolder) {
    const std::vector<std::uint8_t> code = {0x02, 0x05, 0x37};
    const ConverterLaunch launch =
        Bin2WavLaunch("/home/me/Tapes & Co/game; rm x.bin", 1475, 49152, code, true);
    EXPECT_EQ(launch.program, "Bin2Wav");
    // The spaces, & and ; need no quoting because the name is a single element of the list. The
    // folder is held apart as the working folder, so the arguments carry bare file names.
    EXPECT_EQ(launch.arguments, (std::vector<std::string>{"game; rm x.bin", "game; rm x.wav",
                                                          "T:BIN", "PC:1475", "A:49152"}));
    EXPECT_EQ(launch.workingFolder, std::filesystem::path("/home/me/Tapes & Co"));
    EXPECT_EQ(launch.inputFile, std::filesystem::path("/home/me/Tapes & Co/game; rm x.bin"));
    EXPECT_EQ(launch.inputContent, code);
}

TEST(AudioExport, BaseNameCase) {
    const std::vector<std::uint8_t> code = {0x37};
    // With false the base name goes to upper case and .wav gives way to .bin; with true the case
    // stays as typed, and the inner .x survives.
    EXPECT_EQ(Bin2WavLaunch("/t/prog.wav", 1350, 16384, code, false).arguments,
              (std::vector<std::string>{"PROG.bin", "PROG.wav", "T:BIN", "PC:1350", "A:16384"}));
    const ConverterLaunch kept = Bin2WavLaunch("/t/Prog.x.bin", 1350, 16384, code, true);
    EXPECT_EQ(kept.arguments[0], "Prog.x.bin");
    EXPECT_EQ(kept.inputFile, std::filesystem::path("/t/Prog.x.bin"));
}

} // namespace
} // namespace kx
