// Every command against input it cannot use: larger than its limit (a file
// one byte past it stands in for /dev/zero), binary garbage, an empty file
// and a folder. Each says what is wrong, names the file and ends with 1 or 2
// instead of reading until memory runs out.

#include "cli_runner.h"
#include "text/input_limits.h"

#include <array>
#include <string>
#include <vector>

namespace {

using kxtest::CliRun;
using kxtest::runCli;

// Runs the commands with unusable input and checks that they stop with a message that can be acted
// on. The first test crosses a table of inputs with a table of commands, so a new row in either is
// tried against the whole of the other. The second takes the limits one by one, for input files,
// language and table files and standard input, and also checks that an image of exactly the
// permitted size is still accepted.
class HostileInputCli : public kxtest::CliTest {};

std::string garbage(std::size_t size) {
    std::string bytes;
    // The fixed start value gives the same bytes on each run, so a failure can be repeated.
    std::uint32_t state = 12345;
    for (std::size_t i = 0; i < size; ++i) {
        // Unsigned arithmetic wraps at 32 bits by definition. The top byte is taken below because
        // the low bits of such a generator repeat after a few steps.
        state = state * 1103515245u + 12345u;
        bytes.push_back(static_cast<char>(state >> 24));
    }
    bytes[0] = '\0'; // what marks a binary file
    return bytes;
}

TEST_F(HostileInputCli, EveryCommandRefusesWhatItCannotUse) {
    struct Input {
        const char* name;
        std::string path;
        std::string mentions; // in the message besides the file's name
    };
    const std::array<Input, 4> inputs = {{
        {"larger than any limit", file("huge.asm", std::string(kx::kMaxTextBytes + 1, 'A')),
         "is larger than"},
        {"binary garbage", file("garbage.bin", garbage(5000)), ""},
        {"empty file", file("empty.asm", ""), ""},
        {"folder", (dir_ / "folder").string(), "folder"},
    }};
    // The table above holds only the path as text. The folder has to exist before the first
    // command runs, or the case would test a missing file instead.
    std::filesystem::create_directories(dir_ / "folder");
    struct Command {
        std::vector<std::string> args;
        bool takesBinary; // machine code is what it reads
    };
    // Commands marked true accept arbitrary bytes as machine code, so for them the binary garbage
    // is valid input and must succeed.
    const std::array<Command, 11> commands = {{
        {{"asm"}, false},
        {{"asm", "--format", "bin", "-o", path("out.bin")}, false},
        {{"disasm"}, true},
        {{"sbx", "encode", "-o", path("out.sbx")}, false},
        {{"sbx", "decode"}, false},
        {{"sbx", "decode", "--code", "0"}, true},
        {{"renum", "--start", "10", "--step", "10"}, false},
        {{"size"}, false},
        {{"size", "--basic"}, false},
        {{"highlight"}, false},
        {{"highlight", "--basic"}, false},
    }};
    for (const Input& input : inputs) {
        for (const Command& command : commands) {
            std::vector<std::string> args = command.args;
            args.push_back(input.path);
            SCOPED_TRACE(std::string(input.name) + ": " + testing::PrintToString(command.args));
            const CliRun run = runCli(args);
            // The name is turned into a std::string because == on two const char pointers compares
            // addresses, not text.
            if (command.takesBinary && std::string(input.name) == "binary garbage") {
                EXPECT_EQ(run.exitCode, 0) << run.err;
                continue;
            }
            EXPECT_TRUE(run.exitCode == 1 || run.exitCode == 2) << run.exitCode;
            // The assembler's own message for an empty source, as for any
            // source error, names the reason rather than the file.
            if (command.args[0] == "asm" && std::string(input.name) == "empty file") {
                EXPECT_NE(run.err.find("No code to generate"), std::string::npos) << run.err;
                continue;
            }
            EXPECT_NE(run.err.find(input.path), std::string::npos) << run.err;
            // An empty text is found in any string, so rows without an extra phrase pass here and
            // are held only to the path check above.
            EXPECT_NE(run.err.find(input.mentions), std::string::npos) << run.err;
            EXPECT_EQ(run.out, "");
            // The files are not removed between runs, so output left by any earlier refused
            // command would also be noticed here.
            EXPECT_FALSE(std::filesystem::exists(path("out.bin")));
            EXPECT_FALSE(std::filesystem::exists(path("out.sbx")));
        }
    }
}

TEST_F(HostileInputCli, EachFormatHasItsOwnLimit) {
    const std::string source = file("p.asm", "ORG 100\r\nRTN\r\n");
    std::string longList;
    // The <= makes one line more than the limit allows.
    for (std::size_t i = 0; i <= kx::kMaxCodeListLines; ++i) {
        longList += "0\r\n";
    }
    const std::string bigBinary = file("big.bin", garbage(kx::kMaxImageBytes + 1));
    // Exactly at the limit, next to bigBinary with one byte more: together they pin the border, so
    // a comparison that is off by one fails one of the two cases.
    const std::string fullBinary = file("full.bin", garbage(kx::kMaxImageBytes));
    const std::string list = file("long.ml", longList);
    const std::string bigData = std::string(kx::kMaxDataFileBytes + 1, 'A');
    const std::string lng = file("big.lng", bigData);
    // Both tables are too large, but each command must name the one it reads: Befehle1360.txt for
    // sbx encode and Mnemonic.txt for disasm.
    file("tables/Befehle1360.txt", bigData);
    file("tables/Mnemonic.txt", bigData);
    const std::string tables = (dir_ / "tables").string();
    const std::string bas = file("p.bas", "10 PRINT A\r\n");
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        std::string mentions;
    };
    // The exit code depends on the role of the file. Too large an input ends with 1, while too
    // large a language or table file ends with 2. In those cases the source itself is small, so
    // only the support file can cause the failure.
    const std::array<Case, 8> cases = {{
        {{"sbx", "decode", "--code", "0", bigBinary},
         1,
         bigBinary + " is larger than " + std::to_string(kx::kMaxImageBytes) + " bytes"},
        {{"disasm", bigBinary},
         1,
         bigBinary + " is larger than " + std::to_string(kx::kMaxImageBytes) + " bytes"},
        {{"disasm", list}, 1, list + " holds more than 65536 byte values"},
        {{"sbx", "decode", "--code", "0", fullBinary}, 0, ""},
        {{"asm", "--lang", lng, source}, 2, lng + " is larger than"},
        {{"sbx", "encode", "--data", tables, "-o", path("x.sbx"), bas},
         2,
         (std::filesystem::path(tables) / "Befehle1360.txt").string() + " is larger than"},
        {{"disasm", "--data", tables, file("p.ml", "55\r\n")},
         2,
         (std::filesystem::path(tables) / "Mnemonic.txt").string() + " is larger than"},
        {{"asm", "-"}, 1, "standard input is larger than"},
    }};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        // A last argument of - makes the command read standard input, which then gets one space
        // more than the text limit. The other cases get an empty standard input.
        const bool stdinInput = c.args.back() == "-";
        const CliRun run =
            runCli(c.args, stdinInput ? std::string(kx::kMaxTextBytes + 1, ' ') : std::string());
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
        EXPECT_NE(run.err.find(c.mentions), std::string::npos) << run.err;
    }
}

} // namespace
