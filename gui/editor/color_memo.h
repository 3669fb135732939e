#pragma once

// The source editor: a plain-text editor that draws the colour runs of its
// visible lines over the text Qt has painted. The text stays plain; the runs
// come from the core colour pass (editor/color_pass.h), which counts each
// line break as CR LF — positions cross over only through MemoPositions.

#include "editor/color_pass.h"
#include "editor/color_rules.h"

#include <QAbstractTextDocumentLayout>
#include <QColor>
#include <QCursor>
#include <QFont>
#include <QPlainTextEdit>
#include <QRectF>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QPainter;
class QTextBlock;

namespace kx {

class TColorMemo : public QPlainTextEdit {
    Q_OBJECT

public:
    // What a keyword hook gets: the keyword's text and the rectangle of its
    // characters as Qt laid them out (already cleared to the background),
    // the baseline, the run's colour, the editor's text colour and font.
    struct KeyDraw {
        QString text;
        QRectF rect;
        qreal baseline = 0;
        QColor color;
        QColor fontColor;
        QFont font;
    };
    // Draws one keyword run. Without a hook keywords are drawn like any
    // other run, in their colour and the editor's font.
    using DrawKeyHandler = std::function<void(QPainter&, const KeyDraw&)>;

    // The lines of the last colour pass: the lines whose runs were painted
    // (first and last, -1 when none) and how many of them lay in view.
    struct LineRange {
        int first = -1;
        int last = -1;
        bool operator==(const LineRange&) const = default;
    };

    explicit TColorMemo(QWidget* parent = nullptr);
    ~TColorMemo() override;

    // The rule collection. After changing a rule (Enabled, lists) call
    // paintColors(false) so the visible lines show the change.
    TDrawRules& rules() { return rules_; }
    const TDrawRules& rules() const { return rules_; }
    void setColorRules(const TDrawRules& rules);

    // Hot spots: text between two marker characters, drawn underlined and
    // reported by hotSpotClicked().
    const THotSpot& hotSpot() const { return hotSpot_; }
    void setHotSpot(const THotSpot& hotSpot);

    // Adds the caret-line item to every pass and repaints all visible lines
    // on every text change.
    bool redrawAlways() const { return redrawAlways_; }
    void setRedrawAlways(bool on);

    // dtEventDraw rules: the handler and how many ranges it may return.
    int colorLimMax() const { return events_.ColorLimMax; }
    void setColorLimMax(int count);
    void setOnDraw(TDrawEvent handler);

    // The keyword hook; drawKeywordBold() by default. nullptr draws keywords
    // as plain runs.
    void setOnDrawKey(DrawKeyHandler handler);
    const DrawKeyHandler& onDrawKey() const { return onDrawKey_; }
    // Bold in the run's colour, squeezed into the regular width so the caret
    // and the following text stay where Qt put them.
    static void drawKeywordBold(QPainter& painter, const KeyDraw& key);

    // Line of the caret (of the selection start), its column, and the
    // topmost visible line.
    int caretLine() const;
    int caretColumn() const;
    int firstVisibleLine() const;

    // Asks for a colour repaint: of the caret's line only, or of all visible
    // lines. The colours are drawn in the paint that follows.
    virtual void paintColors(bool currentLineOnly);

    // For tests and measurements: colour passes run so far, and the lines
    // whose colours the last pass painted.
    int colourPassCount() const { return passCount_; }
    LineRange lastPaintedLines() const { return lastPainted_; }

signals:
    void hotSpotClicked(const QString& text); // the text between the markers
    void vScrolled();
    void hScrolled();

protected:
    void paintEvent(QPaintEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    struct ShownBlock;
    struct Piece;

    void onTextChanged();
    void paintRuns(const QRegion& region);
    void paintBlock(QPainter& painter, const QAbstractTextDocumentLayout::PaintContext& context,
                    const ShownBlock& shown, const std::vector<Piece>& pieces,
                    const QRegion& region);
    std::int32_t textEnd() const;
    void updateHotSpotPointer(const QPoint& position);
    std::optional<std::string> hotSpotTextAt(const QPoint& position) const;
    void restorePointer();

    TDrawRules rules_;
    THotSpot hotSpot_;
    bool redrawAlways_ = false;
    EventDrawSource events_;
    DrawKeyHandler onDrawKey_;

    // Text change bookkeeping: a change that adds one character and no line
    // repaints the caret line only.
    int storedLines_ = 0;
    std::int32_t storedTextEnd_ = 0;

    // Reused from pass to pass: the window's lines in Windows-1252 and
    // where each starts.
    std::vector<std::string> lineBytes_;
    std::vector<std::string_view> lineViews_;
    std::vector<std::int32_t> lineStarts_;

    bool overHotSpot_ = false;
    bool pointerSaved_ = false;
    QCursor savedPointer_;

    int passCount_ = 0;
    LineRange lastPainted_;
};

} // namespace kx
