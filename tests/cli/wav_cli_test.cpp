// kestrelix-cli wav: programs to cassette recordings and back, run as a
// script runs it. Damaged recordings are made here from good ones.

#include "cli_runner.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

namespace {

using kxtest::CliRun;
using kxtest::runCli;

using kxtest::bytes;

// A program of `size` bytes with every value in it, 0x00 and 0xFF included.
std::string program(std::size_t size) {
    std::string out;
    std::uint32_t x = 12345;
    for (std::size_t i = 0; i < size; ++i) {
        x = x * 1103515245u + 12345u;
        out.push_back(static_cast<char>(i < 256 ? i * 37 : x >> 16));
    }
    return out;
}

bool has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// The tape-byte values of a tap text: every hexadecimal line after "bytes".
std::string tapeBytesOfText(const std::string& text) {
    std::istringstream in(text);
    std::string line, out;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string word;
        std::vector<std::string> hex;
        bool allHex = true;
        while (words >> word) {
            allHex = allHex && word.size() == 2 &&
                     std::isxdigit(static_cast<unsigned char>(word[0])) &&
                     std::isxdigit(static_cast<unsigned char>(word[1]));
            hex.push_back(word);
        }
        if (allHex && !hex.empty()) {
            for (const std::string& h : hex) {
                out.push_back(static_cast<char>(std::stoi(h, nullptr, 16)));
            }
        }
    }
    return out;
}

class WavCli : public kxtest::CliTest {
protected:
    bool exists(const std::string& name) const { return std::filesystem::exists(path(name)); }
};

// Machine code through a recording and back, byte for byte, for each family
// at the lowest and the usual rate, 8 and 16 bits. 300 bytes cross the
// 120-byte blocks of the new and extended families and the old family's
// 80-byte sum resets.
TEST_F(WavCli, MachineCodeRoundTripsForEveryFamily) {
    struct Case {
        const char* model;
        const char* address;
        const char* rate;
        const char* bits;
        const char* addressShown;
        const char* family;
    };
    const std::array<Case, 6> cases = {{
        {"1350", "0x2030", "48000", "16", "start address: 8240 (0x2030)", "family: new"},
        {"1360", "&8030", "8000", "8", "start address: 32816 (0x8030)", "family: new or extended"},
        {"1403", "57392", "48000", "8", "start address: 57392 (0xE030)", "family: new"},
        {"E500", "0xBE000", "8000", "16", "start address: 778240 (0xBE000)", "family: PC-E500"},
        {"1251", "0xB830", "48000", "16", "start address: 47152 (0xB830)", "family: old"},
        {"1245", "0xB830", "8000", "8", "start address: 47152 (0xB830)", "family: old"},
    }};
    const std::string code = program(300);
    const std::string input = file("code.bin", code);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.model) + " " + c.rate + " Hz " + c.bits + " bits");
        const std::string wav = path(std::string("p") + c.model + ".wav");
        const CliRun encoded = runCli({"wav", "encode", "--model", c.model, "--address", c.address,
                                       "--rate", c.rate, "--bits", c.bits, input, "-o", wav});
        ASSERT_EQ(encoded.exitCode, 0) << encoded.err;
        const std::string recording = slurp(wav);
        ASSERT_GT(recording.size(), 44u);
        // The header says the rate and depth asked for.
        const auto le16 = [&](std::size_t at) {
            return static_cast<unsigned>(static_cast<std::uint8_t>(recording[at]) |
                                         static_cast<std::uint8_t>(recording[at + 1]) << 8);
        };
        EXPECT_EQ(le16(24) | le16(26) << 16, static_cast<unsigned>(std::stoi(c.rate)));
        EXPECT_EQ(le16(34), static_cast<unsigned>(std::stoi(c.bits)));

        const std::string out = path(std::string("back") + c.model + ".bin");
        const CliRun decoded = runCli({"wav", "decode", wav, "-o", out});
        ASSERT_EQ(decoded.exitCode, 0) << decoded.err;
        EXPECT_EQ(slurp(out), code);
        EXPECT_TRUE(has(decoded.out, "type: machine code")) << decoded.out;
        EXPECT_TRUE(has(decoded.out, std::string("name: P") + c.model + "\n")) << decoded.out;
        EXPECT_TRUE(has(decoded.out, c.addressShown)) << decoded.out;
        EXPECT_TRUE(has(decoded.out, "length: 300 bytes")) << decoded.out;
        EXPECT_TRUE(has(decoded.out, c.family)) << decoded.out;
    }
}

