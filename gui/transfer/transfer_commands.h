#pragma once

#include "serial/receive_file.h"
#include "serial/serial_link.h"
#include "transfer/link_settings.h"
#include "transfer/receive.h"

#include <QObject>
#include <QPointer>
#include <memory>
#include <optional>
#include <string>

class QAction;
class QMenu;

namespace kx {

class SendPump;
class SendSession;
class Tparams;
class Workbench;
struct SendOutcome;

// The serial transfer as the user drives it: the settings dialog, sending
// the editor, a file or the code list, receiving into a file or the editor,
// the connection test, the stop command, the lock of the transfer commands
// and the progress in the status bar. One transfer runs at a time.
class TransferCommands : public QObject {
    Q_OBJECT

public:
    explicit TransferCommands(Workbench& form);
    ~TransferCommands() override;

    // Names of the six commands' actions; the window builds them into the
    // "Daten&transfer" menu, `TransMenu` and the tool bar.
    static const QStringList& commandNames();
    // The actions the lock covers: the six commands (their menu entries and
    // their `TransMenu` twins are the same actions) and the six tool buttons.
    static const QStringList& lockedNames();

    // Connects the commands' actions, the stop entry and `TransMenu`.
    void wire(QAction* stopEntry, QMenu* transMenu);
    QMenu* transMenu() const { return transMenu_; }

    void editparam();
    void Fenstersenden1Click();
    void Dateisenden1Click();
    void senden(const QString& fileName);
    void compsend();
    void Dateiempfangen2Click();
    void insfensterempfangen1Click();
    void Test1Click();
    void Stopp1Click();

    // Lock and unlock of the transfer commands.
    void disable();
    void enable();

    bool transferRunning() const;
    // The link settings as the settings file keeps them: while a reception
    // into the editor runs, `Crtyp` holds "E" in the state, and the file
    // gets the value it will return to.
    LinkSettings linkToStore() const;
    bool receiving() const { return receiving_; }
    // Ends whatever runs at once and closes the port: the window is closing.
    void shutDown();

    SerialLink& link() { return link_; }
    Tparams* params() const { return params_; }
    SendSession* session() const { return session_.get(); }
    // Shorter waits, for tests of the stall question and the line-end pause.
    void setSessionTiming(std::chrono::milliseconds stallAfter,
                          std::chrono::milliseconds lineEndPause);

private:
    // Opens the port; on failure tells the user and leaves the commands
    // locked until Esc, as the stop command is the one way back.
    bool openPort(bool forceHardwareFlow = false);
    // The first steps of every send and reception: status texts, the lock,
    // the port; false when the port could not be opened.
    bool beginSend(const QString& status);
    bool beginReception();
    void startSession(SendPump pump, bool textPump, bool portStaysOpen);
    QString receiveWriteFailedText() const;
    void onSendFinished(const SendOutcome& outcome);
    void onBytesArrived();
    // The bytes taken from `bytes`: all of them, or up to the end code.
    std::size_t receiveIntoEditor(const std::string& bytes);
    void endReception(const QString& statusText);
    void stopFailedReception(const QString& message);
    void progress(int percent);
    void resetTransferPanel();
    void showStopEntry(bool shown);
    QString text(const std::string& cp1252) const;
    void showError(const QString& message);

    Workbench& form_;
    SerialLink link_;
    Tparams* params_ = nullptr;
    QAction* stopEntry_ = nullptr;
    QMenu* transMenu_ = nullptr;
    std::unique_ptr<SendSession> session_;
    bool textPump_ = false;
    bool portStaysOpen_ = false;
    bool receiving_ = false;
    bool stopRequested_ = false;
    bool parityBoxOpen_ = false;
    std::size_t receivedCount_ = 0;
    ReceiveFile receiveFile_;
    std::optional<EditorReceiver> editorReceiver_;
    std::string savedCrtyp_;
    std::optional<std::pair<std::chrono::milliseconds, std::chrono::milliseconds>> timing_;
};

} // namespace kx
