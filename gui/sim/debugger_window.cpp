/*
 * Builds the debugger's tool window and fills its panes from a Simulator that it reads through a
 * const pointer. The constructor creates the widgets once; refresh() then redraws registers,
 * internal RAM, memory view, disassembly and display, one helper for each. The setters for the
 * simulator, the baseline, the breakpoints and the instruction starts only store what they get, so
 * the window shows the new state at the next refresh(), which showEvent() and setGerman() also
 * call. Red marks come from comparing the live machine with baseline_, which counts only when its
 * memory holds exactly 65536 bytes.
 */
#include "sim/debugger_window.h"

#include "app/text_bridge.h"
#include "app/window_placement.h"
#include "sim/debugger_colours.h"
#include "sim/debugger_views.h"
#include "sim/lcd_image.h"
#include "sim/lcd_view.h"
#include "sim/simulator.h"
#include "sim/timing.h"
#include "text/number_literal.h"

#include <QAction>
#include <QComboBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTableWidget>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>

namespace kx {

// Creates the widgets from top to bottom, with the labels still untranslated. The closing
// setGerman() gives them their texts and ends in refresh(), which touches every pane, so it has to
// stay behind the creation of the last widget.
TDebugger::TDebugger(QWidget* parent) : QWidget(parent, Qt::Tool) {
    setObjectName(QStringLiteral("Debugger"));
    // Stepping from the editor shows the window without taking the keys away.
    setAttribute(Qt::WA_ShowWithoutActivating);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 0, 6, 6);
    tools_ = new QToolBar(this);
    tools_->setObjectName(QStringLiteral("DebuggerTools"));
    tools_->setIconSize(QSize(18, 18));
    layout->addWidget(tools_);

    auto* modelRow = new QHBoxLayout;
    modelLabel_ = new QLabel(this);
    modelLabel_->setObjectName(QStringLiteral("SimModelLabel"));
    modelChooser_ = new QComboBox(this);
    modelChooser_->setObjectName(QStringLiteral("SimModel"));
    // Each id listed here needs a machine map, because the model number from that map is stored as
    // the item's data. chosenModel() reads that number back instead of parsing the visible name.
    for (std::string_view id : simulatedModelIds()) {
        const QString name = QStringLiteral("PC-") + QString::fromLatin1(id.data(), id.size());
        modelChooser_->addItem(name, static_cast<int>(findMachineMap(id)->model));
    }
    modelChooser_->setCurrentIndex(modelChooser_->findData(static_cast<int>(SimModel::PC1360)));
    modelChooser_->hide();
    // activated comes only from a choice made by the user, so selecting an entry in code, as the
    // line for the PC-1360 does, never emits modelChosen().
    connect(modelChooser_, &QComboBox::activated, this, [this] { emit modelChosen(); });
    modelRow->addWidget(modelLabel_);
    modelRow->addWidget(modelChooser_);
    modelRow->addStretch();
    layout->addLayout(modelRow);

    auto* top = new QHBoxLayout;
    auto* displayColumn = new QVBoxLayout;
    lcd_ = new TLcdView(this);
    lcdNote_ = new QLabel(this);
    lcdNote_->setObjectName(QStringLiteral("LcdNote"));
    lcdNote_->setWordWrap(true);
    // The note takes the display's place in this column. Fixing it to the display's width makes
    // the long text wrap and keeps the registers beside it from moving sideways.
    lcdNote_->setFixedWidth(lcd_->sizeHint().width());
    lcdNote_->hide();
    displayColumn->addWidget(lcd_);
    displayColumn->addWidget(lcdNote_);
    displayColumn->addStretch();
    top->addLayout(displayColumn);
    auto* registerBox = new QWidget(this);
    auto* grid = new QGridLayout(registerBox);
    grid->setContentsMargins(0, 0, 0, 0);
    buildRegisters(registerBox, grid);
    top->addWidget(registerBox);
    top->addStretch();
    layout->addLayout(top);
    auto* counts = new QHBoxLayout;
    steps_ = new QLabel(this);
    steps_->setObjectName(QStringLiteral("StepCount"));
    cycles_ = new QLabel(this);
    cycles_->setObjectName(QStringLiteral("CycleCount"));
    counts->addWidget(steps_);
    counts->addSpacing(16);
    counts->addWidget(cycles_, 1);
    layout->addLayout(counts);

