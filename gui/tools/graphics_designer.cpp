/*
 * Lets the user draw on a grid of cells and keeps a textual form of the same bytes beside it. The
 * grid holds the bytes that count: a mouse press, the check box, the invert button and a loaded
 * file change them first, and readout then rewrites the text. In the other direction a key
 * released in the text field runs interpret, which changes the grid but leaves the text alone, so
 * typing is not disturbed. Saving takes the grid's bytes, not the text.
 */
#include "tools/graphics_designer.h"

#include "app/language_file.h"
#include "app/text_bridge.h"
#include "text/file_io.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>

namespace kx {

namespace {

// Lines of the language file, in the order of the window's controls.
constexpr std::size_t kCaptionLine = 206;

// Overwrites the caption only when the language line has text; otherwise the default from
// GraphicDesignerTexts stays.
void take(QString& caption, const LanguageTexts& texts, std::size_t line) {
    const std::string& text = texts.line(line);
    if (!text.empty()) {
        caption = fromCp1252(text);
    }
}

} // namespace

GraphicDesignerTexts graphicDesignerTexts(const LanguageTexts& texts, bool german) {
    GraphicDesignerTexts result;
    take(result.caption, texts, kCaptionLine);
    take(result.group, texts, kCaptionLine + 1);
    take(result.hex, texts, kCaptionLine + 2);
    take(result.decimal, texts, kCaptionLine + 3);
    take(result.allOnOff, texts, kCaptionLine + 4);
    take(result.invert, texts, kCaptionLine + 5);
    take(result.load, texts, kCaptionLine + 6);
    take(result.save, texts, kCaptionLine + 7);
    result.german = german;
    return result;
}

GraphicGrid::GraphicGrid(QWidget* parent) : QWidget(parent) {
    // The last cell needs its full width and the others only their pitch: 8 * 63 + 9 = 513 pixels
    // across and 8 * 7 + 9 = 65 down.
    setFixedSize(kPitch * (kGraphicColumns - 1) + kCell, kPitch * (kGraphicRows - 1) + kCell);
    setObjectName(QStringLiteral("Grid"));
}

// Repaints but emits no cellToggled, so the text field does not follow by itself. interpret relies
// on that; other callers run readout afterwards.
void GraphicGrid::setBytes(const GraphicBytes& bytes) {
    bytes_ = bytes;
    update();
}

// A byte is one column and bit 0 is its top row: 0x81 blackens rows 0 and 7. Neither index is
// checked, so both must lie inside the grid.
bool GraphicGrid::black(int column, int row) const {
    return ((bytes_[static_cast<std::size_t>(column)] >> row) & 1) != 0;
}

// Cell 0 covers x = 0 to 8 and cell 1 starts at x = 8, which makes that pixel column their common
// border.
QRect GraphicGrid::cellRect(int column, int row) {
    return {column * kPitch, row * kPitch, kCell, kCell};
}

void GraphicGrid::paintEvent(QPaintEvent* event) {
    (void)event;
    QPainter painter(this);
    painter.setPen(Qt::black);
    for (int column = 0; column < kGraphicColumns; ++column) {
        for (int row = 0; row < kGraphicRows; ++row) {
            const QRect cell = cellRect(column, row);
            painter.setBrush(black(column, row) ? Qt::black : Qt::white);
            // A one-pixel pen draws an outline one pixel wider and higher than the rectangle it is
            // given, so 8 x 8 is passed to fill the 9 x 9 cell.
            painter.drawRect(cell.adjusted(0, 0, -1, -1));
        }
    }
}

// Toggles the cell under the pointer, whichever mouse button was pressed.
void GraphicGrid::mousePressEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    // A press on the line two cells share goes to the later one, which is
    // drawn over the earlier.
    const int column = std::clamp(at.x() / kPitch, 0, kGraphicColumns - 1);
    // The clamp catches the outermost border: y = 64 gives 64 / 8 = 8, one past the last row, and
    // becomes 7.
    const int row = std::clamp(at.y() / kPitch, 0, kGraphicRows - 1);
    // Exclusive or flips just this cell's bit and leaves the other seven rows of the column as
    // they are.
    bytes_[static_cast<std::size_t>(column)] ^= static_cast<std::uint8_t>(1u << row);
    update();
    // Emitted after the byte has changed, because the connected readout fetches the bytes at once.
    emit cellToggled(column, row);
}

