/*
 * Paints the simulated display: a glass background, a grid of dots and a row of status symbols
 * above it. showImage(), showOff() and clear() each set the whole state and ask for a repaint, and
 * paintEvent() draws from that state alone. The off note takes precedence over an image, and with
 * neither only the framed glass appears.
 */
#include "sim/lcd_view.h"

#include <QPainter>
#include <array>

namespace kx {
namespace {

// The status symbols of the PC-1350 and PC-1360 by bit of their byte; bit 3
// has no known symbol.
struct Symbol {
    int bit;
    const char* text;
};
constexpr std::array<Symbol, 7> kSymbols = {{{0, "SHIFT"},
                                             {1, "DEF"},
                                             {2, "PRINT"},
                                             {4, "RUN"},
                                             {5, "PRO"},
                                             {6, "\u30ab\u30ca"},
                                             {7, "SML"}}};

QColor faintDotColour() {
    return QColor(0xa0, 0xad, 0x92);
}

} // namespace

TLcdView::TLcdView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Lcd"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QColor TLcdView::glassColour() {
    return QColor(0xa8, 0xb5, 0x9a);
}

QColor TLcdView::darkDotColour() {
    return QColor(0x22, 0x2a, 0x24);
}

QSize TLcdView::sizeHint() const {
    return {2 * kMargin + kLcdWidth * kDot, 2 * kMargin + kSymbolRow + kLcdHeight * kDot};
}

// Gives the middle of the painted square, which is one pixel smaller than the dot pitch, and must
// use the same offsets as paintEvent().
QPoint TLcdView::dotCentre(int x, int y) {
    return {kMargin + x * kDot + (kDot - 1) / 2, kMargin + kSymbolRow + y * kDot + (kDot - 1) / 2};
}

void TLcdView::showImage(const LcdImage& image, std::optional<std::uint8_t> symbols) {
    image_ = image;
    symbols_ = symbols;
    off_ = false;
    update();
}

// Drops the image and symbols too, so a later state cannot show old ones.
void TLcdView::showOff(const QString& note) {
    image_.reset();
    symbols_.reset();
    off_ = true;
    offNote_ = note;
    update();
}

void TLcdView::clear() {
    image_.reset();
    symbols_.reset();
    off_ = false;
    update();
}

void TLcdView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), glassColour());
    painter.setPen(QColor(0x6c, 0x76, 0x62));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    if (off_) {
        painter.setPen(darkDotColour());
        painter.drawText(rect(), Qt::AlignCenter, offNote_);
        return;
    }
    if (!image_) {
        return;
    }
    // Each dot is a square with a gap to its neighbours, as the glass shows them.
    const QColor dark = darkDotColour();
    const QColor faint = faintDotColour();
    for (int y = 0; y < kLcdHeight; ++y) {
        for (int x = 0; x < kLcdWidth; ++x) {
            // Painting kDot - 1 pixels leaves a line of glass between neighbouring dots.
            painter.fillRect(kMargin + x * kDot, kMargin + kSymbolRow + y * kDot, kDot - 1,
                             kDot - 1, image_->dark(x, y) ? dark : faint);
        }
    }
    if (!symbols_) {
        return;
    }
    QFont font = painter.font();
    font.setPixelSize(9);
    painter.setFont(font);
    int left = kMargin;
    for (const Symbol& symbol : kSymbols) {
        const QString text = QString::fromUtf8(symbol.text);
        const int width = painter.fontMetrics().horizontalAdvance(text);
        // The shift binds tighter than the mask. A byte of 11h has bits 0 and 4 set, so SHIFT and
        // RUN are dark and the other symbols faint.
        painter.setPen((*symbols_ >> symbol.bit & 1) != 0 ? dark : faint);
        painter.drawText(QRect(left, kMargin - 2, width + 2, kSymbolRow), Qt::AlignLeft, text);
        // Unlit symbols take up their width as well, so none moves when another switches on or
        // off.
        left += width + 12;
    }
}

} // namespace kx
