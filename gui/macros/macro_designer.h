#pragma once

#include <QDialog>
#include <QString>
#include <array>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

namespace kx {

class Workbench;
struct LanguageTexts;

// What the designer shows and gives back: a macro's name, texts and code.
struct MacroDesign {
    QString name;
    QString description;
    QString result;
    bool comparison = false;        // "&Vergleich": number and string variants
    std::array<QString, 2> codeA{}; // by ROM version 0 and 1
    std::array<QString, 2> codeB{}; // the string variant, with a comparison only
};

// Why `text` cannot stand in a field of the library file (`label` names the
// field), or an empty text when it can: the file separates its fields with
// "|", and keeps Windows-1252 characters only.
QString macroFieldProblem(const QString& text, const QString& label, bool german);
// The same for an entry's name, which besides must not start with a TAB:
// leading TABs give an entry's depth in the file.
QString macroNameProblem(const QString& name, bool german);

// The macro designer: a modal dialog that writes a macro's name, texts and
// code. "&OK" refuses an empty name and text the library file cannot keep.
class TMakrodesigner : public QDialog {
    Q_OBJECT

public:
    explicit TMakrodesigner(Workbench& form, QWidget* parent = nullptr);

    void load(const MacroDesign& design);
    MacroDesign design() const;
    void applyLanguage(const LanguageTexts& texts);

    QLineEdit* name;
    QPlainTextEdit* text;
    QPlainTextEdit* ergebnis;
    QRadioButton* vgloff;
    QRadioButton* vglon;
    QPlainTextEdit* novglv1;
    QPlainTextEdit* novglv0;
    QPlainTextEdit* vglv1;
    QPlainTextEdit* vglv0;
    QPushButton* ok;
    QPushButton* cancel;

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Code B is there only for a macro with a comparison.
    void showComparison(bool on);
    void confirm();

    Workbench& form_;
    QLabel* lname_;
    QLabel* lbesch_;
    QLabel* lerg_;
    QLabel* ncv1_;
    QLabel* ncv0_;
    QLabel* cv1_;
    QLabel* cv0_;
};

} // namespace kx
