// Shuttlebox images with small hand-made command tables, one per way of
// storing keywords, so that every expected byte can be checked by eye.

#include "basic/program_size.h"
#include "basic/sbx_image.h"
#include "test_support.h"
#include "text/lines.h"

#include <array>
#include <utility>

namespace kx {
namespace {

using namespace std::string_view_literals;

const ModelProfile& model(std::string_view id) {
    return *findModel(id);
}

CommandTables tablesWith(std::initializer_list<std::pair<int, std::string>> first,
                         std::initializer_list<std::pair<int, std::string>> second = {}) {
    CommandTables tables;
    tables.commands.fill(std::string(kUnusedCode));
    tables.commands2.fill(std::string(kUnusedCode));
    for (const auto& [code, text] : first) {
        tables.commands[code] = text;
    }
    for (const auto& [code, text] : second) {
        tables.commands2[code] = text;
    }
    return tables;
}

// Two-byte tokens (PC-1360 and friends). CSAVE sits on 0x20 and CLOSE on
// 0x22: token bytes that look like a blank and a quote.
const CommandTables& prefixedTables() {
    static const CommandTables tables = tablesWith({{0x10, "RUN"},
                                                    {0x20, "CSAVE"},
                                                    {0x22, "CLOSE"},
                                                    {0x2B, "GOTO"},
                                                    {0x54, "THEN"},
                                                    {0x55, "ON"},
                                                    {0x56, "IF"},
                                                    {0x59, "REM"},
                                                    {0x5A, "END"},
                                                    {0x60, "PRINT"},
                                                    {0x62, "GOSUB"},
                                                    {0x66, "RESTORE"},
                                                    {0x71, "INT"},
                                                    {0x72, "LEN"}});
    return tables;
}

// One-byte tokens (PC-1350 and friends), with a keyword above 0xF7 as the
// PC-1421 has.
const CommandTables& oneByteTables() {
    static const CommandTables tables = tablesWith({{0xB0, "RUN"},
                                                    {0xC6, "GOTO"},
                                                    {0xD2, "THEN"},
                                                    {0xD4, "IF"},
                                                    {0xD8, "END"},
                                                    {0xDE, "PRINT"},
                                                    {0xE0, "GOSUB"},
                                                    {0x99, "INT"},
                                                    {0xF9, "CFI"}});
    return tables;
}

// The PC-1403: one-byte tokens and a second table behind 0xEF.
const CommandTables& secondTableTables() {
    static const CommandTables tables =
        tablesWith({{0xC6, "GOTO"}, {0xD2, "THEN"}, {0xD4, "IF"}, {0xDE, "PRINT"}},
                   {{0xA1, "XOR"}, {0xC0, "ERASE"}});
    return tables;
}

const CommandTables& tablesFor(std::string_view id) {
    if (id == "1360" || id == "E500") {
        return prefixedTables();
    }
    return id == "1403" ? secondTableTables() : oneByteTables();
}

std::string bytes(std::string_view hex) {
    const std::vector<std::uint8_t> values = test::parseHexBytes(std::string(hex));
    return {values.begin(), values.end()};
}

std::span<const std::uint8_t> view(const std::string& data) {
    return {reinterpret_cast<const std::uint8_t*>(data.data()), data.size()};
}

struct EncodeCase {
    std::string_view model;
    std::string_view line;
    std::string_view record; // hex
};

TEST(Gensbx, TokenizesLinesOfEveryTokenForm) {
    const std::array cases = {
        EncodeCase{"1360", "10 PRINT A", "00 0A 04 FE 60 41"},
        EncodeCase{"1350", "10 PRINT A", "00 0A 03 DE 41"},
        EncodeCase{"1403", "10 PRINT A", "00 0A 03 DE 41"},
        EncodeCase{"1360", "20 GOTO 100", "00 14 06 FE 2B 1F 00 64"},
        // One-byte models keep the digits of a jump target.
        EncodeCase{"1350", "20 GOTO 100", "00 14 05 C6 31 30 30"},
        EncodeCase{"1403", "20 GOTO 100", "00 14 05 C6 31 30 30"},
        // The blank after the colon goes with the keyword.
        EncodeCase{"1360", "50 A=1: GOTO 10", "00 32 0A 41 3D 31 3A FE 2B 1F 00 0A"},
        // A keyword right after a colon is a keyword all the same.
        EncodeCase{"1360", "50 A=1:GOTO 10", "00 32 0A 41 3D 31 3A FE 2B 1F 00 0A"},
        EncodeCase{"1360", "30 PRINT \"GOTO 10\"", "00 1E 0C FE 60 22 47 4F 54 4F 20 31 30 22"},
        EncodeCase{"1360", "30 PRINT PRINT", "00 1E 05 FE 60 FE 60"},
        EncodeCase{"1350", "30 PRINT PRINT", "00 1E 03 DE DE"},
        EncodeCase{"1360", "40 PRINT \"X\": GOTO 10: END",
                   "00 28 0F FE 60 22 58 22 3A FE 2B 1F 00 0A 3A FE 5A"},
        EncodeCase{"1360", "30 ON A GOTO 10,20", "00 1E 0D FE 55 41 FE 2B 1F 00 0A 2C 1F 00 14"},
        EncodeCase{"1360", "10 IF A THEN 30", "00 0A 09 FE 56 41 FE 54 1F 00 1E"},
        EncodeCase{"1360", "10 RESTORE 100", "00 0A 06 FE 66 1F 00 64"},
        EncodeCase{"1360", "10 RUN 50", "00 0A 06 FE 10 1F 00 32"},
        EncodeCase{"1360", "10 GOSUB 200", "00 0A 06 FE 62 1F 00 C8"},
        // Leading blanks belong to the item; a 16-bit number fills both bytes.
        EncodeCase{"1360", "10 GOTO  65535", "00 0A 06 FE 2B 1F FF FF"},
        // A sign, or anything but blanks between the digits and the item's
        // end, makes an expression: text.
        EncodeCase{"1360", "10 GOTO -5", "00 0A 05 FE 2B 2D 35"},
        EncodeCase{"1360", "10 GOTO +5", "00 0A 05 FE 2B 2B 35"},
        EncodeCase{"1360", "10 GOTO 5*A", "00 0A 06 FE 2B 35 2A 41"},
        EncodeCase{"1360", "10 GOTO 10 :END", "00 0A 0A FE 2B 1F 00 0A 20 3A FE 5A"},
        // A "~" is text even though unused codes carry it in the table.
        EncodeCase{"1360", "10 REM ~", "00 0A 04 FE 59 7E"},
        // A trailing CR LF is not part of the line; a trailing blank of the
        // line itself is kept.
        EncodeCase{"1360", "10 PRINT A\r\n", "00 0A 04 FE 60 41"},
        EncodeCase{"1360", "10 PRINT A ", "00 0A 05 FE 60 41 20"},
        EncodeCase{"1360", "10 ", "00 0A 01"},
        // A byte 0xFE in the text ends a quote: the word behind it is a keyword.
        EncodeCase{"1360", "10 A$=\"\xFE PRINT B\"", "00 0A 0A 41 24 3D 22 FE FE 60 42 22"},
        // Second table of the PC-1403.
        EncodeCase{"1403", "10 A=B XOR C", "00 0A 07 41 3D 42 EF A1 43"},
        // A keyword of either table right behind another keeps its token.
        EncodeCase{"1403", "10 IF A THEN ERASE B", "00 0A 07 D4 41 D2 EF C0 42"},
        EncodeCase{"1403", "10 ERASE PRINT", "00 0A 04 EF C0 DE"},
        EncodeCase{"E500", "10 PRINT A", "00 0A 04 FE 60 41"},
    };
    for (const EncodeCase& c : cases) {
        SCOPED_TRACE(std::string(c.model) + ": " + std::string(c.line));
        const LineRecord record = gensbx(model(c.model), tablesFor(c.model), c.line);
        EXPECT_EQ(record.error, LineStoreError::None);
        EXPECT_EQ(record.bytes, bytes(c.record));
    }
}

// A one-byte model reads bytes below 0x80 as characters: a code there in an
// edited table would give an image that reads back as other text.
TEST(Gensbx, OneByteModelsTakeNoTokenBelow0x80) {
    const CommandTables tables = tablesWith({{0x41, "BEEP"}, {0xDE, "PRINT"}});
    EXPECT_EQ(gensbx(model("1350"), tables, "10 PRINT BEEP").bytes,
              bytes("00 0A 06 DE 42 45 45 50"));
    // The prefixed models take every code.
    EXPECT_EQ(gensbx(model("1360"), tables, "10 BEEP").bytes, bytes("00 0A 03 FE 41"));
    // On the PC-1403 0xEF is the second table's prefix, no token of the first.
    const CommandTables withPrefix = tablesWith({{0xEF, "CSI"}}, {{0x90, "CSI"}});
    EXPECT_EQ(gensbx(model("1403"), withPrefix, "10 CSI").bytes, bytes("00 0A 03 EF 90"));
    EXPECT_EQ(gensbx(model("1350"), withPrefix, "10 CSI").bytes, bytes("00 0A 02 EF"));
}

TEST(Gensbx, ShortLinesHaveNoRecord) {
    // Blanks alone are an empty line too, not a line 0 of blanks.
    for (const std::string_view line : {"", "1", "10", "\r\n", "   ", "     \r\n"}) {
        SCOPED_TRACE(testing::PrintToString(std::string(line)));
        const LineRecord record = gensbx(model("1360"), prefixedTables(), line);
        EXPECT_TRUE(record.bytes.empty());
        EXPECT_EQ(record.error, LineStoreError::None);
    }
}

// Token and line-number bytes that happen to be a quote, a blank, 0x0D or
// 0xFE are not text: they must neither start a string nor lose a byte.
TEST(Gensbx, BinaryBytesAreNeverReadAsText) {
    const std::array cases = {
        // 34 = 0x22 would open a string and keep PRINT from being a keyword.
        EncodeCase{"1360", "10 GOTO 34: PRINT A", "00 0A 0A FE 2B 1F 00 22 3A FE 60 41"},
        EncodeCase{"1360", "10 GOTO 8704: PRINT A", "00 0A 0A FE 2B 1F 22 00 3A FE 60 41"},
        EncodeCase{"1360", "10 GOTO 254: PRINT A", "00 0A 0A FE 2B 1F 00 FE 3A FE 60 41"},
        EncodeCase{"1360", "10 GOTO 32: PRINT A", "00 0A 0A FE 2B 1F 00 20 3A FE 60 41"},
        // CSAVE's code is 0x20: the last byte of the line, not a blank to drop.
        EncodeCase{"1360", "10 CSAVE", "00 0A 03 FE 20"},
        EncodeCase{"1360", "10 CSAVE PRINT", "00 0A 05 FE 20 FE 60"},
        EncodeCase{"1360", "10 CLOSE PRINT A", "00 0A 06 FE 22 FE 60 41"},
        // A line that starts with a keyword keeps the token's first byte.
        EncodeCase{"1360", "PRINT A", "00 00 04 FE 60 41"},
        EncodeCase{"1350", "PRINT A", "00 00 03 DE 41"},
    };
    for (const EncodeCase& c : cases) {
        SCOPED_TRACE(std::string(c.model) + ": " + std::string(c.line));
        const LineRecord record = gensbx(model(c.model), tablesFor(c.model), c.line);
        EXPECT_EQ(record.error, LineStoreError::None);
        EXPECT_EQ(record.bytes, bytes(c.record));
    }
}

// Listings put keywords right against punctuation ("A=1:GOTO 20",
// "INT(B)"); the pocket computer reads such a keyword stored as letters as
// variable names. Touching punctuation it must give the bytes it gives
// between blanks.
TEST(Gensbx, KeywordsTouchingPunctuationAreTokens) {
    struct Case {
        std::string_view model;
        std::string touching;
        std::string spaced;
    };
    std::vector<Case> cases = {
        {"1360", "10 A=1:GOTO 20", "10 A=1: GOTO 20"},
        {"1360", "10 A=INT(B)+LEN(A$)", "10 A= INT (B)+ LEN (A$)"},
        {"1360", "20 IF A$=\"\"THEN 30", "20 IF A$=\"\" THEN 30"},
        {"1360", "20 IF A$=\"X\"THEN PRINT\"Y\"", "20 IF A$=\"X\" THEN PRINT \"Y\""},
        {"1360", "30 PRINT A:END", "30 PRINT A: END"},
        {"1360", "40 ON A GOTO 10,20:GOSUB 30", "40 ON A GOTO 10,20: GOSUB 30"},
        // RUN's line number is binary after a colon as after a blank.
        {"1360", "50 A=1:RUN 50", "50 A=1: RUN 50"},
        {"1360", "60 IF A THEN 5:RUN 30", "60 IF A THEN 5: RUN 30"},
        {"1350", "10 A=INT(B):GOTO 20", "10 A= INT (B): GOTO 20"},
        {"1403", "10 A=1:ERASE B", "10 A=1: ERASE B"},
        {"1403", "10 C=(A)XOR(B)", "10 C=(A) XOR (B)"},
        // The line number ends where its digits end.
        {"1360", "10PRINT A", "10 PRINT A"},
    };
    for (const char delimiter : std::string_view(":,;()=<>+-*/^")) {
        const std::string d(1, delimiter);
        cases.push_back({"1360", "10 A" + d + "INT" + d + "B", "10 A" + d + " INT " + d + "B"});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.model) + ": " + c.touching);
        const LineRecord touching = gensbx(model(c.model), tablesFor(c.model), c.touching);
        const LineRecord spaced = gensbx(model(c.model), tablesFor(c.model), c.spaced);
        EXPECT_EQ(touching.error, LineStoreError::None);
        EXPECT_EQ(touching.bytes, spaced.bytes);
        // Every keyword became a token: no keyword's letters are left.
        for (const std::string_view word :
             {"GOTO", "INT", "LEN", "THEN", "PRINT", "ERASE", "XOR", "RUN"}) {
            EXPECT_EQ(touching.bytes.find(word), std::string::npos) << word;
        }
    }
    EXPECT_EQ(gensbx(model("1360"), prefixedTables(), "10 A=INT(B)+LEN(A$)").bytes,
              bytes("00 0A 0F 41 3D FE 71 28 42 29 2B FE 72 28 41 24 29"));
}

