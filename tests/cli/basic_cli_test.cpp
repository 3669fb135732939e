// kestrelix-cli's BASIC, image and disassembler commands, run as a script
// runs them. The tables beside the tool are the shipped ones; tests that need
// a table of their own write it into a folder given with --data.

#include "cli_runner.h"

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

namespace {

using kxtest::CliRun;
using kxtest::runCli;

using kxtest::bytes;

// The 17 bytes in front of every BASIC image body.
std::string basicHeader(int modelCode, bool e500 = false) {
    // Offset 1 holds the model code, offset 15 is 0x0D for the PC-E500 and 0x0F otherwise, and the
    // 0xFF at offset 16 comes directly before the first line record.
    return bytes(
        {0xFF, modelCode, 0, 0, 0x21, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, e500 ? 0x0D : 0x0F, 0xFF});
}

// A command file: 256 code lines ("~" where `codes` has no entry), then the
// PC-1403's second-table lines.
std::string commandFile(const std::map<int, std::string>& codes,
                        const std::map<int, std::string>& second = {}) {
    std::string text;
    const auto number = [](int code) {
        std::string digits = std::to_string(code);
        // Pads to three digits, so 5 becomes "005". The code must have at most three digits,
        // because the subtraction is unsigned.
        return std::string(3 - digits.size(), '0') + digits;
    };
    // Unused codes get a line too: the reader refuses a table whose numbers skip, as the test of
    // data files out of their layout shows with 000 followed by 002.
    for (int code = 0; code < 256; ++code) {
        const auto it = codes.find(code);
        text += number(code) + " " + (it == codes.end() ? "~" : it->second) + "\r\n";
    }
    for (const auto& [code, command] : second) {
        text += number(code) + " " + command + "\r\n";
    }
    return text;
}

// Gives these tests a suite name of their own; the working folder dir_ comes from the base class.
class BasicCli : public kxtest::CliTest {};

// PRINT, GOTO and END by model, from the published token tables:
// PC-1360 and PC-E500 0xFE 96, 0xFE 43, 0xFE 90; PC-1350 and PC-1403 222,
// 198, 216.
TEST_F(BasicCli, EncodeTokenizesAndDecodeGivesTheTextBack) {
    struct Case {
        std::string model;
        std::string header;
        std::string body;
    };
    const std::string text = "10 PRINT A\r\n20 GOTO 10\r\n30 END\r\n";
    // A record is the line number with its high byte first, a length that counts everything after
    // itself, the content and 0x0D. For the PC-1360, 20 GOTO 10 has length 6: 0xFE 43, then 0x1F 0
    // 10 for the target, then 0x0D. The PC-1350 keeps the target as the digits '1' and '0', which
    // with 198 and 0x0D makes 4.
    const std::vector<Case> cases = {
        {"1360", basicHeader(0x30), bytes({0,  10,   4, 0xFE, 96,   'A', 0x0D, 0, 20,   6,  0xFE,
                                           43, 0x1F, 0, 10,   0x0D, 0,   30,   3, 0xFE, 90, 0x0D})},
        {"E500", basicHeader(0x00, true),
         bytes({0,  10,   4, 0xFE, 96,   'A', 0x0D, 0, 20,   6,  0xFE,
                43, 0x1F, 0, 10,   0x0D, 0,   30,   3, 0xFE, 90, 0x0D})},
        {"1350", basicHeader(0x2F),
         bytes({0, 10, 3, 222, 'A', 0x0D, 0, 20, 4, 198, '1', '0', 0x0D, 0, 30, 2, 216, 0x0D})},
        {"1403", basicHeader(0x20),
         bytes({0, 10, 3, 222, 'A', 0x0D, 0, 20, 4, 198, '1', '0', 0x0D, 0, 30, 2, 216, 0x0D})},
    };
    const std::string source = file("prog.bas", text);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.model);
        const std::string image = path("prog" + c.model + ".sbx");
        const CliRun encoded = runCli({"sbx", "encode", "--model", c.model, source, "-o", image});
        ASSERT_EQ(encoded.exitCode, 0) << encoded.err;
        EXPECT_EQ(encoded.out, "");
        // Compares the whole image, so a wrong length byte or a missing closing 0xFF shows up as
        // well as a wrong token.
        EXPECT_EQ(slurp(image), c.header + c.body + bytes({0xFF}));

        // The header names the model: decoding needs no option. A token at
        // the end of a line comes back with a blank behind it.
        const CliRun decoded = runCli({"sbx", "decode", image});
        EXPECT_EQ(decoded.exitCode, 0) << decoded.err;
        EXPECT_EQ(decoded.out, "10 PRINT A\r\n20 GOTO 10\r\n30 END \r\n");
        EXPECT_EQ(decoded.err, "");

        // That text gives the same bytes again.
        const std::string again = path("again" + c.model + ".sbx");
        // Feeds the decoded text back in, including the blank behind END. The images can match
        // only if that blank is not stored.
        ASSERT_EQ(runCli({"sbx", "encode", "--model", c.model, file("again.bas", decoded.out), "-o",
                          again})
                      .exitCode,
                  0);
        EXPECT_EQ(slurp(again), slurp(image));
    }
}

