/*
 * Gives the text editor its undo, clipboard, print, font, word-wrap and number-conversion
 * commands, completes words while typing, and describes the instruction at the caret in the status
 * line. The constructor builds the actions and the popup menu and hooks into the editor; the main
 * menus then take the same action objects, so check marks and enabled states agree wherever they
 * appear. A key press passes through the event filter first, which notes it in completion_; the
 * editor then changes its text, and the change signal runs the completion with that state. Choices
 * live in the form's settings, and applySettings must run once these are loaded, because the
 * constructor does not read them.
 */
#include "editor/editing_commands.h"

#include "app/status_bar.h"
#include "app/text_bridge.h"
#include "app/workbench.h"
#include "basic/model_commands.h"
#include "disasm/instruction_hint.h"
#include "editor/color_memo.h"
#include "editor/editor_text.h"
#include "editor/memo_positions.h"

#include <QAction>
#include <QFontDatabase>
#include <QFontInfo>
#include <QKeyEvent>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QTextBlock>

namespace kx {
namespace {

// The editor's text as the rules see it: Windows-1252 with CR LF breaks.
std::string coreText(const QPlainTextEdit& memo) {
    QString text = editorPlainText(*memo.document());
    // Each break grows by one character, so offsets in this string run ahead of document positions
    // by one per preceding line. In "a", break, "b", the "b" is at 2 in the document and at 3
    // here; convert maps between the two with MemoPositions.
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return toCp1252(text).bytes;
}

// Compares whole family names without regard to case, as a stored font may spell its family
// differently from the system's list.
bool systemHasFamily(const QString& family) {
    return QFontDatabase::families().contains(family, Qt::CaseInsensitive);
}

} // namespace

// Returns the wanted font untouched if its family is installed, otherwise a copy with the system's
// fixed family and the wanted size and weight. Feeding the result back in gives an equal font, and
// keepFontAvailable relies on that to come to rest.
QFont availableEditorFont(const QFont& wanted) {
    if (systemHasFamily(wanted.family())) {
        return wanted;
    }
    // The fixed font may be named by an alias ("monospace"); the family the
    // system picks for it is one the font dialog lists.
    const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    const QString family = QFontInfo(fixed).family();
    QFont font = wanted;
    // If even the resolved family is not listed, the alias stays, and the monospace hint below
    // guides Qt's own font matching.
    font.setFamily(systemHasFamily(family) ? family : fixed.family());
    // A style name belongs to the family it came with.
    font.setStyleName(QString());
    font.setStyleHint(QFont::Monospace);
    return font;
}

// Translates a Qt key into the Windows virtual-key code that the completion rules take. Letters
// and main-row digits have the same value in both systems and pass through; a key without an entry
// gives 0.
int virtualKeyCode(int qtKey, Qt::KeyboardModifiers modifiers) {
    // Key_0 is 48, so a main-row 5 stays 53, while the keypad's 5 becomes 96 + 5 = 101. With Num
    // Lock off the keypad sends arrows and the like, which the switch below handles.
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) {
        // The keypad's digits have codes of their own.
        return (modifiers & Qt::KeypadModifier) ? 96 + (qtKey - Qt::Key_0) : qtKey;
    }
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) {
        return qtKey;
    }
    // Both systems number the function keys without gaps, so an offset is enough: F5 gives 112 + 4
    // = 116.
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24) {
        return 112 + (qtKey - Qt::Key_F1);
    }
    switch (qtKey) {
    case Qt::Key_PageUp:
        return 33;
    case Qt::Key_PageDown:
        return 34;
    case Qt::Key_End:
        return 35;
    case Qt::Key_Home:
        return 36;
    case Qt::Key_Left:
        return 37;
    case Qt::Key_Up:
        return 38;
    case Qt::Key_Right:
        return 39;
    case Qt::Key_Down:
        return 40;
    case Qt::Key_Insert:
        return 45;
    case Qt::Key_Delete:
        return 46;
    case Qt::Key_Space:
        return 32;
    case Qt::Key_Backspace:
        return 8;
    // Qt tells the main Return from the keypad's Enter; Windows has one code for both.
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return 13;
    case Qt::Key_Tab:
        return 9;
    default:
        return 0;
    }
}

