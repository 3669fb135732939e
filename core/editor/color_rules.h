#pragma once

// Colour rules of the source editor and how one rule finds its coloured
// ranges in a stretch of text. Positions count from 0 over the whole text,
// each line break counting as the two characters CR LF.

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace kx {

// $00BBGGRR. A value with the high bit set names a system colour.
using TColor = std::uint32_t;

inline constexpr TColor clWindow = 0x80000005;     // background of text windows
inline constexpr TColor clWindowText = 0x80000008; // text of text windows
inline constexpr TColor kColorWhite = 0xFFFFFF;

// Plain colours only: $00BBGGRR <-> $RRGGBB.
constexpr std::uint32_t colorToRgb(TColor color) {
    return ((color & 0xFF) << 16) | (color & 0xFF00) | ((color >> 16) & 0xFF);
}
constexpr TColor rgbToColor(std::uint32_t rgb) {
    return colorToRgb(rgb);
}

// "  navy ", "#FF0000", "$0000FF"; anything else that does not convert gives
// white.
TColor ParseColorText(std::string_view text);

enum TKeyDrawingType : std::uint8_t {
    dtKeyShow = 0,      // keyword list
    dtEventDraw = 1,    // ranges from the owner's OnDraw handler
    dtBeginEnd = 2,     // begin/end marker pairs
    dtBeginLineEnd = 3, // marker to the end of its line
};

// Marks a free descriptor (StartPos) or a range without an end (EndPos).
inline constexpr std::int32_t kNoPos = 2147483647;

// One coloured range; EndPos is inclusive.
struct TKeyDescr {
    std::int32_t StartPos = kNoPos;
    std::int32_t EndPos = kNoPos;
    TColor Color = 0;
    std::uint8_t Priority = 0;
    std::uint8_t IsKey = 0; // 1: a keyword, drawn through the owner's OnDrawKey

    bool operator==(const TKeyDescr&) const = default;
};

inline constexpr std::size_t kMaxRuleColors = 41;
inline constexpr std::size_t kMaxMarkers = 40;
inline constexpr std::size_t kMaxMarkerLength = 6;
inline constexpr std::size_t kMaxKeywordLength = 31;

struct KeywordEntry {
    std::string text;           // upper-cased unless the rule matches case
    std::uint8_t colorCode = 0; // 1 to 41, a slot of RuleTables::colors
    bool operator==(const KeywordEntry&) const = default;
};

struct MarkerEntry {
    std::string begin; // empty: the entry ends the table for matching
    std::string end;   // empty for line-end markers
    TColor color = 0;
    bool operator==(const MarkerEntry&) const = default;
};

// What PrepareRule derives from a rule's lists.
struct RuleTables {
    std::vector<KeywordEntry> keywords; // list order
    std::vector<TColor> colors;         // at most 41 distinct colours
    std::vector<MarkerEntry> markers;   // at most 40; may hold empty entries

    // The keyword lookup. A keyword whose occurrences can never hide a
    // counted one sits in the hash table and is found by looking up the
    // words of the text; the rare rest (a keyword that overlaps itself, such
    // as "A A") keeps the left-to-right search, which decides which of its
    // overlapping occurrences is seen.
    struct Hit {
        std::int32_t order = 0; // list position; a repeated keyword keeps its last
        TColor color = 0;
    };
    struct StringHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const {
            return std::hash<std::string_view>{}(s);
        }
    };
    std::unordered_map<std::string, Hit, StringHash, std::equal_to<>> lookup;
    // Bit L-1 is set when a hashed keyword of length L starts with the byte.
    std::array<std::uint32_t, 256> lengthsByFirst{};
    std::vector<std::pair<std::string, Hit>> walked;
};

// A keyword's place in a scanned text: [begin, end).
struct TextSpan {
    std::size_t begin = 0;
    std::size_t end = 0;
    bool operator==(const TextSpan&) const = default;
};

// Reads a stretch of whole lines (joined by line breaks) as a language's own
// reader does and appends where its keywords stand, in text order. A rule
// with a finder colours what the reader calls a keyword rather than what its
// keyword list matches: BASIC lines are tokenized by rules (any letter case,
// keywords glued to digits, nothing after REM) that no word list can follow.
using TKeywordFinder = std::function<void(std::string_view text, std::vector<TextSpan>& keywords)>;

