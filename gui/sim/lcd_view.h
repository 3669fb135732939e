#pragma once

#include "sim/lcd_image.h"

#include <QPoint>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <optional>

namespace kx {

// The pocket computer's 150 x 32 dot display as the simulated memory
// describes it, drawn in the colours of a real LCD: dark dots on a grey-green
// glass, the dots that are off faintly visible. A display that is switched off
// shows only the glass and a note saying so.
class TLcdView : public QWidget {
    Q_OBJECT

public:
    static constexpr int kDot = 3; // screen pixels per dot, with a one-pixel gap
    static constexpr int kMargin = 6;
    static constexpr int kSymbolRow = 14; // height of the status symbol row above the dots

    explicit TLcdView(QWidget* parent = nullptr);

    // The dots to draw and the byte of the status symbols (none when the model's is unknown).
    void showImage(const LcdImage& image, std::optional<std::uint8_t> symbols);
    // The display is switched off (port C bit 0 clear): `note` is drawn on the glass.
    void showOff(const QString& note);
    // Nothing to show yet.
    void clear();

    bool isOff() const { return off_; }
    // The centre of dot (x, y) in the widget, for looking at a grabbed image.
    static QPoint dotCentre(int x, int y);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    static QColor glassColour();
    static QColor darkDotColour();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<LcdImage> image_;
    std::optional<std::uint8_t> symbols_;
    bool off_ = false;
    QString offNote_;
};

} // namespace kx