    auto* middle = new QHBoxLayout;
    auto* ramColumn = new QVBoxLayout;
    ramTitle_ = new QLabel(this);
    // Six rows of 16 make 96 cells, addresses 00h to 5Fh. showInternalRam() finds a cell by
    // dividing its address by 16, so kInternalRamSize must not exceed the rows made here.
    ram_ = makeByteTable(6, this, QStringLiteral("InternalRam"));
    QStringList rows;
    for (int row = 0; row < 6; ++row) {
        rows << hexText(static_cast<unsigned>(row * 16), 2);
        for (int column = 0; column < 16; ++column) {
            // Row 2, column 5 gives 2 * 16 + 5 = 37, shown as 25h. What a cell is called does not
            // depend on the machine's state, so the tool tips are set once here and not on
            // refresh.
            const int address = row * 16 + column;
            const QString name = internalCellName(address);
            ram_->item(row, column)
                ->setToolTip(name.isEmpty()
                                 ? hexText(static_cast<unsigned>(address), 2) + QLatin1Char('h')
                                 : hexText(static_cast<unsigned>(address), 2) +
                                       QStringLiteral("h: ") + name);
        }
    }
    ram_->setVerticalHeaderLabels(rows);
    ramColumn->addWidget(ramTitle_);
    ramColumn->addWidget(ram_);

    auto* memoryRow = new QHBoxLayout;
    memoryTitle_ = new QLabel(this);
    memorySource_ = new QComboBox(this);
    memorySource_->setObjectName(QStringLiteral("MemorySource"));
    memorySource_->setEditable(true);
    memorySource_->addItems({QStringLiteral("DP"), QStringLiteral("X"), QStringLiteral("Y")});
    // A typed address is followed as it stands and does not become a new entry in the list.
    memorySource_->setInsertPolicy(QComboBox::NoInsert);
    // Connected only after the entries are in: adding the first one already changes the current
    // text, and showMemory() would then run while memory_ is still null.
    connect(memorySource_, &QComboBox::currentTextChanged, this, [this] { showMemory(); });
    memoryRow->addWidget(memoryTitle_);
    memoryRow->addWidget(memorySource_);
    memoryRow->addStretch();
    ramColumn->addLayout(memoryRow);
    memory_ = makeByteTable(kMemoryRows, this, QStringLiteral("Memory"));
    ramColumn->addWidget(memory_);
    ramColumn->addStretch();
    middle->addLayout(ramColumn);

    auto* codeColumn = new QVBoxLayout;
    disassemblyTitle_ = new QLabel(this);
    disassembly_ = new QListWidget(this);
    disassembly_->setObjectName(QStringLiteral("Disassembly"));
    disassembly_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    disassembly_->setSelectionMode(QAbstractItemView::NoSelection);
    // Room for 44 characters. The columns before the instruction text in showDisassembly() take 1
    // + 1 + 1 + 4 + 2 + 13 + 1 = 23 of them, which leaves about 21 for the text itself.
    disassembly_->setMinimumWidth(disassembly_->fontMetrics().horizontalAdvance(QLatin1Char('0')) *
                                  44);
    codeColumn->addWidget(disassemblyTitle_);
    codeColumn->addWidget(disassembly_);
    middle->addLayout(codeColumn, 1);
    layout->addLayout(middle, 1);

    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("StopText"));
    status_->setWordWrap(true);
    status_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    status_->setFrameShape(QFrame::StyledPanel);
    layout->addWidget(status_);
    setGerman(true);
    refresh();
}

