#pragma once

#include <QStringList>
#include <QWidget>

class QPlainTextEdit;

namespace kx {

class TStatusBar;

// The shared code window: `Dism` holds the code list of the last assembly,
// the line buffer of the file outputs, and later the disassembler's results.
class TDisassembler : public QWidget {
    Q_OBJECT

public:
    explicit TDisassembler(QWidget* parent = nullptr);

    QPlainTextEdit* Dism;
    TStatusBar* DSB;

    void setLines(const QStringList& lines);
    QStringList lines() const;
    // Panel 0: caret line (from 1) " : " column (from 0).
    void updateCaretPanel();

    // The widest line the window is made to show whole: address, opcode,
    // the longest mnemonic of either list and a 16-bit operand.
    static QString widestLine();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool placed_ = false;
};

} // namespace kx