// BASIC goes on tape as the records sbx encode makes, and comes back as the
// text sbx decode gives.
TEST_F(WavCli, BasicTextRoundTripsThroughTheRecording) {
    const std::string text = "10 PRINT \"HELLO\"\r\n20 FOR I=1 TO 9:GOTO 10\r\n30 END\r\n";
    const std::string source = file("hello.bas", text);
    for (const char* model : {"1360", "1350"}) {
        SCOPED_TRACE(model);
        const std::string image = path(std::string("hello") + model + ".sbx");
        ASSERT_EQ(runCli({"sbx", "encode", "--model", model, source, "-o", image}).exitCode, 0);
        const CliRun viaImage = runCli({"sbx", "decode", image});
        ASSERT_EQ(viaImage.exitCode, 0);

        const std::string wav = path(std::string("hello") + model + ".wav");
        const CliRun encoded =
            runCli({"wav", "encode", "--model", model, "--basic", source, "-o", wav});
        ASSERT_EQ(encoded.exitCode, 0) << encoded.err;
        const CliRun asText = runCli({"wav", "decode", "--model", model, "--text", wav});
        ASSERT_EQ(asText.exitCode, 0) << asText.err;
        EXPECT_EQ(asText.out, viaImage.out);
        EXPECT_TRUE(has(asText.err, "type: BASIC program")) << asText.err;
        EXPECT_TRUE(has(asText.err, "name: HELLO")) << asText.err;

        // The raw bytes: the image between the header's closing 0xFF and its end byte.
        const std::string raw = path(std::string("raw") + model + ".bin");
        ASSERT_EQ(runCli({"wav", "decode", wav, "-o", raw}).exitCode, 0);
        const std::string imageBytes = slurp(image);
        EXPECT_EQ(slurp(raw), imageBytes.substr(17, imageBytes.size() - 18));
    }
}

// Which model's tables write out a BASIC tape is not guessed; a model of
// another family is refused. Nothing is written either way.
TEST_F(WavCli, BasicTextNeedsAModelOfTheTapesFamily) {
    const std::string source = file("p.bas", "10 PRINT 1\r\n");
    const std::string wav = path("p.wav");
    ASSERT_EQ(runCli({"wav", "encode", "--model", "1350", "--basic", source, "-o", wav}).exitCode,
              0);
    struct Case {
        std::vector<std::string> options;
        int exitCode;
        const char* says;
    };
    const std::array<Case, 2> cases = {{
        {{}, 2, "name the model with --model"},
        {{"--model", "1360"}, 1, "the PC-1360 is of the extended family"},
    }};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.says);
        std::vector<std::string> args = {"wav", "decode", "--text", wav, "-o", path("p.txt")};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const CliRun run = runCli(args);
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_TRUE(has(run.err, c.says)) << run.err;
        EXPECT_TRUE(has(run.err, "new family")) << run.err;
        EXPECT_FALSE(exists("p.txt"));
    }
}

// The tape models without a BASIC command table say why their BASIC cannot
// go on tape, rather than calling a model the help lists unknown.
TEST_F(WavCli, BasicForATapeModelWithoutCommandTableIsExplained) {
    const std::string source = file("p.bas", "10 PRINT 1\r\n");
    for (const char* model : {"1251", "1245", "1450"}) {
        SCOPED_TRACE(model);
        const CliRun run =
            runCli({"wav", "encode", "--model", model, "--basic", source, "-o", path("p.wav")});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(has(run.err, std::string("the PC-") + model + " has no BASIC command table"))
            << run.err;
        EXPECT_FALSE(has(run.err, "unknown model")) << run.err;
        EXPECT_FALSE(exists("p.wav"));
    }
}