// A keyword inside a longer name, or inside a string, stays text.
TEST(Gensbx, KeywordsInsideNamesAndStringsStayText) {
    const std::array cases = {
        EncodeCase{"1360", "10 PRINTA", "00 0A 07 50 52 49 4E 54 41"},
        EncodeCase{"1360", "10 X=AINT(B)", "00 0A 0A 58 3D 41 49 4E 54 28 42 29"},
        EncodeCase{"1360", "10 A$=\"1:GOTO(5)\"",
                   "00 0A 0F 41 24 3D 22 31 3A 47 4F 54 4F 28 35 29 22"},
        EncodeCase{"1350", "10 PRINTA", "00 0A 07 50 52 49 4E 54 41"},
    };
    for (const EncodeCase& c : cases) {
        SCOPED_TRACE(std::string(c.model) + ": " + std::string(c.line));
        const LineRecord record = gensbx(model(c.model), tablesFor(c.model), c.line);
        EXPECT_EQ(record.error, LineStoreError::None);
        EXPECT_EQ(record.bytes, bytes(c.record));
    }
}

// Blanks before the line number are no part of the program; a line without
// a number says so.
TEST(Gensbx, LineNumbersMayBeIndented) {
    struct Case {
        std::string_view line;
        std::string_view record;
        bool hasLineNumber;
    };
    const std::array cases = {
        Case{"  10 PRINT A", "00 0A 04 FE 60 41", true},
        Case{" 20 GOTO 100", "00 14 06 FE 2B 1F 00 64", true},
        Case{"   30 A", "00 1E 02 41", true},
        Case{"10 PRINT A", "00 0A 04 FE 60 41", true},
        Case{"PRINT A", "00 00 04 FE 60 41", false},
        Case{"  PRINT A", "00 00 04 FE 60 41", false},
        Case{"A=1", "00 00 04 41 3D 31", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.line));
        const LineRecord record = gensbx(model("1360"), prefixedTables(), c.line);
        EXPECT_EQ(record.error, LineStoreError::None);
        EXPECT_EQ(record.bytes, bytes(c.record));
        EXPECT_EQ(record.hasLineNumber, c.hasLineNumber);
    }
}

