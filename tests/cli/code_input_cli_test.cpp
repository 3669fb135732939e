// Code inputs through every command that takes machine code (disasm, wav
// encode, wav tap encode, sbx encode --code): one reader decides what a file
// is, reads code lists strictly and holds the code, not the file, to the
// 64 KB limit.

#include "assembler/intel_hex.h"
#include "cli_runner.h"

#include <array>
#include <cctype>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using kxtest::bytes;
using kxtest::CliRun;
using kxtest::runCli;

class CodeInputCli : public kxtest::CliTest {
protected:
    // The code a command put into an image or on tape, as a decimal list.
    std::string codeOf(const std::vector<std::string>& command, const std::string& input) {
        std::vector<std::string> args = command;
        args.push_back(input);
        const CliRun run = runCli(args);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        if (command[0] == "sbx") {
            return ok({"sbx", "decode", path("x.sbx")});
        }
        return ok({"wav", "tap", "decode", "--text", file("tap.txt", run.out)});
    }
    std::string ok(const std::vector<std::string>& args) {
        const CliRun run = runCli(args);
        EXPECT_EQ(run.exitCode, 0) << testing::PrintToString(args) << run.err;
        return run.out;
    }
};

std::string listOf(const std::string& code) {
    std::string list;
    for (const char c : code) {
        list += std::to_string(static_cast<unsigned char>(c)) + "\r\n";
    }
    return list;
}

// The commands that put code somewhere, each given the address 8240.
std::vector<std::vector<std::string>> codeCommands(const std::string& image) {
    return {
        {"sbx", "encode", "--code", "8240", "-o", image},
        {"wav", "tap", "encode", "--model", "1350", "--address", "8240"},
    };
}

// What asm writes for "ORG 33000 / LIA 5 / LIB 7 / LP 4 / EXAM / INCA / RTN"
// has no 0x00, 0xFE or 0xFF: it is still machine code, not a code list, and
// a .bin file is machine code even when every byte of it is printable.
TEST_F(CodeInputCli, BinaryFilesAreReadAsBinaryWhateverTheirBytes) {
    const std::string source =
        file("p.asm", "ORG 33000\r\nLIA 5\r\nLIB 7\r\nLP 4\r\nEXAM\r\nINCA\r\nRTN\r\n");
    ASSERT_EQ(runCli({"asm", "--format", "bin", "-o", path("p.bin"), source}).exitCode, 0);
    const std::string assembled = slurp(path("p.bin"));
    const std::string expected = ok({"disasm", file("p.dec", listOf(assembled))});
    ASSERT_EQ(expected.rfind("LIA\t5\r\nLIB\t7\r\n", 0), 0u) << expected;
    for (const char* name : {"p.bin", "p.dat", "P.BIN"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(ok({"disasm", file(name, assembled)}), expected);
    }

    for (const auto& command : codeCommands(path("x.sbx"))) {
        SCOPED_TRACE(testing::PrintToString(command));
        for (const char* name : {"small.bin", "SMALL.Bin"}) {
            EXPECT_EQ(codeOf(command, file(name, "2A7")), "50\r\n65\r\n55\r\n") << name;
        }
        EXPECT_EQ(codeOf(command, file("code.bin", "2\r\n5\r\n55\r\n")),
                  listOf("2\r\n5\r\n55\r\n"));
        // Named otherwise, the same text is a code list.
        EXPECT_EQ(codeOf(command, file("code.txt", "2\r\n5\r\n55\r\n")), "2\r\n5\r\n55\r\n");
    }
}

// An option that says how to read the input wins over name and content.
TEST_F(CodeInputCli, OptionsSayHowToReadTheInput) {
    const std::string listNamedBin = file("list.bin", "2\r\n5\r\n55\r\n");
    const std::string printable = file("code.txt", "7");
    struct Case {
        std::vector<std::string> args;
        std::string out;
    };
    const std::array<Case, 3> cases = {{
        {{"disasm", "--code-list", listNamedBin}, "LIA\t5\r\nRTN\r\n"},
        {{"disasm", "--binary", printable}, "RTN\r\n"}, // '7' is 55
        {{"disasm", "--listing", "--binary", printable}, "0\t55\tRTN\r\n"},
    }};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        const CliRun run = runCli(c.args);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.out, c.out);
    }
    const CliRun both = runCli({"disasm", "--code-list", "--binary", printable});
    EXPECT_EQ(both.exitCode, 2);
    EXPECT_NE(both.err.find("exclude each other"), std::string::npos) << both.err;
}

// A line that is no byte value is refused with the file, the line and its
// text by every command, never read as the digits it happens to hold.
TEST_F(CodeInputCli, CodeListsAreReadStrictly) {
    struct Case {
        const char* list;
        const char* fault; // FILE:LINE: 'TEXT'
    };
    const std::array<Case, 9> cases = {{
        {"2,5,xyz,55\r\n", ":1: '2,5,xyz,55'"},
        {"2\r\nB7\r\n55\r\n", ":2: 'B7'"},
        {"2\r\n300\r\n", ":2: '300'"},
        {"2\r\n1x2\r\n", ":2: '1x2'"},
        {"2\r\n-5\r\n", ":2: '-5'"},
        {"2\r\n5 6\r\n", ":2: '5 6'"},
        {"2\r\n0005\r\n", ":2: '0005'"},
        {"; header\r\n2\r\n", ":1: '; header'"},
        {"2\r\n\r\n  x\r\n", ":3: '  x'"},
    }};
    const std::string image = path("x.sbx");
    const std::vector<std::vector<std::string>> commands = {
        {"disasm"},
        {"disasm", "--listing"},
        {"sbx", "encode", "--code", "8240", "-o", image},
        {"wav", "tap", "encode", "--model", "1350", "--address", "8240"},
        {"wav", "encode", "--model", "1350", "--address", "8240", "-o", path("x.wav")},
    };
    for (const Case& c : cases) {
        const std::string list = file("bad.txt", c.list);
        for (const auto& command : commands) {
            SCOPED_TRACE(std::string(c.list) + " " + testing::PrintToString(command));
            std::vector<std::string> args = command;
            args.push_back(list);
            const CliRun run = runCli(args);
            EXPECT_EQ(run.exitCode, 1);
            EXPECT_NE(run.err.find(list + c.fault + " is no byte value"), std::string::npos)
                << run.err;
            EXPECT_EQ(run.out, "");
            EXPECT_FALSE(std::filesystem::exists(image));
            EXPECT_FALSE(std::filesystem::exists(path("x.wav")));
        }
    }
}

