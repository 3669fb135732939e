#include "macros/macro_insertion.h"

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

std::string insertMacroText(std::string_view text, std::size_t offset,
                            const MacroInsertion& insertion) {
    offset = std::min(offset, text.size());
    std::string block = insertion.block;
    if (!block.empty() && block.back() == ' ') {
        block.back() = '\t';
    }
    std::string result;
    for (const std::string& line : insertion.startLines) {
        result += line + "\r\n";
    }
    result += text.substr(0, offset);
    result += block;
    result += "\r\n";
    result += text.substr(offset);
    return result;
}

} // namespace kx
