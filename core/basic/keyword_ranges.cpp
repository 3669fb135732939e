/*
 * Splits the text at line breaks, has the reader scan each line by itself and keeps only the
 * keyword pieces, moved to positions in the whole text.
 */
#include "basic/keyword_ranges.h"

namespace kx {

std::vector<BasicPiece> basicKeywordRanges(const BasicLineReader& reader, std::string_view text) {
    std::vector<BasicPiece> keywords;
    std::size_t lineStart = 0;
    while (lineStart < text.size()) {
        const std::size_t lineBreak = text.find_first_of("\r\n", lineStart);
        const std::size_t lineEnd = lineBreak == std::string_view::npos ? text.size() : lineBreak;
        // CR LF yields an empty line between its two characters, which is skipped here.
        if (lineEnd > lineStart) {
            const BasicLineScan scan = reader.read(text.substr(lineStart, lineEnd - lineStart));
            for (BasicPiece piece : scan.pieces) {
                if (piece.kind == BasicPieceKind::Keyword) {
                    // With a line starting at 5, a piece from 3 to 8 becomes 8 to 13.
                    piece.begin += lineStart;
                    piece.end += lineStart;
                    keywords.push_back(piece);
                }
            }
        }
        lineStart = lineEnd + 1;
    }
    return keywords;
}

} // namespace kx
