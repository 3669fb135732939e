/*
 * Renumbers the BASIC program in the editor, beeps when the line at the caret grows past the
 * model's limit, and tells the size of the program in bytes. The BASIC work needs the profile and
 * command table of the current model, so it stops when no table is loaded. Renumbering passes its
 * checks and two questions first and hands the new lines to the editor in one step at the end. The
 * limit check runs on the editor's textChanged signal and obeys a checkable action whose state is
 * kept in the settings.
 */
#include "basic/basic_commands.h"

#include "app/text_bridge.h"
#include "app/workbench.h"
#include "assembler/assembler_commands.h"
#include "basic/model_commands.h"
#include "basic/program_size.h"
#include "basic/renumber.h"
#include "disasm/disassembler_window.h"
#include "editor/color_memo.h"

#include <QAction>
#include <QApplication>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>

namespace kx {
namespace {

// None gives an empty text; BasicRENUM1Click calls this after it has seen another value. The line
// count in the text is the size of the list handed to renumber(), an added closing line included.
QString refusalText(RenumberRefusal refusal, std::int64_t start, std::int64_t step,
                    std::size_t lines) {
    switch (refusal) {
    case RenumberRefusal::StartNotPositive:
        return QStringLiteral("Die neue Startzeile muss gr\u00f6\u00dfer als 0 sein.");
    case RenumberRefusal::StepNotPositive:
        return QStringLiteral("Die Schrittweite muss gr\u00f6\u00dfer als 0 sein.");
    case RenumberRefusal::BeyondLimit:
        return QStringLiteral(
                   "Mit Startzeile %1 und Schrittweite %2 reichen die Zeilennummern "
                   "f\u00fcr %3 Zeilen \u00fcber %4 hinaus. Es wurde nichts ge\u00e4ndert.")
            .arg(start)
            .arg(step)
            .arg(lines)
            .arg(kRenumberLimit);
    case RenumberRefusal::None:
        break;
    }
    return {};
}

// Why a line stops renumbering, with the line as it stands (cut when long).
QString badLineText(const RenumberBadLine& bad, const std::string& line, bool german) {
    const QString shown = shownLine(line);
    const QString number = shownLine(bad.number);
    QString reason;
    switch (bad.problem) {
    case RenumberLineProblem::NoLineNumber:
        reason = german ? QStringLiteral("hat keine Zeilennummer")
                        : QStringLiteral("has no line number");
        break;
    case RenumberLineProblem::LineNumberZero:
        reason = german ? QStringLiteral("hat die Zeilennummer 0; Zeilen z\u00e4hlen ab 1")
                        : QStringLiteral("has the line number 0; lines are numbered from 1");
        break;
    case RenumberLineProblem::LineNumberTooLarge:
        reason =
            german
                ? QStringLiteral("hat die Zeilennummer %1, gr\u00f6\u00dfer als 65535").arg(number)
                : QStringLiteral("has the line number %1, above 65535").arg(number);
        break;
    }
    return german ? QStringLiteral("Zeile %1 %2:\n%3\nEs wurde nichts ge\u00e4ndert.")
                        .arg(bad.lineIndex + 1)
                        .arg(reason, shown)
                  : QStringLiteral("Line %1 %2:\n%3\nNothing was changed.")
                        .arg(bad.lineIndex + 1)
                        .arg(reason, shown);
}

} // namespace

// The window is the Qt parent of this object and of the action, so it deletes both. form_ is a
// plain reference and must outlive this object.
BasicCommands::BasicCommands(Workbench& form) : QObject(&form.window()), form_(form) {
    lineLimit_ = new QAction(QStringLiteral("&Zeilenbeschr\u00e4nkung"), &form_.window());
    lineLimit_->setObjectName(QStringLiteral("Zeilenbeschrnkung1"));
    lineLimit_->setCheckable(true);
    // setChecked() from code does not emit triggered, so restoring the check mark that way does
    // not write the settings again.
    connect(lineLimit_, &QAction::triggered, this, &BasicCommands::Zeilenbeschrnkung1Click);
    connect(form_.memo(), &QPlainTextEdit::textChanged, this, &BasicCommands::checkLineLimit);
}

void BasicCommands::Zeilenbeschrnkung1Click() {
    form_.settings().lineLimit = lineLimit_->isChecked();
    form_.speicherini();
}

// Measures the caret's line alone. After pasting several lines this is the line where the caret
// ends up, and a long line further up stays unnoticed until it is edited.
void BasicCommands::checkLineLimit() {
    if (!lineLimit_->isChecked() || form_.assemblerModeChecked()) {
        return;
    }
    const ModelCommands& models = form_.models();
    if (!models.commandTableLoaded()) {
        // Without the table no line can be measured; say so once, not on
        // every keystroke (and again only after a table was back).
        if (!missingTableReported_) {
            missingTableReported_ = true;
            form_.models().reportMissingCommandFile();
        }
        return;
    }
    missingTableReported_ = false;
    // The limit is checked on code page bytes, not on the editor's UTF-16 text.
    const std::string line = toCp1252(form_.memo()->textCursor().block().text()).bytes;
    if (exceedsLineLimit(models.profile(), models.tables(), line)) {
        QApplication::beep();
        emit beeped();
    }
}

// Works on a copy of the editor's lines until renumber() has accepted start and step. The bad-line
// check comes before the questions, so the user does not type numbers for a program that cannot be
// renumbered.
void BasicCommands::BasicRENUM1Click() {
    QPlainTextEdit* memo = form_.memo();
    std::vector<std::string> lines = form_.editorLines();
    if (lines.empty()) {
        return;
    }
    // The jump targets are found with the model's keywords: without them
    // the lines would get new numbers and their jumps would not follow.
    const ModelCommands& models = form_.models();
    if (!models.commandTableLoaded()) {
        form_.models().reportMissingCommandFile();
        return;
    }
    const ProgramState& state = form_.state();
    const QString caption = fromCp1252(state.Texts.RenumCaption);
    // The list must end with an empty line. "10 CLS", "20 END" gets a third, empty entry; a text
    // that already ends in a line break is left as it is.
    const bool addClosingLine = !lines.back().empty();
    if (addClosingLine) {
        lines.emplace_back();
    }
    // A line without a proper number has nothing to renumber: rewriting it
    // would eat the start of its text.
    if (const std::optional<RenumberBadLine> bad = findBadLineNumber(lines)) {
        form_.prompter().message(badLineText(*bad, lines[bad->lineIndex], form_.germanTexts()),
                                 caption, Prompter::Icon::Warning, Prompter::Buttons::Ok);
        return;
    }
    // The editor gets the same closing line once the line check has passed; before that, the
    // bad-line message could not say that nothing was changed.
    if (addClosingLine) {
        QTextCursor end(memo->document());
        end.movePosition(QTextCursor::End);
        end.insertText(QStringLiteral("\n"));
    }
    // An input box counts as it stands when it closes, cancelled or not.
    const QString startAnswer =
        form_.prompter()
            .inputText(caption, fromCp1252(state.Texts.RenumStartPrompt), QString())
            .value_or(QString());
    const std::optional<std::int64_t> start = parseWholeNumber(toCp1252(startAnswer).bytes);
    if (!start) {
        return;
    }
    // The start is offered as the step, and it also stands in when this box is cancelled: start
    // 100 with a cancelled second box gives step 100, so the lines become 100, 200, 300. To stop
    // here the user has to enter something that is no whole number.
    const QString stepAnswer =
        form_.prompter()
            .inputText(caption, fromCp1252(state.Texts.RenumStepPrompt), startAnswer)
            .value_or(startAnswer);
    const std::optional<std::int64_t> step = parseWholeNumber(toCp1252(stepAnswer).bytes);
    if (!step) {
        return;
    }
    const RenumberResult result =
        renumber(lines, *start, *step, BasicLineReader(models.profile(), models.tables()));
    if (result.refusal != RenumberRefusal::None) {
        form_.disassembler()->close();
        form_.prompter().message(refusalText(result.refusal, *start, *step, lines.size()), caption,
                                 Prompter::Icon::Warning, Prompter::Buttons::Ok);
        return;
    }
    // A jump whose target was not found does not stop the renumbering. The user gets one warning
    // per entry, with the old and new number of the line that holds the jump; the target is shown
    // as written when its text is known, else as a number.
    for (const RenumberNotFound& missing : result.notFound) {
        const QString text = fromCp1252(state.Texts.RenumInLine) + QLatin1Char(' ') +
                             fromCp1252(missing.oldNumber) + QStringLiteral(" -> ") +
                             fromCp1252(missing.newNumber) + QLatin1Char(' ') +
                             fromCp1252(state.Texts.RenumTriesTo) + QLatin1Char(' ') +
                             (missing.targetText.empty() ? QString::number(missing.target)
                                                         : fromCp1252(missing.targetText)) +
                             QLatin1Char(' ') + fromCp1252(state.Texts.RenumToJump);
        form_.prompter().message(text, fromCp1252(state.Texts.WarningCaption),
                                 Prompter::Icon::Warning, Prompter::Buttons::Ok);
    }
    QStringList renumbered;
    renumbered.reserve(static_cast<qsizetype>(result.lines.size()));
    for (const std::string& line : result.lines) {
        renumbered << fromCp1252(line);
    }
    form_.replaceEditorText(renumbered);
}

// In assembler mode the source is assembled and the length of the code counts; when that fails, no
// size is shown. In BASIC mode the size is computed from the editor's lines and the model's table,
// without writing an image.
void BasicCommands::Programmgreberechnen1Click() {
    std::size_t bytes = 0;
    if (form_.assemblerModeChecked()) {
        AssemblerCommands& assembler = form_.assembler();
        if (!assembler.Assemble()) {
            return;
        }
        // The code list is refilled so that it matches the code whose length is shown.
        assembler.fillCodeList();
        bytes = assembler.assembler().CodeLength();
    } else {
        const ModelCommands& models = form_.models();
        if (!models.commandTableLoaded()) {
            form_.models().reportMissingCommandFile();
            return;
        }
        bytes = basicProgramSize(models.profile(), models.tables(), form_.editorLines());
    }
    form_.prompter().message(QString::number(bytes) + QStringLiteral(" bytes"),
                             QStringLiteral("Kestrelix"), Prompter::Icon::Information,
                             Prompter::Buttons::Ok);
}

} // namespace kx
