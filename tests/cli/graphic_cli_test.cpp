// kestrelix-cli graphic and picture: the graphics designer's bytes and the
// picture converter's band lines, as scripts get them.

#include "cli_runner.h"

#include <array>
#include <gtest/gtest.h>
#include <string>

namespace {

using kxtest::CliRun;
using kxtest::runCli;

// Checks the bytes that graphic and picture print or write against values worked out here with
// separate code. A graphic is 64 bytes: graphicFile and hexOf build the same sequence as a file
// and as hexadecimal text, so each form can be the input and the other the expected output. For
// picture, blackAt gives the colour of each pixel and the test packs those pixels into bytes
// itself. The failure tests tell unusable content, exit code 1, from wrong usage or a missing
// file, exit code 2.
class GraphicCli : public kxtest::CliTest {};

std::string graphicFile(int first, int step) {
    std::string text;
    for (int i = 0; i < 64; ++i) {
        // The remainder keeps each value within a byte: with first 5 and step 7 the last line is 5
        // + 63 * 7 = 446, and 446 - 256 = 190. hexOf must use the same formula, or the two forms
        // no longer describe the same graphic.
        text += std::to_string((first + i * step) % 256) + "\r\n";
    }
    return text;
}

std::string hexOf(int first, int step) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    for (int i = 0; i < 64; ++i) {
        const int v = (first + i * step) % 256;
        // High digit first: 190 gives 11 and 14, so BE. The arguments must not be negative,
        // because a negative remainder would index outside kDigits.
        text += kDigits[v >> 4];
        text += kDigits[v & 15];
    }
    return text;
}

TEST_F(GraphicCli, PrintsTheDesignerTextOfAFile) {
    const std::string name = file("sprite.txt", graphicFile(5, 7));
    const CliRun hex = runCli({"graphic", name});
    EXPECT_EQ(hex.exitCode, 0) << hex.err;
    EXPECT_EQ(hex.out, hexOf(5, 7) + "\r\n");

    const CliRun dec = runCli({"graphic", "--decimal", name});
    EXPECT_EQ(dec.exitCode, 0) << dec.err;
    std::string expected;
    for (int i = 0; i < 64; ++i) {
        // The comma goes before each value but the first, so the expected line has none at its
        // end, unlike the decimal lines of picture.
        expected += (i > 0 ? "," : "") + std::to_string((5 + i * 7) % 256);
    }
    EXPECT_EQ(dec.out, expected + "\r\n");
}

TEST_F(GraphicCli, TypedTextBecomesAGraphicsFileAndComesBack) {
    struct Case {
        const char* name;
        std::string text;
        bool decimal;
        std::string file; // the graphics file expected
    };
    // Typed text shorter than 64 bytes is filled up with zeros, so the short cases expect one
    // value and these 63 lines.
    std::string zeros63;
    for (int i = 0; i < 63; ++i) {
        zeros63 += "0\r\n";
    }
    // Decimal values keep their low eight bits: 300 becomes 44 and -1 becomes 255. Hexadecimal
    // text is read in pairs, so the single digit F makes no byte and the file holds only zeros.
    const std::array<Case, 5> cases{{
        {"hex copied from the designer", hexOf(3, 11), false, graphicFile(3, 11)},
        {"lower-case hex", "ff", false, "255\r\n" + zeros63},
        {"decimal with low bits", "300", true, "44\r\n" + zeros63},
        {"decimal -1", "-1", true, "255\r\n" + zeros63},
        {"one digit leaves the drawing empty", "F", false, "0\r\n" + zeros63},
    }};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases write to the same file, so a run must replace what the case before it left
        // there.
        const std::string out = path("out.txt");
        std::vector<std::string> args{"graphic", "--text", c.text, "-o", out};
        if (c.decimal) {
            args.push_back("--decimal");
        }
        const CliRun run = runCli(args);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(slurp(out), c.file);
    }
    // The bytes drawn and copied from the designer come back from the file.
    const std::string out = path("sprite.txt");
    ASSERT_EQ(runCli({"graphic", "--text", hexOf(3, 11), "-o", out}).exitCode, 0);
    EXPECT_EQ(runCli({"graphic", out}).out, hexOf(3, 11) + "\r\n");
}

