// BASIC lines as people write them (lower case, glued keywords, REM
// comments, IF ... THEN chains) must give the records the pocket computer
// stores when the same lines are typed into it. The expected records are
// put together here from the shipped command tables: a keyword is its
// token, a line number is binary where the model stores it so, everything
// else is the text given.

#include "basic/line_encoder.h"
#include "basic/program_size.h"
#include "basic/sbx_image.h"
#include "test_support.h"

#include <array>
#include <variant>

namespace kx {
namespace {

// The id must be one that findModel knows, as the result is dereferenced at once.
const ModelProfile& model(std::string_view id) {
    return *findModel(id);
}

const CommandTables& tablesOf(const ModelProfile& m) {
    return test::shippedTablesOf(m);
}

// One part of an expected body.
struct Kw {
    // Must match the table entry exactly, in upper case and with any $, as in CHR$.
    std::string_view word;
};
struct Num {
    // A number the machine reads as a line number. Digits that must stay digits are written as
    // plain text in the expected parts instead.
    unsigned value;
};
using Part = std::variant<Kw, Num, std::string_view>;

// The position of a word in its table is its code. The first table is searched before the second,
// whose codes always carry 0xEF in front; codes of the first carry 0xFE only on models with
// prefixed tokens. An unknown word fails the test and gives no bytes, so the remaining parts are
// still put together.
std::string token(const ModelProfile& m, std::string_view word) {
    const CommandTables& tables = tablesOf(m);
    for (std::size_t code = 0; code < 256; ++code) {
        if (tables.commands[code] == word) {
            // The braces matter: with round brackets the two characters would be taken as a count
            // and a fill character.
            return m.tokens == TokenForm::Prefixed ? std::string{'\xFE', static_cast<char>(code)}
                                                   : std::string{static_cast<char>(code)};
        }
    }
    if (m.hasSecondTable()) {
        for (std::size_t code = 0; code < 256; ++code) {
            if (tables.commands2[code] == word) {
                return {'\xEF', static_cast<char>(code)};
            }
        }
    }
    ADD_FAILURE() << m.caption() << " has no keyword " << word;
    return {};
}

// Builds the line number in two bytes, high byte first, then a length byte and the body. The
// length is one more than the body because it counts the closing carriage return, which is not
// part of the result; callers add it. With prefixed tokens, "40 REM" has a body of 2 bytes and
// gives 00 28 03, then FE and the code.
std::string record(const ModelProfile& m, unsigned number, std::initializer_list<Part> parts) {
    std::string body;
    for (const Part& part : parts) {
        if (const Kw* keyword = std::get_if<Kw>(&part)) {
            body += token(m, keyword->word);
        } else if (const Num* target = std::get_if<Num>(&part)) {
            if (m.binaryLineNumbers) {
                // 50800 is 0xC670, so it becomes 1F C6 70 here, and the five digits "50800" on
                // models without binary line numbers.
                body += {'\x1F', static_cast<char>(target->value >> 8),
                         static_cast<char>(target->value & 0xFF)};
            } else {
                body += std::to_string(target->value);
            }
        } else {
            body += std::get<std::string_view>(part);
        }
    }
    return std::string{static_cast<char>(number >> 8), static_cast<char>(number & 0xFF),
                       static_cast<char>(body.size() + 1)} +
           body;
}

// Gives the record without its closing carriage return, to match record(). An encoding error fails
// the test but does not stop it.
std::string encoded(const ModelProfile& m, std::string_view line) {
    const LineRecord result = gensbx(m, tablesOf(m), line);
    EXPECT_EQ(result.error, LineStoreError::None) << line;
    return result.bytes;
}

struct Case {
    std::string_view line;
    unsigned number;
    std::initializer_list<Part> parts;
};

// Runs every case on every model given. A model may be listed only if its tables hold all the
// keywords of the cases, because token() reports a missing one as a failure.
void expectRecords(std::span<const std::string_view> models, std::span<const Case> cases) {
    for (const std::string_view id : models) {
        const ModelProfile& m = model(id);
        for (const Case& c : cases) {
            SCOPED_TRACE(m.caption() + ": " + std::string(c.line));
            EXPECT_EQ(testing::PrintToString(encoded(m, c.line)),
                      testing::PrintToString(record(m, c.number, c.parts)));
        }
    }
}

constexpr std::array<std::string_view, 9> kAllModels = {"1350", "1360", "1403", "1475", "E500",
                                                        "1260", "1401", "1402", "1421"};
constexpr std::array<std::string_view, 3> kBinaryNumberModels = {"1360", "1475", "E500"};

TEST(TypedLines, KeywordsInAnyCaseAndLettersStoredUpperCase) {
    // The spaces around keywords vanish along with the change of case: "for O=8 to 22" keeps only
    // O=8 and 22 as text between its tokens. Quoted text keeps its case, as in "Hello".
    const std::array cases = {
        Case{"10 gosub 50800", 10, {Kw{"GOSUB"}, Num{50800}}},
        Case{"20 for O=8 to 22", 20, {Kw{"FOR"}, "O=8", Kw{"TO"}, "22"}},
        Case{"145 NEXT s", 145, {Kw{"NEXT"}, "S"}},
        Case{"30 Print \"Hello\";a$", 30, {Kw{"PRINT"}, "\"Hello\";A$"}},
        Case{"40 If x<>y Then 100", 40, {Kw{"IF"}, "X<>Y", Kw{"THEN"}, Num{100}}},
        // Unquoted DATA items are letters outside strings like any others.
        Case{"50 data abc,\"Def\",1e3", 50, {Kw{"DATA"}, "ABC,\"Def\",1E3"}},
        Case{"60 a=Int(b)", 60, {"A=", Kw{"INT"}, "(B)"}},
    };
    expectRecords(kAllModels, cases);
}

TEST(TypedLines, RemTextStaysAsWritten) {
    // One space after REM is dropped and any further ones are kept, as are spaces at the end of
    // the line. REM counts neither inside quotes nor as the start of a longer word such as REMARK.
    const std::array cases = {
        Case{"10 REM WAIT FOR A KEY", 10, {Kw{"REM"}, "WAIT FOR A KEY"}},
        Case{"20 rem  Read the keys: GOTO 10", 20, {Kw{"REM"}, " Read the keys: GOTO 10"}},
        Case{"30 A=1:REM print \"x\" ", 30, {"A=1:", Kw{"REM"}, "print \"x\" "}},
        Case{"40 REM", 40, {Kw{"REM"}}},
        Case{"50 REMARK", 50, {"REMARK"}},
        Case{"60 PRINT \"REM\";a:rem z", 60, {Kw{"PRINT"}, "\"REM\";A:", Kw{"REM"}, "z"}},
    };
    expectRecords(kAllModels, cases);
    // The decoder shows the comment as it was written, so that the text
    // encodes back to the same record.
    for (const std::string_view id : kAllModels) {
        const ModelProfile& m = model(id);
        // decodeRecord is given the record with the carriage return that encoded() leaves off.
        const std::string bytes = encoded(m, "20 rem  Read the keys: GOTO 10") + "\r";
        // The decoder writes one space after the keyword, which makes up for the one dropped in
        // encoding, so both spaces return. The keyword itself comes back in upper case, as its
        // token does not record how it was typed.
        EXPECT_EQ(decodeRecord(m, tablesOf(m),
                               {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}),
                  "20 REM  Read the keys: GOTO 10\r\n")
            << id;
    }
}

// Binary line numbers only where the machine reads a line number; the
// digits of other commands' arguments stay digits.
TEST(TypedLines, LineNumbersOnlyWhereTheMachineReadsOne) {
    // A number directly after THEN is a target, but after THEN BEEP it is an argument. A target
    // must also stand alone: 40+K is an expression and stays digits, while the space in "40 :END"
    // does not spoil the number and is itself stored. On models without binary line numbers Num
    // gives digits too, so there these cases cannot tell the two apart.
    const std::array everyModel = {
        Case{"10 IF K THEN BEEP 1,1", 10, {Kw{"IF"}, "K", Kw{"THEN"}, Kw{"BEEP"}, "1,1"}},
        Case{"10 IF K THEN PRINT 1,2", 10, {Kw{"IF"}, "K", Kw{"THEN"}, Kw{"PRINT"}, "1,2"}},
        Case{"10 IF K THEN POKE 100,1", 10, {Kw{"IF"}, "K", Kw{"THEN"}, Kw{"POKE"}, "100,1"}},
        Case{"10 WAIT 40", 10, {Kw{"WAIT"}, "40"}},
        Case{"10 GOTO 40+K", 10, {Kw{"GOTO"}, "40+K"}},
        Case{"10 GOTO 40 :END", 10, {Kw{"GOTO"}, Num{40}, " :", Kw{"END"}}},
        Case{"10 IF K THEN 40", 10, {Kw{"IF"}, "K", Kw{"THEN"}, Num{40}}},
        Case{"10 RESTORE 40:RUN 50", 10, {Kw{"RESTORE"}, Num{40}, ":", Kw{"RUN"}, Num{50}}},
        Case{"10 ON K GOSUB 40,50,60",
             10,
             {Kw{"ON"}, "K", Kw{"GOSUB"}, Num{40}, ",", Num{50}, ",", Num{60}}},
        // Without ON only the first number is a line number.
        Case{"10 GOSUB 40,50", 10, {Kw{"GOSUB"}, Num{40}, ",50"}},
        Case{"10 LIST 40", 10, {Kw{"LIST"}, Num{40}}},
        Case{"10 LLIST 40,50", 10, {Kw{"LLIST"}, Num{40}, ",", Num{50}}},
        Case{"10 CHAIN \"B\",40", 10, {Kw{"CHAIN"}, "\"B\",", Num{40}}},
        Case{"10 PRINT \"GOTO 40\"", 10, {Kw{"PRINT"}, "\"GOTO 40\""}},
    };
    expectRecords(std::array<std::string_view, 4>{"1360", "1475", "1350", "1403"}, everyModel);
    expectRecords(std::array<std::string_view, 2>{"1360", "1475"},
                  std::array{
                      Case{"10 IF K THEN CURSOR 3,4",
                           10,
                           {Kw{"IF"}, "K", Kw{"THEN"}, Kw{"CURSOR"}, "3,4"}},
                      Case{"10 DELETE 40-50", 10, {Kw{"DELETE"}, Num{40}, "-", Num{50}}},
                      // Their arguments mix line numbers with steps: digits.
                      Case{"10 RENUM 100,40,10", 10, {Kw{"RENUM"}, "100,40,10"}},
                      Case{"10 AUTO 40", 10, {Kw{"AUTO"}, "40"}},
                  });
    // ELSE makes a following number a target just as THEN does, even when a command with its own
    // digits stands between them: in BEEP 1 ELSE 50 only the 50 is converted.
    expectRecords(std::array<std::string_view, 1>{"E500"},
                  std::array{
                      Case{"10 IF K THEN LOCATE 3,4",
                           10,
                           {Kw{"IF"}, "K", Kw{"THEN"}, Kw{"LOCATE"}, "3,4"}},
                      Case{"10 IF K THEN 40 ELSE 50",
                           10,
                           {Kw{"IF"}, "K", Kw{"THEN"}, Num{40}, Kw{"ELSE"}, Num{50}}},
                      Case{"10 IF K THEN BEEP 1 ELSE 50",
                           10,
                           {Kw{"IF"}, "K", Kw{"THEN"}, Kw{"BEEP"}, "1", Kw{"ELSE"}, Num{50}}},
                      Case{"10 ON ERROR GOTO 40", 10, {Kw{"ON"}, Kw{"ERROR"}, Kw{"GOTO"}, Num{40}}},
                  });
}

// A jump gets the same bytes wherever it stands.
TEST(TypedLines, JumpsAfterThenAndElseAsAnywhere) {
    const std::array cases = {
        Case{"10 IF X=Y THEN GOTO 20", 10, {Kw{"IF"}, "X=Y", Kw{"THEN"}, Kw{"GOTO"}, Num{20}}},
        Case{"10 IF X THEN GOSUB 165", 10, {Kw{"IF"}, "X", Kw{"THEN"}, Kw{"GOSUB"}, Num{165}}},
        Case{"10 IF X THEN GOSUB 165:GOTO 20",
             10,
             {Kw{"IF"}, "X", Kw{"THEN"}, Kw{"GOSUB"}, Num{165}, ":", Kw{"GOTO"}, Num{20}}},
    };
    expectRecords(kAllModels, cases);
    expectRecords(std::array<std::string_view, 1>{"E500"},
                  std::array{Case{"10 IF X THEN 20 ELSE GOTO 30",
                                  10,
                                  {Kw{"IF"}, "X", Kw{"THEN"}, Num{20}, Kw{"ELSE"}, Kw{"GOTO"},
                                   Num{30}}}});
    for (const std::string_view id : kBinaryNumberModels) {
        const ModelProfile& m = model(id);
        // Cutting the first 3 bytes removes line number and length, leaving the bare jump. These
        // bytes must turn up unchanged inside the longer IF record.
        const std::string plain = encoded(m, "10 GOTO 20").substr(3);
        EXPECT_NE(encoded(m, "10 IF X=Y THEN GOTO 20").find(plain), std::string::npos) << id;
    }
}

TEST(TypedLines, KeywordsGluedToDigitsAmpersandAndDollar) {
    // A digit, & or $ may follow a keyword directly, and a digit may come right before it, as in
    // 1TO10. A letter on either side makes it part of a name, as in PRINTA and AINT, but a keyword
    // that itself ends in $ may be followed by a letter: STR$B is STR$ and B.
    const std::array cases = {
        Case{"10 X=SQR2", 10, {"X=", Kw{"SQR"}, "2"}},
        Case{"20 RT$=CHR$&H0D", 20, {"RT$=", Kw{"CHR$"}, "&H0D"}},
        Case{"30 WAIT150", 30, {Kw{"WAIT"}, "150"}},
        Case{"40 A=PEEK&FF", 40, {"A=", Kw{"PEEK"}, "&FF"}},
        Case{"50 FOR I=1TO10:NEXT I", 50, {Kw{"FOR"}, "I=1", Kw{"TO"}, "10:", Kw{"NEXT"}, "I"}},
        Case{"60 A$=STR$B", 60, {"A$=", Kw{"STR$"}, "B"}},
        Case{"70 X=INT$", 70, {"X=", Kw{"INT"}, "$"}},
        Case{"80 A$=CHR$(65)+MID$(B$,1,2)",
             80,
             {"A$=", Kw{"CHR$"}, "(65)+", Kw{"MID$"}, "(B$,1,2)"}},
        // Glued to further letters a keyword is a name.
        Case{"90 PRINTA", 90, {"PRINTA"}},
        Case{"91 X=AINT(B)", 91, {"X=AINT(B)"}},
        Case{"92 TOTAL=1", 92, {"TOTAL=1"}},
    };
    expectRecords(kAllModels, cases);
    // The longest keyword that fits wins.
    expectRecords(std::array<std::string_view, 1>{"1421"},
                  std::array{Case{"10 A=DAYSII(1,2)", 10, {"A=", Kw{"DAYSII"}, "(1,2)"}}});
}

TEST(TypedLines, LinesAreStoredInRisingOrderAndTheLastOfANumberWins) {
    // Covers each situation once: 10 and 15 come too late, 20 comes twice, 30 is in order and the
    // empty line gives no record. Stored are 10, 15, the second 20 and 30.
    const std::vector<std::string> lines = {"20 B=1", "10 A=1", "20 C=2", "15 D=3", "30 E=4", ""};
    for (const std::string_view id : kAllModels) {
        SCOPED_TRACE(id);
        const ModelProfile& m = model(id);
        const BasicImage image = writeBasicImage(m, tablesOf(m), lines);
        ASSERT_FALSE(image.error);
        // Skips the header and the one byte that stands before the first record.
        const std::string body = image.bytes.substr(kImageHeaderSize + 1);
        EXPECT_EQ(body, encoded(m, "10 A=1") + "\r" + encoded(m, "15 D=3") + "\r" +
                            encoded(m, "20 C=2") + "\r" + encoded(m, "30 E=4") + "\r\r\xFF");
        EXPECT_EQ(image.order.size(), 3u);
        // The size counts what the image holds.
        EXPECT_EQ(basicProgramSize(m, tablesOf(m), lines), body.size() - 1);
    }
    const ModelProfile& m = model("1360");
    const BasicImage image = writeBasicImage(m, tablesOf(m), lines);
    ASSERT_EQ(image.order.size(), 3u);
    using Kind = LineOrderNote::Kind;
    EXPECT_EQ(image.order[0].kind, Kind::OutOfOrder);
    EXPECT_EQ(image.order[0].lineIndex, 1u);
    EXPECT_EQ(image.order[0].earlierIndex, 0u);
    EXPECT_EQ(image.order[1].kind, Kind::Repeated);
    EXPECT_EQ(image.order[1].lineIndex, 2u);
    EXPECT_EQ(image.order[1].earlierIndex, 0u);
    EXPECT_EQ(image.order[2].kind, Kind::OutOfOrder);
    EXPECT_EQ(image.order[2].lineIndex, 3u);
    EXPECT_EQ(image.order[2].earlierIndex, 2u);
    EXPECT_EQ(lineOrderText(image.order[1]), "line number 20 again: replaces line 1");
    EXPECT_EQ(lineOrderText(image.order[2]),
              "line number 15 after line number 20 (line 3): stored before it");
    // A repeated number below the highest replaces; it is not also out of order.
    const BasicImage again = writeBasicImage(m, tablesOf(m), {{"10 A", "20 B", "10 C"}});
    ASSERT_EQ(again.order.size(), 1u);
    EXPECT_EQ(again.order[0].kind, Kind::Repeated);
    // An empty line between rising numbers leaves no note either.
    const BasicImage inOrder = writeBasicImage(m, tablesOf(m), {{"10 A", "20 B", "", "30 C"}});
    EXPECT_TRUE(inOrder.order.empty());
}

} // namespace
} // namespace kx
