#include "editor/color_memo.h"
#include "editor/readable_ink.h"

// Painting: the colour runs of the visible lines drawn over the text Qt has
// painted, with Qt's own selections, the caret and bold keywords kept.

#include "editor/line_bytes.h"
#include "editor/memo_positions.h"

#include <QAbstractTextDocumentLayout>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <QTextBlock>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <span>

namespace kx {

namespace {

// Geometry is in fractions of a pixel; a line that ends this close to the
// bottom edge still counts as wholly visible.
constexpr qreal kEdgeTolerance = 0.01;

constexpr std::int32_t kLineBreak = 2; // CR LF

// How far Qt's repaint of one line reaches into the lines beside it.
constexpr int kSpillRows = 2;

TColor toTColor(const QColor& color) {
    return rgbToColor(static_cast<std::uint32_t>(color.rgb()) & 0xFFFFFFu);
}

std::uint32_t toRgb(const QColor& color) {
    return static_cast<std::uint32_t>(color.rgb()) & 0xFFFFFFu;
}

QColor fromRgb(std::uint32_t rgb) {
    return QColor::fromRgb(static_cast<QRgb>(0xFF000000u | rgb));
}

} // namespace

// A block from the first visible one down, with the offset Qt paints it at.
struct TColorMemo::ShownBlock {
    QTextBlock block;
    QPointF offset;
    QRectF rect; // in viewport coordinates
};

// The part of a run on one visual line: block positions [start, end).
struct TColorMemo::Piece {
    int start = 0;
    int end = 0;
    int line = 0; // of the block's layout
    QRectF rect;
    QColor color;
    RunKind kind = RunKind::Rule;
    bool key = false;
};

void TColorMemo::drawKeywordBold(QPainter& painter, const KeyDraw& key) {
    // A font chosen with a named style ("Book") picks its face by that name
    // and ignores the weight: ask for the bold face of the family instead,
    // slanted as the face in use is.
    QFont bold = key.font;
    bold.setStyle(QFontInfo(key.font).style());
    bold.setStyleName(QString());
    bold.setWeight(QFont::Bold);
    // A proportional bold face is wider than the regular one; tighten it so
    // the keyword keeps the place Qt laid out for it.
    const qreal width = QFontMetricsF(bold).horizontalAdvance(key.text);
    if (key.text.size() > 1 && width > key.rect.width() + 0.5) {
        bold.setLetterSpacing(QFont::AbsoluteSpacing,
                              -(width - key.rect.width()) / static_cast<qreal>(key.text.size()));
    }
    painter.setFont(bold);
    painter.setPen(key.color);
    painter.drawText(QPointF(key.rect.left(), key.baseline), key.text);
}

void TColorMemo::paintEvent(QPaintEvent* event) {
    QPlainTextEdit::paintEvent(event);
    // A disabled editor shows its text greyed, without colours.
    if (!isEnabled() || (rules_.Items.empty() && !hotSpot_.Active)) {
        return;
    }
    paintRuns(event->region());
}

void TColorMemo::paintRuns(const QRegion& region) {
    // The blocks from the first visible one whose first line lies wholly in
    // the viewport; the first that does not is the partly visible bottom
    // line, which ends the scanned range and is not coloured.
    const qreal bottom = viewport()->height() + kEdgeTolerance;
    std::vector<ShownBlock> shown;
    QPointF offset = contentOffset();
    QTextBlock block = firstVisibleBlock();
    for (; block.isValid() && offset.y() <= bottom; block = block.next()) {
        const QRectF rect = blockBoundingRect(block).translated(offset);
        const QTextLayout* layout = block.layout();
        if (block.isVisible() && layout->lineCount() > 0) {
            const QTextLine first = layout->lineAt(0);
            if (offset.y() + layout->position().y() + first.y() + first.height() > bottom) {
                break;
            }
        }
        shown.push_back({block, offset, rect});
        offset.ry() += rect.height();
    }
    // The line below the last whole one tells the pass where the range ends.
    const QTextBlock partial = block;
    if (shown.empty()) {
        return;
    }
    // Qt's repaint of one line spills a pixel row or two into its neighbours
    // (its rectangles are widened for the caret and rounded outwards). Those
    // rows are recoloured too, but a line counts as repainted only when the
    // repaint reaches past its edge rows.
    std::vector<std::size_t> painted;
    LineRange repainted;
    for (std::size_t i = 0; i < shown.size(); ++i) {
        const QRectF& rect = shown[i].rect;
        if (!shown[i].block.isVisible() || !region.intersects(rect.toAlignedRect())) {
            continue;
        }
        painted.push_back(i);
        const QRect inner = rect.toAlignedRect().adjusted(0, kSpillRows, 0, -kSpillRows);
        if (inner.isEmpty() || region.intersects(inner)) {
            const int line = static_cast<int>(i);
            repainted.first = repainted.first < 0 ? line : repainted.first;
            repainted.last = line;
        }
    }
    if (painted.empty()) {
        return;
    }

    // The window of lines the pass reads: the look-back lines above the
    // first visible one, the visible ones and the partly visible one. Only
    // these blocks are converted, whatever the document's length.
    const int first = shown.front().block.blockNumber();
    const int scanFirst = ScanStartLine(rules_, first);
    std::vector<QTextBlock> blocks;
    blocks.reserve(static_cast<std::size_t>(first - scanFirst) + shown.size() + 1);
    for (QTextBlock b = shown.front().block.previous();
         b.isValid() && static_cast<int>(blocks.size()) < first - scanFirst; b = b.previous()) {
        blocks.push_back(b);
    }
    std::reverse(blocks.begin(), blocks.end());
    const int windowFirst = first - static_cast<int>(blocks.size());
    for (const ShownBlock& s : shown) {
        blocks.push_back(s.block);
    }
    if (partial.isValid()) {
        blocks.push_back(partial);
    }
    const std::size_t count = blocks.size();
    lineBytes_.resize(count);
    lineViews_.resize(count);
    lineStarts_.resize(count);
    const MemoPositions positions(*this);
    std::int32_t start = positions.toCore(blocks.front().position());
    for (std::size_t i = 0; i < count; ++i) {
        toLineBytes(blocks[i].text(), lineBytes_[i]);
        lineViews_[i] = lineBytes_[i];
        lineStarts_[i] = start;
        start += static_cast<std::int32_t>(lineBytes_[i].size()) + kLineBreak;
    }

    ColorPassInput input;
    input.text = LineWindow{std::span<const std::string_view>(lineViews_), windowFirst,
                            lineStarts_.front(), std::span<const std::int32_t>(lineStarts_)};
    input.firstLine = first;
    input.lineCount = document()->blockCount() - first;
    input.visibleLineCount = static_cast<int>(shown.size());
    const QTextCursor cursor = textCursor();
    input.selStart = positions.toCore(cursor.selectionStart());
    input.selLength = positions.toCore(cursor.selectionEnd()) - input.selStart;
    input.redrawAlways = redrawAlways_;
    input.wantTabs = !tabChangesFocus();
    input.hotSpot = hotSpot_;
    input.fontColor = toTColor(palette().color(QPalette::Text));
    input.backgroundColor = toTColor(viewport()->palette().color(viewport()->backgroundRole()));
    input.events = events_;
    const std::vector<ColorRun> runs = ColorPass(rules_, input);
    ++passCount_;
    lastPainted_ = repainted.first < 0 ? LineRange{}
                                       : LineRange{first + repainted.first, first + repainted.last};

    QPainter painter(viewport());
    const QAbstractTextDocumentLayout::PaintContext context = getPaintContext();
    std::vector<Piece> pieces;
    for (const std::size_t index : painted) {
        const ShownBlock& s = shown[index];
        const std::size_t line = index + static_cast<std::size_t>(first - windowFirst);
        const std::int32_t lineStart = lineStarts_[line];
        const std::int32_t lineEnd = lineStart + static_cast<std::int32_t>(lineBytes_[line].size());
        const QTextLayout* layout = s.block.layout();
        const QPointF origin = s.offset + layout->position();
        pieces.clear();
        // Runs are in text order and do not overlap, so their ends ascend.
        auto run = std::lower_bound(runs.begin(), runs.end(), lineStart,
                                    [](const ColorRun& r, std::int32_t at) { return r.end < at; });
        for (; run != runs.end() && run->start < lineEnd; ++run) {
            if (!run->drawn()) {
                continue;
            }
            // The run's part on this line, without a line break it covers.
            const int from = std::max(run->start, lineStart) - lineStart;
            const int to = std::min(run->end + 1, lineEnd) - lineStart;
            for (int n = 0; n < layout->lineCount(); ++n) {
                const QTextLine visual = layout->lineAt(n);
                const int a = std::max(from, visual.textStart());
                const int b = std::min(to, visual.textStart() + visual.textLength());
                if (a >= b) {
                    continue;
                }
                // A visual line cut by the bottom edge stays as Qt drew it.
                const qreal visualBottom = origin.y() + visual.y() + visual.height();
                if (visualBottom > bottom || visualBottom <= 0) {
                    continue;
                }
                const qreal x1 = visual.cursorToX(a);
                const qreal x2 = visual.cursorToX(b);
                Piece piece;
                piece.start = a;
                piece.end = b;
                piece.line = n;
                piece.rect =
                    QRectF(std::min(x1, x2), visual.y(), std::abs(x2 - x1), visual.height())
                        .translated(origin);
                piece.color = fromRgb(run->rgb);
                piece.kind = run->kind;
                piece.key = run->bold;
                pieces.push_back(piece);
            }
        }
        if (!pieces.empty()) {
            paintBlock(painter, context, s, pieces, region);
        }
    }
}

// Repaints the pieces' rectangles the way Qt painted them, with the runs'
// colours in: background, Qt's own selections and extra selections, the
// text (coloured inside the runs), bold keywords, and the caret when it lies
// in what was repainted. Painting the whole rectangle anew keeps antialiased
// glyph edges from darkening and the caret, which Qt draws by inverting,
// from being inverted twice.
void TColorMemo::paintBlock(QPainter& painter,
                            const QAbstractTextDocumentLayout::PaintContext& context,
                            const ShownBlock& shown, const std::vector<Piece>& pieces,
                            const QRegion& region) {
    const QTextBlock& block = shown.block;
    QTextLayout* layout = block.layout();
    const int blockPos = block.position();
    const int blockLength = block.length();

    // Qt's selections for this block, as its own paint builds them.
    QList<QTextLayout::FormatRange> backgrounds; // no text colour: under the runs
    QList<QTextLayout::FormatRange> overlays;    // with a text colour: over the runs
    for (const QAbstractTextDocumentLayout::Selection& selection : context.selections) {
        QTextLayout::FormatRange range;
        const int selStart = selection.cursor.selectionStart() - blockPos;
        const int selEnd = selection.cursor.selectionEnd() - blockPos;
        if (selStart < blockLength && selEnd > 0 && selEnd > selStart) {
            range.start = selStart;
            range.length = selEnd - selStart;
        } else if (!selection.cursor.hasSelection() &&
                   selection.format.hasProperty(QTextFormat::FullWidthSelection) &&
                   block.contains(selection.cursor.position())) {
            const QTextLine line =
                layout->lineForTextPosition(selection.cursor.position() - blockPos);
            range.start = line.textStart();
            range.length = line.textLength();
            if (range.start + range.length == blockLength - 1) {
                ++range.length;
            }
        } else {
            continue;
        }
        range.format = selection.format;
        (range.format.foreground().style() == Qt::NoBrush ? backgrounds : overlays).append(range);
    }
    const bool editable = !isReadOnly() || (textInteractionFlags() & Qt::TextSelectableByKeyboard);
    const int caret = context.cursorPosition - blockPos;
    const bool drawCaret = editable && context.cursorPosition >= blockPos && caret < blockLength;
    const bool caretAsBlock = drawCaret && overwriteMode() && caret != blockLength - 1;
    if (caretAsBlock) {
        QTextLayout::FormatRange range;
        range.start = caret;
        range.length = 1;
        range.format.setForeground(palette().base());
        range.format.setBackground(palette().text());
        overlays.append(range);
    }

    QRegion dirty;
    for (const Piece& piece : pieces) {
        dirty += piece.rect.toAlignedRect();
    }
    dirty &= region;
    if (dirty.isEmpty()) {
        return;
    }
    if (drawCaret && !caretAsBlock) {
        const QTextLine line = layout->lineForTextPosition(caret);
        if (line.isValid()) {
            const QPointF origin = shown.offset + layout->position();
            const qreal x = line.cursorToX(caret) + origin.x();
            const QRect caretRect =
                QRectF(x - 1, origin.y() + line.y(), cursorWidth() + 2, line.height())
                    .toAlignedRect();
            if (dirty.intersects(caretRect)) {
                dirty += region.intersected(caretRect);
            }
        }
    }

    const QColor textColor = context.palette.text().color();
    const QBrush ground = viewport()->palette().brush(viewport()->backgroundRole());
    QList<QTextLayout::FormatRange> formats = backgrounds;
    std::vector<Piece> keys;
    const QPointF origin = shown.offset + layout->position();
    for (const Piece& piece : pieces) {
        // Every run carries its ground: Qt skips a text-only format that
        // touches one drawn before it. The ground is the editor's, or that of
        // a background-only selection (a line highlight) the run lies in.
        std::vector<int> cuts{piece.start, piece.end};
        for (const QTextLayout::FormatRange& b : backgrounds) {
            for (const int at : {b.start, b.start + b.length}) {
                if (at > piece.start && at < piece.end) {
                    cuts.push_back(at);
                }
            }
        }
        std::sort(cuts.begin(), cuts.end());
        cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
        const QTextLine line = layout->lineAt(piece.line);
        // Under a block caret a keyword is drawn plain, so the caret shows.
        const bool underCaret = caretAsBlock && caret >= piece.start && caret < piece.end;
        for (std::size_t k = 0; k + 1 < cuts.size(); ++k) {
            Piece part = piece;
            part.start = cuts[k];
            part.end = cuts[k + 1];
            if (cuts.size() > 2) {
                const qreal x1 = line.cursorToX(part.start);
                const qreal x2 = line.cursorToX(part.end);
                part.rect.setLeft(std::min(x1, x2) + origin.x());
                part.rect.setRight(std::max(x1, x2) + origin.x());
            }
            QBrush brush = ground;
            for (const QTextLayout::FormatRange& b : backgrounds) {
                if (b.start <= part.start && b.start + b.length >= part.end) {
                    brush = b.format.background();
                }
            }
            // A marker hides itself on purpose; every other ink must read on
            // the ground it lies on (the editor's, or a marked line's).
            if (part.kind != RunKind::HotSpotMarker && brush.style() != Qt::NoBrush) {
                part.color = fromRgb(readableInk(toRgb(part.color), toRgb(brush.color())));
            }
            QTextLayout::FormatRange range;
            range.start = part.start;
            range.length = part.end - part.start;
            range.format.setBackground(brush);
            if (part.key && onDrawKey_ && !underCaret) {
                // Laid out but not inked: the keyword hook draws it.
                range.format.setForeground(QColor(Qt::transparent));
                keys.push_back(part);
            } else {
                range.format.setForeground(part.color);
                if (part.kind == RunKind::HotSpotMarker) {
                    range.format.setBackground(part.color);
                } else if (part.kind == RunKind::HotSpotText && hotSpot_.Underlined) {
                    range.format.setFontUnderline(true);
                }
            }
            formats.append(range);
        }
    }
    formats += overlays;

    painter.save();
    painter.setClipRegion(dirty);
    painter.fillRect(dirty.boundingRect(), ground);
    painter.setPen(textColor);
    layout->draw(&painter, shown.offset, formats, dirty.boundingRect());
    if (!keys.empty()) {
        const QFont font = document()->defaultFont();
        const QString text = block.text();
        for (const Piece& part : keys) {
            const Piece* piece = &part;
            const QTextLine line = layout->lineForTextPosition(piece->start);
            KeyDraw key;
            key.text = text.mid(piece->start, piece->end - piece->start);
            key.rect = piece->rect;
            key.baseline = origin.y() + line.y() + line.ascent();
            key.color = piece->color;
            key.fontColor = textColor;
            key.font = font;
            painter.save();
            onDrawKey_(painter, key);
            painter.restore();
        }
    }
    if (drawCaret && !caretAsBlock) {
        painter.setPen(textColor);
        layout->drawCursor(&painter, shown.offset, caret, cursorWidth());
    }
    painter.restore();
}

} // namespace kx
