/*
 * Moves programs between the editor or files and the pocket computer over one serial link, and
 * runs the connection test on the same link. A command first locks the transfer commands and then
 * opens the port. A send then runs in a SendSession, whose signals bring its progress, stalls and
 * end back here, while a reception is fed by the link's bytesArrived signal. An editor reception
 * is marked by putting "E" into the shared Link.Crtyp, with the user's value kept in savedCrtyp_
 * until the reception ends. The ends of a send and of a reception both unlock the commands and
 * reset the status panel, and a stop does the same when neither is running.
 */
#include "transfer/transfer_commands.h"

#include "app/status_bar.h"
#include "app/text_bridge.h"
#include "app/workbench.h"
#include "assembler/report_window.h"
#include "disasm/disassembler_window.h"
#include "editor/color_memo.h"
#include "editor/editor_text.h"
#include "editor/memo_positions.h"
#include "serial/send_session.h"
#include "text/file_io.h"
#include "text/input_limits.h"
#include "transfer/line_end.h"
#include "transfer/link_rules.h"
#include "transfer/params_dialog.h"
#include "transfer/progress_display.h"
#include "transfer/receive_target.h"
#include "transfer/send_pump.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>

namespace kx {
namespace {

// The status bar's transfer panel.
constexpr int kTransferPanel = 2;

// The editor text, or the code list, as the pocket computer gets it: the
// Windows-1252 bytes with CR LF line ends, so its offsets are the editor's
// own positions. The last line ends with a line end too, as it does in the
// file the program saves: the editor does not show the line end that closes
// a loaded file, and without it the pocket computer would never take the
// program's last line.
std::string sendTextOf(const QPlainTextEdit& edit) {
    // The pump's ranges are byte offsets into this text, so each line end must become two
    // characters before the conversion. "A\nB" gives the six bytes A CR LF B CR LF, while "A\n"
    // gives three, because its line end is already there. An empty text stays empty and gets no
    // line end of its own.
    QString text = editorPlainText(*edit.document());
    text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    if (!text.isEmpty() && !text.endsWith(QLatin1String("\r\n"))) {
        text += QLatin1String("\r\n");
    }
    return toCp1252(text).bytes;
}

QString fileNameOnly(const QString& path) {
    return QFileInfo(path).fileName();
}

} // namespace

TransferCommands::TransferCommands(Workbench& form) : QObject(&form.window()), form_(form) {
    connect(&link_, &SerialLink::bytesArrived, this, &TransferCommands::onBytesArrived);
    connect(&link_, &SerialLink::lost, this, [this](const PortProblem& problem) {
        // A send hears of it through its session; a reception ends here,
        // keeping every byte that came.
        if (receiving_) {
            // The null text stops endReception from setting a hint on success; the loss text is
            // set after it, so that is the hint that remains. The commands are unlocked before the
            // error box opens.
            const qint64 count = static_cast<qint64>(receivedCount_);
            endReception(QString());
            showError(portLostText(problem, count, form_.state().Texts));
            form_.setStatusHint(portLostText(problem, count, form_.state().Texts));
        }
    });
    connect(&link_, &SerialLink::parityError, this, [this] {
        // The reception goes on; one box at a time, however many bytes came
        // with an error while it is open.
        if (parityBoxOpen_) {
            return;
        }
        // The box can let further events through while it waits, so this handler may be entered
        // again before showError returns.
        parityBoxOpen_ = true;
        showError(text(form_.state().Texts.ParityError));
        parityBoxOpen_ = false;
    });
    params_ = new Tparams(&form_.window());
    connect(params_, &Tparams::applied, this, [this](const LinkSettings& link) {
        // Two copies are kept: state().Link, which the next transfer reads when it opens the port
        // and builds its pump, and settings().link. Both are set before speicherini is called. A
        // send already started keeps the pump it was built with.
        form_.state().Link = link;
        form_.settings().link = link;
        form_.setStatusHint(QString::fromStdString(openText(link)));
        form_.speicherini();
    });
    // The report's button is connected only when the form already has a report window at this
    // moment, so that window must be created before this object.
    if (TReportForm* report = form_.reportForm()) {
        connect(report, &TReportForm::sendRequested, this, [this] {
            // The report's button is not among the locked commands; while a
            // transfer runs it does nothing rather than start a second one.
            if (!transferRunning()) {
                compsend();
            }
        });
    }
}

TransferCommands::~TransferCommands() {
    // The session refers to the link; it goes first.
    session_.reset();
}

const QStringList& TransferCommands::commandNames() {
    // lockedNames builds on this list, so a name added here is locked during transfers as well.
    // Its handler still needs a bind line of its own in wire.
    static const QStringList names = {
        QStringLiteral("Einstellungen1"),  QStringLiteral("Test1"),
        QStringLiteral("Dateiempfangen2"), QStringLiteral("Dateisenden1"),
        QStringLiteral("Fenstersenden1"),  QStringLiteral("Insfensterempfangen1"),
    };
    return names;
}

void TransferCommands::wire(QAction* stopEntry, QMenu* transMenu) {
    // stopEntry must not be null, since it is used at once; it stays hidden until a transfer shows
    // it. Until this has run, showStopEntry does nothing.
    stopEntry_ = stopEntry;
    transMenu_ = transMenu;
    stopEntry_->setVisible(false);
    // A name the form has no action for is passed over without a message.
    const auto bind = [this](const QString& name, void (TransferCommands::*handler)()) {
        if (QAction* entry = form_.action(name)) {
            connect(entry, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
        }
    };
    bind(QStringLiteral("Einstellungen1"), &TransferCommands::editparam);
    bind(QStringLiteral("Test1"), &TransferCommands::Test1Click);
    bind(QStringLiteral("Dateiempfangen2"), &TransferCommands::Dateiempfangen2Click);
    bind(QStringLiteral("Dateisenden1"), &TransferCommands::Dateisenden1Click);
    bind(QStringLiteral("Fenstersenden1"), &TransferCommands::Fenstersenden1Click);
    bind(QStringLiteral("Insfensterempfangen1"), &TransferCommands::insfensterempfangen1Click);
    connect(stopEntry_, &QAction::triggered, this, &TransferCommands::Stopp1Click);
}

void TransferCommands::setSessionTiming(std::chrono::milliseconds stallAfter,
                                        std::chrono::milliseconds lineEndPause) {
    // Takes effect with the next startSession; a session already running keeps its times. While
    // nothing is set, a session keeps the times it was created with.
    timing_ = std::pair{stallAfter, lineEndPause};
}

QString TransferCommands::text(const std::string& cp1252) const {
    return fromCp1252(cp1252);
}

void TransferCommands::showError(const QString& message) {
    form_.prompter().message(message, text(form_.state().Texts.ErrorCaption), Prompter::Icon::Error,
                             Prompter::Buttons::Ok);
}

LinkSettings TransferCommands::linkToStore() const {
    LinkSettings link = form_.state().Link;
    // "E" only marks a running editor reception and must not reach the stored settings. If Crtyp
    // was "I" before the reception, the state now holds "E" and this returns "I".
    if (link.Crtyp == "E") {
        link.Crtyp = savedCrtyp_;
    }
    return link;
}

bool TransferCommands::transferRunning() const {
    // Neither part is true yet while the port is being opened or the test's instruction box is
    // shown; in that time the lock set by disable() is what holds back a second command.
    return receiving_ || (session_ && session_->running());
}

const QStringList& TransferCommands::lockedNames() {
    // Holds the menu commands and the matching tool buttons. disable and enable both walk this
    // list, so whatever one locks the other releases.
    static const QStringList names =
        commandNames() +
        QStringList{QStringLiteral("BtnDateisenden"),   QStringLiteral("BtnDateiempfangen"),
                    QStringLiteral("BtnFenstersenden"), QStringLiteral("BtnFensterempfangen"),
                    QStringLiteral("BtnEinstellungen"), QStringLiteral("BtnTest")};
    return names;
}

void TransferCommands::disable() {
    for (const QString& name : lockedNames()) {
        if (QAction* entry = form_.action(name)) {
            entry->setEnabled(false);
        }
    }
    // The report's send button belongs to its window and not to the form's actions, so it is
    // handled apart from the list.
    if (TReportForm* report = form_.reportForm()) {
        report->sendButton->setEnabled(false);
    }
}

void TransferCommands::enable() {
    for (const QString& name : lockedNames()) {
        if (QAction* entry = form_.action(name)) {
            entry->setEnabled(true);
        }
    }
    if (TReportForm* report = form_.reportForm()) {
        report->sendButton->setEnabled(true);
    }
}

void TransferCommands::showStopEntry(bool shown) {
    if (stopEntry_) {
        stopEntry_->setVisible(shown);
    }
}

void TransferCommands::progress(int percent) {
    // resetTransferPanel also comes through here, with 0, to put the bar and the window caption
    // back after a transfer.
    form_.statusBar()->setProgress(percent);
    // Every step reports its percentage; the window system hears of a new
    // caption only when it changes.
    const QString caption =
        QString::fromStdString(progressCaption(percent, form_.documentTitle().toStdString()));
    if (form_.window().windowTitle() != caption) {
        form_.window().setWindowTitle(caption);
    }
}

void TransferCommands::resetTransferPanel() {
    TStatusBar* bar = form_.statusBar();
    bar->setPanelDrawn(kTransferPanel, false);
    bar->setPanelText(kTransferPanel, QString());
    progress(0);
}

bool TransferCommands::openPort(bool forceHardwareFlow) {
    // initieren returns a problem or nothing. A failure is reported here, but the commands the
    // caller has locked stay locked: the hint asks for Esc, and it is Stopp1Click that calls
    // enable().
    const auto problem = link_.initieren(form_.state().Link, forceHardwareFlow);
    if (!problem) {
        return true;
    }
    const MessageTexts& texts = form_.state().Texts;
    showError(portOpenFailedText(*problem, texts));
    form_.setStatusHint(text(texts.PressEscToUnlock));
    return false;
}

// ---- Settings ----

void TransferCommands::editparam() {
    // The dialog's result is not used here, because OK and "Übernehmen" deliver the settings
    // through the applied signal connected in the constructor.
    form_.statusBar()->setPanelText(kTransferPanel, QString());
    params_->editparam(form_.state().Link, form_.prompter());
}

// ---- Sending ----

void TransferCommands::Fenstersenden1Click() {
    TColorMemo* memo = form_.memo();
    // The selection comes in Qt positions, which count a line end as one character, while sendText
    // has two. In "10 A\n20 B" the second line starts at Qt position 5 but at byte 6 of sendText,
    // so toCore has to translate before the range is used.
    const MemoPositions positions(*memo);
    const QTextCursor cursor = memo->textCursor();
    std::string sendText = sendTextOf(*memo);
    std::size_t rangeStart = 0;
    // Without a selection the range is the whole text. The pump gets the full text in either case,
    // with the range to send beside it.
    std::size_t rangeEnd = sendText.size();
    if (cursor.hasSelection()) {
        rangeStart = static_cast<std::size_t>(positions.toCore(cursor.selectionStart()));
        rangeEnd = static_cast<std::size_t>(positions.toCore(cursor.selectionEnd()));
    }
    if (!beginSend(text(form_.state().Texts.SendingText))) {
        // The port could not be opened; beginSend has reported it, and the commands remain locked
        // until a stop.
        return;
    }
    startSession(SendPump::forText(std::move(sendText), rangeStart, rangeEnd, form_.state().Link),
                 true, false);
}

void TransferCommands::compsend() {
    TDisassembler* window = form_.disassembler();
    if (!window) {
        return;
    }
    std::string sendText = sendTextOf(*window->Dism);
    // The size is read before the call because the text is moved in the same argument list, and
    // C++ does not fix the order in which arguments are evaluated.
    const std::size_t size = sendText.size();
    if (!beginSend(text(form_.state().Texts.SendingText))) {
        return;
    }
    startSession(SendPump::forText(std::move(sendText), 0, size, form_.state().Link), true, false);
}

void TransferCommands::Dateisenden1Click() {
    DialogPlace& place = form_.openDialogPlace();
    const auto chosen = form_.prompter().openFile(
        {QString(), place.folder, place.fileName, form_.openFilter(), {}});
    // A cancelled dialog and a name that does not exist both end here without a message and with
    // nothing locked.
    if (chosen && QFileInfo::exists(*chosen)) {
        form_.statusBar()->setPanelWidth(0, 60);
        form_.statusBar()->setPanelText(kTransferPanel, QString());
        senden(*chosen);
    }
    // The folder is emptied whether a file was sent or not, so it serves for one opening of the
    // dialog only.
    place.folder.clear();
}

void TransferCommands::senden(const QString& fileName) {
    const MessageTexts& texts = form_.state().Texts;
    // The file is read before the port opens: one that cannot be read is
    // reported and leaves nothing locked.
    std::string content;
    const FileResult read = readFileBytes(toPath(fileName), content, kMaxTextBytes);
    // A file above kMaxTextBytes is refused rather than cut; its reason gives the limit, while
    // other failures show the error text of the read.
    if (!read.ok) {
        const QString reason = read.tooLarge ? QStringLiteral("> %1 bytes").arg(kMaxTextBytes)
                                             : QString::fromStdString(read.error);
        showError(text(texts.SendFileUnreadable)
                      .replace(QStringLiteral("%1"), QDir::toNativeSeparators(fileName))
                      .replace(QStringLiteral("%2"), reason));
        return;
    }
    if (!beginSend(text(texts.SendingText) + QLatin1Char(' ') + fileNameOnly(fileName))) {
        return;
    }
    // The kind is decided from the file name alone, not from the content. textPump is false for
    // files, so a visible report window is left open when the send ends.
    const bool ml = isMlFileName(fileNameOnly(fileName).toStdString());
    startSession(SendPump::forFile(std::move(content), ml, form_.state().Link), false, false);
}

bool TransferCommands::beginSend(const QString& status) {
    // The lock comes before the port opens, so no other transfer command can start in between.
    // When this returns false the lock is still set and callers simply return.
    form_.statusBar()->setPanelWidth(0, 60);
    form_.setStatusHint(status);
    form_.statusBar()->setPanelDrawn(kTransferPanel, true);
    disable();
    return openPort();
}

void TransferCommands::startSession(SendPump pump, bool textPump, bool portStaysOpen) {
    // onSendFinished reads textPump_ and portStaysOpen_ at the end of the session, so both must
    // describe this session before it starts.
    stopRequested_ = false;
    textPump_ = textPump;
    portStaysOpen_ = portStaysOpen;
    // Assigning here destroys a session still held, so callers must not start a second one while
    // the first runs. The pump is moved in; the CTS setting is read once, now.
    session_ = std::make_unique<SendSession>(link_, std::move(pump), form_.state().Link.CTS);
    if (timing_) {
        session_->setTiming(timing_->first, timing_->second);
    }
    SendSession* session = session_.get();
    // The signals are connected before start(), so nothing the session emits from within start()
    // is missed.
    connect(session, &SendSession::progressed, this, &TransferCommands::progress);
    connect(session, &SendSession::finished, this, &TransferCommands::onSendFinished);
    connect(session, &SendSession::stalled, this, [this, session] {
        const MessageTexts& texts = form_.state().Texts;
        const auto answer =
            form_.prompter().message(text(texts.NotReadyAskAbort), text(texts.WarningCaption),
                                     Prompter::Icon::Warning, Prompter::Buttons::YesNo);
        // The session may have ended while the question was open (the port
        // went away); then the answer has nothing left to decide.
        if (session_.get() == session) {
            session->resolveStall(answer == Prompter::Answer::Yes);
        }
    });
    // Only the connection test leaves the port open, and it runs without a visible stop entry.
    if (!portStaysOpen) {
        showStopEntry(true);
    }
    form_.statusBar()->update();
    session->start();
}

void TransferCommands::onSendFinished(const SendOutcome& outcome) {
    const MessageTexts& texts = form_.state().Texts;
    const bool wasTest = portStaysOpen_;
    // After a test the port stays open unless it was lost. Bytes that then arrive are left in it
    // by onBytesArrived, since no reception is running.
    if (!portStaysOpen_ || outcome.end == SendOutcome::End::Lost) {
        link_.close();
    }
    switch (outcome.end) {
    case SendOutcome::End::Complete:
        // A completed test clears the hint instead of announcing a sent file.
        form_.setStatusHint(wasTest ? QString() : text(texts.FileSent));
        break;
    case SendOutcome::End::Stopped:
        form_.setStatusHint(text(texts.SendStopped)
                                .replace(QStringLiteral("%1"), QString::number(outcome.sentCount))
                                .replace(QStringLiteral("%2"), QString::number(outcome.total)));
        break;
    case SendOutcome::End::Lost: {
        const QString message = portLostText(outcome.problem, outcome.bytesWritten, texts);
        form_.setStatusHint(message);
        // The box comes before enable(), so the commands are still locked while the user reads it;
        // a lost reception does it the other way round.
        showError(message);
        break;
    }
    }
    enable();
    showStopEntry(false);
    resetTransferPanel();
    // After a send from the editor or the code list a visible report window is closed, however the
    // send ended.
    if (textPump_) {
        if (TReportForm* report = form_.reportForm(); report && report->isVisible()) {
            report->close();
        }
    }
    // The session is in the middle of emitting this signal.
    if (session_) {
        // Deleting the session here would destroy the sender inside its own signal, so Qt does it
        // later from the event loop. release() empties session_ at once, which makes
        // transferRunning false and lets an open stall question see that its session is gone.
        session_.release()->deleteLater();
    }
}

// ---- Receiving ----

void TransferCommands::Dateiempfangen2Click() {
    // The file is chosen before anything is locked, so a cancelled dialog has nothing to undo.
    const auto chosen = chooseReceiveFile(form_);
    if (!chosen) {
        return;
    }
    // The port opens before the file does, because opening the file for a reception empties it; a
    // port that fails therefore leaves an existing file as it was.
    if (!beginReception()) {
        return;
    }
    if (!receiveFile_.open(*chosen)) {
        link_.close();
        // The text is built before the stop, while receiveFile_ still holds the name and error of
        // the failed opening; its byte count is 0 here. As receiving_ is still false, Stopp1Click
        // only unlocks the commands and resets the panel.
        const QString message = receiveWriteFailedText();
        Stopp1Click();
        showError(message);
        return;
    }
    editorReceiver_.reset();
    // Set only once the file is open, since from here on onBytesArrived takes bytes out of the
    // port and needs somewhere to put them.
    receiving_ = true;
    // Bytes that waited in the port before the reception began are its first.
    if (link_.isOpen()) {
        onBytesArrived();
    }
}

void TransferCommands::insfensterempfangen1Click() {
    const MessageTexts& texts = form_.state().Texts;
    // An unsaved document brings the question even when only a selection would be replaced. It is
    // asked before anything is locked, so a No leaves all as it was.
    if (!form_.state().DocumentSaved &&
        form_.prompter().message(text(texts.AskDiscardOld), text(texts.WarningCaption),
                                 Prompter::Icon::Question,
                                 Prompter::Buttons::YesNo) != Prompter::Answer::Yes) {
        return;
    }
    // The editor's text is changed only after the port has opened, so a failed opening costs the
    // user nothing.
    if (!beginReception()) {
        return;
    }
    receiving_ = true;

    TColorMemo* memo = form_.memo();
    QTextCursor cursor = memo->textCursor();
    if (cursor.hasSelection()) {
        const MemoPositions positions(*memo);
        // The start is taken while the selection still exists. Removing the selected text shifts
        // only what lies behind it, so the offset stays right for the first received byte.
        const auto start = static_cast<std::size_t>(positions.toCore(cursor.selectionStart()));
        cursor.removeSelectedText();
        memo->setTextCursor(cursor);
        editorReceiver_.emplace(start, endCodeByte(form_.state().Link.Endcode));
    } else {
        memo->clear();
        // No position is given, as the editor has just been cleared and the reception replaces the
        // whole document.
        editorReceiver_.emplace(std::nullopt, endCodeByte(form_.state().Link.Endcode));
    }
    LinkSettings& link = form_.state().Link;
    // The user's value must be saved before "E" overwrites it, and "E" must stand before the call
    // below, because onBytesArrived chooses between editor and file by it. endReception puts the
    // saved value back.
    savedCrtyp_ = link.Crtyp;
    link.Crtyp = "E";
    onBytesArrived();
}

bool TransferCommands::beginReception() {
    TStatusBar* bar = form_.statusBar();
    bar->setPanelText(kTransferPanel, QString());
    disable();
    // The stop entry appears before the port is opened, so it is there to unlock the commands if
    // the opening fails; receiving_ is false then, and Stopp1Click takes its plain unlocking path.
    showStopEntry(true);
    form_.setStatusHint(text(form_.state().Texts.ReceivingText));
    if (!openPort()) {
        return false;
    }
    // The count is reset here and not when a reception ends, so messages built after the end can
    // still read it.
    receivedCount_ = 0;
    // A reception has no known total, so the panel shows a running byte count as text instead of a
    // percentage.
    bar->setPanelDrawn(kTransferPanel, false);
    bar->setPanelText(kTransferPanel, QStringLiteral("0"));
    bar->setProgress(0);
    form_.window().setWindowTitle(
        QString::fromStdString(receiveCaption(0, form_.documentTitle().toStdString())));
    return true;
}

QString TransferCommands::receiveWriteFailedText() const {
    // Reads the name and error receiveFile_ holds at the moment of the call, and the bytes counted
    // so far, so it has to be called before the file is used for anything else.
    return text(form_.state().Texts.ReceiveWriteFailed)
        .replace(QStringLiteral("%1"), QDir::toNativeSeparators(receiveFile_.fileName()))
        .replace(QStringLiteral("%2"), receiveFile_.errorString())
        .replace(QStringLiteral("%3"), QString::number(receivedCount_));
}

void TransferCommands::onBytesArrived() {
    if (!receiving_) {
        return; // the bytes stay in the port until a reception takes them
    }
    const QByteArray arrived = link_.readAll();
    if (arrived.isEmpty()) {
        return;
    }
    const std::string bytes = arrived.toStdString();
    const LinkSettings& link = form_.state().Link;
    if (link.Crtyp == "E") {
        // Bytes taken are counted, not characters inserted, and the end code is among them. If ten
        // bytes arrive and the fifth is the end code, the count grows by five and the other five
        // are dropped.
        receivedCount_ += receiveIntoEditor(bytes);
        if (editorReceiver_->ended()) {
            // The pocket computer's transmission is complete; whatever
            // follows the end code belongs to no program.
            endReception(receptionEndedText(receivedCount_, form_.germanTexts()));
            return;
        }
    } else if (!receiveFile_.take(bytes, link.Crtyp)) {
        // The block that failed is not added to receivedCount_, so the message names only the
        // bytes of the blocks taken before it.
        stopFailedReception(receiveWriteFailedText());
        return;
    } else {
        receivedCount_ += bytes.size();
    }
    form_.statusBar()->setPanelText(kTransferPanel, QString::number(receivedCount_));
    form_.window().setWindowTitle(QString::fromStdString(
        receiveCaption(receivedCount_, form_.documentTitle().toStdString())));
}

std::size_t TransferCommands::receiveIntoEditor(const std::string& bytes) {
    TColorMemo* memo = form_.memo();
    const MemoPositions positions(*memo);
    std::size_t taken = 0;
    for (const char byte : bytes) {
        // The length is asked for again with each byte, because the insertion made for the byte
        // before may have changed it.
        const EditorInsert change = editorReceiver_->receive(
            static_cast<std::uint8_t>(byte), static_cast<std::size_t>(form_.editorLength()));
        // Counted before the end is checked, so that the end code itself is part of the result.
        ++taken;
        if (editorReceiver_->ended()) {
            break;
        }
        // A byte may give nothing to insert; it has been counted all the same.
        if (change.text.empty()) {
            continue;
        }
        QString inserted = fromCp1252(change.text);
        // The document holds one character per line end, so a CR LF pair must shrink to a single
        // LF.
        inserted.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        // A cursor of its own inserts at the position the receiver gave, wherever the user's caret
        // stands at the time.
        QTextCursor cursor(memo->document());
        cursor.setPosition(positions.toQt(static_cast<int>(change.position)));
        cursor.insertText(inserted);
        if (change.selectionStart) {
            QTextCursor selection(memo->document());
            // The first call sets the anchor and the second drags the position away from it, which
            // together make the selection; the editor shows it only once it is set on the memo.
            selection.setPosition(positions.toQt(static_cast<int>(*change.selectionStart)));
            selection.setPosition(positions.toQt(static_cast<int>(change.selectionEnd)),
                                  QTextCursor::KeepAnchor);
            memo->setTextCursor(selection);
        }
    }
    return taken;
}

void TransferCommands::stopFailedReception(const QString& message) {
    // The stop closes port and file and leaves the hint of a stored file, so the failure text has
    // to be set after it to replace that hint.
    Stopp1Click();
    form_.setStatusHint(message);
    showError(message);
}

void TransferCommands::endReception(const QString& statusText) {
    // Cleared first, so that signals the link may send while it is being closed find no reception
    // and do nothing.
    receiving_ = false;
    link_.close();
    QString status = statusText;
    // Closing can fail too, and then the failure replaces the text the caller passed. An editor
    // reception skips this, as it has written no file.
    if (form_.state().Link.Crtyp != "E" && receiveFile_.isOpen() && !receiveFile_.close()) {
        status = receiveWriteFailedText();
        showError(status);
    }
    enable();
    showStopEntry(false);
    resetTransferPanel();
    // Restored only now, because the check on the file above still needs the "E" to tell the two
    // kinds of reception apart.
    if (form_.state().Link.Crtyp == "E") {
        form_.state().Link.Crtyp = savedCrtyp_;
    }
    editorReceiver_.reset();
    // A null text means that the hint is left alone; an empty text that is not null would clear
    // it.
    if (!status.isNull()) {
        form_.setStatusHint(status);
    }
}

// ---- Connection test ----

void TransferCommands::Test1Click() {
    const MessageTexts& texts = form_.state().Texts;
    disable();
    stopRequested_ = false;
    const auto answer =
        form_.prompter().message(text(texts.TestInstruction), text(texts.TestCaption),
                                 Prompter::Icon::Information, Prompter::Buttons::OkCancel);
    if (answer != Prompter::Answer::Ok) {
        // The commands were locked before the question, so Cancel goes through the stop to unlock
        // them again.
        Stopp1Click();
        return;
    }
    form_.setStatusHint(text(texts.TestRunning));
    // The test always waits for the pocket computer's CTS: without it the
    // four letters would be lost before INPUT is ready for them.
    if (!openPort(true)) {
        return;
    }
    // The test bytes are already built with the user's line end type, so the pump gets settings of
    // its own, with type "I" and no automatic end code, in place of the user's.
    LinkSettings passThrough;
    passThrough.Crtyp = "I";
    passThrough.Autoendcode = false;
    const std::string bytes = connectionTestBytes(form_.state().Link.Crtyp);
    startSession(SendPump::forText(bytes, 0, bytes.size(), passThrough), false, true);
}

// ---- Stop ----

void TransferCommands::Stopp1Click() {
    if (receiving_) {
        // Only a reception into a file has saved anything.
        endReception(form_.state().Link.Crtyp == "E"
                         ? receptionEndedText(receivedCount_, form_.germanTexts())
                         : text(form_.state().Texts.FileStored));
        return;
    }
    // This path also serves after a failed port opening or a cancelled test, when there is no
    // session and only the lock has to go.
    enable();
    showStopEntry(false);
    resetTransferPanel();
    if (session_ && session_->running()) {
        // This only asks the session to stop. Its finished signal then leads to onSendFinished,
        // which closes the port of a normal send and reports how much was sent.
        session_->requestStop();
    } else {
        stopRequested_ = true;
    }
    LinkSettings& link = form_.state().Link;
    if (link.Crtyp == "E") {
        link.Crtyp = savedCrtyp_;
    }
}

void TransferCommands::shutDown() {
    if (receiving_) {
        // Ending the reception properly closes the receive file and puts Crtyp back; the null text
        // adds no hint.
        endReception(QString());
    }
    if (session_ && session_->running()) {
        session_->stopNow();
    }
    // Closed here in any case, since a finished connection test leaves the port open with no
    // session or reception to close it.
    link_.close();
}

} // namespace kx
