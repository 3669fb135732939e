#include "basic/jump_targets.h"

#include <array>

namespace kx {

namespace {

// GOTO, THEN, RESTORE, RUN and GOSUB, each seen through the five characters
// that end it; RUN needs the blank in front so that words such as "TRUN" do
// not count.
constexpr std::array<std::string_view, 5> kJumpWindows = {"GOTO ", "THEN ", "TORE ", " RUN ",
                                                          "OSUB "};
constexpr std::size_t kWindowSize = 5;

bool isJumpWindow(std::string_view line, std::size_t at) {
    const std::string_view window = line.substr(at, kWindowSize);
    for (const std::string_view candidate : kJumpWindows) {
        if (window == candidate) {
            return true;
        }
    }
    return false;
}

} // namespace

void rewriteJumpTargets(std::string& line, const JumpItemRewrite& rewrite) {
    bool quote = false;
    std::size_t at = 0;
    // A window needs at least one character after it before the line ends.
    while (at + kWindowSize < line.size()) {
        if (line[at] == '"') {
            quote = !quote;
        }
        if (quote || !isJumpWindow(line, at)) {
            ++at;
            continue;
        }
        const std::size_t itemsStart = at + kWindowSize;
        std::size_t end = line.find(':', itemsStart);
        if (end == std::string::npos) {
            end = line.size();
        }
        if (end <= itemsStart) {
            ++at;
            continue;
        }
        std::size_t itemStart = itemsStart;
        while (true) {
            std::size_t itemEnd = line.find(',', itemStart);
            if (itemEnd == std::string::npos || itemEnd > end) {
                itemEnd = end;
            }
            const std::string_view item =
                std::string_view(line).substr(itemStart, itemEnd - itemStart);
            if (std::optional<std::string> replacement = rewrite(item, itemStart)) {
                const std::size_t oldSize = item.size();
                line.replace(itemStart, oldSize, *replacement);
                // The replacement may be shorter or longer; what follows moves with it.
                end = end + replacement->size() - oldSize;
                itemEnd = itemEnd + replacement->size() - oldSize;
            }
            if (itemEnd >= end) {
                break;
            }
            itemStart = itemEnd + 1;
        }
        at = end + 1;
    }
}

} // namespace kx