TEST(Gensbx, RefusesWhatTheRecordCannotHold) {
    struct Case {
        std::string_view model;
        std::string line;
        LineStoreError error;
        std::uint64_t value;
    };
    const std::array cases = {
        Case{"1360", "65536 PRINT A", LineStoreError::LineNumberTooLarge, 65536},
        // Its first byte would be the program's end mark.
        Case{"1360", "65280 PRINT A", LineStoreError::LineNumberTooLarge, 65280},
        Case{"1403", "65535 PRINT A", LineStoreError::LineNumberTooLarge, 65535},
        Case{"1350", "70000 PRINT A", LineStoreError::LineNumberTooLarge, 70000},
        Case{"1360", "10 GOTO 65536", LineStoreError::JumpTargetTooLarge, 65536},
        Case{"1360", "10 ON A GOTO 10,99999", LineStoreError::JumpTargetTooLarge, 99999},
        // 254 body bytes fit, 255 do not.
        Case{"1360", "10 " + std::string(255, 'X'), LineStoreError::BodyTooLong, 255},
        Case{"1350", "10 PRINT " + std::string(260, 'X'), LineStoreError::BodyTooLong, 261},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.model) + ": " + c.line.substr(0, 30));
        const LineRecord record = gensbx(model(c.model), tablesFor(c.model), c.line);
        EXPECT_EQ(record.error, c.error);
        EXPECT_EQ(record.value, c.value);
        EXPECT_TRUE(record.bytes.empty());
    }
    const LineRecord longest =
        gensbx(model("1360"), prefixedTables(), "65279 " + std::string(254, 'X'));
    EXPECT_EQ(longest.error, LineStoreError::None);
    EXPECT_EQ(longest.bytes.substr(0, 3), bytes("FE FF FF"));
    EXPECT_EQ(longest.bytes.size(), 257u);
}

