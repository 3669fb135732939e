#pragma once

#include "basic/command_table.h"
#include "basic/line_number.h"
#include "basic/model_profile.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace kx {

// What a stretch of a BASIC line is to the pocket computer.
enum class BasicPieceKind : std::uint8_t {
    Text,       // characters outside strings and comments: stored upper case
    Keyword,    // a command of the model's table: stored as its token
    String,     // a double quote up to the next one (or the line's end), quotes included
    Comment,    // everything after REM, byte for byte
    LineNumber, // the digits of a number the machine reads as a line number
};

struct BasicPiece {
    BasicPieceKind kind = BasicPieceKind::Text;
    std::size_t begin = 0; // in the line
    std::size_t end = 0;   // one past the last character
    // Keyword: its code, and whether it is a code of the PC-1403's second table.
    std::uint8_t code = 0;
    bool secondTable = false;
    // LineNumber: its value, held at the largest value when the digits go beyond it.
    std::uint64_t value = 0;
};

// A line as the pocket computer reads it when the line is typed in.
struct BasicLineScan {
    LeadingLineNumber number; // the line's own number, when it has one
    // The rest of the line, from the end of the number on (the whole line
    // without one), cut into pieces that follow each other without a gap.
    std::vector<BasicPiece> pieces;
};

// Reads BASIC lines with one model's command tables: which letters form a
// keyword, where strings and comments run, and which numbers are line
// numbers. The image writer, the renumbering and the editor's colours all
// read lines through it, so that they agree on what the machine will see.
//
// The rules, as the pocket computer applies them when a line is typed:
// - Keywords are recognised in any letter case. A keyword begins where a run
//   of letters begins (not after another letter) and ends where the run
//   ends, or on its own "$" or "#": so "SQR2", "WAIT150", "PEEK&FF",
//   "CHR$&H0D", "1TO10" and "A=1:GOTO 20" hold keywords, while a keyword
//   glued to further letters ("PRINTA", "XPRINT") is a name and stays
//   letters. Where several keywords fit, the longest wins; between the two
//   tables of the PC-1403, the first.
// - A double quote opens a string that runs to the next one or to the end of
//   the line. A byte 0xFE ends it too: the machine would read it as a token.
// - After REM the rest of the line is comment text, kept as written.
// - A number is a line number only where the machine reads one: right after
//   GOTO, GOSUB, THEN, ELSE, RESTORE and RUN; every item of the list after
//   ON ... GOTO / GOSUB; and the number arguments of LIST, LLIST, DELETE and
//   CHAIN. It is a line number only when nothing but blanks lies between it
//   and the end of its item (the end of the line, ":", ",", a "-" in a line
//   range, or a keyword such as ELSE): "GOTO 10+A" is an expression.
class BasicLineReader {
public:
    // The tables must outlive the reader.
    BasicLineReader(const ModelProfile& model, const CommandTables& tables);

    BasicLineScan read(std::string_view line) const;
    // The pieces of line[from, end).
    void readBody(std::string_view line, std::size_t from, std::vector<BasicPiece>& pieces) const;

    const ModelProfile& model() const { return model_; }
    const CommandTables& tables() const { return tables_; }

    // What a keyword does to the reading of the numbers after it.
    enum class Role : std::uint8_t {
        None,
        Jump,      // GOTO, GOSUB: one line number, a list of them after ON
        Target,    // THEN, ELSE, RESTORE, RUN: one line number
        LineRange, // LIST, LLIST, DELETE: line numbers separated by "," or "-"
        Chain,     // CHAIN: line numbers among its comma-separated arguments
        On,        // ON: its GOTO or GOSUB takes a list
        Rem,       // REM: the rest of the line is comment
    };

    struct Match {
        std::size_t length = 0; // 0: no keyword here
        std::uint8_t code = 0;
        bool secondTable = false;
        Role role = Role::None;
    };
    // The keyword that begins at `at`, if the machine reads one there (the
    // caller sees to it that no letter stands before `at`).
    Match keywordAt(std::string_view line, std::size_t at) const;
    // What the keyword of a token does.
    Role roleOf(std::uint8_t code, bool secondTable) const {
        return (secondTable ? roles2_ : roles_)[code];
    }

private:
    struct Entry {
        std::uint8_t code = 0;
        bool secondTable = false;
        Role role = Role::None;
    };
    void index(const std::array<std::string, 256>& table, bool secondTable);

    const ModelProfile& model_;
    const CommandTables& tables_;
    // Keys are the keywords in upper case.
    std::unordered_map<std::string, Entry> keywords_;
    // Bit L-1 set: some keyword is L characters long.
    std::uint32_t lengths_ = 0;
    std::array<Role, 256> roles_{};
    std::array<Role, 256> roles2_{};
};

} // namespace kx
