/*
 * Supplies the building blocks of the debugger's views: register and byte texts, the marking of
 * changed values, tables of sixteen bytes a row, names for internal memory cells and the list of
 * instructions around the program counter. The functions keep no state between calls; what they
 * show comes in through their arguments, and colours are looked up at each call, so a changed
 * theme appears with the next update. makeByteTable fills its cells through setByteCell, which
 * later updates can use on the same cells.
 */
#include "sim/debugger_views.h"

#include "sim/debugger_colours.h"

#include <QFontDatabase>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <algorithm>
#include <array>
#include <iterator>
#include <utility>

namespace kx {
namespace {

// The last number counts from 0 within each value of the number before it: eight entries under 0,
// seven under 1, three under 2. The array size is written out, so it has to change along with the
// entries; too large a size would leave blank ones at the end.
constexpr std::array<RegisterField, 18> kRegisterFields = {{{"A", RegisterWidth::Byte, 0, 0},
                                                            {"B", RegisterWidth::Byte, 0, 1},
                                                            {"I", RegisterWidth::Byte, 0, 2},
                                                            {"J", RegisterWidth::Byte, 0, 3},
                                                            {"K", RegisterWidth::Byte, 0, 4},
                                                            {"L", RegisterWidth::Byte, 0, 5},
                                                            {"M", RegisterWidth::Byte, 0, 6},
                                                            {"N", RegisterWidth::Byte, 0, 7},
                                                            {"X", RegisterWidth::Word, 1, 0},
                                                            {"Y", RegisterWidth::Word, 1, 1},
                                                            {"P", RegisterWidth::Byte, 1, 2},
                                                            {"Q", RegisterWidth::Byte, 1, 3},
                                                            {"R", RegisterWidth::Byte, 1, 4},
                                                            {"DP", RegisterWidth::Word, 1, 5},
                                                            {"PC", RegisterWidth::Word, 1, 6},
                                                            {"C", RegisterWidth::Flag, 2, 0},
                                                            {"Z", RegisterWidth::Flag, 2, 1},
                                                            {"H", RegisterWidth::Byte, 2, 2}}};

} // namespace

// The digit count is a minimum and cuts nothing off: 0x1F with 4 digits gives "001F", 0x123 with 2
// gives "123".
QString hexText(unsigned value, int digits) {
    return QStringLiteral("%1").arg(value, digits, 16, QLatin1Char('0')).toUpper();
}

// The span points into a constant with static lifetime, so callers may keep it.
std::span<const RegisterField> registerFields() {
    return kRegisterFields;
}

// The width decides the form: 10 is "0A" as a byte and "000A" as a word, while a flag is written
// in decimal.
QString registerText(unsigned value, RegisterWidth width) {
    switch (width) {
    case RegisterWidth::Flag:
        return QString::number(value);
    case RegisterWidth::Byte:
        return hexText(value, 2);
    case RegisterWidth::Word:
        return hexText(value, 4);
    }
    // Reached only by a value outside the three widths.
    return {};
}

// Besides the look, the state is kept in the "changed" property. An empty style sheet takes colour
// and bold type away again once the value is unchanged.
void markValue(QLabel* label, const QString& text, bool changed) {
    label->setText(text);
    label->setProperty("changed", changed);
    label->setStyleSheet(
        changed ? QStringLiteral("color: %1; font-weight: bold;").arg(changedValueColour().name())
                : QString());
}

// Creates the item on first use, after which the table owns it, and reuses it later. Each call
// also clears the background, so a pointer's colour has to be set after this call, not before.
void setByteCell(QTableWidget* table, int row, int column, const QString& text, bool changed) {
    QTableWidgetItem* item = table->item(row, column);
    if (!item) {
        item = new QTableWidgetItem;
        item->setTextAlignment(Qt::AlignCenter);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        table->setItem(row, column, item);
    }
    item->setText(text);
    QFont font = table->font();
    font.setBold(changed);
    item->setFont(font);
    item->setForeground(changed ? QBrush(changedValueColour()) : QBrush());
    item->setBackground(QBrush());
}

// Builds a read-only table that shows all its rows without scrolling. The fixed-width font is set
// first because cell, row and header sizes are measured with it.
QTableWidget* makeByteTable(int rows, QWidget* parent, const QString& objectName) {
    auto* table = new QTableWidget(rows, 16, parent);
    table->setObjectName(objectName);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionMode(QAbstractItemView::NoSelection);
    table->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    QStringList columns;
    for (int column = 0; column < 16; ++column) {
        columns << QString::number(column, 16).toUpper();
    }
    table->setHorizontalHeaderLabels(columns);
    const int cell = table->fontMetrics().horizontalAdvance(QStringLiteral("00")) + 10;
    // A style's own minimum may be wider than a cell, and the total width below counts on exactly
    // this size.
    table->horizontalHeader()->setMinimumSectionSize(cell);
    table->horizontalHeader()->setDefaultSectionSize(cell);
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table->verticalHeader()->setDefaultSectionSize(table->fontMetrics().height() + 4);
    table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < 16; ++column) {
            setByteCell(table, row, column, QString(), false);
        }
    }
    // Room for a four-digit address in the row header.
    const int header = table->fontMetrics().horizontalAdvance(QStringLiteral("0000")) + 12;
    table->verticalHeader()->setFixedWidth(header);
    // Adds up headers, cells and frame, as no scroll bar could reach a part that is cut off. With
    // a header of 40, cells of 26 and a frame of 1 the width is 40 + 16 * 26 + 2 = 458.
    table->setFixedSize(header + 16 * cell + 2 * table->frameWidth(),
                        table->horizontalHeader()->sizeHint().height() +
                            rows * table->verticalHeader()->defaultSectionSize() +
                            2 * table->frameWidth());
    return table;
}

