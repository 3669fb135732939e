/*
 * Sets up the editor window and moves data between the memo, the status bar and the command
 * objects. The constructor fixes the order: prompter and state, then the editor, then the objects
 * that need it, then menus and tool bar. After that Qt events drive the code: the first show runs
 * startUp(), edits and caret moves refresh status panels, and dropped files end in
 * documents_->drop(). Document text leaves through editorLines() as byte strings and comes in
 * through setEditorLines() or replaceEditorText().
 */
#include "shell/main_window.h"

#include "app/loading_window.h"
#include "app/status_bar.h"
#include "app/text_bridge.h"
#include "assembler/assembler_commands.h"
#include "assembler/report_window.h"
#include "basic/basic_commands.h"
#include "basic/document_commands.h"
#include "basic/image_commands.h"
#include "basic/model_commands.h"
#include "disasm/disasm_commands.h"
#include "disasm/disassembler_window.h"
#include "editor/color_memo.h"
#include "editor/editing_commands.h"
#include "editor/memo_positions.h"
#include "editor/search_dialogs.h"
#include "macros/insertion_commands.h"
#include "macros/macro_commands.h"
#include "macros/macro_window.h"
#include "sim/debugger_commands.h"
#include "transfer/transfer_commands.h"

#include <QAction>
#include <QCloseEvent>
#include <QFileInfo>
#include <QMenu>
#include <QMimeData>
#include <QStatusTipEvent>
#include <QTextBlock>
#include <QVBoxLayout>
#include <functional>

namespace kx {
namespace {

// Skips web links and other URLs that name no local file, so a drop holding only those yields an
// empty list, which both callers still pass on.
QStringList localFiles(const QMimeData* data) {
    QStringList files;
    for (const QUrl& url : data->urls()) {
        if (url.isLocalFile()) {
            files << url.toLocalFile();
        }
    }
    return files;
}

// File drops on the editor open the file instead of pasting its name. The
// filter handles them itself: Qt delivers a drop to the widget that accepted
// its drag, so sending it on to the window would only bring it back here.
class DropForwarder : public QObject {
public:
    DropForwarder(QObject* parent, std::function<void(const QStringList&)> open)
        : QObject(parent), open_(std::move(open)) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove ||
            event->type() == QEvent::Drop) {
            // The enter and move events derive from QDropEvent, so one cast serves all three
            // types.
            auto* drop = static_cast<QDropEvent*>(event);
            if (drop->mimeData()->hasUrls()) {
                // Needed on enter and move as well: without an accepted drag Qt delivers no drop.
                drop->acceptProposedAction();
                if (event->type() == QEvent::Drop) {
                    open_(localFiles(drop->mimeData()));
                }
                return true;
            }
        }
        // Anything without URLs, such as dragged text, stays with the editor's own handling.
        return false;
    }

private:
    std::function<void(const QStringList&)> open_;
};

} // namespace

