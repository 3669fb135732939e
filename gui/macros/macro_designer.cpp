/*
 * Lets the user write or change one macro in a modal dialog. load() fills the fields from a
 * MacroDesign, and design() reads them back once the dialog was accepted. The two radio buttons
 * decide whether the code B fields are enabled, and that enabled state in turn decides which
 * fields confirm() checks. The checks themselves are free functions that return an error text, or
 * an empty string for a text that can be kept; they refuse what the "|"-separated Windows-1252
 * macro file could not give back.
 */
#include "macros/macro_designer.h"

#include "app/language_file.h"
#include "app/text_bridge.h"
#include "app/window_placement.h"
#include "app/workbench.h"

#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace kx {
namespace {

QString quoted(const QString& text, bool german) {
    return german ? QStringLiteral("\u201e%1\u201c").arg(text)
                  : QStringLiteral("\u201c%1\u201d").arg(text);
}

QPlainTextEdit* codeField(const QString& objectName, QWidget* parent) {
    auto* field = new QPlainTextEdit(parent);
    field->setObjectName(objectName);
    field->setLineWrapMode(QPlainTextEdit::NoWrap);
    field->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    return field;
}

QPlainTextEdit* textField(const QString& objectName, QWidget* parent) {
    auto* field = new QPlainTextEdit(parent);
    field->setObjectName(objectName);
    // A TAB typed here belongs to the text.
    field->setTabChangesFocus(false);
    return field;
}

} // namespace

// The result is empty when the text can be written. The "|" is looked for first, so a text with
// both faults reports only that one. `label` may carry its "&"; it is taken out before the field
// is named in the message.
QString macroFieldProblem(const QString& text, const QString& label, bool german) {
    const QString field = quoted(withoutAmpersands(label), german);
    if (text.contains(QLatin1Char('|'))) {
        return german ? QStringLiteral("Das Zeichen \u201e|\u201c trennt die Felder der "
                                       "Makrodatei und darf in %1 nicht stehen.")
                            .arg(field)
                      : QStringLiteral("The character \u201c|\u201d separates the fields of the "
                                       "macro file and cannot stand in %1.")
                            .arg(field);
    }
    const Cp1252Encoding encoded = toCp1252(text);
    if (!encoded.lossless()) {
        QString characters;
        for (const char32_t c : encoded.unmappable) {
            // fromUcs4() is needed because a character beyond U+FFFF takes two QChars: U+1F600
            // becomes a surrogate pair.
            characters += QString::fromUcs4(&c, 1);
        }
        return german ? QStringLiteral("%1 enth\u00e4lt Zeichen, die die Makrodatei nicht "
                                       "speichern kann: %2")
                            .arg(field, characters)
                      : QStringLiteral("%1 holds characters the macro file cannot keep: %2")
                            .arg(field, characters);
    }
    return {};
}

// Only a TAB at the very start is refused, one inside the name passes. An empty name is no problem
// here; confirm() tests for that before it calls.
QString macroNameProblem(const QString& name, bool german) {
    if (name.startsWith(QLatin1Char('\t'))) {
        return german ? QStringLiteral("Ein Name darf nicht mit einem Tabulator beginnen: die "
                                       "Tabulatoren am Anfang einer Zeile geben in der "
                                       "Makrodatei die Ebene an.")
                      : QStringLiteral("A name cannot start with a TAB: the TABs at the start "
                                       "of a line give the level in the macro file.");
    }
    return macroFieldProblem(name, QStringLiteral("Name"), german);
}

