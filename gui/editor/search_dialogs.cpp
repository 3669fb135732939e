/*
 * Runs two non-modal dialogs, one for searching and one for replacing, over a base that holds the
 * search field, the options and the direction. A search or replacement takes a fresh snapshot of
 * the editor, passes it with the selection and options to the search engine, and applies the
 * answer through helpers that translate the positions. The editor's selection thus carries the
 * state from one step to the next. A derived constructor has to create its own buttons before it
 * calls arrange(), which lays them out and wires them.
 */
#include "editor/search_dialogs.h"

#include "app/language_file.h"
#include "app/message_texts.h"
#include "app/prompter.h"
#include "app/text_bridge.h"
#include "app/window_placement.h"
#include "editor/dialog_mnemonics.h"
#include "editor/editor_snapshot.h"
#include "editor/memo_positions.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>

namespace kx {
namespace {

// The wait pointer for as long as it lives, over every window of the program.
class BusyCursor {
public:
    // Qt keeps override cursors on a stack, so each set needs exactly one restore; tying the pair
    // to a scope keeps it balanced on early returns and exceptions too.
    BusyCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QGuiApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

QPushButton* makeButton(const char* name, const QString& caption, QWidget* parent) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QLatin1String(name));
    return button;
}

QString languageLine(const LanguageTexts& language, std::size_t n) {
    return fromCp1252(language.line(n));
}

} // namespace

// ---------------------------------------------------------------------------

SearchDialogBase::SearchDialogBase(const QString& name, QPlainTextEdit& editor, Prompter& prompter,
                                   const MessageTexts& texts, QWidget* parent)
    : QDialog(parent, Qt::Tool), editor_(editor), prompter_(prompter), texts_(texts) {
    setObjectName(name);
    setModal(false);

    ed_st = new QLineEdit(this);
    ed_st->setObjectName(QStringLiteral("ed_st"));
    ed_st->setMinimumWidth(220);
    searchLabel = new QLabel(QStringLiteral("Suchen &nach:"), this);
    searchLabel->setObjectName(QStringLiteral("searchLabel"));
    searchLabel->setBuddy(ed_st);

    cb_gk = new QCheckBox(QStringLiteral("&Gro\u00df-/Kleinschreibung"), this);
    cb_gk->setObjectName(QStringLiteral("cb_gk"));
    cb_wort = new QCheckBox(QStringLiteral("Ganzes &Wort"), this);
    cb_wort->setObjectName(QStringLiteral("cb_wort"));

    directionGroup = new QGroupBox(QStringLiteral("Suchrichtung"), this);
    directionGroup->setObjectName(QStringLiteral("directionGroup"));
    rb_auf = new QRadioButton(QStringLiteral("A&ufw\u00e4rts"), directionGroup);
    rb_auf->setObjectName(QStringLiteral("rb_auf"));
    rb_ab = new QRadioButton(QStringLiteral("A&bw\u00e4rts"), directionGroup);
    rb_ab->setObjectName(QStringLiteral("rb_ab"));
    rb_ab->setChecked(true);
    auto* directions = new QVBoxLayout(directionGroup);
    directions->addWidget(rb_auf);
    directions->addWidget(rb_ab);
    // Tab enters the direction group at the chosen direction; the arrow keys
    // move within it.
    const auto tabToChecked = [this] {
        for (QRadioButton* radio : {rb_auf, rb_ab}) {
            radio->setFocusPolicy(radio->isChecked() ? Qt::StrongFocus : Qt::ClickFocus);
        }
    };
    // The two buttons exclude each other within the group, so a change of direction toggles rb_auf
    // too and one connection serves both.
    connect(rb_auf, &QRadioButton::toggled, this, tabToChecked);
    // The default was checked before the connection existed, so the first focus policies are set
    // by hand.
    tabToChecked();
}

