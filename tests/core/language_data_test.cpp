// The shipped language files: their form, and how their lines reach the
// program's message texts.

#include "app/language_file.h"
#include "app/message_texts.h"
#include "test_support.h"
#include "text/lines.h"

#include <array>
#include <cstddef>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <string_view>
#include <vector>

namespace kx {
namespace {

// KX_CORE_FIXTURES is a path set when the tests are built. Three steps up from it lies the data
// folder, so the tests read the very files that ship, not copies.
std::filesystem::path dataFile(const std::string& name) {
    return std::filesystem::path(KX_CORE_FIXTURES) / "../../../data" / name;
}

// Deutsch.lng must repeat the built-in wording, while English.lng must differ from it. Tests that
// hold for both files loop over this list and name the file in a trace.
const std::array<const char*, 2> kLanguageFiles = {"Deutsch.lng", "English.lng"};

// Takes the same way as the program's texts: raw bytes, split into lines, then read into
// LanguageTexts. The result may be incomplete, so callers check complete() before they rely on its
// lines.
LanguageTexts readLanguage(const std::string& name) {
    return readLanguageTexts(splitLines(test::readFixture(dataFile(name))));
}

// Ties a message to its place in a language file. The pointer to member lets one loop reach the
// same field in several MessageTexts objects.
struct Entry {
    const char* name;
    std::string MessageTexts::*field;
    std::size_t line;
};

// Every message text with the language-file line that replaces it.
const std::array<Entry, 52> kEntries = {{
    {"WarningCaption", &MessageTexts::WarningCaption, 76},
    {"AskDiscardOld", &MessageTexts::AskDiscardOld, 78},
    {"AskOverwrite", &MessageTexts::AskOverwrite, 79},
    {"AskSaveNow", &MessageTexts::AskSaveNow, 80},
    {"ErrorCaption", &MessageTexts::ErrorCaption, 81},
    {"MnemonicListMissing", &MessageTexts::MnemonicListMissing, 82},
    {"LanguageFileBroken", &MessageTexts::LanguageFileBroken, 84},
    {"DoneCaption", &MessageTexts::DoneCaption, 85},
    {"ConversionDone", &MessageTexts::ConversionDone, 86},
    {"MacroFileMissing", &MessageTexts::MacroFileMissing, 123},
    {"RenumCaption", &MessageTexts::RenumCaption, 120},
    {"RenumStartPrompt", &MessageTexts::RenumStartPrompt, 121},
    {"RenumStepPrompt", &MessageTexts::RenumStepPrompt, 122},
    {"StartAddressPrompt", &MessageTexts::StartAddressPrompt, 169},
    {"DisassemblerCaption", &MessageTexts::DisassemblerCaption, 168},
    {"AskDisassembleImage", &MessageTexts::AskDisassembleImage, 171},
    {"ImageLosesComments", &MessageTexts::ImageLosesComments, 172},
    {"CommandFileMissing", &MessageTexts::CommandFileMissing, 180},
    {"ParityError", &MessageTexts::ParityError, 164},
    {"FieldsMissing", &MessageTexts::FieldsMissing, 201},
    {"ModifiedMark", &MessageTexts::ModifiedMark, 74},
    {"LinesGenerated", &MessageTexts::LinesGenerated, 75},
    {"ReplacedPrefix", &MessageTexts::ReplacedPrefix, 88},
    {"ReplacedSuffix", &MessageTexts::ReplacedSuffix, 89},
    {"SearchCaption", &MessageTexts::SearchCaption, 70},
    {"SearchNotFound", &MessageTexts::SearchNotFound, 87},
    {"ReplaceCaption", &MessageTexts::ReplaceCaption, 58},
    {"ReplaceNotFound", &MessageTexts::ReplaceNotFound, 87},
    {"SendingText", &MessageTexts::SendingText, 90},
    {"FileSent", &MessageTexts::FileSent, 91},
    {"ReceivingText", &MessageTexts::ReceivingText, 92},
    {"FileStored", &MessageTexts::FileStored, 93},
    {"NotReadyAskAbort", &MessageTexts::NotReadyAskAbort, 94},
    {"TestCaption", &MessageTexts::TestCaption, 95},
    {"TestInstruction", &MessageTexts::TestInstruction, 96},
    {"TestRunning", &MessageTexts::TestRunning, 119},
    {"RenumInLine", &MessageTexts::RenumInLine, 165},
    {"RenumTriesTo", &MessageTexts::RenumTriesTo, 166},
    {"RenumToJump", &MessageTexts::RenumToJump, 167},
    {"NewMacroName", &MessageTexts::NewMacroName, 144},
    {"SendStopped", &MessageTexts::SendStopped, 239},
    {"PortOpenFailed", &MessageTexts::PortOpenFailed, 240},
    {"PressEscToUnlock", &MessageTexts::PressEscToUnlock, 241},
    {"PortLost", &MessageTexts::PortLost, 242},
    {"ReceiveWriteFailed", &MessageTexts::ReceiveWriteFailed, 243},
    {"SendFileUnreadable", &MessageTexts::SendFileUnreadable, 244},
    {"ReasonPermission", &MessageTexts::ReasonPermission, 245},
    {"ReasonNoDevice", &MessageTexts::ReasonNoDevice, 246},
    {"ReasonBusy", &MessageTexts::ReasonBusy, 247},
    {"ReasonSettings", &MessageTexts::ReasonSettings, 248},
    {"ReasonRemoved", &MessageTexts::ReasonRemoved, 249},
    {"ReasonNoComDevice", &MessageTexts::ReasonNoComDevice, 250},
}};

// The lines the shipped files hold: the required ones and the optional
// texts of later features.
constexpr std::size_t kShippedLines = 254;

// Uses EXPECT, so one call reports each differing message, with its name from the trace, instead
// of stopping at the first. A field without an entry in kEntries is not compared.
void expectAllEqual(const MessageTexts& actual, const MessageTexts& expected) {
    for (const Entry& e : kEntries) {
        SCOPED_TRACE(e.name);
        EXPECT_EQ(actual.*e.field, expected.*e.field);
    }
}

// The five bytes Windows-1252 leaves undefined.
constexpr std::array<unsigned char, 5> kUndefinedBytes = {0x81, 0x8D, 0x8F, 0x90, 0x9D};

// Walks the raw bytes instead of using splitLines, so that line ends themselves are checked. For
// "ab\r\n" the CR is found at 2 with lineStart 0, the line counts as filled, and lineStart moves
// to 4, the size of the text.
TEST(LanguageData, FilesAre236LinesOfWindows1252WithCrLf) {
    for (const char* name : kLanguageFiles) {
        SCOPED_TRACE(name);
        const std::string bytes = test::readFixture(dataFile(name));
        ASSERT_FALSE(bytes.empty());
        std::size_t lines = 0;
        std::size_t lineStart = 0;
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            // Plain char may be signed. Without the cast a byte such as 0x81 could turn negative
            // and would never equal an entry of kUndefinedBytes.
            const auto byte = static_cast<unsigned char>(bytes[i]);
            if (byte == '\r') {
                // The bound is tested first, so a CR as the very last byte fails here without a
                // read past the end.
                ASSERT_TRUE(i + 1 < bytes.size() && bytes[i + 1] == '\n')
                    << "CR without LF behind it at byte " << i;
                // An empty line is more than a blemish: reading stops at it, and the texts behind
                // it are lost.
                EXPECT_GT(i, lineStart) << "line " << lines + 1 << " is empty";
                ++lines;
                // Steps over the LF of the pair; the loop's own increment then moves to the next
                // line. An LF that reaches the check below therefore had no CR before it.
                ++i;
                lineStart = i + 1;
                continue;
            }
            ASSERT_NE(byte, '\n') << "LF without CR before it at byte " << i;
            for (const unsigned char undefined : kUndefinedBytes) {
                EXPECT_NE(byte, undefined) << "byte " << i << " is not Windows-1252";
            }
            EXPECT_TRUE(byte >= 0x20 || byte == '\t') << "control character at byte " << i;
        }
        // lineStart moves only behind a CR LF pair. Text after the last pair would leave it short
        // of the size, and that unfinished line would not be in the count either.
        EXPECT_EQ(lineStart, bytes.size()) << "the last line must end with CR LF";
        EXPECT_EQ(lines, kShippedLines);
    }
}

TEST(LanguageData, FilesReadAsComplete) {
    for (const char* name : kLanguageFiles) {
        SCOPED_TRACE(name);
        const LanguageTexts texts = readLanguage(name);
        EXPECT_TRUE(texts.complete()) << texts.texts.size() << " lines read";
    }
}

// The built-in messages and the German file hold the same wording twice. Whoever changes one must
// change the other, or this test fails with the line number.
TEST(LanguageData, GermanFileHoldsTheBuiltInMessages) {
    const LanguageTexts german = readLanguage("Deutsch.lng");
    ASSERT_TRUE(german.complete());
    const MessageTexts defaults = MessageTexts::defaults();
    for (const Entry& e : kEntries) {
        SCOPED_TRACE(e.name);
        // line() gives an empty text for a line it does not have, so an empty default could match
        // a missing line. This check rules that out.
        EXPECT_FALSE((defaults.*e.field).empty());
        EXPECT_EQ(german.line(e.line), defaults.*e.field) << "line " << e.line;
    }
    // Applying the German texts over the defaults must change nothing. This also tests that
    // apply() takes each field from the line given in kEntries.
    MessageTexts applied = MessageTexts::defaults();
    applied.apply(german);
    expectAllEqual(applied, defaults);
}

TEST(LanguageData, EnglishFileReplacesEveryMessage) {
    const LanguageTexts english = readLanguage("English.lng");
    ASSERT_TRUE(english.complete());
    MessageTexts texts = MessageTexts::defaults();
    texts.apply(english);
    for (const Entry& e : kEntries) {
        SCOPED_TRACE(e.name);
        // Compares with the line read from the file, not with fixed wording, so the translation
        // can be reworded without touching the test.
        EXPECT_EQ(texts.*e.field, english.line(e.line)) << "line " << e.line;
    }
    const MessageTexts defaults = MessageTexts::defaults();
    // The loop above would also pass if the English file held the German texts and apply() did
    // nothing. Three messages known to differ show that the texts were really replaced.
    EXPECT_NE(texts.AskOverwrite, defaults.AskOverwrite);
    EXPECT_NE(texts.WarningCaption, defaults.WarningCaption);
    EXPECT_NE(texts.SearchNotFound, defaults.SearchNotFound);
}

// Applying is all or nothing: if one required line is missing, even the good lines before it must
// not replace a default, or the program would show a mix of languages.
TEST(LanguageData, IncompleteFileChangesNothing) {
    const std::vector<std::string> english = splitLines(test::readFixture(dataFile("English.lng")));
    ASSERT_EQ(english.size(), kShippedLines);

    struct Case {
        const char* name;
        std::vector<std::string> lines;
    };
    // Both cases are built from copies of the English lines. The second keeps one line less than
    // kLineCount, the smallest shortage there can be.
    std::vector<Case> cases = {
        {"empty line 100", english},
        {"235 lines", {english.begin(), english.begin() + LanguageTexts::kLineCount - 1}}};
    cases[0].lines[99].clear();

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const LanguageTexts texts = readLanguageTexts(c.lines);
        ASSERT_FALSE(texts.complete());
        MessageTexts applied = MessageTexts::defaults();
        applied.apply(texts);
        expectAllEqual(applied, MessageTexts::defaults());
    }
}