// Gives each field two neighbouring grid columns, so field column 3 becomes grid columns 6
// (caption) and 7 (value). The value labels are filed under the field's name, and showRegisters()
// looks them up with at(), which throws on a missing name; both must therefore walk the same
// registerFields().
void TDebugger::buildRegisters(QWidget* parent, QGridLayout* grid) {
    const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    for (const RegisterField& field : registerFields()) {
        const QString name = QString::fromLatin1(field.name);
        auto* caption = new QLabel(name, parent);
        caption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        auto* value = new QLabel(parent);
        value->setObjectName(QStringLiteral("Reg") + name);
        value->setFont(fixed);
        // Wide enough for four digits from the start, so the grid does not shift when a dash gives
        // way to a 16-bit value.
        value->setMinimumWidth(QFontMetrics(fixed).horizontalAdvance(QStringLiteral("0000")) + 4);
        grid->addWidget(caption, field.row, field.column * 2);
        grid->addWidget(value, field.row, field.column * 2 + 1);
        registers_[name] = value;
        registerNames_[name] = caption;
    }
}

// Keeps the bare pointer without owning it. The simulator has to outlive its use here, so pass
// null or another one before it is destroyed; nothing is redrawn until refresh().
void TDebugger::setSimulator(const Simulator* simulator) {
    simulator_ = simulator;
}

// A baseline with empty memory is allowed and switches the red marks off for registers as well as
// for bytes.
void TDebugger::setBaseline(MachineBaseline baseline) {
    baseline_ = std::move(baseline);
}

void TDebugger::setBreakpoints(std::vector<std::uint16_t> addresses) {
    breakpoints_ = std::move(addresses);
    // showDisassembly() looks breakpoints up with a binary search, which needs them in ascending
    // order whatever order the caller used.
    std::sort(breakpoints_.begin(), breakpoints_.end());
}

void TDebugger::setInstructionStarts(std::vector<std::uint16_t> addresses) {
    starts_ = std::move(addresses);
    // instructionsAround() expects its starting points sorted.
    std::sort(starts_.begin(), starts_.end());
}

void TDebugger::setStatus(const QString& text) {
    status_->setText(text);
}

QString TDebugger::status() const {
    return status_->text();
}

// Replaces the whole tool bar; a null entry in the list stands for a separator. Clearing the bar
// only takes the actions off it, so they still belong to whoever created them.
void TDebugger::setCommands(const QList<QAction*>& actions) {
    tools_->clear();
    for (QAction* action : actions) {
        if (action) {
            tools_->addAction(action);
        } else {
            tools_->addSeparator();
        }
    }
}

void TDebugger::setGerman(bool german) {
    // Stored first, because offerModelChoice() and the refresh at the end pick their language from
    // this member.
    german_ = german;
    setWindowTitle(QStringLiteral("Debugger"));
    ramTitle_->setText(german ? QStringLiteral("Interner RAM (P blau, Q gr\u00fcn, R orange)")
                              : QStringLiteral("Internal RAM (P blue, Q green, R orange)"));
    memoryTitle_->setText(german ? QStringLiteral("Speicher ab:") : QStringLiteral("Memory at:"));
    memorySource_->setToolTip(german ? QStringLiteral("DP, X, Y oder eine Adresse wie &8030")
                                     : QStringLiteral("DP, X, Y or an address such as &8030"));
    disassemblyTitle_->setText(german ? QStringLiteral("Befehle um den Programmz\u00e4hler")
                                      : QStringLiteral("Instructions around the program counter"));
    // refresh() renews the model line only while mainModel_ is empty, so a line that names an
    // unsupported model has to be translated by this call.
    offerModelChoice(mainModel_);
    refresh();
}

