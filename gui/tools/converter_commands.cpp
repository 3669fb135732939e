/*
 * Builds the converter and file conversion entries of a menu, mirrors the converters on a tool bar
 * and carries out the conversions. addExtrasEntries has to run before addToolButtons and
 * applyLanguage, because those two use the menus and actions it stores. A converter entry brings
 * up its window, and its tool button merely triggers that entry. A conversion entry goes through
 * convertFile, which asks for both file names, reads the input into memory, converts it there and
 * writes a result only when the whole input was understood. The static tables tie object names,
 * captions and language lines together, and applyLanguage finds the actions again by those names.
 */
#include "tools/converter_commands.h"

#include "app/icons.h"
#include "app/language_file.h"
#include "app/text_bridge.h"
#include "app/workbench.h"
#include "basic/document_commands.h"
#include "tools/number_windows.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QToolBar>

namespace kx {
namespace {

// The menu entries with their German captions and language lines.
struct Entry {
    // Object name of the action; applyLanguage looks the action up by it, so the two uses must
    // stay identical.
    const char* name;
    // UTF-8 text, with "&" before the access key; it stays in use while the language line is
    // empty.
    const char* caption;
    // Number of the line in the language file that replaces the caption.
    std::size_t line;
};

// The order is fixed: addExtrasEntries pairs entry k with shortcut k and with the stored action of
// the same position.
constexpr Entry kConverterEntries[] = {
    {"HexDezBin1", "Hexadezimal <-> Dezimal <-> Bin\u00e4r", 35},
    {"DezBCD1", "Dezimal <-> BCD", 36},
    {"ASCIIByte1", "ASCII <-> Byte", 37},
};

// Entry k belongs to handler k in addExtrasEntries, and the separators there count on two entries
// for each input base.
constexpr Entry kConversionEntries[] = {
    {"BinrDezimal1", "Bin\u00e4r -> &Dezimal", 39},
    {"BinrHexadezimal1", "Bin\u00e4r -> &Hexadezimal", 40},
    {"DezimalBinr1", "Dezimal -> Bi&n\u00e4r", 41},
    {"DezimalHexadezimal1", "Dezimal -> Hex&adezimal", 42},
    {"HexadezimalBinr1", "Hexadezimal -> Bin\u00e4&r", 43},
    {"HexadezimalDezimal1", "Hexadezimal -> D&ezimal", 44},
};

// The tool buttons' own hints, until a language file names them.
constexpr Entry kButtons[] = {
    {"BtnHexDezBin", "Umrechner Dez-Hex-Bin", 35},
    {"BtnDezBCD", "Umrechner Zahl-BCD", 36},
    {"BtnASCIIByte", "Umrechner ASCII-Byte", 37},
};

// Sets the tip at the pointer and the status bar text together, so the two cannot drift apart.
void setHint(QAction* action, const QString& hint) {
    action->setToolTip(hint);
    action->setStatusTip(hint);
}

} // namespace

// The three windows are created here and not at the first click, so applyLanguage can reach them
// before they have been shown.
ConverterCommands::ConverterCommands(Workbench& form, QObject* parent)
    : QObject(parent), form_(form) {
    setObjectName(QStringLiteral("ConverterCommands"));
    dhb_ = new Tdhb(&form_.window());
    bcd_ = new Tbcd(&form_.window());
    asc_ = new Tasc(&form_.window());
}

// Makes one menu action. An empty shortcut, as the file conversions pass it, leaves the action
// without a key; the hint is the caption without its access key mark, so "Hex&adezimal" becomes
// "Hexadezimal".
QAction* ConverterCommands::addEntry(QMenu* menu, const char* name, const QString& caption,
                                     const QKeySequence& shortcut) {
    // The form's window is the parent and deletes the action, since QMenu::addAction(QAction*)
    // does not take ownership.
    auto* action = new QAction(caption, &form_.window());
    action->setObjectName(QString::fromLatin1(name));
    action->setShortcut(shortcut);
    setHint(action, withoutAmpersands(caption));
    menu->addAction(action);
    return action;
}

// Call this once, before the tool buttons are added: a second call would create duplicate actions
// with the same names and shortcuts.
void ConverterCommands::addExtrasEntries(QMenu* extras) {
    umrechner_ = extras->addMenu(QStringLiteral("&Umrechner"));
    umrechner_->setObjectName(QStringLiteral("Umrechner1"));
    const QKeySequence keys[] = {QKeySequence(Qt::CTRL | Qt::Key_F6),
                                 QKeySequence(Qt::CTRL | Qt::Key_F7),
                                 QKeySequence(Qt::CTRL | Qt::Key_F8)};
    QAction* converters[3] = {};
    for (std::size_t k = 0; k < 3; ++k) {
        converters[k] = addEntry(umrechner_, kConverterEntries[k].name,
                                 QString::fromUtf8(kConverterEntries[k].caption), keys[k]);
    }
    dhbAction_ = converters[0];
    bcdAction_ = converters[1];
    ascAction_ = converters[2];
    connect(dhbAction_, &QAction::triggered, this, &ConverterCommands::HexDezBinClick);
    connect(bcdAction_, &QAction::triggered, this, &ConverterCommands::DezBCDClick);
    connect(ascAction_, &QAction::triggered, this, &ConverterCommands::ASCIIByteClick);

    konvertieren_ = extras->addMenu(QStringLiteral("Dateien &konvertieren..."));
    konvertieren_->setObjectName(QStringLiteral("Dateienkonvertieren1"));
    // Parallel to kConversionEntries: k = 2 is "DezimalBinr1" in the table and DezimalBinr1Click
    // here. A new conversion needs its place in both, or an entry runs the wrong conversion.
    void (ConverterCommands::*const handlers[])() = {
        &ConverterCommands::BinrDezimal1Click,     &ConverterCommands::BinrHexadezimal1Click,
        &ConverterCommands::DezimalBinr1Click,     &ConverterCommands::DezimalHexadezimal1Click,
        &ConverterCommands::HexadezimalBinr1Click, &ConverterCommands::HexadezimalDezimal1Click,
    };
    for (std::size_t k = 0; k < std::size(kConversionEntries); ++k) {
        // Binary first, then decimal, then hexadecimal inputs, each group apart.
        if (k == 2 || k == 4) {
            // With six entries the lines fall above k = 2 and k = 4, which gives the groups 0-1,
            // 2-3 and 4-5.
            konvertieren_->addSeparator();
        }
        QAction* entry = addEntry(konvertieren_, kConversionEntries[k].name,
                                  QString::fromUtf8(kConversionEntries[k].caption), {});
        connect(entry, &QAction::triggered, this, handlers[k]);
    }
}

// Each button is an action of its own, with its own name and hint, but a click triggers the menu
// twin, so both ways share one handler. The twins must exist already, as their icons are set here.
void ConverterCommands::addToolButtons(QToolBar* bar) {
    QAction* twins[] = {dhbAction_, bcdAction_, ascAction_};
    const CommandIcon icons[] = {CommandIcon::ConvertNumbers, CommandIcon::ConvertBcd,
                                 CommandIcon::ConvertAscii};
    for (std::size_t k = 0; k < std::size(kButtons); ++k) {
        auto* button = new QAction(QString::fromUtf8(kButtons[k].caption), &form_.window());
        button->setObjectName(QString::fromLatin1(kButtons[k].name));
        button->setIcon(commandIcon(icons[k]));
        // The menu entry shows the same picture as its button.
        twins[k]->setIcon(button->icon());
        setHint(button, QString::fromUtf8(kButtons[k].caption));
        connect(button, &QAction::triggered, twins[k], &QAction::trigger);
        bar->addAction(button);
    }
}

// Replaces captions and hints line by line; an empty line keeps the text shown so far, so an
// incomplete language file leaves no blank entries.
void ConverterCommands::applyLanguage(const LanguageTexts& texts, bool german) {
    const auto line = [&texts](std::size_t n) { return fromCp1252(texts.line(n)); };
    if (!line(34).isEmpty()) {
        umrechner_->setTitle(line(34));
    }
    if (!line(38).isEmpty()) {
        konvertieren_->setTitle(line(38));
    }
    // For a button only the hint changes. Menu entry and button may share a line: 35 supplies the
    // text of "HexDezBin1" and the hint of "BtnHexDezBin".
    const auto apply = [this, &line](const Entry& entry, bool button) {
        QAction* action = form_.action(QString::fromLatin1(entry.name));
        const QString text = line(entry.line);
        // A name the form does not know is skipped in the same way as an empty line.
        if (!action || text.isEmpty()) {
            return;
        }
        if (!button) {
            action->setText(text);
        }
        setHint(action, withoutAmpersands(text));
    };
    for (const Entry& entry : kConverterEntries) {
        apply(entry, false);
    }
    for (const Entry& entry : kConversionEntries) {
        apply(entry, false);
    }
    for (const Entry& entry : kButtons) {
        apply(entry, true);
    }
    dhb_->applyLanguage(texts, german);
    bcd_->applyLanguage(texts, german);
    asc_->applyLanguage(texts, german);
}

void ConverterCommands::HexDezBinClick() {
    dhb_->showConverter();
}
void ConverterCommands::DezBCDClick() {
    bcd_->showConverter();
}
void ConverterCommands::ASCIIByteClick() {
    asc_->showConverter();
}

void ConverterCommands::reportError(const QString& text) {
    form_.prompter().message(text, fromCp1252(form_.state().Texts.ErrorCaption),
                             Prompter::Icon::Error, Prompter::Buttons::Ok);
}

// Returns no value after a failure it has already reported, so the caller just stops. An empty
// file is no failure: it yields an empty string.
std::optional<std::string> ConverterCommands::readInput(const QString& path) {
    const bool german = form_.germanTexts();
    const QString shownPath = QDir::toNativeSeparators(path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        reportError(shownPath + QStringLiteral("\n") + file.errorString());
        return std::nullopt;
    }
    // One byte past the limit tells a file that is too large from one that fits.
    const QByteArray bytes = file.read(qint64(kMaxConversionInputBytes) + 1);
    // A failed read can also return fewer bytes than the file holds. The error state is therefore
    // checked before the size, or a partial input would be converted as if it were whole.
    if (file.error() != QFileDevice::NoError) {
        reportError(shownPath + QStringLiteral("\n") + file.errorString());
        return std::nullopt;
    }
    if (std::size_t(bytes.size()) > kMaxConversionInputBytes) {
        // The shift by 20 turns the byte limit into whole units of 1048576 bytes for the message.
        reportError(shownPath + QStringLiteral("\n") +
                    (german ? QStringLiteral("Die Datei ist gr\u00f6\u00dfer als %1 MB.")
                            : QStringLiteral("The file is larger than %1 MB."))
                        .arg(kMaxConversionInputBytes >> 20));
        return std::nullopt;
    }
    return bytes.toStdString();
}

// All questions come before the input is read, and each refusal returns with both files untouched.
void ConverterCommands::convertFile(FileConversion conversion, const char* actionName) {
    // The title is taken from the live menu entry, so it follows the current language; without
    // such an entry it is empty.
    QAction* entry = form_.action(QString::fromLatin1(actionName));
    const QString title = withoutAmpersands(entry ? entry->text() : QString());
    Prompter& prompter = form_.prompter();
    // The titles and folders go with this command's requests only, so the
    // next open or save dialog of the program shows its own.
    const auto input = prompter.openFile(
        {title, form_.openDialogPlace().folder, QString(), form_.openFilter(), QString()});
    if (!input) {
        return;
    }
    // The save dialog starts from the input's own folder and file name. Accepting that name is
    // workable because the input is completely in memory before the output is written.
    const QFileInfo inputInfo(*input);
    const auto output = prompter.saveFile(
        {title, inputInfo.absolutePath(), inputInfo.fileName(), form_.saveFilter(), QString()});
    if (!output) {
        return;
    }
    const MessageTexts& texts = form_.state().Texts;
    // The question is asked only for a file that exists, and an answer other than Yes cancels the
    // command.
    if (QFileInfo::exists(*output) &&
        prompter.message(fromCp1252(texts.AskOverwrite), fromCp1252(texts.WarningCaption),
                         Prompter::Icon::Warning,
                         Prompter::Buttons::YesNo) != Prompter::Answer::Yes) {
        return;
    }
    const std::optional<std::string> bytes = readInput(*input);
    if (!bytes) {
        return;
    }
    const FileConversionResult result = convertCodeFile(conversion, *bytes);
    if (!result.ok) {
        // Nothing is written: the output keeps what it held.
        const bool german = form_.germanTexts();
        // The line text is filled in last and the path is joined on outside the arg calls, so a
        // "%1" in either is shown literally and not taken for a placeholder.
        reportError(QDir::toNativeSeparators(*input) + QStringLiteral("\n") +
                    (german ? QStringLiteral("Zeile %1 ist keine lesbare Zahl: %2")
                            : QStringLiteral("Line %1 is no number that can be read: %2"))
                        .arg(result.line)
                        .arg(shownLine(result.lineText)));
        return;
    }
    const QByteArray outputBytes(result.output.data(), qsizetype(result.output.size()));
    // If writing fails, the command ends here without the closing message, which would otherwise
    // claim success.
    if (!form_.documents().writeFile(*output, outputBytes)) {
        return;
    }
    prompter.message(fromCp1252(texts.ConversionDone), fromCp1252(texts.DoneCaption),
                     Prompter::Icon::Information, Prompter::Buttons::Ok);
}

} // namespace kx