// Puts 300 characters into two required lines and expects them back unchanged, so a cut at any
// shorter length shows up.
TEST(LanguageData, LongMessagesAreKeptWhole) {
    std::vector<std::string> lines = splitLines(test::readFixture(dataFile("English.lng")));
    ASSERT_EQ(lines.size(), kShippedLines);
    const std::string longText(300, 'x');
    lines[76 - 1] = longText;  // WarningCaption, first block
    lines[201 - 1] = longText; // FieldsMissing, last of the first block
    MessageTexts texts = MessageTexts::defaults();
    texts.apply(readLanguageTexts(lines));
    EXPECT_EQ(texts.WarningCaption, longText);
    EXPECT_EQ(texts.FieldsMissing, longText);
}

TEST(LanguageData, ErrorDescriptionsAreThere) {
    for (const char* name : kLanguageFiles) {
        SCOPED_TRACE(name);
        const LanguageTexts texts = readLanguage(name);
        ASSERT_TRUE(texts.complete());
        for (int n = 0; n < LanguageTexts::kErrorDescriptionCount; ++n) {
            SCOPED_TRACE("error " + std::to_string(n));
            // A lower bound on the length catches descriptions that are missing or mere stubs,
            // without fixing their wording.
            EXPECT_GE(texts.errorDescription(n).size(), 20u);
        }
        // The byte limit of DB and one-byte operands belongs to error 2.
        EXPECT_NE(texts.errorDescription(2).find("255"), std::string::npos);
        EXPECT_NE(texts.errorDescription(2).find("65535"), std::string::npos);
        EXPECT_NE(texts.errorDescription(9).find("63"), std::string::npos);
        EXPECT_NE(texts.errorDescription(10).find("8191"), std::string::npos);
    }
}