// Callers inside the class pass mainModel_ itself, so the parameter may refer to the member being
// assigned; that assignment leaves the text as it was. With an empty name the chooser disappears
// and the label names the model of the current simulator, or nothing after the colon when there is
// none.
void TDebugger::offerModelChoice(const QString& mainModel) {
    mainModel_ = mainModel;
    modelChooser_->setVisible(!mainModel.isEmpty());
    if (mainModel.isEmpty()) {
        const QString shown =
            simulator_ ? QStringLiteral("PC-") + QString::fromLatin1(simulator_->map().id.data(),
                                                                     simulator_->map().id.size())
                       : QString();
        modelLabel_->setText(
            (german_ ? QStringLiteral("Modell: %1") : QStringLiteral("Model: %1")).arg(shown));
        return;
    }
    // The E500 gets a wording of its own because its processor is a different one; for other names
    // the reason given is the unknown memory layout.
    const bool e500 = mainModel.compare(QLatin1String("E500"), Qt::CaseInsensitive) == 0;
    const QString name = QStringLiteral("PC-") + mainModel;
    if (e500) {
        modelLabel_->setText(
            german_ ? QStringLiteral("Der %1 hat keinen SC61860. Simuliert wird:").arg(name)
                    : QStringLiteral("The %1 has no SC61860. Simulated model:").arg(name));
    } else {
        modelLabel_->setText(
            german_ ? QStringLiteral("Den Speicher des %1 kennt der Simulator nicht. Simuliert "
                                     "wird:")
                          .arg(name)
                    : QStringLiteral("The simulator does not know the memory of the %1. "
                                     "Simulated model:")
                          .arg(name));
    }
}

// Turns the number stored with the entry by the constructor back into the enum, whether or not the
// chooser is visible at the moment.
SimModel TDebugger::chosenModel() const {
    return static_cast<SimModel>(modelChooser_->currentData().toInt());
}

void TDebugger::showEvent(QShowEvent* event) {
    // Only the first showing sizes and places the window, so later ones leave it where the user
    // moved it. The size is settled before the placement, which needs the final dimensions.
    if (!placed_) {
        placed_ = true;
        adjustSize();
        centreOver(*this, parentWidget());
    }
    QWidget::showEvent(event);
    // The setters may have stored new data while the window was hidden, so its content is brought
    // up to date each time it appears.
    refresh();
}

void TDebugger::refresh() {
    // With no main model named, the label shows the simulator's own model, which may have changed
    // since the last refresh. The other wordings do not depend on the simulator.
    if (mainModel_.isEmpty()) {
        offerModelChoice(mainModel_);
    }
    showRegisters();
    showInternalRam();
    showMemory();
    showDisassembly();
    showDisplay();
    // Shown and hidden parts take their places now rather than at the next
    // turn of the event loop, so the window never shows a half-done layout.
    layout()->activate();
}

// Answers false without a simulator or a full baseline. The size check also guards the index: the
// highest address, FFFFh, is the last of 65536 elements.
bool TDebugger::changedByte(std::uint16_t address) const {
    return simulator_ && baseline_.memory.size() == 65536 &&
           baseline_.memory[address] != simulator_->peek(address);
}

void TDebugger::showRegisters() {
    const bool compare = simulator_ && baseline_.memory.size() == 65536;
    for (const RegisterField& field : registerFields()) {
        QLabel* label = registers_.at(QString::fromLatin1(field.name));
        if (!simulator_) {
            markValue(label, QStringLiteral("-"), false);
            continue;
        }
        // A name that registerValue() does not know counts as 0 here and in the baseline below, so
        // it shows as zero and never as changed.
        const unsigned now = registerValue(simulator_->cpu(), field.name).value_or(0);
        const bool changed = compare && registerValue(baseline_.cpu, field.name).value_or(0) != now;
        markValue(label, registerText(now, field.width), changed);
    }
    if (!simulator_) {
        steps_->clear();
        cycles_->clear();
        return;
    }
    steps_->setText((german_ ? QStringLiteral("Schritte: %1") : QStringLiteral("Steps: %1"))
                        .arg(simulator_->steps()));
    cycles_->setText(
        fromCp1252(timingText(simulator_->knownCycles(), simulator_->uncountedSteps(), german_)));
}

