#include "basic/line_reader.h"

#include "text/ascii.h"

#include <algorithm>
#include <limits>

namespace kx {

namespace {

using Role = BasicLineReader::Role;

constexpr char kQuote = '"';
constexpr char kBlank = ' ';
// A byte 0xFE inside a string ends it: the machine would take it for a token.
constexpr unsigned char kTokenPrefix = 0xFE;
// One-byte models keep 0x00 to 0x7F for characters.
constexpr std::size_t kFirstOneByteToken = 0x80;
constexpr std::size_t kSecondPrefix = 0xEF;
// Keywords are short; a longer one could not be looked up in the buffer.
constexpr std::size_t kLongestKeyword = 32;

constexpr char asciiUpper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

std::string upperCased(std::string_view text) {
    std::string upper(text);
    std::transform(upper.begin(), upper.end(), upper.begin(), asciiUpper);
    return upper;
}

Role roleOfKeyword(std::string_view upper) {
    if (upper == "GOTO" || upper == "GOSUB") {
        return Role::Jump;
    }
    if (upper == "THEN" || upper == "ELSE" || upper == "RESTORE" || upper == "RUN") {
        return Role::Target;
    }
    if (upper == "LIST" || upper == "LLIST" || upper == "DELETE") {
        return Role::LineRange;
    }
    if (upper == "CHAIN") {
        return Role::Chain;
    }
    if (upper == "ON") {
        return Role::On;
    }
    if (upper == "REM") {
        return Role::Rem;
    }
    return Role::None;
}

std::uint64_t appendDigit(std::uint64_t value, char digit) {
    constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
    const auto d = static_cast<std::uint64_t>(digit - '0');
    return value > (kMax - d) / 10 ? kMax : value * 10 + d;
}

// What the numbers of the statement being read are.
enum class ListMode : std::uint8_t {
    None,      // no list: only a number right after a jump word
    Jump,      // ON ... GOTO / GOSUB: every comma-separated item
    LineRange, // LIST, LLIST, DELETE: items separated by "," or "-"
    Chain,     // CHAIN: every comma-separated item
};

} // namespace

BasicLineReader::BasicLineReader(const ModelProfile& model, const CommandTables& tables)
    : model_(model), tables_(tables) {
    index(tables.commands, false);
    if (model.hasSecondTable()) {
        index(tables.commands2, true);
    }
}

void BasicLineReader::index(const std::array<std::string, 256>& table, bool secondTable) {
    std::array<Role, 256>& roles = secondTable ? roles2_ : roles_;
    for (std::size_t code = 0; code < table.size(); ++code) {
        // An unused code is no keyword: a "~" in the text must stay a "~".
        const std::string& entry = table[code];
        if (!isCommand(entry) || entry.size() > kLongestKeyword) {
            continue;
        }
        // A one-byte token below 0x80 would be read back as a character, and
        // one of 0xEF on the PC-1403 as the prefix of its second table: such
        // a code in an edited table is no keyword.
        if (!secondTable && model_.tokens != TokenForm::Prefixed &&
            (code < kFirstOneByteToken || (model_.hasSecondTable() && code == kSecondPrefix))) {
            continue;
        }
        const std::string upper = upperCased(entry);
        const Role role = roleOfKeyword(upper);
        roles[code] = role;
        // The first code of a keyword listed twice wins, and the first table
        // before the second.
        if (keywords_.try_emplace(upper, Entry{static_cast<std::uint8_t>(code), secondTable, role})
                .second) {
            lengths_ |= 1u << (upper.size() - 1);
        }
    }
}

BasicLineReader::Match BasicLineReader::keywordAt(std::string_view line, std::size_t at) const {
    char buffer[kLongestKeyword];
    const std::size_t room = std::min(kLongestKeyword, line.size() - at);
    for (std::size_t i = 0; i < room; ++i) {
        buffer[i] = asciiUpper(line[at + i]);
    }
    for (std::size_t length = room; length > 0; --length) {
        if ((lengths_ & (1u << (length - 1))) == 0) {
            continue;
        }
        const std::size_t end = at + length;
        // A keyword that ends in a letter must not run on into more letters:
        // "PRINTA" is a name. One that ends in "$" or "#" ends there.
        if (end < line.size() && isAsciiLetter(line[end]) && isAsciiLetter(buffer[length - 1])) {
            continue;
        }
        const auto it = keywords_.find(std::string(buffer, length));
        if (it != keywords_.end()) {
            return {length, it->second.code, it->second.secondTable, it->second.role};
        }
    }
    return {};
}

BasicLineScan BasicLineReader::read(std::string_view line) const {
    BasicLineScan scan;
    scan.number = leadingLineNumber(line);
    readBody(line, scan.number.present() ? scan.number.end : 0, scan.pieces);
    return scan;
}

void BasicLineReader::readBody(std::string_view line, std::size_t from,
                               std::vector<BasicPiece>& pieces) const {
    const std::size_t size = line.size();
    std::size_t textStart = from;
    const auto push = [&](BasicPiece piece) {
        if (textStart < piece.begin) {
            pieces.push_back({BasicPieceKind::Text, textStart, piece.begin});
        }
        textStart = piece.end;
        pieces.push_back(piece);
    };

    bool onStatement = false;
    ListMode list = ListMode::None;
    bool expectNumber = false; // a number here is a line number
    int depth = 0;             // parentheses: a list's commas are outside them

    // Where an item that is a line number may end.
    const auto endsItem = [&](std::size_t at) {
        if (at == size || line[at] == ':' || line[at] == ',') {
            return true;
        }
        if (line[at] == '-' && list == ListMode::LineRange) {
            return true;
        }
        return isAsciiLetter(line[at]) && keywordAt(line, at).length > 0;
    };

    std::size_t i = from;
    while (i < size) {
        const char c = line[i];
        if (c == kQuote) {
            std::size_t end = i + 1;
            while (end < size && line[end] != kQuote &&
                   static_cast<unsigned char>(line[end]) != kTokenPrefix) {
                ++end;
            }
            end = std::min(end + 1, size);
            push({BasicPieceKind::String, i, end});
            expectNumber = false;
            i = end;
            continue;
        }
        if (isAsciiLetter(c) && (i == 0 || !isAsciiLetter(line[i - 1]))) {
            const Match match = keywordAt(line, i);
            if (match.length == 0) {
                // A name: none of its letters begins a keyword.
                while (i < size && isAsciiLetter(line[i])) {
                    ++i;
                }
                expectNumber = false;
                continue;
            }
            push({BasicPieceKind::Keyword, i, i + match.length, match.code, match.secondTable});
            i += match.length;
            expectNumber = false;
            switch (match.role) {
            case Role::Rem:
                if (i < size) {
                    push({BasicPieceKind::Comment, i, size});
                }
                return;
            case Role::Jump:
                expectNumber = true;
                list = onStatement ? ListMode::Jump : ListMode::None;
                break;
            case Role::Target:
                expectNumber = true;
                list = ListMode::None;
                break;
            case Role::LineRange:
                expectNumber = true;
                list = ListMode::LineRange;
                break;
            case Role::Chain:
                expectNumber = true;
                list = ListMode::Chain;
                break;
            case Role::On:
                onStatement = true;
                break;
            case Role::None:
                break;
            }
            continue;
        }
        if (isAsciiDigit(c)) {
            std::size_t end = i;
            std::uint64_t value = 0;
            while (end < size && isAsciiDigit(line[end])) {
                value = appendDigit(value, line[end]);
                ++end;
            }
            std::size_t after = end;
            while (after < size && line[after] == kBlank) {
                ++after;
            }
            if (expectNumber && endsItem(after)) {
                BasicPiece number{BasicPieceKind::LineNumber, i, end};
                number.value = value;
                push(number);
            }
            expectNumber = false;
            i = end;
            continue;
        }
        switch (c) {
        case ':':
            onStatement = false;
            list = ListMode::None;
            expectNumber = false;
            depth = 0;
            break;
        case '(':
            ++depth;
            expectNumber = false;
            break;
        case ')':
            depth = std::max(0, depth - 1);
            expectNumber = false;
            break;
        case ',':
            expectNumber = depth == 0 && list != ListMode::None;
            break;
        case '-':
            expectNumber = depth == 0 && list == ListMode::LineRange;
            break;
        case kBlank:
            break;
        default:
            expectNumber = false;
            break;
        }
        ++i;
    }
    if (textStart < size) {
        pieces.push_back({BasicPieceKind::Text, textStart, size});
    }
}

} // namespace kx
