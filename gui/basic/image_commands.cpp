/*
 * Turns Shuttlebox images and cassette recordings into editor text, and the editor's program into
 * images, recordings or sound. Reading first settles which model's commands the tokens mean, then
 * decodes, fills the editor and, for machine code, offers to disassemble it. Writing looks at the
 * first editor line: a line number means BASIC, which is tokenized, anything else is assembled.
 * Files are written through writeImage(), which also makes them the current document. notice_ and
 * recordingHoldsBasic_ carry results over to DocumentCommands, which asks for them after a file is
 * read or saved.
 */
#include "basic/image_commands.h"

#include "app/loading_window.h"
#include "app/status_bar.h"
#include "app/text_bridge.h"
#include "app/workbench.h"
#include "assembler/assembler_commands.h"
#include "basic/cassette_player.h"
#include "basic/document_commands.h"
#include "basic/line_number.h"
#include "basic/line_order_message.h"
#include "basic/model_commands.h"
#include "basic/renumber.h"
#include "basic/sbx_image.h"
#include "disasm/disasm_commands.h"
#include "editor/color_memo.h"
#include "tape/cassette.h"
#include "text/lines.h"

#include <QApplication>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <utility>

namespace kx {
namespace {

QString lineErrorText(const ImageLineError& error, const std::string& line) {
    QString reason;
    if (error.noLineNumber) {
        reason = QStringLiteral("Die Zeile hat keine Zeilennummer.");
    }
    switch (error.error) {
    case LineStoreError::LineNumberTooLarge:
        reason = QStringLiteral("Die Zeilennummer %1 ist gr\u00f6\u00dfer als %2, die letzte, "
                                "die ein Programm halten kann.")
                     .arg(error.value)
                     .arg(kHighestStoredLine);
        break;
    case LineStoreError::JumpTargetTooLarge:
        reason =
            QStringLiteral("Das Sprungziel %1 ist gr\u00f6\u00dfer als 65535.").arg(error.value);
        break;
    case LineStoreError::BodyTooLong:
        reason = QStringLiteral(
                     "Die Zeile w\u00fcrde %1 Bytes lang; h\u00f6chstens 254 sind m\u00f6glich.")
                     .arg(error.value);
        break;
    case LineStoreError::None:
        break;
    }
    return QStringLiteral("Zeile %1 kann nicht im Shuttlebox-Format gespeichert werden:\n%2\n%3\n"
                          "Es wurde nichts geschrieben.")
        .arg(error.lineIndex + 1)
        .arg(shownLine(line), reason);
}

} // namespace

// Takes one of three ways to a header: read from the file, made for BASIC, or made for machine
// code with an address the user types. The editor is filled after the model is settled and the
// image decoded, so the early returns leave its text alone.
bool ImageCommands::decodesbx(const QByteArray& file) {
    ModelCommands& models = form_.models();
    const ProgramState& state = form_.state();
    const std::span<const std::uint8_t> bytes(
        reinterpret_cast<const std::uint8_t*>(file.constData()),
        static_cast<std::size_t>(file.size()));
    std::optional<ImageHeader> header = readImageHeader(bytes);
    const bool hasHeader = header.has_value();
    std::span<const std::uint8_t> body = bytes;
    if (hasHeader) {
        // The image names its model: its tokens mean that model's commands.
        const ModelProfile* model = header->model();
        // A header that leads to no known model keeps the current one. The model is loaded only
        // when it differs, and the switch stays in force after reading.
        if (model && model->id != state.CurrentModel) {
            models.loadmodel(std::string(model->id));
            if (!models.commandTableLoaded()) {
                // That model's table is missing (reported): its tokens cannot be read.
                return false;
            }
        }
        body = bytes.subspan(kImageHeaderSize);
    } else if (form_.prompter().message(QStringLiteral("BASIC?"), QStringLiteral("Kestrelix"),
                                        Prompter::Icon::Question,
                                        Prompter::Buttons::YesNo) == Prompter::Answer::Yes) {
        // Without a header the file does not say whose tokens it holds, so the user picks the
        // model. Giving up there ends the reading.
        if (!models.choosePcsel() || !models.commandTableLoaded()) {
            return false;
        }
        header = headerlessBasicHeader();
    } else {
        std::optional<std::int64_t> start;
        // Asks until the address fits 16 bits: 70000 brings the box back, 65535 is taken. A
        // cancelled box counts as "0" and so ends the loop at address 0. The cast below depends on
        // this range.
        while (!start || *start < 0 || *start > 65535) {
            const QString answer =
                form_.prompter()
                    .inputText(QStringLiteral("Kestrelix"),
                               fromCp1252(state.Texts.StartAddressPrompt), QStringLiteral("0"))
                    .value_or(QStringLiteral("0"));
            start = parseWholeNumber(toCp1252(answer).bytes);
        }
        header = headerlessCodeHeader(static_cast<std::uint16_t>(*start));
    }
    // profile() and tables() are asked for only here, after a possible change of model.
    const DecodedImage decoded =
        decodeImageChecked(*header, hasHeader, models.profile(), models.tables(), body);
    // A cut image still shows what it holds; the status bar says it is cut.
    notice_ =
        !decoded.endedEarly ? QString()
        : form_.germanTexts()
            ? QStringLiteral("Die Datei endet vorzeitig (nach Byte %1)").arg(decoded.endOffset)
            : QStringLiteral("The file ends early (after byte %1)").arg(decoded.endOffset);
    QStringList lines;
    for (const std::string& line : splitLines(decoded.text)) {
        lines << fromCp1252(line);
    }
    form_.setEditorLines(lines);

    // The editor already holds the image's text, and the answer does not change the result: a
    // declined disassembly still counts as read.
    if (header->machineCode()) {
        offerDisassembly(header->startAddress());
    }
    return true;
}

// Shared by decodesbx() and decodewav(), which fill the editor with the code first. After a Yes
// the disassembly is run, empty lines at the end of the editor are removed, and an ORG line with
// the start address is put on top; 32768 gives "ORG", a tab and 32768.
void ImageCommands::offerDisassembly(std::uint32_t startAddress) {
    if (form_.prompter().message(fromCp1252(form_.state().Texts.AskDisassembleImage),
                                 QStringLiteral("Shuttlebox"), Prompter::Icon::Question,
                                 Prompter::Buttons::YesNo) == Prompter::Answer::Yes) {
        form_.disasm().InsFensterdisassemblieren1Click();
        QTextDocument* document = form_.memo()->document();
        QTextCursor cursor(document);
        // The disassembly may leave empty lines at the end; the program ends
        // with its last instruction.
        while (document->blockCount() > 1 && document->lastBlock().text().isEmpty()) {
            // Selects from the end of the text back to the end of the block before, which is just
            // the break between the two. Removing it joins the empty last block to its neighbour.
            // The test for more than one block ends the loop in a text of nothing but empty lines.
            cursor.movePosition(QTextCursor::End);
            cursor.movePosition(QTextCursor::PreviousBlock, QTextCursor::KeepAnchor);
            cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
            cursor.removeSelectedText();
        }
        cursor.movePosition(QTextCursor::Start);
        cursor.insertText(QStringLiteral("ORG\t%1\n").arg(startAddress));
    }
}

namespace {

// A long recording takes a moment to read or write: the progress window shows
// the steps meanwhile (the window of the start-up, which is idle by then).
class CassetteSteps {
public:
    // For short work window_ stays null, and the other methods then do nothing with it.
    CassetteSteps(Workbench& form, bool longWork)
        : window_(longWork ? form.loadingWindow() : nullptr), german_(form.germanTexts()) {
        if (window_) {
            window_->show();
        }
    }
    // Hides the window on whichever way the caller's function is left.
    ~CassetteSteps() {
        if (window_) {
            window_->hide();
        }
    }
    // The callback keeps a pointer to this object, and a copy would hide the window a second time.
    CassetteSteps(const CassetteSteps&) = delete;
    CassetteSteps& operator=(const CassetteSteps&) = delete;

