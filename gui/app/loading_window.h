#pragma once

#include <QDialog>
#include <QString>
#include <QVector>

#include <utility>

class QLabel;
class QProgressBar;

namespace kx {

// The progress window of the start-up sequence.
class Tloading : public QDialog {
    Q_OBJECT

public:
    explicit Tloading(QWidget* parent = nullptr);

    // Sets the bar and, when given, the step label, then lets the window repaint.
    void step(int value, const QString& label = {});
    // Every (value, label) shown so far, for the start-up's own checks.
    const QVector<std::pair<int, QString>>& history() const { return history_; }

private:
    QLabel* procs_;
    QProgressBar* lb_;
    QVector<std::pair<int, QString>> history_;
};

} // namespace kx
