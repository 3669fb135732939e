#pragma once

#include <QStringList>
#include <QVector>
#include <QWidget>

class QPainter;

namespace kx {

// The main window's status bar: panels of settable widths whose borders the
// user can drag, drawn by the program. Panel 0 shows the caret, 1 hints and
// short status texts, 2 the transfer, 3 the model, 4 the modified mark.
// A panel may grow to fit its text, its set width being the least it shows:
// panel 0 does, as the caret position must never be cut ("123456 : 80").
// A program-drawn panel shows the progress bar instead of its text.
class TStatusBar : public QWidget {
    Q_OBJECT

public:
    explicit TStatusBar(const QVector<int>& widths, QWidget* parent = nullptr);

    int panelCount() const { return static_cast<int>(widths_.size()); }
    // The width set for a panel (by the program or by dragging).
    int panelWidth(int panel) const { return widths_.value(panel); }
    void setPanelWidth(int panel, int width);
    // The width the panel takes in the bar: its set width, or more where it
    // grows to fit a longer text.
    int shownPanelWidth(int panel) const;
    void setPanelFitsText(int panel, bool fits);
    QString panelText(int panel) const { return texts_.value(panel); }
    void setPanelText(int panel, const QString& text);

    // Program-drawn: the panel shows the progress bar, not its text.
    bool panelDrawn(int panel) const { return drawn_.value(panel); }
    void setPanelDrawn(int panel, bool drawn);
    // The percentage the program-drawn panels show; 0 draws an empty panel.
    int progress() const { return progress_; }
    void setProgress(int percent);

    // The panel whose border the pointer grabbed, or -1.
    int grabbedPanel() const { return grabbed_; }

    QSize sizeHint() const override;

signals:
    // A right click strictly inside a panel (not on a border).
    void panelRightClicked(int panel, QPoint globalPosition);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void trackBorders(int x);
    int leftEdge(int panel) const;
    void drawProgress(QPainter& painter, const QRect& panel) const;

    QVector<int> widths_;
    QVector<bool> fitsText_;
    QVector<bool> drawn_;
    QStringList texts_;
    int grabbed_ = -1;
    int progress_ = 0;
};

} // namespace kx