// The editor must already exist, since its signals are connected here. The actions, the popup and
// this object are children of the window, which deletes them.
EditingCommands::EditingCommands(Workbench& form) : QObject(&form.window()), form_(form) {
    QPlainTextEdit* memo = form_.memo();
    undo_ = makeAction(QStringLiteral("Rckgngig1"), QStringLiteral("&R\u00fcckg\u00e4ngig"),
                       QKeySequence(Qt::CTRL | Qt::Key_Z));
    undo_->setProperty("shortcutText", QStringLiteral("Strg+Z"));
    // Replaces the tip that makeAction derived from the caption, so that it names the short-cut
    // too.
    undo_->setToolTip(QStringLiteral("R\u00fcckg\u00e4ngig - Strg+Z"));
    undo_->setStatusTip(undo_->toolTip());
    undo_->setEnabled(false);
    // Has no short-cut of its own: Qt treats the same keys on two active actions as ambiguous and
    // triggers neither.
    undoPopup_ = makeAction(QStringLiteral("Rckgngig2"), undo_->text(), {});
    undoPopup_->setEnabled(false);
    for (QAction* undo : {undo_, undoPopup_}) {
        connect(undo, &QAction::triggered, memo, &QPlainTextEdit::undo);
    }
    print_ = makeAction(QStringLiteral("Drucken1"), QStringLiteral("&Drucken..."),
                        QKeySequence(Qt::CTRL | Qt::Key_P));
    print_->setProperty("shortcutText", QStringLiteral("Strg+P"));
    print_->setToolTip(QStringLiteral("Drucken... - Strg+P"));
    print_->setStatusTip(print_->toolTip());
    connect(print_, &QAction::triggered, this, &EditingCommands::Drucken1Click);
    font_ = makeAction(QStringLiteral("Schriftart1"), QStringLiteral("Schriftart..."), {});
    connect(font_, &QAction::triggered, this, &EditingCommands::Schriftart1Click);
    wrap_ = makeAction(QStringLiteral("Zeilenumbruch1"), QStringLiteral("&Zeilenumbruch"), {});
    wrap_->setCheckable(true);
    // Listens to triggered, not toggled. applyWordWrap calls setChecked, which emits toggled, so a
    // toggled connection would call back into it and flip the setting again.
    connect(wrap_, &QAction::triggered, this, &EditingCommands::Zeilenumbruch1Click);
    complete_ = makeAction(QStringLiteral("Autovervollstndigen1"),
                           QStringLiteral("Auto &Vervollst\u00e4ndigen"), {});
    complete_->setCheckable(true);
    connect(complete_, &QAction::toggled, this,
            [this](bool on) { form_.settings().autoComplete = on; });

    hints_ = makeAction(QStringLiteral("Hintgen1"), QStringLiteral("Befehlsbeschreibung"), {});
    hints_->setCheckable(true);
    // Checked before the connection is made, so that this default does not overwrite the stored
    // setting.
    hints_->setChecked(true);
    connect(hints_, &QAction::toggled, this, [this](bool on) {
        form_.settings().instructionHints = on;
        // hintgen does nothing once the option is off, so the last description has to be cleared
        // here.
        if (!on) {
            form_.setStatusHint(QString());
        }
    });

    popup_ = new QMenu(&form_.window());
    popup_->setObjectName(QStringLiteral("PopupMenu1"));
    popup_->addAction(undoPopup_);
    popup_->addSeparator();
    // A null slot marks the entry for which QPlainTextEdit has no matching slot; the loop gives it
    // a lambda.
    const struct {
        const char* name;
        const char* caption;
        void (QPlainTextEdit::*slot)();
    } clipboard[] = {{"Ausschneiden1", "&Ausschneiden", &QPlainTextEdit::cut},
                     {"Kopieren1", "&Kopieren", &QPlainTextEdit::copy},
                     {"Einfgen1", "&Einf\u00fcgen", &QPlainTextEdit::paste},
                     {"Lschen1", "&L\u00f6schen", nullptr}};
    for (const auto& entry : clipboard) {
        // The editor's own keys do these already; the entries show no short-cut.
        QAction* action =
            makeAction(QString::fromLatin1(entry.name), QString::fromUtf8(entry.caption), {});
        if (entry.slot) {
            connect(action, &QAction::triggered, memo, entry.slot);
        } else {
            // Without a selection this does nothing. The cursor is a copy, but edits made through
            // it reach the document.
            connect(action, &QAction::triggered, memo,
                    [memo] { memo->textCursor().removeSelectedText(); });
        }
        popup_->addAction(action);
    }
    popup_->addSeparator();
    QAction* selectAll =
        makeAction(QStringLiteral("Allesmarkieren1"), QStringLiteral("Alles &markieren"),
                   QKeySequence(Qt::CTRL | Qt::Key_A));
    connect(selectAll, &QAction::triggered, memo, &QPlainTextEdit::selectAll);
    popup_->addAction(selectAll);
    popup_->addSeparator();
    convertMenu_ = popup_->addMenu(QStringLiteral("&Umrechnen in..."));
    convertMenu_->setObjectName(QStringLiteral("Umrechnenin1"));
    const struct {
        const char* name;
        const char* caption;
        Qt::Key key;
        CaretConversion kind;
    } conversions[] = {{"Hexadezimal1", "&Hexadezimal", Qt::Key_F2, CaretConversion::Hexadecimal},
                       {"Dezimal1", "&Dezimal", Qt::Key_F3, CaretConversion::Decimal},
                       {"ASCII1", "&ASCII", Qt::Key_F4, CaretConversion::Ascii},
                       {"Byte1", "&Byte", Qt::Key_F5, CaretConversion::Byte},
                       {"LBHB1", "&LB + HB", Qt::Key_F6, CaretConversion::LowHigh}};
    for (const auto& entry : conversions) {
        QAction* action =
            makeAction(QString::fromLatin1(entry.name), QString::fromUtf8(entry.caption),
                       QKeySequence(Qt::SHIFT | entry.key));
        // Copied because the handler outlives the loop and the local table; a reference to the
        // entry would dangle.
        const CaretConversion kind = entry.kind;
        connect(action, &QAction::triggered, this, [this, kind] { convert(kind); });
        convertMenu_->addAction(action);
        form_.window().addAction(action); // the short-cuts work without the menu open
    }

    memo->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(memo, &QWidget::customContextMenuRequested, this,
            [this, memo](const QPoint& at) { popup_->popup(memo->mapToGlobal(at)); });
    connect(memo, &QPlainTextEdit::textChanged, this, &EditingCommands::onTextChanged);
    // Two filters are needed: keys and font changes arrive at the editor itself, mouse buttons at
    // its viewport.
    memo->installEventFilter(this);
    memo->viewport()->installEventFilter(this);
    keepFontAvailable();
}

