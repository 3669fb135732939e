/*
 * Checks the colour layer that TColorMemo paints over the text drawn by Qt. Most tests grab the
 * viewport as an image and count pixels inside rectangles derived from Qt's caret positions;
 * others read the colour pass counter, the arguments of the drawing hook or the emitted signals.
 * Font, palette and size are fixed by makeMemo so that counts can be compared. Rectangles are in
 * viewport coordinates, so they have to be taken after scrolling, resizing or a change of
 * wrapping, and events are processed before a measurement so that pending repaints are done.
 */
#include "basic/model_profile.h"
#include "editor/basic_keyword_finder.h"
#include "editor/color_memo.h"

#include <QApplication>
#include <QClipboard>
#include <QFontDatabase>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace kx {
namespace {

// ORG is not in this list although the tests expect it in blue, so the directives come from
// MainEditorRules itself.
const std::vector<std::string> kMnemonics = {"LIA", "LIB", "LP", "CAL", "LD", "JP"};
const std::vector<std::string> kBasicCommands = {"PRINT", "GOTO"};

// Colours are written as alpha, red, green, blue. The alpha must be FF, because countColor sets it
// on every pixel before it compares.
constexpr QRgb kWhite = 0xFFFFFFFF;
constexpr QRgb kGreen = 0xFF008000;  // comments
constexpr QRgb kRed = 0xFFFF0000;    // strings
constexpr QRgb kBlue = 0xFF0000FF;   // directives, hot-spot text
constexpr QRgb kPurple = 0xFF800080; // event ranges in the tests

// The editor as the main window sets it up, with a fixed font and palette so
// pixels can be compared, shown offscreen. The caret does not blink, so no
// timer repaints anything between a key and the count of colour passes.
class ColorMemoTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The flash time belongs to the whole application, so it is kept here and put back in
        // TearDown for tests that run later in the same process.
        flashTime_ = QApplication::cursorFlashTime();
        QApplication::setCursorFlashTime(0);
    }
    void TearDown() override { QApplication::setCursorFlashTime(flashTime_); }

    static std::unique_ptr<TColorMemo>
    makeMemo(const QString& text, QSize size = {480, 300},
             const QString& family = QStringLiteral("DejaVu Sans Mono"),
             const QString& styleName = {}) {
        auto memo = std::make_unique<TColorMemo>();
        QFont font(family);
        if (!styleName.isEmpty()) {
            font.setStyleName(styleName); // as the font dialog sets it
        }
        // A size in pixels does not depend on the screen's resolution, as one in points would.
        font.setPixelSize(15);
        // Subpixel smoothing puts coloured fringes on black glyphs, and isChromatic would count
        // them as rule colours.
        font.setStyleStrategy(QFont::NoSubpixelAntialias);
        memo->setFont(font);
        QPalette palette = memo->palette();
        palette.setColor(QPalette::Base, Qt::white);
        palette.setColor(QPalette::Text, Qt::black);
        // The selection test looks for exactly this colour, as 0xFF3060C0.
        palette.setColor(QPalette::Highlight, QColor(0x30, 0x60, 0xC0));
        palette.setColor(QPalette::HighlightedText, Qt::white);
        memo->setPalette(palette);
        memo->setLineWrapMode(QPlainTextEdit::NoWrap);
        memo->setColorRules(MainEditorRules(kMnemonics, kBasicCommands, EditingMode::Assembler));
        memo->resize(size);
        memo->setPlainText(text);
        memo->show();
        // Caret rectangles and grabs need a window that is laid out and shown. EXPECT is used
        // because ASSERT returns without a value and cannot stand in a function that returns one.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(memo.get()));
        QApplication::processEvents();
        return memo;
    }

    static void setCaret(TColorMemo& memo, int position, int anchor = -1) {
        QTextCursor cursor = memo.textCursor();
        // Without an anchor the caret is simply placed. With one, the cursor starts at the anchor
        // and is dragged to the position: setCaret(memo, 1, 3) selects the characters 1 and 2
        // backwards, with the caret in front.
        cursor.setPosition(anchor < 0 ? position : anchor);
        if (anchor >= 0) {
            cursor.setPosition(position, QTextCursor::KeepAnchor);
        }
        memo.setTextCursor(cursor);
    }

    static QImage shot(TColorMemo& memo) {
        // Grabbing renders the viewport anew through its paint event. The image shares its origin
        // with the viewport, so rectangles from cursorRect can be used on it unchanged.
        return memo.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }

    // The characters [position, position + length) of one visual line, as Qt
    // places its caret: the geometry the base editor painted them with.
    static QRect charsRect(const TColorMemo& memo, int position, int length) {
        QTextCursor from(memo.document());
        from.setPosition(position);
        QTextCursor to(memo.document());
        to.setPosition(position + length);
        const QRect a = memo.cursorRect(from);
        const QRect b = memo.cursorRect(to);
        // A QRect includes its right column, hence the - 1: carets at 10 and 37 give the columns
        // 10 to 36. If the range ran on into the next line, the second caret would lie at the left
        // again and the rectangle would be wrong.
        return QRect(QPoint(a.left(), a.top()), QPoint(b.left() - 1, a.bottom()));
    }

    // Returns the first match, so a needle that occurs more than once must mean its first place. A
    // missing needle is recorded as a failure, but -1 is still returned and the test goes on.
    static int position(const TColorMemo& memo, const QString& needle, int from = 0) {
        const int at = memo.toPlainText().indexOf(needle, from);
        EXPECT_GE(at, 0) << needle.toStdString();
        return at;
    }

    static int count(const QImage& image, const QRect& rect,
                     const std::function<bool(QRgb)>& test) {
        int n = 0;
        // Cutting the rectangle to the image keeps pixel() within its range. Of a partly visible
        // line only the visible part counts, and a rectangle wholly outside gives 0.
        const QRect area = rect.intersected(image.rect());
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x) {
                n += test(image.pixel(x, y)) ? 1 : 0;
            }
        }
        return n;
    }
    static int countColor(const QImage& image, const QRect& rect, QRgb color) {
        // The match is exact, so smoothed edge pixels mixed with the ground do not count. That is
        // why the tests ask for modest minimum numbers and not for whole glyph areas.
        return count(image, rect, [color](QRgb p) { return (p | 0xFF000000) == color; });
    }
    // Ink: a pixel a glyph covered noticeably. For black and the pure colours
    // the rules use, the darkest channel tells coverage the same way.
    static bool isInk(QRgb p) { return std::min({qRed(p), qGreen(p), qBlue(p)}) < 160; }
    // Recognises the core of black glyphs: equal channels rule out the rule colours, and the limit
    // of 100 rules out the white ground and faint edges.
    static bool isDarkGray(QRgb p) {
        return qRed(p) == qGreen(p) && qGreen(p) == qBlue(p) && qRed(p) < 100;
    }
    // Coloured: the channels differ, which black text and white ground never do.
    static bool isChromatic(QRgb p) {
        const int hi = std::max({qRed(p), qGreen(p), qBlue(p)});
        const int lo = std::min({qRed(p), qGreen(p), qBlue(p)});
        // The margin of 40 lies well below the difference in the rule colours: 0x008000 has
        // channels of 128 and 0. A selected ground such as 0x3060C0 counts as coloured as well.
        return hi - lo > 40;
    }

    static void disableAllRules(TColorMemo& memo) {
        // The rules are changed in place, so the memo has to be told to paint again afterwards.
        // What remains is the text as Qt draws it, which the tests use as their reference picture.
        for (TColorRule& rule : memo.rules().Items) {
            rule.Enabled = false;
        }
        memo.paintColors(false);
    }

