/*
 * Checks how line ends are converted on the way to and from the pocket computer, as chosen by the
 * letter in crtyp. Sending turns either line-end byte into the full line end of the type.
 * Receiving also sees CR LF pairs, so there one byte of a pair yields the line end and the other
 * is dropped. Bytes that are no line ends pass unchanged both ways.
 */
#include "transfer/line_end.h"

#include <array>
#include <gtest/gtest.h>
#include <string>
#include <string_view>

namespace kx {
namespace {

// Sends a text byte by byte. The cast keeps bytes from 80 up positive where char is signed.
std::string sendAll(std::string_view bytes, std::string_view crtyp) {
    std::string out;
    for (const char c : bytes) {
        out += sendbyte(static_cast<std::uint8_t>(c), crtyp);
    }
    return out;
}

TEST(TransferSendbyte, ConvertsLineEndBytes) {
    struct Case {
        std::uint8_t byte;
        std::string_view crtyp;
        std::string_view written;
    };
    const std::array cases = {
        Case{13, "C", "\r"},     Case{10, "C", "\r"},   Case{13, "L", "\n"},
        Case{10, "L", "\n"},     Case{13, "F", "\r\n"}, Case{10, "F", "\r\n"},
        Case{13, "I", "\r"},     Case{10, "I", "\n"},   Case{'A', "C", "A"},
        Case{'A', "F", "A"},     Case{'A', "I", "A"},   Case{0x1A, "L", "\x1A"},
        Case{0xFF, "C", "\xFF"},
    };
    for (const auto& c : cases) {
        // The cast to int prints the number; a uint8_t would be printed as a character.
        SCOPED_TRACE(testing::Message() << int(c.byte) << " under " << c.crtyp);
        EXPECT_EQ(sendbyte(c.byte, c.crtyp), c.written);
    }
}

TEST(TransferSendbyte, ZeroByteIsKept) {
    // The one-byte string is built explicitly, since the literal "\0" would compare as an empty
    // text.
    EXPECT_EQ(sendbyte(0, "C"), std::string(1, '\0'));
}

TEST(TransferSendbyte, LineEndOfEachCrtyp) {
    EXPECT_EQ(lineEndBytes("C"), "\r");
    EXPECT_EQ(lineEndBytes("L"), "\n");
    EXPECT_EQ(lineEndBytes("F"), "\r\n");
    EXPECT_EQ(lineEndBytes("I"), "");
    EXPECT_EQ(sendAll("A\nB\rC", "F"), "A\r\nB\r\nC");
}

TEST(TransferReceive, TableForEveryCrtyp) {
    struct Case {
        std::string_view crtyp;
        std::string_view received;
        std::string_view stored;
    };
    // C stores a CR and drops LF; L stores an LF and drops CR, so "10 END\r" loses its line end
    // under L. F and E write CR LF for each CR and drop LF, which gives one line end for a pair in
    // either order.
    const std::array cases = {
        // The pocket computer's usual line: 10 END and a CR.
        Case{"C", "10 END\r", "10 END\r"},
        Case{"F", "10 END\r", "10 END\r\n"},
        Case{"E", "10 END\r", "10 END\r\n"},
        Case{"L", "10 END\r", "10 END"},
        Case{"I", "10 END\r", "10 END\r"},
        // Every line-end byte in both orders.
        Case{"I", "A\r\nB\n\rC", "A\r\nB\n\rC"},
        Case{"C", "A\r\nB\n\rC", "A\rB\rC"},
        Case{"L", "A\r\nB\n\rC", "A\nB\nC"},
        Case{"F", "A\r\nB\n\rC", "A\r\nB\r\nC"},
        Case{"E", "A\r\nB\n\rC", "A\r\nB\r\nC"},
        // Other bytes, the zero byte and the end code pass under every type.
        Case{"C", std::string_view("\x00\x1A\xFF", 3), std::string_view("\x00\x1A\xFF", 3)},
        Case{"L", std::string_view("\x00\x1A\xFF", 3), std::string_view("\x00\x1A\xFF", 3)},
        Case{"F", std::string_view("\x00\x1A\xFF", 3), std::string_view("\x00\x1A\xFF", 3)},
        Case{"E", std::string_view("\x00\x1A\xFF", 3), std::string_view("\x00\x1A\xFF", 3)},
        Case{"I", std::string_view("\x00\x1A\xFF", 3), std::string_view("\x00\x1A\xFF", 3)},
        // A value no dialog sets loses nothing.
        Case{"X", "A\r\nB", "A\r\nB"},
        Case{"C", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.crtyp << " " << testing::PrintToString(std::string(c.received)));
        EXPECT_EQ(receiveBytes(c.received, c.crtyp), c.stored);
        // Feeding single bytes must give the same result as the whole block, so it doesn't matter
        // where the incoming data is divided.
        std::string byByte;
        for (const char b : c.received) {
            byByte += receiveByte(static_cast<std::uint8_t>(b), c.crtyp);
        }
        EXPECT_EQ(byByte, c.stored);
    }
}

} // namespace
} // namespace kx
