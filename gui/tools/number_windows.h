#pragma once

#include <QDialog>
#include <array>

class QLabel;
class QLineEdit;
class QPushButton;

namespace kx {

struct DhbFields;
struct LanguageTexts;

// The three converter windows. Each is created once and only shown and
// hidden; it stays on top of the main window without blocking it. Typing
// into one field fills the others at once. Every change handler acts only
// while its own field has the focus, so the texts it writes into the other
// fields do not set their handlers off in turn.
class ConverterWindow : public QDialog {
public:
    explicit ConverterWindow(QWidget* parent);
    // Shows the window (centred on the screen the first time) and brings it
    // to the front.
    void showConverter();

protected:
    // Puts a filtered text back into a field, the caret at its end.
    static void putBack(QLineEdit* field, const QString& text);
    QPushButton* addOkButton(const QString& objectName);

private:
    bool placed_ = false;
};

// Decimal, hexadecimal and binary forms of one value.
class Tdhb : public ConverterWindow {
public:
    explicit Tdhb(QWidget* parent);
    // `german` chooses the language of the status line, which the language
    // file has no lines for.
    void applyLanguage(const LanguageTexts& texts, bool german = true);

    QLabel* dez;
    QLabel* hex;
    QLabel* bin;
    QLineEdit* d;
    QLineEdit* h;
    QLineEdit* b;
    // Says when the typed text is no number of its field's kind.
    QLabel* status;
    QPushButton* okbt;

    void dChange();
    void hChange();
    void bChange();

private:
    void showFields(const DhbFields& fields, QLineEdit* typed, const QString& german,
                    const QString& english);
    bool german_ = true;
};

// A number and the seven bytes of the pocket computer's BCD format.
class Tbcd : public ConverterWindow {
public:
    explicit Tbcd(QWidget* parent);
    void applyLanguage(const LanguageTexts& texts, bool german);

    QLabel* bcdzahl;
    QLabel* bytes;
    QLineEdit* nr;
    std::array<QLineEdit*, 7> byteFields{};
    // Says when the text is no number, or one whose exponent is out of range.
    QLabel* range;
    QPushButton* okbt;

    void nrChange();
    void byteChange(std::size_t index);

private:
    void clearBytes();
    bool german_ = true;
};

// A character and its byte in the Windows-1252 code page.
class Tasc : public ConverterWindow {
public:
    explicit Tasc(QWidget* parent);
    // `german` as for Tdhb.
    void applyLanguage(const LanguageTexts& texts, bool german = true);

    QLabel* ascii;
    QLabel* byt;
    QLineEdit* ac;
    QLineEdit* bt;
    // Says when the byte field holds no byte.
    QLabel* status;
    QPushButton* btn;

    void acChange();
    void btChange();

private:
    bool german_ = true;
};

} // namespace kx
