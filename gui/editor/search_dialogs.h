#pragma once

#include "editor/search_replace.h"

#include <QDialog>
#include <initializer_list>
#include <string>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QShowEvent;

namespace kx {

class Prompter;
struct LanguageTexts;
struct MessageTexts;

// What the search and the replace dialog share: the search field and its
// options, the find over the editor text, and how the dialog comes up. Both
// stay open beside the editor, non-modal and on top of the main window.
// Every rule of matching and replacing is the editor engine's; these classes
// only take the editor's text and selection to it and apply its answer.
class SearchDialogBase : public QDialog {
    Q_OBJECT

public:
    QLabel* searchLabel;
    QLineEdit* ed_st;
    QCheckBox* cb_gk;
    QCheckBox* cb_wort;
    QGroupBox* directionGroup;
    QRadioButton* rb_auf;
    QRadioButton* rb_ab;

    // Shows the dialog or, when it is open already, brings it to the front.
    void showDialog();
    // The options as the check boxes and the direction group set them.
    SearchOptions options() const;

protected:
    // `texts` is kept by reference, so a language switch reaches the messages.
    SearchDialogBase(const QString& name, QPlainTextEdit& editor, Prompter& prompter,
                     const MessageTexts& texts, QWidget* parent);

    // Lays the dialog out: the search row, an optional second field row, the
    // options, and the buttons in a column on the right, with Tab in that
    // order, and makes the dialog's "&" letters its own while it has the
    // focus. `needText` are the buttons that stay disabled while the search
    // field is empty.
    void arrange(QLabel* extraLabel, QLineEdit* extraField,
                 std::initializer_list<QPushButton*> buttons,
                 std::initializer_list<QPushButton*> needText);

    // Finds from the editor's selection; selects the match, or tells the user
    // with `notFound` under `caption` and leaves the selection as it was.
    bool findInEditor(const std::string& caption, const std::string& notFound);
    // An information box with Windows-1252 texts.
    void inform(const std::string& text, const std::string& caption);
    // The option texts both dialogs take from lines 61 to 65 of a language file.
    void applyOptionTexts(const LanguageTexts& language);

    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;

    QPlainTextEdit& editor_;
    Prompter& prompter_;
    const MessageTexts& texts_;

private:
    void selectSearchText();

    bool placed_ = false;
};

// The search dialog, and the find-next (F3) and label search flows on it.
class TSuchen : public SearchDialogBase {
    Q_OBJECT

public:
    TSuchen(QPlainTextEdit& editor, Prompter& prompter, const MessageTexts& texts,
            QWidget* parent = nullptr);

    QPushButton* Button1; // "&Weitersuchen"
    QPushButton* Button2; // "&Abbrechen"

    // The dialog's find with its current settings; the dialog stays as it is.
    bool find();
    // F3: the find, or the dialog when there is nothing to search for yet.
    void findNext();
    // "Marke su&chen": finds the definition ("name:") of the label around
    // the editor's caret, from the start of the text, without showing the
    // dialog. Nothing happens when the caret is not behind a label character.
    void labelSearch();

    // Lines 70 to 73 and 61 to 65 of a complete language file.
    void applyLanguage(const LanguageTexts& language);
};

// The replace dialog.
class TErsetzen : public SearchDialogBase {
    Q_OBJECT

public:
    TErsetzen(QPlainTextEdit& editor, Prompter& prompter, const MessageTexts& texts,
              QWidget* parent = nullptr);

    QLabel* replaceLabel;
    QLineEdit* ed_et;
    QPushButton* Button1; // "&Suchen"
    QPushButton* Button2; // "&Ersetzen"
    QPushButton* Button3; // "&Alle ersetzen"
    QPushButton* Button4; // "Abb&rechen"

    // The dialog's find; also sets the found flag.
    bool find();
    // Replaces the selected occurrence or, when none is selected, the next
    // one, and selects the inserted text.
    void replace();
    // Replaces every occurrence inside the selection, or in the whole text
    // without one, as a single undo step, and reports the count. The wait
    // pointer shows while it works; undoing the step brings back the
    // selection and the scroll position it started from.
    void replaceAll();
    // Whether the last find of this dialog selected a match.
    bool found() const { return found_; }

    // Lines 58 to 69 of a complete language file.
    void applyLanguage(const LanguageTexts& language);

private:
    bool found_ = false;
};

} // namespace kx
