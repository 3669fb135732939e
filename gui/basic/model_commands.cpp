/*
 * Switches the editor to another pocket computer and brings what depends on the model in line with
 * it. The menu entries call loadmodel, and the model dialog is given a callback to it; it reads
 * the command file, then the completion file, into one shared set of tables, from which menus,
 * completion words and keyword colours are derived. Menus must be added before a load if its ticks
 * and commands are to appear in them. Progress counts from a base kept in the form, which
 * loadmodel raises between stages.
 */
#include "basic/model_commands.h"

#include "app/data_file_message.h"
#include "app/loading_window.h"
#include "app/status_bar.h"
#include "app/text_bridge.h"
#include "app/workbench.h"
#include "basic/pcsel_dialog.h"
#include "editor/basic_keyword_finder.h"
#include "editor/color_memo.h"
#include "editor/editing_commands.h"
#include "macros/insertion_commands.h"

#include <QAction>
#include <QDir>
#include <QMenu>

namespace kx {
namespace {

// The twin number keeps object names distinct between the two menus: model 1360 gives PC13601 in
// the main menu and PC13602 in the pop-up.
QString modelActionName(const ModelProfile& model, int twin) {
    return QStringLiteral("PC") +
           QString::fromLatin1(model.id.data(), static_cast<int>(model.id.size())) +
           QString::number(twin);
}

} // namespace

ModelCommands::ModelCommands(Workbench& form) : QObject(&form.window()), form_(form) {
    modelPopup_ = new QMenu(&form_.window());
    modelPopup_->setObjectName(QStringLiteral("ModelMenu"));
    // The dialog gets callbacks instead of values, so it reads the current model at the time it
    // asks, and a choice takes the same path as a menu click.
    pcsel_ = new Tpcsel([this] { return form_.state().CurrentModel; },
                        [this](const std::string& model) { loadmodel(model); }, &form_.window());
}

QMenu* ModelCommands::addModelMenu(QMenu* fileMenu) {
    modelMenu_ = fileMenu->addMenu(QStringLiteral("Pocket &Computer"));
    modelMenu_->setObjectName(QStringLiteral("PocketComputer1"));
    for (int twin = 1; twin <= 2; ++twin) {
        QMenu* menu = twin == 1 ? modelMenu_ : modelPopup_;
        std::size_t index = 0;
        for (const ModelProfile& model : modelProfiles()) {
            // The index is compared before it is raised, so exactly kModelsBeforeSeparator entries
            // stand above the separator.
            if (index++ == kModelsBeforeSeparator) {
                menu->addSeparator();
            }
            auto* entry =
                new QAction(QString::fromLatin1(model.menuCaption.data(),
                                                static_cast<int>(model.menuCaption.size())),
                            &form_.window());
            entry->setObjectName(modelActionName(model, twin));
            // Qt flips the tick itself on a click, before triggered is emitted; loadmodel then
            // sets all ticks anew, so choosing the ticked model again does not leave it unticked.
            entry->setCheckable(true);
            menu->addAction(entry);
            modelEntries_.emplace_back(&model, entry);
            connect(entry, &QAction::triggered, this, [this, entry] {
                // The caption names the model: "PC-13&50" -> "1350".
                loadmodel(modelIdFromCaption(toCp1252(entry->text()).bytes));
            });
        }
    }
    return modelMenu_;
}

QMenu* ModelCommands::addBasicMenu(QMenu* menu, const QString& name) {
    QMenu* basic = menu->addMenu(QStringLiteral("&BASIC"));
    basic->setObjectName(name);
    // The first call takes slot 0 and later ones slot 1, so only two menus can be kept up to date.
    basicMenus_[basicMenus_[0] ? 1 : 0] = basic;
    return basic;
}

// An unknown current model is answered with the 1360 profile, which must therefore stay in the
// profile table: its pointer is dereferenced unchecked.
const ModelProfile& ModelCommands::profile() const {
    const ModelProfile* model = findModel(form_.state().CurrentModel);
    return model ? *model : *findModel("1360");
}

void ModelCommands::setProgress(int value) {
    if (form_.loadingWindow() && form_.loadingWindow()->isVisible()) {
        form_.loadingWindow()->step(value);
    }
}

void ModelCommands::loadmodel(const std::string& model) {
    ProgramState& state = form_.state();
    // The PC-E500 has a processor of its own, and so its own mnemonic list.
    // During start-up the list is read later, once, for the model chosen here.
    if ((model == "E500") != (state.CurrentModel == "E500") && form_.mnemonicListRead()) {
        // Set ahead of the call because loadmnem takes no model argument; the comparison above
        // needed the old value.
        state.CurrentModel = model;
        form_.loadmnem();
    }
    state.CurrentModel = model;
    // Unticked before any file is read, so a load that fails leaves no model ticked.
    for (const auto& [profile, entry] : modelEntries_) {
        entry->setChecked(false);
    }
    tables_.clearCompletionWords();

    const QDir programDir(fromPath(state.ProgramDir));
    const QString commandFile = programDir.filePath(fromCp1252(commandFileName(model)));
    const auto commandLines = readLines(commandFile);
    const ModelProfile* known = findModel(model);
    // A reference: raising it here also moves the starting point that rebuildBasicMenus reads from
    // the form.
    int& base = form_.LoadProgressBase;
    CommandFileResult commands;
    if (commandLines) {
        commands =
            readCommandFile(tables_, *commandLines, known && known->hasSecondTable(),
                            [&](std::size_t line, std::size_t total) {
                                setProgress(base + static_cast<int>((35 - base) * line / total));
                            });
    }
    if (!commandLines || !commands.ok) {
        // A table out of its layout would store keywords as text or under
        // wrong codes: it counts as missing.
        tables_.clearCommands();
        form_.editing().setBasicCompletionWords({});
        // A file that was read but refused gets a message about its problem; one that could not be
        // read gets the general text.
        if (commandLines) {
            form_.prompter().message(
                dataFileProblemText(commandFile, commands, form_.germanTexts()),
                fromCp1252(state.Texts.ErrorCaption), Prompter::Icon::Error, Prompter::Buttons::Ok);
        } else {
            reportMissingCommandFile();
        }
        form_.statusBar()->setPanelText(3, QString());
        // Must follow clearCommands, since the colouring depends on whether a table is loaded.
        colorBasicKeywords();
        return;
    }
    base = 35;
    const QString completionFile = programDir.filePath(fromCp1252(completionFileName(model)));
    // A completion file that cannot be read is passed over silently, and a malformed one is only
    // reported; in both cases the model still loads.
    if (const auto words = readLines(completionFile)) {
        const CompletionFileResult completion =
            readCompletionFile(tables_, *words, [&](std::size_t line, std::size_t total) {
                setProgress(base + static_cast<int>((45 - base) * line / total));
            });
        if (!completion.ok) {
            form_.prompter().message(
                dataFileProblemText(completionFile, completion, form_.germanTexts()),
                fromCp1252(state.Texts.ErrorCaption), Prompter::Icon::Error, Prompter::Buttons::Ok);
        }
    }
    form_.editing().setBasicCompletionWords(completionWordList(tables_));
    // Profiles are compared by address, so both twins of the model are ticked. For an unknown
    // model known is null and nothing is.
    for (const auto& [profile, entry] : modelEntries_) {
        entry->setChecked(profile == known);
    }
    if (known) {
        modelCode_ = known->modelCode;
    }
    base = 45;
    rebuildBasicMenus();
    form_.statusBar()->setPanelText(3, QStringLiteral("PC-") + fromCp1252(model));
}

void ModelCommands::rebuildBasicMenus() {
    for (QMenu* menu : basicMenus_) {
        if (menu) {
            menu->clear();
        }
    }
    const int base = form_.LoadProgressBase;
    for (const CommandMenuEntry& entry : commandMenuEntries(tables_)) {
        const QString caption = fromCp1252(entry.caption);
        for (QMenu* menu : basicMenus_) {
            if (!menu) {
                continue;
            }
            // Each menu owns its own action, so that clear() deletes it at the next rebuild
            // without touching the other menu.
            auto* action = new QAction(caption, menu);
            action->setObjectName(QStringLiteral("Basic") + QString::number(entry.code));
            action->setData(static_cast<int>(entry.code));
            connect(action, &QAction::triggered, this, [this, caption] { insertCommand(caption); });
            menu->addAction(action);
        }
        // With base 45, code 127 gives 45 + 128 * 15 / 256 = 52, and code 255 reaches 60.
        setProgress(base + (entry.code + 1) * (60 - base) / 256);
    }
    colorBasicKeywords();
}

// Keywords and reader are both replaced before the repaint, so the text is never coloured with the
// words of one model and the reader of another.
void ModelCommands::colorBasicKeywords() {
    TDrawRules& rules = form_.memo()->rules();
    rules.Items[kRuleBasic].Keywords = basicKeywords(tables_);
    // Without a table nothing is a keyword: a table refused or missing may
    // have left the second table of an earlier model behind.
    setBasicKeywordReader(rules, profile(), tables_.loaded() ? tables_ : CommandTables{});
    form_.memo()->paintColors(false);
}

void ModelCommands::insertCommand(const QString& caption) {
    form_.insertion().insertBasicCommand(caption);
}

void ModelCommands::reportMissingCommandFile() {
    const ProgramState& state = form_.state();
    form_.prompter().message(fromCp1252(state.Texts.CommandFileMissing),
                             fromCp1252(state.Texts.ErrorCaption), Prompter::Icon::Error,
                             Prompter::Buttons::Ok);
}

bool ModelCommands::choosePcsel() {
    return form_.prompter().execDialog(*pcsel_) == QDialog::Accepted;
}

void ModelCommands::showModelMenu(QPoint globalPosition) {
    // popup() returns at once, unlike exec(); the choice arrives later through the entry's
    // triggered signal.
    modelPopup_->popup(globalPosition);
}

void ModelCommands::applyLanguage(const QString& modelMenuCaption, const QString& ok,
                                  const QString& cancel) {
    if (modelMenu_) {
        modelMenu_->setTitle(modelMenuCaption);
    }
    QString plain = modelMenuCaption;
    // The dialog gets the caption without its shortcut mark: "Pocket &Computer" becomes "Pocket
    // Computer".
    plain.remove(QLatin1Char('&'));
    pcsel_->applyTexts(plain, ok, cancel);
}

} // namespace kx