TForm1::TForm1(StartupOptions options) : options_(std::move(options)) {
    setObjectName(QStringLiteral("TForm1"));
    // A prompter handed in stays owned by the caller and must outlive the window; ownPrompter_ is
    // then empty.
    if (options_.prompter) {
        prompter_ = options_.prompter;
    } else {
        ownPrompter_ = std::make_unique<QtPrompter>(this);
        prompter_ = ownPrompter_.get();
    }
    state_.ProgramDir = options_.programDir;
    state_.PortableCopy = options_.portable;
    state_.SettingsFile = options_.settingsFile;
    openFilter_ = QStringLiteral(
        "Assembler Dateien (*.asm)|*.asm|Pocket Computer Assembler (*.pca)|*.pca|Basic Dateien "
        "(*.bas)|*.bas|Shuttlebox Dateien (*.sbx)|*.sbx|Maschinencode Dateien (*.ml)|*.ml|"
        "Textdateien (*.txt)|*.txt|Sprachdateien (*.lng)|*.lng|Makros f\u00fcr Kestrelix "
        "(*.mak)|*.mak|Kassetten-Aufnahmen (*.wav)|*.wav|Alle Dateien (*.*)|*.*");
    // The open list's *.sbx, *.lng and *.mak entries are missing here, so filter positions differ
    // from the fourth on: *.ml is fifth above but fourth here.
    saveFilter_ = QStringLiteral(
        "Assembler Dateien (*.asm)|*.asm|Pocket Computer Assembler (*.pca)|*.pca|Basic Dateien "
        "(*.bas)|*.bas|Maschinencode Dateien (*.ml)|*.ml|Textdateien (*.txt)|*.txt|"
        "Kassetten-Aufnahmen (*.wav)|*.wav|Alle Dateien (*.*)|*.*");
    languageFilter_ = QStringLiteral("Sprachdateien (*.lng)|*.lng|Alle Dateien (*.*)|*.*");

    documents_ = std::make_unique<DocumentCommands>(*this);
    assembler_ = std::make_unique<AssemblerCommands>(*this);
    disasm_ = std::make_unique<DisasmCommands>(*this);
    images_ = std::make_unique<ImageCommands>(*this);
    disassembler_ = new TDisassembler(this);
    report_ = new TReportForm(this);

    // Memo1 and SB hold no value until this call returns, so the constructors run above it must
    // not use memo() or statusBar(). The two dialogs below dereference Memo1 at once.
    buildEditor();
    editing_ = new EditingCommands(*this);
    insertion_ = new InsertionCommands(*this);
    models_ = new ModelCommands(*this);
    basic_ = new BasicCommands(*this);
    suchen_ = new TSuchen(*Memo1, *prompter_, state_.Texts, this);
    ersetzen_ = new TErsetzen(*Memo1, *prompter_, state_.Texts, this);
    transfer_ = new TransferCommands(*this);
    debugger_ = new DebuggerCommands(*this);
    macros_ = new MacroCommands(*this);
    buildMenus();
    buildToolBar();
    setAcceptDrops(true);
    resize(758, 537);
    updateTitle();
}

// Defined here because unique_ptr needs the complete command types to delete its objects, and this
// file includes their headers.
TForm1::~TForm1() = default;

void TForm1::buildEditor() {
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    Memo1 = new TColorMemo(central);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    // The six rules of the main editor; keyword lists grow when the
    // mnemonic list and the model's commands are loaded.
    Memo1->setColorRules(MainEditorRules({}, {}, EditingMode::Assembler));
    Memo1->setOnDrawKey(&TColorMemo::drawKeywordBold);
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    QFont font(QStringLiteral("Courier New"));
    font.setStyleHint(QFont::Monospace);
    font.setPixelSize(15);
    Memo1->setFont(font);
    // A text area receives its drag events on the viewport, so a filter on Memo1 itself would miss
    // them.
    Memo1->viewport()->installEventFilter(
        new DropForwarder(this, [this](const QStringList& files) { documents_->drop(files); }));
    SB = new TStatusBar({60, 370, 100, 55, 60}, central);
    layout->addWidget(Memo1);
    layout->addWidget(SB);
    setCentralWidget(central);
    // Same format as updateCaretPanel(), for a caret at the start of the text, since no caret
    // signal has arrived yet.
    SB->setPanelText(0, QStringLiteral("1 : 0"));
    SB->setPanelText(3, QStringLiteral("PC-") + QString::fromStdString(state_.CurrentModel));

    // Filling the memo from code fires this too, so a loader must call setDocumentSaved(true)
    // after setting the text, not before.
    connect(Memo1, &QPlainTextEdit::textChanged, this, [this] { setDocumentSaved(false); });
    connect(Memo1, &QPlainTextEdit::cursorPositionChanged, this, &TForm1::updateCaretPanel);
    connect(SB, &TStatusBar::panelRightClicked, this, [this](int panel, QPoint at) {
        if (panel == 3) {
            models_->showModelMenu(at);
        } else if (panel == 2) {
            transfer_->transMenu()->popup(at);
        }
    });
}

// Gives null when no action below the window has this object name. The mode methods dereference
// the result, so they need the menus built.
QAction* TForm1::action(const QString& name) const {
    return findChild<QAction*>(name);
}

// An index outside the table yields an empty string, static so that the returned reference stays
// valid.
const std::string& TForm1::errorDescription(int number) const {
    static const std::string none;
    return number >= 0 && number < static_cast<int>(errorDescriptions_.size())
               ? errorDescriptions_[static_cast<std::size_t>(number)]
               : none;
}

void TForm1::setStatusHint(const QString& text) {
    SB->setPanelText(1, text);
}

