/*
 * Builds the modal dialog for the serial link settings and translates between its controls and a
 * LinkSettings value. In each button group a button's id is its index in a table of setting
 * strings, so showing a value looks up its index and reading it back indexes the same table.
 * loadSettings remembers the given settings in stored_, refills the device list and then sets the
 * controls, in that order. OK and "Übernehmen" go through store, which first puts back and reports
 * unusable entries, and only when there are none reads the controls, updates stored_ and emits
 * applied. stored_ therefore supplies the fallback for whatever the controls cannot decide.
 */
#include "transfer/params_dialog.h"

#include "app/language_file.h"
#include "app/prompter.h"
#include "app/settings.h"
#include "app/text_bridge.h"
#include "app/window_placement.h"
#include "transfer/link_rules.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <QVBoxLayout>
#include <algorithm>
#include <array>
#include <string_view>

namespace kx {

// A group box with a check box standing on its frame, over the group's own
// caption. The caption begins with blanks so that the text left visible
// beside a narrower check box is only blank.
class TitleCheckGroup : public QGroupBox {
public:
    // The check box is a child of the group but sits in no layout, so placeBox has to position it
    // by hand after each change of caption, size, font or style.
    explicit TitleCheckGroup(QWidget* parent) : QGroupBox(parent), box_(new QCheckBox(this)) {
        // The caption drawn by the frame must not show through the box.
        box_->setAutoFillBackground(true);
    }

    QCheckBox* box() const { return box_; }

    // The text is set twice: as the title it makes the style leave a gap in the frame, and on the
    // check box it is what the user reads and clicks. The title comes before placeBox, which takes
    // its position from the title's rectangle.
    void setCaption(const QString& text) {
        setTitle(QStringLiteral("      ") + text);
        box_->setText(text);
        placeBox();
        // The size hints include the width of the check box, which has just changed with its text,
        // so the surrounding layout must ask for them again.
        updateGeometry();
    }

    // The group's own hint knows nothing of the check box, so both hints are widened; otherwise a
    // long caption could be cut off at the frame's right edge.
    QSize sizeHint() const override { return wideEnough(QGroupBox::sizeHint()); }
    QSize minimumSizeHint() const override { return wideEnough(QGroupBox::minimumSizeHint()); }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QGroupBox::resizeEvent(event);
        placeBox();
    }
    void changeEvent(QEvent* event) override {
        QGroupBox::changeEvent(event);
        // Both changes can move the caption and alter the size the check box asks for.
        if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
            placeBox();
        }
    }

private:
    // Asks the current style where it draws the title instead of computing the place, so the check
    // box follows the frame under any style.
    QRect captionRect() const {
        QStyleOptionGroupBox option;
        initStyleOption(&option);
        return style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel,
                                       this);
    }
    QSize wideEnough(QSize size) const {
        // For example, a caption starting at 9 and a check box 80 wide need 9 + 80 + 8 = 97
        // pixels: a hint of 70 grows to 97, one of 120 stays.
        const int needed = captionRect().left() + box_->sizeHint().width() + 8;
        size.setWidth(std::max(size.width(), needed));
        return size;
    }
    void placeBox() {
        const QRect caption = captionRect();
        const QSize size = box_->sizeHint();
        // Centres the box on the caption line but never above the group's top edge, where it would
        // be clipped: with the caption's centre at 7 and a box 20 high, 7 - 10 = -3 becomes 0.
        const int top = std::max(0, caption.center().y() - size.height() / 2);
        box_->setGeometry(QRect(QPoint(caption.left(), top), size));
        // Keeps the box in front of child widgets created after it.
        box_->raise();
    }

    QCheckBox* box_;
};