TEST_F(BasicCli, EncodeReadsEveryLineEndAndDecodeWritesAFile) {
    // One line ends in LF, one in a lone CR and the last in nothing at all; decoding writes CR LF
    // after all three.
    const std::string source = file("mixed.bas", "10 PRINT A\n20 GOTO 10\r30 END");
    const std::string image = path("mixed.sbx");
    ASSERT_EQ(runCli({"sbx", "encode", source, "-o", image}).exitCode, 0);
    const std::string text = path("back.bas");
    // The option stands before the image here, so the order of the two must not matter. With -o
    // the text goes into the file and standard output stays empty.
    const CliRun decoded = runCli({"sbx", "decode", "-o", text, image});
    EXPECT_EQ(decoded.exitCode, 0) << decoded.err;
    EXPECT_EQ(decoded.out, "");
    EXPECT_EQ(slurp(text), "10 PRINT A\r\n20 GOTO 10\r\n30 END \r\n");
}

TEST_F(BasicCli, DataFolderGivesTheTablesAndTheSecondTableOfThe1403) {
    const std::string data = (dir_ / "tables").string();
    // A table with just two commands, SHOW as code 200 in the first part and XYZ as code 5 in the
    // second. Neither could be tokenized this way unless the table from --data is the one in use.
    file("tables/Befehle1403.txt", commandFile({{200, "SHOW"}}, {{5, "XYZ"}}));
    const std::string text = "10 XYZ A: SHOW B\r\n";
    const std::string source = file("p.bas", text);
    const std::string image = path("p.sbx");
    const CliRun encoded =
        runCli({"sbx", "encode", "--model", "1403", "--data", data, source, "-o", image});
    ASSERT_EQ(encoded.exitCode, 0) << encoded.err;
    // A command of the second table is stored as 0xEF and its code, one of the first as its code
    // alone. The length 7 counts 0xEF, 5, 'A', ':', 200, 'B' and 0x0D; the blanks of the source
    // take no room.
    EXPECT_EQ(slurp(image),
              basicHeader(0x20) + bytes({0, 10, 7, 0xEF, 5, 'A', ':', 200, 'B', 0x0D, 0xFF}));

    // The image holds codes and not words, so decoding needs the same folder to turn 200 back into
    // SHOW.
    const CliRun decoded = runCli({"sbx", "decode", "--data", data, image});
    EXPECT_EQ(decoded.exitCode, 0) << decoded.err;
    EXPECT_EQ(decoded.out, text);
}

TEST_F(BasicCli, MissingCommandFileIsNamed) {
    const std::string empty = (dir_ / "empty").string();
    // The folder has to exist, so that the missing table is the one thing wrong with it.
    std::filesystem::create_directories(empty);
    const std::string source = file("p.bas", "10 PRINT A\r\n");
    // Model code 0x2F makes decode look for the PC-1350 table without any option.
    const std::string image =
        file("p.sbx", basicHeader(0x2F) + bytes({0, 10, 3, 222, 'A', 0x0D, 0xFF}));
    const std::string out = path("never.sbx");
    struct Case {
        std::vector<std::string> args;
        std::string file;
    };
    // Without --model, encode and size ask for the PC-1360 table, while decode goes by the image's
    // header.
    const std::vector<Case> cases = {
        {{"sbx", "encode", "--data", empty, source, "-o", out}, "Befehle1360.txt"},
        {{"sbx", "encode", "--model", "1475", "--data", empty, source, "-o", out},
         "Befehle1475.txt"},
        {{"sbx", "decode", "--data", empty, image}, "Befehle1350.txt"},
        {{"size", "--data", empty, source}, "Befehle1360.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        const CliRun run = runCli(c.args);
        // Across these tests, 2 stands for wrong usage or an unusable data file, and 1 for input
        // whose content is refused.
        EXPECT_EQ(run.exitCode, 2);
        // Building the path with std::filesystem gives the separator of the platform the test runs
        // on.
        EXPECT_NE(run.err.find((std::filesystem::path(empty) / c.file).string()), std::string::npos)
            << run.err;
        EXPECT_EQ(run.out, "");
    }
    // Checked once after the loop, since both encode cases name this same output file.
    EXPECT_FALSE(std::filesystem::exists(out));
}

TEST_F(BasicCli, UnknownModelListsTheValidOnes) {
    const std::string source = file("p.bas", "10 PRINT A\r\n");
    // Three near misses: a number that is no listed model, a valid name in lower case, and a valid
    // one with a PC- prefix. Model names must match exactly, and the three commands share one list
    // in their message.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"sbx", "encode", "--model", "1500", source, "-o", path("x")},
          std::vector<std::string>{"size", "--model", "e500", source},
          std::vector<std::string>{"disasm", "--model", "PC-1360", source}}) {
        SCOPED_TRACE(testing::PrintToString(args));
        const CliRun run = runCli(args);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_NE(run.err.find("1350, 1360, 1403, 1475, E500, 1260, 1401, 1402, 1421"),
                  std::string::npos)
            << run.err;
    }
}