// Names the cells 0 to 11 and the four ports; another address, a negative one included, gives an
// empty string. The pairs stand low byte first: 4 is XL, 5 is XH.
QString internalCellName(int address) {
    static constexpr std::array<const char*, 12> registers = {"I",  "J",  "A", "B", "XL", "XH",
                                                              "YL", "YH", "K", "L", "M",  "N"};
    if (address >= 0 && address < static_cast<int>(registers.size())) {
        return QString::fromLatin1(registers[static_cast<std::size_t>(address)]);
    }
    static constexpr std::array<const char*, 4> ports = {"IA", "IB", "FO", "C"};
    // The offset from kPortIA is the index, so the constants must stay consecutive in the order of
    // the list.
    if (address >= kPortIA && address <= kPortC) {
        return QString::fromLatin1(ports[static_cast<std::size_t>(address - kPortIA)]);
    }
    return {};
}

// Instructions differ in length and cannot be decoded backwards, so the lines before PC are found
// from `starts`, which must be ascending for the binary search. Each stretch is decoded forwards
// from such a start.
std::vector<DecodedInstruction> instructionsAround(std::span<const std::uint8_t, 65536> memory,
                                                   const CpuState& cpu,
                                                   const std::vector<std::uint16_t>& starts,
                                                   int before, int after) {
    std::vector<DecodedInstruction> shown;
    auto next = std::lower_bound(starts.begin(), starts.end(), cpu.pc);
    while (next != starts.begin() && static_cast<int>(shown.size()) < before) {
        const auto start = std::prev(next);
        // A program counter far from any source line (in data, or in code
        // loaded elsewhere) gets no lines before it.
        if (cpu.pc - *start > 256) {
            break;
        }
        // A stretch ends at the next start or at PC, whichever is lower. With starts &2003 and
        // &2010 and PC at &2005, it covers &2003 and &2004 only.
        const int end = next == starts.end() ? cpu.pc : std::min<int>(*next, cpu.pc);
        std::vector<DecodedInstruction> stretch;
        for (int address = *start; address < end;) {
            stretch.push_back(decodeInstruction(memory, static_cast<std::uint16_t>(address)));
            // Moves on by at least one byte, so a decoded length of 0 cannot hang the loop.
            address += std::max<int>(1, stretch.back().length);
        }
        shown.insert(shown.begin(), stretch.begin(), stretch.end());
        next = start;
    }
    // One stretch may hold several instructions and overshoot the wanted number; the ones farthest
    // from PC are dropped.
    if (static_cast<int>(shown.size()) > before) {
        shown.erase(shown.begin(), shown.end() - before);
    }
    // Kept as an int so that it can pass &FFFF and end the loop instead of wrapping to 0. Near the
    // end of memory the list is therefore shorter.
    int address = cpu.pc;
    for (int line = 0; line <= after && address <= 0xFFFF; ++line) {
        const auto at = static_cast<std::uint16_t>(address);
        // Only the instruction at PC is decoded with the current H; by the time a later one runs,
        // the register may hold something else.
        shown.push_back(decodeInstruction(
            memory, at, at == cpu.pc ? std::optional<std::uint8_t>(cpu.h) : std::nullopt));
        address += std::max<int>(1, shown.back().length);
    }
    return shown;
}

} // namespace kx