TEST(Gensbx, EncoderGivesTheSameRecordsAsGensbx) {
    const BasicLineEncoder encoder(model("1403"), secondTableTables());
    for (const std::string_view line : {"10 PRINT A", "20 A=B XOR C", "30 GOTO 10", "x"}) {
        SCOPED_TRACE(std::string(line));
        EXPECT_EQ(encoder.encode(line).bytes,
                  gensbx(model("1403"), secondTableTables(), line).bytes);
    }
}

TEST(BasicImageWriter, HeaderRecordsAndEndByte) {
    const std::vector<std::string> lines = {"10 PRINT A", "20 GOTO 10", ""};
    const BasicImage image = writeBasicImage(model("1360"), prefixedTables(), lines);
    ASSERT_FALSE(image.error);
    EXPECT_EQ(image.bytes, bytes("FF 30 00 00 21 00 00 00 00 00 00 00 00 00 00 0F FF"
                                 " 00 0A 04 FE 60 41 0D"
                                 " 00 14 06 FE 2B 1F 00 0A 0D"
                                 " 0D"
                                 " FF"));

    const BasicImage e500 = writeBasicImage(model("E500"), prefixedTables(), {});
    EXPECT_EQ(e500.bytes, bytes("FF 00 00 00 21 00 00 00 00 00 00 00 00 00 00 0D FF FF"));
    const BasicImage pc1403 = writeBasicImage(model("1403"), secondTableTables(), {});
    EXPECT_EQ(pc1403.bytes, bytes("FF 20 00 00 21 00 00 00 00 00 00 00 00 00 00 0F FF FF"));
}

TEST(BasicImageWriter, EmptyLinesBetweenRecordsAreLeftOut) {
    // A lone 0x0D between two records would be read back as the next line's
    // number (0x0D00 = 3328) and garble the rest of the program.
    const std::vector<std::string> lines = {"10 PRINT A", "", "  ", "20 GOTO 10", "", ""};
    const BasicImage image = writeBasicImage(model("1360"), prefixedTables(), lines);
    ASSERT_FALSE(image.error);
    EXPECT_EQ(image.bytes.substr(17),
              bytes("00 0A 04 FE 60 41 0D 00 14 06 FE 2B 1F 00 0A 0D 0D 0D FF"));
    const std::vector<std::uint8_t> file(image.bytes.begin(), image.bytes.end());
    const auto header = readImageHeader(file);
    ASSERT_TRUE(header);
    EXPECT_EQ(decodeImage(*header, true, model("1360"), prefixedTables(),
                          std::span(file).subspan(kImageHeaderSize)),
              "10 PRINT A\r\n20 GOTO 10\r\n");
    EXPECT_EQ(basicProgramSize(model("1360"), prefixedTables(), lines), image.bytes.size() - 18);
}

TEST(BasicImageWriter, RefusesTheWholeImageNamingTheFirstBadLine) {
    const std::vector<std::string> lines = {"10 PRINT A", "20 GOTO 70000", "70000 END", "30 END"};
    const BasicImage image = writeBasicImage(model("1360"), prefixedTables(), lines);
    ASSERT_TRUE(image.error);
    EXPECT_EQ(image.error->lineIndex, 1u);
    EXPECT_EQ(image.error->error, LineStoreError::JumpTargetTooLarge);
    EXPECT_EQ(image.error->value, 70000u);
    EXPECT_TRUE(image.bytes.empty());
}

