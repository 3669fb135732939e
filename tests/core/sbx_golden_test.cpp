// Every fixtures/sbx/NAME.MODEL.sbx.hex holds, one record a line, the image
// the program NAME.bas must give with the command table shipped for MODEL;
// decoding that image must give NAME.bas back. Adding a case is adding files.

#include "basic/command_table.h"
#include "basic/model_profile.h"
#include "basic/sbx_image.h"
#include "test_support.h"
#include "text/lines.h"

#include <algorithm>
#include <array>

namespace kx {
namespace {

constexpr std::string_view kHexSuffix = ".sbx.hex";

std::vector<std::string> imageNames() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(test::fixturePath("sbx"))) {
        const std::string file = entry.path().filename().string();
        if (file.ends_with(kHexSuffix)) {
            names.push_back(file.substr(0, file.size() - kHexSuffix.size()));
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

class SbxGolden : public ::testing::TestWithParam<std::string> {};

TEST_P(SbxGolden, EncodesAndDecodesTheShippedTables) {
    const std::string& name = GetParam(); // "demo.1360"
    const std::size_t dot = name.rfind('.');
    ASSERT_NE(dot, std::string::npos) << "name the model: NAME.MODEL.sbx.hex";
    const ModelProfile* model = findModel(name.substr(dot + 1));
    ASSERT_NE(model, nullptr) << name.substr(dot + 1) << " is no model";
    const CommandTables tables = test::shippedTables(*model);
    ASSERT_TRUE(tables.loaded());

    const auto dir = test::fixturePath("sbx");
    const std::string text = test::readFixture(dir / (name.substr(0, dot) + ".bas"));
    const std::string hex = test::readFixture(dir / (name + std::string(kHexSuffix)));

    // The expected records are written by hand: their length bytes must
    // agree with themselves before they can judge the encoder.
    const std::vector<std::string> hexLines = splitLines(hex);
    ASSERT_GE(hexLines.size(), 2u);
    for (std::size_t i = 1; i + 1 < hexLines.size(); ++i) {
        const std::vector<std::uint8_t> record = test::parseHexBytes(hexLines[i]);
        ASSERT_GE(record.size(), 4u) << "line " << i + 1;
        EXPECT_EQ(record[2], record.size() - 3) << "length byte of hex line " << i + 1;
        EXPECT_EQ(record.back(), 0x0D) << "hex line " << i + 1;
    }
    const std::vector<std::uint8_t> expected = test::parseHexBytes(hex);

    const BasicImage image = writeBasicImage(*model, tables, splitLines(text));
    ASSERT_FALSE(image.error) << "line " << image.error->lineIndex;
    EXPECT_EQ(std::vector<std::uint8_t>(image.bytes.begin(), image.bytes.end()), expected);

    const std::span<const std::uint8_t> file(expected);
    const std::optional<ImageHeader> header = readImageHeader(file);
    ASSERT_TRUE(header);
    EXPECT_EQ(header->model(), model);
    EXPECT_EQ(decodeImage(*header, true, *model, tables, file.subspan(kImageHeaderSize)), text);
}

// How listings are written: keywords against colons, parentheses and
// quotes. With every shipped table they must give the bytes the same line
// gives with blanks around its keywords, with no keyword left as letters.
TEST(SbxShippedTables, KeywordsTouchingPunctuation) {
    struct Case {
        std::string_view touching;
        std::string_view spaced;
    };
    const std::array cases = {
        Case{"10 A=1:GOTO 20", "10 A=1: GOTO 20"},
        Case{"10 A=INT(B)+LEN(A$)", "10 A= INT (B)+ LEN (A$)"},
        Case{"20 IF A$=\"\"THEN 30", "20 IF A$=\"\" THEN 30"},
        Case{"30 PRINT\"N=\";N:END", "30 PRINT \"N=\";N: END"},
    };
    for (const ModelProfile& model : modelProfiles()) {
        const CommandTables tables = test::shippedTables(model);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(model.id) + ": " + std::string(c.touching));
            const LineRecord touching = gensbx(model, tables, c.touching);
            EXPECT_EQ(touching.bytes, gensbx(model, tables, c.spaced).bytes);
            for (const std::string_view word : {"GOTO", "INT", "LEN", "THEN", "PRINT", "END"}) {
                EXPECT_EQ(touching.bytes.find(word), std::string::npos) << word;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, SbxGolden, ::testing::ValuesIn(imageNames()),
                         [](const auto& info) {
                             std::string name = info.param;
                             std::replace(name.begin(), name.end(), '.', '_');
                             return name;
                         });

} // namespace
} // namespace kx