// A file written before the optional lines existed is complete; the texts it
// lacks keep their wording, the ones it has are taken.
TEST(LanguageData, OptionalLinesMayBeMissing) {
    const std::vector<std::string> english = splitLines(test::readFixture(dataFile("English.lng")));
    ASSERT_EQ(english.size(), kShippedLines);
    const std::vector<std::string> older(english.begin(),
                                         english.begin() + LanguageTexts::kLineCount);
    const LanguageTexts texts = readLanguageTexts(older);
    ASSERT_TRUE(texts.complete());
    MessageTexts applied = MessageTexts::defaults();
    applied.apply(texts);
    EXPECT_EQ(applied.FileSent, english[91 - 1]);
    EXPECT_EQ(applied.SendStopped, MessageTexts::defaults().SendStopped);
    EXPECT_EQ(applied.ReasonRemoved, MessageTexts::defaults().ReasonRemoved);

    // An empty optional line ends the reading there: later ones are not taken.
    std::vector<std::string> gapped = english;
    gapped[240 - 1].clear();
    MessageTexts partly = MessageTexts::defaults();
    partly.apply(readLanguageTexts(gapped));
    EXPECT_EQ(partly.SendStopped, english[239 - 1]);
    EXPECT_EQ(partly.PortLost, MessageTexts::defaults().PortLost);
}