namespace {

// The strings in these tables are the values LinkSettings holds, and their positions are the
// button ids. Buttons must be added in table order, or a setting would be shown and stored under
// the wrong button.
constexpr std::array<std::string_view, 4> kPorts = {"1", "2", "3", "4"};
constexpr std::array<std::string_view, 4> kBaudRates = {"300", "600", "1200", "9600"};
// One past the last fixed rate, here 4. It is the id of the button beside the free field, which is
// added after the four fixed ones.
constexpr int kFreeBaud = static_cast<int>(kBaudRates.size());
constexpr std::array<std::string_view, 2> kDataBits = {"7", "8"};
constexpr std::array<std::string_view, 2> kStopBits = {"1", "2"};
// These pair by position with the buttons added in buildSmallGroups: CR is "C", LF is "L", CR and
// LF together is "F", and ignoring is "I".
constexpr std::array<std::string_view, 4> kLineEnds = {"C", "L", "F", "I"};

const QString kDeviceCaption = QStringLiteral("&Gerät:");
const QString kDeviceHint = QStringLiteral("Eine Schnittstelle aus der Liste oder ein Gerätepfad "
                                           "wie /dev/ttyUSB0. Leer: die Nummer oben gilt.");

QString qs(std::string_view text) {
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

// A device name the settings file can keep: no control character and
// nothing the file's code page cannot hold, so the name read back is the
// name typed.
class DeviceValidator : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int& /*position*/) const override {
        // Testing whole code points means that a character stored as a surrogate pair is looked up
        // once, not as two meaningless halves.
        for (const char32_t c : input.toUcs4()) {
            if (c < 0x20 || c == 0x7F || unicodeToCp1252(c) < 0) {
                // Invalid makes the edit field reject the keystroke or pasted text at once, so
                // such a character does not get into the field by typing.
                return Invalid;
            }
        }
        // Empty text passes as well; it means that the port number decides.
        return Acceptable;
    }
};

QRadioButton* addRadio(QButtonGroup* group, QWidget* parent, const QString& caption,
                       const QString& name) {
    auto* radio = new QRadioButton(caption, parent);
    radio->setObjectName(name);
    // The id is the number of buttons already in the group, so the first gets 0, the second 1 and
    // so on, matching the table positions.
    group->addButton(radio, static_cast<int>(group->buttons().size()));
    return radio;
}

QGroupBox* makeGroup(QWidget* parent, const QString& name, const QString& caption,
                     const QString& hint) {
    auto* group = new QGroupBox(caption, parent);
    group->setObjectName(name);
    group->setToolTip(hint);
    return group;
}

void uncheckAll(QButtonGroup* group) {
    // An exclusive group does not let its checked button be unchecked, so the rule is lifted while
    // all are cleared and restored afterwards.
    group->setExclusive(false);
    for (QAbstractButton* button : group->buttons()) {
        button->setChecked(false);
    }
    group->setExclusive(true);
}

// Checks the button of `value`; a value without a button leaves none checked.
template <std::size_t N>
void checkValue(QButtonGroup* group, const std::array<std::string_view, N>& values,
                std::string_view value) {
    const auto found = std::find(values.begin(), values.end(), value);
    if (found == values.end()) {
        uncheckAll(group);
        return;
    }
    // The position found is the button id: "600" is at index 1 of the baud rates and checks button
    // 1. The group must hold a button for each table entry, since the pointer is used without a
    // test.
    group->button(static_cast<int>(found - values.begin()))->setChecked(true);
}

template <std::size_t N>
std::string checkedValue(const QButtonGroup* group, const std::array<std::string_view, N>& values,
                         const std::string& fallback) {
    // checkedId gives -1 when no button is checked. An id beyond the table, such as kFreeBaud, has
    // no string either, so both cases yield the fallback.
    const int id = group->checkedId();
    if (id < 0 || id >= static_cast<int>(N)) {
        return fallback;
    }
    return std::string(values[static_cast<std::size_t>(id)]);
}

// Only a code that names a byte is taken: "255" passes the field's rule but
// is read as hexadecimal 0x255, which the settings file would refuse and the
// transfer would send as a wrong byte.
std::string acceptedEndCode(const std::string& typed, const std::string& stored) {
    return isUsableEndCode(typed) ? typed : stored;
}