    // Gives an empty function when there is no window. The returned one must not be used after
    // this object is gone; tapeSignal() uses it within a single call.
    tape::CassetteProgress callback() {
        if (!window_) {
            return {};
        }
        return [this](int percent, std::string_view step) { window_->step(percent, label(step)); };
    }

private:
    QString label(std::string_view step) const {
        struct Name {
            std::string_view step;
            const char* german;
            const char* english;
        };
        static constexpr Name kNames[] = {
            {"layout", "Bandaufbau", "Tape layout"},
            {"signal", "Signal", "Signal"},
            {"file", "WAV-Datei", "WAV file"},
            {"blocks", "Bl\u00f6cke pr\u00fcfen", "Checking blocks"},
        };
        for (const Name& name : kNames) {
            if (name.step == step) {
                return QString::fromUtf8(german_ ? name.german : name.english);
            }
        }
        // A step without an entry in the table is shown under its own name, so a new step still
        // appears, though untranslated.
        return QString::fromUtf8(step.data(), static_cast<qsizetype>(step.size()));
    }

    Tloading* window_;
    bool german_;
};

// Recordings past these sizes show their progress.
constexpr qsizetype kLongRecordingBytes = 4 * 1024 * 1024;
// The limit itself still counts as short: 1024 bytes show no window, 1025 do.
constexpr std::size_t kLongProgramBytes = 1024;

// The recording's length for the status bar: "12.3 s".
QString secondsText(double seconds) {
    return QStringLiteral("%1 s").arg(seconds, 0, 'f', 1);
}

// A name the tape can hold: the file's base name (the layout cuts it to the
// machine's length and says so).
std::string tapeName(const QString& path) {
    // Cuts at the last dot and keeps earlier ones: "game.v2.wav" becomes "game.v2".
    return toCp1252(QFileInfo(path).completeBaseName()).bytes;
}

} // namespace

// Reads the first file of the recording. BASIC is brought into the form of an image body and
// decoded like a headerless image; machine code is listed as numbers and offered for disassembly.
// The editor is not filled when the recording is unreadable, no model is picked or the command
// table is missing.
bool ImageCommands::decodewav(const QByteArray& file) {
    const bool german = form_.germanTexts();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const tape::CassetteRead read = tape::readCassette(
        std::string_view(file.constData(), static_cast<std::size_t>(file.size())));
    // Restored before the messages below, so they do not appear under a wait cursor. Override
    // cursors are stacked, so each one set needs its own restore.
    QApplication::restoreOverrideCursor();
    if (!read.file) {
        form_.prompter().message(
            (german ? QStringLiteral("Die Aufnahme l\u00e4sst sich nicht lesen: %1")
                    : QStringLiteral("The recording cannot be read: %1"))
                .arg(QString::fromStdString(read.problem)),
            fromCp1252(form_.state().Texts.ErrorCaption), Prompter::Icon::Error,
            Prompter::Buttons::Ok);
        return false;
    }
    notice_ = read.moreFiles == 0 ? QString()
              : german
                  ? QStringLiteral("%1 weitere Datei(en) in der Aufnahme nicht gelesen")
                        .arg(read.moreFiles)
                  : QStringLiteral("%1 more file(s) in the recording not read").arg(read.moreFiles);
    const tape::TapeFile& tapeFile = *read.file;
    ModelCommands& models = form_.models();
    // DocumentCommands::basicMode() reads this when the file becomes current and sets the editing
    // mode by it.
    recordingHoldsBasic_ = tapeFile.kind == tape::TapeFile::Kind::Basic;
    if (recordingHoldsBasic_) {
        // The tokens mean one model's commands: the current model's when it
        // uses the recording's tape format, else the model the user picks.
        if (tape::familyOfModel(form_.state().CurrentModel) != tapeFile.family &&
            !models.choosePcsel()) {
            return false;
        }
        if (!models.commandTableLoaded()) {
            models.reportMissingCommandFile();
            return false;
        }
        // body has to live through the decoding, which looks at its bytes through a span.
        const std::string body = tape::basicImageBody(tapeFile.bytes);
        const DecodedImage decoded = decodeImageChecked(
            headerlessBasicHeader(), false, models.profile(), models.tables(),
            std::span(reinterpret_cast<const std::uint8_t*>(body.data()), body.size()));
        QStringList lines;
        for (const std::string& line : splitLines(decoded.text)) {
            lines << fromCp1252(line);
        }
        form_.setEditorLines(lines);
        return true;
    }
    QStringList lines;
    // Machine code becomes one decimal number per line. The cast matters where char is signed: the
    // byte C9 hex must read 201, not -55.
    for (const char byte : tapeFile.bytes) {
        lines << QString::number(static_cast<std::uint8_t>(byte));
    }
    form_.setEditorLines(lines);
    offerDisassembly(tapeFile.startAddress);
    return true;
}

// Builds the tape content for both saving and playing, or gives nothing when the user declines or
// the program cannot be built. A model without a tape format and an empty first line end it
// without a message. The first line alone decides the kind: "10 CLS" makes the text BASIC, a line
// without a number makes it assembler source.
std::optional<tape::TapeFile> ImageCommands::editorTapeFile(const std::string& name,
                                                            bool askAboutComments) {
    const ProgramState& state = form_.state();
    const auto family = tape::familyOfModel(state.CurrentModel);
    const QString first = form_.memo()->document()->firstBlock().text();
    if (!family || first.isEmpty()) {
        return std::nullopt;
    }
    tape::TapeFile file;
    file.family = *family;
    file.name = name;
    if (startsWithLineNumber(toCp1252(first).bytes)) {
        if (!form_.models().commandTableLoaded()) {
            form_.models().reportMissingCommandFile();
            return std::nullopt;
        }
        // Kept in a variable because a reported lineIndex points into exactly this list.
        const std::vector<std::string> lines = form_.editorLines();
        const BasicImage image =
            writeBasicImage(form_.models().profile(), form_.models().tables(), lines);
        if (image.error) {
            form_.prompter().message(lineErrorText(*image.error, lines[image.error->lineIndex]),
                                     fromCp1252(state.Texts.ErrorCaption), Prompter::Icon::Error,
                                     Prompter::Buttons::Ok);
            return std::nullopt;
        }
        // Nothing is written to a file at this point, so the question is put for going on, where
        // writebasicsbx() asks for saving.
        if (!acceptLineOrder(image, LineOrderStep::Continue)) {
            return std::nullopt;
        }
        const auto bytes = tape::basicBytesFromImage(image.bytes);
        if (!bytes) {
            return std::nullopt;
        }
        file.kind = tape::TapeFile::Kind::Basic;
        file.bytes = *bytes;
        return file;
    }
    // savewav() wants this question, since the recording becomes the current file in place of the
    // source. playtape() leaves the document as it is and passes false.
    if (askAboutComments && !state.DocumentSaved &&
        form_.prompter().message(fromCp1252(state.Texts.ImageLosesComments),
                                 QStringLiteral("Kestrelix"), Prompter::Icon::Warning,
                                 Prompter::Buttons::YesNo) != Prompter::Answer::Yes) {
        return std::nullopt;
    }
    AssemblerCommands& assembler = form_.assembler();
    if (!assembler.Assemble()) {
        return std::nullopt;
    }
    assembler.fillCodeList();
    const Assembler& result = assembler.assembler();
    file.kind = tape::TapeFile::Kind::MachineCode;
    file.startAddress = result.StartAddress();
    // result refers to the assembler's own data, which the next assembly changes; the tape file
    // gets its own copy.
    file.bytes.assign(result.CodeBuffer().begin(), result.CodeBuffer().end());
    return file;
}

// Makes the WAV bytes for savewav() and playtape() with the tape options of the current model. A
// problem text means there is no usable recording and is reported here; warnings stay in the
// result for the caller.
std::optional<tape::CassetteWrite> ImageCommands::tapeSignal(const tape::TapeFile& file) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    CassetteSteps steps(form_, file.bytes.size() > kLongProgramBytes);
    tape::CassetteWrite written =
        tape::cassetteWav(file, tape::formatOptionsFor(form_.state().CurrentModel),
                          tape::SignalOptions{}, steps.callback());
    QApplication::restoreOverrideCursor();
    if (!written.problem.empty()) {
        form_.prompter().message(
            (form_.germanTexts() ? QStringLiteral("Das Programm passt nicht auf die Kassette: %1")
                                 : QStringLiteral("The program cannot go on tape: %1"))
                .arg(QString::fromStdString(written.problem)),
            fromCp1252(form_.state().Texts.ErrorCaption), Prompter::Icon::Error,
            Prompter::Buttons::Ok);
        return std::nullopt;
    }
    return written;
}