TEST_F(BasicCli, LineThatCannotBeStoredIsRefusedWithItsLineNumber) {
    struct Case {
        std::string text;
        std::string model;
        std::string message;
    };
    // The content is A$=" with 4 bytes, 300 times X and the closing quote, 305 in all. The limit
    // of 254 leaves room for 0x0D in the one-byte length: 254 + 1 = 255.
    const std::string longString = "30 A$=\"" + std::string(300, 'X') + "\"";
    const std::vector<Case> cases = {
        {"10 A=1\r\n70000 B=2\r\n", "1360", ":2: cannot be stored: line number 70000 above 65279, the last a program can keep"},
        {"10 A=1\r\n\r\n20 GOTO 65536\r\n", "1360",
         ":3: cannot be stored: jump target 65536 above 65535"},
        {"10 A=1\r\n20 B=2\r\n" + longString + "\r\n", "1350",
         ":3: cannot be stored: tokenized line of 305 bytes, at most 254"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        const std::string source = file("big.bas", c.text);
        const std::string image = path("big.sbx");
        const CliRun encoded = runCli({"sbx", "encode", "--model", c.model, source, "-o", image});
        EXPECT_EQ(encoded.exitCode, 1);
        // The entire error output is compared: the source path as given, the line within the file,
        // and the reason, with nothing before or after.
        EXPECT_EQ(encoded.err, source + c.message + "\n");
        EXPECT_FALSE(std::filesystem::exists(image));

        // size must refuse what encode refuses, with the same words, instead of giving a count for
        // a program that cannot be stored.
        const CliRun size = runCli({"size", "--model", c.model, source});
        EXPECT_EQ(size.exitCode, 1);
        EXPECT_EQ(size.err, source + c.message + "\n");
        EXPECT_EQ(size.out, "");
    }

    // On the PC-1350 a jump target is text: any number fits.
    const std::string text = file("text.bas", "10 GOTO 99999\r\n");
    // The target is stored as its five digits, so the two-byte limit of 65535 does not apply.
    EXPECT_EQ(runCli({"sbx", "encode", "--model", "1350", text, "-o", path("t.sbx")}).exitCode, 0);
}

TEST_F(BasicCli, EncodeRefusesWhatIsNoBasicProgram) {
    const std::string image = path("never.sbx");
    // Assembler source, a program behind an empty first line, and an empty file. The second shows
    // that the very first line has to carry a number, although empty lines further down are
    // accepted.
    for (const std::string& text :
         {std::string("ORG 100\r\nRTN\r\n"), std::string("\r\n10 END\r\n"), std::string()}) {
        SCOPED_TRACE(text);
        const CliRun run = runCli({"sbx", "encode", file("p.bas", text), "-o", image});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_NE(run.err.find("line number"), std::string::npos) << run.err;
        EXPECT_FALSE(std::filesystem::exists(image));
    }
    // The program is valid here, so the missing output name is the sole reason for the refusal,
    // and it counts as wrong usage.
    const CliRun noOutput = runCli({"sbx", "encode", file("p.bas", "10 END\r\n")});
    EXPECT_EQ(noOutput.exitCode, 2);
    EXPECT_NE(noOutput.err.find("-o"), std::string::npos);
}

TEST_F(BasicCli, AsmWritesAMachineCodeImage) {
    // Three bytes of code: LIA 5 gives 2 and 5, RTN gives 55. ORG sets the address and adds no
    // byte.
    const std::string source = file("p.asm", "ORG &8000\r\nLIA 5\r\nRTN\r\n");
    struct Case {
        std::string model;
        std::string header;
    };
    // This header has 16 bytes, without the 0xFF that ends the BASIC one, and 0x10 where BASIC has
    // 0x21. Offset 5 holds the code length 3, and offsets 8 and 9 the address &8000 with its low
    // byte first, 0x00 0x80. The PC-E500 differs in further bytes.
    const std::vector<Case> cases = {
        {"1360", bytes({0xFF, 0x30, 0, 0, 0x10, 3, 0, 0, 0x00, 0x80, 0, 0, 0, 0, 0, 0x0F})},
        {"1421", bytes({0xFF, 0x04, 0, 0, 0x10, 3, 0, 0, 0x00, 0x80, 0, 0, 0, 0, 0, 0x0F})},
        {"E500",
         bytes({0xFF, 0x00, 6, 1, 0x10, 3, 0, 0, 0x00, 0x80, 0, 0xFF, 0xFF, 0xFF, 0, 0x0F})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.model);
        const std::string image = path("p" + c.model + ".sbx");
        const CliRun run =
            runCli({"asm", "--format", "sbx", "--model", c.model, source, "-o", image});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        // The code follows the header directly and no closing 0xFF comes after it, unlike in a
        // BASIC image.
        EXPECT_EQ(slurp(image), c.header + bytes({2, 5, 55}));
    }

    // Read back: the code list, or source under the image's address. Without
    // --model the PC-1360 header is the default.
    const std::string image = path("default.sbx");
    ASSERT_EQ(runCli({"asm", "--format", "sbx", "-o", image, source}).exitCode, 0);
    EXPECT_EQ(slurp(image).substr(0, 2), bytes({0xFF, 0x30}));
    // A machine code image decodes to a list with one decimal byte per line; the address from the
    // header does not appear in it.
    EXPECT_EQ(runCli({"sbx", "decode", image}).out, "2\r\n5\r\n55\r\n");
    const CliRun source2 = runCli({"sbx", "decode", "--disassemble", image});
    EXPECT_EQ(source2.exitCode, 0) << source2.err;
    // 32768 is &8000, read back from the header and written in decimal.
    EXPECT_EQ(source2.out, "ORG\t32768\r\nLIA\t5\r\nRTN\r\n");

    const CliRun noOutput = runCli({"asm", "--format", "sbx", source});
    EXPECT_EQ(noOutput.exitCode, 2);
    EXPECT_NE(noOutput.err.find("-o"), std::string::npos);
}

TEST_F(BasicCli, HeaderlessFilesNeedToBeToldWhatTheyHold) {
    // One complete record and the closing 0xFF, but no header in front, so nothing in the file
    // tells the model.
    const std::string raw = file("raw.bin", bytes({0, 10, 4, 0xFE, 96, 'A', 0x0D, 0xFF}));
    const CliRun basic = runCli({"sbx", "decode", "--basic", "1360", raw});
    EXPECT_EQ(basic.exitCode, 0) << basic.err;
    EXPECT_EQ(basic.out, "10 PRINT A\r\n");

    const std::string code = file("code.bin", bytes({0x12, 0x34, 0x56}));
    const CliRun list = runCli({"sbx", "decode", "--code", "&4000", code});
    EXPECT_EQ(list.exitCode, 0) << list.err;
    // The bytes in decimal: 0x12 is 18, 0x34 is 52 and 0x56 is 86. The address has to be given but
    // does not show in a plain list.
    EXPECT_EQ(list.out, "18\r\n52\r\n86\r\n");

    const std::string lia = file("lia.bin", bytes({2, 5, 55}));
    // The same address as &4000 above, this time in decimal; with --disassemble it becomes the ORG
    // line.
    const CliRun source = runCli({"sbx", "decode", "--code", "16384", "--disassemble", lia});
    EXPECT_EQ(source.out, "ORG\t16384\r\nLIA\t5\r\nRTN\r\n");

    struct Case {
        std::vector<std::string> args;
        std::string mentions;
    };
    // The first two entries run the same command, because its message has to offer both ways out.
    // 65536 and -1 lie just outside the address range, and -1 must be read as the value of --code
    // and not as an option of its own.
    const std::vector<Case> cases = {
        {{"sbx", "decode", raw}, "--basic MODEL"},
        {{"sbx", "decode", raw}, "--code ADDR"},
        {{"sbx", "decode", "--code", "65536", code}, "0 to 65535"},
        {{"sbx", "decode", "--code", "-1", code}, "0 to 65535"},
        {{"sbx", "decode", "--basic", "1360", "--code", "0", code}, "exclude"},
        {{"sbx", "decode", "--basic", "1360", "--disassemble", raw}, "BASIC"},
        {{"sbx", "frobnicate", raw}, "encode or decode"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        const CliRun run = runCli(c.args);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_NE(run.err.find(c.mentions), std::string::npos) << run.err;
        EXPECT_EQ(run.out, "");
    }
}

TEST_F(BasicCli, UnknownModelByteFallsBackWithAWarning) {
    // A one-byte PRINT: only a one-byte model's table writes it out.
    const std::string image =
        file("odd.sbx", basicHeader(0x77) + bytes({0, 10, 3, 222, 'A', 0x0D, 0xFF}));
    // 0x77 stands for no known model, so the PC-1360 table is used. Its tokens have two bytes
    // beginning with 0xFE, so the lone 222 is passed through as the byte 0xDE.
    const CliRun asDefault = runCli({"sbx", "decode", image});
    EXPECT_EQ(asDefault.exitCode, 0);
    // The literal is split because a hex escape takes in every hex digit that follows: written
    // together, the A would become part of it.
    EXPECT_EQ(asDefault.out, "10 \xDE"
                             "A\r\n");
    EXPECT_NE(asDefault.err.find("0x77"), std::string::npos) << asDefault.err;
    EXPECT_NE(asDefault.err.find("PC-1360"), std::string::npos) << asDefault.err;

    // The named model wins over the unknown byte, and 222 then reads as PRINT. A message still
    // appears and names the model that was used.
    const CliRun as1350 = runCli({"sbx", "decode", "--basic", "1350", image});
    EXPECT_EQ(as1350.exitCode, 0);
    EXPECT_EQ(as1350.out, "10 PRINT A\r\n");
    EXPECT_NE(as1350.err.find("PC-1350"), std::string::npos);
}

TEST_F(BasicCli, DisassemblesCodeListsAndBinaries) {
    // LIA 5, LIDP 16384, RTN with a comment carried along.
    const std::string list = file("p.ml", "2 ; load\r\n5\r\n16\r\n64\r\n0\r\n55\r\n");
    // The same six bytes as in the list. A binary has no place for the comment, so the expected
    // texts differ in that one point.
    const std::string binary = file("p.bin", bytes({2, 5, 16, 64, 0, 55}));
    struct Case {
        std::vector<std::string> args;
        std::string out;
    };
    // The listing shows address, opcode and instruction. LIA takes 2 bytes and LIDP 3, so the
    // addresses run 0, 2, 5, or from &4000 16384, 16386, 16389. LIDP has its high byte first: 64 x
    // 256 + 0 = 16384. The start may be written with &, with H or in decimal, joined by = or as
    // the next argument. The comment from the list is absent in listing form.
    const std::vector<Case> cases = {
        {{"disasm", list}, "LIA\t5\t; load\r\nLIDP\t16384\r\nRTN\r\n"},
        {{"disasm", binary}, "LIA\t5\r\nLIDP\t16384\r\nRTN\r\n"},
        {{"disasm", "--listing", list}, "0\t2\tLIA\t5\r\n2\t16\tLIDP\t16384\r\n5\t55\tRTN\r\n"},
        {{"disasm", "--listing", "--start", "&4000", binary},
         "16384\t2\tLIA\t5\r\n16386\t16\tLIDP\t16384\r\n16389\t55\tRTN\r\n"},
        {{"disasm", "--listing", "--start", "H4000", list},
         "16384\t2\tLIA\t5\r\n16386\t16\tLIDP\t16384\r\n16389\t55\tRTN\r\n"},
        {{"disasm", "--listing", "--start=100", list},
         "100\t2\tLIA\t5\r\n102\t16\tLIDP\t16384\r\n105\t55\tRTN\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        const CliRun run = runCli(c.args);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.out, c.out);
    }

    // The PC-E500 reads its own list: opcode 2 is a 3-byte jump there, its
    // address stored low byte first (0x1005), and 0x40 the next instruction.
    const CliRun e500 = runCli({"disasm", "--model", "E500", binary});
    EXPECT_EQ(e500.exitCode, 0) << e500.err;
    // rfind at position 0 compares the beginning only: 5 + 16 x 256 = 4101 for the jump, then 64
    // and 0 as ADD A,n. What becomes of the last byte, 55, is left open.
    EXPECT_EQ(e500.out.rfind("JP mn\t4101\r\nADD A,n\t0\r\n", 0), 0u) << e500.out;

    const std::string out = path("p.asm");
    EXPECT_EQ(runCli({"disasm", "-o", out, binary}).exitCode, 0);
    EXPECT_EQ(slurp(out), "LIA\t5\r\nLIDP\t16384\r\nRTN\r\n");
}

TEST_F(BasicCli, DisasmUsageAndMissingList) {
    const std::string list = file("p.ml", "55\r\n");
    const std::string empty = (dir_ / "empty").string();
    std::filesystem::create_directories(empty);
    struct Case {
        std::vector<std::string> args;
        std::string mentions;
    };
    // --start on its own is refused, as it has a meaning only in a listing. A value that is no
    // number is quoted back, and a missing table is named with its full path.
    const std::vector<Case> cases = {
        {{"disasm", "--start", "100", list}, "--listing"},
        {{"disasm", "--listing", "--start", "none", list}, "'none'"},
        {{"disasm"}, "no code file"},
        {{"disasm", "--data", empty, list},
         (std::filesystem::path(empty) / "Mnemonic.txt").string()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        const CliRun run = runCli(c.args);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_NE(run.err.find(c.mentions), std::string::npos) << run.err;
        // Wrong usage writes nothing to standard output, so a script that redirects it does not
        // end up with half a result.
        EXPECT_EQ(run.out, "");
    }
}

TEST_F(BasicCli, RenumbersJumpTargetsAndLeavesAClosingEmptyLine) {
    struct Case {
        std::string text;
        std::string start;
        std::string step;
        std::string out;
    };
    // New numbers are start + n x step: with 1000 and 5 the lines become 1000, 1005 and 1010, and
    // each target in the list 10,20 is replaced. The second text already ends in an empty line and
    // gets no second one. In the third, GOTO 5 inside quotes stays as it is while GOSUB 5 becomes
    // GOSUB 1.
    const std::vector<Case> cases = {
        {"10 PRINT \"A\"\r\n20 GOTO 10\r\n", "100", "10",
         "100 PRINT \"A\"\r\n110 GOTO 100\r\n\r\n"},
        {"10 A=1\r\n20 B=2\r\n30 ON A GOTO 10,20\r\n\r\n", "1000", "5",
         "1000 A=1\r\n1005 B=2\r\n1010 ON A GOTO 1000,1005\r\n\r\n"},
        {"5 PRINT \"GOTO 5\"\n7 GOSUB 5\n", "1", "1", "1 PRINT \"GOTO 5\"\r\n2 GOSUB 1\r\n\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const CliRun run =
            runCli({"renum", "--start", c.start, "--step", c.step, file("p.bas", c.text)});
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.out, c.out);
        EXPECT_EQ(run.err, "");
    }
}

TEST_F(BasicCli, RenumReportsJumpsToNoLine) {
    const std::string source = file("p.bas", "10 A=1\r\n30 GOTO 999\r\n40 ON A GOSUB 10,77\r\n");
    const std::string out = path("new.bas");
    const CliRun run = runCli({"renum", "--start", "100", "--step", "10", "-o", out, source});
    // A jump into nothing is a warning and no failure: the file is still written.
    EXPECT_EQ(run.exitCode, 0);
    // Each report gives the old and the new number of the line, so it can be found in either
    // version of the program.
    EXPECT_EQ(run.err, "line 30 -> 110: jump to 999, which is no line of the program\n"
                       "line 40 -> 120: jump to 77, which is no line of the program\n");
    // Unmatched targets keep their old number, also inside a list where another target is changed.
    EXPECT_EQ(slurp(out), "100 A=1\r\n110 GOTO 999\r\n120 ON A GOSUB 100,77\r\n\r\n");
}

TEST_F(BasicCli, RenumRefusals) {
    std::string seventy;
    // Makes 69 numbered lines; the empty line that renum adds at the end counts as the seventieth.
    for (int i = 1; i <= 69; ++i) {
        seventy += std::to_string(i) + " A=1\r\n";
    }
    const std::string small = file("small.bas", "10 A=1\r\n");
    const std::string big = file("big.bas", seventy);
    // Old content in the output file lets the loop see whether a refused run has touched it.
    const std::string out = file("out.bas", "old");
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        std::string mentions;
    };
    const std::vector<Case> cases = {
        // A start or step outside 1 to 64770 is wrong usage, whatever the program.
        {{"renum", "--start", "0", "--step", "10", small}, 2, "--start 0 is out of range"},
        {{"renum", "--start", "-5", "--step", "10", small}, 2, "--start -5 is out of range"},
        {{"renum", "--start", "10", "--step", "0", small}, 2, "--step 0 is out of range"},
        // 69 lines and the closing empty one: 100 + 1000 x 70 > 64770.
        {{"renum", "--start", "100", "--step", "1000", big}, 1, "64770"},
        {{"renum", "--start", "ten", "--step", "10", small}, 2, "'ten'"},
        {{"renum", "--step", "10", small}, 2, "--start"},
        {{"renum", "--start", "10", small}, 2, "--step"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        std::vector<std::string> args = c.args;
        // Puts the output option in front of the last argument, the source file, so the cases need
        // not repeat it.
        args.insert(args.end() - 1, {"-o", out});
        const CliRun run = runCli(args);
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_NE(run.err.find(c.mentions), std::string::npos) << run.err;
        EXPECT_EQ(slurp(out), "old");
    }
    // 100 + 1000 x 64 stays within the limit.
    const std::string fits = file("fits.bas", seventy.substr(0, seventy.find("64 A=1")));
    EXPECT_EQ(runCli({"renum", "--start", "100", "--step", "1000", fits}).exitCode, 0);
}

TEST_F(BasicCli, SizeOfBasicAndOfMachineCode) {
    const std::string bas = file("p.bas", "10 PRINT A\r\n\r\n");
    // The ending in capitals, and a different one, must be taken for BASIC just as .bas is.
    const std::string upper = file("P.SUB", "10 PRINT A\r\n\r\n");
    // LIA 5 takes 2 bytes, RTN 1 and DB 1 2 another 2, which gives the 5 expected below; ORG takes
    // none.
    const std::string asmSource = file("p.asm", "ORG 100\r\nLIA 5\r\nRTN\r\nDB 1 2\r\n");
    const std::string asmAsText = file("p.txt", "ORG 100\r\nLIA 5\r\nRTN\r\nDB 1 2\r\n");
    const std::string basicAsText = file("b.txt", "10 PRINT A\r\n\r\n");
    struct Case {
        std::vector<std::string> args;
        std::string out;
    };
    // The PC-1350 needs one byte less because its PRINT is a single byte: 6 for the record and 1
    // for the empty line. Assembler source in a .txt file is counted without an option, while the
    // BASIC text in b.txt is announced with --basic.
    const std::vector<Case> cases = {
        // 6 record bytes and a closing byte, one closing byte for the empty line.
        {{"size", bas}, "8 bytes\r\n"},
        {{"size", upper}, "8 bytes\r\n"},
        {{"size", "--model", "1350", bas}, "7 bytes\r\n"},
        {{"size", asmSource}, "5 bytes\r\n"},
        {{"size", asmAsText}, "5 bytes\r\n"},
        {{"size", "--basic", basicAsText}, "8 bytes\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        const CliRun run = runCli(c.args);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.out, c.out);
    }

    // The option outweighs the .bas ending, so the BASIC text goes to the assembler and fails
    // there. That is an error in the content, hence exit code 1.
    const CliRun error = runCli({"size", "--asm", bas});
    EXPECT_EQ(error.exitCode, 1);
    EXPECT_EQ(error.err.rfind("Error ", 0), 0u) << error.err;
    EXPECT_EQ(error.out, "");

    const std::string image =
        file("p.sbx", basicHeader(0x30) + bytes({0, 10, 3, 0xFE, 90, 0x0D, 0xFF}));
    // An image is input size cannot use: it counts text.
    const CliRun binary = runCli({"size", "--basic", image});
    EXPECT_EQ(binary.exitCode, 1);
    EXPECT_NE(binary.err.find(image + " is not text"), std::string::npos) << binary.err;
    // The two options contradict each other, which is wrong usage and gives 2, although the file
    // itself could be counted.
    EXPECT_EQ(runCli({"size", "--basic", "--asm", bas}).exitCode, 2);
}

TEST_F(BasicCli, HelpNamesEveryCommand) {
    const CliRun help = runCli({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    // The opening bracket or first option behind each name ties the match to the usage line and
    // not to a mention of the command in running text.
    for (const char* usage : {"kestrelix-cli disasm [", "kestrelix-cli sbx encode [",
                              "kestrelix-cli sbx decode [", "kestrelix-cli renum --start N",
                              "kestrelix-cli size [", "kestrelix-cli asm --format sbx ["}) {
        EXPECT_NE(help.out.find(usage), std::string::npos) << usage;
    }
}

} // namespace

namespace {

TEST_F(BasicCli, RenumRefusesLinesWithoutAProperNumberAndWritesNothing) {
    struct Case {
        std::string text;
        std::string message;
    };
    // GOTO 10 must not pass as a numbered line because of the 10 in it. The number with twenty
    // digits exceeds even 64 bits, so the message has to repeat it from the text and not from a
    // converted value. Each message quotes the whole line at its end.
    const std::vector<Case> cases = {
        {"10 A=1\r\nPRINT A\r\n", ":2: nothing renumbered: line 2 has no line number: PRINT A\n"},
        {"10 A=1\r\nGOTO 10\r\n", ":2: nothing renumbered: line 2 has no line number: GOTO 10\n"},
        {"99999999999999999999 PRINT A\r\n",
         ":1: nothing renumbered: line 1 has the line number 99999999999999999999, above 65535: "
         "99999999999999999999 PRINT A\n"},
        {"10 A=1\r\n0 B=2\r\n", ":2: nothing renumbered: line 2 has the line number 0; lines are "
                                "numbered from 1: 0 B=2\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string source = file("p.bas", c.text);
        const CliRun run =
            runCli({"renum", "--start", "100", "--step", "10", "-o", source, source});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.err, source + c.message);
        // All lines must therefore be checked before the first byte is written.
        EXPECT_EQ(slurp(source), c.text) << "the file stays as it was";
    }
    // A jump to a number too long for a line is reported as written.
    const std::string source = file("jump.bas", "10 GOTO 99999999999999999999\r\n");
    // Unlike a line number of this length, such a target is no reason to refuse: the run succeeds
    // and warns.
    const CliRun run = runCli({"renum", "--start", "100", "--step", "10", source});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_NE(run.err.find("jump to 99999999999999999999, which is no line"), std::string::npos)
        << run.err;
}

TEST_F(BasicCli, EncodeStoresIndentedNumbersAndRefusesAnUnnumberedLine) {
    const std::string image = path("p.sbx");
    // The blanks before 10 and 20 are skipped when the number is read and leave no trace in the
    // records.
    const CliRun indented =
        runCli({"sbx", "encode", file("i.bas", "  10 PRINT A\r\n 20 END\r\n"), "-o", image});
    ASSERT_EQ(indented.exitCode, 0) << indented.err;
    EXPECT_EQ(slurp(image), basicHeader(0x30) + bytes({0, 10, 4, 0xFE, 96, 'A', 0x0D, 0, 20, 3,
                                                       0xFE, 90, 0x0D, 0xFF}));

    const std::string source = file("u.bas", "10 PRINT A\r\nPRINT B\r\n");
    const CliRun unnumbered = runCli({"sbx", "encode", source, "-o", path("u.sbx")});
    EXPECT_EQ(unnumbered.exitCode, 1);
    // One unnumbered line refuses the whole program; the numbered line before it does not lead to
    // a partial image.
    EXPECT_EQ(unnumbered.err, source + ":2: cannot be stored: the line has no line number\n");
    EXPECT_FALSE(std::filesystem::exists(path("u.sbx")));
}

TEST_F(BasicCli, KeywordsTouchingPunctuationAreTokens) {
    // The same program with and without blanks around its keywords.
    const std::string tight = path("tight.sbx");
    const std::string spaced = path("spaced.sbx");
    ASSERT_EQ(
        runCli({"sbx", "encode", file("t.bas", "10 A=1:GOTO 20\r\n20 A=INT(B)\r\n"), "-o", tight})
            .exitCode,
        0);
    ASSERT_EQ(runCli({"sbx", "encode", file("s.bas", "10 A=1: GOTO 20\r\n20 A= INT (B)\r\n"), "-o",
                      spaced})
                  .exitCode,
              0);
    // Equal images show that the blanks around GOTO and INT are dropped and that ':', '=' and '('
    // are enough to set a keyword apart.
    EXPECT_EQ(slurp(tight), slurp(spaced));
    // Equality alone would also hold if both programs kept GOTO as plain letters, so the token
    // itself is looked for.
    EXPECT_NE(slurp(tight).find(bytes({0xFE, 43})), std::string::npos) << "GOTO is a token";
}

// Typed into the machine, a line replaces the earlier one of its number and
// is filed by its number: the image holds the program that way, and every
// moved or replaced line is named.
TEST_F(BasicCli, LinesOutOfOrderAreSortedWithAWarningNamingEach) {
    const std::string source =
        file("order.bas", "20 PRINT A\r\n10 A=1\r\n20 PRINT B\r\n30 END\r\n");
    const std::string sorted = file("sorted.bas", "10 A=1\r\n20 PRINT B\r\n30 END\r\n");
    const std::string image = path("order.sbx");
    const std::string expected = path("sorted.sbx");
    const CliRun run = runCli({"sbx", "encode", source, "-o", image});
    // Sorting and replacing are warnings, so the image is written and the exit code stays 0.
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, source + ":2: warning: line number 10 after line number 20 (line 1): "
                                "stored before it\n" +
                           source + ":3: warning: line number 20 again: replaces line 1\n");
    ASSERT_EQ(runCli({"sbx", "encode", sorted, "-o", expected}).exitCode, 0);
    EXPECT_EQ(slurp(image), slurp(expected));

    // size counts what the image holds, and says why it differs from the text.
    const CliRun size = runCli({"size", source});
    EXPECT_EQ(size.exitCode, 0) << size.err;
    // Compared with the size of the sorted text and not with a fixed number: the replaced line
    // must not be counted.
    EXPECT_EQ(size.out, runCli({"size", sorted}).out);
    EXPECT_NE(size.err.find(":3: warning: line number 20 again"), std::string::npos) << size.err;
    // A program in order is encoded without a word.
    EXPECT_EQ(runCli({"sbx", "encode", sorted, "-o", expected}).err, "");
}

// Listings in lower case with keywords glued to numbers are what the same
// program in capitals with blanks gives.
TEST_F(BasicCli, LowerCaseAndGluedKeywordsAreTokens) {
    const std::string messy = path("messy.sbx");
    const std::string tidy = path("tidy.sbx");
    // 1to10 and sqr2 have no blank on the side of the digits. The text after rem has to keep its
    // case and its words, so the goto there must not become a token.
    ASSERT_EQ(runCli({"sbx", "encode", "--model", "1401",
                      file("m.bas", "10 for i=1to10:x=sqr2:next i\r\n20 rem Ende: goto 10\r\n"),
                      "-o", messy})
                  .exitCode,
              0);
    ASSERT_EQ(runCli({"sbx", "encode", "--model", "1401",
                      file("t.bas", "10 FOR I=1 TO 10:X= SQR 2:NEXT I\r\n20 REM Ende: goto 10\r\n"),
                      "-o", tidy})
                  .exitCode,
              0);
    EXPECT_EQ(slurp(messy), slurp(tidy));
    // No model is given: the header written by encode has to name the PC-1401.
    const CliRun decoded = runCli({"sbx", "decode", messy});
    // Keywords come back in capitals, and a blank appears before NEXT that neither source had. The
    // remark is unchanged.
    EXPECT_EQ(decoded.out, "10 FOR I=1 TO 10:X= SQR 2: NEXT I\r\n20 REM Ende: goto 10\r\n");
}

TEST_F(BasicCli, DecodingACutImageWarnsAndKeepsWhatIsThere) {
    // The second record announces 6 bytes but the file stops after two, the token for GOTO; its
    // target, the 0x0D and the closing 0xFF are absent.
    const std::string image = file(
        "cut.sbx", basicHeader(0x30) + bytes({0, 10, 4, 0xFE, 96, 'A', 0x0D, 0, 20, 6, 0xFE, 43}));
    const CliRun run = runCli({"sbx", "decode", image});
    EXPECT_EQ(run.exitCode, 0);
    // Checks the beginning only, so what decode writes after the cut is not fixed here.
    EXPECT_EQ(run.out.rfind("10 PRINT A\r\n20 GOTO", 0), 0u) << run.out;
    EXPECT_NE(run.err.find("ends early"), std::string::npos) << run.err;
}

TEST_F(BasicCli, DataFilesOutOfTheirLayoutAreRefusedByName) {
    struct Case {
        std::string fileName;
        std::string content;
        std::vector<std::string> args;
        std::string mentions;
    };
    const std::string program = file("p.bas", "10 PRINT A\r\n");
    const std::string code = file("c.txt", "2\r\n5\r\n55\r\n");
    // An empty table, one that jumps from 000 to 002, one made of control bytes, and an
    // instruction list whose second line does not fit. Where a single line is at fault, the
    // message has to give its number.
    const std::vector<Case> cases = {
        {"Befehle1360.txt", "", {"size", "--model", "1360", program}, "empty"},
        {"Befehle1360.txt",
         "000 ~\r\n002 PRINT\r\n",
         {"size", "--model", "1360", program},
         "line 2"},
        {"Befehle1360.txt", std::string("\x01\x02\x03", 3), {"size", program}, "control byte"},
        {"Mnemonic.txt", "0\tLII\t2 x\r\nbroken\r\n", {"disasm", code}, "line 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fileName + ": " + c.mentions);
        const std::string data = path("data-" + c.mentions);
        // Writes the broken table under the name the command looks for, inside the folder that
        // --data will point to.
        file("data-" + c.mentions + "/" + c.fileName, c.content);
        std::vector<std::string> args = c.args;
        // The option goes directly behind the command name, ahead of the arguments of the case.
        args.insert(args.begin() + 1, {"--data", data});
        const CliRun run = runCli(args);
        // A broken table is reported like a missing one, with 2, because the fault lies in the
        // data folder and not in the program text.
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_NE(run.err.find(c.fileName), std::string::npos) << run.err;
        EXPECT_NE(run.err.find(c.mentions), std::string::npos) << run.err;
        EXPECT_EQ(run.out, "");
    }
}

} // namespace
