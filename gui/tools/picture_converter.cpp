/*
 * Shows a picture at its real size, inverts single pixels on a click and lists the picture as band
 * bytes in hexadecimal or decimal text. The window's `picture_` is the one shared state: the
 * drawing area paints it through a pointer, loading replaces it and a click edits it. Whatever
 * changes it must then call update() on the area and convert(), or the screen and the text fall
 * behind. Saving writes the same picture in the kind remembered from loading.
 */
#include "tools/picture_converter.h"

#include "tools/picture_bands.h"
#include "tools/png_read.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImageReader>
#include <QImageWriter>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSaveFile>
#include <QStringList>
#include <QVBoxLayout>
#include <algorithm>

namespace kx {

namespace {

// Both carry a full alpha byte, and pixel() returns alpha too, so a half-transparent black,
// 0x80000000, equals neither.
constexpr QRgb kBlack = 0xFF000000u;
constexpr QRgb kWhite = 0xFFFFFFFFu;

QImage whitePicture() {
    QImage image(kBandColumns, kBandCount * kBandRows, QImage::Format_RGB32);
    // A new QImage holds uninitialised pixels, so it must be filled before use.
    image.fill(kWhite);
    return image;
}

} // namespace

PictureArea::PictureArea(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Image1"));
    // One widget pixel is one picture pixel, so a click position serves directly as a picture
    // coordinate.
    setFixedSize(kBandColumns, kBandCount * kBandRows);
    // With tracking on, move events arrive without a pressed button, so `last_` follows the
    // pointer all the time.
    setMouseTracking(true);
}

void PictureArea::paintEvent(QPaintEvent* event) {
    (void)event;
    QPainter painter(this);
    // White shows around a picture smaller than the area and through transparent pixels; a larger
    // picture is cut off at the widget's edge.
    painter.fillRect(rect(), Qt::white);
    if (image_ != nullptr) {
        painter.drawImage(QPoint(0, 0), *image_);
    }
}

void PictureArea::mouseMoveEvent(QMouseEvent* event) {
    last_ = event->position().toPoint();
}

// Acts on whichever mouse button is pressed. toPoint() rounds, so a fractional position at the
// right or bottom edge can land one past the last pixel; invertPixel drops such a point.
void PictureArea::mousePressEvent(QMouseEvent* event) {
    last_ = event->position().toPoint();
    emit clicked(last_);
}

TFormpp::TFormpp(Prompter& prompter, bool german, QWidget* parent)
    : QWidget(parent, Qt::Window), prompter_(prompter), german_(german), picture_(whitePicture()) {
    setObjectName(QStringLiteral("Formpp"));
    setWindowTitle(say(QStringLiteral("Mosaikel Bildkonverter"),
                       QStringLiteral("Mosaikel picture converter")));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Display 1:1"), this));
    auto* frame = new QWidget(this);
    // A plain child QWidget does not paint its palette's background unless this is on.
    frame->setAutoFillBackground(true);
    QPalette white = frame->palette();
    white.setColor(QPalette::Window, Qt::white);
    frame->setPalette(white);
    auto* frameLayout = new QHBoxLayout(frame);
    frameLayout->setContentsMargins(4, 4, 4, 4);
    area_ = new PictureArea(frame);
    // The area keeps the address of the member, so a later assignment to `picture_` needs only an
    // update(), not another setImage().
    area_->setImage(&picture_);
    frameLayout->addWidget(area_);
    frameLayout->addStretch();
    layout->addWidget(frame);
    layout->addWidget(new QLabel(QStringLiteral("Click into the picture to invert pixels."), this));

    auto* controls = new QHBoxLayout;
    load_ = new QPushButton(QStringLiteral("&Load Picture"), this);
    load_->setObjectName(QStringLiteral("LoadPicture"));
    save_ = new QPushButton(QStringLiteral("&Save Picture"), this);
    save_->setObjectName(QStringLiteral("SavePicture"));
    hex_ = new QRadioButton(QStringLiteral("Hex"), this);
    hex_->setObjectName(QStringLiteral("Hex"));
    hex_->setChecked(true);
    decimal_ = new QRadioButton(QStringLiteral("Decimal"), this);
    decimal_->setObjectName(QStringLiteral("Decimal"));
    for (QWidget* w : std::initializer_list<QWidget*>{load_, save_, hex_, decimal_}) {
        controls->addWidget(w);
    }
    controls->addStretch();
    layout->addLayout(controls);

    text_ = new QPlainTextEdit(this);
    text_->setObjectName(QStringLiteral("Memo1"));
    text_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    text_->setLineWrapMode(QPlainTextEdit::NoWrap);
    text_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    text_->setFixedHeight(text_->fontMetrics().lineSpacing() * 6 + 24);
    layout->addWidget(text_);
    // Must follow the last addWidget, as the height comes from the finished layout.
    setFixedSize(640, sizeHint().height());

    connect(area_, &PictureArea::clicked, this, [this](QPoint at) { invertPixel(at); });
    // clicked fires for the pressed button only; toggled would come from both radio buttons and
    // convert twice for one switch.
    connect(hex_, &QRadioButton::clicked, this, [this] { convert(); });
    connect(decimal_, &QRadioButton::clicked, this, [this] { convert(); });
    connect(load_, &QPushButton::clicked, this, [this] {
        // No name, as after a cancelled dialog, leaves everything as it is.
        if (const auto name = prompter_.openFile(
                {say(QStringLiteral("Bild laden"), QStringLiteral("Load Picture")), {}, {},
                 pictureFilter(QImageReader::supportedImageFormats()), {}})) {
            loadPicture(*name);
        }
    });
    connect(save_, &QPushButton::clicked, this, [this] {
        if (const auto name = prompter_.saveFile(
                {say(QStringLiteral("Bild speichern"), QStringLiteral("Save Picture")), {}, {},
                 pictureFilter(QImageWriter::supportedImageFormats()), {}})) {
            savePicture(*name);
        }
    });
    // Lists the blank picture at once; it needs `text_` and `decimal_` to exist already.
    convert();
}

void TFormpp::convert() {
    // Only opaque black counts as set, whatever the picture's pixel format.
    BwPicture bw;
    bw.width = picture_.width();
    bw.height = picture_.height();
    // The bit map has the picture's full size but starts unset, and only the part that fits the
    // display is copied. Pixels to the right of or below it stay unset, whatever their colour.
    bw.set.assign(static_cast<std::size_t>(bw.width) * static_cast<std::size_t>(bw.height), false);
    const int width = std::min(bw.width, kBandColumns);
    const int height = std::min(bw.height, kBandCount * kBandRows);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // The index uses the picture's own width, not the clipped one: in a picture 200 wide,
            // pixel (3, 2) is entry 2 * 200 + 3 = 403. A very dark grey such as 0xFF010101 counts
            // as unset.
            bw.set[static_cast<std::size_t>(y * bw.width + x)] = picture_.pixel(x, y) == kBlack;
        }
    }
    QStringList lines;
    for (const std::string& line : bandLines(bandBytes(bw), decimal_->isChecked())) {
        lines << QString::fromLatin1(line.data(), static_cast<qsizetype>(line.size()));
    }
    // Replaces the whole text, including anything the user typed into the box.
    text_->setPlainText(lines.join(QLatin1Char('\n')));
}