// The fields must exist before the labels, which take them as buddies, and the radio buttons are
// connected before the first setChecked(). `form_` is kept by reference, so the workbench has to
// outlive the dialog's use of it.
TMakrodesigner::TMakrodesigner(Workbench& form, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint), form_(form) {
    setObjectName(QStringLiteral("Makrodesigner"));
    setWindowTitle(QStringLiteral("Makrodesigner"));
    setModal(true);
    name = new QLineEdit(this);
    name->setObjectName(QStringLiteral("name"));
    text = textField(QStringLiteral("text"), this);
    ergebnis = textField(QStringLiteral("ergebnis"), this);
    vgloff = new QRadioButton(QStringLiteral("&Kein Vergleich"), this);
    vgloff->setObjectName(QStringLiteral("vgloff"));
    vglon = new QRadioButton(QStringLiteral("&Vergleich"), this);
    vglon->setObjectName(QStringLiteral("vglon"));
    novglv1 = codeField(QStringLiteral("novglv1"), this);
    novglv0 = codeField(QStringLiteral("novglv0"), this);
    vglv1 = codeField(QStringLiteral("vglv1"), this);
    vglv0 = codeField(QStringLiteral("vglv0"), this);
    // Disabled, code B shows the colour of a button face rather than of a field.
    for (QPlainTextEdit* field : {vglv1, vglv0}) {
        QPalette colours = field->palette();
        colours.setColor(QPalette::Disabled, QPalette::Base,
                         colours.color(QPalette::Active, QPalette::Button));
        field->setPalette(colours);
    }
    const auto label = [this](const char* objectName, const QString& caption, QWidget* buddy) {
        auto* shown = new QLabel(caption, this);
        shown->setObjectName(QString::fromLatin1(objectName));
        // The "&" letter of a label, once a language file brings one, moves the focus to its
        // buddy.
        shown->setBuddy(buddy);
        return shown;
    };
    lname_ = label("lname", QStringLiteral("Name:"), name);
    lbesch_ = label("lbesch", QStringLiteral("Beschreibung:"), text);
    lerg_ = label("lerg", QStringLiteral("Ergebnis:"), ergebnis);
    ncv1_ = label("ncv1", QStringLiteral("Code Version 1"), novglv1);
    ncv0_ = label("ncv0", QStringLiteral("Code Version 0"), novglv0);
    cv1_ = label("cv1", QStringLiteral("Code Version 1"), vglv1);
    cv0_ = label("cv0", QStringLiteral("Code Version 0"), vglv0);
    ok = new QPushButton(QStringLiteral("&OK"), this);
    ok->setObjectName(QStringLiteral("OKBtn"));
    ok->setDefault(true);
    // With auto-default off on both buttons, Enter keeps going to OK; otherwise Cancel would
    // become the default button while it has the focus.
    ok->setAutoDefault(false);
    cancel = new QPushButton(QStringLiteral("&Abbrechen"), this);
    cancel->setObjectName(QStringLiteral("CancelBtn"));
    cancel->setAutoDefault(false);

    // Four columns: a label and its field over three, while the code fields take two each, version
    // 1 on the left and version 0 on the right, code A above code B.
    auto* grid = new QGridLayout;
    grid->addWidget(lname_, 0, 0);
    grid->addWidget(name, 0, 1, 1, 3);
    grid->addWidget(lbesch_, 1, 0, Qt::AlignTop);
    grid->addWidget(text, 1, 1, 1, 3);
    grid->addWidget(lerg_, 2, 0, Qt::AlignTop);
    grid->addWidget(ergebnis, 2, 1, 1, 3);
    auto* kinds = new QHBoxLayout;
    kinds->addWidget(vgloff);
    kinds->addWidget(vglon);
    kinds->addStretch();
    grid->addLayout(kinds, 3, 1, 1, 3);
    grid->addWidget(ncv1_, 4, 0, 1, 2);
    grid->addWidget(ncv0_, 4, 2, 1, 2);
    grid->addWidget(novglv1, 5, 0, 1, 2);
    grid->addWidget(novglv0, 5, 2, 1, 2);
    grid->addWidget(cv1_, 6, 0, 1, 2);
    grid->addWidget(cv0_, 6, 2, 1, 2);
    grid->addWidget(vglv1, 7, 0, 1, 2);
    grid->addWidget(vglv0, 7, 2, 1, 2);
    grid->setRowStretch(5, 2);
    grid->setRowStretch(7, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    resize(620, 560);

    // A change of choice toggles both buttons, so showComparison() runs twice; it goes by `vglon`
    // alone, and the second run does no harm.
    connect(vgloff, &QRadioButton::toggled, this, [this] { showComparison(vglon->isChecked()); });
    connect(vglon, &QRadioButton::toggled, this, [this] { showComparison(vglon->isChecked()); });
    connect(ok, &QPushButton::clicked, this, &TMakrodesigner::confirm);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    vgloff->setChecked(true);
    showComparison(false);
}

// Switching off only disables the fields; their text stays and is there again when the comparison
// is switched back on.
void TMakrodesigner::showComparison(bool on) {
    vglv1->setEnabled(on);
    vglv0->setEnabled(on);
}

void TMakrodesigner::load(const MacroDesign& design) {
    name->setText(design.name);
    text->setPlainText(design.description);
    ergebnis->setPlainText(design.result);
    (design.comparison ? vglon : vgloff)->setChecked(true);
    // setChecked() sends no signal when the button was checked already, so the fields are set
    // directly too.
    showComparison(design.comparison);
    // Index 0 is version 0 and index 1 version 1, here and in design().
    novglv0->setPlainText(design.codeA[0]);
    novglv1->setPlainText(design.codeA[1]);
    // Without a comparison the fields are emptied, or code B of the macro loaded before would
    // reappear on switching it on.
    vglv0->setPlainText(design.comparison ? design.codeB[0] : QString());
    vglv1->setPlainText(design.comparison ? design.codeB[1] : QString());
}

MacroDesign TMakrodesigner::design() const {
    MacroDesign design;
    design.name = name->text();
    design.description = text->toPlainText();
    design.result = ergebnis->toPlainText();
    design.comparison = vglon->isChecked();
    design.codeA = {novglv0->toPlainText(), novglv1->toPlainText()};
    // Code B is taken along even when `comparison` is false, and confirm() has not checked it
    // then; a reader has to go by `comparison`.
    design.codeB = {vglv0->toPlainText(), vglv1->toPlainText()};
    return design;
}

// The first problem found ends the search, in the order name, description, result, code A, code B,
// and `culprit` is the field that gets the focus. The dialog is accepted only when no checked
// field has a problem.
void TMakrodesigner::confirm() {
    const MessageTexts& texts = form_.state().Texts;
    const bool german = form_.germanTexts();
    QString problem;
    QWidget* culprit = name;
    if (name->text().isEmpty()) {
        problem = fromCp1252(texts.FieldsMissing);
    } else {
        problem = macroNameProblem(name->text(), german);
    }
    const std::pair<QPlainTextEdit*, QLabel*> fields[] = {{text, lbesch_},  {ergebnis, lerg_},
                                                          {novglv1, ncv1_}, {novglv0, ncv0_},
                                                          {vglv1, cv1_},    {vglv0, cv0_}};
    for (const auto& [field, caption] : fields) {
        // Tested at the top of the loop, so a bad name skips the other fields, and after a bad
        // field `culprit` still points at it.
        if (!problem.isEmpty()) {
            break;
        }
        // A disabled code field is not written; what it holds does not count.
        if (field->isEnabled()) {
            problem = macroFieldProblem(field->toPlainText(), caption->text(), german);
            culprit = field;
        }
    }
    if (!problem.isEmpty()) {
        form_.prompter().message(problem, fromCp1252(texts.ErrorCaption), Prompter::Icon::Error,
                                 Prompter::Buttons::Ok);
        culprit->setFocus();
        return;
    }
    accept();
}

void TMakrodesigner::showEvent(QShowEvent* event) {
    centreOver(*this, parentWidget());
    QDialog::showEvent(event);
    name->setFocus();
    // With the whole name selected, typing replaces it at once.
    name->selectAll();
}

void TMakrodesigner::applyLanguage(const LanguageTexts& texts) {
    const auto set = [&texts](std::size_t line, const auto& apply) {
        const QString shown = fromCp1252(texts.line(line));
        if (!shown.isEmpty()) {
            apply(shown);
        }
    };
    set(184, [this](const QString& s) { lname_->setText(s); });
    set(185, [this](const QString& s) { name->setToolTip(s); });
    set(186, [this](const QString& s) { lbesch_->setText(s); });
    set(187, [this](const QString& s) { text->setToolTip(s); });
    set(188, [this](const QString& s) { lerg_->setText(s); });
    set(189, [this](const QString& s) { ergebnis->setToolTip(s); });
    set(190, [this](const QString& s) { vgloff->setText(s); });
    set(191, [this](const QString& s) { vglon->setText(s); });
    set(192, [this](const QString& s) { ncv1_->setText(s); });
    set(193, [this](const QString& s) { novglv1->setToolTip(s); });
    set(194, [this](const QString& s) { ncv0_->setText(s); });
    set(195, [this](const QString& s) { novglv0->setToolTip(s); });
    set(196, [this](const QString& s) { cv1_->setText(s); });
    set(197, [this](const QString& s) { vglv1->setToolTip(s); });
    set(198, [this](const QString& s) { cv0_->setText(s); });
    set(199, [this](const QString& s) { vglv0->setToolTip(s); });
    set(200, [this](const QString& s) { setWindowTitle(s); });
    set(115, [this](const QString& s) { ok->setText(s); });
    set(116, [this](const QString& s) { cancel->setText(s); });
}

} // namespace kx
