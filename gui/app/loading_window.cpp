/*
 * Shows start-up progress in a small frameless window and keeps that window out of the way of
 * questions. Each step() moves the bar, may change the label and refit the window, logs what is
 * shown and then lets a visible window repaint. The prompter forwards its calls to another
 * prompter, wrapping those that open a dialog in hidden(), which takes the progress window down
 * until the answer is in.
 */
#include "app/loading_window.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

namespace kx {
namespace {

constexpr QSize kDesignSize(320, 110);

} // namespace

Tloading::Tloading(QWidget* parent)
    : QDialog(parent, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::SplashScreen) {
    // The style sheet below selects by this name; without a match the window loses its white
    // ground and border.
    setObjectName(QStringLiteral("Tloading"));
    setStyleSheet(
        QStringLiteral("QDialog#Tloading { background: white; border: 1px solid #777; }"));
    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(QStringLiteral("Loading Kestrelix..."), this);
    QFont bigger = title->font();
    bigger.setPointSize(bigger.pointSize() + 4);
    bigger.setBold(true);
    title->setFont(bigger);
    procs_ = new QLabel(this);
    procs_->setObjectName(QStringLiteral("procs"));
    lb_ = new QProgressBar(this);
    lb_->setObjectName(QStringLiteral("lb"));
    lb_->setRange(0, 100);
    lb_->setTextVisible(false);
    layout->addWidget(title);
    layout->addWidget(procs_);
    layout->addWidget(lb_);
    setFixedSize(kDesignSize);
    fitContents();
}

// Measures from the design size, not the current one, so a shorter label lets the window shrink
// again. A hint of 400 x 90 gives 400 x 110. A visible window is moved to keep its centre.
void Tloading::fitContents() {
    const QSize wanted = kDesignSize.expandedTo(layout()->totalSizeHint());
    if (wanted != size()) {
        const QPoint centre = geometry().center();
        setFixedSize(wanted);
        if (isVisible()) {
            move(centre - rect().center());
        }
    }
}

void Tloading::step(int value, const QString& label) {
    lb_->setValue(value);
    // A null label keeps the previous text, while an empty but non-null one clears it.
    if (!label.isNull()) {
        procs_->setText(label);
        fitContents();
    }
    history_.append({value, procs_->text()});
    // User input stays queued here, so no click or key is handled in the middle of start-up.
    if (isVisible()) {
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
}

// The deduced return type requires this definition to stand before the methods that call it. A
// window that was already hidden stays hidden afterwards.
template <typename Ask> auto LoadingPrompter::hidden(Ask ask) {
    const bool shown = loading_.isVisible();
    if (shown) {
        loading_.hide();
    }
    auto answer = ask();
    if (shown) {
        loading_.show();
    }
    return answer;
}

Prompter::Answer LoadingPrompter::message(const QString& text, const QString& caption, Icon icon,
                                          Buttons buttons) {
    return hidden([&] { return inner_.message(text, caption, icon, buttons); });
}

std::optional<QString> LoadingPrompter::openFile(const FileRequest& request) {
    return hidden([&] { return inner_.openFile(request); });
}

std::optional<QString> LoadingPrompter::saveFile(const FileRequest& request) {
    return hidden([&] { return inner_.saveFile(request); });
}

std::optional<QString> LoadingPrompter::inputText(const QString& caption, const QString& prompt,
                                                  const QString& initial) {
    return hidden([&] { return inner_.inputText(caption, prompt, initial); });
}

int LoadingPrompter::execDialog(QDialog& dialog) {
    return hidden([&] { return inner_.execDialog(dialog); });
}

std::optional<QFont> LoadingPrompter::chooseFont(const QFont& current) {
    return hidden([&] { return inner_.chooseFont(current); });
}

bool LoadingPrompter::openUrl(const QUrl& url) {
    return inner_.openUrl(url);
}

} // namespace kx