// Only exact opaque white turns black; every other colour turns white. A red pixel is white after
// the first click and black after the second, so its red is gone.
void TFormpp::invertPixel(QPoint at) {
    // The area can be larger than a loaded picture, so a click may fall beside it.
    if (!picture_.rect().contains(at)) {
        return;
    }
    picture_.setPixel(at, picture_.pixel(at) == kWhite ? kBlack : kWhite);
    area_->update();
    convert();
}

// The dialogs list every file, as the picture's kind comes from its name;
// the pictures the platform reads (or writes) come first for convenience.
QString TFormpp::pictureFilter(const QList<QByteArray>& formats) const {
    QStringList patterns;
    for (const QByteArray& format : formats) {
        patterns << QStringLiteral("*.") + QString::fromLatin1(format).toLower();
    }
    // Lower-casing can make two format names equal.
    patterns.removeDuplicates();
    // With the formats png and bmp the English result is "Pictures (*.png *.bmp)|*.png;*.bmp|All
    // files (*.*)|*.*".
    return say(QStringLiteral("Bilder"), QStringLiteral("Pictures")) + QStringLiteral(" (") +
           patterns.join(QLatin1Char(' ')) + QStringLiteral(")|") +
           patterns.join(QLatin1Char(';')) + QLatin1Char('|') +
           say(QStringLiteral("Alle Dateien"), QStringLiteral("All files")) +
           QStringLiteral(" (*.*)|*.*");
}

