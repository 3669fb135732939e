#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace kx {

// Finds the line numbers a BASIC line jumps to: the comma-separated items
// after GOTO, THEN, RESTORE, RUN (after a blank or a character no name
// holds, such as ":") and GOSUB, up to the next ":". The image writer turns
// them into binary line numbers and renumbering points them at the new
// lines; both must agree on what a jump target is, so both go through this
// one scan.
//
// The scan looks at five-character windows "GOTO ", "THEN ", "TORE ",
// " RUN " (":RUN " and the like) and "OSUB "; double quotes switch a quote
// state in which no window is looked at. Once a window matched, its items
// are handed to `rewrite` and the scan goes on behind the ":" that ends them.

// Called with one item's characters (blanks included) and its offset in the
// rewritten line; a returned text replaces the item. Items to the left of
// the offset are never moved by later replacements. The item views the line
// as it was, which stays unchanged until the scan has ended. Time grows in
// proportion to the line, however many items it holds.
using JumpItemRewrite =
    std::function<std::optional<std::string>(std::string_view item, std::size_t offset)>;

void rewriteJumpTargets(std::string& line, const JumpItemRewrite& rewrite);

} // namespace kx
