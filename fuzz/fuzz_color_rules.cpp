// Reads arbitrary bytes as colour-rule lists (keywords with colours,
// begin/end markers, line-end markers) and as the text the editor colours,
// and runs the colour pass over it with a fuzzed window, selection, hot spot
// and event handler. The runs must lie inside the painted lines, in text
// order without overlap; a pass over a window with line positions and one
// without must agree, and so must a second pass and a pass with freshly
// prepared rules. The keyword lookup must colour what a plain search for
// each keyword in list order colours.

#include "editor/color_pass.h"
#include "editor/color_rules.h"
#include "editor/color_text.h"
#include "text/lines.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace {

void check(bool condition) {
    if (!condition) {
        __builtin_trap();
    }
}

// Enough for many lines and every kind of construct; a pass reads only the
// lines it paints, so the search gains nothing from more.
constexpr std::size_t kMaxInput = std::size_t{1} << 14;

// The settings at the head of the input, read as plain bytes.
struct Knobs {
    std::uint8_t flags = 0;
    std::uint8_t kind = 0;
    std::int8_t maxHeight = 1;
    std::uint8_t firstLine = 0;
    std::uint8_t lineCount = 0;
    std::int8_t visible = -1;
    std::int16_t selStart = 0;
    std::int16_t selLength = 0;
    char hotBegin = 30;
    char hotEnd = 31;
    std::uint8_t events = 0;
    std::array<std::int32_t, 4> eventPositions{};
};

Knobs readKnobs(std::string_view& input) {
    Knobs k;
    constexpr std::size_t kSize = 14 + sizeof(k.eventPositions);
    if (input.size() < kSize) {
        input = {};
        return k;
    }
    const char* p = input.data();
    k.flags = static_cast<std::uint8_t>(p[0]);
    k.kind = static_cast<std::uint8_t>(p[1]);
    k.maxHeight = static_cast<std::int8_t>(p[2]);
    k.firstLine = static_cast<std::uint8_t>(p[3]);
    k.lineCount = static_cast<std::uint8_t>(p[4]);
    k.visible = static_cast<std::int8_t>(p[5]);
    std::memcpy(&k.selStart, p + 6, 2);
    std::memcpy(&k.selLength, p + 8, 2);
    k.hotBegin = p[10];
    k.hotEnd = p[11];
    k.events = static_cast<std::uint8_t>(p[12]);
    std::memcpy(k.eventPositions.data(), p + 14, sizeof(k.eventPositions));
    input.remove_prefix(kSize);
    return k;
}

// The next part of the input up to a NUL, as lines.
std::vector<std::string> nextList(std::string_view& input) {
    const std::size_t end = input.find('\0');
    const std::string_view part = input.substr(0, end);
    input = end == std::string_view::npos ? std::string_view{} : input.substr(end + 1);
    return kx::splitLines(part);
}

kx::TDrawRules makeRules(const Knobs& k, const std::vector<std::string>& keywords,
                         const std::vector<std::string>& begEnd,
                         const std::vector<std::string>& lineEnd) {
    const auto mode = (k.flags & 1) != 0 ? kx::EditingMode::Basic : kx::EditingMode::Assembler;
    kx::TDrawRules rules = kx::MainEditorRules(keywords, keywords, mode);
    rules.Items.front().KeyMaxHeight = k.maxHeight;
    kx::TColorRule& rule = rules.Add();
    rule.KeyDrawingType = static_cast<kx::TKeyDrawingType>(k.kind % 4);
    rule.ZOrder = static_cast<std::uint8_t>(k.kind >> 2);
    rule.Keywords = keywords;
    rule.KeyBegEndLst = begEnd;
    rule.KeyLineEndLst = lineEnd;
    rule.KeyCase = (k.flags & 2) != 0;
    rule.PartWord = (k.flags & 4) != 0;
    rule.DefKeyColor = (k.flags & 8) != 0 ? kx::clWindowText : 0x123456;
    return rules;
}

kx::ColorPassInput makeInput(const Knobs& k, const kx::DocumentLines& document) {
    kx::ColorPassInput input;
    const int lines = document.lineCount();
    input.firstLine = lines > 0 ? k.firstLine % lines : 0;
    input.text = document.all();
    input.lineCount = k.lineCount;
    input.visibleLineCount = k.visible;
    input.selStart = k.selStart;
    input.selLength = k.selLength;
    input.redrawAlways = (k.flags & 16) != 0;
    input.wantTabs = (k.flags & 32) != 0;
    input.hotSpot.Active = (k.flags & 64) != 0;
    input.hotSpot.BeginChar = k.hotBegin;
    input.hotSpot.EndChar = k.hotEnd;
    input.fontColor = (k.flags & 128) != 0 ? kx::clWindowText : 0x000000;
    input.events.ColorLimMax = k.events % 6;
    const std::array<std::int32_t, 4> positions = k.eventPositions;
    const int reported = static_cast<int>(k.events >> 3) - 4;
    input.events.OnDraw = [positions, reported](const kx::TColorRule&, std::string_view,
                                                std::span<kx::TKeyDescr> items) {
        for (std::size_t i = 0; i < items.size(); ++i) {
            items[i].StartPos = positions[i % 4];
            items[i].EndPos = positions[(i + 1) % 4];
            items[i].Priority = static_cast<std::uint8_t>(i);
        }
        return reported;
    };
    return input;
}

