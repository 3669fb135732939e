/*
 * Builds three small converter dialogs and keeps the fields of each in step while the user types.
 * A field's textChanged signal runs its handler, which turns the text into bytes, passes them to a
 * conversion function declared in the tools or text headers and writes the result into the other
 * fields or a status line. The handlers read and write only the widgets, so the visible texts are
 * the whole state of a conversion. The shared base class centres, shows and hides the dialogs;
 * applyLanguage replaces the built-in German labels and picks the language of the messages.
 */
#include "tools/number_windows.h"

#include "app/language_file.h"
#include "app/text_bridge.h"
#include "text/cp1252.h"
#include "text/filters.h"
#include "tools/bcd_number.h"
#include "tools/number_converter.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace kx {
namespace {

QString latin(const std::string& text) {
    return QString::fromLatin1(text.data(), qsizetype(text.size()));
}

// Latin-1 has no place for characters above U+00FF, so they do not reach the converters as typed;
// the fields read this way expect digits, signs and plain letters.
std::string latinBytes(const QString& text) {
    return text.toLatin1().toStdString();
}

// The parent owns the new field and deletes it with itself, so the raw pointers kept by the
// windows need no cleanup.
QLineEdit* makeField(QWidget* parent, const QString& name) {
    auto* field = new QLineEdit(parent);
    field->setObjectName(name);
    return field;
}

QLabel* makeLabel(QWidget* parent, const QString& name, const QString& text) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    return label;
}

// The line under the fields that says why a text gives no value.
QLabel* makeStatus(QWidget* parent, const QString& name) {
    QLabel* label = makeLabel(parent, name, QString());
    label->setStyleSheet(QStringLiteral("color: maroon"));
    label->setWordWrap(true);
    return label;
}

// A language line, when the file had it; else the text in force stays.
void setIfGiven(QWidget* widget, const LanguageTexts& texts, std::size_t line) {
    const QString text = fromCp1252(texts.line(line));
    if (text.isEmpty()) {
        return;
    }
    // The window itself is passed in as well as its labels: whatever is not a QLabel gets the text
    // as its window title. A button passed here would therefore not change its caption.
    if (auto* label = qobject_cast<QLabel*>(widget)) {
        label->setText(text);
    } else {
        widget->setWindowTitle(text);
    }
}

} // namespace

// The title set here stands until applyLanguage finds a non-empty line for it.
ConverterWindow::ConverterWindow(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowSystemMenuHint |
                          Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    setWindowTitle(QStringLiteral("Umrechner"));
    setModal(false);
}

void ConverterWindow::showConverter() {
    if (!placed_) {
        // The dialog has to reach its final size before rect() is used for centring. On an area of
        // 1920 by 1040 the centre is (959, 519); a 300 by 200 dialog has its own centre at (149,
        // 99), so it moves to (810, 420).
        adjustSize();
        if (const QScreen* screen = this->screen()) {
            const QRect area = screen->availableGeometry();
            move(area.center() - rect().center());
        }
        // Set even when no screen was found. Later calls skip the block, so the window reappears
        // where the user left it.
        placed_ = true;
    }
    // show() does nothing for a window that is already visible, so raising and activating bring
    // forward one that is open behind others.
    show();
    raise();
    activateWindow();
}

// Writes only a differing text, because setText emits textChanged and the focused field's handler
// then runs again from inside this call. Typing "1f" in the hexadecimal field puts back "1F"; the
// nested run finds the same text and ends there. Without the comparison the two would call each
// other endlessly.
void ConverterWindow::putBack(QLineEdit* field, const QString& text) {
    if (field->text() != text) {
        field->setText(text);
    }
    field->setCursorPosition(int(text.size()));
}

// Creates the button but leaves placing it to the caller's layout. As the default button it also
// answers Enter, and it only hides the dialog, so the field contents survive.
QPushButton* ConverterWindow::addOkButton(const QString& objectName) {
    auto* ok = new QPushButton(QStringLiteral("&OK"), this);
    ok->setObjectName(objectName);
    ok->setDefault(true);
    ok->setAutoDefault(true);
    // The dialog's Escape rejects it: OK is the cancel button as well.
    connect(ok, &QPushButton::clicked, this, &QDialog::hide);
    return ok;
}

