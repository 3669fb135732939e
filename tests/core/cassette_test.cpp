// A program through the whole cassette path: tape layout, signal, WAV file,
// and back, for every family, and what a damaged recording gives.

#include "tape/cassette.h"

#include <array>
#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

namespace kx::tape {
namespace {

std::string programBytes(std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<char>((i * 37 + 11) & 0xFF);
    }
    return bytes;
}

TapeFile machineCode(Family family, std::size_t size) {
    TapeFile file;
    file.kind = TapeFile::Kind::MachineCode;
    file.family = family;
    file.name = "GAME";
    file.startAddress = family == Family::E500 ? 0xBE000 : 0x8030;
    file.bytes = programBytes(size);
    return file;
}

TEST(Cassette, EveryFamilyComesBackExactlyAtEveryRate) {
    struct Case {
        const char* model;
        Family family;
    };
    const std::array cases = {Case{"1251", Family::Old}, Case{"1350", Family::New},
                              Case{"1360", Family::Extended}, Case{"E500", Family::E500}};
    for (const Case& c : cases) {
        for (const int rate : {8000, 22050, 48000}) {
            for (const int bits : {8, 16}) {
                SCOPED_TRACE(std::string(c.model) + " " + std::to_string(rate) + " Hz " +
                             std::to_string(bits) + " bit");
                // 250 bytes cross two 120-byte blocks and many 8-byte groups.
                const TapeFile file = machineCode(c.family, 250);
                const CassetteWrite written =
                    cassetteWav(file, formatOptionsFor(c.model), {rate, bits, false, 0.7});
                ASSERT_TRUE(written.problem.empty()) << written.problem;
                const CassetteRead read = readCassette(written.wav);
                ASSERT_TRUE(read.file) << read.problem;
                EXPECT_EQ(read.file->kind, TapeFile::Kind::MachineCode);
                // Machine code sounds the same on new and extended machines;
                // either loads it.
                EXPECT_EQ(read.file->family, c.family == Family::Extended ? Family::New : c.family);
                EXPECT_EQ(read.file->name, "GAME");
                EXPECT_EQ(read.file->startAddress, file.startAddress);
                EXPECT_EQ(read.file->bytes, file.bytes);
                EXPECT_EQ(read.moreFiles, 0u);
            }
        }
    }
}

// A dropout in the middle of the data is reported with where it is; the
// bytes are never handed out.
TEST(Cassette, DropoutInTheDataIsReportedNotDecoded) {
    for (const Family family : {Family::New, Family::E500}) {
        SCOPED_TRACE(family == Family::New ? "new" : "E500");
        const TapeFile file = machineCode(family, 400);
        const char* model = family == Family::New ? "1350" : "E500";
        const SignalOptions signal{22050, 16, false, 0.7};
        const CassetteWrite written = cassetteWav(file, formatOptionsFor(model), signal);
        ASSERT_TRUE(written.problem.empty());
        std::string damaged = written.wav;
        // 50 ms of silence 1.2 s before the end: inside the data, past the
        // sync tone (which a reader bridges) and before the closing silence.
        const std::size_t header = 44;
        const double at = written.seconds - 1.2;
        const std::size_t from = header + 2 * static_cast<std::size_t>(at * signal.sampleRate);
        const std::size_t length = 2 * static_cast<std::size_t>(signal.sampleRate / 20);
        damaged.replace(from, length, std::string(length, '\0'));
        const CassetteRead read = readCassette(damaged);
        EXPECT_FALSE(read.file);
        EXPECT_NE(read.problem.find(" s"), std::string::npos) << read.problem;
        // The position named is near the dropout.
        const double named = std::stod(read.problem.substr(read.problem.find("at ") + 3));
        EXPECT_NEAR(named, at, 0.2) << read.problem;
    }
}

// The steps of a long job come in order, from 0 to 100 percent.
TEST(Cassette, ProgressGoesForwardToTheEnd) {
    std::vector<std::pair<int, std::string>> steps;
    const auto record = [&steps](int percent, std::string_view step) {
        steps.emplace_back(percent, std::string(step));
    };
    const CassetteWrite written =
        cassetteWav(machineCode(Family::New, 50), formatOptionsFor("1350"), {}, record);
    ASSERT_TRUE(written.problem.empty());
    const std::vector<std::pair<int, std::string>> writing = steps;
    steps.clear();
    ASSERT_TRUE(readCassette(written.wav, std::nullopt, record).file);
    for (const auto& run : {writing, steps}) {
        ASSERT_GE(run.size(), 3u);
        EXPECT_EQ(run.front().first, 0);
        EXPECT_EQ(run.back().first, 100);
        for (std::size_t i = 1; i < run.size(); ++i) {
            EXPECT_GE(run[i].first, run[i - 1].first);
        }
    }
    EXPECT_EQ(writing[1].second, "signal");
    EXPECT_EQ(steps.back().second, "blocks");
}

TEST(Cassette, WhatCannotGoOnTapeIsSaid) {
    TapeFile file = machineCode(Family::New, 0);
    const CassetteWrite written = cassetteWav(file, formatOptionsFor("1350"), {});
    EXPECT_TRUE(written.wav.empty());
    EXPECT_FALSE(written.problem.empty());
}

TEST(Cassette, ProblemTextNamesTimeBlockAndChecksums) {
    TapeProblem problem;
    problem.kind = TapeProblem::Kind::Checksum;
    problem.seconds = 12.345;
    problem.block = 3;
    problem.reason = "checksum mismatch";
    problem.expected = 0x5C;
    problem.found = 0x5D;
    EXPECT_EQ(tapeProblemText(problem),
              "at 12.35 s, data block 3: checksum mismatch (expected 0x5C, found 0x5D)");
    problem.block = 0;
    problem.expected.reset();
    EXPECT_EQ(tapeProblemText(problem), "at 12.35 s, header: checksum mismatch");
}

} // namespace
} // namespace kx::tape