private:
    int flashTime_ = 0;
};

// ---------------------------------------------------------------------------
// Repaint scope

// Lines from the first visible one whose line lies wholly in the viewport.
TColorMemo::LineRange visibleLines(const TColorMemo& memo) {
    // Works out the visible range from caret rectangles alone, so that the lines reported by the
    // memo are compared with an independent result.
    const int height = memo.viewport()->height();
    TColorMemo::LineRange range;
    for (QTextBlock block = memo.document()->findBlockByNumber(memo.firstVisibleLine());
         block.isValid(); block = block.next()) {
        const QRect r = memo.cursorRect(QTextCursor(block));
        // In a viewport 300 high, a line from 285 with a height of 17 would end at 302 and is left
        // out. Lines run downwards, so the first that does not fit ends the search.
        if (r.top() + r.height() > height) {
            break;
        }
        // A negative first marks a range that is still empty; it is set once, while last moves
        // along with each fitting line.
        if (range.first < 0) {
            range.first = block.blockNumber();
        }
        range.last = block.blockNumber();
    }
    return range;
}

QString longSource(int lines) {
    QString text;
    for (int i = 0; i < lines; ++i) {
        text +=
            QStringLiteral("L%1: LIA %1 ; comment %1 with a tail long enough to scroll it sideways "
                           "in a narrow editor\n")
                .arg(i);
    }
    return text;
}