// Builds the program, turns it into a signal and writes it, in that order, so a program that does
// not fit on tape does not touch an existing file.
bool ImageCommands::savewav(const QString& path) {
    const auto file = editorTapeFile(tapeName(path), true);
    if (!file) {
        return false;
    }
    if (file->kind == tape::TapeFile::Kind::MachineCode) {
        // What F6 shows beside the code list.
        form_.assembler().Report();
    }
    const auto written = tapeSignal(*file);
    if (!written || !writeImage(path, written->wav)) {
        return false;
    }
    // Set only after the file is written, because DocumentCommands asks it for the mode of the
    // current recording right after the save.
    recordingHoldsBasic_ = file->kind == tape::TapeFile::Kind::Basic;
    // Gives the length and then the warnings, as in "12.3 s; " followed by the first one.
    QString status = secondsText(written->seconds);
    for (const std::string& warning : written->warnings) {
        status += QStringLiteral("; ") + QString::fromStdString(warning);
    }
    form_.setStatusHint(status);
    return true;
}

// Plays the editor's program without writing a file or changing the saved mark. A document that
// has no file yet goes out with an empty tape name.
void ImageCommands::playtape() {
    const QString current = fromPath(form_.state().CurrentFile);
    const auto file = editorTapeFile(current.isEmpty() ? std::string() : tapeName(current), false);
    if (!file) {
        return;
    }
    const auto written = tapeSignal(*file);
    if (!written) {
        return;
    }
    const bool german = form_.germanTexts();
    // Machine code is loaded with its start address in the command, for example CLOAD M 32768;
    // BASIC needs none.
    const QString command = file->kind == tape::TapeFile::Kind::Basic
                                ? QStringLiteral("CLOAD")
                                : QStringLiteral("CLOAD M %1").arg(file->startAddress);
    const QString instruction =
        german ? QStringLiteral("Am Pocket Computer %1 eingeben und ENTER dr\u00fccken, dann "
                                "\u201eAbspielen\u201c w\u00e4hlen. Lautst\u00e4rke hoch, ohne "
                                "Klangeffekte; meldet das Ger\u00e4t einen Fehler, etwas lauter "
                                "oder leiser versuchen.")
                     .arg(command)
               : QStringLiteral("On the pocket computer type %1 and press ENTER, then choose "
                                "\"Play\". Volume high, no sound effects; if the machine reports "
                                "an error, try a little louder or softer.")
                     .arg(command);
    // Made at the first use and kept for later ones; the window owns it.
    if (!player_) {
        player_ = new TCassettePlayer(&form_.window());
    }
    // The language has to be set before load(), which words a missing sound output in it.
    player_->setGerman(german);
    player_->load(QByteArray(written->wav.data(), static_cast<qsizetype>(written->wav.size())),
                  instruction);
    form_.prompter().execDialog(*player_);
    // Closing hides the dialog but does not destroy it, so without this a recording could play on.
    player_->stop();
}