void EditingCommands::keepFontAvailable() {
    QPlainTextEdit* memo = form_.memo();
    const QFont font = availableEditorFont(memo->font());
    // setFont sends a FontChange event, which leads through eventFilter back to this method. The
    // second pass finds an equal font and stops; without the comparison the calls would not end.
    if (font != memo->font()) {
        memo->setFont(font);
    }
}

// Makes an action owned by the window and uses its caption without "&" for both tips:
// "&Drucken..." becomes "Drucken...". A caller that wants other tips must set them afterwards.
QAction* EditingCommands::makeAction(const QString& name, const QString& caption,
                                     const QKeySequence& shortcut) {
    auto* action = new QAction(caption, &form_.window());
    action->setObjectName(name);
    action->setShortcut(shortcut);
    QString hint = caption;
    hint.remove(QLatin1Char('&'));
    action->setStatusTip(hint);
    action->setToolTip(hint);
    return action;
}

void EditingCommands::addEditEntries(QMenu* menu) {
    menu->addAction(undo_);
    menu->addSeparator();
    // These strings must match the object names given in the constructor, so a rename has to be
    // made in both places.
    for (const char* name : {"Ausschneiden1", "Kopieren1", "Einfgen1", "Lschen1"}) {
        menu->addAction(form_.action(QString::fromLatin1(name)));
    }
    menu->addSeparator();
    menu->addAction(form_.action(QStringLiteral("Allesmarkieren1")));
    menu->addSeparator();
    menu->addAction(wrap_);
    menu->addAction(font_);
    menu->addSeparator();
    // Opening the menu shows whether there is anything to undo.
    connect(menu, &QMenu::aboutToShow, this, [this] {
        const bool can = form_.memo()->document()->isUndoAvailable();
        undo_->setEnabled(can);
        undoPopup_->setEnabled(can);
    });
}

void EditingCommands::addOptionEntries(QMenu* menu) {
    menu->addAction(hints_);
    menu->addAction(complete_);
}

// Looks up the caret's line and shows the result in the status line. It reads the caret as it is
// now, so callers must consider whether the editor has handled the current event yet.
void EditingCommands::hintgen() {
    if (!hints_->isChecked()) {
        return;
    }
    const QTextCursor cursor = form_.memo()->textCursor();
    const std::string line = toCp1252(cursor.block().text()).bytes;
    // Windows-1252 uses one byte per character, so the column within the block also serves as an
    // index into the converted line.
    const auto column = static_cast<std::size_t>(cursor.positionInBlock());
    if (form_.assemblerModeChecked()) {
        form_.setStatusHint(fromCp1252(assemblerHint(form_.mnemonicTable(), line, column)));
    } else {
        // In BASIC mode the model's command tables take the mnemonics' place.
        const ModelCommands& models = form_.models();
        form_.setStatusHint(fromCp1252(
            basicHint(models.tables(), models.profile().hasSecondTable(), line, column)));
    }
}