// An assembler source: its ORG is the address, its $PC the model; the
// options win over both.
TEST_F(WavCli, AssemblerSourceGivesAddressAndModel) {
    const std::string source = file("a.asm", "$PC 1403\r\nORG 33000\r\nLIA 65\r\nRTN\r\n");
    struct Case {
        std::vector<std::string> options;
        const char* address;
        const char* family;
    };
    const std::array<Case, 3> cases = {{
        {{}, "start address: 33000", "family: new"},
        {{"--address", "0x4000"}, "start address: 16384", "family: new"},
        {{"--model", "E500"}, "start address: 33000", "family: PC-E500"},
    }};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address + std::string(" ") + c.family);
        std::vector<std::string> args = {"wav", "encode", "--asm", source, "-o", path("a.wav")};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const CliRun encoded = runCli(args);
        ASSERT_EQ(encoded.exitCode, 0) << encoded.err;
        const CliRun decoded = runCli({"wav", "decode", path("a.wav"), "--text"});
        ASSERT_EQ(decoded.exitCode, 0) << decoded.err;
        EXPECT_EQ(decoded.out, "2\r\n65\r\n55\r\n");
        EXPECT_TRUE(has(decoded.err, c.address)) << decoded.err;
        EXPECT_TRUE(has(decoded.err, c.family)) << decoded.err;
    }
    // Without $PC and --model the tape has no format.
    const std::string plain = file("b.asm", "ORG 33000\r\nRTN\r\n");
    const CliRun noModel = runCli({"wav", "encode", "--asm", plain, "-o", path("b.wav")});
    EXPECT_EQ(noModel.exitCode, 2);
    EXPECT_TRUE(has(noModel.err, "--model")) << noModel.err;
    EXPECT_FALSE(exists("b.wav"));
}

// A decimal code list (as asm writes it) is taken as the bytes it lists; a
// 3-byte binary without 0x00, 0xFE or 0xFF is still binary.
TEST_F(WavCli, CodeListAndSmallBinaryInputs) {
    struct Case {
        const char* name;
        std::string content;
        std::vector<std::string> options;
    };
    const std::array<Case, 4> cases = {{
        {"list.txt", "2\r\n65\r\n55\r\n", {}},
        {"spaced.txt", " 2\n\n65 \n55", {"--code-list"}},
        {"small.bin", bytes({2, 65, 55}), {}},
        {"forced.bin", "2A7", {"--binary"}},
    }};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args = {
            "wav", "encode",     "--model", "1350", "--address", "8240", file(c.name, c.content),
            "-o",  path("c.wav")};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const CliRun encoded = runCli(args);
        ASSERT_EQ(encoded.exitCode, 0) << encoded.err;
        ASSERT_EQ(runCli({"wav", "decode", path("c.wav"), "-o", path("c.bin")}).exitCode, 0);
        EXPECT_EQ(slurp(path("c.bin")),
                  c.name == std::string("forced.bin") ? "2A7" : bytes({2, 65, 55}));
    }
    // Text that is no code list is not put on tape as it is.
    const CliRun source = runCli({"wav", "encode", "--model", "1350", "--address", "8240",
                                  file("prog.asm", "ORG 100\r\nRTN\r\n"), "-o", path("s.wav")});
    EXPECT_EQ(source.exitCode, 1);
    EXPECT_TRUE(has(source.err, "prog.asm:1:")) << source.err;
    EXPECT_TRUE(has(source.err, "--asm")) << source.err;
    EXPECT_FALSE(exists("s.wav"));
}

// A run of zeroed samples in the data part: exit 1, the place in seconds,
// and no output file, not even an empty one.
TEST_F(WavCli, DamagedRecordingIsReportedAndWritesNothing) {
    const std::string input = file("code.bin", program(300));
    const std::string wav = path("good.wav");
    ASSERT_EQ(runCli({"wav", "encode", "--model", "1350", "--address", "0x2030", input, "-o", wav})
                  .exitCode,
              0);
    std::string recording = slurp(wav);
    // 16-bit mono at 48 kHz after a 44-byte header: zero 50 ms at 70 %.
    const std::size_t samples = (recording.size() - 44) / 2;
    const std::size_t from = samples * 7 / 10;
    for (std::size_t i = from; i < from + 2400; ++i) {
        recording[44 + 2 * i] = 0;
        recording[45 + 2 * i] = 0;
    }
    const std::string damaged = file("damaged.wav", recording);
    const CliRun run = runCli({"wav", "decode", damaged, "-o", path("out.bin")});
    EXPECT_EQ(run.exitCode, 1);
    const double seconds = static_cast<double>(from) / 48000;
    char shown[16];
    std::snprintf(shown, sizeof shown, "%.1f", seconds);
    EXPECT_TRUE(has(run.err, std::string("at ") + shown)) << run.err << " expected near " << shown;
    EXPECT_TRUE(has(run.err, "damaged.wav: the recording cannot be read")) << run.err;
    EXPECT_FALSE(exists("out.bin"));
}