TEST_F(ColorMemoTest, RepaintScopeFollowsTheEdit) {
    // prepare sets the scene and is not measured; act is the step that must cause exactly one
    // colour pass. Only a plainly typed character may limit that pass to the caret's line; in the
    // other cases all wholly visible lines must be painted.
    struct Case {
        const char* name;
        std::function<void(TColorMemo&)> prepare;
        std::function<void(TColorMemo&)> act;
        bool caretLineOnly;
    };
    const auto none = [](TColorMemo&) {};
    const auto key = [](Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        // Key and modifiers are captured by value, because the returned function runs long after
        // this call has ended.
        return [k, mods](TColorMemo& m) { QTest::keyClick(&m, k, mods); };
    };
    const Case cases[] = {
        {"type a character", none, key(Qt::Key_X), true},
        {"type a quote", none, key(Qt::Key_QuoteDbl), true},
        {"Enter", none, key(Qt::Key_Return), false},
        {"Backspace", none, key(Qt::Key_Backspace), false},
        {"Delete", none, key(Qt::Key_Delete), false},
        {"paste two characters",
         [](TColorMemo&) { QApplication::clipboard()->setText(QStringLiteral("AB")); },
         key(Qt::Key_V, Qt::ControlModifier), false},
        {"type over a selection",
         [](TColorMemo& m) {
             // Selects two characters with the caret behind them. Both positions are read before
             // setCaret moves anything.
             setCaret(m, m.textCursor().position() + 2, m.textCursor().position());
         },
         key(Qt::Key_X), false},
        {"type with RedrawAlways", [](TColorMemo& m) { m.setRedrawAlways(true); }, key(Qt::Key_X),
         false},
        {"Right with a selection",
         [](TColorMemo& m) {
             setCaret(m, m.textCursor().position() + 2, m.textCursor().position());
         },
         key(Qt::Key_Right), false},
        {"Shift released", none,
         [](TColorMemo& m) { QTest::keyRelease(&m, Qt::Key_Shift, Qt::NoModifier); }, false},
        {"scroll down", none,
         [](TColorMemo& m) { m.verticalScrollBar()->setValue(m.verticalScrollBar()->value() + 4); },
         false},
        {"scroll right", none, [](TColorMemo& m) { m.horizontalScrollBar()->setValue(40); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto memo = makeMemo(longSource(200));
        // The caret in the middle of line 3, inside the comment.
        setCaret(*memo, position(*memo, QStringLiteral("comment 3")) + 3);
        c.prepare(*memo);
        // Repaints caused by the preparation have to run before the counter is read, or they would
        // be charged to the step under test.
        QApplication::processEvents();
        const int before = memo->colourPassCount();
        c.act(*memo);
        QApplication::processEvents();
        // Both errors show here: 0 would mean stale colours, 2 or more would mean that one edit is
        // painted repeatedly.
        EXPECT_EQ(memo->colourPassCount() - before, 1);
        // The caret and the visible range are read after the step, since Enter moves the caret to
        // another line and scrolling changes which lines are visible.
        const int caret = memo->caretLine();
        const TColorMemo::LineRange expected =
            c.caretLineOnly ? TColorMemo::LineRange{caret, caret} : visibleLines(*memo);
        EXPECT_EQ(memo->lastPaintedLines().first, expected.first);
        EXPECT_EQ(memo->lastPaintedLines().last, expected.last);
    }
}

TEST_F(ColorMemoTest, ScrollingReportsTheDirection) {
    auto memo = makeMemo(longSource(100));
    int vertical = 0;
    int horizontal = 0;
    QObject::connect(memo.get(), &TColorMemo::vScrolled, [&] { ++vertical; });
    QObject::connect(memo.get(), &TColorMemo::hScrolled, [&] { ++horizontal; });
    // Each bar is moved once, and the counter of the other direction must stand still. One signal
    // for both directions would fail in either half.
    memo->verticalScrollBar()->setValue(5);
    EXPECT_EQ(vertical, 1);
    EXPECT_EQ(horizontal, 0);
    memo->horizontalScrollBar()->setValue(30);
    EXPECT_EQ(vertical, 1);
    EXPECT_EQ(horizontal, 1);
}

// ---------------------------------------------------------------------------
// Keys over a selection

TEST_F(ColorMemoTest, NavigationKeyCollapsesTheSelectionToItsEndFirst) {
    // "BC" selected on the first line; the key then moves from behind "C".
    struct Case {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        int anchor;
        int position;
        int expectedAnchor;
        int expectedPosition;
    };
    // "BC" covers the positions 1 to 3, and the second line starts at 7. Right goes from 3 to 4,
    // Left from 3 to 2, and Down keeps column 3 and so ends at 7 + 3 = 10. The backward selection
    // has its caret at 1 but must also end at 4, because the end of the selection counts and not
    // the caret. The keypad flag is not treated as a held modifier.
    const Case cases[] = {
        {"Right", Qt::Key_Right, Qt::NoModifier, 1, 3, 4, 4},
        {"Right, selected backwards", Qt::Key_Right, Qt::NoModifier, 3, 1, 4, 4},
        {"Left", Qt::Key_Left, Qt::NoModifier, 1, 3, 2, 2},
        {"Down", Qt::Key_Down, Qt::NoModifier, 1, 3, 10, 10},
        {"Home", Qt::Key_Home, Qt::NoModifier, 1, 3, 0, 0},
        {"End", Qt::Key_End, Qt::NoModifier, 1, 3, 6, 6},
        {"keypad Right", Qt::Key_Right, Qt::KeypadModifier, 1, 3, 4, 4},
        // With a modifier held the key keeps its own meaning.
        {"Shift+Right extends", Qt::Key_Right, Qt::ShiftModifier, 1, 3, 1, 4},
        {"Shift+Left shrinks", Qt::Key_Left, Qt::ShiftModifier, 1, 3, 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto memo = makeMemo(QStringLiteral("ABCDEF\nGHIJKL\nMNOPQR"));
        setCaret(*memo, c.position, c.anchor);
        QTest::keyClick(memo.get(), c.key, c.mods);
        EXPECT_EQ(memo->textCursor().anchor(), c.expectedAnchor);
        EXPECT_EQ(memo->textCursor().position(), c.expectedPosition);
    }
}

TEST_F(ColorMemoTest, TypingReplacesTheSelectionAsUsual) {
    auto memo = makeMemo(QStringLiteral("ABCDEF"));
    setCaret(*memo, 3, 1);
    // A key click without Shift types the small letter, hence the x in the expected text.
    QTest::keyClick(memo.get(), Qt::Key_X);
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("AxDEF"));
}

// ---------------------------------------------------------------------------
// What is drawn

const QString kColourSource = QStringLiteral("START: LIA 5 ; load it\n"
                                             "  ORG 100\n"
                                             "  DB \"TEXT\"\n"
                                             "plain words here\n");

TEST_F(ColorMemoTest, KeywordsBoldInTheirColourCommentsGreenPlainTextBlack) {
    // A font chosen with a named style ("Book") as well: such a style picks
    // its face by name, whatever weight is asked for.
    for (const char* styleName : {"", "Book"}) {
        SCOPED_TRACE(styleName);
        auto memo = makeMemo(kColourSource, {480, 300}, QStringLiteral("DejaVu Sans Mono"),
                             QString::fromLatin1(styleName));
        // The rectangles are taken once and serve both pictures, with and without the bold hook,
        // because drawing bold must not move the text.
        const QRect keyword = charsRect(*memo, position(*memo, "LIA"), 3);
        const QRect directive = charsRect(*memo, position(*memo, "ORG"), 3);
        const QRect comment = charsRect(*memo, position(*memo, "; load it"), 9);
        const QRect string = charsRect(*memo, position(*memo, "\"TEXT\""), 6);
        const QRect plain = charsRect(*memo, position(*memo, "plain words"), 11);
        const QRect number = charsRect(*memo, position(*memo, "5 ;"), 1);
        const QImage bold = shot(*memo);

        EXPECT_GT(countColor(bold, comment, kGreen), 20);
        // Dark grey here would be the black glyph that Qt painted, showing from under the green
        // one.
        EXPECT_EQ(count(bold, comment, isDarkGray), 0);
        EXPECT_GT(countColor(bold, string, kRed), 10);
        EXPECT_GT(countColor(bold, directive, kBlue), 10);
        // Mnemonics are black like ordinary text, so only their weight sets them apart; that is
        // measured further down by the amount of ink.
        for (const QRect& black : {plain, number, keyword}) {
            EXPECT_GT(count(bold, black, isDarkGray), 10);
            EXPECT_EQ(count(bold, black, isChromatic), 0);
        }

        // The same keywords without the bold hook: drawn regular, same colours.
        memo->setOnDrawKey(nullptr);
        const QImage regular = shot(*memo);
        EXPECT_GT(countColor(regular, directive, kBlue), 10);
        for (const QRect& rect : {keyword, directive}) {
            const int boldInk = count(bold, rect, isInk);
            const int regularInk = count(regular, rect, isInk);
            EXPECT_GT(regularInk, 10);
            // Written in whole numbers, this asks for more than a quarter of extra ink: with 100
            // regular ink pixels the bold keyword needs at least 126.
            EXPECT_GT(boldInk * 4, regularInk * 5) << boldInk << " vs " << regularInk;
        }
        // Nothing but the keywords changed.
        EXPECT_EQ(count(bold, comment, isInk), count(regular, comment, isInk));
        EXPECT_EQ(count(bold, plain, isInk), count(regular, plain, isInk));
    }
}

TEST_F(ColorMemoTest, SelectedTextKeepsTheHighlightAndNoRuleColour) {
    auto memo = makeMemo(kColourSource);
    const int load = position(*memo, "load");
    // The selection cuts the comment "; load it" into three parts. The part in the middle must
    // lose the green while the parts before and behind it keep it.
    setCaret(*memo, load + 4, load);
    QApplication::processEvents();
    const QImage image = shot(*memo);
    const QRect selected = charsRect(*memo, load, 4);
    const QRect marker = charsRect(*memo, load - 2, 1); // ";" stays green
    EXPECT_EQ(countColor(image, selected, kGreen), 0);
    // The glyphs cover only the smaller part of the rectangle, so more than half of it must still
    // be the untouched highlight ground.
    EXPECT_GT(countColor(image, selected, 0xFF3060C0), selected.width() * selected.height() / 2);
    EXPECT_GT(countColor(image, marker, kGreen), 0);
    const QRect after = charsRect(*memo, load + 5, 2); // "it" behind the selection
    EXPECT_GT(countColor(image, after, kGreen), 0);
}

TEST_F(ColorMemoTest, LineHighlightStaysUnderTheColours) {
    auto memo = makeMemo(kColourSource);
    QTextEdit::ExtraSelection highlight;
    highlight.cursor = QTextCursor(memo->document());
    highlight.format.setBackground(QColor(0xFF, 0xFF, 0xC0));
    highlight.format.setProperty(QTextFormat::FullWidthSelection, true);
    memo->setExtraSelections({highlight});
    QApplication::processEvents();
    const QImage image = shot(*memo);
    const QRect comment = charsRect(*memo, position(*memo, "; load it"), 9);
    const QRect keyword = charsRect(*memo, position(*memo, "LIA"), 3);
    EXPECT_GT(countColor(image, comment, kGreen), 20);
    EXPECT_GT(count(image, keyword, isDarkGray), 10);
    for (const QRect& rect : {comment, keyword}) {
        // A single white pixel would mean that the colour pass laid its own ground over the line
        // highlight before drawing the text.
        EXPECT_EQ(countColor(image, rect, kWhite), 0);
        EXPECT_GT(countColor(image, rect, 0xFFFFFFC0), rect.width() * rect.height() / 3);
    }
}

// On a dark theme's editor ground the rules' inks, made for white paper, are
// lifted until they read; on a light line mark inside that editor the
// rules' own dark inks read, and are kept.
TEST_F(ColorMemoTest, InksReadOnADarkGroundAndOnALightLineMark) {
    auto memo = makeMemo(kColourSource);
    QPalette palette = memo->palette();
    palette.setColor(QPalette::Base, QColor(0x2D, 0x2D, 0x2D));
    palette.setColor(QPalette::Text, QColor(0xEE, 0xEE, 0xEC));
    memo->setPalette(palette);
    memo->viewport()->setPalette(palette);
    QApplication::processEvents();
    const QRect keyword = charsRect(*memo, position(*memo, "LIA"), 3);
    const QRect directive = charsRect(*memo, position(*memo, "ORG"), 3);
    const QRect comment = charsRect(*memo, position(*memo, "; load it"), 9);
    // The limit of 150 lies far above the ground, whose channels are all 0x2D, or 45, so the
    // ground cannot pass for ink.
    const auto bright = [](QRgb p) { return qGray(p) > 150; };
    // The pure 0x0000FF of the rules would satisfy this as well, so the test also demands that not
    // one pixel of exactly that colour is left.
    const auto blueInk = [](QRgb p) { return qBlue(p) > 200 && qBlue(p) > qRed(p) + 40; };
    // Here the rules' own green already fails: its channel is 128 and more than 150 is asked for.
    const auto greenInk = [](QRgb p) { return qGreen(p) > 150 && qGreen(p) > qRed(p) + 40; };

    const QImage dark = shot(*memo);
    EXPECT_GT(count(dark, keyword, bright), 10);
    EXPECT_EQ(count(dark, keyword, isChromatic), 0);
    EXPECT_GT(count(dark, directive, blueInk), 10);
    EXPECT_EQ(countColor(dark, directive, kBlue), 0);
    EXPECT_GT(count(dark, comment, greenInk), 10);
    EXPECT_EQ(countColor(dark, comment, kGreen), 0);

    QTextEdit::ExtraSelection mark;
    // The mark covers only the first line, so one picture now holds a light ground inside a dark
    // editor. The ink has to be chosen from the ground under the text and not from the palette
    // alone.
    mark.cursor = QTextCursor(memo->document()->findBlock(position(*memo, "LIA")));
    mark.format.setBackground(QColor(0xFF, 0xE9, 0x8C));
    mark.format.setProperty(QTextFormat::FullWidthSelection, true);
    memo->setExtraSelections({mark});
    QApplication::processEvents();
    const QImage marked = shot(*memo);
    EXPECT_GT(count(marked, keyword, isDarkGray), 10);
    // White ink would show as blue above the mark's own (0x8C).
    EXPECT_EQ(count(marked, keyword, [](QRgb p) { return qBlue(p) > 0xC0; }), 0);
}

TEST_F(ColorMemoTest, DisabledEditorShowsNoColours) {
    auto memo = makeMemo(kColourSource);
    memo->setEnabled(false);
    QApplication::processEvents();
    const QImage image = shot(*memo);
    // A disabled editor may still draw its text in grey, whose channels are equal, so the whole
    // image can be searched for colour.
    EXPECT_EQ(count(image, image.rect(), isChromatic), 0);
}

TEST_F(ColorMemoTest, CaretStaysVisibleInsideAColouredRun) {
    struct Case {
        const char* name;
        QString at;
    };
    const Case cases[] = {{"in a comment", QStringLiteral("; load")},
                          {"before a keyword", QStringLiteral("LIA")},
                          {"in a string", QStringLiteral("TEXT")}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto memo = makeMemo(kColourSource);
        memo->activateWindow();
        memo->setFocus();
        // The caret is drawn only while the editor has the focus in an active window. Without this
        // wait both counts could be low for a reason unrelated to the colours.
        ASSERT_TRUE(QTest::qWaitForWindowActive(memo.get()));
        setCaret(*memo, position(*memo, c.at));
        QApplication::processEvents();
        const QRect caret = memo->cursorRect();
        // The column is one pixel wide at the left edge of the caret, so little of the
        // neighbouring glyphs gets into the count.
        const QRect column(caret.left(), caret.top(), 1, caret.height());
        const auto dark = [](QRgb p) { return qGray(p) < 64; };
        const int coloured = count(shot(*memo), column, dark);
        // The same caret over the same text without rules gives the number to compare with, so no
        // fixed value for the caret's height is needed.
        disableAllRules(*memo);
        QApplication::processEvents();
        const int plain = count(shot(*memo), column, dark);
        // Qt inverts the ground to draw its caret: erased or inverted twice,
        // the column would come out light.
        EXPECT_GT(plain, caret.height() / 2);
        EXPECT_EQ(coloured, plain);
    }
}

TEST_F(ColorMemoTest, PartlyVisibleBottomLineIsNotColoured) {
    QString text;
    for (int i = 0; i < 40; ++i) {
        text += QStringLiteral("%1 ; note\n").arg(i);
    }
    auto memo = makeMemo(text);
    // Find a height that cuts a line in half.
    int partial = -1;
    // The loop stops at the first suitable height, and the memo keeps that size for the picture
    // taken below.
    for (int height = 200; height < 240 && partial < 0; ++height) {
        memo->resize(300, height);
        QApplication::processEvents();
        const TColorMemo::LineRange lines = visibleLines(*memo);
        const QTextBlock next = memo->document()->findBlockByNumber(lines.last + 1);
        const QRect r = memo->cursorRect(QTextCursor(next));
        // The line after the last whole one is cut by definition. More than six of its pixel rows
        // must be visible, so that there is enough of its text to test for colour.
        if (r.top() + 6 < memo->viewport()->height()) {
            partial = lines.last + 1;
        }
    }
    ASSERT_GE(partial, 0);
    const QImage image = shot(*memo);
    const QString lastWhole = QStringLiteral("%1 ; note").arg(partial - 1);
    const QString cut = QStringLiteral("%1 ; note").arg(partial);
    const QRect wholeComment =
        charsRect(*memo, position(*memo, lastWhole) + lastWhole.indexOf(';'), 6);
    // Six characters from the semicolon are "; note". The rectangle reaches below the viewport,
    // and count leaves that part out.
    const QRect cutComment = charsRect(*memo, position(*memo, cut) + cut.indexOf(';'), 6);
    EXPECT_GT(countColor(image, wholeComment, kGreen), 0);
    EXPECT_EQ(count(image, cutComment, isChromatic), 0);
    EXPECT_GT(count(image, cutComment, isDarkGray), 0); // its visible part is there, plain
}

TEST_F(ColorMemoTest, LookBackFindsAStringOpenedAboveTheFirstVisibleLine) {
    // The string opens on line 0 and closes on line 1, the first visible one.
    QString text = QStringLiteral("  DB \"AB\nCD\" ; x\n");
    for (int i = 0; i < 40; ++i) {
        text += QStringLiteral("line %1\n").arg(i);
    }
    for (const int height : {1, 2}) {
        SCOPED_TRACE(height);
        auto memo = makeMemo(text);
        memo->rules().Items[0].KeyMaxHeight = height;
        memo->verticalScrollBar()->setValue(1);
        QApplication::processEvents();
        // The case depends on the opening quote being out of sight, so the scrolling is confirmed
        // before anything is measured.
        ASSERT_EQ(memo->firstVisibleLine(), 1);
        const QImage image = shot(*memo);
        const QRect closing = charsRect(*memo, position(*memo, "CD\""), 3);
        EXPECT_EQ(countColor(image, closing, kRed) > 0, height == 2);
        // The comment behind the string must be green in both runs, whether or not the string was
        // recognised.
        EXPECT_GT(countColor(image, charsRect(*memo, position(*memo, "; x"), 3), kGreen), 0);
    }
}

TEST_F(ColorMemoTest, EventRangesNeedAHandlerAndRoomForThem) {
    for (const int room : {0, 4}) {
        SCOPED_TRACE(room);
        auto memo = makeMemo(kColourSource);
        memo->setColorLimMax(room);
        memo->setOnDraw([](const TColorRule&, std::string_view text, std::span<TKeyDescr> items) {
            const std::size_t at = text.find("plain");
            // Writing needs at least one free slot. Without the word or without room the handler
            // reports 0 ranges.
            if (at == std::string_view::npos || items.empty()) {
                return 0;
            }
            // The positions count from the start of the text handed to the handler; at + 4 is the
            // last of the five letters.
            items[0].StartPos = static_cast<std::int32_t>(at);
            items[0].EndPos = static_cast<std::int32_t>(at + 4);
            items[0].Color = rgbToColor(0x800080);
            // The return value tells how many of the slots were filled.
            return 1;
        });
        memo->paintColors(false);
        QApplication::processEvents();
        const QImage image = shot(*memo);
        const QRect word = charsRect(*memo, position(*memo, "plain"), 5);
        // Both sides are truth values: with room for 4 ranges purple must appear, with room for 0
        // it must not, although the same handler is set.
        EXPECT_EQ(countColor(image, word, kPurple) > 0, room > 0);
    }
}

// ---------------------------------------------------------------------------
// Geometry: the colours land exactly on the glyphs Qt painted

// The characters of `ranges` as rectangles, one per character, widened by a
// pixel for antialiased edges.
QRegion characterRegion(const TColorMemo& memo, const std::vector<std::pair<int, int>>& ranges) {
    QRegion region;
    for (const auto& [start, length] : ranges) {
        // Going character by character lets a range run over wrapped lines, which one rectangle
        // could not follow.
        for (int p = start; p < start + length; ++p) {
            QTextCursor at(memo.document());
            at.setPosition(p);
            QTextCursor next(memo.document());
            next.setPosition(p + 1);
            const QRect a = memo.cursorRect(at);
            const QRect b = memo.cursorRect(next);
            // When the next caret is on another visual line, this is the last character before the
            // break. Its right edge is unknown then, so the rest of the line is allowed.
            const int right = b.top() == a.top() ? b.left() : memo.viewport()->width();
            // For a character from 50 up to the next caret at 60 this gives x 49 and width 12, the
            // columns 49 to 60: one spare pixel on each side.
            region += QRect(a.left() - 1, a.top(), right - a.left() + 2, a.height());
        }
    }
    return region;
}

TEST_F(ColorMemoTest, ColoursLandOnTheGlyphsQtPainted) {
    // The text mixes strings, three kinds of comment mark, tabs and one line too long for the
    // window, because colours that are placed by adding up character widths would drift in such
    // lines.
    const QString text = QStringLiteral(
        "alpha \"string\" beta ; comment one\n"
        "\tgamma\t\"tab\"\t; tabbed comment\n"
        "delta ' another comment, with punctuation\n"
        "epsilon zeta eta theta iota kappa lambda mu nu xi omicron pi rho sigma # far comment "
        "at the end of a long line\n"
        "final plain line\n");
    struct Case {
        const char* name;
        QString family;
        bool wrap;
        int scroll;
    };
    const Case cases[] = {
        {"monospace", QStringLiteral("DejaVu Sans Mono"), false, 0},
        {"proportional", QStringLiteral("DejaVu Sans"), false, 0},
        {"scrolled sideways", QStringLiteral("DejaVu Sans Mono"), false, 150},
        {"proportional, scrolled", QStringLiteral("DejaVu Sans"), false, 90},
        {"word wrap", QStringLiteral("DejaVu Sans Mono"), true, 0},
        {"proportional, word wrap", QStringLiteral("DejaVu Sans"), true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto memo = makeMemo(text, {360, 260}, c.family);
        // Wrapping is set before scrolling and measuring, since it changes the range of the
        // horizontal bar and the place of the characters.
        memo->setLineWrapMode(c.wrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
        QApplication::processEvents();
        memo->horizontalScrollBar()->setValue(c.scroll);
        QApplication::processEvents();
        // A scroll bar silently limits a value beyond its range. Without this check a scrolled
        // case could run with less scrolling than its name says.
        ASSERT_EQ(memo->horizontalScrollBar()->value(), c.scroll);

        std::vector<std::pair<int, int>> coloured;
        for (const QString& s : {QStringLiteral("\"string\""), QStringLiteral("; comment one"),
                                 QStringLiteral("\"tab\""), QStringLiteral("; tabbed comment"),
                                 QStringLiteral("' another comment, with punctuation"),
                                 QStringLiteral("# far comment at the end of a long line")}) {
            coloured.emplace_back(position(*memo, s), static_cast<int>(s.size()));
        }
        // This is where colour may appear. It is taken after the scrolling and holds for both
        // pictures, because switching off the rules does not move the text.
        const QRegion allowed = characterRegion(*memo, coloured);
        const QImage colouredShot = shot(*memo);
        disableAllRules(*memo);
        QApplication::processEvents();
        const QImage plainShot = shot(*memo);

        int ink = 0;
        int mismatched = 0;
        int chromatic = 0;
        int strayColour = 0;
        for (int y = 0; y < plainShot.height(); ++y) {
            for (int x = 0; x < plainShot.width(); ++x) {
                const QRgb before = plainShot.pixel(x, y);
                const QRgb after = colouredShot.pixel(x, y);
                ink += isInk(before) ? 1 : 0;
                // Both pictures are compared pixel by pixel, not by totals, so a glyph shifted by
                // one pixel is noticed even when its amount of ink is the same.
                mismatched += isInk(before) != isInk(after) ? 1 : 0;
                if (isChromatic(after)) {
                    ++chromatic;
                    // Coloured pixels outside the expected characters are counted apart, which
                    // catches a rule that runs past its end.
                    strayColour += allowed.contains(QPoint(x, y)) ? 0 : 1;
                }
            }
        }
        EXPECT_GT(ink, 500);
        // Same glyphs in the same places: only their colour changed.
        EXPECT_EQ(mismatched, 0) << "of " << ink << " ink pixels";
        EXPECT_GT(chromatic, 200);
        EXPECT_EQ(strayColour, 0);
        // The last character of the long comment, on a wrapped line or
        // scrolled into view, is green.
        if (c.wrap) {
            // "long line" has nine characters, so + 8 is its final e, the last character of the
            // wrapped comment.
            const int last = position(*memo, "long line") + 8;
            // A single small letter may consist of smoothed pixels only, so a clear green tint is
            // enough here and the exact colour is not asked for.
            const auto greenish = [](QRgb p) {
                return qGreen(p) > qRed(p) + 40 && qGreen(p) > qBlue(p) + 40;
            };
            EXPECT_GT(
                count(colouredShot, characterRegion(*memo, {{last, 1}}).boundingRect(), greenish),
                0);
        }
    }
}

TEST_F(ColorMemoTest, KeywordHookGetsTheKeywordWhereQtLaidItOut) {
    for (const QString& family :
         {QStringLiteral("DejaVu Sans Mono"), QStringLiteral("DejaVu Sans")}) {
        SCOPED_TRACE(family.toStdString());
        auto memo = makeMemo(QStringLiteral("  LIA 5\n\tLP 7 ; LP in a comment\nORG 1\n"),
                             {480, 300}, family);
        std::vector<TColorMemo::KeyDraw> drawn;
        memo->setOnDrawKey(
            [&drawn](QPainter&, const TColorMemo::KeyDraw& key) { drawn.push_back(key); });
        QApplication::processEvents();
        // Setting the hook can leave a repaint pending. Those events are run and their records
        // dropped, and repaint() then paints at once, so the list holds exactly one pass.
        drawn.clear();
        memo->viewport()->repaint();
        struct Expect {
            QString text;
            QColor color;
        };
        const Expect expected[] = {{"LIA", Qt::black}, {"LP", Qt::black}, {"ORG", Qt::blue}};
        // The size is asserted because the loop uses the same index for both lists. They are
        // compared in order from top to bottom.
        ASSERT_EQ(drawn.size(), std::size(expected)); // not the LP inside the comment
        for (std::size_t i = 0; i < drawn.size(); ++i) {
            SCOPED_TRACE(expected[i].text.toStdString());
            const TColorMemo::KeyDraw& key = drawn[i];
            EXPECT_EQ(key.text, expected[i].text);
            EXPECT_EQ(key.color, expected[i].color);
            const QRect chars =
                charsRect(*memo, position(*memo, expected[i].text), int(key.text.size()));
            EXPECT_NEAR(key.rect.left(), chars.left(), 1.0);
            // chars.right() is the last column inside the rectangle while key.rect ends at the
            // edge behind it, hence the + 1. One pixel of tolerance allows for fractional glyph
            // positions.
            EXPECT_NEAR(key.rect.right(), chars.right() + 1, 1.0);
            EXPECT_NEAR(key.rect.top(), chars.top(), 1.0);
            EXPECT_GT(key.baseline, key.rect.top());
            EXPECT_LT(key.baseline, key.rect.bottom());
        }
    }
}

TEST_F(ColorMemoTest, BasicModeDrawsTheKeywordsTheTokenizerReads) {
    // The source tries small letters, keywords written without blanks in "1to9", a keyword inside
    // a string, keywords in a remark and a name that merely begins with PRINT.
    auto memo =
        makeMemo(QStringLiteral("10 print \"GOTO\":for I=1to9\n20 REM GOTO 10 FOR\n30 PRINTA\n"));
    CommandTables tables;
    // The slots start as unused, so the reader knows only the words entered below: PRINT gets code
    // 0x10, and so on up to TO with 0x14.
    tables.commands.fill(std::string(kUnusedCode));
    const char* const keywords[] = {"PRINT", "GOTO", "REM", "FOR", "TO"};
    for (std::size_t i = 0; i < std::size(keywords); ++i) {
        tables.commands[0x10 + i] = keywords[i];
    }
    TDrawRules rules = MainEditorRules(kMnemonics, kBasicCommands, EditingMode::Basic);
    // FOR, TO and REM are missing from kBasicCommands, so if they are drawn they were read from
    // these tables. The model pointer is dereferenced directly and therefore has to exist.
    setBasicKeywordReader(rules, *findModel("1360"), tables);
    memo->setColorRules(rules);
    QApplication::processEvents();
    const QImage coloured = shot(*memo);

    std::vector<QString> drawn;
    memo->setOnDrawKey(
        [&drawn](QPainter&, const TColorMemo::KeyDraw& key) { drawn.push_back(key.text); });
    QApplication::processEvents();
    drawn.clear();
    memo->viewport()->repaint();
    // Not the GOTO of the string, nothing of the REM text, not the name PRINTA.
    EXPECT_EQ(drawn, (std::vector<QString>{"print", "for", "to", "REM"}));

    memo->setOnDrawKey(&TColorMemo::drawKeywordBold);
    disableAllRules(*memo);
    const QImage plain = shot(*memo);
    const QRect print = charsRect(*memo, position(*memo, "print"), 5);
    const QRect string = charsRect(*memo, position(*memo, "\"GOTO\""), 6);
    const QRect remText = charsRect(*memo, position(*memo, "GOTO 10 FOR"), 11);
    // Bold again means more than a quarter of extra ink, this time measured against the picture
    // without rules.
    EXPECT_GT(count(coloured, print, isInk) * 4, count(plain, print, isInk) * 5);
    EXPECT_GT(countColor(coloured, string, kRed), 10);
    // The remark holds GOTO and FOR; equal ink and no colour show that neither was treated as a
    // keyword.
    EXPECT_EQ(count(coloured, remText, isInk), count(plain, remText, isInk));
    EXPECT_EQ(count(coloured, remText, isChromatic), 0);
}

// ---------------------------------------------------------------------------
// Hot spots

TEST_F(ColorMemoTest, HotSpotIsBlueUnderlinedAndReportsItsText) {
    // The characters 0x1E and 0x1F enclose a hot spot. A hex escape swallows all hex digits that
    // follow it, which works here because H and m are none.
    const QString text = QStringLiteral("see \x1EHELP\x1F here and \x1Emore\x1F\n");
    auto memo = makeMemo(text);
    THotSpot hot;
    hot.Active = true;
    memo->setHotSpot(hot);
    QApplication::processEvents();
    const QImage image = shot(*memo);
    const QRect help = charsRect(*memo, position(*memo, "HELP"), 4);
    EXPECT_GT(countColor(image, help, kBlue), 10);
    int underlineRows = 0;
    for (int y = help.top(); y <= help.bottom(); ++y) {
        // A row counts as underline when at least nine tenths of it are blue: for a width of 36
        // that takes 33 pixels. Rows that only cross the letters have gaps and stay below.
        underlineRows += countColor(image, QRect(help.left(), y, help.width(), 1), kBlue) * 10 >=
                                 help.width() * 9
                             ? 1
                             : 0;
    }
    EXPECT_GE(underlineRows, 1);
    // The markers blend into the ground.
    const QRect marker = charsRect(*memo, position(*memo, "HELP") - 1, 1);
    // The opening marker stands directly before the H; it takes up a place in the text but must
    // leave no visible glyph.
    EXPECT_EQ(count(image, marker, isInk), 0);

    std::vector<QString> clicks;
    QObject::connect(memo.get(), &TColorMemo::hotSpotClicked,
                     [&clicks](const QString& t) { clicks.push_back(t); });
    struct Case {
        const char* name;
        QString at;
        int offset; // characters into `at`
        bool over;
        QString reported;
    };
    const Case cases[] = {
        {"inside HELP", QStringLiteral("HELP"), 2, true, QStringLiteral("HELP")},
        {"first letter of more", QStringLiteral("more"), 0, true, QStringLiteral("more")},
        {"plain text before", QStringLiteral("see"), 1, false, {}},
        {"between the hot spots", QStringLiteral("here"), 2, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clicks.clear();
        // The rectangle covers one character, so its centre is a point clearly on that letter and
        // away from its neighbours.
        const QRect r = charsRect(*memo, position(*memo, c.at) + c.offset, 1);
        const QPoint point = r.center();
        // The shape of the pointer follows mouse movement, so the move has to come before the
        // shape is read.
        QTest::mouseMove(memo->viewport(), point);
        EXPECT_EQ(memo->viewport()->cursor().shape(),
                  c.over ? Qt::PointingHandCursor : Qt::IBeamCursor);
        QTest::mouseClick(memo->viewport(), Qt::LeftButton, Qt::NoModifier, point);
        if (c.over) {
            // front() must not be called on an empty list, so a missing click ends the test here.
            // The reported text comes without its markers.
            ASSERT_EQ(clicks.size(), 1u);
            EXPECT_EQ(clicks.front(), c.reported);
        } else {
            EXPECT_TRUE(clicks.empty());
        }
    }
}

TEST_F(ColorMemoTest, InactiveHotSpotsColourAndReportNothing) {
    // The markers are the same as before but setHotSpot is never called, so they alone must not
    // change the pointer, the colour or the clicks.
    auto memo = makeMemo(QStringLiteral("see \x1EHELP\x1F here\n"));
    int clicks = 0;
    QObject::connect(memo.get(), &TColorMemo::hotSpotClicked,
                     [&clicks](const QString&) { ++clicks; });
    const QRect help = charsRect(*memo, position(*memo, "HELP"), 4);
    QTest::mouseMove(memo->viewport(), help.center());
    EXPECT_EQ(memo->viewport()->cursor().shape(), Qt::IBeamCursor);
    QTest::mouseClick(memo->viewport(), Qt::LeftButton, Qt::NoModifier, help.center());
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(countColor(shot(*memo), help, kBlue), 0);
}

} // namespace
} // namespace kx