// Redraws each cell, blank when there is no simulator. Values are compared with the CPU state in
// the baseline, yet the size of the baseline's memory decides whether there is anything to compare
// with.
void TDebugger::showInternalRam() {
    const bool compare = simulator_ && baseline_.memory.size() == 65536;
    for (int address = 0; address < static_cast<int>(kInternalRamSize); ++address) {
        const int row = address / 16;
        const int column = address % 16;
        if (!simulator_) {
            setByteCell(ram_, row, column, QString(), false);
            continue;
        }
        const CpuState& cpu = simulator_->cpu();
        const auto cell = static_cast<std::size_t>(address);
        // Goes before the colouring below because it also clears the background; this is how the
        // colours of P, Q and R vanish from cells they have left.
        setByteCell(ram_, row, column, hexText(cpu.ram[cell], 2),
                    compare && baseline_.cpu.ram[cell] != cpu.ram[cell]);
        QTableWidgetItem* item = ram_->item(row, column);
        // R over Q over P where they point at the same cell: the stack matters most.
        if (address == cpu.r) {
            item->setBackground(stackPointerColour());
        } else if (address == cpu.q) {
            item->setBackground(qPointerColour());
        } else if (address == cpu.p) {
            item->setBackground(pPointerColour());
        } else if (!internalCellName(address).isEmpty()) {
            item->setBackground(namedCellColour());
        }
    }
}

// Works out which address the memory view follows. DP, X and Y are matched in either case and read
// from the CPU at each call, so the view moves along with the register; other text is read as a
// number. No simulator, or a number outside 0 to FFFFh, gives no address.
std::optional<std::uint16_t> TDebugger::followedAddress() const {
    if (!simulator_) {
        return std::nullopt;
    }
    const QString source = memorySource_->currentText().trimmed();
    const CpuState& cpu = simulator_->cpu();
    if (source.compare(QLatin1String("DP"), Qt::CaseInsensitive) == 0) {
        return cpu.dp;
    }
    if (source.compare(QLatin1String("X"), Qt::CaseInsensitive) == 0) {
        return cpu.x();
    }
    if (source.compare(QLatin1String("Y"), Qt::CaseInsensitive) == 0) {
        return cpu.y();
    }
    const std::int32_t value = ParseNumber(source.toLatin1().toStdString());
    // Checked before the narrowing below, which would otherwise wrap 10000h round to 0000h.
    if (value < 0 || value > 0xFFFF) {
        return std::nullopt;
    }
    return static_cast<std::uint16_t>(value);
}

// Runs on each change of the chooser's text as well as from refresh(), so it meets half-typed
// input. Text that yields no address disables the table and empties its cells and row headings.
void TDebugger::showMemory() {
    const auto followed = followedAddress();
    memory_->setEnabled(followed.has_value());
    if (!followed) {
        for (int row = 0; row < kMemoryRows; ++row) {
            memory_->setVerticalHeaderItem(row, new QTableWidgetItem(QString()));
            for (int column = 0; column < 16; ++column) {
                setByteCell(memory_, row, column, QString(), false);
            }
        }
        return;
    }
    // Two rows before the followed address, so what a decrementing pointer
    // is about to touch shows as well.
    const int last = 0x10000 - kMemoryRows * 16;
    // Computed as int so that going below zero can be caught. Following 8035h starts at 8030h -
    // 20h = 8010h and puts the address in the third row. 0005h would start at -20h and is held at
    // 0; FFF5h would start at FFD0h and is held at FF80h, so the eight rows end exactly at FFFFh.
    const int first = std::clamp((*followed & 0xFFF0) - 0x20, 0, last);
    for (int row = 0; row < kMemoryRows; ++row) {
        memory_->setVerticalHeaderItem(
            row, new QTableWidgetItem(hexText(static_cast<unsigned>(first + row * 16), 4)));
        for (int column = 0; column < 16; ++column) {
            const auto address = static_cast<std::uint16_t>(first + row * 16 + column);
            setByteCell(memory_, row, column, hexText(simulator_->peek(address), 2),
                        changedByte(address));
            QTableWidgetItem* item = memory_->item(row, column);
            item->setToolTip(QLatin1Char('&') + hexText(address, 4));
            // Coloured after setByteCell() has cleared the background, so only the followed byte
            // carries the mark.
            if (address == *followed) {
                item->setBackground(pPointerColour());
            }
        }
    }
}

