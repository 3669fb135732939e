#pragma once

#include <QDialog>
#include <array>

class QLabel;
class QLineEdit;
class QPushButton;

namespace kx {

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
    void applyLanguage(const LanguageTexts& texts);

    QLabel* dez;
    QLabel* hex;
    QLabel* bin;
    QLineEdit* d;
    QLineEdit* h;
    QLineEdit* b;
    QPushButton* okbt;

    void dChange();
    void hChange();
    void bChange();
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
    // Says when a number cannot be stored: its exponent is out of range.
    QLabel* range;
    QPushButton* okbt;

    void nrChange();
    void byteChange(std::size_t index);

private:
    bool german_ = true;
};

// A character and its byte in the Windows-1252 code page.
class Tasc : public ConverterWindow {
public:
    explicit Tasc(QWidget* parent);
    void applyLanguage(const LanguageTexts& texts);

    QLabel* ascii;
    QLabel* byt;
    QLineEdit* ac;
    QLineEdit* bt;
    QPushButton* btn;

    void acChange();
    void btChange();
};

} // namespace kx
