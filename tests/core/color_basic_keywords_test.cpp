// The editor's BASIC keywords are the words the pocket computer's tokenizer
// reads as keywords: checked on lines marked by hand, and against the line
// reader on whole programs through the colour pass.

#include "basic/keyword_ranges.h"
#include "basic/line_reader.h"
#include "editor/basic_keyword_finder.h"
#include "editor/color_pass.h"
#include "test_support.h"

#include <algorithm>
#include <array>
#include <map>
#include <memory>

namespace kx {
namespace {

using Span = std::pair<std::size_t, std::size_t>; // [begin, end)

// "10 [gosub] 50800": the text without the brackets, and the bracketed spans.
struct Marked {
    // Positions in keywords refer to this text, in which the brackets no longer count.
    std::string text;
    std::vector<Span> keywords;
};

// For "10 [gosub] 50800" the "[" is met with 3 characters copied and the "]" with 8, giving the
// span 3 to 8, end excluded. One open position is kept, so brackets cannot nest, and a marked text
// cannot hold a literal bracket.
Marked unmark(std::string_view marked) {
    Marked out;
    std::size_t open = 0;
    for (const char c : marked) {
        if (c == '[') {
            open = out.text.size();
        } else if (c == ']') {
            out.keywords.emplace_back(open, out.text.size());
        } else {
            out.text += c;
        }
    }
    return out;
}

// A failed EXPECT lets the function go on, so an unknown id is reported and the first profile
// stands in to keep the returned reference valid.
const ModelProfile& model(std::string_view id) {
    const ModelProfile* found = findModel(id);
    EXPECT_NE(found, nullptr) << id;
    return found ? *found : modelProfiles().front();
}

// The shipped tables and a reader on them, read once per model.
const BasicLineReader& shippedReader(std::string_view id) {
    struct Reader {
        explicit Reader(const ModelProfile& m)
            : tables(test::shippedTables(m)), reader(m, tables) {}
        // Must stay declared before the reader: members are initialised in declaration order, and
        // the reader is built from these tables.
        CommandTables tables;
        BasicLineReader reader;
    };
    // The readers stay in this static map, so the returned references hold for later calls too.
    // The transparent std::less<> lets find() take the string_view without building a string.
    static std::map<std::string, std::unique_ptr<Reader>, std::less<>> readers;
    auto it = readers.find(id);
    if (it == readers.end()) {
        it = readers.emplace(std::string(id), std::make_unique<Reader>(model(id))).first;
    }
    return it->second->reader;
}

// Also checks that the pieces are keywords, since the spans alone would not show a piece of
// another kind.
std::vector<Span> spansOf(const std::vector<BasicPiece>& pieces) {
    std::vector<Span> spans;
    for (const BasicPiece& piece : pieces) {
        EXPECT_EQ(piece.kind, BasicPieceKind::Keyword);
        spans.emplace_back(piece.begin, piece.end);
    }
    return spans;
}

// A word without brackets is as much an expectation as one with them: CIRCLE on the 1350, PRINTA
// and the words behind REM must yield no span. Upper and lower case both count as keywords.
TEST(BasicKeywordRanges, KeywordsAreWhereTheMachineReadsThem) {
    struct Case {
        std::string_view model;
        std::string_view marked;
    };
    const std::array cases = {
        Case{"1360", "10 [gosub] 50800"},
        Case{"1360", "20 [for] O=8 [to] 22"},
        // Glued to digits and to "&": still keywords.
        Case{"1360", "30 X=[SQR]2:[WAIT]150"},
        Case{"1360", "40 A=[PEEK]&FF:[Print] [CHR$]&H0D"},
        Case{"1360", "50 [FOR] I=1[TO]10:[NEXT] I"},
        Case{"1360", "60 A=1:[GOTO] 20"},
        // Nothing after REM, nothing inside a string, open or closed.
        Case{"1360", "70 [REM] WAIT FOR A KEY"},
        Case{"1360", "80 [PRINT] \"GOTO\""},
        Case{"1360", "90 [IF] A$=\"REM\" [THEN] 10"},
        Case{"1360", "100 [PRINT] \"OPEN:GOTO 10"},
        Case{"1360", "110 [ON] X [GOSUB] 10,20:[rem] GOTO 10"},
        // Glued to further letters a keyword is a name.
        Case{"1360", "120 PRINTA"},
        Case{"1360", "130 XPRINT=[INT] 2"},
        Case{"1360", "140 remark:[PRINT] 1"},
        // The longest keyword wins; "$" ends one.
        Case{"1360", "150 [LET] K$=[INKEY$]:[BEEP]1"},
        Case{"1360", "160 C$=[MID$](A$,1,2)+[CHR$][CHR$]65"},
        Case{"1360", "  170   [END]"},
        Case{"1360", "[print] A;B"},
        Case{"1360", ""},
        // The PC-1403's second table, and another model's own table.
        Case{"1403", "10 A=B [xor] C:[PRINT] [INP] 2"},
        Case{"1350", "10 CIRCLE (1,1),5:[GOSUB] 100"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.model << ": " << c.marked);
        const Marked line = unmark(c.marked);
        EXPECT_EQ(spansOf(basicKeywordRanges(shippedReader(c.model), line.text)), line.keywords);
    }
}

TEST(BasicKeywordRanges, EachLineIsReadFromItsOwnStart) {
    // A REM or an open string ends with its line, whatever the line break.
    const Marked text = unmark("10 [REM] x PRINT\r\n"
                               "20 [PRINT] \"A\n"
                               "30 [GOTO] 10\r"
                               "[END]\r\n"
                               "\r\n"
                               "40 [rem]");
    // Spans are positions in the whole text, line breaks included: the first line takes 14
    // characters and CR LF, so the second starts at 16 and its PRINT spans 19 to 24.
    EXPECT_EQ(spansOf(basicKeywordRanges(shippedReader("1360"), text.text)), text.keywords);
}

// A token is a code plus the table it belongs to. Looking the code up in that table must give back
// the word found in the text, which ties the reader's numbers to the shipped tables.
TEST(BasicKeywordRanges, KeywordPiecesCarryTheirTokens) {
    const CommandTables tables = test::shippedTables(model("1403"));
    const std::string_view text = "1 PRINT\r\n2 BEEP:NCR";
    struct Expect {
        std::string_view keyword;
        bool secondTable;
    };
    const std::array expected = {Expect{"PRINT", false}, Expect{"BEEP", false},
                                 Expect{"NCR", true}};
    const std::vector<BasicPiece> found = basicKeywordRanges(shippedReader("1403"), text);
    // The loop indexes expected by the pieces found, so the counts must agree before it runs.
    ASSERT_EQ(found.size(), expected.size());
    for (std::size_t i = 0; i < found.size(); ++i) {
        SCOPED_TRACE(expected[i].keyword);
        const BasicPiece& piece = found[i];
        EXPECT_EQ(text.substr(piece.begin, piece.end - piece.begin), expected[i].keyword);
        EXPECT_EQ(piece.secondTable, expected[i].secondTable);
        EXPECT_EQ((piece.secondTable ? tables.commands2 : tables.commands)[piece.code],
                  expected[i].keyword);
    }
}

// --- through the editor's colour pass -------------------------------------------

std::vector<std::string> programs() {
    // Returns the .bas fixtures of both folders and, as the last entry, one program made of the
    // lines below.
    std::vector<std::string> texts;
    for (const char* folder : {"listings", "sbx"}) {
        for (const auto& entry : std::filesystem::directory_iterator(test::fixturePath(folder))) {
            if (entry.path().extension() == ".bas") {
                texts.push_back(test::readFixture(entry.path()));
            }
        }
    }
    // These lines bring in glued digits, a name that starts with a keyword, keywords behind REM
    // and a string left open, whatever the fixtures hold.
    std::string lines;
    for (const char* line : {"10 gosub 50800", "20 for O=8 to 22", "30 X=SQR2:WAIT150",
                             "40 REM WAIT FOR A KEY", "50 PRINT \"GOTO\"", "60 PRINTA",
                             "70 PRINT \"A;B\";C:REM \"X\" GOTO", "80 \"OPEN: PRINT"}) {
        lines += std::string(line) + "\r\n";
    }
    texts.push_back(lines);
    return texts;
}

// Per character of the text: drawn as a keyword (bold) by the pass.
std::vector<bool> boldCells(const std::vector<ColorRun>& runs, std::size_t size) {
    std::vector<bool> cells(size, false);
    for (const ColorRun& run : runs) {
        if (!run.drawn() || !run.bold) {
            continue;
        }
        // Keywords are expected in black, so a bold run in another colour is reported even if its
        // position is right.
        EXPECT_EQ(run.rgb, 0x000000u) << "keyword at " << run.start;
        // A run's end is its last character, hence the <= here, unlike the pieces of the reader,
        // whose end is excluded.
        for (std::int32_t p = run.start; p <= run.end; ++p) {
            cells.at(static_cast<std::size_t>(p)) = true;
        }
    }
    return cells;
}

// Per character: a Keyword piece of the reader, each line read on its own.
std::vector<bool> readerCells(const BasicLineReader& reader, const DocumentLines& doc,
                              int firstLine, int endLine, std::size_t size) {
    std::vector<bool> cells(size, false);
    const LineWindow all = doc.all();
    for (int line = firstLine; line < endLine; ++line) {
        // The reader is given one line at a time and reports positions within it, so the line's
        // start is added to reach positions in the document.
        const auto start = static_cast<std::size_t>(doc.lineStart(line));
        for (const BasicPiece& piece :
             reader.read(all.lines[static_cast<std::size_t>(line)]).pieces) {
            if (piece.kind == BasicPieceKind::Keyword) {
                std::fill(cells.begin() + static_cast<std::ptrdiff_t>(start + piece.begin),
                          cells.begin() + static_cast<std::ptrdiff_t>(start + piece.end), true);
            }
        }
    }
    return cells;
}

// Two independent routes to the same answer are compared character by character: the runs the
// colour pass draws in bold, and the Keyword pieces of the line reader. Comparing cells instead of
// runs leaves it open how the pass splits its runs.
TEST(BasicKeywordColours, TheBoldCharactersAreTheReadersKeywords) {
    for (const std::string_view id : {"1360", "1350", "1403", "E500"}) {
        const ModelProfile& profile = model(id);
        const CommandTables tables = test::shippedTables(profile);
        const BasicLineReader& reader = shippedReader(id);
        for (const std::string& program : programs()) {
            SCOPED_TRACE(testing::Message() << id << ":\n" << program.substr(0, 40));
            const DocumentLines doc(program);
            // The start of the line behind the last one is the length of the whole text, which
            // gives both cell vectors their size.
            const auto size = static_cast<std::size_t>(doc.lineStart(doc.lineCount()));
            TDrawRules rules = MainEditorRules({}, basicKeywords(tables), EditingMode::Basic);
            setBasicKeywordReader(rules, profile, tables);
            // The whole program, and a view that starts and ends mid-program.
            for (const auto& [first, visible] : {std::pair{0, -1}, std::pair{3, 4}}) {
                if (first + std::max(visible, 0) > doc.lineCount()) {
                    continue;
                }
                ColorPassInput input;
                input.text = doc.all();
                input.firstLine = first;
                input.lineCount = doc.lineCount() - first;
                input.visibleLineCount = visible;
                // The end line is excluded: 3 + 4 gives 7 for the partial view. Keywords outside
                // the view must stay unmarked on both sides.
                const int end = visible < 0 ? doc.lineCount() : first + visible;
                EXPECT_EQ(boldCells(ColorPass(rules, input), size),
                          readerCells(reader, doc, first, end, size))
                    << "first " << first;
            }
        }
    }
}

// The rules are given a list with PRINT in it, yet nothing may be drawn: once a reader is set it
// replaces the list, and a reader on empty tables finds no keyword. The word list must not come
// back as a fallback.
TEST(BasicKeywordColours, WithoutATableNothingIsAKeyword) {
    const DocumentLines doc("10 PRINT A:GOTO 10\r\n");
    const std::vector<std::string> list = {"PRINT"};
    TDrawRules rules = MainEditorRules({}, list, EditingMode::Basic);
    setBasicKeywordReader(rules, model("1360"), CommandTables{});
    ColorPassInput input;
    input.text = doc.all();
    input.lineCount = doc.lineCount();
    EXPECT_TRUE(ColorPass(rules, input).empty());
}

} // namespace
} // namespace kx
