// Every text in fixtures/colour sits beside the colours the editor draws on
// it. NAME.txt is the source; NAME.colored is one settings line followed by
// the same source with a marker wherever the drawn colour changes:
//
//   {#RRGGBB}    what follows is drawn in that colour
//   {#RRGGBB b}  ... in that colour and bold (a keyword)
//   {}           nothing is drawn: the plain text shows (also over selected
//                text and tab characters, which are never drawn over)
//   {{           a literal "{"
//
// A line break counts as one character of the text it stands in; a run that
// ends at the end of a line is closed by "{}" before the break.
//
// The settings line holds blank-separated key=value pairs for the main
// window's six rules and the pass:
//   mode=asm|basic     editing mode (default asm)
//   mnemonics=A,B,...  the loaded mnemonic list (rule 0, after LP and CAL)
//   model=ID           the BASIC rule (4) reads lines with this model's
//                      shipped command table, as the IDE does in BASIC mode
//   first=F            first painted line (default 0); lines F to the end are
//                      walked
//   visible=V          lines from F that lie wholly in the client area
//                      (default all); the next one is the partly visible line
//   select=S,L         selection start and length (positions count CR LF)
//   maxheight=K        KeyMaxHeight of the first rule (the look-back)
// Adding a case is adding two files.

#include "editor/basic_keyword_finder.h"
#include "editor/color_pass.h"
#include "test_support.h"

#include <algorithm>
#include <sstream>

namespace kx {
namespace {

struct Settings {
    EditingMode mode = EditingMode::Assembler;
    std::vector<std::string> mnemonics;
    std::string model; // empty: no BASIC command table
    int first = 0;
    int visible = -1;
    std::int32_t selStart = 0;
    std::int32_t selLength = 0;
    int maxHeight = 1;
};

std::vector<std::string> splitList(const std::string& text, char separator) {
    std::vector<std::string> items;
    std::stringstream in(text);
    for (std::string item; std::getline(in, item, separator);) {
        items.push_back(item);
    }
    return items;
}

Settings parseSettings(const std::string& line) {
    Settings settings;
    std::stringstream in(line);
    for (std::string pair; in >> pair;) {
        const std::size_t eq = pair.find('=');
        EXPECT_NE(eq, std::string::npos) << "setting without '=': " << pair;
        const std::string key = pair.substr(0, eq);
        const std::string value = pair.substr(eq + 1);
        if (key == "mode") {
            EXPECT_TRUE(value == "asm" || value == "basic") << value;
            settings.mode = value == "basic" ? EditingMode::Basic : EditingMode::Assembler;
        } else if (key == "mnemonics") {
            settings.mnemonics = splitList(value, ',');
        } else if (key == "model") {
            EXPECT_NE(findModel(value), nullptr) << value;
            settings.model = value;
        } else if (key == "first") {
            settings.first = std::stoi(value);
        } else if (key == "visible") {
            settings.visible = std::stoi(value);
        } else if (key == "select") {
            const auto parts = splitList(value, ',');
            EXPECT_EQ(parts.size(), 2u) << value;
            settings.selStart = std::stoi(parts.at(0));
            settings.selLength = std::stoi(parts.at(1));
        } else if (key == "maxheight") {
            settings.maxHeight = std::stoi(value);
        } else {
            ADD_FAILURE() << "unknown setting " << key;
        }
    }
    return settings;
}

struct Drawn {
    std::uint32_t rgb = 0;
    bool bold = false;
    bool plain = true;
    bool operator==(const Drawn&) const = default;
};

std::string marker(const Drawn& d) {
    if (d.plain) {
        return "{}";
    }
    char text[16];
    std::snprintf(text, sizeof text, "{#%06X%s}", d.rgb, d.bold ? " b" : "");
    return text;
}

// The source with a marker wherever the drawn colour changes.
std::string render(const DocumentLines& doc, const std::vector<ColorRun>& runs) {
    const int lines = doc.lineCount();
    const std::int32_t size = lines == 0 ? 0 : doc.lineStart(lines);
    std::vector<Drawn> drawn(static_cast<std::size_t>(size));
    for (const ColorRun& run : runs) {
        if (!run.drawn()) {
            continue;
        }
        for (std::int32_t p = run.start; p <= run.end && p < size; ++p) {
            drawn[static_cast<std::size_t>(p)] = Drawn{run.rgb, run.bold, false};
        }
    }
    std::string out;
    Drawn current;
    const auto at = [&](std::int32_t pos) {
        const Drawn d = drawn[static_cast<std::size_t>(pos)];
        if (!(d == current)) {
            out += marker(d);
            current = d;
        }
    };
    const LineWindow all = doc.all();
    for (int line = 0; line < lines; ++line) {
        const std::string_view text = all.lines[static_cast<std::size_t>(line)];
        const std::int32_t start = doc.lineStart(line);
        for (std::size_t i = 0; i < text.size(); ++i) {
            at(start + static_cast<std::int32_t>(i));
            out += text[i] == '{' ? std::string("{{") : std::string(1, text[i]);
        }
        at(start + static_cast<std::int32_t>(text.size()));
        out += '\n';
    }
    return out;
}

std::string withoutCarriageReturns(std::string text) {
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
    return text;
}

std::vector<std::string> caseNames() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(test::fixturePath("colour"))) {
        if (entry.path().extension() == ".txt") {
            names.push_back(entry.path().stem().string());
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

class ColorGolden : public ::testing::TestWithParam<std::string> {};

TEST_P(ColorGolden, DrawsTheExpectedColours) {
    const auto base = test::fixturePath("colour") / GetParam();
    const std::string source = test::readFixture(base.string() + ".txt");
    const std::string colored =
        withoutCarriageReturns(test::readFixture(base.string() + ".colored"));
    const std::size_t headerEnd = colored.find('\n');
    ASSERT_NE(headerEnd, std::string::npos) << "the .colored file needs a settings line";
    const Settings settings = parseSettings(colored.substr(0, headerEnd));

    const ModelProfile* model = findModel(settings.model);
    const CommandTables tables = model ? test::shippedTables(*model) : CommandTables{};
    TDrawRules rules = MainEditorRules(settings.mnemonics, basicKeywords(tables), settings.mode);
    if (model) {
        setBasicKeywordReader(rules, *model, tables);
    }
    rules.Items[kRuleMnemonics].KeyMaxHeight = settings.maxHeight;
    const DocumentLines doc(source);
    ColorPassInput input;
    input.text = doc.all();
    input.firstLine = settings.first;
    input.lineCount = doc.lineCount() - settings.first;
    input.visibleLineCount = settings.visible;
    input.selStart = settings.selStart;
    input.selLength = settings.selLength;
    const auto runs = ColorPass(rules, input);

    EXPECT_EQ(render(doc, runs), colored.substr(headerEnd + 1));
}

INSTANTIATE_TEST_SUITE_P(ColorFixtures, ColorGolden, ::testing::ValuesIn(caseNames()),
                         [](const auto& info) { return info.param; });

} // namespace
} // namespace kx