// Hands the notice over once: a second call gives an empty text until another file sets it.
QString ImageCommands::takeNotice() {
    return std::exchange(notice_, QString());
}

// The command table is required for both kinds of program. An empty first line gives false without
// a message, because it is the line that tells BASIC from assembler source.
bool ImageCommands::savesbx(const QString& path) {
    const ProgramState& state = form_.state();
    if (!form_.models().commandTableLoaded()) {
        form_.models().reportMissingCommandFile();
        return false;
    }
    const QString first = form_.memo()->document()->firstBlock().text();
    if (first.isEmpty()) {
        return false;
    }
    if (startsWithLineNumber(toCp1252(first).bytes)) {
        return writebasicsbx(path);
    }
    // An assembler source is written as bare code, so its comments are not in the image. With a
    // saved document nothing can be lost and the question is left out.
    if (!state.DocumentSaved &&
        form_.prompter().message(fromCp1252(state.Texts.ImageLosesComments),
                                 QStringLiteral("Shuttlebox"), Prompter::Icon::Warning,
                                 Prompter::Buttons::YesNo) != Prompter::Answer::Yes) {
        return false;
    }
    return writecodesbx(path);
}

// The line error is checked before the line order, so the user is not asked about an order when
// the image cannot be written anyway.
bool ImageCommands::writebasicsbx(const QString& path) {
    const std::vector<std::string> lines = form_.editorLines();
    const BasicImage image =
        writeBasicImage(form_.models().profile(), form_.models().tables(), lines);
    if (image.error) {
        form_.prompter().message(lineErrorText(*image.error, lines[image.error->lineIndex]),
                                 fromCp1252(form_.state().Texts.ErrorCaption),
                                 Prompter::Icon::Error, Prompter::Buttons::Ok);
        return false;
    }
    if (!acceptLineOrder(image, LineOrderStep::Save)) {
        return false;
    }
    return writeImage(path, image.bytes);
}