Tdhb::Tdhb(QWidget* parent) : ConverterWindow(parent) {
    setObjectName(QStringLiteral("Tdhb"));
    dez = makeLabel(this, QStringLiteral("dez"), QStringLiteral("Dezimal"));
    hex = makeLabel(this, QStringLiteral("hex"), QStringLiteral("Hexadezimal"));
    bin = makeLabel(this, QStringLiteral("bin"), QStringLiteral("Bin\u00e4r"));
    d = makeField(this, QStringLiteral("d"));
    h = makeField(this, QStringLiteral("h"));
    // Eight hexadecimal digits make at most 32 binary digits, which is why the binary field below
    // gets room for 34 zeros.
    h->setMaxLength(8);
    b = makeField(this, QStringLiteral("b"));
    b->setAlignment(Qt::AlignRight);
    b->setMinimumWidth(b->fontMetrics().horizontalAdvance(QString(34, QLatin1Char('0'))));
    status = makeStatus(this, QStringLiteral("status"));
    okbt = addOkButton(QStringLiteral("okbt"));
    auto* grid = new QGridLayout(this);
    grid->addWidget(dez, 0, 0);
    grid->addWidget(d, 0, 1);
    grid->addWidget(hex, 1, 0);
    grid->addWidget(h, 1, 1);
    grid->addWidget(bin, 2, 0);
    grid->addWidget(b, 2, 1);
    grid->addWidget(status, 3, 0, 1, 2);
    grid->addWidget(okbt, 4, 1, Qt::AlignRight);
    connect(d, &QLineEdit::textChanged, this, &Tdhb::dChange);
    connect(h, &QLineEdit::textChanged, this, &Tdhb::hChange);
    connect(b, &QLineEdit::textChanged, this, &Tdhb::bChange);
}

void Tdhb::applyLanguage(const LanguageTexts& texts, bool german) {
    german_ = german;
    // A message on display would still be in the former language; the next input writes it anew.
    status->clear();
    setIfGiven(this, texts, 150);
    setIfGiven(dez, texts, 151);
    setIfGiven(hex, texts, 152);
    setIfGiven(bin, texts, 153);
}

// Leaves the field being typed in alone, so the caret does not jump under the user. The other two
// are written before the status is looked at, so on an error they take whatever strings the
// conversion returned. `german` and `english` serve only the NotANumber case, since the text for a
// too large number is the same for all three fields.
void Tdhb::showFields(const DhbFields& fields, QLineEdit* typed, const QString& german,
                      const QString& english) {
    if (typed != d) {
        d->setText(latin(fields.d));
    }
    if (typed != h) {
        h->setText(latin(fields.h));
    }
    if (typed != b) {
        b->setText(latin(fields.b));
    }
    switch (fields.status) {
    case DhbFields::Status::Empty:
        status->clear();
        break;
    case DhbFields::Status::Value:
        status->clear();
        // The hexadecimal field shows its digits upper-cased.
        if (typed == h) {
            putBack(h, latin(fields.h));
        }
        break;
    case DhbFields::Status::NotANumber:
        status->setText(german_ ? german : english);
        break;
    case DhbFields::Status::TooLarge:
        status->setText(german_ ? QStringLiteral("Die Zahl ist zu gro\u00DF f\u00FCr den "
                                                 "Umrechner.")
                                : QStringLiteral("The number is too large for the converter."));
        break;
    }
}

void Tdhb::dChange() {
    // Text set from code while the focus is elsewhere stops here, so filling this field alone
    // starts no conversion.
    if (!d->hasFocus()) {
        return;
    }
    // The kx:: is needed: inside the class the plain name finds the member function, which takes
    // no argument.
    showFields(kx::dChange(latinBytes(d->text())), d,
               QStringLiteral("Keine Dezimalzahl: das Feld nimmt nur die Ziffern 0 bis 9."),
               QStringLiteral("No decimal number: the field takes the digits 0 to 9 only."));
}

void Tdhb::hChange() {
    if (!h->hasFocus()) {
        return;
    }
    showFields(kx::hChange(latinBytes(h->text())), h,
               QStringLiteral("Keine Hexadezimalzahl: das Feld nimmt nur die Ziffern 0 bis 9 "
                              "und A bis F."),
               QStringLiteral("No hexadecimal number: the field takes the digits 0 to 9 and A "
                              "to F only."));
}

