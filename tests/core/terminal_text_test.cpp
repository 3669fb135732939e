/*
 * Checks how text is made fit to show in a terminal: control characters become visible escapes,
 * and long text is cut with a count of what was left out. Both tests give terminalText a string
 * and compare the whole result, once with its default limit and once with a limit passed in.
 */
#include "text/terminal_text.h"

#include <array>
#include <gtest/gtest.h>
#include <string>

namespace kx {
namespace {

TEST(TerminalText, ControlCharactersBecomeVisible) {
    struct Case {
        const char* name;
        std::string text;
        std::string shown;
    };
    const std::array<Case, 10> cases = {{
        {"plain text", "ORG 100 ; gr\u00f6\u00dfer", "ORG 100 ; gr\u00f6\u00dfer"},
        {"tab stays", "A\tB", "A\tB"},
        {"window title", "\x1b]0;pwned\x07", "\\x1b]0;pwned\\x07"},
        {"clear screen", "\x1b[2J\x1b[H", "\\x1b[2J\\x1b[H"},
        {"line breaks and NUL", std::string("A\r\nB\0C", 6), "A\\x0d\\x0aB\\x00C"},
        {"delete", "A\x7f", "A\\x7f"},
        {"C1 control in UTF-8",
         "A\xc2\x9b"
         "31m",
         "A\\u009b31m"},
        {"byte that is no UTF-8",
         "A\x9b"
         "31m\xe4",
         "A\\x9b31m\\xe4"},
        {"right-to-left override", "A\u202eB", "A\\u202eB"},
        {"cut sequence at the end", "A\xe2\x82", "A\\xe2\\x82"},
    }};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(terminalText(c.text), c.shown);
    }
}

TEST(TerminalText, LongTextIsCutWithAMark) {
    const std::string line(1000, 'A');
    const std::string shown = terminalText(line);
    // The limit is 300 characters: 1000 less the 700 reported.
    EXPECT_EQ(shown, std::string(kEchoedLineLimit, 'A') + " [... 700 more characters]");
    // Characters, not bytes, count: a cut never splits a character.
    const std::string umlauts = terminalText(std::string(20, 'x') + "\u00e4\u00e4\u00e4", 21);
    EXPECT_EQ(umlauts, std::string(20, 'x') + "\u00e4 [... 2 more characters]");
    // Text exactly as long as the limit gets no mark.
    EXPECT_EQ(terminalText(line, line.size()), line);
}

} // namespace
} // namespace kx
