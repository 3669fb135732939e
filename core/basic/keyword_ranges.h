#pragma once

#include "basic/line_reader.h"

#include <string_view>
#include <vector>

namespace kx {

// The keyword pieces of a stretch of BASIC text, with begin and end counted
// from the start of `text`, in text order. Each line (ended by CR, LF or
// CR LF) is read as one BASIC line from its start: whether a word is a
// keyword depends on all of the line before it (a REM, an open string), so
// `text` must begin at the start of a line.
std::vector<BasicPiece> basicKeywordRanges(const BasicLineReader& reader, std::string_view text);

} // namespace kx