QString TFormpp::say(const QString& german, const QString& english) const {
    return german_ ? german : english;
}

void TFormpp::complain(const QString& text) {
    prompter_.message(text, windowTitle(), Prompter::Icon::Error, Prompter::Buttons::Ok);
}

// Each refusal returns before `picture_` and `kind_` are assigned, so a failed load keeps the
// current picture and its edits.
bool TFormpp::loadPicture(const QString& name) {
    QImageReader reader(name);
    // Asked before read(), while the reader still stands at the start of the image; afterwards it
    // may no longer name a format.
    const QByteArray kind = reader.format();
    // Checked before any decoding, and for every kind of picture. A missing file has size 0,
    // passes here and is reported by the failed read.
    if (QFileInfo(name).size() > static_cast<qint64>(kMaxPngFileBytes)) {
        complain(say(QStringLiteral("Das Bild %1 ist zu groß."),
                     QStringLiteral("The picture %1 is too large."))
                     .arg(name));
        return false;
    }
    QImage image = reader.read();
    if (image.isNull()) {
        complain(say(QStringLiteral("Das Bild %1 lässt sich nicht lesen: %2"),
                     QStringLiteral("The picture %1 cannot be read: %2"))
                     .arg(name, reader.errorString()));
        return false;
    }
    // Pixels are edited and the picture is saved in its own kind: a kind
    // this program can read but not write back cannot be edited here.
    if (!QImageWriter::supportedImageFormats().contains(kind)) {
        complain(
            say(QStringLiteral("Das Bild %1 (%2) lässt sich nicht Pixel für Pixel bearbeiten und "
                               "speichern."),
                QStringLiteral("The picture %1 (%2) cannot be edited and saved pixel by pixel."))
                .arg(name, QString::fromLatin1(kind)));
        return false;
    }
    // Indexed pictures get a colour table of their own on the first edit:
    // working in 32 bits keeps every colour a pixel click can give.
    picture_ = image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32
                                                             : QImage::Format_RGB32);
    // Changes only together with the picture, so the two always match when saving.
    kind_ = kind;
    area_->update();
    convert();
    return true;
}

// QSaveFile collects the data apart from the target and replaces it only on commit(), so a failed
// write leaves an existing file intact. The format is `kind_`; the extension in `name` plays no
// part.
bool TFormpp::savePicture(const QString& name) {
    QSaveFile file(name);
    if (!file.open(QIODevice::WriteOnly)) {
        complain(say(QStringLiteral("Die Datei %1 lässt sich nicht schreiben: %2"),
                     QStringLiteral("The file %1 cannot be written: %2"))
                     .arg(name, file.errorString()));
        return false;
    }
    QImageWriter writer(&file, kind_);
    // commit() runs only after a complete write. If it is the commit that fails, the writer still
    // reports UnknownError, so the message takes the file's error text instead.
    if (!writer.write(picture_) || !file.commit()) {
        complain(say(QStringLiteral("Die Datei %1 lässt sich nicht schreiben: %2"),
                     QStringLiteral("The file %1 cannot be written: %2"))
                     .arg(name, writer.error() != QImageWriter::UnknownError ? writer.errorString()
                                                                             : file.errorString()));
        return false;
    }
    return true;
}

// Ignoring the event keeps the window object, so the picture, its edits and the text are there
// when it is shown again.
void TFormpp::closeEvent(QCloseEvent* event) {
    hide();
    event->ignore();
}

} // namespace kx