// Called once from each derived constructor. The extra row appears only when both label and field
// are given; buttons listed in needText stay disabled while the search field is empty.
void SearchDialogBase::arrange(QLabel* extraLabel, QLineEdit* extraField,
                               std::initializer_list<QPushButton*> buttons,
                               std::initializer_list<QPushButton*> needText) {
    auto* fields = new QGridLayout;
    fields->addWidget(searchLabel, 0, 0);
    fields->addWidget(ed_st, 0, 1);
    if (extraLabel && extraField) {
        fields->addWidget(extraLabel, 1, 0);
        fields->addWidget(extraField, 1, 1);
    }
    auto* checks = new QVBoxLayout;
    checks->addWidget(cb_gk);
    checks->addWidget(cb_wort);
    checks->addStretch();
    auto* optionRow = new QHBoxLayout;
    optionRow->addLayout(checks);
    optionRow->addWidget(directionGroup);
    auto* left = new QVBoxLayout;
    left->addLayout(fields);
    left->addLayout(optionRow);

    auto* right = new QVBoxLayout;
    for (QPushButton* button : buttons) {
        right->addWidget(button);
    }
    right->addStretch();

    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left);
    layout->addLayout(right);
    // The dialog keeps to its size hint, so it grows or shrinks when applyLanguage() sets longer
    // or shorter captions.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Tab follows what a user fills in: the search text, the replacement,
    // then the options and the buttons.
    QList<QWidget*> tabOrder{ed_st};
    if (extraField) {
        tabOrder.append(extraField);
    }
    tabOrder.append({cb_gk, cb_wort, rb_auf, rb_ab});
    for (QPushButton* button : buttons) {
        tabOrder.append(button);
    }
    for (qsizetype i = 0; i + 1 < tabOrder.size(); ++i) {
        setTabOrder(tabOrder[i], tabOrder[i + 1]);
    }
    new DialogMnemonics(*this);

    // The array behind an initializer_list ends with the call, while the lambda lives as long as
    // the connection; it therefore captures a list of its own by value.
    const QList<QPushButton*> guarded(needText);
    const auto follow = [guarded](const QString& text) {
        for (QPushButton* button : guarded) {
            button->setEnabled(!text.isEmpty());
        }
    };
    connect(ed_st, &QLineEdit::textChanged, this, follow);
    follow(ed_st->text());
}

// Also serves a dialog already open behind another window: show() changes nothing then, so
// showEvent() does not refill the field, and the other two calls bring the dialog forward.
void SearchDialogBase::showDialog() {
    show();
    raise();
    activateWindow();
}

SearchOptions SearchDialogBase::options() const {
    SearchOptions options;
    options.caseSensitive = cb_gk->isChecked();
    options.wholeWord = cb_wort->isChecked();
    options.direction = rb_auf->isChecked() ? SearchDirection::Up : SearchDirection::Down;
    return options;
}

// Reads the document anew on each call, since the user can edit it while the dialog stays open.
// The search starts from the present selection, and a hit becomes the new selection, so the next
// call goes on from there. On a miss the selection stays and the caller gets false.
bool SearchDialogBase::findInEditor(const std::string& caption, const std::string& notFound) {
    const std::string text = EditorSnapshot(*editor_.document()).text;
    const CoreSelection selection = coreSelection(editor_);
    const std::optional<TextMatch> match =
        findText(text, selection.start, selection.length, snapshotBytes(ed_st->text()), options());
    if (!match) {
        inform(notFound, caption);
        return false;
    }
    selectCore(editor_, match->start, match->length);
    return true;
}

void SearchDialogBase::inform(const std::string& text, const std::string& caption) {
    prompter_.message(fromCp1252(text), fromCp1252(caption), Prompter::Icon::Information,
                      Prompter::Buttons::Ok);
}

void SearchDialogBase::applyOptionTexts(const LanguageTexts& language) {
    cb_gk->setText(languageLine(language, 61));
    cb_wort->setText(languageLine(language, 62));
    directionGroup->setTitle(languageLine(language, 63));
    rb_auf->setText(languageLine(language, 64));
    rb_ab->setText(languageLine(language, 65));
}