// Rebuilds the list from nothing, and leaves it empty without a simulator. Each line holds the PC
// arrow, the breakpoint dot, the address, the bytes and the instruction text.
void TDebugger::showDisassembly() {
    disassembly_->clear();
    if (!simulator_) {
        return;
    }
    const auto memory = simulator_->memory();
    const CpuState& cpu = simulator_->cpu();
    const std::vector<DecodedInstruction> shown =
        instructionsAround(memory, cpu, starts_, kLinesBefore, kLinesAfter);
    for (const DecodedInstruction& instruction : shown) {
        QString bytes;
        for (int i = 0; i < std::min<int>(instruction.length, 4); ++i) {
            // Kept as int so it can pass FFFFh. A three-byte instruction at FFFFh then shows one
            // byte instead of going on at 0000h.
            const int at = instruction.address + i;
            if (at <= 0xFFFF) {
                bytes += hexText(memory[static_cast<std::size_t>(at)], 2) + QLatin1Char(' ');
            }
        }
        // Four bytes with their spaces take 12 characters and the ellipsis makes 13, just the
        // width of the byte column below, so even long entries keep the text aligned.
        if (instruction.length > 4) {
            bytes += QStringLiteral("\u2026");
        }
        const bool isPc = instruction.address == cpu.pc;
        const bool breakpoint =
            std::binary_search(breakpoints_.begin(), breakpoints_.end(), instruction.address);
        // The negative width pads the bytes on the right. The instruction text is filled in last,
        // so a percent sign with a digit in it cannot be taken for another place marker.
        const QString text = QStringLiteral("%1%2 %3  %4 %5")
                                 .arg(isPc ? QStringLiteral("\u25ba") : QStringLiteral(" "))
                                 .arg(breakpoint ? QStringLiteral("\u25cf") : QStringLiteral(" "))
                                 .arg(hexText(instruction.address, 4))
                                 .arg(bytes, -13)
                                 .arg(QString::fromStdString(instruction.text));
        // Naming the list as parent appends the item and hands it over, so the next clear()
        // deletes it.
        auto* item = new QListWidgetItem(text, disassembly_);
        item->setData(Qt::UserRole, instruction.address);
        if (breakpoint) {
            item->setBackground(breakpointLineColour());
        }
        // Comes after the breakpoint colour and replaces it on the same line; the dot in the text
        // still tells that a breakpoint is there.
        if (isPc) {
            QFont font = disassembly_->font();
            font.setBold(true);
            item->setFont(font);
            item->setBackground(currentLineColour());
        }
    }
}

// Chooses between blank glass without a simulator, a note when lcdImage() gives no image, the text
// for a display that is off, and the image itself. Each path sets the visibility of both the
// display and the note, so nothing stays over from the refresh before.
void TDebugger::showDisplay() {
    if (!simulator_) {
        lcd_->clear();
        lcd_->show();
        lcdNote_->hide();
        return;
    }
    const MachineMap& map = simulator_->map();
    const auto image = lcdImage(map, simulator_->memory(), simulator_->displayOn());
    if (!image) {
        lcd_->hide();
        lcdNote_->setText(
            (german_ ? QStringLiteral("Die Anzeige des PC-%1 zeigt der Simulator nicht: wie ihr "
                                      "Speicher auf die Punkte verteilt ist, ist nicht genau "
                                      "genug bekannt.")
                     : QStringLiteral("The simulator does not show the display of the PC-%1: how "
                                      "its memory maps to the dots is not known well enough."))
                .arg(QString::fromLatin1(map.id.data(), map.id.size())));
        lcdNote_->show();
        return;
    }
    lcdNote_->hide();
    lcd_->show();
    // Asked only after the image is known to exist, so a model whose display cannot be drawn keeps
    // its note even while the display is off.
    if (!simulator_->displayOn()) {
        lcd_->showOff(german_ ? QStringLiteral("Anzeige aus") : QStringLiteral("display off"));
        return;
    }
    // An annunciator address of 0 means the map has no symbol byte. Passing no value then makes
    // the view leave the symbol row out instead of reading address 0.
    lcd_->showImage(*image, map.annunciators != 0
                                ? std::optional<std::uint8_t>(simulator_->peek(map.annunciators))
                                : std::nullopt);
}

} // namespace kx
