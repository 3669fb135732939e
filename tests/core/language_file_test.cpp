/*
 * Feeds made-up numbered lines to the reader and checks where the required lines, the optional
 * lines and the error descriptions begin and end.
 */
#include "app/language_file.h"

#include <gtest/gtest.h>

namespace kx {
namespace {

// Each text carries its own line number, counted from 1, so an offset by one shows in the
// comparison.
std::vector<std::string> numberedLines(std::size_t count) {
    std::vector<std::string> lines;
    for (std::size_t n = 1; n <= count; ++n) {
        lines.push_back("text " + std::to_string(n));
    }
    return lines;
}

TEST(LanguageFile, TakesRequiredAndOptionalLinesUpToTheLast) {
    const LanguageTexts texts = readLanguageTexts(numberedLines(300));
    ASSERT_TRUE(texts.complete());
    EXPECT_EQ(texts.line(1), "text 1");
    EXPECT_EQ(texts.line(236), "text 236");
    EXPECT_EQ(texts.line(237), "text 237");
    EXPECT_EQ(texts.line(LanguageTexts::kLastLine), "text 260");
    EXPECT_EQ(texts.line(LanguageTexts::kLastLine + 1), "");
    EXPECT_TRUE(readLanguageTexts(numberedLines(236)).complete());
    EXPECT_EQ(texts.errorDescription(0), "text 225");
    EXPECT_EQ(texts.errorDescription(11), "text 236");
    EXPECT_EQ(texts.errorDescription(12), "");
    // Numbers outside 0 to 11 give an empty text, not a neighbouring line.
    EXPECT_EQ(texts.errorDescription(-1), "");
}

TEST(LanguageFile, ShortOrGappedFilesAreIncomplete) {
    EXPECT_FALSE(readLanguageTexts(numberedLines(235)).complete());
    auto gapped = numberedLines(300);
    gapped[99].clear(); // line 100
    const LanguageTexts texts = readLanguageTexts(gapped);
    EXPECT_FALSE(texts.complete());
    EXPECT_EQ(texts.texts.size(), 99u);
    EXPECT_EQ(texts.errorDescription(2), "");
}

} // namespace
} // namespace kx
