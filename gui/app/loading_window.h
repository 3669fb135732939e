#pragma once

#include "app/prompter.h"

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
    // The window keeps its designed size unless a label needs more.
    void fitContents();

    QLabel* procs_;
    QProgressBar* lb_;
    QVector<std::pair<int, QString>> history_;
};

// The progress window stays on top of every other window, so a question
// asked while it shows would open beneath it, its buttons out of reach. This
// prompter asks through another one with the progress window hidden, and
// shows the progress window again afterwards.
class LoadingPrompter : public Prompter {
public:
    LoadingPrompter(Prompter& inner, Tloading& loading) : inner_(inner), loading_(loading) {}

    Answer message(const QString& text, const QString& caption, Icon icon,
                   Buttons buttons) override;
    std::optional<QString> openFile(const FileRequest& request) override;
    std::optional<QString> saveFile(const FileRequest& request) override;
    std::optional<QString> inputText(const QString& caption, const QString& prompt,
                                     const QString& initial) override;
    int execDialog(QDialog& dialog) override;
    std::optional<QFont> chooseFont(const QFont& current) override;
    bool openUrl(const QUrl& url) override;

private:
    template <typename Ask> auto hidden(Ask ask);

    Prompter& inner_;
    Tloading& loading_;
};

} // namespace kx
