/*
 * Assembles the editor's source and hands the machine code out as a list, a report or a file. A
 * file command first gets a name and a successful run from chooseOutputFile, then the user's
 * consent from mayOverwrite, and only then changes the disassembler window and writes. The
 * commands share assembler_, whose code buffer and addresses are those of its latest run, so they
 * are read only after Assemble has returned true. The text outputs are written from the lines the
 * disassembler window holds, so that window has to be filled first.
 */
#include "assembler/assembler_commands.h"

#include "app/status_bar.h"
#include "app/text_bridge.h"
#include "app/workbench.h"
#include "assembler/audio_export.h"
#include "assembler/code_output.h"
#include "assembler/report_window.h"
#include "basic/document_commands.h"
#include "disasm/disassembler_window.h"
#include "editor/color_memo.h"
#include "editor/memo_positions.h"
#include "tape/cassette.h"
#include "text/lines.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QProcess>
#include <QStandardPaths>

namespace kx {
namespace {

// Core lines are Windows-1252 bytes, so each goes through fromCp1252; a plain QString conversion
// would take them for UTF-8 and spoil umlauts. Order and empty lines are kept.
QStringList toQStrings(const std::vector<std::string>& lines) {
    QStringList result;
    result.reserve(static_cast<qsizetype>(lines.size()));
    for (const std::string& line : lines) {
        result << fromCp1252(line);
    }
    return result;
}

} // namespace

bool AssemblerCommands::Assemble() {
    const std::vector<std::string> lines = form_.editorLines();
    if (assembler_.Assemble(lines)) {
        return true;
    }
    // Relies on lastError() holding a value after a failed run, as it is dereferenced without a
    // test.
    reperror(*assembler_.lastError());
    return false;
}

void AssemblerCommands::reperror(const AssemblerError& error) {
    // The capacity error has no language-file line; it speaks the program's
    // own German or English.
    const std::string description =
        error.capacity == Capacity::None
            ? form_.errorDescription(error.number)
            : capacityDescription(error.capacity, error.capacityLimit, form_.germanTexts());
    // The parts join as "message - description"; with an empty description the dash goes too.
    QString text = fromCp1252(error.message);
    if (!description.empty()) {
        text += QStringLiteral(" - ") + fromCp1252(description);
    }
    // The hint is set before the message box, so the text stays in the status bar once the box is
    // closed.
    form_.setStatusHint(text);
    form_.prompter().message(text, QStringLiteral("Kestrelix"), Prompter::Icon::Error,
                             Prompter::Buttons::Ok);
    // An error that belongs to no line leaves the caret where it is.
    if (error.line) {
        MemoPositions(*form_.memo()).moveCaretToLine(static_cast<int>(*error.line), *form_.memo());
    }
}

void AssemblerCommands::fillCodeList() {
    form_.disassembler()->setLines(toQStrings(codeListLines(assembler_.CodeBuffer())));
}

// The source is read from the editor again and paired with the results in assembler_, so this must
// follow Assemble with no change to the text in between.
void AssemblerCommands::Report() {
    const std::vector<std::string> source = form_.editorLines();
    const std::vector<std::string> report = reportLines(assembler_, source);
    form_.reportForm()->showReport(toQStrings(report).join(u'\n'), &form_.window());
}

void AssemblerCommands::InsFensterassemblieren1Click() {
    if (!form_.documents().askToSave()) {
        return;
    }
    // Clears the hint of an earlier run, so that an old error does not stand beside a successful
    // result.
    form_.setStatusHint(QString());
    if (!Assemble()) {
        return;
    }
    fillCodeList();
    Report();
}

// The dialog comes before the assembly, so cancelling leaves the status hint and the last run's
// results as they were. The action name must be one the window knows, because its caption is read
// for the title. A returned path also means that assembler_ holds fresh code.
std::optional<QString> AssemblerCommands::chooseOutputFile(const QString& actionName,
                                                           const QString& suffix) {
    DialogPlace& place = form_.saveDialogPlace();
    // A name typed without extension gets the output's own one, never that of
    // a source file, so an output cannot replace the source by accident.
    const auto chosen =
        form_.prompter().saveFile({withoutAmpersands(form_.action(actionName)->text()),
                                   place.folder, QString(), form_.saveFilter(), suffix});
    if (!chosen) {
        return std::nullopt;
    }
    form_.setStatusHint(QString());
    if (!Assemble()) {
        return std::nullopt;
    }
    return chosen;
}

bool AssemblerCommands::mayOverwrite(const QString& path) {
    if (!QFileInfo::exists(path)) {
        return true;
    }
    const ProgramState& state = form_.state();
    // Only a clear Yes lets the writing go on; any other answer counts as a refusal.
    return form_.prompter().message(fromCp1252(state.Texts.AskOverwrite),
                                    fromCp1252(state.Texts.WarningCaption), Prompter::Icon::Warning,
                                    Prompter::Buttons::YesNo) == Prompter::Answer::Yes;
}

// Reverses toQStrings: each line is turned back into Windows-1252 before joining, so the file gets
// single-byte characters and not UTF-8. The length is passed along, so a zero byte would not cut
// the text short.
bool AssemblerCommands::writeLines(const QString& path, const QStringList& lines) {
    std::vector<std::string> encoded;
    encoded.reserve(static_cast<std::size_t>(lines.size()));
    for (const QString& line : lines) {
        encoded.push_back(toCp1252(line).bytes);
    }
    const std::string text = joinLines(encoded);
    return form_.documents().writeFile(
        path, QByteArray(text.data(), static_cast<qsizetype>(text.size())));
}

void AssemblerCommands::Binrcode1Click() {
    const auto path = chooseOutputFile(QStringLiteral("Binrcode1"), QStringLiteral("bin"));
    if (!path || !mayOverwrite(*path)) {
        return;
    }
    // Here the list is only for display; the file gets the bytes of the code buffer itself, with
    // no start address added.
    fillCodeList();
    const auto& code = assembler_.CodeBuffer();
    form_.documents().writeFile(*path, QByteArray(reinterpret_cast<const char*>(code.data()),
                                                  static_cast<qsizetype>(code.size())));
}

void AssemblerCommands::Dezimalcode1Click() {
    const auto path = chooseOutputFile(QStringLiteral("Dezimalcode1"), QStringLiteral("ml"));
    if (!path || !mayOverwrite(*path)) {
        return;
    }
    // Must come before lines() is read below, or the file would receive whatever the window showed
    // before.
    fillCodeList();
    writeLines(*path, form_.disassembler()->lines());
}

void AssemblerCommands::Hexadezimalcode1Click() {
    const auto path = chooseOutputFile(QStringLiteral("Hexadezimalcode1"), QStringLiteral("txt"));
    if (!path || !mayOverwrite(*path)) {
        return;
    }
    fillCodeList();
    // Replaces the list just filled, so that both the window and the file end up with the
    // hexadecimal form.
    form_.disassembler()->setLines(toQStrings(hexListLines(assembler_.CodeBuffer())));
    writeLines(*path, form_.disassembler()->lines());
}

void AssemblerCommands::Basicinstaller1Click() {
    const auto path = chooseOutputFile(QStringLiteral("Basicinstaller1"), QStringLiteral("bas"));
    if (!path || !mayOverwrite(*path)) {
        return;
    }
    // The loader is built from both addresses as well as the bytes, all three from the run that
    // chooseOutputFile has just made.
    form_.disassembler()->setLines(toQStrings(basicLoaderLines(
        assembler_.StartAddress(), assembler_.EndAddress(), assembler_.CodeBuffer())));
    writeLines(*path, form_.disassembler()->lines());
}

QString AssemblerCommands::converterProgram() const {
    const QString name = QString::fromStdString(kBin2WavProgram);
    // Given a folder list, findExecutable searches only those folders, so a converter beside the
    // program wins over one on the PATH.
    const QString beside = QStandardPaths::findExecutable(name, {fromPath(form_.state().ProgramDir)});
    return beside.isEmpty() ? QStandardPaths::findExecutable(name) : beside;
}

// Expects a finished run whose model has passed audioModelProblem. The overwrite question is asked
// in here, so the caller must not ask it too. A model without a tape family ends the command
// before any question or file.
void AssemblerCommands::writeBuiltInWav(const QString& path) {
    const QString model = QString::number(assembler_.PcDirectiveValue());
    const auto family = tape::familyOfModel(model.toStdString());
    if (!family || !mayOverwrite(path)) {
        return;
    }
    fillCodeList();
    tape::TapeFile file;
    file.kind = tape::TapeFile::Kind::MachineCode;
    file.family = *family;
    // Only the last suffix is dropped for the name on tape: "demo.v2.wav" gives "demo.v2".
    file.name = toCp1252(QFileInfo(path).completeBaseName()).bytes;
    file.startAddress = static_cast<std::uint32_t>(assembler_.StartAddress());
    file.bytes.assign(assembler_.CodeBuffer().begin(), assembler_.CodeBuffer().end());
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const tape::CassetteWrite written = tape::cassetteWav(
        file, tape::formatOptionsFor(model.toStdString()), tape::SignalOptions{});
    // Override cursors stack, so each one set needs its restore; doing it here, before any branch,
    // gives the message box below a normal pointer.
    QApplication::restoreOverrideCursor();
    const bool german = form_.germanTexts();
    // An empty problem means success. Otherwise the command stops before writing, and an existing
    // file keeps its content.
    if (!written.problem.empty()) {
        form_.prompter().message(
            (german ? QStringLiteral("Das Programm passt nicht auf die Kassette: %1")
                    : QStringLiteral("The program cannot go on tape: %1"))
                .arg(QString::fromStdString(written.problem)),
            fromCp1252(form_.state().Texts.ErrorCaption), Prompter::Icon::Error,
            Prompter::Buttons::Ok);
        return;
    }
    if (!form_.documents().writeFile(
            path, QByteArray(written.wav.data(), static_cast<qsizetype>(written.wav.size())))) {
        return;
    }
    // What to type on the machine: CLOAD M and the address the code was
    // assembled for.
    QString status = (german ? QStringLiteral("%1 geschrieben (%2 s): am Pocket CLOAD M %3")
                             : QStringLiteral("%1 written (%2 s): on the pocket computer CLOAD M %3"))
                         .arg(QFileInfo(path).fileName())
                         .arg(written.seconds, 0, 'f', 1)
                         .arg(file.startAddress);
    // Warnings do not stop the output; they follow the status text after "; ". A file demo.wav of
    // 12.34 s for address 49152 reads "demo.wav written (12.3 s): on the pocket computer CLOAD M
    // 49152" before them.
    for (const std::string& warning : written.warnings) {
        status += QStringLiteral("; ") + QString::fromStdString(warning);
    }
    form_.setStatusHint(status);
}

void AssemblerCommands::WavAudio1Click() {
    const auto path = chooseOutputFile(QStringLiteral("WavAudio1"), QStringLiteral("wav"));
    if (!path) {
        return;
    }
    // The model comes from the assembled source, so it can be checked only after chooseOutputFile
    // has run the assembler.
    if (const auto problem = audioModelProblem(assembler_.PcDirectiveValue())) {
        form_.prompter().message(QString::fromStdString(*problem), QStringLiteral("Kestrelix"),
                                 Prompter::Icon::None, Prompter::Buttons::Ok);
        return;
    }
    // The external converter makes the sound when the user wants it, or
    // when nothing was chosen and it is installed; the built-in writer
    // otherwise.
    const WavWriter choice = form_.settings().wavWriter;
    // The converter is looked for here only in the automatic case. When the user has chosen it
    // expressly and it is not found, the command goes on, writes the image and ends in the message
    // below.
    if (choice == WavWriter::BuiltIn ||
        (choice == WavWriter::Automatic && converterProgram().isEmpty())) {
        writeBuiltInWav(*path);
        return;
    }
    const ConverterLaunch launch =
        Bin2WavLaunch(toPath(*path), assembler_.PcDirectiveValue(), assembler_.StartAddress(),
                      assembler_.CodeBuffer(), kCaseSensitiveFileNames);
    const QString input = fromPath(launch.inputFile);
    // The second argument names the sound file, relative to the folder the converter runs in. One
    // question covers image and sound: it is asked when either exists, and with neither
    // mayOverwrite agrees silently.
    const QString output =
        QDir(fromPath(launch.workingFolder)).filePath(QString::fromStdString(launch.arguments[1]));
    // Both the image the converter reads and the sound it writes replace
    // files of these names.
    if (!mayOverwrite(QFileInfo::exists(input) ? input : output)) {
        return;
    }
    fillCodeList();
    const auto& bytes = launch.inputContent;
    // The image must be on disk before the launch, since the converter reads it from there.
    if (!form_.documents().writeFile(input, QByteArray(reinterpret_cast<const char*>(bytes.data()),
                                                       static_cast<qsizetype>(bytes.size())))) {
        return;
    }
    const QString programName = QString::fromStdString(launch.program);
    const QString program = converterProgram();
    QStringList arguments;
    for (const std::string& argument : launch.arguments) {
        arguments << QString::fromStdString(argument);
    }
    // startDetached returns once the process has started and does not wait for it, so success here
    // says nothing about the sound file. On failure the image stays on disk.
    if (program.isEmpty() ||
        !QProcess::startDetached(program, arguments, fromPath(launch.workingFolder))) {
        const QString text =
            QStringLiteral(
                "Der WAV-Konverter %1 konnte nicht gestartet werden. Das Bin\u00e4rabbild "
                "%2 wurde geschrieben.")
                .arg(programName, QDir::toNativeSeparators(input));
        form_.setStatusHint(text);
        form_.prompter().message(text, QStringLiteral("Kestrelix"), Prompter::Icon::Error,
                                 Prompter::Buttons::Ok);
    }
}

} // namespace kx