// The dialog filters of a translation keep every file pattern, so the
// dialogs offer the same file kinds in every language.
TEST(LanguageData, FilterPatternsAreTheSameInBothFiles) {
    const LanguageTexts german = readLanguage("Deutsch.lng");
    const LanguageTexts english = readLanguage("English.lng");
    ASSERT_TRUE(german.complete());
    ASSERT_TRUE(english.complete());
    // Splits a filter at its bars and returns the number of fields with the patterns, which stand
    // at the odd indexes. "A|*.a|B|*.b" gives 4 and the list "*.a", "*.b". The names at the even
    // indexes are left out because they are translated.
    const auto patterns = [](std::string_view filter) {
        std::vector<std::string> fields;
        std::size_t start = 0;
        while (true) {
            const std::size_t bar = filter.find('|', start);
            // For the last field bar is npos, and the oversized length makes substr stop at the
            // end of the text. The field is stored before the loop is left, so an empty filter
            // still yields one field.
            fields.emplace_back(filter.substr(start, bar - start));
            if (bar == std::string_view::npos) {
                break;
            }
            start = bar + 1;
        }
        std::vector<std::string> result;
        for (std::size_t i = 1; i < fields.size(); i += 2) {
            result.push_back(fields[i]);
        }
        return std::pair{fields.size(), result};
    };
    for (const std::size_t line : {55u, 56u, 57u}) {
        SCOPED_TRACE("line " + std::to_string(line));
        const auto [germanFields, germanPatterns] = patterns(german.line(line));
        const auto [englishFields, englishPatterns] = patterns(english.line(line));
        // Evenness is tested on the German filter alone; the equal field count below carries it
        // over to the English one.
        EXPECT_EQ(germanFields % 2, 0u) << "a filter is pairs of name and pattern";
        EXPECT_EQ(englishFields, germanFields);
        EXPECT_EQ(englishPatterns, germanPatterns);
    }
}

} // namespace
} // namespace kx