// Builds the window with its captions, which stay fixed from then on; the file requests are kept
// and used again for each load and save.
TGrafikd::TGrafikd(Prompter& prompter, Prompter::FileRequest openRequest,
                   Prompter::FileRequest saveRequest, const GraphicDesignerTexts& texts,
                   QWidget* parent)
    : QWidget(parent, Qt::Window), prompter_(prompter), openRequest_(std::move(openRequest)),
      saveRequest_(std::move(saveRequest)), texts_(texts) {
    setObjectName(QStringLiteral("Grafikd"));
    setWindowTitle(withoutAmpersands(texts_.caption));
    auto* layout = new QVBoxLayout(this);

    group_ = new QGroupBox(texts_.group, this);
    group_->setObjectName(QStringLiteral("Grafik"));
    grid_ = new GraphicGrid(group_);
    // The group box has no layout, so its children are placed by hand; the offset leaves room for
    // the frame and its title.
    grid_->move(8, 24);
    const int gridRight = 8 + grid_->width();
    const int rowY = 24 + grid_->height() + 8;
    hex_ = new QRadioButton(texts_.hex, group_);
    hex_->setObjectName(QStringLiteral("Hex"));
    hex_->setChecked(true);
    decimal_ = new QRadioButton(texts_.decimal, group_);
    decimal_->setObjectName(QStringLiteral("Dezimal"));
    all_ = new QCheckBox(texts_.allOnOff, group_);
    all_->setObjectName(QStringLiteral("Alle"));
    invert_ = new QPushButton(texts_.invert, group_);
    invert_->setObjectName(QStringLiteral("Invertieren"));
    load_ = new QPushButton(texts_.load, group_);
    load_->setObjectName(QStringLiteral("Laden"));
    save_ = new QPushButton(texts_.save, group_);
    save_->setObjectName(QStringLiteral("Speichern"));
    save_->setDefault(true);
    int x = 8;
    // Sets the controls in a row below the grid, each as wide as its caption needs, so longer
    // translations push the following ones to the right.
    for (QWidget* control :
         std::initializer_list<QWidget*>{hex_, decimal_, all_, invert_, load_, save_}) {
        control->adjustSize();
        control->move(x, rowY);
        x += control->width() + 12;
    }
    // Without a layout the group cannot work out its own size, so the wider of grid and control
    // row decides.
    group_->setMinimumSize(std::max(gridRight + 8, x), rowY + save_->height() + 8);
    layout->addWidget(group_);

    outp_ = new QPlainTextEdit(this);
    outp_->setObjectName(QStringLiteral("Outp"));
    outp_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    outp_->setMaximumHeight(fontMetrics().height() * 4);
    // The filter lets this window see the key releases that go to the text field.
    outp_->installEventFilter(this);
    layout->addWidget(outp_);

    connect(grid_, &GraphicGrid::cellToggled, this, [this] { readout(); });
    // clicked reports a user's choice, not setChecked, so changing a button's state from code does
    // not rewrite the text.
    connect(hex_, &QRadioButton::clicked, this, [this] { readout(); });
    connect(decimal_, &QRadioButton::clicked, this, [this] { readout(); });
    connect(all_, &QCheckBox::clicked, this, [this](bool checked) { setAll(checked); });
    connect(invert_, &QPushButton::clicked, this, [this] { invertAll(); });
    connect(load_, &QPushButton::clicked, this, [this] { loadFile(); });
    connect(save_, &QPushButton::clicked, this, [this] { saveFile(); });
    // Fills the text field for the still empty grid, in hexadecimal since that button starts
    // checked.
    readout();
}

// Replaces whatever is in the field, including text that could not be read, and selects the result
// so it can be copied or typed over at once.
void TGrafikd::readout() {
    const std::string text = graphicText(grid_->bytes(), decimal_->isChecked());
    outp_->setPlainText(QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())));
    outp_->selectAll();
}

