#pragma once

#include "sim/cpu_state.h"
#include "sim/decode.h"
#include "sim/register_names.h"

#include <QString>
#include <cstdint>
#include <span>
#include <vector>

class QLabel;
class QTableWidget;
class QWidget;

namespace kx {

// The pieces the debugger window is drawn with: hexadecimal values, the
// register fields, tables of bytes and the instructions around PC.

QString hexText(unsigned value, int digits);

enum class RegisterWidth { Flag, Byte, Word };

struct RegisterField {
    const char* name;
    RegisterWidth width;
    int row;
    int column;
};

// A B I J K L M N / X Y P Q R DP PC / C Z H, as the window lays them out.
std::span<const RegisterField> registerFields();

QString registerText(unsigned value, RegisterWidth width);

// A value label: red and bold when the last command changed it (its
// property "changed" says so too).
void markValue(QLabel* label, const QString& text, bool changed);

// A table of 16 byte columns and `rows` rows, read-only, in the fixed font.
QTableWidget* makeByteTable(int rows, QWidget* parent, const QString& objectName);
// Text of a cell, red and bold when changed; the background is cleared.
void setByteCell(QTableWidget* table, int row, int column, const QString& text, bool changed);

// The name of an internal RAM cell that holds a register or a port latch
// ("A", "XL", "IA"), or empty.
QString internalCellName(int address);

// The instruction at PC with `after` more behind it and up to `before`
// ahead of it. Those before are decoded forward from `starts` (sorted
// addresses where a source line's code begins), each stretch from its own
// start, so a table of data between two lines cannot shift what follows.
std::vector<DecodedInstruction> instructionsAround(std::span<const std::uint8_t, 65536> memory,
                                                   const CpuState& cpu,
                                                   const std::vector<std::uint16_t>& starts,
                                                   int before, int after);

} // namespace kx