// Assembles afresh, so the image holds the code of the text as it stands now. A failed assembly
// leaves the file on disk untouched.
bool ImageCommands::writecodesbx(const QString& path) {
    AssemblerCommands& assembler = form_.assembler();
    if (!assembler.Assemble()) {
        return false;
    }
    // What F6 shows: the code list and the report. The question to save
    // first is not asked again: saving is what the user is doing.
    assembler.fillCodeList();
    assembler.Report();
    const Assembler& result = assembler.assembler();
    return writeImage(
        path, writeCodeImage(form_.models().profile(), result.StartAddress(), result.CodeBuffer()));
}

// An image with nothing to report about its order passes without a question; otherwise only a Yes
// lets the caller go on.
bool ImageCommands::acceptLineOrder(const BasicImage& image, LineOrderStep step) {
    // The pocket computer files lines by number and keeps the last of a
    // number; the image does the same, so a line the editor still shows may
    // be gone or elsewhere on the machine. The user hears of it first.
    return image.order.empty() ||
           form_.prompter().message(lineOrderQuestion(image.order, form_.germanTexts(), step),
                                    fromCp1252(form_.state().Texts.WarningCaption),
                                    Prompter::Icon::Warning,
                                    Prompter::Buttons::YesNo) == Prompter::Answer::Yes;
}

// The last step of each save in this class. The saved mark, current file and title change only
// after the write succeeded, and from then on a plain Save goes to this image or recording. The
// title is updated last because it follows the current file.
bool ImageCommands::writeImage(const QString& path, const std::string& bytes) {
    if (!form_.documents().writeFile(
            path, QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())))) {
        return false;
    }
    form_.setDocumentSaved(true);
    form_.state().CurrentFile = toPath(QFileInfo(path).absoluteFilePath());
    form_.updateTitle();
    return true;
}

} // namespace kx