TEST_F(GraphicCli, ABadFileNamesTheLineAndWritesNothing) {
    std::string badLine = graphicFile(0, 1);
    badLine.replace(badLine.find("\r\n12\r\n") + 2, 2, "x2");
    struct Case {
        const char* name;
        std::string content;
        std::string says;
    };
    const std::array<Case, 3> cases{{
        {"short", "1\r\n2\r\n", "line 3"},
        {"no integer", badLine, "line 13: \"x2\""},
        {"empty", "", "line 1"},
    }};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CliRun run = runCli({"graphic", file("bad.txt", c.content)});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.out, "");
        EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
    }
}

TEST_F(GraphicCli, WrongUsageExits2) {
    const std::string name = file("g.txt", graphicFile(0, 1));
    // The fourth case gives -o with a graphics file but without --text, which is wrong usage, so
    // x.txt must not be created.
    const std::array<std::vector<std::string>, 5> runs{{
        {"graphic"},
        {"graphic", name, name},
        {"graphic", "--text", "FF", name},
        {"graphic", name, "-o", path("x.txt")},
        {"picture"},
    }};
    for (const auto& args : runs) {
        SCOPED_TRACE(testing::PrintToString(args));
        const CliRun run = runCli(args);
        EXPECT_EQ(run.exitCode, 2);
        // The first argument picks the expected usage text, so each command has to show its own.
        EXPECT_NE(run.err.find("usage: kestrelix-cli " + args[0]), std::string::npos) << run.err;
    }
    EXPECT_FALSE(std::filesystem::exists(path("x.txt")));
    const CliRun missing = runCli({"graphic", path("none.txt")});
    EXPECT_EQ(missing.exitCode, 2);
    EXPECT_NE(missing.err.find("none.txt"), std::string::npos);
}

// The pattern of the fixture pictures (tests/core/fixtures/png/make_pictures.py).
bool blackAt(int x, int y) {
    // This must agree with the pixels stored in the fixture pictures. For example, x 1 and y 5
    // give 7 + 15 = 22, a multiple of 11, so that pixel is black. In each row one pixel in eleven
    // is black.
    return (x * 7 + y * 3) % 11 == 0;
}

std::string picturePath(const char* name) {
    return std::string(KX_DATA_DIR) + "/../tests/core/fixtures/png/" + name;
}

TEST_F(GraphicCli, PictureGivesTheFourBandLines) {
    // The three pictures must give identical output, since the expected text depends only on
    // blackAt and not on how a picture is stored.
    for (const char* name : {"rgb8_dynamic.png", "palette4_fixed.png", "grey1_dynamic.png"}) {
        SCOPED_TRACE(name);
        std::string hex;
        std::string dec;
        static constexpr char kDigits[] = "0123456789ABCDEF";
        for (int band = 0; band < 4; ++band) {
            for (int x = 0; x < 150; ++x) {
                int v = 0;
                for (int k = 0; k < 8; ++k) {
                    // A byte covers eight rows of one column, with the top row in the lowest bit.
                    // In band 0, column 0 is black only at row 0 and gives 01; column 1 is black
                    // only at row 5 and gives 20 in hexadecimal, 32 in decimal.
                    v |= blackAt(x, band * 8 + k) ? 1 << k : 0;
                }
                hex += kDigits[v >> 4];
                hex += kDigits[v & 15];
                dec += std::to_string(v) + ",";
            }
            hex += "\r\n";
            dec += "\r\n";
        }
        const CliRun h = runCli({"picture", picturePath(name)});
        EXPECT_EQ(h.exitCode, 0) << h.err;
        EXPECT_EQ(h.out, hex);
        const CliRun d = runCli({"picture", "--decimal", picturePath(name)});
        EXPECT_EQ(d.exitCode, 0) << d.err;
        EXPECT_EQ(d.out, dec);
    }
}

TEST_F(GraphicCli, PictureRefusesWhatItCannotRead) {
    struct Case {
        const char* name;
        std::string content;
        std::string says;
    };
    std::string png = slurp(picturePath("rgb8_dynamic.png"));
    // The first 100 bytes still begin with the PNG signature, so the message must be about the
    // early end and not say that the file is no PNG.
    const std::array<Case, 3> cases{{
        {"no PNG", "BM not a png", "no PNG"},
        {"cut short", png.substr(0, 100), "ends"},
        {"empty", "", "no PNG"},
    }};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CliRun run = runCli({"picture", file("p.png", c.content)});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.out, "");
        EXPECT_NE(run.err.find("p.png"), std::string::npos) << run.err;
        EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
    }
}

} // namespace