void EditingCommands::setMnemonicCompletionWords(std::vector<std::string> mnemonics) {
    mnemonics_ = std::move(mnemonics);
}

void EditingCommands::setBasicCompletionWords(std::vector<std::string> basicWords) {
    basicWords_ = std::move(basicWords);
}

// Sets the check mark, the stored setting and the editor together, so change the wrap mode through
// here. Wrapped lines fit the width, which leaves the horizontal scroll bar without a use.
void EditingCommands::applyWordWrap(bool wrap) {
    wrap_->setChecked(wrap);
    form_.settings().wordWrap = wrap;
    QPlainTextEdit* memo = form_.memo();
    memo->setLineWrapMode(wrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    memo->setHorizontalScrollBarPolicy(wrap ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
}

// Brings the actions and the editor in line with the stored settings. The toggled handlers may run
// meanwhile, but they write back the value just read.
void EditingCommands::applySettings() {
    applyWordWrap(form_.settings().wordWrap);
    complete_->setChecked(form_.settings().autoComplete);
    hints_->setChecked(form_.settings().instructionHints);
}

void EditingCommands::Zeilenumbruch1Click() {
    // Flips the stored value rather than reading the check mark, which Qt has already switched
    // before triggered arrives. With wrapping off, the mark is already on and the setting still
    // false, so both end up true.
    applyWordWrap(!form_.settings().wordWrap);
}

void EditingCommands::Schriftart1Click() {
    const QFont current = availableEditorFont(form_.memo()->font());
    // A cancelled choice yields no font and leaves the editor's as it is.
    if (const auto font = form_.prompter().chooseFont(current)) {
        form_.memo()->setFont(*font);
    }
}

void EditingCommands::Drucken1Click() {
    QPrinter printer;
    QPrintDialog dialog(&printer, &form_.window());
    if (dialog.exec() != QDialog::Accepted) {
        return;
    }
    // One printed line per text line, in the editor's font.
    QTextDocument copy;
    copy.setDefaultFont(form_.memo()->font());
    // A separate document receives just the characters, so formatting in the editor's own document
    // is not printed.
    copy.setPlainText(editorPlainText(*form_.memo()->document()));
    copy.print(&printer);
}

// Converts the number at the caret in three steps: caret to an offset in the CR LF text,
// conversion there, and the resulting offsets back to document positions. With a selection, its
// left end counts as the caret.
void EditingCommands::convert(CaretConversion kind) {
    QPlainTextEdit* memo = form_.memo();
    if (memo->document()->isEmpty()) {
        return;
    }
    const MemoPositions positions(*memo);
    const std::string text = coreText(*memo);
    const int caret = positions.toCore(memo->textCursor().selectionStart());
    const ConversionResult result = convertAtCaret(kind, text, static_cast<std::size_t>(caret));
    QTextCursor cursor = memo->textCursor();
    // Also moves the local cursor, which the NotANumber case relies on when it reads the selected
    // text.
    const auto selectRun = [&] {
        cursor.setPosition(positions.toQt(static_cast<int>(result.runStart)));
        cursor.setPosition(positions.toQt(static_cast<int>(result.runStart + result.runLength)),
                           QTextCursor::KeepAnchor);
        memo->setTextCursor(cursor);
    };
    switch (result.status) {
    case ConversionStatus::Unchanged:
        // An empty run would collapse the user's selection, so it is left alone.
        if (result.runLength > 0) {
            selectRun();
        }
        return;
    case ConversionStatus::NotANumber: {
        // Selected before the message opens, so the user sees which text is meant.
        selectRun();
        const QString run = cursor.selectedText();
        form_.prompter().message(
            QStringLiteral("'%1' ist kein g\u00fcltiger ganzzahliger Wert").arg(run),
            fromCp1252(form_.state().Texts.ErrorCaption), Prompter::Icon::Error,
            Prompter::Buttons::Ok);
        return;
    }
    case ConversionStatus::Converted:
        break;
    }
    QString replacement = fromCp1252(result.text);
    replacement.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // Both ends are mapped before the insertion, because the result's offsets refer to the text as
    // it was read.
    const int start = positions.toQt(static_cast<int>(result.start));
    const int end = positions.toQt(static_cast<int>(result.end));
    cursor.setPosition(start);
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    // Replaces the selected range and leaves the cursor behind the new text, where the next line
    // puts the visible caret.
    cursor.insertText(replacement);
    memo->setTextCursor(cursor);
}

void EditingCommands::onTextChanged() {
    undo_->setEnabled(true);
    undoPopup_->setEnabled(true);
    // The completion's own insertion emits textChanged as well; without this check it would try to
    // complete its own result.
    if (ownChange_) {
        return;
    }
    runCompletion();
}

// Offers the rest of the word being typed, using the word list of the current mode and the key
// state that eventFilter recorded just before the change.
void EditingCommands::runCompletion() {
    QPlainTextEdit* memo = form_.memo();
    const QTextCursor cursor = memo->textCursor();
    const QTextBlock block = cursor.block();
    // The word and what follows the caret lie in the caret's line, so the
    // line alone decides: its end stands for the line break after it.
    const std::string line = toCp1252(block.text()).bytes;
    const bool basic = !form_.assemblerModeChecked();
    const auto offer = completeAfterChange(
        completion_, complete_->isChecked(), line,
        static_cast<std::size_t>(cursor.positionInBlock()), basic ? basicWords_ : mnemonics_,
        basic ? CompletionSource::BasicWords : CompletionSource::Mnemonics);
    if (!offer || offer->text.empty()) {
        return;
    }
    // The offer counts from the start of the line. For a block starting at 10 and an offer at 2,
    // the text goes in at 12.
    const int at = block.position() + static_cast<int>(offer->position);
    const QString inserted = fromCp1252(offer->text);
    QTextCursor edit(memo->document());
    edit.setPosition(at);
    // The signal is emitted inside insertText, so the flag has to enclose that call.
    ownChange_ = true;
    edit.insertText(inserted);
    ownChange_ = false;
    // The caret stays where it was, the offered rest selected after it.
    edit.setPosition(at + static_cast<int>(inserted.size()));
    // The anchor goes to the end and the caret to the front: three characters inserted at 12 are
    // selected from 15 back to 12. The next typed character then replaces the offer, so the user
    // can simply type on.
    edit.setPosition(at, QTextCursor::KeepAnchor);
    memo->setTextCursor(edit);
}

// Observes events and passes them on, so the editor still handles them. It runs before the editor
// does: at a key press the caret and text are still the old ones, at the release they are up to
// date, which is why both refresh the description.
bool EditingCommands::eventFilter(QObject* watched, QEvent* event) {
    if (watched == form_.memo() && event->type() == QEvent::FontChange) {
        // Every font the editor is given (the default, the stored one, the
        // chosen one) is one the system has.
        keepFontAvailable();
    }
    if (watched == form_.memo()->viewport() && (event->type() == QEvent::MouseButtonPress ||
                                                event->type() == QEvent::MouseButtonRelease)) {
        // After the editor has moved the caret to the click.
        QMetaObject::invokeMethod(this, &EditingCommands::hintgen, Qt::QueuedConnection);
    }
    if (watched == form_.memo()) {
        // Keys that run commands (F6, Ctrl+O...) leave the status text of
        // their command in place; typing and moving show the description.
        const auto describes = [](const QKeyEvent* key) {
            const int code = key->key();
            // Modifier keys are tested by code as well, because the event for releasing Ctrl
            // itself may no longer carry the Ctrl modifier. Shift is let through, as it belongs to
            // typing and selecting.
            return !(key->modifiers() &
                     (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) &&
                   !(code >= Qt::Key_F1 && code <= Qt::Key_F35) && code != Qt::Key_Control &&
                   code != Qt::Key_Alt && code != Qt::Key_AltGr && code != Qt::Key_Meta;
        };
        if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            // Has to see the selection and the key before the editor acts on them, since the
            // textChanged that follows uses this state.
            completionKeyDown(completion_, virtualKeyCode(key->key(), key->modifiers()),
                              form_.memo()->textCursor().hasSelection(), complete_->isChecked());
            pressedKey_ = key->key();
            if (describes(key)) {
                hintgen();
            }
        } else if (event->type() == QEvent::KeyRelease) {
            const auto* key = static_cast<QKeyEvent*>(event);
            completionKeyUp(completion_);
            // Compared before the reset below. A release whose press was taken by a short-cut or a
            // closing dialog does not match, and so leaves the status text alone.
            const bool pressedHere = key->key() == pressedKey_;
            // A held key can send releases between its repeats; the key is forgotten at the real
            // one.
            if (!key->isAutoRepeat()) {
                pressedKey_ = 0;
            }
            if (pressedHere && describes(key)) {
                hintgen();
            }
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace kx
