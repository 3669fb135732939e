// The colour pass over a 60-line viewport in the middle of documents of
// 1,000 and 100,000 lines. A pass must cost what the visible text costs: the
// two sizes should take about the same time, well under a millisecond.
// In BASIC mode the keywords come from reading every line as the pocket
// computer does; the whole of a 10,000-line program (what highlight --basic
// colours) must still take only milliseconds.

#include "assembler/opcode_table.h"
#include "basic/model_profile.h"
#include "builtin_mnemonics.h"
#include "editor/basic_keyword_finder.h"
#include "editor/color_pass.h"

#include <benchmark/benchmark.h>
#include <string>
#include <vector>

namespace {

constexpr int kViewportLines = 60;

// Assembler source with labels, mnemonics, directives, strings (one of them
// spanning two lines), tabs and the three comment markers.
std::string generateSource(int lines, const std::vector<std::string>& mnemonics) {
    std::string text;
    for (int i = 0; i < lines; ++i) {
        // Takes the mnemonics in turn and starts over at the end of the list. The list must not be
        // empty, since a remainder by zero is undefined.
        const std::string& m = mnemonics[static_cast<std::size_t>(i) % mnemonics.size()];
        const std::string n = std::to_string(i);
        switch (i % 8) {
        case 0:
            text += "L" + n + ":\t" + m + " 5\t; load the counter " + n;
            break;
        case 1:
            text += "\t" + m + " &" + n + "\t# fetch the next byte";
            break;
        case 2:
            // The semicolons inside the string and after the apostrophe are plain text here;
            // neither starts a comment of its own.
            text += "\tDB \"TEXT;" + n + "\", 13, 10 ' text with a ; inside";
            break;
        case 3:
            text += "\tLIDP LB@L" + n + "\t; pointer";
            break;
        case 4:
            text += "\t" + m + "\t\t\t; " + m + " in a comment";
            break;
        case 5:
            // Leaves its string open for the next shape to close, so cases 5 and 6 must stay
            // neighbours in this order. Both document sizes are multiples of 8, so no document
            // ends between the two.
            text += "\tDS \"first half of a string";
            break;
        case 6:
            text += "\tsecond half\" ; closed on the next line";
            break;
        default:
            text += "\tJP L" + n + "\t; jump ahead @LB $PC EQU ORG";
            break;
        }
        text += "\r\n";
    }
    return text;
}

void BM_ColorPass(benchmark::State& state) {
    const int lines = static_cast<int>(state.range(0));
    const bool selectAll = state.range(1) != 0;
    const auto mnemonics = kx::bench::builtInMnemonics();
    const std::string source = generateSource(lines, mnemonics);
    const kx::DocumentLines doc(source);
    kx::TDrawRules rules = kx::MainEditorRules(mnemonics, {});

    kx::ColorPassInput input;
    input.firstLine = lines / 2;
    input.lineCount = doc.lineCount() - input.firstLine;
    input.visibleLineCount = kViewportLines;
    const int scanFirst = kx::ScanStartLine(rules, input.firstLine);
    input.text = doc.window(scanFirst, input.firstLine + kViewportLines + 1 - scanFirst);
    if (selectAll) {
        // The selection is measured over the whole document, although the pass is handed only a
        // window of its text.
        input.selStart = 0;
        input.selLength = doc.lineStart(doc.lineCount());
    }

    std::size_t runs = 0;
    for (auto _ : state) {
        const auto result = kx::ColorPass(rules, input);
        // Each pass gets the same input, so the count of the last one can stand for the run.
        runs = result.size();
        benchmark::DoNotOptimize(result.data());
    }
    state.counters["runs"] = static_cast<double>(runs);
}
// Compare rows with the same select_all value: between them only the document size differs, and
// that should hardly change the time.
BENCHMARK(BM_ColorPass)
    ->ArgNames({"lines", "select_all"})
    ->Args({1000, 0})
    ->Args({100000, 0})
    ->Args({1000, 1})
    ->Args({100000, 1})
    ->Unit(benchmark::kMicrosecond);

// A table of common keywords at made-up codes; the reader's speed depends on
// how many it holds only through a hash lookup.
kx::CommandTables basicTables() {
    static constexpr std::string_view kKeywords[] = {
        "RUN",  "LIST", "WAIT", "GOTO",  "CLEAR",  "DIM",   "POKE",   "CLS",     "TO",
        "STEP", "THEN", "ON",   "IF",    "FOR",    "LET",   "REM",    "END",     "NEXT",
        "STOP", "READ", "DATA", "PRINT", "INPUT",  "GOSUB", "RETURN", "RESTORE", "BEEP",
        "SQR",  "INT",  "ABS",  "RND",   "AND",    "OR",    "NOT",    "PEEK",    "ASC",
        "VAL",  "LEN",  "MID$", "LEFT$", "RIGHT$", "CHR$",  "STR$",   "INKEY$",
    };
    kx::CommandTables tables;
    tables.commands.fill(std::string(kx::kUnusedCode));
    for (std::size_t i = 0; i < std::size(kKeywords); ++i) {
        // Codes follow the order of the list, from RUN at 0x40 to INKEY$, at place 43, at 0x6B.
        tables.commands[0x40 + i] = std::string(kKeywords[i]);
    }
    return tables;
}

// The lines are deliberately awkward to read: lower case, keywords run into digits or names as in
// 1to10, SQR2 and PRINTA, and keywords after REM that are only text. Looking for words between
// spaces would not find them properly.
std::string generateBasic(int lines) {
    std::string text;
    for (int i = 0; i < lines; ++i) {
        const std::string n = std::to_string(10 * (i + 1));
        switch (i % 6) {
        case 0:
            text += n + " PRINT \"VALUE;\";A:GOTO " + n;
            break;
        case 1:
            text += n + " for i=1to10 step 2:next i";
            break;
        case 2:
            text += n + " IF A>B AND C<5 THEN X=SQR2:WAIT150";
            break;
        case 3:
            text += n + " REM GOSUB AND PRINT ARE TEXT HERE";
            break;
        case 4:
            text += n + " A$=MID$(B$,1,2)+CHR$65:PRINTA";
            break;
        default:
            text += n + " ON X GOSUB 10,20,30:RETURN";
            break;
        }
        text += "\r\n";
    }
    return text;
}

void BM_BasicColorPass(benchmark::State& state) {
    const int lines = static_cast<int>(state.range(0));
    const bool wholeFile = state.range(1) != 0;
    const std::string source = generateBasic(lines);
    const kx::DocumentLines doc(source);
    const kx::CommandTables tables = basicTables();
    kx::TDrawRules rules =
        kx::MainEditorRules({}, kx::basicKeywords(tables), kx::EditingMode::Basic);
    // Completes the rules with the model and table that keywords are read by. It has to come
    // before ScanStartLine() and ColorPass(), which both work from these rules.
    kx::setBasicKeywordReader(rules, *kx::findModel("1360"), tables);

    kx::ColorPassInput input;
    // The whole document goes in as one text, with the first line and the visible line count left
    // at their defaults. The other branch cuts out a window in the middle, as BM_ColorPass does.
    if (wholeFile) {
        input.text = doc.all();
        input.lineCount = doc.lineCount();
    } else {
        input.firstLine = lines / 2;
        input.lineCount = doc.lineCount() - input.firstLine;
        input.visibleLineCount = kViewportLines;
        const int scanFirst = kx::ScanStartLine(rules, input.firstLine);
        input.text = doc.window(scanFirst, input.firstLine + kViewportLines + 1 - scanFirst);
    }

    std::size_t runs = 0;
    for (auto _ : state) {
        const auto result = kx::ColorPass(rules, input);
        runs = result.size();
        benchmark::DoNotOptimize(result.data());
    }
    state.counters["runs"] = static_cast<double>(runs);
}
// The two viewport rows should take about the same time. The whole-file row colours 10,000 lines
// against 60, so its time is expected to be far larger; it is shown in microseconds too, so 1,000
// there is one millisecond.
BENCHMARK(BM_BasicColorPass)
    ->ArgNames({"lines", "whole_file"})
    ->Args({10000, 0})
    ->Args({100000, 0})
    ->Args({10000, 1})
    ->Unit(benchmark::kMicrosecond);

} // namespace

// Defines main(), so it has to stand outside the unnamed namespace.
BENCHMARK_MAIN();