class TColorRule {
public:
    std::uint8_t ZOrder = 0;                // priority of this rule's ranges
    std::string IntChar;                    // held with the rule only
    std::vector<std::string> Keywords;      // "keyword" or "keyword;colour"
    std::vector<std::string> KeyBegEndLst;  // "begin;end" or "begin;end;colour"
    std::vector<std::string> KeyLineEndLst; // "marker" or "marker;colour"
    std::int32_t KeyMaxHeight = 1;          // lines a construct may span
    TKeyDrawingType KeyDrawingType = dtBeginEnd;
    bool KeyCase = false; // keywords match with exact case
    bool Enabled = true;
    bool PartWord = false; // keywords match inside words too
    TColor DefKeyColor = 255;
    TColor KeySelColor = 65535; // held with the rule only
    TColor KeyBrushColor = clWindow;
    // dtKeyShow only: when set, the keywords are where the finder puts them,
    // drawn in DefKeyColor; the keyword list, KeyCase and PartWord are then
    // not used for matching.
    TKeywordFinder KeywordFinder;

    // Copies everything but IntChar and KeySelColor; the tables follow.
    void Assign(const TColorRule& source);

    // Builds the lookup tables from the lists. The lists are plain members
    // the host may edit at any time; IsPrepared() tells whether the tables
    // still follow them (and the settings the tables depend on).
    void PrepareRule();
    bool IsPrepared() const;
    const RuleTables& Tables() const { return tables_; }

private:
    struct Inputs {
        std::vector<std::string> keywords;
        std::vector<std::string> begEnd;
        std::vector<std::string> lineEnd;
        TKeyDrawingType kind = dtBeginEnd;
        bool keyCase = false;
        bool partWord = false;
        TColor defColor = 0;
        bool operator==(const Inputs&) const = default;
    };
    RuleTables tables_;
    Inputs preparedFrom_;
    bool prepared_ = false;
};

// The ordered rule collection; the order decides ties of equal priority.
struct TDrawRules {
    std::vector<TColorRule> Items;

    TColorRule& Add() { return Items.emplace_back(); }
    int Count() const { return static_cast<int>(Items.size()); }
    // Prepares every rule, enabled or not, whose tables no longer follow it.
    void PrepareRules();
};

// The stretch of text a rule scans: text[0] is the character at index `base`
// of the whole text, and the stretch ends at the range end.
struct ScanText {
    std::string_view text;
    std::int32_t base = 0;
};

// The owner's OnDraw handler for dtEventDraw rules: fills at most
// items.size() descriptors with positions relative to fromPos and returns how
// many it filled. An item Priority of 0 stands for the rule's ZOrder.
using TDrawEvent = std::function<int(const TColorRule& sender, std::string_view fromPos,
                                     std::span<TKeyDescr> items)>;
struct EventDrawSource {
    TDrawEvent OnDraw;
    int ColorLimMax = 0;
};

// Appends the rule's descriptors for the scanned text to `out`, preparing
// the rule first when its lists changed.
void MatchRule(TColorRule& rule, ScanText scan, std::vector<TKeyDescr>& out,
               const EventDrawSource& events = {});
// The same on the whole text, from scanStart up to (not including) rangeEnd.
void MatchRule(TColorRule& rule, std::string_view text, std::int32_t scanStart,
               std::int32_t rangeEnd, std::vector<TKeyDescr>& out,
               const EventDrawSource& events = {});
// For callers that prepared the rule themselves.
void MatchPreparedRule(const TColorRule& rule, ScanText scan, std::vector<TKeyDescr>& out,
                       const EventDrawSource& events);

// The main window's editor: six rules addressed by these indexes.
enum MainEditorRule : int {
    kRuleMnemonics = 0,  // "LP", "CAL" and the mnemonic list, black
    kRuleComments = 1,   // ";", "#", "'" to the end of the line, green
    kRuleEvent = 2,      // event ranges; the main window has no handler
    kRuleDirectives = 3, // EQU, ORG, ... blue
    kRuleBasic = 4,      // BASIC command names of the current model, black
    kRuleStrings = 5,    // "..." red, in both modes
};

enum class EditingMode { Assembler, Basic };

// The six rules with the given run-time keyword lists, switched for `mode`.
TDrawRules MainEditorRules(std::span<const std::string> mnemonics,
                           std::span<const std::string> basicCommands,
                           EditingMode mode = EditingMode::Assembler);
// Assembler mode enables rules 0, 1 and 3 and disables rule 4; BASIC mode the
// other way round. Rules 2 and 5 are left as they are: on in both modes.
void ApplyEditingMode(TDrawRules& rules, EditingMode mode);

} // namespace kx
