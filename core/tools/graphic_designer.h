#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kx {

// A 64 x 8 pixel drawing as the pocket computer's display takes it: byte i is
// pixel column i (0 = leftmost), bit j (value 2 to the power j) the pixel in
// row j (0 = top), a set bit a black pixel.
inline constexpr int kGraphicColumns = 64;
inline constexpr int kGraphicRows = 8;
using GraphicBytes = std::array<std::uint8_t, kGraphicColumns>;

// The bytes as the designer's text: with `decimal` false, 128 upper-case
// hexadecimal digits without separators; with `decimal` true, the 64 values
// separated by "," without spaces.
std::string graphicText(const GraphicBytes& bytes, bool decimal);

// The bytes a typed text describes, as the designer reads it after every key:
// invalid characters and fields count as 0 and never cause an error. None
// when the text describes no byte at all (the drawing then stays as it is):
// in hexadecimal a text of fewer than two characters, in decimal an empty one.
std::optional<GraphicBytes> parseGraphicText(std::string_view text, bool decimal);

// A graphics file: 64 lines, each a byte value in decimal, each ended by CR LF.
std::string graphicFileText(const GraphicBytes& bytes);

// A graphics file that cannot be read is longer than this: 64 lines of an
// integer each, with generous room for blanks.
inline constexpr std::size_t kMaxGraphicFileBytes = std::size_t{64} << 10;

// Why a graphics file's line cannot be used.
enum class GraphicFileProblem { None, EndsEarly, EmptyLine, NotInteger, TooLarge };

struct GraphicFileResult {
    bool ok = false;
    int line = 0; // the line (from 1) that stopped reading, when not ok
    GraphicFileProblem problem = GraphicFileProblem::None;
    std::string found;  // the start of the line that is no integer
    std::string reason; // why that line cannot be used, in English, when not ok
    GraphicBytes bytes{};
};

// Why the line cannot be used, in German or in English.
std::string graphicFileReason(const GraphicFileResult& result, bool german);

// Reads a graphics file's text: its first 64 lines as decimal integers, each
// giving a byte as its low 8 bits. A file with fewer lines, or with a line that
// is no integer, names the line and the reason.
GraphicFileResult parseGraphicFile(std::string_view text);

} // namespace kx