void Tdhb::bChange() {
    if (!b->hasFocus()) {
        return;
    }
    showFields(kx::bChange(latinBytes(b->text())), b,
               QStringLiteral("Keine Bin\u00E4rzahl: das Feld nimmt nur die Ziffern 0 und 1."),
               QStringLiteral("No binary number: the field takes the digits 0 and 1 only."));
}

Tbcd::Tbcd(QWidget* parent) : ConverterWindow(parent) {
    setObjectName(QStringLiteral("Tbcd"));
    bcdzahl = makeLabel(this, QStringLiteral("bcdzahl"), QStringLiteral("BCD Zahl"));
    bytes = makeLabel(this, QStringLiteral("bytes"), QStringLiteral("Bytes"));
    nr = makeField(this, QStringLiteral("nr"));
    range = makeLabel(this, QStringLiteral("range"), QString());
    range->setStyleSheet(QStringLiteral("color: maroon"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(bcdzahl);
    layout->addWidget(nr);
    layout->addWidget(range);
    layout->addWidget(bytes);
    auto* row = new QHBoxLayout;
    for (std::size_t k = 0; k < byteFields.size(); ++k) {
        QLineEdit* field = makeField(this, QStringLiteral("b%1").arg(k));
        field->setMaxLength(3);
        // Set before the signal is connected, so the initial zeros do not run byteChange.
        field->setText(QStringLiteral("0"));
        field->setMaximumWidth(field->fontMetrics().horizontalAdvance(QStringLiteral("0000")) + 12);
        byteFields[k] = field;
        row->addWidget(field);
        // `k` is captured by value, giving each field its own index; a reference would outlive the
        // loop variable.
        connect(field, &QLineEdit::textChanged, this, [this, k] { byteChange(k); });
    }
    layout->addLayout(row);
    okbt = addOkButton(QStringLiteral("okbt"));
    layout->addWidget(okbt, 0, Qt::AlignRight);
    connect(nr, &QLineEdit::textChanged, this, &Tbcd::nrChange);
}

void Tbcd::applyLanguage(const LanguageTexts& texts, bool german) {
    german_ = german;
    setIfGiven(this, texts, 154);
    setIfGiven(bcdzahl, texts, 155);
    setIfGiven(bytes, texts, 156);
}

// Clearing emits textChanged for each field, but byteChange returns at once for an empty one.
void Tbcd::clearBytes() {
    for (QLineEdit* field : byteFields) {
        field->clear();
    }
}

// Clears the old message first, then either fills all seven bytes, or empties them and says why,
// or, for a result of any other kind, leaves them as they stand.
void Tbcd::nrChange() {
    if (!nr->hasFocus()) {
        return;
    }
    range->clear();
    const BcdFromNumber result = kx::nrChange(latinBytes(nr->text()));
    if (!result.isNumber) {
        // Bytes of an earlier number would read as this text's.
        clearBytes();
        range->setText(german_ ? QStringLiteral("Keine Zahl: das Feld nimmt ein Vorzeichen, "
                                                "Ziffern mit einem Komma oder Punkt und einen "
                                                "Exponenten wie -1,5E-3.")
                               : QStringLiteral("No number: the field takes a sign, digits with "
                                                "one decimal point or comma and an exponent, "
                                                "such as -1.5E-3."));
        return;
    }
    if (result.kind == BcdFromNumber::Kind::OutOfRange) {
        // Two exponent digits hold -99 to 99; rather no bytes than those of
        // a cut exponent or of the number before.
        clearBytes();
        // The parentheses make arg() apply to both languages; without them it would bind to the
        // English text alone. An exponent of 120 gives "Exponent 120 outside -99 to 99".
        range->setText((german_ ? QStringLiteral("Exponent %1 au\u00dferhalb von -99 bis 99")
                                : QStringLiteral("Exponent %1 outside -99 to 99"))
                           .arg(result.exponent));
        return;
    }
    if (result.kind != BcdFromNumber::Kind::Bytes) {
        return;
    }
    for (std::size_t k = 0; k < byteFields.size(); ++k) {
        // The bytes are shown in decimal: hexadecimal 15 appears as 21.
        byteFields[k]->setText(QString::number(result.bytes[k]));
    }
}

// An emptied field is passed over, so the number stays while the user deletes a byte to retype it.
void Tbcd::byteChange(std::size_t index) {
    QLineEdit* field = byteFields[index];
    if (!field->hasFocus() || field->text().isEmpty()) {
        return;
    }
    // The filtered text goes back first, so the loop below reads it and not the raw input.
    putBack(field, latin(nurzahlen(latinBytes(field->text()))));
    std::array<std::string, 7> texts;
    for (std::size_t k = 0; k < byteFields.size(); ++k) {
        texts[k] = latinBytes(byteFields[k]->text());
    }
    // The number depends on all seven bytes together. When they give none, the number and any
    // message stay. The message is cleared here because nrChange, lacking the focus, returns
    // before doing so.
    if (const auto text = bcdText(texts)) {
        range->clear();
        nr->setText(latin(*text));
    }
}

Tasc::Tasc(QWidget* parent) : ConverterWindow(parent) {
    setObjectName(QStringLiteral("Tasc"));
    ascii = makeLabel(this, QStringLiteral("ascii"), QStringLiteral("ASCII Zeichen"));
    byt = makeLabel(this, QStringLiteral("byt"), QStringLiteral("Byte"));
    ac = makeField(this, QStringLiteral("ac"));
    ac->setMaxLength(1);
    bt = makeField(this, QStringLiteral("bt"));
    // Three characters are enough for both notations, "255" and "&FF".
    bt->setMaxLength(3);
    status = makeStatus(this, QStringLiteral("status"));
    btn = addOkButton(QStringLiteral("btn"));
    auto* grid = new QGridLayout(this);
    grid->addWidget(ascii, 0, 0);
    grid->addWidget(ac, 0, 1);
    grid->addWidget(byt, 1, 0);
    grid->addWidget(bt, 1, 1);
    grid->addWidget(status, 2, 0, 1, 2);
    grid->addWidget(btn, 3, 1, Qt::AlignRight);
    connect(ac, &QLineEdit::textChanged, this, &Tasc::acChange);
    connect(bt, &QLineEdit::textChanged, this, &Tasc::btChange);
}

void Tasc::applyLanguage(const LanguageTexts& texts, bool german) {
    german_ = german;
    status->clear();
    setIfGiven(this, texts, 157);
    setIfGiven(ascii, texts, 158);
    setIfGiven(byt, texts, 159);
}

void Tasc::acChange() {
    if (!ac->hasFocus()) {
        return;
    }
    // Cleared here because the text written into `bt` does not get past the focus check in
    // btChange.
    status->clear();
    if (ac->text().isEmpty()) {
        bt->clear();
        return;
    }
    // A character the code page cannot hold has no byte.
    const int code = unicodeToCp1252(ac->text().toUcs4().value(0));
    // The euro sign, U+20AC, is byte 0x80 in this code page and shows as 128; a negative code
    // empties the field.
    bt->setText(code < 0 ? QString() : QString::number(code));
}

void Tasc::btChange() {
    if (!bt->hasFocus()) {
        return;
    }
    const ByteFieldResult result = kx::btChange(latinBytes(bt->text()));
    switch (result.kind) {
    case ByteFieldResult::Kind::Clear:
        ac->clear();
        status->clear();
        break;
    case ByteFieldResult::Kind::Set: {
        // The byte goes through the code page table because 128 to 159 differ from Latin-1: 128
        // gives the euro sign and not the control character U+0080.
        const char32_t code = cp1252ToUnicode(result.byte);
        ac->setText(QString::fromUcs4(&code, 1));
        status->clear();
        break;
    }
    case ByteFieldResult::Kind::NotAByte:
        // The earlier character must not stand beside a text that names no byte.
        ac->clear();
        status->setText(german_ ? QStringLiteral("Kein Byte: das Feld nimmt eine Zahl von 0 bis "
                                                 "255 oder & und Hexadezimalziffern von &00 bis "
                                                 "&FF.")
                                : QStringLiteral("No byte: the field takes a number from 0 to 255, "
                                                 "or & and hexadecimal digits from &00 to &FF."));
        break;
    }
}

} // namespace kx