// A wrong byte in the data (made through the tap text) fails its block's
// checksum: the message names the time, the block and both sums.
TEST_F(WavCli, ChecksumMismatchNamesTheBlock) {
    const std::string input = file("code.bin", program(200));
    const CliRun tap =
        runCli({"wav", "tap", "encode", "--model", "1350", "--address", "0x2030", input});
    ASSERT_EQ(tap.exitCode, 0) << tap.err;
    // The second data line of the text holds data bytes of block 1; its
    // first byte is changed.
    std::string text = tap.out;
    std::size_t at = text.find("stop 1 2\n");
    ASSERT_NE(at, std::string::npos);
    at = text.find('\n', text.find('\n', at + 9) + 1) + 1; // the line after the first data line
    text[at] = text[at] == '0' ? '1' : '0';
    const std::string edited = file("edited.txt", text);
    ASSERT_EQ(runCli({"wav", "tap", "wav", edited, "-o", path("bad.wav")}).exitCode, 0);
    const CliRun run = runCli({"wav", "decode", path("bad.wav"), "-o", path("out.bin")});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(has(run.err, "data block 1")) << run.err;
    EXPECT_TRUE(has(run.err, " s, ")) << run.err;
    EXPECT_TRUE(has(run.err, "expected 0x")) << run.err;
    EXPECT_FALSE(exists("out.bin"));
    // The tap text itself reports the same.
    const CliRun fromText = runCli({"wav", "tap", "decode", edited, "-o", path("out.bin")});
    EXPECT_EQ(fromText.exitCode, 1);
    EXPECT_TRUE(has(fromText.err, "data block 1")) << fromText.err;
    EXPECT_FALSE(exists("out.bin"));
}

// Files that are no recording of a program: exit 1, nothing written.
TEST_F(WavCli, NoRecordingIsExit1) {
    std::string silence =
        bytes({'R', 'I', 'F', 'F', 36 + 96, 0, 0,   0,   'W', 'A',  'V',  'E', 'f', 'm',  't',
               ' ', 16,  0,   0,   0,       1, 0,   1,   0,   0x40, 0x1F, 0,   0,   0x80, 0x3E,
               0,   0,   2,   0,   16,      0, 'd', 'a', 't', 'a',  96,   0,   0,   0});
    silence += std::string(96, '\0');
    struct Case {
        const char* name;
        std::string content;
        const char* says;
    };
    const std::array<Case, 3> cases = {{
        {"text.wav", "just some text\n", "not a WAV file"},
        {"silence.wav", silence, "no signal found"},
        {"empty.wav", "", "cannot be read"},
    }};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CliRun run =
            runCli({"wav", "decode", file(c.name, c.content), "-o", path("out.bin")});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(has(run.err, c.says)) << run.err;
        EXPECT_FALSE(exists("out.bin"));
    }
}