// The captions of the dialog's groups end in no colon, and a language file
// may give one with an accelerator mark.
QString fieldName(const QString& caption) {
    QString name = caption;
    // "&Baudrate" becomes "Baudrate", since a message box text would show the mark literally or
    // misread it.
    name.remove(QLatin1Char('&'));
    return name.trimmed();
}

} // namespace

Tparams::Tparams(QWidget* parent) : QDialog(parent), portLister_(listedPorts) {
    setObjectName(QStringLiteral("Tparams"));
    setWindowTitle(QStringLiteral("Einstellungen"));
    // A fixed frame with a close box only, above the other windows.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setModal(true);
    buildPortGroup();
    buildBaudGroup();
    buildSmallGroups();
    buildEndGroups();
    buildParityGroup();
    buildButtons();
    layOut();
    // Needs every control, so it runs after all the build steps. It shows the defaults of stored_;
    // the device list stays empty until loadSettings fills it.
    setControls(stored_);
}

void Tparams::buildPortGroup() {
    GroupBox1 = makeGroup(this, QStringLiteral("GroupBox1"), QStringLiteral("COM-Port"),
                          QStringLiteral("Die Anschlussnummer am Computer an dem der "
                                         "Pocketcomputer hängt"));
    ports_ = new QButtonGroup(this);
    auto* grid = new QGridLayout(GroupBox1);
    for (const std::string_view port : kPorts) {
        QRadioButton* radio =
            addRadio(ports_, GroupBox1, qs(port), QStringLiteral("com") + qs(port));
        // The button id doubles as the grid column, so the ports stand side by side in table
        // order.
        grid->addWidget(radio, 0, ports_->id(radio));
    }
    deviceLabel_ = new QLabel(kDeviceCaption, GroupBox1);
    deviceLabel_->setObjectName(QStringLiteral("devicelabel"));
    deviceLabel_->setTextFormat(Qt::PlainText);
    device = new QComboBox(GroupBox1);
    device->setObjectName(QStringLiteral("device"));
    // The box owns a line edit only once it is editable, so this must come before the validator
    // and the length limit are set.
    device->setEditable(true);
    // What the user types is a path, not a new list entry.
    device->setInsertPolicy(QComboBox::NoInsert);
    device->setValidator(new DeviceValidator(device));
    // The limit counts characters while the constant counts bytes. The two agree because the
    // validator admits only characters of code page 1252, each of which takes one byte.
    device->lineEdit()->setMaxLength(static_cast<int>(kMaxDeviceBytes));
    // The width follows the minimum length set next rather than the longest entry, so a long port
    // description does not stretch the dialog, whose size is fixed to its contents.
    device->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    device->setMinimumContentsLength(24);
    // Lets the accelerator in the label's caption move the focus to the device box.
    deviceLabel_->setBuddy(device);
    deviceLabel_->setToolTip(kDeviceHint);
    device->setToolTip(kDeviceHint);
    grid->addWidget(deviceLabel_, 1, 0);
    // Spans the columns left beside the label: four ports minus one gives three.
    grid->addWidget(device, 1, 1, 1, static_cast<int>(kPorts.size()) - 1);
}

void Tparams::buildBaudGroup() {
    Baudrate = makeGroup(this, QStringLiteral("Baudrate"), QStringLiteral("Baudrate"),
                         QStringLiteral("Die Baudrate bei der seriellen Übertragung bedeutet "
                                        "Schaltvorgänge pro Sekunde: Standard ist 1200 beim "
                                        "PC-1360"));
    bauds_ = new QButtonGroup(this);
    auto* column = new QVBoxLayout(Baudrate);
    for (const std::string_view rate : kBaudRates) {
        column->addWidget(addRadio(bauds_, Baudrate, qs(rate), QStringLiteral("baud") + qs(rate)));
    }
    // Must be added after the table's rates so that its id equals kFreeBaud. It has no caption
    // because the edit field stands right beside it.
    eigen_ = addRadio(bauds_, Baudrate, QString(), QStringLiteral("eigen"));
    eigbaud = new QLineEdit(Baudrate);
    eigbaud->setObjectName(QStringLiteral("eigbaud"));
    eigbaud->setMaxLength(6);
    // A rate with anything but digits could never open the port.
    eigbaud->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), eigbaud));
    eigbaud->setMaximumWidth(eigbaud->fontMetrics().horizontalAdvance(QStringLiteral("0")) * 8 +
                             12);
    // textChanged also fires when the program changes the text, so filling or clearing the field
    // selects the free button. Code that wants another button checked has to check it after
    // touching the field.
    connect(eigbaud, &QLineEdit::textChanged, this, [this] { eigen_->setChecked(true); });
    auto* free = new QHBoxLayout;
    free->addWidget(eigen_);
    free->addWidget(eigbaud);
    free->addStretch();
    column->addLayout(free);
}