void SearchDialogBase::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (event->spontaneous()) {
        return; // the window system restoring it, not the program opening it
    }
    const QTextCursor cursor = editor_.textCursor();
    // Without a selection the field keeps the text of the last search.
    if (cursor.hasSelection()) {
        // A selection over lines becomes the escape for the line break, so
        // the one-line field still finds what was selected.
        ed_st->setText(
            cursor.selectedText().replace(QChar::ParagraphSeparator, QStringLiteral("^p")));
    }
    if (!placed_) {
        // Centred on the screen once; afterwards it stays where the user puts it.
        placed_ = true;
        centreOver(*this, nullptr);
    }
    selectSearchText();
}

// Coming back from another window marks the whole search text again, so typing replaces it; the
// base class still gets the event.
bool SearchDialogBase::event(QEvent* event) {
    if (event->type() == QEvent::WindowActivate) {
        selectSearchText();
    }
    return QDialog::event(event);
}

void SearchDialogBase::selectSearchText() {
    ed_st->selectAll();
    ed_st->setFocus(Qt::ActiveWindowFocusReason);
}

// ---------------------------------------------------------------------------

TSuchen::TSuchen(QPlainTextEdit& editor, Prompter& prompter, const MessageTexts& texts,
                 QWidget* parent)
    : SearchDialogBase(QStringLiteral("TSuchen"), editor, prompter, texts, parent) {
    setWindowTitle(QStringLiteral("Suchen"));
    Button1 = makeButton("Button1", QStringLiteral("&Weitersuchen"), this);
    Button1->setDefault(true);
    Button2 = makeButton("Button2", QStringLiteral("&Abbrechen"), this);
    arrange(nullptr, nullptr, {Button1, Button2}, {Button1});
    connect(Button1, &QPushButton::clicked, this, &TSuchen::find);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
}

bool TSuchen::find() {
    return findInEditor(texts_.SearchCaption, texts_.SearchNotFound);
}

// Repeats the search with what the dialog's widgets hold, whether it is visible or not. With an
// empty field there is nothing to look for, so the dialog opens to ask.
void TSuchen::findNext() {
    if (ed_st->text().isEmpty()) {
        showDialog();
        return;
    }
    find();
}

// Hands the whole text and the caret's position to the engine's function of the same name, which
// decides what to look for and how; no answer leaves the dialog and the caret untouched. The call
// needs its kx:: prefix, as the plain name would find this method.
void TSuchen::labelSearch() {
    const std::string text = EditorSnapshot(*editor_.document()).text;
    const MemoPositions positions(editor_);
    const std::optional<LabelSearch> search = kx::labelSearch(
        text, static_cast<std::size_t>(positions.toCore(editor_.textCursor().position())));
    if (!search) {
        return;
    }
    // Text and options go into the widgets, not straight to the engine: find() reads them there,
    // and a later findNext() can repeat the same search.
    ed_st->setText(editorText(search->searchText));
    cb_gk->setChecked(search->options.caseSensitive);
    cb_wort->setChecked(search->options.wholeWord);
    (search->options.direction == SearchDirection::Up ? rb_auf : rb_ab)->setChecked(true);
    // The caret was read above, so it can move now: find() takes the selection as its starting
    // point, which is then the start of the text.
    selectCore(editor_, 0, 0);
    find();
}

void TSuchen::applyLanguage(const LanguageTexts& language) {
    // An incomplete language file leaves the captions as they were instead of replacing some of
    // them.
    if (!language.complete()) {
        return;
    }
    setWindowTitle(languageLine(language, 70));
    searchLabel->setText(languageLine(language, 71));
    Button1->setText(languageLine(language, 72));
    Button2->setText(languageLine(language, 73));
    applyOptionTexts(language);
}

// ---------------------------------------------------------------------------