// Blanks around a value, empty lines anywhere and a comment behind a value
// are part of a code list; disasm carries the comments, digits and all.
TEST_F(CodeInputCli, BlanksEmptyLinesAndCommentsAreKept) {
    const std::string list = file("c.txt", "\r\n 2\t; load 16\r\n\r\n\t5 \r\n55 # done\n\n");
    EXPECT_EQ(ok({"disasm", list}), "LIA\t5\t; load 16\r\nRTN\t# done\r\n");
    EXPECT_EQ(ok({"disasm", "--listing", list}), "0\t2\tLIA\t5\r\n2\t55\tRTN\r\n");
    for (const auto& command : codeCommands(path("x.sbx"))) {
        SCOPED_TRACE(testing::PrintToString(command));
        EXPECT_EQ(codeOf(command, list), "2\r\n5\r\n55\r\n");
    }
}

// The cap is on the code: a 20,000-byte program in asm's own decimal output
// (80,000 bytes of text) and Intel HEX of 30,000 bytes go on tape and into an
// image; more than 64 KB of code is refused, however it is written.
TEST_F(CodeInputCli, TheCodeNotTheFileIsHeldToTheLimit) {
    std::string code;
    for (int i = 0; i < 20000; ++i) {
        code.push_back(static_cast<char>(i % 7 == 0 ? 0 : 55));
    }
    const std::string list = file("big.dec", listOf(code));
    ASSERT_GT(slurp(list).size(), std::size_t{65554});
    std::vector<std::uint8_t> hexCode(30000);
    for (std::size_t i = 0; i < hexCode.size(); ++i) {
        hexCode[i] = static_cast<std::uint8_t>(i * 13);
    }
    std::string hex;
    for (const std::string& line : kx::intelHexLines(8240, hexCode)) {
        hex += line + "\r\n";
    }
    const std::string hexFile = file("big.hex", hex);
    const std::string hexList = listOf(std::string(hexCode.begin(), hexCode.end()));
    for (const auto& command : codeCommands(path("x.sbx"))) {
        SCOPED_TRACE(testing::PrintToString(command));
        EXPECT_EQ(codeOf(command, list), listOf(code));
        EXPECT_EQ(codeOf(command, hexFile), hexList);
    }
    const CliRun wav =
        runCli({"wav", "encode", "--model", "1350", "--address", "0", "-o", path("x.wav"), list});
    EXPECT_EQ(wav.exitCode, 0) << wav.err;

    std::string tooLong;
    for (std::size_t i = 0; i <= 65536; ++i) {
        tooLong += "0\r\n";
    }
    const std::string longList = file("long.dec", tooLong);
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"disasm", longList},
             {"wav", "tap", "encode", "--model", "1350", "--address", "0", longList},
             {"sbx", "encode", "--code", "0", "-o", path("y.sbx"), longList}}) {
        SCOPED_TRACE(testing::PrintToString(args));
        const CliRun run = runCli(args);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_NE(run.err.find(longList + " holds more than 65536 byte values"), std::string::npos)
            << run.err;
    }
}

// Code at address 0 cannot be assembled under ORG 0, which the assembler
// reads as no ORG; the advice disasm gives instead assembles the same bytes.
TEST_F(CodeInputCli, OrgAdviceForIntelHexAssemblesTheSameBytes) {
    // LIA 5, JRNZP 2, JP 0, a gap, RTN at 16.
    const std::vector<kx::HexSegment> segments = {{0, {2, 5, 0x28, 2, 0x79, 0, 0}}, {16, {55}}};
    std::string hex;
    for (const std::string& line : kx::intelHexLines(segments)) {
        hex += line + "\r\n";
    }
    const CliRun disasm = runCli({"disasm", file("zero.hex", hex)});
    ASSERT_EQ(disasm.exitCode, 0) << disasm.err;
    std::size_t at = disasm.err.find("ORG ");
    while (at != std::string::npos &&
           !std::isdigit(static_cast<unsigned char>(disasm.err[at + 4]))) {
        at = disasm.err.find("ORG ", at + 4);
    }
    ASSERT_NE(at, std::string::npos) << disasm.err;
    const std::string org =
        disasm.err.substr(at, disasm.err.find_first_not_of("0123456789", at + 4) - at);
    const std::string source = file("zero.asm", org + "\r\n" + disasm.out);
    const CliRun assembled = runCli({"asm", "--format", "bin", "-o", path("zero.bin"), source});
    ASSERT_EQ(assembled.exitCode, 0) << org << "\n" << assembled.err;
    EXPECT_EQ(slurp(path("zero.bin")),
              bytes({2, 5, 0x28, 2, 0x79, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 55}));
}

} // namespace
