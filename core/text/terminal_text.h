#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kx {

// How many characters of an echoed line a message shows.
inline constexpr std::size_t kEchoedLineLimit = 300;
// A file name is shown whole up to the longest path a system allows.
inline constexpr std::size_t kEchoedNameLimit = 4096;

// Outside text (a source line, a file name, a data-file line, an option
// value) as a message on a terminal may show it. A hostile file could
// otherwise clear the screen, set the window title or reorder what is shown:
// control characters become visible escapes ("\x1b"; "\u009b" for the C1
// controls; "\u202e" for the bidirectional overrides), a byte that is no
// UTF-8 becomes "\xNN", and text past `maxCharacters` characters is cut
// with a mark that says how much is left out. The tab stays a tab. Text
// from a file of the program (Windows-1252) goes through cp1252ToUtf8 first.
std::string terminalText(std::string_view utf8, std::size_t maxCharacters = kEchoedLineLimit);

} // namespace kx