void TForm1::updateCaretPanel() {
    const MemoPositions positions(*Memo1);
    SB->setPanelText(
        0, QStringLiteral("%1 : %2").arg(positions.caretLine() + 1).arg(positions.caretColumn()));
}

void TForm1::setDocumentSaved(bool saved) {
    state_.DocumentSaved = saved;
    SB->setPanelText(4, saved ? QString() : fromCp1252(state_.Texts.ModifiedMark));
}

QString TForm1::documentTitle() const {
    return state_.CurrentFile.empty() ? QStringLiteral("Kestrelix")
                                      : QFileInfo(fromPath(state_.CurrentFile)).fileName() +
                                            QStringLiteral(" - Kestrelix");
}

void TForm1::updateTitle() {
    setWindowTitle(documentTitle());
}

bool TForm1::assemblerModeChecked() const {
    return action(QStringLiteral("AssemblerModus1"))->isChecked();
}

// Changes only the menu tick; chooseMode() also switches the colour rules.
void TForm1::setModeChecks(bool assemblerMode) {
    action(assemblerMode ? QStringLiteral("AssemblerModus1") : QStringLiteral("BASICModus1"))
        ->setChecked(true);
}

void TForm1::chooseMode(bool assemblerMode) {
    setModeChecks(assemblerMode);
    ApplyEditingMode(Memo1->rules(), assemblerMode ? EditingMode::Assembler : EditingMode::Basic);
    // Comes after the rule change, or the text would be painted by the previous mode's rules.
    Memo1->paintColors(false);
}

std::vector<std::string> TForm1::editorLines() const {
    std::vector<std::string> lines;
    const QTextDocument* document = Memo1->document();
    // Even an empty document has one block, which would otherwise count as one empty line. A text
    // of a single line break does give two empty strings.
    if (document->isEmpty()) {
        return lines;
    }
    lines.reserve(static_cast<std::size_t>(document->blockCount()));
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        lines.push_back(toCp1252(block.text()).bytes);
    }
    return lines;
}

// setPlainText() discards the undo history; use replaceEditorText() where the user must be able to
// undo.
void TForm1::setEditorLines(const QStringList& lines) {
    Memo1->setPlainText(lines.join(u'\n'));
}

// The edit block joins removal and insertion into one undo step.
void TForm1::replaceEditorText(const QStringList& lines) {
    QTextCursor cursor(Memo1->document());
    cursor.beginEditBlock();
    cursor.select(QTextCursor::Document);
    cursor.insertText(lines.join(u'\n'));
    cursor.endEditBlock();
}

int TForm1::editorLength() const {
    const MemoPositions positions(*Memo1);
    // Qt counts the closing block separator as a character: "abc" has a count of 4, but its end
    // position is 3.
    return positions.toCore(Memo1->document()->characterCount() - 1);
}

// Qt sends this each time the window reappears, so startUp() depends on startedUp_ to stay a
// single run.
void TForm1::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (!startedUp_) {
        startUp();
    }
}

void TForm1::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    // The hint panel takes the remaining width. The other four start at 60, 100, 55 and 60,
    // together 275, and 20 more are held back: a frame 758 wide leaves 463.
    SB->setPanelWidth(1, frameGeometry().width() - 295);
    SB->setPanelWidth(0, 60);
}

bool TForm1::event(QEvent* event) {
    if (event->type() == QEvent::StatusTip) {
        // Menu entries and tool buttons report their hint here.
        setStatusHint(static_cast<QStatusTipEvent*>(event)->tip());
        // Keeps QMainWindow from handling the tip itself, as hints belong in SB.
        return true;
    }
    return QMainWindow::event(event);
}

// Serves drags over parts of the window outside the editor's viewport, whose filter consumes its
// own.
void TForm1::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasUrls()) {
        event->acceptProposedAction();
    }
}

void TForm1::dropEvent(QDropEvent* event) {
    event->acceptProposedAction();
    documents_->drop(localFiles(event->mimeData()));
}

// closeSequence() can refuse, and the window then stays open with none of the shutdown calls made.
// Once it agrees, the debugger stops before the other windows close.
void TForm1::closeEvent(QCloseEvent* event) {
    if (closeSequence()) {
        debugger_->shutDown();
        disassembler_->close();
        report_->close();
        macros_->window()->close();
        event->accept();
    } else {
        event->ignore();
    }
}

} // namespace kx
