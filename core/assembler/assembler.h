#pragma once

#include "assembler/math_parser.h"
#include "assembler/symbol_table.h"
#include "text/text_arena.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kx {

// Record kinds beside the opcodes 0 to 255.
enum RecordKind : std::uint16_t {
    kKindDB = 1001,
    kKindDW = 1002,
    kKindDS = 1003,
    kKindLP = 1004,
    kKindCAL = 1005,
};

// One code-producing statement found by pass 1.
struct ANALYSE_TYPE {
    std::uint16_t kind = 0; // opcode 0..255, or a RecordKind; the end marker has 0
    std::uint16_t address = 0;
    std::uint32_t line = 0; // editor line, counted from 0
    // The words behind the mnemonic or directive (DS: its text), kept by the
    // assembler until its next run.
    std::string_view operand;
};

// Error numbers 0 to 11 have descriptions in the language file; the capacity
// error carries its own text, since it names the limit that was reached.
enum AssemblerErrorNumber : int {
    kErrTrailingText = 0,
    kErrMissingOperand = 1,
    kErrBadValue = 2,
    kErrBadText = 3,
    kErrNotPlainName = 4,
    kErrNotEqu = 5,
    kErrNoCode = 6,
    kErrExpression = 7,
    kErrJumpDistance = 8,
    kErrLpRange = 9,
    kErrCalRange = 10,
    kErrOperandLength = 11,
    kErrCapacity = 12,
};

// The limit of the assembler's tables that a program ran into (error 12).
enum class Capacity { None, Statements, Symbols, Code };

struct AssemblerError {
    int number = 0;
    std::optional<std::size_t> line; // none for "No code to generate"
    // "Error n in line l: <line>", or "No code to generate".
    std::string message;
    // Built-in description of the capacity error; empty for the others,
    // whose descriptions come from the language file.
    std::string detail;
    // For the capacity error: which limit, and its value.
    Capacity capacity = Capacity::None;
    std::size_t capacityLimit = 0;
};

// The description of a capacity error, in German or English (Windows-1252):
// the language files have no line for it.
std::string capacityDescription(Capacity capacity, std::size_t limit, bool german);

// The two-pass assembler. Its tables and values stay from the end of one run
// to the start of the next, where the output commands read them.
class Assembler {
public:
    static constexpr std::size_t kRecordCapacity = 32769; // with the end marker
    static constexpr std::size_t kCodeCapacity = 32769;

    Assembler() = default;
    // The records point into the assembler's own text store.
    Assembler(const Assembler&) = delete;
    Assembler& operator=(const Assembler&) = delete;

    // Assembles the editor's lines. On failure lastError() tells the first
    // error and the tables hold partial results.
    bool Assemble(std::span<const std::string_view> lines);
    bool Assemble(std::span<const std::string> lines);

    const std::optional<AssemblerError>& lastError() const { return error_; }

    const EquivalTable& SymbolTable() const { return symbols_; }
    const std::vector<ANALYSE_TYPE>& AnalysisTable() const { return records_; }
    const std::vector<std::uint8_t>& CodeBuffer() const { return code_; }
    std::size_t CodeLength() const { return code_.size(); }
    std::uint16_t StartAddress() const { return startAddress_; }
    std::uint16_t EndAddress() const { return endAddress_; }
    bool RelativeJumpMode() const { return relativeJumpMode_; }
    std::int32_t PcDirectiveValue() const { return pcDirectiveValue_; }

private:
    void reset();
    void pass1Line(std::size_t index);
    bool handleControlDirective(std::string_view word, std::string_view rest, std::size_t index);
    bool tryLabel(std::string_view word, std::size_t index);
    bool handleDirective(std::string_view word, std::string_view rest, std::size_t index);
    bool handleMnemonic(std::string_view word, std::string_view rest, std::size_t index);
    void handleDefinition(std::string_view word, std::string_view rest, std::size_t index);
    void finishPass1();
    bool appendRecord(std::uint16_t kind, std::string_view operand, std::size_t index);
    bool appendSymbol(std::string_view name, std::string value, std::size_t index);

    void pass2Record(const ANALYSE_TYPE& record);
    void emitInstruction(const ANALYSE_TYPE& record);
    void emitRelativeJump(const ANALYSE_TYPE& record, std::string_view rest, bool forward);
    void emitOperands(const ANALYSE_TYPE& record, std::string_view rest, int length,
                      bool checkCount, bool bytesOnly);
    void emitLimited(const ANALYSE_TYPE& record, std::string_view rest, int maxValue, int error,
                     std::uint8_t base, bool twoBytes);
    bool readOperand(std::string_view word, std::size_t line, std::int32_t& value);
    bool putByte(std::uint8_t byte, std::size_t line);

    void fail(int number, std::size_t line, Capacity capacity = Capacity::None,
              std::size_t limit = 0);
    void failNoCode();

    std::span<const std::string_view> lines_;
    std::string lineBuffer_; // the line being read, normalised
    TextArena operands_;
    EquivalTable symbols_;
    std::vector<ANALYSE_TYPE> records_;
    std::vector<std::uint8_t> code_;
    std::uint16_t locationCounter_ = 0;
    std::uint16_t startAddress_ = 0;
    std::uint16_t endAddress_ = 0;
    bool relativeJumpMode_ = false;
    std::int32_t pcDirectiveValue_ = 0;
    bool conditionActive_ = true;
    std::optional<AssemblerError> error_;
    TMathParser parser_;
};

} // namespace kx
