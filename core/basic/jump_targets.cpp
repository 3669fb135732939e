#include "basic/jump_targets.h"

#include "basic/basic_chars.h"

#include <algorithm>
#include <array>

namespace kx {

namespace {

// GOTO, THEN, RESTORE, RUN and GOSUB, each seen through the five characters
// that end it; RUN needs a blank or a character no name holds in front
// (" RUN ", ":RUN "), so that words such as "TRUN" do not count.
constexpr std::array<std::string_view, 4> kJumpWindows = {"GOTO ", "THEN ", "TORE ", "OSUB "};
constexpr std::string_view kRunWindow = "RUN ";
constexpr std::size_t kWindowSize = 5;

bool isJumpWindow(std::string_view line, std::size_t at) {
    const std::string_view window = line.substr(at, kWindowSize);
    for (const std::string_view candidate : kJumpWindows) {
        if (window == candidate) {
            return true;
        }
    }
    return (window[0] == ' ' || isNameDelimiter(window[0])) && window.substr(1) == kRunWindow;
}

} // namespace

void rewriteJumpTargets(std::string& line, const JumpItemRewrite& rewrite) {
    // The scan reads the line as it was and builds the rewritten one beside
    // it, so a replacement never shifts the rest of a long line again.
    const std::string_view in(line);
    std::string out;
    bool changed = false;
    std::size_t copied = 0; // `in` up to here is in `out`
    bool quote = false;
    std::size_t at = 0;
    // A window needs at least one character after it before the line ends.
    while (at + kWindowSize < in.size()) {
        if (in[at] == '"') {
            quote = !quote;
        }
        if (quote || !isJumpWindow(in, at)) {
            ++at;
            continue;
        }
        const std::size_t itemsStart = at + kWindowSize;
        const std::size_t end = std::min(in.find(':', itemsStart), in.size());
        if (end <= itemsStart) {
            ++at;
            continue;
        }
        out.append(in, copied, itemsStart - copied);
        const std::string_view items = in.substr(itemsStart, end - itemsStart);
        std::size_t itemStart = 0;
        while (true) {
            const std::size_t itemEnd = std::min(items.find(',', itemStart), items.size());
            const std::string_view item = items.substr(itemStart, itemEnd - itemStart);
            if (std::optional<std::string> replacement = rewrite(item, out.size())) {
                out += *replacement;
                changed = true;
            } else {
                out += item;
            }
            if (itemEnd == items.size()) {
                break;
            }
            out += ',';
            itemStart = itemEnd + 1;
        }
        copied = end;
        // The ":" that ended the items may begin a ":RUN " window.
        at = end;
    }
    if (changed) {
        out.append(in, copied);
        line = std::move(out);
    }
}

} // namespace kx
