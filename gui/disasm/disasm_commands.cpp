/*
 * Runs the disassembler over the editor's lines and shows the result as text. Both commands take a
 * copy of the lines from the form, pass it with the form's mnemonic table to the disassembling
 * functions and convert the resulting strings for Qt. One asks for a start address and only fills
 * the Disassembler window; the other fills that window and then replaces the editor's text.
 * Without editor lines, both return before changing either.
 */
#include "disasm/disasm_commands.h"

#include "app/status_bar.h"
#include "app/text_bridge.h"
#include "app/workbench.h"
#include "disasm/disassembler.h"
#include "disasm/disassembler_window.h"
#include "editor/color_memo.h"
#include "editor/editing_commands.h"
#include "editor/memo_positions.h"

#include <QPlainTextEdit>

namespace kx {
namespace {

QStringList toQStrings(const std::vector<std::string>& lines) {
    QStringList result;
    for (const std::string& line : lines) {
        result << fromCp1252(line);
    }
    return result;
}

} // namespace

void DisasmCommands::Disassemblieren1Click() {
    const ProgramState& state = form_.state();
    const auto text =
        form_.prompter().inputText(fromCp1252(state.Texts.DisassemblerCaption),
                                   fromCp1252(state.Texts.StartAddressPrompt), QString());
    if (!text || text->isEmpty()) {
        return;
    }
    // Parsing may yield no address; the check below then leaves the window's old contents in
    // place.
    const auto start = parseDisassemblyStart(toCp1252(*text).bytes);
    const std::vector<std::string> lines = form_.editorLines();
    if (!start || lines.empty()) {
        return;
    }
    TDisassembler* window = form_.disassembler();
    window->setLines(toQStrings(disassembleListing(form_.mnemonicTable(), lines, *start)));
    // Counted from the window after setLines(), whose lines() reports an empty text as 0 lines,
    // not as one blank line.
    window->DSB->setPanelText(1, QString::number(window->lines().size()) + QLatin1Char(' ') +
                                     fromCp1252(state.Texts.LinesGenerated));
    window->show();
    window->raise();
}

void DisasmCommands::InsFensterdisassemblieren1Click() {
    QPlainTextEdit* memo = form_.memo();
    const std::vector<std::string> lines = form_.editorLines();
    if (lines.empty()) {
        return;
    }
    const QTextCursor cursor = memo->textCursor();
    // Left empty when nothing is selected; the range then runs from 0 to size() - 1, which cannot
    // wrap because empty input has already returned.
    std::optional<LineRange> selection;
    if (cursor.hasSelection()) {
        // Qt counts a line break as one character, the core as two (CR LF). In "10", "20", "30"
        // the third line starts at 6 for Qt but at 8 for the core, so both ends are converted
        // before the length is taken.
        const MemoPositions positions(*memo);
        const int start = positions.toCore(cursor.selectionStart());
        const int end = positions.toCore(cursor.selectionEnd());
        selection = selectionLineRange(lines, static_cast<std::size_t>(start),
                                       static_cast<std::size_t>(end - start));
        if (!selection) {
            return; // a selection inside one line covers no whole line
        }
    }
    // The result lines also stand in the Disassembler window's list.
    const LineRange range = selection.value_or(LineRange{0, lines.size() - 1});
    form_.disassembler()->setLines(
        toQStrings(disassembleToSource(form_.mnemonicTable(), lines, range)));
    const std::vector<std::string> result =
        disassembleIntoEditor(form_.mnemonicTable(), lines, selection);
    // One edit, so one undo step brings the code back.
    QTextCursor all(memo->document());
    // The whole document is replaced, even for a selection: any line absent from the result is
    // gone from the editor.
    all.select(QTextCursor::Document);
    all.insertText(toQStrings(result).join(u'\n'));
    // The caret now stands on other text: describe what is there now.
    form_.editing().hintgen();
}

} // namespace kx
