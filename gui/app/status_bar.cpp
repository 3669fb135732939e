#include "app/status_bar.h"

#include "transfer/progress_display.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyleOption>
#include <algorithm>

namespace kx {

TStatusBar::TStatusBar(const QVector<int>& widths, QWidget* parent)
    : QWidget(parent), widths_(widths) {
    setObjectName(QStringLiteral("SB"));
    for (int i = 0; i < widths_.size(); ++i) {
        texts_ << QString();
        fitsText_ << (i == 0);
        drawn_ << false;
    }
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Panels are a few characters wide: a compact font keeps "PC-1360" whole.
    QFont compact = font();
    compact.setPixelSize(11);
    setFont(compact);
}

void TStatusBar::setPanelWidth(int panel, int width) {
    if (panel >= 0 && panel < widths_.size() && widths_[panel] != width) {
        widths_[panel] = width;
        update();
    }
}

void TStatusBar::setPanelFitsText(int panel, bool fits) {
    if (panel >= 0 && panel < fitsText_.size() && fitsText_[panel] != fits) {
        fitsText_[panel] = fits;
        update();
    }
}

int TStatusBar::shownPanelWidth(int panel) const {
    if (panel < 0 || panel >= widths_.size()) {
        return 0;
    }
    // A program-drawn panel does not show its text, so the text claims no room.
    if (!fitsText_[panel] || drawn_[panel] || texts_[panel].isEmpty()) {
        return widths_[panel];
    }
    // The frame takes two pixels, the text five more beside it (paintEvent).
    return std::max(widths_[panel], fontMetrics().horizontalAdvance(texts_[panel]) + 8);
}

int TStatusBar::leftEdge(int panel) const {
    int left = 0;
    for (int i = 0; i < panel; ++i) {
        left += shownPanelWidth(i);
    }
    return left;
}

void TStatusBar::setPanelText(int panel, const QString& text) {
    if (panel >= 0 && panel < texts_.size() && texts_[panel] != text) {
        texts_[panel] = text;
        update();
    }
}

void TStatusBar::setPanelDrawn(int panel, bool drawn) {
    if (panel >= 0 && panel < drawn_.size() && drawn_[panel] != drawn) {
        drawn_[panel] = drawn;
        update();
    }
}

void TStatusBar::setProgress(int percent) {
    if (progress_ != percent) {
        progress_ = percent;
        update();
    }
}

QSize TStatusBar::sizeHint() const {
    return {400, fontMetrics().height() + 8};
}

void TStatusBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    int left = 0;
    for (int i = 0; i < widths_.size(); ++i) {
        // The last panel takes the rest of the bar.
        const int width = i + 1 == widths_.size() ? std::max(widths_[i], this->width() - left)
                                                  : shownPanelWidth(i);
        const QRect panel(left, 1, width - 2, height() - 2);
        painter.setPen(palette().color(QPalette::Mid));
        painter.drawRect(panel.adjusted(0, 0, -1, -1));
        if (drawn_[i]) {
            drawProgress(painter, panel);
        } else {
            painter.setPen(palette().color(QPalette::WindowText));
            painter.drawText(
                panel.adjusted(3, 0, -2, 0), Qt::AlignVCenter | Qt::AlignLeft,
                fontMetrics().elidedText(texts_[i], Qt::ElideRight, panel.width() - 5));
        }
        left += width;
    }
}

// The bar keeps clear of the panel's frame (one pixel more at the bottom).
// Done (100 and over) shows the whole bar in the menu colour, the face colour
// of buttons and menus, so a finished transfer no longer looks like a running one.
void TStatusBar::drawProgress(QPainter& painter, const QRect& panel) const {
    const QRect bar = panel.adjusted(1, 1, -1, -2);
    if (progress_ == 0 || bar.isEmpty()) {
        return;
    }
    const ProgressLook look = progressLook(bar.width(), progress_);
    const QColor menu = palette().color(QPalette::Button);
    const QColor fill = look.highlightFill ? palette().color(QPalette::Highlight) : menu;
    painter.fillRect(QRect(bar.left(), bar.top(), look.fillWidth, bar.height()), fill);
    painter.fillRect(
        QRect(bar.left() + look.fillWidth, bar.top(), bar.width() - look.fillWidth, bar.height()),
        menu);
    if (!look.label.empty()) {
        painter.setPen(palette().color(look.labelOnHighlight ? QPalette::HighlightedText
                                                             : QPalette::WindowText));
        painter.drawText(bar, Qt::AlignCenter, QString::fromStdString(look.label));
    }
}

// Shows the sizing cursor and grabs the panel when the pointer is within one
// pixel of a border; the first border from the left wins.
void TStatusBar::trackBorders(int x) {
    int edge = 0;
    for (int i = 0; i + 1 < widths_.size(); ++i) {
        edge += shownPanelWidth(i);
        if (x >= edge - 1 && x <= edge + 1) {
            setCursor(Qt::SizeHorCursor);
            grabbed_ = i;
            return;
        }
    }
    unsetCursor();
}

void TStatusBar::mouseMoveEvent(QMouseEvent* event) {
    if (widths_.size() < 2) {
        return;
    }
    const int x = qRound(event->position().x());
    if ((event->buttons() & Qt::LeftButton) && grabbed_ >= 0) {
        const int panelLeft = leftEdge(grabbed_);
        if (x - panelLeft > 0) {
            setPanelWidth(grabbed_, x - panelLeft);
        }
    } else {
        grabbed_ = -1;
    }
    trackBorders(x);
}

void TStatusBar::mousePressEvent(QMouseEvent* event) {
    event->accept();
}

void TStatusBar::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::RightButton) {
        return;
    }
    const int x = qRound(event->position().x());
    int left = 0;
    for (int i = 0; i < widths_.size(); ++i) {
        const int right = left + shownPanelWidth(i);
        if (left < x && x < right) {
            emit panelRightClicked(i, event->globalPosition().toPoint());
            return;
        }
        left = right;
    }
}

} // namespace kx
