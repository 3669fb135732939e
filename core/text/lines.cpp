/*
 * Cuts text into lines and puts lines back together for a file. One template does the cutting for
 * owning strings and for views, so both splitters agree on every break; joining writes its own
 * breaks, whatever kind the text had before.
 */
#include "text/lines.h"

namespace kx {

namespace {

template <typename Line> std::vector<Line> split(std::string_view text) {
    std::vector<Line> lines;
    // One allocation for the line table: a source of thousands of lines
    // should not be copied over and over while it grows.
    std::size_t breaks = 0;
    for (const char c : text) {
        breaks += c == '\n' || c == '\r';
    }
    // CR LF is counted twice, so this is an upper bound; the extra one is for a last line without
    // a break.
    lines.reserve(breaks + 1);
    std::size_t start = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            lines.emplace_back(text.substr(start, i - start));
            // The bounds test comes before the look ahead, so a CR as the last character is read
            // alone.
            i += (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ? 2 : 1;
            start = i;
        } else {
            ++i;
        }
    }
    if (start < text.size()) {
        lines.emplace_back(text.substr(start));
    }
    return lines;
}

} // namespace

std::vector<std::string> splitLines(std::string_view text) { return split<std::string>(text); }

std::vector<std::string_view> splitLineViews(std::string_view text) {
    return split<std::string_view>(text);
}

std::string joinLines(const std::vector<std::string>& lines) {
    std::size_t size = 0;
    for (const auto& line : lines) {
        size += line.size() + 2;
    }
    std::string text;
    text.reserve(size);
    for (const auto& line : lines) {
        text += line;
        text += "\r\n";
    }
    return text;
}

} // namespace kx
