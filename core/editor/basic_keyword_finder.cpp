/*
 * Builds the keyword finder for the BASIC colour rule: a function that runs the line reader over a
 * text and reports each keyword range as a span.
 */
#include "editor/basic_keyword_finder.h"

#include "basic/keyword_ranges.h"
#include "basic/line_reader.h"

#include <memory>

namespace kx {

namespace {

// The reader holds references to the model and the tables, so the three stay
// together at one address.
struct BasicKeywordReader {
    // The reader is given the members, not the parameters, since t has been moved from by then.
    BasicKeywordReader(const ModelProfile& m, CommandTables t)
        : model(m), tables(std::move(t)), reader(model, tables) {}
    // A copied reader would still refer to the model and tables of the original.
    BasicKeywordReader(const BasicKeywordReader&) = delete;
    BasicKeywordReader& operator=(const BasicKeywordReader&) = delete;

    // Members are initialised in this order, so the reader must stay last.
    ModelProfile model;
    CommandTables tables;
    BasicLineReader reader;
};

} // namespace

TKeywordFinder basicKeywordFinder(const ModelProfile& model, CommandTables tables) {
    auto shared = std::make_shared<const BasicKeywordReader>(model, std::move(tables));
    return [shared](std::string_view text, std::vector<TextSpan>& keywords) {
        for (const BasicPiece& piece : basicKeywordRanges(shared->reader, text)) {
            keywords.push_back({piece.begin, piece.end});
        }
    };
}

void setBasicKeywordReader(TDrawRules& rules, const ModelProfile& model, CommandTables tables) {
    // Rule sets too short to hold this rule are left unchanged.
    if (kRuleBasic < rules.Count()) {
        rules.Items[kRuleBasic].KeywordFinder = basicKeywordFinder(model, std::move(tables));
    }
}

} // namespace kx
