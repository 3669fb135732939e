/*
 * Turns source lines into machine code in two passes. Pass 1 defines labels and EQU symbols and
 * adds one record for each code-producing statement while it advances the address counter; pass 2
 * walks the records and emits bytes, so an operand may name a label defined further down. The
 * counter is also a state: while it is zero, ORG is accepted, but labels, data directives and
 * mnemonics are not recognised. The first error is kept in error_ and stops both loops.
 */
#include "assembler/assembler.h"

#include "assembler/evaluate_operand.h"
#include "assembler/opcode_table.h"
#include "assembler/source_syntax.h"
#include "text/number_literal.h"

#include <algorithm>
#include <array>

namespace kx {
namespace {

// Words that are directives while the address counter is not zero; they can
// therefore never be label names.
constexpr std::array<std::string_view, 6> kDataDirectives = {"EQU", "DB", "DW", "DS", "LP", "CAL"};

bool isDataDirective(std::string_view word) {
    for (const auto directive : kDataDirectives) {
        if (word == directive) {
            return true;
        }
    }
    return false;
}

// NextWord eats the words it returns, but rest is a copy here, so the caller's view stays whole.
std::size_t countWords(std::string_view rest) {
    std::size_t count = 0;
    std::string_view word;
    while (NextWord(rest, word)) {
        ++count;
    }
    return count;
}

} // namespace

bool Assembler::Assemble(std::span<const std::string> lines) {
    const std::vector<std::string_view> views(lines.begin(), lines.end());
    return Assemble(views);
}

bool Assembler::Assemble(std::span<const std::string_view> lines) {
    reset();
    lines_ = lines;
    // At most one statement a line: reserving once spares the copies of a
    // growing table on large sources.
    records_.reserve(std::min(lines.size() + 1, kRecordCapacity));
    for (std::size_t index = 0; index < lines.size() && !error_; ++index) {
        pass1Line(index);
    }
    if (!error_) {
        // Sets an error when there are no records, which keeps pass 2 from running.
        finishPass1();
    }
    // The end marker closes the table and is never emitted.
    for (std::size_t i = 0; i + 1 < records_.size() && !error_; ++i) {
        pass2Record(records_[i]);
    }
    // The string overload passes views from a local vector that is gone after the return, so the
    // span must not outlive the run.
    lines_ = {};
    return !error_;
}

// The records hold views into operands_, so the two are always emptied together.
void Assembler::reset() {
    symbols_.clear();
    records_.clear();
    operands_.clear();
    code_.clear();
    startAddress_ = 0;
    endAddress_ = 0;
    locationCounter_ = 0;
    relativeJumpMode_ = false;
    conditionActive_ = true;
    pcDirectiveValue_ = 0;
    error_.reset();
}

// ---------------------------------------------------------------- pass 1

void Assembler::pass1Line(std::size_t index) {
    // The words taken below are views into lineBuffer_, which the next line overwrites. Whatever
    // must last beyond this call is therefore stored by appendRecord or appendSymbol.
    normaliseLineInto(lineBuffer_, lines_[index], true);
    std::string_view rest = stripCommentView(lineBuffer_);
    if (rest.empty()) {
        return;
    }
    std::string_view word;
    NextWord(rest, word);

    // Control directives act even inside a skipped $IFPC block.
    if (handleControlDirective(word, rest, index)) {
        return;
    }
    if (!conditionActive_) {
        return;
    }
    // A label may stand alone or before a statement, in which case word moves on to the statement.
    // tryLabel also returns true when the symbol table is full, hence the look at error_.
    if (tryLabel(word, index)) {
        if (error_ || !NextWord(rest, word)) {
            return;
        }
    }
    // A handler that returns true owns the line, even when it has reported an error. What neither
    // claims is read as a definition.
    if (handleDirective(word, rest, index) || handleMnemonic(word, rest, index)) {
        return;
    }
    handleDefinition(word, rest, index);
}

bool Assembler::handleControlDirective(std::string_view word, std::string_view rest,
                                       std::size_t index) {
    std::string_view operand;
    // $JR is claimed only while the mode is off, and $PC below only while no value is set. A
    // repeated one goes on to the ordinary handling of the line.
    if (word == "$JR" && !relativeJumpMode_) {
        if (!rest.empty()) {
            fail(kErrTrailingText, index);
        } else {
            relativeJumpMode_ = true;
        }
        return true;
    }
    if (word == "$ENDIFPC") {
        if (!rest.empty()) {
            fail(kErrTrailingText, index);
        } else {
            conditionActive_ = true;
        }
        return true;
    }
    const bool isPc = word == "$PC" && pcDirectiveValue_ == 0;
    if (!isPc && word != "$IFPC") {
        return false;
    }
    if (!NextWord(rest, operand)) {
        fail(kErrMissingOperand, index);
    } else if (!IsWordValue(operand)) {
        fail(kErrBadValue, index);
    } else {
        const std::int32_t value = ParseNumber(operand);
        if (isPc) {
            pcDirectiveValue_ = value;
        } else {
            // One flag holds the condition, so blocks do not nest. After $PC 1360, $IFPC 1350
            // skips the lines up to $ENDIFPC or an $IFPC 1360. Before any $PC the comparison is
            // with 0.
            conditionActive_ = value == pcDirectiveValue_;
        }
        if (!rest.empty()) {
            fail(kErrTrailingText, index);
        }
    }
    return true;
}

bool Assembler::tryLabel(std::string_view word, std::size_t index) {
    if (locationCounter_ == 0 || !hasLabelForm(word)) {
        return false;
    }
    const std::string_view name = word.substr(0, word.size() - 1);
    // A reserved or already defined name is not reported here: the whole word is left to the
    // handlers that follow.
    if (lookupMnemonic(name) >= 0 || isDataDirective(name) || symbols_.contains(name)) {
        return false;
    }
    // Symbol values are kept as text, so the address goes in as decimal digits, which readOperand
    // parses again in pass 2.
    appendSymbol(name, std::to_string(locationCounter_), index);
    return true;
}

bool Assembler::handleDirective(std::string_view word, std::string_view rest, std::size_t index) {
    if (word == "ORG") {
        // ORG 0 leaves the counter at zero, so another ORG may still follow; after any other
        // address ORG is no longer claimed here.
        if (locationCounter_ != 0) {
            return false;
        }
        std::string_view operand;
        if (!NextWord(rest, operand)) {
            fail(kErrMissingOperand, index);
        } else if (!IsWordValue(operand)) {
            fail(kErrBadValue, index);
        } else {
            startAddress_ = locationCounter_ = static_cast<std::uint16_t>(ParseNumber(operand));
            if (!rest.empty()) {
                fail(kErrTrailingText, index);
            }
        }
        return true;
    }
    if (locationCounter_ == 0 || word == "EQU" || !isDataDirective(word)) {
        return false;
    }

    if (word == "DB" || word == "DW") {
        // The record is added before the counter moves, so it carries the address of the
        // statement's first byte.
        if (!appendRecord(word == "DB" ? kKindDB : kKindDW, rest, index)) {
            return true;
        }
        if (rest.empty()) {
            fail(kErrMissingOperand, index);
        } else {
            const std::size_t size = word == "DB" ? 1 : 2;
            // Pass 2 must emit exactly this many bytes, or later labels would point to the wrong
            // place: three words give 3 bytes for DB and 6 for DW.
            locationCounter_ =
                static_cast<std::uint16_t>(locationCounter_ + size * countWords(rest));
        }
        return true;
    }
    if (word == "DS") {
        // The text keeps its case: take it from the line as written.
        const std::string original = NormaliseLine(lines_[index], false);
        const std::string_view text = stripCommentView(original);
        // rest comes from the case-folded line, so only its length is used: if it has 4
        // characters, the last 4 of the line as written are taken. This needs both forms of the
        // line to be equally long.
        const std::string_view operand = rest.size() <= text.size()
                                             ? text.substr(text.size() - rest.size())
                                             : std::string_view{};
        // A lone pair of quotes has size 2 and is refused, so inner holds at least one character.
        if (operand.size() <= 2 || operand.front() != '"' || operand.back() != '"') {
            fail(kErrBadText, index);
            return true;
        }
        const std::string_view inner = operand.substr(1, operand.size() - 2);
        if (appendRecord(kKindDS, inner, index)) {
            locationCounter_ = static_cast<std::uint16_t>(locationCounter_ + inner.size());
        }
        return true;
    }

    // LP and CAL: one operand, checked in pass 2.
    const bool isLp = word == "LP";
    if (!appendRecord(isLp ? kKindLP : kKindCAL, rest, index)) {
        return true;
    }
    locationCounter_ = static_cast<std::uint16_t>(locationCounter_ + (isLp ? 1 : 2));
    std::string_view operand;
    // Only surplus words are refused here; a missing operand is reported by emitLimited.
    NextWord(rest, operand);
    if (!rest.empty()) {
        fail(kErrTrailingText, index);
    }
    return true;
}

bool Assembler::handleMnemonic(std::string_view word, std::string_view rest, std::size_t index) {
    const int opcode = lookupMnemonic(word);
    if (opcode < 0 || locationCounter_ == 0) {
        return false;
    }
    if (!appendRecord(static_cast<std::uint16_t>(opcode), rest, index)) {
        return true;
    }
    // The table length includes the opcode byte.
    locationCounter_ = static_cast<std::uint16_t>(locationCounter_ + OpcodeTable()[opcode].length);
    std::string_view operand;
    // At most one operand word may follow. Whether it is present and has the right width is
    // checked in pass 2.
    NextWord(rest, operand);
    if (!rest.empty()) {
        fail(kErrTrailingText, index);
    }
    return true;
}

void Assembler::handleDefinition(std::string_view word, std::string_view rest, std::size_t index) {
    std::string_view equ;
    std::string_view value;
    // Definitions do not depend on the address counter, so they may stand before ORG. A mnemonic
    // or data directive met while the counter is zero also ends up here and is judged as a
    // definition.
    if (!IsPlainName(word)) {
        fail(kErrNotPlainName, index);
    } else if (!NextWord(rest, equ)) {
        fail(kErrMissingOperand, index);
    } else if (equ != "EQU") {
        fail(kErrNotEqu, index);
    } else if (!NextWord(rest, value)) {
        fail(kErrMissingOperand, index);
    } else if (!IsWordValue(value)) {
        // The value is tested and stored as written; no symbol is looked up for it here.
        fail(kErrBadValue, index);
    } else if (appendSymbol(word, std::string(value), index) && !rest.empty()) {
        fail(kErrTrailingText, index);
    }
}

void Assembler::finishPass1() {
    if (records_.empty()) {
        failNoCode();
        return;
    }
    // With ORG 100 and three bytes of code the counter stands at 103: the last occupied address is
    // 102, and the end marker gets 103.
    endAddress_ = static_cast<std::uint16_t>(locationCounter_ - 1);
    // The marker's kind 0 is also a possible opcode, so only its position as the last record tells
    // it apart.
    records_.push_back({0, static_cast<std::uint16_t>(endAddress_ + 1), 0, {}});
    code_.clear();
}

bool Assembler::appendRecord(std::uint16_t kind, std::string_view operand, std::size_t index) {
    // One slot stays free for the end marker: the record that would be number 32769 is refused,
    // and 32768 is the limit reported.
    if (records_.size() + 1 >= kRecordCapacity) {
        fail(kErrCapacity, index, Capacity::Statements, kRecordCapacity - 1);
        return false;
    }
    records_.push_back(
        {kind, locationCounter_, static_cast<std::uint32_t>(index), operands_.store(operand)});
    return true;
}

bool Assembler::appendSymbol(std::string_view name, std::string value, std::size_t index) {
    if (!symbols_.append(std::string(name), std::move(value))) {
        fail(kErrCapacity, index, Capacity::Symbols, EquivalTable::kCapacity);
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- pass 2

void Assembler::pass2Record(const ANALYSE_TYPE& record) {
    switch (record.kind) {
    case kKindDB:
        // A DB operand is one byte: pass 1 counted it so.
        emitOperands(record, record.operand, 2, false, true);
        break;
    case kKindDW:
        // Any length other than 2 makes each value take two bytes, high byte first: DW 5 gives
        // 0x00 0x05.
        emitOperands(record, record.operand, 3, false, false);
        break;
    case kKindDS:
        for (const char c : record.operand) {
            if (!putByte(static_cast<std::uint8_t>(c), record.line)) {
                return;
            }
        }
        break;
    case kKindLP:
        // The operand is packed into the opcode byte: LP 5 gives 0x85, and the highest value, 63,
        // gives 0xBF.
        emitLimited(record, record.operand, 63, kErrLpRange, 0x80, false);
        break;
    case kKindCAL:
        // The high part of the address is added to the first byte: 0x1234 gives 0xF2 0x34. The
        // limit 0x1FFF keeps that sum within 0xFF.
        emitLimited(record, record.operand, 0x1FFF, kErrCalRange, 0xE0, true);
        break;
    default:
        emitInstruction(record);
        break;
    }
}

void Assembler::emitInstruction(const ANALYSE_TYPE& record) {
    if (!putByte(static_cast<std::uint8_t>(record.kind), record.line)) {
        return;
    }
    const JumpDirection direction = relativeJumpDirection(record.kind);
    // In relative mode such a jump takes a one-byte distance computed from its target address, not
    // the operand value itself.
    if (relativeJumpMode_ && direction != JumpDirection::None) {
        emitRelativeJump(record, record.operand, direction == JumpDirection::Forward);
        return;
    }
    emitOperands(record, record.operand, OpcodeTable()[record.kind].length, true, false);
}

void Assembler::emitRelativeJump(const ANALYSE_TYPE& record, std::string_view rest, bool forward) {
    std::string_view word;
    if (!NextWord(rest, word)) {
        fail(kErrMissingOperand, record.line);
        return;
    }
    std::int32_t target = 0;
    if (!readOperand(word, record.line, target)) {
        return;
    }
    // An unknown label reads as no number; it must not pass as address -1.
    if (target < 0 || target > 0xFFFF) {
        fail(kErrBadValue, record.line);
        return;
    }
    // The distance counts from the distance byte itself.
    const std::int64_t base = std::int64_t{startAddress_} + static_cast<std::int64_t>(code_.size());
    // The opcode is already in code_ here. With start address 100 and the jump as first statement,
    // base is 101: a forward jump to 110 gives 9, a backward jump to 95 gives 6. A target on the
    // wrong side comes out negative and is refused below.
    const std::int64_t distance = forward ? target - base : base - target;
    if (distance < 0 || distance > 255) {
        fail(kErrJumpDistance, record.line);
        return;
    }
    if (putByte(static_cast<std::uint8_t>(distance), record.line) && !rest.empty()) {
        fail(kErrTrailingText, record.line);
    }
}

void Assembler::emitOperands(const ANALYSE_TYPE& record, std::string_view rest, int length,
                             bool checkCount, bool bytesOnly) {
    // Starts at 1 for the opcode byte, so that the sum can be compared with the table length. DB
    // and DW have no such byte, but they do not check the count.
    int count = 1;
    std::string_view word;
    while (NextWord(rest, word)) {
        std::int32_t value = 0;
        if (!readOperand(word, record.line, value)) {
            return;
        }
        // A word that reads as no number is negative and stops here. DB needs the tighter limit
        // because its count goes unchecked: a value of 300 would otherwise emit two bytes where
        // pass 1 counted one.
        if (value < 0 || value > (bytesOnly ? 0xFF : 0xFFFF)) {
            fail(kErrBadValue, record.line);
            return;
        }
        // The width follows the instruction length, not just the value. With length 3, the value 5
        // is written as 0x00 0x05. With length 2, the value 300 is written as two bytes, the count
        // becomes 3, and the check at the end reports it.
        if (value <= 0xFF && length == 2) {
            if (!putByte(static_cast<std::uint8_t>(value), record.line)) {
                return;
            }
            count += 1;
        } else {
            if (!putByte(static_cast<std::uint8_t>(value >> 8), record.line) ||
                !putByte(static_cast<std::uint8_t>(value & 0xFF), record.line)) {
                return;
            }
            count += 2;
        }
    }
    // This also catches a missing operand, where count is still 1, and an operand behind a
    // one-byte instruction, where it is 3.
    if (checkCount && count != length) {
        fail(kErrOperandLength, record.line);
    }
}

void Assembler::emitLimited(const ANALYSE_TYPE& record, std::string_view rest, int maxValue,
                            int error, std::uint8_t base, bool twoBytes) {
    std::string_view word;
    if (!NextWord(rest, word)) {
        fail(kErrMissingOperand, record.line);
        return;
    }
    std::int32_t value = 0;
    if (!readOperand(word, record.line, value)) {
        return;
    }
    if (value < 0 || value > maxValue) {
        fail(error, record.line);
        return;
    }
    const bool emitted =
        twoBytes ? putByte(static_cast<std::uint8_t>(base + (value >> 8)), record.line) &&
                       putByte(static_cast<std::uint8_t>(value & 0xFF), record.line)
                 : putByte(static_cast<std::uint8_t>(base + value), record.line);
    if (emitted && !rest.empty()) {
        fail(kErrTrailingText, record.line);
    }
}

bool Assembler::readOperand(std::string_view word, std::size_t line, std::int32_t& value) {
    // Declared outside the branch because word may point into it until the number is parsed.
    std::string evaluated;
    if (NeedsEvaluation(word)) {
        evaluated = EvaluateOperand(word, symbols_, parser_);
        if (evaluated == "ERROR") {
            fail(kErrExpression, line);
            return false;
        }
        word = evaluated;
    }
    // The lookup also runs on the result of an evaluation. A name without a symbol goes to
    // ParseNumber unchanged and the function still returns true, so each caller must check the
    // range of value.
    if (const std::string* symbolValue = symbols_.find(word)) {
        word = *symbolValue;
    }
    value = ParseNumber(word);
    return true;
}

bool Assembler::putByte(std::uint8_t byte, std::size_t line) {
    // A false return means the error is already set and the caller must stop emitting.
    if (code_.size() >= kCodeCapacity) {
        fail(kErrCapacity, line, Capacity::Code, kCodeCapacity);
        return false;
    }
    code_.push_back(byte);
    return true;
}

// ---------------------------------------------------------------- errors

std::string capacityDescription(Capacity capacity, std::size_t limit, bool german) {
    const std::string n = std::to_string(limit);
    switch (capacity) {
    case Capacity::Statements:
        // The literal is split after \xF6 because the following "c" is a hexadecimal digit and
        // would be read as part of the escape.
        return german ? "Zu viele Anweisungen: ein Programm darf h\xF6"
                        "chstens " +
                            n + " codeerzeugende Anweisungen enthalten"
                      : "Too many statements: a program may hold at most " + n +
                            " code-producing statements";
    case Capacity::Symbols:
        return german ? "Zu viele Symbole: ein Programm darf h\xF6"
                        "chstens " +
                            n + " Marken und EQU-Symbole festlegen"
                      : "Too many symbols: a program may define at most " + n +
                            " labels and EQU symbols";
    case Capacity::Code:
        return german ? "Zu viel Code: ein Programm darf h\xF6"
                        "chstens " +
                            n + " Bytes erzeugen"
                      : "Too much code: a program may produce at most " + n + " bytes";
    case Capacity::None:
        break;
    }
    return {};
}

void Assembler::fail(int number, std::size_t line, Capacity capacity, std::size_t limit) {
    // The first error wins, so callers may report a follow-up error without hiding the cause.
    if (error_) {
        return;
    }
    // The quoted text is the line as given, with its case kept. The number in the message counts
    // from 0, like the index.
    const std::string_view text = line < lines_.size() ? lines_[line] : std::string_view();
    error_ = AssemblerError{number,
                            line,
                            "Error " + std::to_string(number) + " in line " + std::to_string(line) +
                                ": " + NormaliseLine(text, false),
                            capacityDescription(capacity, limit, false),
                            capacity,
                            limit};
}

void Assembler::failNoCode() {
    // Overwrites error_ without a check; finishPass1 calls it only when pass 1 ended without an
    // error.
    error_ = AssemblerError{kErrNoCode, std::nullopt, "No code to generate", {}, {}, 0};
}

} // namespace kx
