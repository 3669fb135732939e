// BASIC text to Shuttlebox image and back, and renumbering, on generated
// programs with a table of the size the pocket computers have.

#include "basic/command_table.h"
#include "basic/model_profile.h"
#include "basic/program_size.h"
#include "basic/renumber.h"
#include "basic/sbx_image.h"

#include <array>
#include <benchmark/benchmark.h>
#include <string>
#include <vector>

namespace {

// About a hundred keywords at made-up codes from 0x10 on.
kx::CommandTables benchTables() {
    static constexpr std::array<std::string_view, 104> kKeywords = {
        "RUN",    "NEW",    "CONT",   "PASS",    "LIST",  "LLIST",  "CLOAD",  "MERGE",  "LOAD",
        "RENUM",  "AUTO",   "DELETE", "FILES",   "INIT",  "CSAVE",  "OPEN",   "CLOSE",  "SAVE",
        "RANDOM", "DEGREE", "RADIAN", "GRAD",    "BEEP",  "WAIT",   "GOTO",   "TRON",   "TROFF",
        "CLEAR",  "USING",  "DIM",    "CALL",    "POKE",  "GPRINT", "PSET",   "PRESET", "CLS",
        "CURSOR", "TO",     "STEP",   "THEN",    "ON",    "IF",     "FOR",    "LET",    "REM",
        "END",    "NEXT",   "STOP",   "READ",    "DATA",  "PAUSE",  "PRINT",  "INPUT",  "GOSUB",
        "AREAD",  "LPRINT", "RETURN", "RESTORE", "CHAIN", "LINE",   "CIRCLE", "PAINT",  "ERROR",
        "MDF",    "REC",    "POL",    "ROT",     "DECI",  "HEX",    "TEN",    "RCP",    "SQU",
        "CUR",    "LN",     "LOG",    "EXP",     "SQR",   "SIN",    "COS",    "TAN",    "INT",
        "ABS",    "SGN",    "DEG",    "DMS",     "ASN",   "ACS",    "ATN",    "RND",    "AND",
        "OR",     "NOT",    "PEEK",   "XOR",     "PI",    "MEM",    "ASC",    "VAL",    "LEN",
        "MID$",   "LEFT$",  "RIGHT$", "CHR$",    "STR$",
    };
    kx::CommandTables tables;
    // Marks all codes as unused first, so that a code the loop below does not reach holds the
    // marker and not an empty string.
    tables.commands.fill(std::string(kx::kUnusedCode));
    for (std::size_t i = 0; i < kKeywords.size(); ++i) {
        // The place in the list decides the code: RUN, at 0, gets 0x10 and STR$, at 103, gets
        // 0x77. A keyword inserted in the middle shifts the code of each one after it.
        tables.commands[0x10 + i] = std::string(kKeywords[i]);
    }
    return tables;
}

// Builds a program numbered 5, 10, 15 and so on from six line shapes in turn. Its jumps must name
// lines that exist, or BM_Renumber stops with an error. The fixed targets 5 and 10 are always
// there, since the ON line first appears as the fourth line.
std::vector<std::string> generateBasic(int count) {
    std::vector<std::string> lines;
    lines.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        const std::string n = std::to_string(5 * (i + 1));
        const std::string target = std::to_string(5 * ((i * 7) % count + 1));
        switch (i % 6) {
        case 0:
            lines.push_back(n + " PRINT \"VALUE\";A: GOTO " + target);
            break;
        case 1:
            lines.push_back(n + " FOR I = 1 TO 10 STEP 2: NEXT I");
            break;
        case 2:
            lines.push_back(n + " IF A > B AND C < 5 THEN " + target);
            break;
        case 3:
            lines.push_back(n + " ON X GOSUB " + target + ",5,10");
            break;
        case 4:
            lines.push_back(n + " A = INT (RND 10) + LEN B$: REM COUNT");
            break;
        default:
            lines.push_back(n + " DATA 1,2,3: RESTORE " + target);
            break;
        }
    }
    return lines;
}

const kx::ModelProfile& pc1360() {
    return *kx::findModel("1360");
}

