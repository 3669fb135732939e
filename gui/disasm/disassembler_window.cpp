#include "disasm/disassembler_window.h"

#include "app/status_bar.h"

#include <QEvent>
#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QVBoxLayout>

namespace kx {

TDisassembler::TDisassembler(QWidget* parent) : QWidget(parent, Qt::Tool) {
    setObjectName(QStringLiteral("TDisassembler"));
    setWindowTitle(QStringLiteral("Disassembler"));
    Dism = new QPlainTextEdit(this);
    Dism->setObjectName(QStringLiteral("Dism"));
    Dism->setReadOnly(true);
    Dism->setLineWrapMode(QPlainTextEdit::NoWrap);
    Dism->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QFont font(QStringLiteral("Fixedsys"));
    if (!QFontInfo(font).fixedPitch()) {
        font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    }
    Dism->setFont(font);
    DSB = new TStatusBar({70, 50}, this);
    DSB->setObjectName(QStringLiteral("DSB"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Dism);
    layout->addWidget(DSB);
    resize(260, 420);
    Dism->viewport()->installEventFilter(this);
    Dism->installEventFilter(this);
}

void TDisassembler::setLines(const QStringList& lines) {
    Dism->setPlainText(lines.join(u'\n'));
}

QStringList TDisassembler::lines() const {
    QStringList lines;
    for (QTextBlock block = Dism->document()->begin(); block.isValid(); block = block.next()) {
        lines << block.text();
    }
    // An empty text has no lines, as a file of no lines would.
    if (lines.size() == 1 && lines.front().isEmpty()) {
        lines.clear();
    }
    return lines;
}

void TDisassembler::updateCaretPanel() {
    const QTextCursor cursor = Dism->textCursor();
    DSB->setPanelText(
        0, QStringLiteral("%1 : %2").arg(cursor.blockNumber() + 1).arg(cursor.positionInBlock()));
}

void TDisassembler::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    updateCaretPanel();
}

bool TDisassembler::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonRelease || event->type() == QEvent::KeyRelease) {
        updateCaretPanel();
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace kx
