#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kx {

// Splits text into lines at CR LF, CR or LF. A break at the very end does
// not start another line, so "A\r\nB\r\n" and "A\r\nB" both give two lines
// and the empty text gives none.
std::vector<std::string> splitLines(std::string_view text);
// The same lines as views into `text`, for a caller that keeps the text.
std::vector<std::string_view> splitLineViews(std::string_view text);

// Joins lines for a file: every line, the last one included, ends with CR LF.
std::string joinLines(const std::vector<std::string>& lines);

} // namespace kx