TEST(BasicImageWriter, IndentedNumbersAreStoredAsTheyRead) {
    const std::vector<std::string> indented = {"  10 PRINT A", " 20 GOTO 10", "30 END"};
    const std::vector<std::string> plain = {"10 PRINT A", "20 GOTO 10", "30 END"};
    const BasicImage image = writeBasicImage(model("1360"), prefixedTables(), indented);
    ASSERT_FALSE(image.error);
    EXPECT_EQ(image.bytes, writeBasicImage(model("1360"), prefixedTables(), plain).bytes);
}

// A line without a number would become line 0 on the pocket computer, or
// replace another: the image is refused naming it, like other lines that
// cannot be stored.
TEST(BasicImageWriter, RefusesALineWithoutNumber) {
    struct Case {
        std::string_view name;
        std::vector<std::string> lines;
        std::size_t lineIndex;
    };
    const std::array cases = {
        Case{"second line", {"10 PRINT A", "PRINT B", "20 END"}, 1},
        Case{"first line", {"REM NO NUMBER", "10 END"}, 0},
        Case{"after an empty line", {"10 A=1", "", "   ", "GOTO 10"}, 3},
        Case{"assembler text", {"10 A=1", "\tLIA\t5"}, 1},
        Case{"before a line too long", {"10 A", "B=1", "70000 END"}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name));
        const BasicImage image = writeBasicImage(model("1360"), prefixedTables(), c.lines);
        ASSERT_TRUE(image.error);
        EXPECT_TRUE(image.error->noLineNumber);
        EXPECT_EQ(image.error->lineIndex, c.lineIndex);
        EXPECT_EQ(image.error->error, LineStoreError::None);
        EXPECT_TRUE(image.bytes.empty());
    }
    // Lines of blanks are empty lines, which need no number.
    const std::vector<std::string> blankLines = {"10 PRINT A", "    ", "20 END", "   "};
    const BasicImage image = writeBasicImage(model("1360"), prefixedTables(), blankLines);
    ASSERT_FALSE(image.error);
    EXPECT_EQ(image.bytes.substr(17), bytes("00 0A 04 FE 60 41 0D 00 14 03 FE 5A 0D 0D FF"));
}

TEST(CodeImageWriter, HeaderFields) {
    const std::vector<std::uint8_t> code(300, 0xAB);
    const std::string image = writeCodeImage(model("1360"), 0x8000, code);
    ASSERT_EQ(image.size(), 316u);
    EXPECT_EQ(image.substr(0, 16), bytes("FF 30 00 00 10 2C 01 00 00 80 00 00 00 00 00 0F"));
    EXPECT_EQ(image.substr(16), std::string(300, '\xAB'));

    const std::vector<std::uint8_t> small = {0x12, 0x34, 0x56};
    EXPECT_EQ(writeCodeImage(model("E500"), 0xBE00, small),
              bytes("FF 00 06 01 10 03 00 00 00 BE 00 FF FF FF 00 0F 12 34 56"));
    EXPECT_EQ(writeCodeImage(model("1421"), 0x1234, {}),
              bytes("FF 04 00 00 10 00 00 00 34 12 00 00 00 00 00 0F"));
}

TEST(ImageHeader, RecognisesImagesByTheirFixedBytes) {
    const std::string basic = writeBasicImage(model("1350"), oneByteTables(), {}).bytes;
    const auto header = readImageHeader(view(basic));
    ASSERT_TRUE(header);
    EXPECT_FALSE(header->machineCode());
    EXPECT_EQ(header->model(), &model("1350"));

    const std::vector<std::uint8_t> code = {1, 2};
    const std::string codeImage = writeCodeImage(model("E500"), 0x4000, code);
    const auto codeHeader = readImageHeader(view(codeImage));
    ASSERT_TRUE(codeHeader);
    EXPECT_TRUE(codeHeader->machineCode());
    EXPECT_EQ(codeHeader->startAddress(), 0x4000);
    EXPECT_EQ(codeHeader->model(), &model("E500"));

    struct Case {
        std::string_view name;
        std::size_t at;
        std::uint8_t value;
    };
    const std::array spoiled = {Case{"byte 0", 0, 0xFE}, Case{"byte 7", 7, 1},
                                Case{"byte 10", 10, 1}, Case{"byte 14", 14, 0x20}};
    for (const Case& c : spoiled) {
        SCOPED_TRACE(std::string(c.name));
        std::string file = codeImage;
        file[c.at] = static_cast<char>(c.value);
        EXPECT_FALSE(readImageHeader(view(file)));
    }
    EXPECT_FALSE(readImageHeader(view(codeImage.substr(0, 15))));
    EXPECT_TRUE(readImageHeader(view(codeImage.substr(0, 16))));
}

TEST(ImageHeader, HeadersForFilesWithoutOne) {
    const ImageHeader basic = headerlessBasicHeader();
    EXPECT_EQ(std::string(basic.bytes.begin(), basic.bytes.end()),
              bytes("FF 00 00 00 21 00 00 00 00 00 00 00 00 00 00 0F"));
    EXPECT_FALSE(basic.machineCode());

    const ImageHeader code = headerlessCodeHeader(0x4000);
    EXPECT_EQ(std::string(code.bytes.begin(), code.bytes.end()),
              bytes("FF 00 00 00 10 00 00 00 00 40 00 00 00 00 00 0F"));
    EXPECT_TRUE(code.machineCode());
    EXPECT_EQ(code.startAddress(), 0x4000);
}