void BM_EncodeImage(benchmark::State& state) {
    const kx::CommandTables tables = benchTables();
    const auto lines = generateBasic(static_cast<int>(state.range(0)));
    // Lives outside the loop because each image ends with its iteration; the counter reports the
    // last size stored.
    std::size_t size = 0;
    for (auto _ : state) {
        const kx::BasicImage image = kx::writeBasicImage(pc1360(), tables, lines);
        // A program that was not stored must not be timed as if it were. SkipWithError does not
        // leave the loop by itself, so the break is needed.
        if (image.error) {
            state.SkipWithError("a generated line could not be stored");
            break;
        }
        size = image.bytes.size();
        benchmark::DoNotOptimize(image.bytes.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.counters["bytes"] = static_cast<double>(size);
}
BENCHMARK(BM_EncodeImage)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_DecodeImage(benchmark::State& state) {
    const kx::CommandTables tables = benchTables();
    // The string must outlive the loop under its own name: the span below only views its bytes,
    // and header and body are both read through that view.
    const std::string image =
        kx::writeBasicImage(pc1360(), tables, generateBasic(static_cast<int>(state.range(0))))
            .bytes;
    const std::span<const std::uint8_t> file(reinterpret_cast<const std::uint8_t*>(image.data()),
                                             image.size());
    const auto header = kx::readImageHeader(file);
    if (!header) {
        state.SkipWithError("the generated program gave no image");
        return;
    }
    for (auto _ : state) {
        // The header was read before the clock started, so only the body is timed; it begins
        // kImageHeaderSize bytes into the file.
        const std::string text =
            kx::decodeImage(*header, true, pc1360(), tables, file.subspan(kx::kImageHeaderSize));
        benchmark::DoNotOptimize(text.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_DecodeImage)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_Renumber(benchmark::State& state) {
    const auto lines = kx::withClosingEmptyLine(generateBasic(static_cast<int>(state.range(0))));
    const kx::CommandTables tables = benchTables();
    // Reader, table and lines are built once, outside the timing. The lines are const, so each
    // pass renumbers the same program and not the result of the pass before.
    const kx::BasicLineReader reader(pc1360(), tables);
    for (auto _ : state) {
        const kx::RenumberResult result = kx::renumber(lines, 5, 5, reader);
        // A refusal and a jump without a target both count as failure. As generateBasic() aims its
        // jumps at existing lines, an error here points at the generator or at renumber().
        if (result.refusal != kx::RenumberRefusal::None || !result.notFound.empty()) {
            state.SkipWithError("the generated program did not renumber cleanly");
            break;
        }
        benchmark::DoNotOptimize(result.lines.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Renumber)->Arg(10000)->Unit(benchmark::kMillisecond);

// One line of the given size: statements between colons, keywords touching
// punctuation and jump targets, as a hostile or generated file may hold.
std::string longLine(std::size_t size) {
    static constexpr std::string_view kStatement = "A=INT(B)+LEN(C$):GOTO 10:PRINT \"X\";A:";
    std::string line = "10 ";
    // The loop stops at the first length that reaches size, so it overshoots by less than one
    // statement and the reserved space is enough. For 10,000 it adds 271 statements of 37
    // characters to the 3 at the start, 10,030 in all.
    line.reserve(size + kStatement.size());
    while (line.size() < size) {
        line += kStatement;
    }
    return line;
}

// A long line must cost time in proportion to its length, in the image
// writer and in the program size alike.
void BM_EncodeLongLine(benchmark::State& state) {
    const kx::CommandTables tables = benchTables();
    const std::vector<std::string> lines = {longLine(static_cast<std::size_t>(state.range(0)))};
    for (auto _ : state) {
        const kx::BasicImage image = kx::writeBasicImage(pc1360(), tables, lines);
        benchmark::DoNotOptimize(image.bytes.data());
        // Measured in the same iteration as the image writer, so the reported time is the sum of
        // both calls.
        benchmark::DoNotOptimize(kx::basicProgramSize(pc1360(), tables, lines));
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
// The sizes grow by factors of 10 and 12, and the times should grow alike. Quadratic work would
// show as about 100 and 144 times instead.
BENCHMARK(BM_EncodeLongLine)
    ->Arg(10'000)
    ->Arg(100'000)
    ->Arg(1'200'000)
    ->Unit(benchmark::kMillisecond);

} // namespace

// What every keystroke costs while the line limit is on: one line measured
// against the model's table.
void BM_LineLimitCheck(benchmark::State& state) {
    const kx::CommandTables tables = benchTables();
    const kx::ModelProfile& model = *kx::findModel("1360");
    const std::string line = "120 IF A>B THEN PRINT \"A IS LARGER\";A: GOSUB 500: GOTO 100";
    for (auto _ : state) {
        // Nothing else uses the result; without DoNotOptimize the compiler could drop the work
        // being measured.
        benchmark::DoNotOptimize(kx::exceedsLineLimit(model, tables, line));
    }
}
BENCHMARK(BM_LineLimitCheck)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