void Tparams::buildSmallGroups() {
    dbits = makeGroup(this, QStringLiteral("dbits"), QStringLiteral("Datenbits"),
                      QStringLiteral("Die Anzahl der Datenbits pro Byte bei der seriellen "
                                     "Übertragung: Standard ist 8"));
    dataBits_ = new QButtonGroup(this);
    auto* bitsRow = new QHBoxLayout(dbits);
    for (const std::string_view bits : kDataBits) {
        bitsRow->addWidget(addRadio(dataBits_, dbits, qs(bits), QStringLiteral("bits") + qs(bits)));
    }
    GroupBox2 = makeGroup(this, QStringLiteral("GroupBox2"), QStringLiteral("Stoppbits"),
                          QStringLiteral("Die Anzahl der bei der seriellen Übertragung "
                                         "verwendeten Stoppbits: Standard ist 1"));
    stopBits_ = new QButtonGroup(this);
    auto* stopRow = new QHBoxLayout(GroupBox2);
    for (const std::string_view bits : kStopBits) {
        stopRow->addWidget(
            addRadio(stopBits_, GroupBox2, qs(bits), QStringLiteral("stop") + qs(bits)));
    }
    zend = makeGroup(this, QStringLiteral("zend"), QStringLiteral("Zeilenendcode"),
                     QStringLiteral("Nach jeder Zeile folgt ein Endcode: Standard ist beim "
                                    "Pocketcomputer CR"));
    lineEnds_ = new QButtonGroup(this);
    auto* endColumn = new QVBoxLayout(zend);
    // Keep these four buttons in the order of kLineEnds, as their ids are read back as positions
    // in that table.
    endColumn->addWidget(addRadio(lineEnds_, zend, QStringLiteral("CR"), QStringLiteral("cr")));
    endColumn->addWidget(addRadio(lineEnds_, zend, QStringLiteral("LF"), QStringLiteral("lf")));
    // The doubled ampersand is drawn as a single one; a lone one would mark an accelerator.
    endColumn->addWidget(
        addRadio(lineEnds_, zend, QStringLiteral("CR && LF"), QStringLiteral("crlf")));
    ign = addRadio(lineEnds_, zend, QStringLiteral("ignorieren"), QStringLiteral("ign"));
    endColumn->addWidget(ign);
}

void Tparams::buildEndGroups() {
    pend = makeGroup(this, QStringLiteral("pend"), QStringLiteral("Programmendcode"),
                     QStringLiteral("Der Pocketcomputer verwendet bei der Programmübertragung "
                                    "einen Abschlusscode. Standard ist &1A"));
    endcode = new QLineEdit(pend);
    endcode->setObjectName(QStringLiteral("endcode"));
    // Three characters hold the longest form, such as "&FF". The field has no validator: what was
    // typed is judged only when the settings are taken.
    endcode->setMaxLength(3);
    endcode->setMaximumWidth(endcode->fontMetrics().horizontalAdvance(QStringLiteral("&FF")) * 2 +
                             12);
    Add = new QCheckBox(QStringLiteral("Anhängen"), pend);
    Add->setObjectName(QStringLiteral("Add"));
    Add->setToolTip(QStringLiteral("Der Programmendcode wird automatisch nach der Übertragung "
                                   "angehängt"));
    auto* row = new QHBoxLayout(pend);
    row->addWidget(endcode);
    row->addWidget(Add);
    row->addStretch();
    ctssig = new QCheckBox(QStringLiteral("CTS Signal"), this);
    ctssig->setObjectName(QStringLiteral("ctssig"));
    ctssig->setToolTip(QStringLiteral("Das CTS Signal teilt dem Computer mit, ob der Empfänger "
                                      "bereit ist, Daten zu empfangen: Ist es deaktiviert, "
                                      "nimmt der Computer keine Rücksicht beim Senden"));
}

