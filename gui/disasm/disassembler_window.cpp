#include "disasm/disassembler_window.h"

#include "app/status_bar.h"
#include "app/window_placement.h"

#include <QEvent>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPlainTextEdit>
#include <QStyle>
#include <QTextBlock>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace kx {
namespace {

// How far a line reaches when every TAB moves on to the next tab stop.
qreal tabbedWidth(const QString& line, const QFontMetricsF& metrics, qreal tabStop) {
    qreal x = 0;
    const QStringList columns = line.split(QLatin1Char('\t'));
    for (qsizetype i = 0; i < columns.size(); ++i) {
        if (i > 0) {
            x = (std::floor(x / tabStop) + 1) * tabStop;
        }
        x += metrics.horizontalAdvance(columns[i]);
    }
    return x;
}

} // namespace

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
    // Columns at every eighth character, as a terminal sets them, whatever
    // the font's size: the wide default stops would push the operand out.
    Dism->setTabStopDistance(8 * QFontMetricsF(font).horizontalAdvance(QLatin1Char('0')));
    DSB = new TStatusBar({70, 50}, this);
    DSB->setObjectName(QStringLiteral("DSB"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Dism);
    layout->addWidget(DSB);
    // Wide enough for every column of the widest line, with the document's
    // margins, the frame and the scroll bar beside the text.
    const qreal text = tabbedWidth(widestLine(), QFontMetricsF(font), Dism->tabStopDistance());
    const int chrome = 2 * static_cast<int>(Dism->document()->documentMargin()) +
                       2 * Dism->frameWidth() +
                       style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, Dism) + 4;
    resize(std::max(260, static_cast<int>(std::ceil(text)) + chrome), 420);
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

QString TDisassembler::widestLine() {
    // "MVL [r3\u00b1m],(n)" is the longest mnemonic of the PC-E500's list.
    return QStringLiteral("65535\t255\tMVL [r3\u00b1m],(n)\t65535");
}

void TDisassembler::showEvent(QShowEvent* event) {
    if (!placed_) {
        // The first time over the main window; afterwards where the user left it.
        placed_ = true;
        centreOver(*this, parentWidget());
    }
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
