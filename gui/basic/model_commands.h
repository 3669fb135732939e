#pragma once

#include "basic/command_table.h"
#include "basic/model_profile.h"

#include <QObject>
#include <QPoint>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class QAction;
class QMenu;

namespace kx {

class Workbench;
class Tpcsel;

// The chosen pocket computer: its BASIC command tables, the model menus
// ("Pocket &Computer" and the status bar's `ModelMenu`), the model dialog and
// the "&BASIC" command submenus built from the table.
class ModelCommands : public QObject {
    Q_OBJECT

public:
    explicit ModelCommands(Workbench& form);

    // Adds "Pocket &Computer" to `fileMenu` and "&BASIC" to the two editing menus.
    QMenu* addModelMenu(QMenu* fileMenu);
    QMenu* addBasicMenu(QMenu* menu, const QString& name);
    QMenu* ModelMenu() const { return modelPopup_; }
    Tpcsel* pcsel() const { return pcsel_; }
    QMenu* modelMenu() const { return modelMenu_; }

    // Selects a model: its command table, completion words, menus, keyword
    // colours and status-bar panel, and the mnemonic list when the processor
    // changes.
    void loadmodel(const std::string& model);
    // Shows the model dialog modally; true when the user chose OK.
    bool choosePcsel();
    void showModelMenu(QPoint globalPosition);

    const CommandTables& tables() const { return tables_; }
    const ModelProfile& profile() const;
    std::uint8_t ModelCode() const { return modelCode_; }
    // A command table was read for the current model.
    bool commandTableLoaded() const { return tables_.loaded(); }
    // Tells the user that the model's command file is missing, so nothing
    // that needs the table can be done.
    void reportMissingCommandFile();

    void applyLanguage(const QString& modelMenuCaption, const QString& ok, const QString& cancel);

private:
    void rebuildBasicMenus();
    // The editor's BASIC rule colours the words the model's tokenizer reads
    // as keywords.
    void colorBasicKeywords();
    void insertCommand(const QString& caption);
    void setProgress(int value);

    Workbench& form_;
    CommandTables tables_;
    std::uint8_t modelCode_ = 0x30;
    QMenu* modelMenu_ = nullptr;
    QMenu* modelPopup_ = nullptr;
    QMenu* basicMenus_[2] = {nullptr, nullptr};
    Tpcsel* pcsel_ = nullptr;
    // The eighteen model entries of the menu and the pop-up, with their models.
    std::vector<std::pair<const ModelProfile*, QAction*>> modelEntries_;
};

} // namespace kx