void Tparams::buildParityGroup() {
    pargrp = new TitleCheckGroup(this);
    pargrp->setObjectName(QStringLiteral("pargrp"));
    // The check box belongs to the group; parenbox is a second pointer to it for reading and
    // setting the parity switch.
    parenbox = pargrp->box();
    parenbox->setObjectName(QStringLiteral("parenbox"));
    pargrp->setCaption(QStringLiteral("Parität"));
    peven = new QRadioButton(QStringLiteral("Gerade"), pargrp);
    peven->setObjectName(QStringLiteral("peven"));
    podd = new QRadioButton(QStringLiteral("Ungerade"), pargrp);
    podd->setObjectName(QStringLiteral("podd"));
    auto* column = new QVBoxLayout(pargrp);
    // Room below the check box, which stands taller than a plain caption.
    column->addSpacing(4);
    column->addWidget(peven);
    column->addWidget(podd);
    // The choice of even or odd is open only while parity is switched on. Disabling keeps the
    // checked button, so switching back on restores the earlier choice.
    connect(parenbox, &QCheckBox::toggled, this, [this](bool on) {
        peven->setEnabled(on);
        podd->setEnabled(on);
    });
}

void Tparams::buildButtons() {
    ok_ = new QPushButton(QStringLiteral("OK"), this);
    ok_->setObjectName(QStringLiteral("OKBtn"));
    ok_->setDefault(true);
    cancel_ = new QPushButton(QStringLiteral("Abbrechen"), this);
    cancel_->setObjectName(QStringLiteral("CancelBtn"));
    ubernehmen_ = new QPushButton(QStringLiteral("Übernehmen"), this);
    ubernehmen_->setObjectName(QStringLiteral("ubernehmen"));
    connect(ok_, &QPushButton::clicked, this, [this] {
        // The dialog closes only when the values were taken; after a refusal it stays open with
        // the stored values back in the fields.
        if (store()) {
            accept();
        }
    });
    // The result is ignored here, because the dialog stays open whether or not the values were
    // taken.
    connect(ubernehmen_, &QPushButton::clicked, this, &Tparams::store);
    // Drops only what has not been applied: settings already handed over through "Übernehmen" stay
    // in force.
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
}