void checkRuns(const std::vector<kx::ColorRun>& runs, std::int32_t textEnd) {
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const kx::ColorRun& run = runs[i];
        check(run.start >= 0 && run.start <= run.end && run.end < textEnd);
        check(i == 0 || runs[i - 1].end < run.start);
        check(run.rgb <= 0xFFFFFF);
    }
}

// The colour each character ends up with when the descriptors are painted in
// the order given, later ones over earlier ones; 0xFFFFFFFF where none is.
std::vector<kx::TColor> paint(const std::vector<kx::TKeyDescr>& found, std::size_t size) {
    std::vector<kx::TColor> cells(size, 0xFFFFFFFF);
    for (const kx::TKeyDescr& d : found) {
        for (std::int64_t pos = d.StartPos; pos <= d.EndPos && pos < std::int64_t(size); ++pos) {
            cells[static_cast<std::size_t>(pos)] = d.Color;
        }
    }
    return cells;
}

// Keywords found the plain way: each listed keyword in list order, its
// occurrences left to right, each search going on behind the last one.
std::vector<kx::TKeyDescr> plainKeywordSearch(const kx::TColorRule& rule, std::string text) {
    using kx::color_text::isWordLetter;
    if (!rule.KeyCase) {
        kx::color_text::upperAsciiInPlace(text);
    }
    const kx::RuleTables& tables = rule.Tables();
    std::vector<kx::TKeyDescr> found;
    for (const kx::KeywordEntry& entry : tables.keywords) {
        const std::string& word = entry.text;
        for (std::size_t at = text.find(word); at != std::string::npos;
             at = text.find(word, at + word.size())) {
            const std::size_t end = at + word.size();
            const bool free = (at == 0 || !isWordLetter(text[at - 1])) &&
                              (end >= text.size() || !isWordLetter(text[end]));
            if (rule.PartWord || free) {
                found.push_back({static_cast<std::int32_t>(at), static_cast<std::int32_t>(end - 1),
                                 tables.colors[entry.colorCode - 1u], rule.ZOrder, 1});
            }
        }
    }
    return found;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > kMaxInput) {
        return 0;
    }
    std::string_view input(reinterpret_cast<const char*>(data), size);
    const Knobs knobs = readKnobs(input);
    const std::vector<std::string> keywords = nextList(input);
    const std::vector<std::string> begEnd = nextList(input);
    const std::vector<std::string> lineEnd = nextList(input);
    const std::string_view text = input;

    // Every colour text of the lists reads as a plain colour.
    for (const std::vector<std::string>* list : {&keywords, &begEnd, &lineEnd}) {
        for (const std::string& line : *list) {
            check(kx::ParseColorText(line) <= 0xFFFFFF);
        }
    }

    const kx::DocumentLines document(text);
    const std::int32_t textEnd =
        document.lineCount() == 0 ? 0 : document.lineStart(document.lineCount());
    kx::TDrawRules rules = makeRules(knobs, keywords, begEnd, lineEnd);
    kx::ColorPassInput input1 = makeInput(knobs, document);
    const std::vector<kx::ColorRun> runs = kx::ColorPass(rules, input1);
    checkRuns(runs, textEnd);

    // Again, with the prepared tables kept.
    check(kx::ColorPass(rules, input1) == runs);

    // Freshly prepared rules, and a window that adds up line lengths itself.
    kx::TDrawRules fresh = makeRules(knobs, keywords, begEnd, lineEnd);
    kx::ColorPassInput input2 = input1;
    input2.text.starts = {};
    check(kx::ColorPass(fresh, input2) == runs);

    // One rule matched on its own over the whole text stays inside it.
    std::vector<kx::TKeyDescr> found;
    const std::string joined = [&] {
        std::string all;
        for (int line = 0; line < document.lineCount(); ++line) {
            all += document.window(line, 1).lines.front();
            all += "\r\n";
        }
        return all;
    }();
    kx::TColorRule& own = rules.Items.back();
    kx::MatchRule(own, joined, 0, static_cast<std::int32_t>(joined.size()), found);
    for (const kx::TKeyDescr& d : found) {
        check(d.StartPos >= 0 && d.StartPos <= d.EndPos);
        check(d.EndPos == kx::kNoPos || d.EndPos < static_cast<std::int32_t>(joined.size()));
    }

    // The keyword lookup colours exactly what the plain search colours.
    kx::TColorRule keywordRule;
    keywordRule.KeyDrawingType = kx::dtKeyShow;
    keywordRule.Keywords = keywords;
    keywordRule.KeyCase = own.KeyCase;
    keywordRule.PartWord = own.PartWord;
    found.clear();
    kx::MatchRule(keywordRule, text, 0, static_cast<std::int32_t>(text.size()), found);
    check(paint(found, text.size()) ==
          paint(plainKeywordSearch(keywordRule, std::string(text)), text.size()));
    return 0;
}