TErsetzen::TErsetzen(QPlainTextEdit& editor, Prompter& prompter, const MessageTexts& texts,
                     QWidget* parent)
    : SearchDialogBase(QStringLiteral("TErsetzen"), editor, prompter, texts, parent) {
    setWindowTitle(QStringLiteral("Ersetzen"));
    rb_auf->setText(QStringLiteral("Aufw\u00e4rts"));
    ed_et = new QLineEdit(this);
    ed_et->setObjectName(QStringLiteral("ed_et"));
    replaceLabel = new QLabel(QStringLiteral("&Ersetzen durch:"), this);
    replaceLabel->setObjectName(QStringLiteral("replaceLabel"));
    replaceLabel->setBuddy(ed_et);
    Button1 = makeButton("Button1", QStringLiteral("&Suchen"), this);
    Button1->setDefault(true);
    Button2 = makeButton("Button2", QStringLiteral("&Ersetzen"), this);
    Button3 = makeButton("Button3", QStringLiteral("&Alle ersetzen"), this);
    Button4 = makeButton("Button4", QStringLiteral("Abb&rechen"), this);
    // Button4 is left out of the second list, so the dialog can be cancelled with an empty field;
    // the other three need a search text.
    arrange(replaceLabel, ed_et, {Button1, Button2, Button3, Button4}, {Button1, Button2, Button3});
    connect(Button1, &QPushButton::clicked, this, &TErsetzen::find);
    connect(Button2, &QPushButton::clicked, this, &TErsetzen::replace);
    connect(Button3, &QPushButton::clicked, this, &TErsetzen::replaceAll);
    connect(Button4, &QPushButton::clicked, this, &QDialog::reject);
}

// Keeps the outcome in found_, as replace() does too; replaceAll() leaves that field alone.
bool TErsetzen::find() {
    found_ = findInEditor(texts_.ReplaceCaption, texts_.ReplaceNotFound);
    return found_;
}

// The engine works out one step from the text and the selection: the range to replace, the new
// text and the selection afterwards. No answer counts as a miss, and the document stays as it was.
void TErsetzen::replace() {
    const std::string text = EditorSnapshot(*editor_.document()).text;
    const CoreSelection selection = coreSelection(editor_);
    const std::optional<ReplaceEdit> edit =
        replaceOnce(text, selection.start, selection.length, snapshotBytes(ed_st->text()),
                    snapshotBytes(ed_et->text()), options());
    found_ = edit.has_value();
    if (!edit) {
        inform(texts_.ReplaceNotFound, texts_.ReplaceCaption);
        return;
    }
    replaceCore(editor_, edit->start, edit->end,
                editorText(edit->text, questionMarkSources(ed_et->text())));
    // The new selection counts in the changed text, so it can only be set after replaceCore().
    selectCore(editor_, edit->selStart, edit->selLength);
}

void TErsetzen::replaceAll() {
    ReplaceAllResult result;
    {
        // The block ends before the messages below, so the wait pointer is gone while the user
        // reads them; result is declared outside to outlive it.
        const BusyCursor busy;
        // Kept whole, not just its text: the matches count in the text before the edit, and
        // replaceOccurrences() needs these line starts to translate them even while the document
        // changes.
        const EditorSnapshot snapshot(*editor_.document());
        const CoreSelection selection = coreSelection(editor_);
        const QString replacement = ed_et->text();
        result =
            kx::replaceAll(snapshot.text, selection.start, selection.length,
                           snapshotBytes(ed_st->text()), snapshotBytes(replacement), options());
        if (result.count > 0) {
            // Only the occurrences change, so what the code page cannot hold
            // elsewhere stays untouched; the replacement's own such
            // characters are put back in place of their "?".
            replaceOccurrences(editor_, snapshot, result.matches, result.matchLength,
                               editorText(result.replacement, questionMarkSources(replacement)),
                               result.selStart);
        }
    }
    if (result.count == 0) {
        // The document was not edited, but the engine still says where the selection goes.
        selectCore(editor_, result.selStart, result.selLength);
        inform(texts_.ReplaceNotFound, texts_.ReplaceCaption);
        return;
    }
    inform(texts_.ReplacedPrefix + ' ' + std::to_string(result.count) + ' ' + texts_.ReplacedSuffix,
           texts_.ReplaceCaption);
}

void TErsetzen::applyLanguage(const LanguageTexts& language) {
    if (!language.complete()) {
        return;
    }
    setWindowTitle(languageLine(language, 58));
    searchLabel->setText(languageLine(language, 59));
    replaceLabel->setText(languageLine(language, 60));
    applyOptionTexts(language);
    Button1->setText(languageLine(language, 66));
    Button2->setText(languageLine(language, 67));
    Button3->setText(languageLine(language, 68));
    Button4->setText(languageLine(language, 69));
}

} // namespace kx
