/*
 * Loads the mnemonic list into a table of fixed size and derives the editor's insert menu from it.
 * Loading runs in two passes: the first checks every line and stops at the first bad one, the
 * second splits the lines again and fills the entries, so a refused list never leaves the table
 * half filled. The menu is built from the table alone; it relies on the placeholders' leading "?"
 * to tell undefined entries from loaded ones.
 */
#include "disasm/mnemonic_list.h"

#include "text/ascii.h"

#include <algorithm>

namespace kx {

std::string mnemonicPlaceholder(std::size_t index) {
    return "?" + std::to_string(index) + "?";
}

MnemonicTable::MnemonicTable() {
    resetMnemonics();
}

// The byte count includes the opcode. With the low byte first, 5 gives 4 operand bytes, while 0
// and 1 give none; with the high byte first, anything but 2 and 3 gives none, so 5 gives 0 there.
std::size_t MnemonicTable::operandBytes(std::uint8_t byteCount) const {
    if (layout_ == OperandLayout::LowByteFirst) {
        return byteCount >= 2 && byteCount <= 9 ? byteCount - 1u : 0u;
    }
    return byteCount == 2 ? 1 : byteCount == 3 ? 2 : 0;
}

void MnemonicTable::resetMnemonics() {
    for (std::size_t i = 0; i < kSize; ++i) {
        entries_[i].mnemonic = mnemonicPlaceholder(i);
    }
}

namespace {

// The index before the first TAB: one to three decimal digits, 0 to 260.
bool parseIndex(std::string_view text, std::size_t& index) {
    // Three digits at most keep the value below 1000, so the sum cannot overflow. Leading zeros
    // pass: "007" is 7.
    if (text.empty() || text.size() > 3) {
        return false;
    }
    std::size_t value = 0;
    for (const char c : text) {
        if (!isAsciiDigit(c)) {
            return false;
        }
        value = value * 10 + static_cast<std::size_t>(c - '0');
    }
    // The caller's index is written only after this test, so a refused text leaves it unchanged.
    if (value >= MnemonicTable::kSize) {
        return false;
    }
    index = value;
    return true;
}

// "LP " and "CAL " at the start get a TAB for their space.
bool rewriteMnemonic(std::string& mnemonic) {
    for (const std::string_view prefix : {std::string_view("LP "), std::string_view("CAL ")}) {
        if (mnemonic.starts_with(prefix)) {
            // The space is the prefix's last character: in "CAL nm" it is position 3. Later spaces
            // stay.
            mnemonic[prefix.size() - 1] = '\t';
            return true;
        }
    }
    return false;
}

bool isLetterOrSpace(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == ' ';
}

// Where a non-empty line's fields lie: "index TAB mnemonic TAB length ...".
struct LineFields {
    std::size_t index = 0;
    std::size_t tab1 = 0;
    std::size_t tab2 = 0;
};

// The fields of a line, or why it breaks the layout.
bool splitFields(std::string_view line, LineFields& fields, std::string& why) {
    fields.tab1 = line.find('\t');
    // Without a first TAB the second is set to npos too, so the one test below covers both cases.
    fields.tab2 =
        fields.tab1 == std::string_view::npos ? fields.tab1 : line.find('\t', fields.tab1 + 1);
    if (fields.tab2 == std::string_view::npos) {
        why = "has fewer than two TABs; a line is \"index TAB mnemonic TAB length description\"";
        return false;
    }
    if (!parseIndex(line.substr(0, fields.tab1), fields.index)) {
        why = "begins with " + quotedExcerpt(line.substr(0, fields.tab1)) +
              " where an index from 0 to 260 belongs";
        return false;
    }
    if (fields.tab2 + 1 >= line.size() || !isAsciiDigit(line[fields.tab2 + 1])) {
        why = "has no length digit right after the second TAB";
        return false;
    }
    return true;
}

// Stops at the first bad line and reports it counted from 1. Empty lines pass here and are listed
// as skipped by the loader.
bool checkMnemonicLines(DataFileCheck& check, std::span<const std::string> lines) {
    LineFields fields;
    std::string why;
    for (std::size_t n = 0; n < lines.size(); ++n) {
        if (!lines[n].empty() && !splitFields(lines[n], fields, why)) {
            check.fail(DataFileProblem::BadLine, n + 1, linePrefix(n + 1) + why);
            return false;
        }
    }
    return true;
}

} // namespace

MnemonicLoadResult loadMnemonicLines(MnemonicTable& table, std::span<const std::string> lines) {
    MnemonicLoadResult result;
    result.lineCount = lines.size();
    // Done before the checks, so that a refused list leaves placeholders instead of the mnemonics
    // of an earlier load.
    table.resetMnemonics();
    if (!checkTextLines(result, lines) || !checkMnemonicLines(result, lines)) {
        return result;
    }
    LineFields fields;
    std::string why;
    for (std::size_t n = 0; n < lines.size(); ++n) {
        const std::string_view line = lines[n];
        if (line.empty()) {
            result.skippedLines.push_back(n + 1);
            continue;
        }
        // The result can be ignored: checkMnemonicLines has already accepted every non-empty line.
        splitFields(line, fields, why);
        MnemonicEntry& entry = table[fields.index];
        entry.mnemonic = std::string(line.substr(fields.tab1 + 1, fields.tab2 - fields.tab1 - 1));
        entry.byteCount = static_cast<std::uint8_t>(line[fields.tab2 + 1] - '0');
        // For "5", TAB, "LIA n", TAB, "2 load" the second TAB is at 7, the digit at 8, the
        // separator at 9 and the description at 10. The separator may be any character; a line
        // that ends before the description gives an empty one.
        const std::size_t descStart = fields.tab2 + 3; // the length digit and one separator
        entry.description = descStart < line.size() ? std::string(line.substr(descStart)) : "";
        if (!rewriteMnemonic(entry.mnemonic) && !entry.mnemonic.empty()) {
            result.keywords.push_back(entry.mnemonic);
        }
    }
    return result;
}

std::vector<MnemonicMenuEntry> mnemonicMenuEntries(const MnemonicTable& table,
                                                   std::size_t lineCount) {
    static constexpr std::string_view kCalEnding = "*256+n -> PC";
    std::vector<MnemonicMenuEntry> menu;
    // The file may have more lines than the table has entries, as empty and repeated lines count
    // too.
    const std::size_t count = std::min(lineCount, MnemonicTable::kSize);
    for (std::size_t k = 0; k < count; ++k) {
        const MnemonicEntry& entry = table[k];
        if (entry.mnemonic.empty() || entry.mnemonic.front() == '?') {
            continue;
        }
        if (!entry.description.empty() && entry.description.front() >= '1' &&
            entry.description.front() <= '9') {
            continue;
        }
        if (entry.description.ends_with(kCalEnding)) {
            continue;
        }
        MnemonicMenuEntry item;
        item.index = k;
        item.separatorBefore = entry.mnemonic == "ORG";
        // Counts the entries kept so far, not table indices: the 1st, 25th and 49th menu entries
        // begin a column.
        item.newColumn = menu.size() % 24 == 0;
        for (const char c : entry.mnemonic) {
            const char shown = c == '\t' ? ' ' : c;
            if (isLetterOrSpace(shown)) {
                item.caption.push_back(shown);
            }
        }
        // The byte count sets how much of " nm" is added: 1 gives only the space, 2 gives " n", 3
        // or more gives " nm".
        item.caption +=
            std::string_view(" nm").substr(0, std::min<std::size_t>(entry.byteCount, 3));
        item.hint = std::to_string(k) + ": " + entry.description;
        item.insertion = item.caption;
        // Each character is dropped at most once and in this order. "X nm" loses the m, then the
        // n, and keeps its space ready for the operand; "X " from a 1-byte entry loses the space
        // and becomes "X".
        for (const char trailing : {' ', 'm', 'n'}) {
            if (!item.insertion.empty() && item.insertion.back() == trailing) {
                item.insertion.pop_back();
            }
        }
        menu.push_back(std::move(item));
    }
    return menu;
}

} // namespace kx