// Reads the text in the base chosen by the radio buttons. Text that does not parse, such as a
// half-typed number, leaves the last drawing standing.
void TGrafikd::interpret() {
    const std::optional<GraphicBytes> bytes =
        parseGraphicText(toCp1252(outp_->toPlainText()).bytes, decimal_->isChecked());
    if (bytes) {
        grid_->setBytes(*bytes);
    }
}

// Waits for the release because the field has handled the key press by then and its text includes
// the new character. The event is passed on, not swallowed.
bool TGrafikd::eventFilter(QObject* watched, QEvent* event) {
    if (watched == outp_ && event->type() == QEvent::KeyRelease) {
        interpret();
    }
    return QWidget::eventFilter(watched, event);
}

void TGrafikd::closeEvent(QCloseEvent* event) {
    // The window lives until the program ends; closing only hides it.
    hide();
    // Ignoring the event stops Qt from closing the window itself, so the drawing is still there
    // when it is shown again.
    event->ignore();
}

void TGrafikd::setAll(bool black) {
    GraphicBytes bytes{};
    bytes.fill(black ? 0xFF : 0x00);
    grid_->setBytes(bytes);
    readout();
}

void TGrafikd::invertAll() {
    GraphicBytes bytes = grid_->bytes();
    for (std::uint8_t& byte : bytes) {
        // ~ works on int, so the result is cut back to a byte: 0x0F becomes 0xF0.
        byte = static_cast<std::uint8_t>(~byte);
    }
    grid_->setBytes(bytes);
    readout();
}

QString TGrafikd::say(const QString& german, const QString& english) const {
    return texts_.german ? german : english;
}

// Has three ways to end early: a cancelled dialog silently, an unreadable file and an unparsable
// one with a message.
void TGrafikd::loadFile() {
    const std::optional<QString> name = prompter_.openFile(openRequest_);
    if (!name) {
        return;
    }
    std::string bytes;
    const FileResult read = readFileBytes(toPath(*name), bytes, kMaxGraphicFileBytes);
    if (!read.ok) {
        const QString why = read.tooLarge
                                ? say(QStringLiteral("die Datei ist zu groß für eine Grafikdatei"),
                                      QStringLiteral("the file is too large for a graphics file"))
                                : QString::fromStdString(read.error);
        // Both values go into one arg call, which fills them in a single pass; a "%2" inside the
        // file name is not replaced.
        prompter_.message(say(QStringLiteral("Die Datei %1 lässt sich nicht lesen: %2"),
                              QStringLiteral("The file %1 cannot be read: %2"))
                              .arg(*name, why),
                          withoutAmpersands(texts_.caption), Prompter::Icon::Error,
                          Prompter::Buttons::Ok);
        return;
    }
    // Nothing changes until the whole file has been read: a short or bad
    // file leaves the drawing and the text as they were.
    const GraphicFileResult file = parseGraphicFile(bytes);
    if (!file.ok) {
        prompter_.message(say(QStringLiteral("%1, Zeile %2: %3"), QStringLiteral("%1, line %2: %3"))
                              .arg(*name)
                              .arg(file.line)
                              .arg(fromCp1252(graphicFileReason(file, texts_.german))),
                          withoutAmpersands(texts_.caption), Prompter::Icon::Error,
                          Prompter::Buttons::Ok);
        return;
    }
    grid_->setBytes(file.bytes);
    readout();
}

void TGrafikd::saveFile() {
    const std::optional<QString> name = prompter_.saveFile(saveRequest_);
    if (!name) {
        return;
    }
    const QString shownBefore = outp_->toPlainText();
    readout();
    // The bytes come from the grid, so text that has not been understood does not reach the file.
    const FileResult written = writeFileAtomic(toPath(*name), graphicFileText(grid_->bytes()));
    // Puts back what the user had typed, whether or not the write succeeded, and before a message
    // can appear.
    outp_->setPlainText(shownBefore);
    if (!written.ok) {
        prompter_.message(say(QStringLiteral("Die Datei %1 lässt sich nicht schreiben: %2"),
                              QStringLiteral("The file %1 cannot be written: %2"))
                              .arg(*name, QString::fromStdString(written.error)),
                          withoutAmpersands(texts_.caption), Prompter::Icon::Error,
                          Prompter::Buttons::Ok);
    }
}

} // namespace kx