struct DecodeCase {
    std::string_view model;
    std::string_view record; // hex, closing 0x0D included
    std::string_view text;
};

TEST(DecodeRecord, WritesTokensOutWithSingleBlanks) {
    const std::array cases = {
        DecodeCase{"1360", "00 0A 04 FE 60 41 0D", "10 PRINT A\r\n"},
        DecodeCase{"1360", "00 14 06 FE 2B 1F 00 64 0D", "20 GOTO 100\r\n"},
        DecodeCase{"1360", "00 1E 05 FE 60 FE 60 0D", "30 PRINT PRINT \r\n"},
        DecodeCase{"1360", "00 28 0F FE 60 22 58 22 3A FE 2B 1F 00 0A 3A FE 5A 0D",
                   "40 PRINT \"X\": GOTO 10: END \r\n"},
        DecodeCase{"1360", "00 32 0A 41 3D 31 3A FE 2B 1F 00 0A 0D", "50 A=1: GOTO 10\r\n"},
        DecodeCase{"1360", "00 1E 0D FE 55 41 FE 2B 1F 00 0A 2C 1F 00 14 0D",
                   "30 ON A GOTO 10,20\r\n"},
        DecodeCase{"1360", "00 0A 01 0D", "10 \r\n"},
        DecodeCase{"1360", "FF FF 02 41 0D", "65535 A\r\n"},
        // An unused code comes out as "~".
        DecodeCase{"1360", "00 0A 04 FE 01 41 0D", "10 ~ A\r\n"},
        // One-byte models read 0x1F as a character.
        DecodeCase{"1350", "00 0A 03 DE 41 0D", "10 PRINT A\r\n"},
        DecodeCase{"1350", "00 0A 04 C6 1F 00 0D", "10 GOTO \x1F\x00\r\n"sv},
        DecodeCase{"1350", "00 1E 03 DE DE 0D", "30 PRINT PRINT \r\n"},
        // 0x80 to 0xF7 are tokens, "~" when unused; above that only keywords.
        DecodeCase{"1350", "00 0A 02 81 0D", "10 ~ \r\n"},
        DecodeCase{"1350", "00 0A 03 F9 41 0D", "10 CFI A\r\n"},
        DecodeCase{"1350", "00 0A 03 FA 41 0D",
                   "10 \xFA"
                   "A\r\n"},
        DecodeCase{"1350", "00 0A 02 EF 0D", "10 ~ \r\n"},
        // Prefixed models read bytes above 0x7F as characters.
        DecodeCase{"1360", "00 0A 03 DE 41 0D",
                   "10 \xDE"
                   "A\r\n"},
        // PC-1403: 0xEF introduces the second table.
        DecodeCase{"1403", "00 0A 07 41 3D 42 EF A1 43 0D", "10 A=B XOR C\r\n"},
        DecodeCase{"1403", "00 0A 07 D4 41 D2 EF C0 42 0D", "10 IF A THEN ERASE B\r\n"},
        DecodeCase{"1403", "00 0A 03 EF 01 0D", "10 ~ \r\n"},
        DecodeCase{"E500", "00 0A 04 FE 60 41 0D", "10 PRINT A\r\n"},
    };
    for (const DecodeCase& c : cases) {
        SCOPED_TRACE(std::string(c.model) + ": " + std::string(c.record));
        const std::string record = bytes(c.record);
        EXPECT_EQ(decodeRecord(model(c.model), tablesFor(c.model), view(record)), c.text);
    }
}

TEST(DecodeRecord, BinaryLineNumbersSurviveBytesThatLookLikeText) {
    // 13, 32 and 254 put 0x0D, a blank and 0xFE among the number's bytes.
    const std::array cases = {
        DecodeCase{"1360", "00 0A 06 FE 2B 1F 00 0D 0D", "10 GOTO 13\r\n"},
        DecodeCase{"1360", "00 0A 06 FE 2B 1F 0D 0D 0D", "10 GOTO 3341\r\n"},
        DecodeCase{"1360", "00 0A 09 FE 2B 1F 00 20 FE 60 41 0D", "10 GOTO 32 PRINT A\r\n"},
        DecodeCase{"1360", "00 0A 0A FE 2B 1F 00 FE 3A FE 60 41 0D", "10 GOTO 254: PRINT A\r\n"},
    };
    for (const DecodeCase& c : cases) {
        SCOPED_TRACE(std::string(c.record));
        const std::string record = bytes(c.record);
        EXPECT_EQ(decodeRecord(model(c.model), tablesFor(c.model), view(record)), c.text);
    }
}

