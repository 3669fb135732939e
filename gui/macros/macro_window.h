#pragma once

#include "macros/macro_insertion.h"
#include "macros/macro_library.h"
#include "macros/macro_record.h"

#include <QDialog>
#include <functional>

class QAction;
class QCheckBox;
class QGroupBox;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTreeWidgetItem;

namespace kx {

class MacroTree;
class TMakrodesigner;
class Workbench;
struct LanguageTexts;

// The macro window: the library as a tree, the selected macro's
// description and result, and the choices of how "&Einsetzen" puts it into
// the source. It stays on top of the main window without blocking it.
class TMakro : public QDialog {
    Q_OBJECT

public:
    TMakro(Workbench& form, TMakrodesigner& designer, QWidget* parent = nullptr);

    // Fills the tree from a library; `progress` gets 0 to 100 over its entries.
    void treeupdate(const MacroLibrary& library, const std::function<void(int)>& progress);
    void clearTree();
    // The tree as a library, in tree order.
    MacroLibrary library() const;

    // The choices of the option groups.
    InsertionOptions options() const;
    // The macro of the selected entry, or of the designer's last confirmation.
    const MacroRecord& currentMacro() const { return current_; }
    void enablemakro();
    void disablemakro();

    // "&Neu...", "&Bearbeiten" and "&Entfernen".
    void NeuClick();
    void BearbeitenClick();
    void EntfernenClick();

    void applyLanguage(const LanguageTexts& texts);

    MacroTree* test1;
    QPlainTextEdit* B;
    QPlainTextEdit* E;
    QGroupBox* Vers;
    QRadioButton* vers0;
    QRadioButton* vers1;
    QGroupBox* StrZahl;
    QRadioButton* Zahl;
    QRadioButton* Strng;
    QGroupBox* Daten;
    QRadioButton* deinb;
    QRadioButton* dhol;
    QGroupBox* orreg;
    QCheckBox* xein;
    QCheckBox* yein;
    QGroupBox* inh;
    QCheckBox* orrecover;
    QPushButton* Einsetzen;
    QPushButton* abr;
    QMenu* makedmen;

    // Lines from which a pane shows its vertical scroll bar.
    static constexpr int kDescriptionScrollLines = 6;
    static constexpr int kResultScrollLines = 7;

signals:
    // An entry was selected or the tree was edited: the library counts as changed.
    void libraryChanged();
    // "&Einsetzen".
    void insertRequested();

private:
    void buildOptions();
    void select(QTreeWidgetItem* item);
    void showTexts(const QString& description, const QString& result);
    void openDesigner(QTreeWidgetItem* item);
    void nameEdited(QTreeWidgetItem* item, int column);
    // "&Entfernen"'s question, naming the macro, or the folder and the
    // macros under it.
    QString deletionQuestion(const QTreeWidgetItem* item) const;
    void tellUser(const QString& text);
    QString text(const char* german, const char* english) const;

    Workbench& form_;
    TMakrodesigner& designer_;
    MacroRecord current_;
    QAction* bearbeiten_;
    QAction* entfernen_;
    QAction* neu_;
};

} // namespace kx