TEST_F(WavCli, UsageErrorsAreExit2) {
    const std::string input = file("code.bin", bytes({2, 65, 55}));
    const std::string source = file("p.bas", "10 END\r\n");
    const std::string out = path("out.wav");
    struct Case {
        std::vector<std::string> args;
        const char* says;
    };
    const std::vector<Case> cases = {
        {{"wav"}, "say encode, decode or tap"},
        {{"wav", "play"}, "unknown wav action"},
        {{"wav", "tap", "send"}, "unknown wav tap action"},
        {{"wav", "encode", "--address", "0", input, "-o", out}, "--model"},
        {{"wav", "encode", "--model", "1500", "--address", "0", input, "-o", out}, "1500"},
        {{"wav", "encode", "--model", "1350", input, "-o", out}, "--address"},
        {{"wav", "encode", "--model", "1350", "--address", "70000", input, "-o", out}, "--address"},
        {{"wav", "encode", "--model", "1350", "--address", "0", input}, "-o"},
        {{"wav", "encode", "--model", "1350", "--address", "0", "--rate", "4000", input, "-o", out},
         "--rate"},
        {{"wav", "encode", "--model", "1350", "--address", "0", "--bits", "12", input, "-o", out},
         "--bits"},
        {{"wav", "encode", "--model", "1350", "--address", "0", "--lead-in", "0.1", input, "-o",
          out},
         "--lead-in"},
        {{"wav", "encode", "--model", "1350", "--asm", "--basic", input, "-o", out}, "exclude"},
        {{"wav", "encode", "--model", "1350", "--basic", "--address", "0", source, "-o", out},
         "--address"},
        {{"wav", "encode", "--model", "1350", "--address", "0", "--speed", "2", input, "-o", out},
         "unknown option"},
        {{"wav", "decode"}, "no recording given"},
        {{"wav", "decode", input, input}, "more than one"},
        {{"wav", "tap", "decode", "--family", "e500", input}, "--family"},
        {{"wav", "tap", "wav", input}, "-o"},
    };
    for (const Case& c : cases) {
        std::string joined;
        for (const std::string& arg : c.args) {
            joined += arg + " ";
        }
        SCOPED_TRACE(joined);
        const CliRun run = runCli(c.args);
        EXPECT_EQ(run.exitCode, 2) << run.err;
        EXPECT_TRUE(has(run.err, c.says)) << run.err;
        EXPECT_TRUE(has(run.err, "kestrelix-cli: ")) << run.err;
        EXPECT_FALSE(exists("out.wav"));
    }
}

// The worked examples: the 3-byte program LIA 0x41, RTN named TEST.
TEST_F(WavCli, TapEncodeGivesTheWorkedExampleBytes) {
    struct Case {
        const char* model;
        const char* address;
        std::string tape;
    };
    const std::array<Case, 2> cases = {{
        {"1350", "0x2030",
         bytes({0x76, 0x00, 0x00, 0x00, 0x45, 0x35, 0x54, 0x45, 0x5F, 0x37, 0x00, 0x00, 0x00,
                0x00, 0x02, 0x03, 0x00, 0x20, 0x07, 0x02, 0x41, 0x37, 0xFF, 0xFF, 0x2F})},
        {"1251", "0xB830",
         bytes({0x26, 0x00, 0x00, 0x00, 0x46, 0x36, 0x55, 0x46, 0x5F, 0x3B, 0x00, 0x00,
                0x00, 0x00, 0x8B, 0x03, 0x00, 0x20, 0x18, 0x02, 0x41, 0x37, 0xF0})},
    }};
    const std::string input = file("test.bin", bytes({0x02, 0x41, 0x37}));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.model);
        const CliRun run = runCli({"wav", "tap", "encode", "--model", c.model, "--name", "TEST",
                                   "--address", c.address, input});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(tapeBytesOfText(run.out), c.tape);
    }
}

// The tap text and plain tape bytes back to the program, and the text to a
// recording that reads as the program.
TEST_F(WavCli, TapTextRoundTrips) {
    const std::string code = program(250);
    const std::string input = file("code.bin", code);
    const std::string text = path("code.txt");
    ASSERT_EQ(runCli({"wav", "tap", "encode", "--model", "1475", "--address", "0x8030", input, "-o",
                      text})
                  .exitCode,
              0);
    const CliRun decoded = runCli({"wav", "tap", "decode", text, "-o", path("a.bin")});
    ASSERT_EQ(decoded.exitCode, 0) << decoded.err;
    EXPECT_EQ(slurp(path("a.bin")), code);
    EXPECT_TRUE(has(decoded.out, "family: extended")) << decoded.out;

    ASSERT_EQ(
        runCli({"wav", "tap", "wav", "--rate", "22050", "--bits", "8", text, "-o", path("t.wav")})
            .exitCode,
        0);
    ASSERT_EQ(runCli({"wav", "decode", path("t.wav"), "-o", path("b.bin")}).exitCode, 0);
    EXPECT_EQ(slurp(path("b.bin")), code);

    // Plain tape bytes (a .tap file) need their family.
    const std::string plain = file("code.tap", tapeBytesOfText(slurp(text)));
    const CliRun unnamed = runCli({"wav", "tap", "decode", plain, "-o", path("c.bin")});
    EXPECT_EQ(unnamed.exitCode, 1);
    EXPECT_TRUE(has(unnamed.err, "--family")) << unnamed.err;
    EXPECT_FALSE(exists("c.bin"));
    const CliRun named =
        runCli({"wav", "tap", "decode", "--family", "extended", plain, "-o", path("c.bin")});
    ASSERT_EQ(named.exitCode, 0) << named.err;
    EXPECT_EQ(slurp(path("c.bin")), code);
}

