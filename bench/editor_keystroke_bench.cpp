// One keystroke in the real source editor: a character typed at the end of a
// document of 1,000 or 100,000 lines, with the repaint it causes — Qt's own
// painting plus the colour pass — done before the clock stops. "natural"
// lets the editor repaint what the keystroke asked for (the caret line);
// "full" forces a repaint of the whole viewport, as scrolling or Enter do.
// The two sizes should cost about the same: nothing scales with the document.
// "colours:0" is the same editor without rules, Qt's painting alone.

#include "assembler/opcode_table.h"
#include "builtin_mnemonics.h"
#include "editor/color_memo.h"

#include <QApplication>
#include <QKeyEvent>
#include <QScrollBar>
#include <benchmark/benchmark.h>
#include <string>
#include <vector>

namespace {

// Assembler source with labels, mnemonics, directives, strings, tabs and the
// three comment markers; the last line has no line break after it.
QString generateSource(int lines, const std::vector<std::string>& mnemonics) {
    QString text;
    for (int i = 0; i < lines; ++i) {
        const QString m =
            QString::fromStdString(mnemonics[static_cast<std::size_t>(i) % mnemonics.size()]);
        const QString n = QString::number(i);
        switch (i % 6) {
        case 0:
            text += QStringLiteral("L%1:\t%2 5\t; load the counter %1").arg(n, m);
            break;
        case 1:
            text += QStringLiteral("\t%1 &%2\t# fetch the next byte").arg(m, n);
            break;
        case 2:
            text += QStringLiteral("\tDB \"TEXT%1\", 13, 10 ' text").arg(n);
            break;
        case 3:
            text += QStringLiteral("\tLIDP LB@L%1\t; pointer").arg(n);
            break;
        case 4:
            text += QStringLiteral("\tORG &4000\t\t; %1 in a comment").arg(m);
            break;
        default:
            text += QStringLiteral("\tJP L%1\t; jump ahead").arg(n);
            break;
        }
        if (i + 1 < lines) {
            text += u'\n';
        }
    }
    return text;
}

void sendKey(QWidget& widget, int key, const QString& text) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(&widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(&widget, &release);
}

void BM_TypeAtTheEnd(benchmark::State& state) {
    const int lines = static_cast<int>(state.range(0));
    const bool full = state.range(1) != 0;
    const bool colours = state.range(2) != 0;
    const auto mnemonics = kx::bench::builtInMnemonics();

    kx::TColorMemo memo;
    QFont font(QStringLiteral("DejaVu Sans Mono"));
    font.setPixelSize(15);
    memo.setFont(font);
    memo.setLineWrapMode(QPlainTextEdit::NoWrap);
    if (colours) {
        memo.setColorRules(kx::MainEditorRules(mnemonics, {}, kx::EditingMode::Assembler));
    }
    memo.resize(900, 1100); // about 60 visible lines
    memo.setPlainText(generateSource(lines, mnemonics));
    memo.show();
    memo.moveCursor(QTextCursor::End);
    QApplication::processEvents();

    int passes = 0;
    kx::TColorMemo::LineRange painted;
    for (auto _ : state) {
        const int before = memo.colourPassCount();
        sendKey(memo, Qt::Key_X, QStringLiteral("x"));
        if (full) {
            memo.viewport()->repaint();
        } else {
            QApplication::processEvents();
        }
        passes += memo.colourPassCount() - before;
        // Take the character back outside the clock, so every keystroke
        // types into the same line.
        state.PauseTiming();
        painted = memo.lastPaintedLines();
        sendKey(memo, Qt::Key_Backspace, {});
        QApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["passes_per_key"] =
        static_cast<double>(passes) / static_cast<double>(state.iterations());
    state.counters["lines_painted"] =
        painted.first < 0 ? 0.0 : static_cast<double>(painted.last - painted.first + 1);
}
BENCHMARK(BM_TypeAtTheEnd)
    ->ArgNames({"lines", "full", "colours"})
    ->Args({1000, 0, 1})
    ->Args({100000, 0, 1})
    ->Args({1000, 1, 1})
    ->Args({100000, 1, 1})
    // The plain editor without colours, for comparison.
    ->Args({1000, 0, 0})
    ->Args({100000, 0, 0})
    ->Args({1000, 1, 0})
    ->Args({100000, 1, 0})
    ->Unit(benchmark::kMicrosecond);

} // namespace
