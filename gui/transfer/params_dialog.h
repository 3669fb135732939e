#pragma once

#include "serial/port_names.h"
#include "transfer/link_settings.h"

#include <QDialog>
#include <QList>
#include <QString>
#include <functional>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace kx {

struct LanguageTexts;
class Prompter;
class TitleCheckGroup;

// The serial settings dialog: every link setting, the OPEN parameters the
// pocket computer must be given to match, and the serial device to use.
// OK and "Übernehmen" hand the settings over through `applied`; the dialog
// itself never touches the port.
class Tparams : public QDialog {
    Q_OBJECT

public:
    explicit Tparams(QWidget* parent = nullptr);

    // Lists the serial ports afresh and sets every control from `current`.
    void loadSettings(const LinkSettings& current);
    // loadSettings, then shows the dialog modally through `prompter`; gives
    // QDialog::Accepted after OK, else QDialog::Rejected. A free baud rate or
    // an end code the link cannot use is refused on OK and "Übernehmen" with
    // a message through `prompter`: the field gets its stored value back and
    // the dialog stays open.
    int editparam(const LinkSettings& current, Prompter& prompter);

    // The settings the controls stand for. `base` gives what no control
    // decides: a group without a checked button, an end code or a free baud
    // rate the link cannot use, a device name the settings file cannot keep.
    LinkSettings settingsFromControls(const LinkSettings& base) const;

    // Captions and hints of a complete language file; an incomplete one
    // changes nothing. `german` chooses the language of the messages the
    // dialog words itself around the file's captions.
    void applyLanguage(const LanguageTexts& texts, bool german = true);

    // Where the device list comes from: the ports the system reports
    // (`listedPorts`) unless a test gives its own.
    void setPortLister(std::function<QList<ListedPort>()> lister);

    QPushButton* okButton() const { return ok_; }
    QPushButton* cancelButton() const { return cancel_; }
    QPushButton* applyButton() const { return ubernehmen_; }

signals:
    // OK or "Übernehmen": the settings to take over (state, OPEN text,
    // settings file).
    void applied(const kx::LinkSettings& link);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildPortGroup();
    void buildBaudGroup();
    void buildSmallGroups();
    void buildEndGroups();
    void buildParityGroup();
    void buildButtons();
    void layOut();

    void setControls(const LinkSettings& link);
    void showBaudrate(const std::string& baudrate);
    void fillDevices();
    void selectDevice(const std::string& device);
    std::string chosenDevice(const std::string& fallback) const;
    bool refuseUnusableValues();
    void refuse(const QString& field, const QString& typed, const QString& allowed,
                const QString& kept);
    bool store();

    LinkSettings stored_;
    std::function<QList<ListedPort>()> portLister_;
    Prompter* prompter_ = nullptr;
    bool german_ = true;

    QGroupBox* GroupBox1;
    QButtonGroup* ports_;
    QLabel* deviceLabel_;
    QComboBox* device;
    QGroupBox* Baudrate;
    QButtonGroup* bauds_;
    QRadioButton* eigen_;
    QLineEdit* eigbaud;
    QGroupBox* dbits;
    QButtonGroup* dataBits_;
    QGroupBox* GroupBox2;
    QButtonGroup* stopBits_;
    QGroupBox* zend;
    QButtonGroup* lineEnds_;
    QRadioButton* ign;
    QGroupBox* pend;
    QLineEdit* endcode;
    QCheckBox* Add;
    QCheckBox* ctssig;
    TitleCheckGroup* pargrp;
    QCheckBox* parenbox;
    QRadioButton* peven;
    QRadioButton* podd;
    QPushButton* ok_;
    QPushButton* cancel_;
    QPushButton* ubernehmen_;
};

} // namespace kx
