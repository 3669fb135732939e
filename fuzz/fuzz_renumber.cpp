// Renumbers arbitrary bytes as a BASIC program, with a start and step taken
// from the first two bytes. A refused program comes back unchanged; a
// renumbered one keeps its lines, every numbered line carries its new number
// in front, no line grows by more than its numbers can (at most five digits
// for each one of at least one), and renumbering settles: a third round with
// the same start and step changes nothing the second did not.

#include "basic/line_number.h"
#include "basic/renumber.h"
#include "text/lines.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {

void check(bool condition) {
    if (!condition) {
        __builtin_trap();
    }
}

constexpr std::size_t kMaxInput = std::size_t{1} << 16;

// Ordinary values and the edges of what renumbering accepts.
constexpr std::array<std::int64_t, 8> kStarts = {1, 10, 100, 1000, 64770, 0, -5, 32767};
constexpr std::array<std::int64_t, 8> kSteps = {1, 2, 5, 10, 100, 1000, 0, -1};

// The keywords that decide where line numbers stand, and a few others.
const kx::BasicLineReader& reader() {
    static const kx::CommandTables tables = [] {
        kx::CommandTables t;
        t.commands.fill(std::string(kx::kUnusedCode));
        constexpr std::array<std::string_view, 16> kWords = {
            "GOTO", "GOSUB", "THEN",  "ELSE", "RESTORE", "RUN", "LIST",  "LLIST",
            "DELETE", "CHAIN", "ON", "REM", "PRINT", "IF", "CHR$", "TO"};
        for (std::size_t i = 0; i < kWords.size(); ++i) {
            t.commands[0x40 + i] = std::string(kWords[i]);
        }
        return t;
    }();
    static const kx::BasicLineReader reader(*kx::findModel("E500"), tables);
    return reader;
}

bool onlyBlanks(std::string_view line) {
    return line.find_first_not_of(' ') == std::string_view::npos;
}

void checkRenumbered(const std::vector<std::string>& before, const kx::RenumberResult& result,
                     std::int64_t start, std::int64_t step) {
    check(result.lines.size() == before.size());
    for (std::size_t i = 0; i < before.size(); ++i) {
        const std::string& line = result.lines[i];
        check(line.size() <= 5 * before[i].size() + 4);
        if (i + 1 == before.size() || onlyBlanks(before[i])) {
            check(line == before[i]);
            continue;
        }
        const kx::LeadingLineNumber number = kx::leadingLineNumber(line);
        check(line.substr(number.begin, number.end - number.begin) ==
              std::to_string(start + static_cast<std::int64_t>(i) * step));
        check(number.value <= static_cast<std::uint64_t>(kx::kRenumberLimit));
    }
    for (const kx::RenumberNotFound& missing : result.notFound) {
        check(missing.lineIndex + 1 < before.size());
        check(!missing.targetText.empty());
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2 || size > kMaxInput) {
        return 0;
    }
    const std::int64_t start = kStarts[data[0] % kStarts.size()];
    const std::int64_t step = kSteps[data[1] % kSteps.size()];
    const std::string_view text(reinterpret_cast<const char*>(data + 2), size - 2);
    const std::vector<std::string> lines = kx::withClosingEmptyLine(kx::splitLines(text));

    const kx::RenumberResult result = kx::renumber(lines, start, step, reader());
    if (result.refused()) {
        check(result.lines == lines);
        check(result.notFound.empty());
        if (result.badLine) {
            check(result.badLine->lineIndex + 1 < lines.size());
            check(!kx::badLineText(*result.badLine).empty());
        }
        return 0;
    }
    check(!kx::findBadLineNumber(lines).has_value());
    checkRenumbered(lines, result, start, step);

    // A target that named no line keeps its blanks, sign and leading zeros;
    // once renumbering has given a line its number, the next round finds it
    // and writes it plainly. After that round nothing changes any more.
    const kx::RenumberResult again = kx::renumber(result.lines, start, step, reader());
    check(!again.refused());
    checkRenumbered(lines, again, start, step);
    const kx::RenumberResult third = kx::renumber(again.lines, start, step, reader());
    check(third.lines == again.lines);
    return 0;
}
