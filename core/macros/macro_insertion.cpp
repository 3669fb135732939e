#include "macros/macro_insertion.h"

#include "assembler/source_syntax.h"
#include "text/lines.h"

#include <algorithm>

namespace kx {
namespace {

const std::optional<std::vector<std::string>>& readFile(const RegisterFiles& files, bool x,
                                                        bool y) {
    if (x && y) {
        return files.readXY;
    }
    return x ? files.readX : files.readY;
}

// The first word of a source line as the assembler reads it (upper case,
// comment cut off), and the word after it.
struct Words {
    std::string first;
    std::string second;
};

Words wordsOf(std::string_view line) {
    const std::string normal = NormaliseLine(line, true);
    std::string_view rest = stripCommentView(normal);
    std::string_view first;
    std::string_view second;
    NextWord(rest, first);
    NextWord(rest, second);
    return {std::string(first), std::string(second)};
}

bool isOrgLine(std::string_view line) {
    return wordsOf(line).first == "ORG";
}

// The name a line defines: a label "NAME:" or "NAME EQU value".
std::string definedName(std::string_view line) {
    const Words words = wordsOf(line);
    if (words.first.size() > 1 && words.first.back() == ':') {
        return words.first.substr(0, words.first.size() - 1);
    }
    return words.second == "EQU" ? words.first : std::string();
}

std::vector<std::size_t> orgLines(const std::vector<std::string>& lines) {
    std::vector<std::size_t> found;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (isOrgLine(lines[i])) {
            found.push_back(i);
        }
    }
    return found;
}

// Whether `lines` hold `block` from line `at` on, line for line.
bool holdsAt(const std::vector<std::string>& lines, std::size_t at,
             const std::vector<std::string>& block) {
    if (at > lines.size() || lines.size() - at < block.size()) {
        return false;
    }
    return std::equal(block.begin(), block.end(), lines.begin() + static_cast<std::ptrdiff_t>(at));
}

// The line an offset lies in: the line breaks before it, CR LF counting once.
std::size_t lineOf(std::string_view before) {
    std::size_t line = 0;
    for (std::size_t i = 0; i < before.size(); ++i) {
        if (before[i] == '\n' ||
            (before[i] == '\r' && (i + 1 >= before.size() || before[i + 1] != '\n'))) {
            ++line;
        }
    }
    return line;
}

std::string placedBlock(const MacroInsertion& insertion) {
    std::string block = insertion.block;
    if (!block.empty() && block.back() == ' ') {
        block.back() = '\t';
    }
    return block;
}

} // namespace

std::string registerReadFileName(bool x, bool y) {
    if (!x && !y) {
        return {};
    }
    return std::string("readOR") + (x ? "x" : "") + (y ? "y" : "") + ".txt";
}

const std::string& chosenMacroCode(const MacroRecord& record, const InsertionOptions& options) {
    const auto version = static_cast<std::size_t>(options.romVersion == 0 ? 0 : 1);
    // Anything but kind "0" picks by the comparison choice.
    if (record.kind != "0" && options.stringVariant) {
        return record.codeB[version];
    }
    return record.codeA[version];
}

MacroInsertion macroInsertion(const MacroRecord& record, const InsertionOptions& options,
                              const RegisterFiles& files) {
    MacroInsertion insertion;
    insertion.block = chosenMacroCode(record, options);
    const bool reads = options.readX || options.readY;
    if (!reads) {
        return insertion;
    }
    if (const auto& read = readFile(files, options.readX, options.readY)) {
        const std::size_t count = std::min(read->size(), kRegisterReadLines);
        std::string wrapped;
        for (std::size_t k = 0; k < count; ++k) {
            wrapped += (*read)[k] + "\r\n";
        }
        wrapped += options.restore ? "EXWD\r\n" : "MVWD\r\n";
        wrapped += insertion.block;
        if (options.restore) {
            // The first and third lines point DP and P at the same places
            // again; a file without them gives what it has.
            for (const std::size_t k : {std::size_t{0}, std::size_t{2}}) {
                if (k < count) {
                    wrapped += "\r\n" + (*read)[k];
                }
            }
            wrapped += "\r\nEXWD";
        }
        insertion.block = std::move(wrapped);
    }
    if (!options.dataFromMemory && files.start) {
        const std::size_t lines = std::min(files.start->size(), kRegisterStartLines);
        const bool both = options.readX && options.readY;
        const std::size_t used = both ? lines
                                 : lines > kBothRegistersStartLines
                                     ? lines - kBothRegistersStartLines
                                     : 0;
        insertion.startLines.assign(files.start->begin(),
                                    files.start->begin() + static_cast<std::ptrdiff_t>(used));
    }
    return insertion;
}

