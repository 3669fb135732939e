#include "basic/image_commands.h"

#include "app/status_bar.h"
#include "app/text_bridge.h"
#include "app/workbench.h"
#include "assembler/assembler_commands.h"
#include "basic/document_commands.h"
#include "basic/line_number.h"
#include "basic/model_commands.h"
#include "basic/renumber.h"
#include "basic/sbx_image.h"
#include "disasm/disasm_commands.h"
#include "editor/color_memo.h"
#include "text/lines.h"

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
        reason =
            QStringLiteral("Die Zeilennummer %1 ist gr\u00f6\u00dfer als 65535.").arg(error.value);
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
        if (!models.choosePcsel() || !models.commandTableLoaded()) {
            return false;
        }
        header = headerlessBasicHeader();
    } else {
        std::optional<std::int64_t> start;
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

    if (header->machineCode() &&
        form_.prompter().message(fromCp1252(state.Texts.AskDisassembleImage),
                                 QStringLiteral("Shuttlebox"), Prompter::Icon::Question,
                                 Prompter::Buttons::YesNo) == Prompter::Answer::Yes) {
        form_.disasm().InsFensterdisassemblieren1Click();
        QTextDocument* document = form_.memo()->document();
        QTextCursor cursor(document);
        // The disassembly may leave empty lines at the end; the program ends
        // with its last instruction.
        while (document->blockCount() > 1 && document->lastBlock().text().isEmpty()) {
            cursor.movePosition(QTextCursor::End);
            cursor.movePosition(QTextCursor::PreviousBlock, QTextCursor::KeepAnchor);
            cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
            cursor.removeSelectedText();
        }
        cursor.movePosition(QTextCursor::Start);
        cursor.insertText(QStringLiteral("ORG\t%1\n").arg(header->startAddress()));
    }
    return true;
}

QString ImageCommands::takeNotice() {
    return std::exchange(notice_, QString());
}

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
    if (!state.DocumentSaved &&
        form_.prompter().message(fromCp1252(state.Texts.ImageLosesComments),
                                 QStringLiteral("Shuttlebox"), Prompter::Icon::Warning,
                                 Prompter::Buttons::YesNo) != Prompter::Answer::Yes) {
        return false;
    }
    return writecodesbx(path);
}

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
    return writeImage(path, image.bytes);
}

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