// Whatever the bytes, the decoder stays inside the record: a prefix or a
// line-number mark with too few bytes behind it is kept as a character.
TEST(DecodeRecord, NeverReadsPastTheRecord) {
    const std::array cases = {
        DecodeCase{"1360", "00 0A 02 FE 0D", "10 \xFE\r\n"},
        DecodeCase{"1360", "00 0A 03 41 FE 0D", "10 A\xFE\r\n"},
        DecodeCase{"1360", "00 0A 02 1F 0D", "10 \x1F\r\n"},
        DecodeCase{"1360", "00 0A 03 1F 05 0D", "10 \x1F\x05\r\n"},
        DecodeCase{"1360", "00 0A 04 1F 00 05 0D", "10 5\r\n"},
        DecodeCase{"1403", "00 0A 02 EF 0D", "10 \xEF\r\n"},
        DecodeCase{"1360", "", "0 \r\n"},
        DecodeCase{"1360", "00", "0 \r\n"},
        DecodeCase{"1360", "00 0A", "10 \r\n"},
        DecodeCase{"1360", "00 0A FE", "10 \r\n"},
    };
    for (const DecodeCase& c : cases) {
        SCOPED_TRACE(std::string(c.model) + ": " + std::string(c.record));
        const std::string record = bytes(c.record);
        // A copy of exactly the record's size, so a read past it is a read
        // past an allocation the sanitizers see.
        const std::vector<std::uint8_t> exact(record.begin(), record.end());
        EXPECT_EQ(decodeRecord(model(c.model), tablesFor(c.model), exact), c.text);
    }
}

TEST(DecodeImage, CollectsRecordsByTheirLengthByte) {
    struct Case {
        std::string_view name;
        std::string body; // hex, after the 16 header bytes
        std::string_view text;
        bool endedEarly = false;
        std::size_t endOffset = 0; // in the file, header included
    };
    std::string manyEmptyLines = "FF 00 0A 02 41 0D";
    for (int i = 0; i < 40; ++i) {
        manyEmptyLines += " 0D";
    }
    manyEmptyLines += " FF";
    const std::vector<Case> cases = {
        {"two lines", "FF 00 0A 04 FE 60 41 0D 00 14 06 FE 2B 1F 00 64 0D FF",
         "10 PRINT A\r\n20 GOTO 100\r\n"},
        // The 0x0D inside the first body and the length byte 0x0D of the
        // second record end nothing.
        {"0x0D inside", "FF 00 0A 06 41 0D 42 43 44 0D 00 0D 02 45 0D FF", "10 ABCD\r\n13 E\r\n"},
        {"length 0x0D", "FF 00 32 0D 41 3D 31 3A 47 4F 54 4F 20 1F 00 0A 0D FF",
         "50 A=1:GOTO 10\r\n"},
        // A binary line number whose low byte is 0x0D.
        {"line 13", "FF 00 0A 06 FE 2B 1F 00 0D 0D FF", "10 GOTO 13\r\n"},
        // Line 3583 begins with 0x0D 0xFF: a record, not empty lines and the end.
        {"line 3583", "FF 0D FF 02 41 0D FF", "3583 A\r\n"},
        // The empty lines of the program's end are no record, however many.
        {"empty lines at the end", manyEmptyLines, "10 A\r\n"},
        // What follows the end byte is not read.
        {"padding", "FF 00 0A 02 41 0D FF 00 00 00", "10 A\r\n"},
        {"empty program", "FF FF", ""},
        // Whatever was there is decoded; the image says where it stopped.
        {"closing byte", "00 00 0A 04 FE 60 41 0D", "10 PRINT A\r\n", true, 24},
        {"empty", "", "", true, 16},
        {"closing byte only", "FF", "", true, 17},
        {"truncated", "FF 00 0A 04 FE 60 41", "10 PRINT A\r\n", true, 17},
        {"record then truncated", "FF 00 0A 02 41 0D 00 14 05 FE 2B", "10 A\r\n20 GOTO \r\n", true,
         22},
        {"cut in the number", "FF 00 0A 02 41 0D 00 0D", "10 A\r\n", true, 22},
        {"length past the end", "FF 00 0A FF 41 0D", "10 A\r\n", true, 17},
        // Empty lines whose end byte is missing are no record either.
        {"empty lines, no end byte", "FF 00 0A 02 41 0D 0D 0D 0D", "10 A\r\n", true, 22},
    };
    const ImageHeader header =
        *readImageHeader(view(writeBasicImage(model("1360"), prefixedTables(), {}).bytes));
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name));
        const std::string body = bytes(c.body);
        const std::vector<std::uint8_t> exact(body.begin(), body.end());
        const DecodedImage image =
            decodeImageChecked(header, true, model("1360"), prefixedTables(), exact);
        EXPECT_EQ(image.text, c.text);
        EXPECT_EQ(image.endedEarly, c.endedEarly);
        if (c.endedEarly) {
            EXPECT_EQ(image.endOffset, c.endOffset);
        }
        EXPECT_EQ(decodeImage(header, true, model("1360"), prefixedTables(), exact), image.text);
    }
}