// A name longer than the tape keeps is cut, with a warning.
TEST_F(WavCli, LongNameIsCutWithAWarning) {
    const std::string input = file("code.bin", bytes({2, 65, 55}));
    const CliRun encoded = runCli({"wav", "encode", "--model", "1403", "--address", "0xE030",
                                   "--name", "LONGNAME", input, "-o", path("n.wav")});
    ASSERT_EQ(encoded.exitCode, 0) << encoded.err;
    EXPECT_TRUE(has(encoded.err, "warning")) << encoded.err;
    const CliRun decoded = runCli({"wav", "decode", path("n.wav")});
    ASSERT_EQ(decoded.exitCode, 0);
    EXPECT_TRUE(has(decoded.out, "name: LONGNAM\n")) << decoded.out;
}

// What cannot go on tape is exit 1, and leaves no file.
// A tap text without any family line has no line to blame: the message
// names the file alone, not a line 0.
TEST_F(WavCli, EmptyTapTextIsNamedWithoutALine) {
    for (const char* text : {"", "\r\n   \r\n"}) {
        SCOPED_TRACE(testing::PrintToString(std::string(text)));
        const std::string input = file("empty.txt", text);
        const CliRun run = runCli({"wav", "tap", "decode", input});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(has(run.err, input + ": The text names no family")) << run.err;
        EXPECT_FALSE(has(run.err, ":0:")) << run.err;
    }
}

// A name typed in UTF-8 is cut by characters, and the warning shows the
// name the tape gets, not half a character.
TEST_F(WavCli, NameIsCutByCharactersNotBytes) {
    const std::string code = file("c.txt", "1\r\n");
    const CliRun run = runCli({"wav", "encode", "--model", "1350", "--address", "30000",
                               "--name", "\xC3\x84" "BCDEFGH", "-o", path("n.wav"), code});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(has(run.err, "the tape gets \" BCDEFG\"")) << run.err;
    EXPECT_FALSE(has(run.err, "\\x")) << run.err;
}

TEST_F(WavCli, ProgramThatCannotGoOnTapeIsExit1) {
    const std::string source = file("p.bas", "10 PRINT 1\r\n");
    const CliRun run =
        runCli({"wav", "encode", "--model", "E500", "--basic", source, "-o", path("p.wav")});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(has(run.err, "p.bas")) << run.err;
    EXPECT_FALSE(exists("p.wav"));
    const CliRun tooLong = runCli({"wav", "encode", "--model", "1350", "--address", "0xFFFF",
                                   file("c.bin", bytes({1, 2, 3})), "-o", path("c.wav")});
    EXPECT_EQ(tooLong.exitCode, 1);
    EXPECT_TRUE(has(tooLong.err, "past the end")) << tooLong.err;
    EXPECT_FALSE(exists("c.wav"));
}

TEST_F(WavCli, EveryActionHasHelp) {
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{"wav", "--help"},
                                               {"wav", "encode", "--help"},
                                               {"wav", "decode", "-h"},
                                               {"wav", "tap", "decode", "--help"}}) {
        SCOPED_TRACE(args[1]);
        const CliRun run = runCli(args);
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_TRUE(has(run.out, "Usage: kestrelix-cli wav ")) << run.out;
    }
    EXPECT_TRUE(has(runCli({"--help"}).out, "CLOAD M"));
}

} // namespace
