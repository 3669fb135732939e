/*
 * Feeds ParityMarkReader streams in which FF works as an escape: FF FF comes out as one FF, FF 00
 * x as x plus one counted error, and FF before another byte passes unchanged. Each case joins the
 * bytes and errors of its reads.
 */
#include "transfer/parity_marks.h"

#include <array>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace kx {
namespace {

using namespace std::string_literals;

TEST(ParityMarks, TakesTheMarksOutAndCountsTheErrors) {
    struct Case {
        const char* name;
        std::vector<std::string> reads; // the marked bytes, as the reads gave them
        std::string expected;
        int errors;
    };
    // Literals are split after FF where a hex digit follows, since the escape would swallow it.
    const std::array cases = {
        Case{"plain bytes pass", {"10 END\r"}, "10 END\r", 0},
        Case{"a doubled FF is one FF",
             {"A\xFF\xFF"
              "B"},
             "A\xFF"
             "B",
             0},
        Case{"a marked byte is kept and counted", {"A\xFF\x00X"s + "B"}, "AXB", 1},
        Case{"a marked zero (break) is a zero", {"\xFF\x00\x00"s}, "\x00"s, 1},
        Case{"a mark cut between reads", {"A\xFF", "\x00"s, "XB"}, "AXB", 1},
        Case{"a doubled FF cut between reads", {"\xFF", "\xFF"}, "\xFF", 0},
        Case{"two errors in a row",
             {"\xFF\x00"
              "a\xFF\x00"
              "b"s},
             "ab",
             2},
        Case{"an FF before another byte stays",
             {"\xFF"
              "A"},
             "\xFF"
             "A",
             0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One reader serves all reads of a case, because a mark may begin in one read and end in
        // the next.
        ParityMarkReader reader;
        std::string bytes;
        int errors = 0;
        for (const std::string& read : c.reads) {
            const ParityMarkReader::Result result = reader.read(read);
            bytes += result.bytes;
            errors += result.errors;
        }
        EXPECT_EQ(bytes, c.expected);
        EXPECT_EQ(errors, c.errors);
    }
}

} // namespace
} // namespace kx