void Tparams::layOut() {
    auto* left = new QVBoxLayout;
    left->addWidget(Baudrate);
    left->addWidget(pend);
    // The stretch at the foot of each column absorbs differences in height, so the groups keep
    // their own height and stay at the top.
    left->addStretch();
    auto* middle = new QVBoxLayout;
    middle->addWidget(dbits);
    middle->addWidget(GroupBox2);
    middle->addWidget(ctssig);
    middle->addStretch();
    auto* right = new QVBoxLayout;
    right->addWidget(zend);
    right->addWidget(pargrp);
    right->addStretch();
    auto* columns = new QHBoxLayout;
    columns->addLayout(left);
    columns->addLayout(middle);
    columns->addLayout(right);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok_);
    buttons->addWidget(cancel_);
    buttons->addWidget(ubernehmen_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(GroupBox1);
    layout->addLayout(columns);
    layout->addLayout(buttons);
    // The size follows the texts of the language in force, and the user
    // cannot change it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

// The new lister is used from the next loadSettings on; the list already shown is not refilled. It
// must hold a callable function, since fillDevices calls it without a test.
void Tparams::setPortLister(std::function<QList<ListedPort>()> lister) {
    portLister_ = std::move(lister);
}

void Tparams::loadSettings(const LinkSettings& current) {
    stored_ = current;
    // Adapters come and go: the list is the one of the moment of opening.
    fillDevices();
    // Comes after fillDevices because selectDevice searches the list, and clearing the list later
    // would lose the selection.
    setControls(current);
}

int Tparams::editparam(const LinkSettings& current, Prompter& prompter) {
    loadSettings(current);
    prompter_ = &prompter;
    const int result = prompter.execDialog(*this);
    // The prompter belongs to the caller and is known only while the dialog runs, so no pointer to
    // it is kept past this call.
    prompter_ = nullptr;
    return result;
}

void Tparams::setControls(const LinkSettings& link) {
    // A stored value without a button leaves its group unchecked. settingsFromControls then
    // returns the base value, so an unusual setting survives unless the user picks a button.
    checkValue(ports_, kPorts, link.Comport);
    selectDevice(link.Device);
    showBaudrate(link.Baudrate);
    checkValue(dataBits_, kDataBits, link.Datenbits);
    checkValue(stopBits_, kStopBits, link.Stoppbits);
    checkValue(lineEnds_, kLineEnds, link.Crtyp);
    // Anything but "N" switches parity on; a value that is neither "E" nor "O" then leaves both
    // radio buttons unchecked.
    const bool parity = link.Parity != "N";
    parenbox->setChecked(parity);
    // Set directly because toggled fires only when the check box changes, and it may already have
    // the wanted state.
    peven->setEnabled(parity);
    podd->setEnabled(parity);
    // Radio buttons outside a button group are exclusive among themselves.
    peven->setAutoExclusive(false);
    podd->setAutoExclusive(false);
    // With exclusivity on, the checked button would refuse to be unchecked, and "N" could not
    // clear both.
    peven->setChecked(link.Parity == "E");
    podd->setChecked(link.Parity == "O");
    peven->setAutoExclusive(true);
    podd->setAutoExclusive(true);
    endcode->setText(fromCp1252(link.Endcode));
    Add->setChecked(link.Autoendcode);
    ctssig->setChecked(link.CTS);
}

void Tparams::showBaudrate(const std::string& baudrate) {
    // The result serves as a button id below, so it has to lie between 0 and kFreeBaud.
    const int baud = baudButtonIndex(baudrate);
    if (baud == kFreeBaud) {
        eigbaud->setText(fromCp1252(baudrate));
    }
    // Comes last because changing the field's text selects the free button. For a fixed rate the
    // field keeps its old text, which is ignored while another button is checked.
    bauds_->button(baud)->setChecked(true);
}

void Tparams::fillDevices() {
    // This also drops the current choice, so a caller has to select a device again afterwards.
    device->clear();
    // The first entry, empty, leaves the port to the number above.
    device->addItem(QString(), QString());
    for (const ListedPort& port : portLister_()) {
        // The entry shows port.text and carries port.device as its data; selectDevice and
        // chosenDevice translate between the two.
        device->addItem(port.text, port.device);
        device->setItemData(device->count() - 1, port.device, Qt::ToolTipRole);
    }
}

void Tparams::selectDevice(const std::string& chosen) {
    const QString wanted = fromCp1252(chosen);
    // Starts at 1 because entry 0 is the blank one, which is chosen below when no device is
    // wanted.
    for (int i = 1; i < device->count() && !wanted.isEmpty(); ++i) {
        if (device->itemData(i).toString() == wanted) {
            device->setCurrentIndex(i);
            return;
        }
    }
    // A device that is not listed, such as an unplugged adapter, is kept as free text with no
    // entry selected. The index is set first because changing it rewrites the edit text.
    device->setCurrentIndex(wanted.isEmpty() ? 0 : -1);
    device->setEditText(wanted);
}

std::string Tparams::chosenDevice(const std::string& fallback) const {
    // The text counts, not the current index, since the user may have typed over a selected entry.
    const QString text = device->currentText().trimmed();
    if (text.isEmpty()) {
        // Empty is a valid answer, meaning that the port number decides, and so does not give the
        // fallback.
        return {};
    }
    QString chosen = text;
    // A text equal to a listed one stands for that entry's device; the first match wins. An entry
    // "Adapter" with the data "/dev/ttyUSB0" yields that path, while a typed "/dev/ttyS1" matches
    // nothing and is used as it is.
    for (int i = 1; i < device->count(); ++i) {
        if (device->itemText(i) == text) {
            chosen = device->itemData(i).toString();
            break;
        }
    }
    const Cp1252Encoding bytes = toCp1252(chosen);
    // The fallback applies when the matched entry carries no device, when a character has no place
    // in the code page, or when the settings file could not store the name.
    if (chosen.isEmpty() || !bytes.lossless() || !isStorableDevice(bytes.bytes)) {
        return fallback;
    }
    return bytes.bytes;
}

LinkSettings Tparams::settingsFromControls(const LinkSettings& base) const {
    // Starting from a copy keeps any field that no control sets.
    LinkSettings link = base;
    link.Comport = checkedValue(ports_, kPorts, base.Comport);
    if (bauds_->checkedId() == kFreeBaud) {
        // Digits as typed; an empty field or a rate outside what the lines
        // use would leave the port unusable.
        const std::string typed = toCp1252(eigbaud->text()).bytes;
        // store has already turned away an unusable rate, but this method can also be called
        // directly, so it tests again and otherwise leaves the base rate.
        if (baudRateValue(typed)) {
            link.Baudrate = typed;
        }
    } else {
        link.Baudrate = checkedValue(bauds_, kBaudRates, base.Baudrate);
    }
    link.Datenbits = checkedValue(dataBits_, kDataBits, base.Datenbits);
    link.Stoppbits = checkedValue(stopBits_, kStopBits, base.Stoppbits);
    link.Crtyp = checkedValue(lineEnds_, kLineEnds, base.Crtyp);
    link.Parity = parityFromDialog(parenbox->isChecked(), peven->isChecked(), podd->isChecked());
    link.Endcode = acceptedEndCode(toCp1252(endcode->text()).bytes, base.Endcode);
    link.Autoendcode = Add->isChecked();
    link.CTS = ctssig->isChecked();
    link.Device = chosenDevice(base.Device);
    return link;
}

void Tparams::refuse(const QString& field, const QString& typed, const QString& allowed,
                     const QString& kept) {
    // Only editparam provides a prompter. Without one the value is still put back by the caller,
    // just without a message.
    if (!prompter_) {
        return;
    }
    const QString text =
        german_ ? QStringLiteral("%1 \u201E%2\u201C kann nicht verwendet werden: erlaubt ist "
                                 "%3. Es bleibt bei %4.")
                : QStringLiteral("%1 \"%2\" cannot be used: allowed is %3. %4 is kept.");
    // All four texts go in through a single arg call, so a "%3" typed by the user is shown as it
    // is and not taken for a placeholder.
    prompter_->message(text.arg(field, typed, allowed, kept), windowTitle(),
                       Prompter::Icon::Warning, Prompter::Buttons::Ok);
}

bool Tparams::refuseUnusableValues() {
    // Checked when the settings are taken rather than when a field is left:
    // leaving a field for OK or Cancel must not stop the dialog with a message.
    bool usable = true;
    // Copied before the field is overwritten, because the message quotes both the typed and the
    // kept value.
    const QString typedCode = endcode->text();
    if (!isUsableEndCode(toCp1252(typedCode).bytes)) {
        usable = false;
        endcode->setText(fromCp1252(stored_.Endcode));
        refuse(fieldName(pend->title()), typedCode,
               german_ ? QStringLiteral("ein Byte von &00 bis &FF: & und ein oder zwei "
                                        "Hexadezimalziffern in Gro\u00DFbuchstaben wie &1A, "
                                        "oder eine Zahl von 0 bis 99, deren Ziffern hexadezimal "
                                        "gelesen werden")
                       : QStringLiteral("a byte from &00 to &FF: & and one or two upper-case "
                                        "hexadecimal digits such as &1A, or a number from 0 to "
                                        "99 whose digits are read as hexadecimal"),
               endcode->text());
    }
    const QString typedRate = eigbaud->text();
    // Text left in the free field does not matter while a fixed rate is checked. This test also
    // runs after a refused end code, so one press of OK can bring two messages. A device name is
    // not tested here, as chosenDevice falls back by itself.
    if (bauds_->checkedId() == kFreeBaud && !baudRateValue(toCp1252(typedRate).bytes)) {
        usable = false;
        // Clearing the free field chooses its button: the field first, then
        // the button of the kept rate.
        eigbaud->clear();
        showBaudrate(stored_.Baudrate);
        const QString lowest = QString::number(kLowestBaudRate);
        const QString highest = QString::number(kHighestBaudRate);
        refuse(fieldName(Baudrate->title()), typedRate,
               german_ ? QStringLiteral("eine ganze Zahl von %1 bis %2 (die Pocketcomputer "
                                        "verwenden 300 bis 9600)")
                             .arg(lowest, highest)
                       : QStringLiteral("a whole number from %1 to %2 (the pocket computers use "
                                        "300 to 9600)")
                             .arg(lowest, highest),
               fromCp1252(stored_.Baudrate));
    }
    // False even though the fields now hold the stored values again: the user is to see them
    // before confirming.
    return usable;
}

bool Tparams::store() {
    if (!refuseUnusableValues()) {
        return false;
    }
    // From here on the applied values are the ones a later refusal puts back, not those the dialog
    // was opened with.
    stored_ = settingsFromControls(stored_);
    emit applied(stored_);
    return true;
}

void Tparams::applyLanguage(const LanguageTexts& texts, bool german) {
    if (!texts.complete()) {
        return;
    }
    // refuse words its sentence in this language and takes the field names from the group titles
    // set below, so both should come from the same language.
    german_ = german;
    const auto text = [&texts](std::size_t line) { return fromCp1252(texts.line(line)); };
    setWindowTitle(text(97));
    GroupBox1->setTitle(text(98));
    GroupBox1->setToolTip(text(99));
    Baudrate->setTitle(text(100));
    Baudrate->setToolTip(text(101));
    dbits->setTitle(text(102));
    dbits->setToolTip(text(103));
    GroupBox2->setTitle(text(104));
    GroupBox2->setToolTip(text(105));
    zend->setTitle(text(106));
    zend->setToolTip(text(107));
    ign->setText(text(108));
    pend->setTitle(text(109));
    pend->setToolTip(text(110));
    Add->setText(text(111));
    Add->setToolTip(text(112));
    ctssig->setText(text(113));
    ctssig->setToolTip(text(114));
    ok_->setText(text(115));
    cancel_->setText(text(116));
    ubernehmen_->setText(text(117));
    // setCaption rather than setTitle, because the check box has to get the text as well.
    pargrp->setCaption(text(160));
    peven->setText(text(161));
    podd->setText(text(162));
    pargrp->setToolTip(text(163));
    // The device chooser came later than the numbered texts: a language file
    // without its two lines keeps the built-in ones.
    constexpr std::size_t kDeviceLine = 237;
    constexpr std::size_t kDeviceHintLine = 238;
    const QString caption = text(kDeviceLine);
    const QString hint = text(kDeviceHintLine);
    deviceLabel_->setText(caption.isEmpty() ? kDeviceCaption : caption);
    deviceLabel_->setToolTip(hint.isEmpty() ? kDeviceHint : hint);
    // Taken from the label so that both show the same hint, whichever source it came from.
    device->setToolTip(deviceLabel_->toolTip());
}

void Tparams::showEvent(QShowEvent* event) {
    // Centred on the desktop, whichever window asked for it.
    centreOver(*this, nullptr);
    QDialog::showEvent(event);
}

} // namespace kx
