#pragma once

#include <QStringList>
#include <QVector>
#include <QWidget>

namespace kx {

// The main window's status bar: panels of settable widths whose borders the
// user can drag, drawn by the program. Panel 0 shows the caret, 1 hints and
// short status texts, 2 the transfer, 3 the model, 4 the modified mark.
class TStatusBar : public QWidget {
    Q_OBJECT

public:
    explicit TStatusBar(const QVector<int>& widths, QWidget* parent = nullptr);

    int panelCount() const { return static_cast<int>(widths_.size()); }
    int panelWidth(int panel) const { return widths_.value(panel); }
    void setPanelWidth(int panel, int width);
    QString panelText(int panel) const { return texts_.value(panel); }
    void setPanelText(int panel, const QString& text);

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

    QVector<int> widths_;
    QStringList texts_;
    int grabbed_ = -1;
};

} // namespace kx