MacroPlacement placeMacroInsertion(const std::vector<std::string>& lines, std::size_t caretLine,
                                   const MacroInsertion& insertion) {
    MacroPlacement placement;
    const std::vector<std::size_t> orgs = orgLines(lines);
    if (orgs.empty()) {
        placement.startLines = insertion.startLines;
        return placement;
    }
    placement.programHasOrg = true;
    const std::size_t org = orgs.front();
    if (!insertion.block.empty() && caretLine <= org) {
        placement.problem = MacroPlacement::Problem::CaretNotBelowOrg;
        placement.line = org;
        return placement;
    }
    if (insertion.startLines.empty()) {
        return placement;
    }
    if (orgs.size() > 1) {
        // Per-model ORG lines in $IFPC blocks: the data would serve only one
        // of them.
        placement.problem = MacroPlacement::Problem::SeveralOrgs;
        placement.line = orgs[0];
        placement.otherLine = orgs[1];
        return placement;
    }
    std::vector<std::string> startLines;
    for (const std::string& line : insertion.startLines) {
        if (!isOrgLine(line)) {
            startLines.push_back(line);
        }
    }
    placement.startLinesAt = org + 1;
    // A macro inserted before with the same choice left them there already.
    if (holdsAt(lines, org + 1, startLines)) {
        return placement;
    }
    // Any other definition of their names (the start lines of another
    // choice, the program's own ORDATA) would be defined twice.
    for (const std::string& start : startLines) {
        const std::string name = definedName(start);
        if (name.empty()) {
            continue;
        }
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (definedName(lines[i]) == name) {
                placement.problem = MacroPlacement::Problem::OtherStartLines;
                placement.symbol = name;
                placement.line = i;
                return placement;
            }
        }
    }
    placement.startLines = std::move(startLines);
    return placement;
}

std::string insertMacroText(std::string_view text, std::size_t offset,
                            const MacroInsertion& insertion, MacroPlacement* placement) {
    offset = std::min(offset, text.size());
    const std::string_view before = text.substr(0, offset);
    const std::size_t caretLine = lineOf(before);
    MacroPlacement placed = placeMacroInsertion(splitLines(text), caretLine, insertion);
    if (placement) {
        *placement = placed;
    }
    if (placed.problem != MacroPlacement::Problem::None) {
        return std::string(text);
    }
    std::string edited(before);
    edited += placedBlock(insertion);
    edited += "\r\n";
    edited += text.substr(offset);
    if (placed.startLines.empty()) {
        return edited;
    }
    // The start lines go before line `startLinesAt`, which lies above the
    // caret's line and so is not moved by the block.
    std::size_t at = 0;
    for (std::size_t line = 0; line < placed.startLinesAt && at < edited.size(); ++line) {
        const std::size_t end = edited.find_first_of("\r\n", at);
        if (end == std::string::npos) {
            at = edited.size();
            break;
        }
        at = end + (edited.compare(end, 2, "\r\n") == 0 ? 2 : 1);
    }
    std::string front;
    for (const std::string& line : placed.startLines) {
        front += line + "\r\n";
    }
    edited.insert(at, front);
    return edited;
}

std::string insertMacroText(std::string_view text, std::size_t offset,
                            const MacroInsertion& insertion) {
    MacroPlacement placement;
    std::string edited = insertMacroText(text, offset, insertion, &placement);
    if (placement.problem == MacroPlacement::Problem::None) {
        return edited;
    }
    offset = std::min(offset, text.size());
    std::string result;
    for (const std::string& line : insertion.startLines) {
        result += line + "\r\n";
    }
    result += text.substr(0, offset);
    result += placedBlock(insertion);
    result += "\r\n";
    result += text.substr(offset);
    return result;
}

} // namespace kx