TEST(DecodeImage, WrittenImagesAreWhole) {
    const std::vector<std::string> lines = {"10 PRINT A", "20 GOTO 10", "", "", ""};
    const BasicImage image = writeBasicImage(model("1360"), prefixedTables(), lines);
    ASSERT_FALSE(image.error);
    const DecodedImage decoded =
        decodeImageChecked(*readImageHeader(view(image.bytes)), true, model("1360"),
                           prefixedTables(), view(image.bytes).subspan(kImageHeaderSize));
    EXPECT_FALSE(decoded.endedEarly);
    EXPECT_EQ(decoded.text, "10 PRINT A\r\n20 GOTO 10\r\n");
    // Cut anywhere inside, it says so; the lines before the cut are kept.
    for (std::size_t size = kImageHeaderSize; size < image.bytes.size(); ++size) {
        SCOPED_TRACE(size);
        const std::span<const std::uint8_t> file = view(image.bytes).first(size);
        const DecodedImage cut =
            decodeImageChecked(*readImageHeader(file), true, model("1360"), prefixedTables(),
                               file.subspan(kImageHeaderSize));
        EXPECT_TRUE(cut.endedEarly);
        EXPECT_LE(cut.endOffset, size);
        EXPECT_GE(cut.endOffset, kImageHeaderSize);
        // Every line but the one cut short is the line of the whole image.
        const std::vector<std::string> cutLines = splitLines(cut.text);
        const std::vector<std::string> wholeLines = splitLines(decoded.text);
        ASSERT_LE(cutLines.size(), wholeLines.size());
        for (std::size_t i = 0; i + 1 < cutLines.size(); ++i) {
            EXPECT_EQ(cutLines[i], wholeLines[i]);
        }
    }
}

TEST(DecodeImage, HeaderlessBasicReadsFromTheFirstByte) {
    const std::string file = bytes("00 0A 03 DE 41 0D 00 14 02 42 0D");
    EXPECT_EQ(
        decodeImage(headerlessBasicHeader(), false, model("1350"), oneByteTables(), view(file)),
        "10 PRINT A\r\n20 B\r\n");
}

TEST(DecodeImage, MachineCodeGivesOneDecimalLinePerByte) {
    const std::vector<std::uint8_t> code = {0x12, 0x34, 0x56};
    const std::string image = writeCodeImage(model("1360"), 0x4000, code);
    const auto header = readImageHeader(view(image));
    ASSERT_TRUE(header);
    const std::span<const std::uint8_t> body = view(image).subspan(kImageHeaderSize);
    EXPECT_EQ(decodeImage(*header, true, model("1360"), {}, body), "18\r\n52\r\n86\r\n");

    // Without a header the code starts at the file's first byte; the length
    // in a header is not what counts either: the code runs to the end.
    const std::string file = bytes("FF 00 0D");
    EXPECT_EQ(decodeImage(headerlessCodeHeader(0x4000), false, model("1350"), {}, view(file)),
              "255\r\n0\r\n13\r\n");
}

TEST(DecodeImage, MachineCodeShorterThanItsHeaderSaysEndedEarly) {
    const std::vector<std::uint8_t> code = {0x12, 0x34, 0x56};
    const std::string image = writeCodeImage(model("1360"), 0x4000, code);
    const auto header = readImageHeader(view(image));
    ASSERT_TRUE(header);
    const DecodedImage whole =
        decodeImageChecked(*header, true, model("1360"), {}, view(image).subspan(kImageHeaderSize));
    EXPECT_FALSE(whole.endedEarly);
    const DecodedImage cut = decodeImageChecked(*header, true, model("1360"), {},
                                                view(image).subspan(kImageHeaderSize, 2));
    EXPECT_EQ(cut.text, "18\r\n52\r\n");
    EXPECT_TRUE(cut.endedEarly);
    EXPECT_EQ(cut.endOffset, 18u);
    // A file without header announces no length.
    EXPECT_FALSE(decodeImageChecked(headerlessCodeHeader(0), false, model("1360"), {},
                                    view(image).subspan(kImageHeaderSize, 2))
                     .endedEarly);
}

TEST(BasicImage, TextRoundTripsThroughTheImage) {
    struct Case {
        std::string_view model;
        std::vector<std::string> lines;
    };
    const std::array cases = {
        Case{"1360",
             {"10 PRINT A", "20 GOTO 10", "30 IF A THEN 13", "40 ON A GOTO 254,34: PRINT \"X\"",
              "50 A=1: GOTO 10", "60 PRINT \"GOTO 10\"", "65279 GOSUB 32"}},
        Case{"1350", {"10 PRINT A", "20 GOTO 10", "30 IF A THEN 13", "40 A=1: PRINT \"X\""}},
        Case{"1403", {"10 PRINT A", "20 A=B XOR C", "30 IF A THEN ERASE B", "40 GOTO 10"}},
        Case{"E500", {"10 PRINT A", "20 GOTO 10"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.model));
        const BasicImage image = writeBasicImage(model(c.model), tablesFor(c.model), c.lines);
        ASSERT_FALSE(image.error);
        const auto header = readImageHeader(view(image.bytes));
        ASSERT_TRUE(header);
        ASSERT_EQ(header->model(), &model(c.model));
        const std::string text = decodeImage(*header, true, model(c.model), tablesFor(c.model),
                                             view(image.bytes).subspan(kImageHeaderSize));
        EXPECT_EQ(text, joinLines(c.lines));
    }
}

TEST(ImageProbe, FirstSeventeenBytesDecideBetweenTextAndImage) {
    struct Case {
        std::string name;
        std::string file;
        bool binary;
    };
    const std::string text17(17, 'A');
    const std::vector<Case> cases = {
        {"plain text", "ABC\r\n", false},
        {"empty file", "", false},
        {"one zero byte", std::string(1, '\0'), true},
        {"FF as 10th byte", std::string(9, 'A') + "\xFF", true},
        {"FE as 17th byte", std::string(16, 'A') + "\xFE", true},
        {"FF as 18th byte", text17 + "\xFF", false},
        {"Windows-1252 letters", "; \xE4\xF6\xFC \x80", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(looksBinary(c.file), c.binary);
    }
}

} // namespace
} // namespace kx
