// The shell's own flows: start-up, settings, languages, help and closing.

#include "app/data_file_message.h"
#include "app/ini_file.h"
#include "app/loading_window.h"
#include "app/status_bar.h"
#include "app/text_bridge.h"
#include "app/window_placement.h"
#include "basic/basic_commands.h"
#include "basic/document_commands.h"
#include "basic/model_commands.h"
#include "editor/editing_commands.h"
#include "editor/search_dialogs.h"
#include "macros/insertion_commands.h"
#include "macros/macro_commands.h"
#include "shell/help_window.h"
#include "shell/info_window.h"
#include "shell/main_window.h"
#include "shell/startup_files.h"
#include "text/input_limits.h"
#include "text/lines.h"
#include "tools/converter_commands.h"
#include "tools/music_designer_window.h"
#include "transfer/params_dialog.h"
#include "transfer/transfer_commands.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSaveFile>
#include <QScopeGuard>
#include <QScreen>
#include <QUrl>
#include <utility>

namespace kx {
namespace {

// The settings file in its folder, whatever the letter case of its name.
QString existingSettingsFile(const QString& wanted) {
    // Just the file name is compared without regard to case; the folder part is used as given. The
    // first match in the folder's listing wins.
    const QFileInfo info(wanted);
    const QDir folder = info.dir();
    for (const QString& name : folder.entryList(QDir::Files)) {
        if (name.compare(info.fileName(), Qt::CaseInsensitive) == 0) {
            return folder.filePath(name);
        }
    }
    // Empty also covers a folder that does not exist. The member loadini then keeps an empty
    // IniFile, and the member speicherini creates the file under the wanted name.
    return {};
}

// Shows a help page through the desktop where it can, else an HTML page in
// the program's own help window; false when neither can show it.
bool showHelp(Prompter& prompter, QWidget& owner, const QString& file) {
    if (prompter.openUrl(QUrl::fromLocalFile(file))) {
        return true;
    }
    // The suffix comes without its dot. A .chm page that the desktop refused therefore ends in
    // false here, which lets Hilfe1Click go on to the .html page.
    const QString suffix = QFileInfo(file).suffix();
    if (suffix.compare(QLatin1String("html"), Qt::CaseInsensitive) != 0 &&
        suffix.compare(QLatin1String("htm"), Qt::CaseInsensitive) != 0) {
        return false;
    }
    // A help window made earlier and still a child of the owner is used again, so repeated calls
    // do not pile up windows. A new one belongs to the owner through Qt's parent link.
    auto* window = owner.findChild<THelpWindow*>();
    if (!window) {
        window = new THelpWindow(&owner);
    }
    window->showPage(file);
    return true;
}

// The settings file's text; one larger than any settings file can be is
// not read (the defaults stand).
std::string boundedSettingsText(QFile& in) {
    // One byte more than the limit is requested: a file of exactly kMaxDataFileBytes still passes,
    // while a larger one shows itself by the extra byte without being read whole.
    const QByteArray bytes = in.read(static_cast<qint64>(kMaxDataFileBytes) + 1);
    return static_cast<std::size_t>(bytes.size()) > kMaxDataFileBytes ? std::string()
                                                                      : bytes.toStdString();
}

} // namespace

// Names in the settings are relative to the program folder, not to the working folder. An empty
// name stays empty, so callers can still tell it from a real path, and nothing here checks that
// the file exists.
QString TForm1::resolveDataFile(const QString& name) const {
    if (name.isEmpty() || QFileInfo(name).isAbsolute()) {
        return name;
    }
    return QDir(fromPath(state_.ProgramDir)).filePath(name);
}

// The stages build on each other: defaults, then the settings, which name the language, then the
// language, whose name picks the mnemonic list. Files from the command line come after the
// language, so messages about them use its texts.
void TForm1::startUp() {
    startedUp_ = true;
    if (!loading_) {
        loading_ = new Tloading(this);
    }
    // The questions of the start-up open over this window before the system
    // has placed it; placed now, they stand over it and not in a corner.
    if (!testAttribute(Qt::WA_Moved)) {
        centreOver(*this, nullptr);
    }
    // The progress window stays on top: while it shows, questions are asked
    // with it out of the way.
    LoadingPrompter aside(*prompter_, *loading_);
    // The replacement prompter lives on this function's stack. The guard is declared after it and
    // so is destroyed first, which puts the old pointer back before the object it replaced it with
    // is gone, on an early exit too.
    Prompter* const own = std::exchange(prompter_, &aside);
    const auto restore = qScopeGuard([this, own] { prompter_ = own; });
    if (options_.showLoadingWindow) {
        // The rectangle's centre is half the window's size, so subtracting it gives the top left
        // corner. A 400 by 200 window on a 1920 by 1080 screen at the origin goes to 959 - 199 =
        // 760 and 539 - 99 = 440.
        loading_->move(screen()->geometry().center() - loading_->rect().center());
        loading_->show();
    }
    loading_->step(0, QStringLiteral("Loading variables"));
    // These values stand wherever the settings bring nothing better. "Deutsch.lng", for one,
    // remains the language when loadini finds that the stored one is missing.
    state_.CurrentFile.clear();
    state_.LanguageFile = "Deutsch.lng";
    state_.DocumentSaved = true;
    state_.UndoAvailable = false;
    state_.MacroLibraryLoaded = state_.MacroLibraryModified = false;
    SB->setPanelText(0, QStringLiteral("1 : 0"));
    // Messages can appear before a language file has been read, and ladespr itself reports a
    // broken one, so the built-in texts must be in place by then.
    state_.Texts = MessageTexts::defaults();
    state_.Link = LinkSettings{};
    state_.TransferRunning = false;
    const QString programDir = fromPath(state_.ProgramDir);
    openPlace_.folder = savePlace_.folder = languagePlace_.folder = programDir;

    // The base is the percentage at which a stage begins. loadmnem reads it to spread its own
    // progress over the rest of the bar, so it is set before each stage.
    LoadProgressBase = 15;
    loading_->step(15, QStringLiteral("Loading ini file"));
    loadini();

    LoadProgressBase = 60;
    loading_->step(60, QStringLiteral("Loading language"));
    // As long as mnemonicListRead_ is false, ladespr leaves the mnemonic list alone; the call to
    // loadmnem further down reads it once the language name is settled.
    ladespr(QString::fromStdString(state_.LanguageFile));

    const StartupFiles files = sortStartupFiles(options_.arguments);
    if (!files.missing.isEmpty()) {
        // Said, so that a mistyped name is not taken for an empty program.
        prompter_->message(missingFilesMessage(files.missing, germanTexts()),
                           fromCp1252(state_.Texts.ErrorCaption), Prompter::Icon::Error,
                           Prompter::Buttons::Ok);
    }
    // Checkdata reports what is not a readable file (a folder, for one).
    if (!files.first.isEmpty() && documents_->Checkdata(files.first)) {
        LoadProgressBase = 65;
        loading_->step(65, QStringLiteral("Loading file given by parameter"));
        documents_->doload(files.first);
    }

    LoadProgressBase = 70;
    loading_->step(70, QStringLiteral("Loading mnemonics"));
    // With a base of 70 this stage moves the bar to 85 and then, entry by entry, towards 92; the
    // step to 100 follows here.
    loadmnem();
    loading_->step(100, QStringLiteral("done"));
    loading_->close();

    if (!files.further.isEmpty()) {
        // The other windows read the settings as they start: a language the
        // user just chose for this one is stored first, so they do not ask
        // for it again.
        if (languageChosenAtStart_) {
            speicherini();
        }
        // A file counts as not started when its launch reports failure, and also when no launcher
        // was set in the options at all.
        QStringList notStarted;
        for (const QString& file : files.further) {
            if (!options_.openInNewWindow || !options_.openInNewWindow(file)) {
                notStarted.push_back(file);
            }
        }
        // After the first file's size, which stays in view.
        const QString shown = SB->panelText(1);
        // The number opened is the difference: three further files with one failure give a count
        // of 2 and the name of the one that failed.
        const QString hint =
            furtherFilesHint(files.further.size() - notStarted.size(), notStarted, germanTexts());
        setStatusHint(shown.isEmpty() ? hint : shown + QStringLiteral("; ") + hint);
    }
    // Loading a file marks the editor as changed; it is not.
    setDocumentSaved(true);
}

// Fills the mnemonic table for the current model and language, then passes the result on to the
// insertion menus, the colouring and the completion. ladespr calls it again after a language
// change, so it has to work with the loading window closed and with an older list in place.
void TForm1::loadmnem() {
    mnemonics_.resetMnemonics();
    // The PC-E500's processor has a list of its own.
    const ModelProfile& model = models_->profile();
    // The instruction descriptions come in the chosen language where a list
    // for it ships ("MnemonicEnglish.txt" beside "Mnemonic.txt"); the
    // German list is the one every model has.
    const QDir programDir(fromPath(state_.ProgramDir));
    const QFileInfo german(programDir.filePath(fromCp1252(model.mnemonicFile)));
    // The language is the file name without folder and last suffix, so "English.lng" and a full
    // path to it both give "English".
    const QString language = QFileInfo(fromCp1252(state_.LanguageFile)).completeBaseName();
    // The language goes between base name and suffix, in the same folder as the German list. With
    // "Deutsch.lng" the name tried is "MnemonicDeutsch.txt", and without such a file the German
    // list is read.
    const QString translated = german.dir().filePath(german.completeBaseName() + language +
                                                     QStringLiteral(".") + german.suffix());
    QString listFile = translated;
    std::optional<std::vector<std::string>> lines;
    if (!language.isEmpty() && QFileInfo(translated).isFile()) {
        lines = readLines(translated);
    }
    // This also catches a translated list that exists but cannot be read. One that can be read but
    // has a bad layout is not replaced by the German list; it is reported below under its own
    // name.
    if (!lines) {
        listFile = german.filePath();
        lines = readLines(listFile);
    }
    MnemonicLoadResult loaded;
    if (lines) {
        loaded = loadMnemonicLines(mnemonics_, *lines);
    }
    // A list out of its layout is not used: it would disassemble into
    // placeholders and wrong lengths.
    const bool found = lines.has_value() && loaded.ok;
    mnemonicListFound_ = found;
    // Set even when the list was missing or bad, so that a later change of language tries again
    // and can enable the disassembler.
    mnemonicListRead_ = true;
    // Without the list the disassembler has no mnemonics to write.
    action(QStringLiteral("Disassemblieren1"))->setEnabled(found);
    action(QStringLiteral("InsFensterdisassemblieren1"))->setEnabled(found);
    // The reset drops whatever a bad list had already put into the table. The early return leaves
    // the menus, colour rule and completion words as they were before the call.
    if (!found) {
        mnemonics_.resetMnemonics();
        prompter_->message(lines ? dataFileProblemText(listFile, loaded, germanTexts())
                                 : fromCp1252(state_.Texts.MnemonicListMissing),
                           fromCp1252(state_.Texts.ErrorCaption), Prompter::Icon::Error,
                           Prompter::Buttons::Ok);
        return;
    }
    mnemonics_.setOperandLayout(model.isE500() ? OperandLayout::LowByteFirst
                                               : OperandLayout::HighByteFirst);
    const int p = LoadProgressBase;
    // Quiet unless the loading window is showing, because a language change from the menu runs
    // this code after that window has closed.
    const auto showProgress = [this](int value) {
        if (loading_ && loading_->isVisible()) {
            loading_->step(value);
        }
    };
    // At least 1, as it is the divisor of the progress sum below.
    const int total = std::max<int>(1, static_cast<int>(loaded.lineCount));
    showProgress(p + (100 - p) / 2);
    const int q = p + (100 - p) / 2;
    // The midpoint stays in LoadProgressBase after the return, so a caller that wants its own
    // range must set the base first, as startUp does.
    LoadProgressBase = q;
    // The second half of the range is again used by half, in whole numbers. With q = 85 the share
    // is 15 / 2 = 7, so the 50th of 100 lines shows 85 + 50 * 7 / 100 = 88.
    insertion_->rebuildInstructionMenus(
        mnemonicMenuEntries(mnemonics_, loaded.lineCount), [&](std::size_t k) {
            showProgress(q + static_cast<int>(k + 1) * ((100 - q) / 2) / total);
        });
    // The first rule keeps what it had: "LP", "CAL" and earlier loads.
    TColorRule& rule = Memo1->rules().Items[kRuleMnemonics];
    rule.Keywords.insert(rule.Keywords.end(), loaded.keywords.begin(), loaded.keywords.end());
    Memo1->paintColors(false);
    std::vector<std::string> words;
    words.reserve(MnemonicTable::kSize);
    for (const MnemonicEntry& entry : mnemonics_.entries()) {
        words.push_back(entry.mnemonic);
    }
    editing_->setMnemonicCompletionWords(std::move(words));
}

// Reads the settings and applies them to the editor, the model and the menus. The language is only
// noted in state_.LanguageFile here; startUp loads it afterwards through ladespr.
void TForm1::loadini() {
    // Stays empty when there is no settings file or it cannot be opened, and the function below
    // then works from an empty IniFile instead of failing.
    IniFile ini;
    const QString file = existingSettingsFile(fromPath(state_.SettingsFile));
    if (!file.isEmpty()) {
        QFile in(file);
        if (in.open(QIODevice::ReadOnly)) {
            ini = IniFile::parse(boundedSettingsText(in));
        }
    }
    // The qualifier is needed: inside this class the plain name would find the member itself. The
    // callback lets that function ask whether a named file exists, with relative names looked up
    // in the program folder.
    const LoadedSettings loaded = kx::loadini(ini, [this](const std::string& name) {
        return QFileInfo(resolveDataFile(fromCp1252(name))).isFile();
    });
    settings_ = loaded.settings;
    state_.Link = settings_.link;
    editing_->applySettings();
    // During start-up no language file has been read at this point, so the text is fixed. The name
    // in state_ is left alone, and ladespr asks the user for a file if that one is missing as
    // well.
    if (loaded.languageMissing) {
        prompter_->message(QStringLiteral("Die Sprachdatei wurde nicht gefunden!"),
                           QStringLiteral("Fehler"), Prompter::Icon::Error, Prompter::Buttons::Ok);
    } else {
        state_.LanguageFile = settings_.language;
    }
    if (loaded.fontApplied) {
        QFont font(fromCp1252(settings_.font.name));
        // Qt requires a point size above zero, so a stored size of 0 or less becomes 10.
        font.setPointSize(settings_.font.size > 0 ? settings_.font.size : 10);
        font.setBold(settings_.font.bold);
        font.setItalic(settings_.font.italic);
        font.setUnderline(settings_.font.underline);
        font.setStrikeOut(settings_.font.strikeOut);
        Memo1->setFont(font);
    }
    basic_->lineLimitAction()->setChecked(settings_.lineLimit);
    models_->loadmodel(settings_.model);
    setModeChecks(settings_.assemblerMode);
    showWavWriterChoice();
    // This has to stay last. speicherini collects the font, line limit, assembler mode and model
    // from the running program, so an earlier call would write the values from before the settings
    // were applied.
    if (loaded.rewrite) {
        speicherini();
    }
}

// Gathers the current state into settings_ and writes it out. A failure is reported to the user
// here, so callers need the result only if they want to act on it.
bool TForm1::speicherini() {
    const QString wanted = fromPath(state_.SettingsFile);
    QString file = existingSettingsFile(wanted);
    // The bare section is the start for a new file. An existing file that opens takes its place,
    // so the settings are entered into the content already there.
    IniFile ini = IniFile::parse("[Kestrelix]");
    if (file.isEmpty()) {
        // A new file gets the wanted spelling, while an existing one is written back under the
        // letter case it has on disk.
        file = wanted;
    } else {
        QFile in(file);
        if (in.open(QIODevice::ReadOnly)) {
            ini = IniFile::parse(boundedSettingsText(in));
        }
    }
    settings_.link = transfer_->linkToStore();
    settings_.language = state_.LanguageFile;
    const QFont font = Memo1->font();
    settings_.font.name = toCp1252(font.family()).bytes;
    // Qt gives -1 as the point size of a font that was set in pixels; the size known so far is
    // kept then.
    settings_.font.size = font.pointSize() > 0 ? font.pointSize() : settings_.font.size;
    settings_.font.bold = font.bold();
    settings_.font.italic = font.italic();
    settings_.font.underline = font.underline();
    settings_.font.strikeOut = font.strikeOut();
    settings_.model = state_.CurrentModel;
    settings_.lineLimit = basic_->lineLimitAction()->isChecked();
    settings_.assemblerMode = assemblerModeChecked();
    kx::speicherini(settings_, ini);

    // The result is not checked, because a folder that could not be made shows up as a failure to
    // open the file below.
    QDir().mkpath(QFileInfo(file).absolutePath());
    // QSaveFile writes to a temporary file and replaces the real one at commit. The conditions run
    // in order, so a failed open or a short write never reaches commit and the old settings stay
    // intact.
    QSaveFile out(file);
    const std::string text = ini.text();
    if (!out.open(QIODevice::WriteOnly) ||
        out.write(text.data(), static_cast<qint64>(text.size())) !=
            static_cast<qint64>(text.size()) ||
        !out.commit()) {
        prompter_->message(
            QStringLiteral("%1\n%2").arg(QDir::toNativeSeparators(file), out.errorString()),
            fromCp1252(state_.Texts.ErrorCaption), Prompter::Icon::Error, Prompter::Buttons::Ok);
        return false;
    }
    return true;
}

// Loads a language and switches the whole interface to it. A name that is empty or leads to no
// file makes it ask the user, and when it gives up, by cancel or by an incomplete file,
// state_.LanguageFile keeps its old value, which callers can compare.
void TForm1::ladespr(const QString& requested) {
    QString name = requested;
    if (name.isEmpty() || !QFileInfo(resolveDataFile(name)).isFile()) {
        const auto chosen =
            prompter_->openFile({QStringLiteral("Language"),
                                 languagePlace_.folder,
                                 {},
                                 QStringLiteral("Language files (*.lng)|*.lng|All files (*.*)|*.*"),
                                 {}});
        if (!chosen) {
            return;
        }
        name = *chosen;
        // startUp looks at this flag to decide whether the settings must be stored before further
        // windows are launched.
        languageChosenAtStart_ = true;
    }
    const QString path = resolveDataFile(name);
    LanguageTexts texts;
    if (const auto lines = readLines(path)) {
        texts = readLanguageTexts(*lines);
    }
    languageTexts_ = texts;
    // The check comes before the captions, the locale and the stored name are touched, so an
    // incomplete file cannot leave the interface half translated.
    if (!texts.complete()) {
        prompter_->message(fromCp1252(state_.Texts.LanguageFileBroken),
                           fromCp1252(state_.Texts.ErrorCaption), Prompter::Icon::Error,
                           Prompter::Buttons::Ok);
        return;
    }
    // Must be set before applyLanguage, since setCaption uses this locale to word the short-cut
    // hints.
    interfaceLocale_ = localeOfLanguageFile(path);
    qtTranslations_.use(interfaceLocale_);
    applyLanguage(texts);
    // A language beside the program is stored by its name, so the settings
    // stay valid when the program folder moves.
    const QFileInfo info(path);
    // "English.lng" in the program folder is stored as just that, and resolveDataFile turns it
    // back into a path. A file from elsewhere keeps its absolute path.
    const bool besideProgram = QDir(info.absolutePath()) == QDir(fromPath(state_.ProgramDir));
    state_.LanguageFile = toCp1252(besideProgram ? info.fileName() : info.absoluteFilePath()).bytes;
    setStatusHint(info.fileName());
    SB->setPanelWidth(0, 60);
    updateCaretPanel();
    // The instruction descriptions follow the language.
    if (mnemonicListRead_) {
        // Comes after state_.LanguageFile is set, because loadmnem builds the name of the
        // translated list from it.
        loadmnem();
    }
}

// The entry's text keeps the "&" that marks its access key, while the hints go without it. "&Open"
// with a short-cut gives a hint of the form "Open - " plus the short-cut as worded for the current
// locale. An unknown action name is ignored.
void TForm1::setCaption(const QString& actionName, const QString& caption) {
    QAction* entry = action(actionName);
    if (!entry) {
        return;
    }
    entry->setText(caption);
    const QString hint = withoutAmpersands(caption);
    const QString shortcut =
        shortcutHint(entry->property("shortcutText").toString(), interfaceLocale_);
    const QString full = shortcut.isEmpty() ? hint : hint + QStringLiteral(" - ") + shortcut;
    entry->setStatusTip(full);
    entry->setToolTip(full);
}

// Differs from setCaption in that the visible text itself carries the short-cut and has no access
// key. The short-cut is taken as stored in the property, without adapting it to the locale.
void TForm1::setDropDownCaption(const QString& actionName, const QString& caption) {
    QAction* entry = action(actionName);
    if (!entry) {
        return;
    }
    const QString shortcut = entry->property("shortcutText").toString();
    const QString text = shortcut.isEmpty()
                             ? withoutAmpersands(caption)
                             : withoutAmpersands(caption) + QStringLiteral(" - ") + shortcut;
    entry->setText(text);
    entry->setStatusTip(text);
    entry->setToolTip(text);
}

// A menu shows its status tip through the action that stands for it in its parent, so the tip is
// set there and not on the menu.
void TForm1::setMenuCaption(QMenu* menu, const QString& caption) {
    menu->setTitle(caption);
    menu->menuAction()->setStatusTip(withoutAmpersands(caption));
}

// The numbers are fixed positions in the language file and tie each caption to its line. Changing
// one here means changing the language files to match.
void TForm1::applyLanguage(const LanguageTexts& texts) {
    const auto line = [&texts](std::size_t n) { return fromCp1252(texts.line(n)); };
    setMenuCaption(dateiMenu_, line(1));
    setMenuCaption(bearbeitenMenu_, line(2));
    setMenuCaption(suchenMenu_, line(3));
    setMenuCaption(helpMenu_, line(5));
    setCaption(QStringLiteral("Suchen2"), line(23));
    setCaption(QStringLiteral("Weitersuchen1"), line(24));
    setCaption(QStringLiteral("Ersetzen1"), line(25));
    setCaption(QStringLiteral("Markesuchen1"), line(178));
    suchen_->applyLanguage(texts);
    ersetzen_->applyLanguage(texts);
    setCaption(QStringLiteral("Neu1"), line(6));
    setCaption(QStringLiteral("Oeffnen1"), line(7));
    setCaption(QStringLiteral("Speichern1"), line(8));
    setCaption(QStringLiteral("Speichernunter1"), line(9));
    setCaption(QStringLiteral("Sprache1"), line(11));
    setCaption(QStringLiteral("Ende1"), line(12));
    setCaption(QStringLiteral("Drucken1"), line(10));
    // Lines 13 to 18 name an entry of the menu and its pop-up twin.
    const std::pair<const char*, const char*> editEntries[] = {
        {"Rckgngig1", "Rckgngig2"}, {"Ausschneiden1", nullptr}, {"Kopieren1", nullptr},
        {"Einfgen1", nullptr},      {"Lschen1", nullptr},       {"Allesmarkieren1", nullptr}};
    for (std::size_t i = 0; i < std::size(editEntries); ++i) {
        setCaption(QString::fromLatin1(editEntries[i].first), line(13 + i));
        if (editEntries[i].second) {
            setCaption(QString::fromLatin1(editEntries[i].second), line(13 + i));
        }
    }
    setCaption(QStringLiteral("Autovervollstndigen1"), line(19));
    setCaption(QStringLiteral("Hintgen1"), line(181));
    setCaption(QStringLiteral("Zeilenumbruch1"), line(20));
    if (QAction* font = action(QStringLiteral("Schriftart1"))) {
        // The menu entry and the tool button share the text; the button has
        // no short-cut to show.
        font->setText(line(170));
        font->setToolTip(line(170));
        font->setStatusTip(line(170));
    }
    if (QMenu* convert = findChild<QMenu*>(QStringLiteral("Umrechnenin1"))) {
        setMenuCaption(convert, line(173));
    }
    setCaption(QStringLiteral("Hexadezimal1"), line(174));
    setCaption(QStringLiteral("Dezimal1"), line(175));
    setCaption(QStringLiteral("ASCII1"), line(176));
    setCaption(QStringLiteral("Byte1"), line(177));
    setMenuCaption(assemblierenZuMenu_, line(26));
    // The drop-down twins of the outputs show the caption without "&" and
    // with their menu twin's short-cut, as caption and hint alike.
    const std::pair<const char*, const char*> outputs[] = {{"Binrcode1", "BtnAssBin"},
                                                           {"Dezimalcode1", "BtnAssDez"},
                                                           {"Hexadezimalcode1", "BtnAssHex"},
                                                           {"Basicinstaller1", "BtnAssBasic"}};
    for (std::size_t i = 0; i < std::size(outputs); ++i) {
        const QString caption = line(27 + i);
        setCaption(QString::fromLatin1(outputs[i].first), caption);
        setDropDownCaption(QString::fromLatin1(outputs[i].second), caption);
    }
    // Lines past the required ones may be missing: the caption in force stays.
    const auto optionalLine = [&texts](std::size_t n) { return fromCp1252(texts.line(n)); };
    if (!optionalLine(251).isEmpty()) {
        setMenuCaption(wavWriterMenu_, optionalLine(251));
    }
    const char* const writerEntries[] = {"WavAutomatisch1", "WavEingebaut1", "WavExtern1"};
    for (std::size_t i = 0; i < std::size(writerEntries); ++i) {
        if (!optionalLine(252 + i).isEmpty()) {
            setCaption(QString::fromLatin1(writerEntries[i]), optionalLine(252 + i));
        }
    }
    setCaption(QStringLiteral("InsFensterassemblieren1"), line(31));
    setCaption(QStringLiteral("Disassemblieren1"), line(32));
    setCaption(QStringLiteral("InsFensterdisassemblieren1"), line(33));
    setMenuCaption(extrasMenu_, line(4));
    if (auto* converters = findChild<ConverterCommands*>()) {
        converters->applyLanguage(texts, germanTexts());
    }
    insertion_->applyLanguage(line(21));
    setCaption(QStringLiteral("Makros1"), line(22));
    macros_->applyLanguage(texts);
    setCaption(QStringLiteral("BasicRENUM1"), line(45));
    setCaption(QStringLiteral("Musikdesigner1"), line(214));
    if (auto* musikdesigner = findChild<TMusikdesigner*>()) {
        musikdesigner->applyLanguage(texts, germanTexts());
    }
    models_->applyLanguage(line(179), line(115), line(116));
    setCaption(QStringLiteral("Zeilenbeschrnkung1"), line(202));
    basic_->lineLimitAction()->setStatusTip(line(203));
    basic_->lineLimitAction()->setToolTip(line(203));
    setCaption(QStringLiteral("Programmgreberechnen1"), line(204));
    action(QStringLiteral("Programmgreberechnen1"))->setStatusTip(line(205));
    action(QStringLiteral("Programmgreberechnen1"))->setToolTip(line(205));
    setCaption(QStringLiteral("Grafikdesigner1"), line(206));
    setMenuCaption(transferMenu_, line(46));
    const std::pair<const char*, const char*> transferEntries[] = {
        {"Insfensterempfangen1", "BtnFensterempfangen"},
        {"Fenstersenden1", "BtnFenstersenden"},
        {"Dateisenden1", "BtnDateisenden"},
        {"Dateiempfangen2", "BtnDateiempfangen"},
        {"Test1", "BtnTest"},
        {"Einstellungen1", "BtnEinstellungen"}};
    for (std::size_t i = 0; i < std::size(transferEntries); ++i) {
        setCaption(QString::fromLatin1(transferEntries[i].first), line(47 + i));
        setCaption(QString::fromLatin1(transferEntries[i].second), line(47 + i));
    }
    setCaption(QStringLiteral("Stopp1"), line(118));
    transfer_->params()->applyLanguage(texts, germanTexts());
    setCaption(QStringLiteral("Hilfe1"), line(53));
    setCaption(QStringLiteral("Info1"), line(54));
    openFilter_ = line(55);
    saveFilter_ = line(56);
    languageFilter_ = line(57);
    setCaption(QStringLiteral("BASICModus1"), line(182));
    setCaption(QStringLiteral("AssemblerModus1"), line(183));
    // From here on the messages speak the new language. It has to precede the final
    // setDocumentSaved, which refreshes the modified mark.
    state_.Texts.apply(texts);
    for (int n = 0; n < LanguageTexts::kErrorDescriptionCount; ++n) {
        errorDescriptions_[static_cast<std::size_t>(n)] = texts.errorDescription(n);
    }
    // The modified mark follows the language at once.
    setDocumentSaved(state_.DocumentSaved);
}

void TForm1::Sprache1Click() {
    const auto chosen = prompter_->openFile(
        {QString(), fromPath(state_.ProgramDir), {}, languageFilter_, QStringLiteral("lng")});
    if (!chosen) {
        return;
    }
    const std::string before = state_.LanguageFile;
    // Tested first because ladespr would answer a missing file by opening a second file dialog of
    // its own.
    if (QFileInfo(*chosen).isFile()) {
        ladespr(*chosen);
    }
    speicherini();
    // Each language has its own macro library.
    if (state_.LanguageFile != before) {
        macros_->languageChanged();
    }
}

void TForm1::Hilfe1Click() {
    const std::string language = state_.LanguageFile.empty() ? "Deutsch.lng" : state_.LanguageFile;
    const QString base = QFileInfo(fromCp1252(language)).completeBaseName();
    const QDir programDir(fromPath(state_.ProgramDir));
    // For "English.lng" the candidates are "HilfeEnglish.chm" and then "HilfeEnglish.html". A page
    // that exists but cannot be shown does not end the search.
    for (const QString& suffix : {QStringLiteral(".chm"), QStringLiteral(".html")}) {
        const QString file = programDir.filePath(QStringLiteral("Hilfe") + base + suffix);
        if (QFileInfo(file).isFile() && showHelp(*prompter_, *this, file)) {
            return;
        }
    }
    const QString title = withoutAmpersands(action(QStringLiteral("Hilfe1"))->text());
    const auto chosen = prompter_->openFile(
        {title,
         openPlace_.folder,
         {},
         QStringLiteral("Help files (*.hlp,*.chm)|*.chm;*.hlp|All files (*.*)|*.*"),
         {}});
    // A cancelled dialog or a name that is no file ends quietly; the message is kept for a real
    // file that neither the desktop nor the help window can show.
    if (chosen && QFileInfo(*chosen).isFile() && !showHelp(*prompter_, *this, *chosen)) {
        prompter_->message((germanTexts() ? QStringLiteral("Dieses System hat kein Programm, das "
                                                           "die Datei zeigen kann:\n%1")
                                          : QStringLiteral("This system has no program that can "
                                                           "show the file:\n%1"))
                               .arg(QDir::toNativeSeparators(*chosen)),
                           fromCp1252(state_.Texts.ErrorCaption), Prompter::Icon::Error,
                           Prompter::Buttons::Ok);
    }
}

void TForm1::Info1Click() {
    const std::string language = state_.LanguageFile.empty() ? "Deutsch.lng" : state_.LanguageFile;
    const QString page =
        QDir(fromPath(state_.ProgramDir))
            .filePath(QStringLiteral("Hilfe") + QFileInfo(fromCp1252(language)).completeBaseName() +
                      QStringLiteral(".html"));
    // An empty path tells the dialog that no help page exists for this language. The dialog lives
    // on the stack, which works because exec returns only after it has closed.
    TInfo info(QFileInfo(page).isFile() ? page : QString(), germanTexts(), this);
    info.exec();
}

// Returns false when the program must stay open. The steps that can still stop the closing come
// first; once the transfer has been shut down there is no way back.
bool TForm1::closeSequence() {
    if (!state_.DocumentSaved) {
        const auto answer = prompter_->message(
            fromCp1252(state_.Texts.AskSaveNow), fromCp1252(state_.Texts.WarningCaption),
            Prompter::Icon::Warning, Prompter::Buttons::YesNoCancel);
        if (answer == Prompter::Answer::Cancel) {
            return false;
        }
        if (answer == Prompter::Answer::Yes) {
            // A document that has no file yet goes through the save-as command, so the user can
            // give it a name.
            if (state_.CurrentFile.empty()) {
                documents_->Speichernunter1Click();
            } else {
                documents_->Speichern1Click();
            }
            // The flag, not a return value, tells whether the save worked. If it is still false
            // after the save command, closing stops so the text is not lost; the answer No skips
            // this test.
            if (!state_.DocumentSaved) {
                return false;
            }
        }
    }
    // Asked before anything is shut down: a library that cannot be saved
    // may keep the program open.
    if (!macros_->saveAtClose()) {
        return false;
    }
    // The port closes and a running transfer ends before the settings are
    // written, so a reception into the editor has given `Crtyp` back.
    transfer_->shutDown();
    // A settings file that cannot be written has been reported; closing goes on.
    speicherini();
    return true;
}

} // namespace kx
