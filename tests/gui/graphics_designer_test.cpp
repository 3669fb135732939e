// The graphics designer and the picture converter with real widgets: clicks,
// the grid commands, typing into the text, loading and saving, the menu entry.

#include "app/language_file.h"
#include "app/text_bridge.h"
#include "shell_fixture.h"
#include "tools/graphics_designer.h"
#include "tools/picture_converter.h"

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QImage>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <array>
#include <memory>

namespace kxtest {
namespace {

using kx::GraphicBytes;

// Drives the two tool windows with mouse and key events and compares picture, text and files. In
// the designer the grid's 64 column bytes are the picture and the text box shows them: clicks and
// buttons go from bytes to text, typing goes from text to bytes, and loading sets both. Expected
// text comes from the program's own graphicText, so some tests also spell out digits by hand. Each
// fixture shares its ScriptedPrompter with the window; answers are queued before the click that
// needs them, and TearDown checks that none is left over.
QString hexText(const GraphicBytes& bytes) {
    return QString::fromLatin1(kx::graphicText(bytes, false));
}

class GraphicsDesignerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // Default texts are enough for these tests; the messages then come in German, which the
        // test for bad files relies on.
        designer =
            std::make_unique<kx::TGrafikd>(prompter, kx::Prompter::FileRequest{},
                                           kx::Prompter::FileRequest{}, kx::GraphicDesignerTexts{});
        // Setting the focus for typed keys needs a visible window.
        designer->show();
    }
    void TearDown() override { prompter.verifyAllConsumed(); }

    void clickCell(int column, int row) {
        // The middle of the cell, away from the border it shares.
        QTest::mouseClick(designer->grid(), Qt::LeftButton, {},
                          kx::GraphicGrid::cellRect(column, row).center());
    }
    QString outp() const { return designer->outp()->toPlainText(); }
    bool allSelected() const {
        // selectionStart is the smaller end whichever way the selection was made. An empty text
        // would also pass, so the tests check the text itself beside it.
        const QTextCursor cursor = designer->outp()->textCursor();
        return cursor.selectionStart() == 0 && cursor.selectionEnd() == outp().size();
    }
    // Types into Outp with key presses and releases, as a person does.
    void typeIntoOutp(const QString& text) {
        designer->outp()->setFocus();
        designer->outp()->selectAll();
        // Deleting by key matters: text set from code does not reach the grid, as the test for
        // saving shows with setPlainText.
        QTest::keyClick(designer->outp(), Qt::Key_Delete);
        QTest::keyClicks(designer->outp(), text);
    }
    QString path(const QString& name) const { return dir.filePath(name); }

    QTemporaryDir dir;
    ScriptedPrompter prompter;
    // Declared after the prompter and so destroyed before it, which keeps the prompter alive as
    // long as the window built with it.
    std::unique_ptr<kx::TGrafikd> designer;
};

TEST_F(GraphicsDesignerTest, StartsWhiteInHexWithTheTextSelected) {
    EXPECT_TRUE(designer->hexButton()->isChecked());
    EXPECT_TRUE(designer->saveButton()->isDefault());
    // 64 columns of two hex digits each give 128 characters.
    EXPECT_EQ(outp(), QString(128, u'0'));
    EXPECT_TRUE(allSelected());
    EXPECT_EQ(designer->grid()->bytes(), GraphicBytes{});
}

TEST_F(GraphicsDesignerTest, ClickingCellsTogglesThemAndRendersTheBytes) {
    struct Click {
        int column;
        int row;
    };
    // The last click repeats the first and takes it back. Column 0 goes 01, 81 and finally 80;
    // column 1 gets bit 1, which is 02, so the text starts with "8002". Column 63 gets bit 3 and
    // ends it with "08".
    const std::array<Click, 5> clicks{{{0, 0}, {0, 7}, {1, 1}, {63, 3}, {0, 0}}};
    GraphicBytes expected{};
    for (const Click& c : clicks) {
        SCOPED_TRACE(QStringLiteral("%1,%2").arg(c.column).arg(c.row).toStdString());
        clickCell(c.column, c.row);
        // The column picks the byte and the row the bit, with row 0 as the lowest. Exclusive or
        // follows the toggling, so a second click clears the bit.
        expected[static_cast<std::size_t>(c.column)] ^= static_cast<std::uint8_t>(1u << c.row);
        EXPECT_EQ(designer->grid()->bytes(), expected);
        EXPECT_EQ(outp(), hexText(expected));
        EXPECT_TRUE(allSelected());
    }
    EXPECT_EQ(outp().left(4), QStringLiteral("8002"));
    EXPECT_EQ(outp().right(2), QStringLiteral("08"));
}

TEST_F(GraphicsDesignerTest, AllOnOffAndInvert) {
    // One cell is set first to show that a partly filled picture becomes fully set, not inverted
    // or cleared. Only the click after that clears it.
    clickCell(5, 2);
    QTest::mouseClick(designer->allButton(), Qt::LeftButton);
    EXPECT_EQ(outp(), QString(128, u'F'));
    QTest::mouseClick(designer->allButton(), Qt::LeftButton);
    EXPECT_EQ(outp(), QString(128, u'0'));
    clickCell(2, 0);
    QTest::mouseClick(designer->invertButton(), Qt::LeftButton);
    GraphicBytes expected{};
    expected.fill(0xFF);
    // Cell (2, 0) is bit 0 of byte 2, so its 01 inverts to FE while the empty bytes become FF.
    expected[2] = 0xFE;
    EXPECT_EQ(designer->grid()->bytes(), expected);
    EXPECT_EQ(outp(), hexText(expected));
    EXPECT_TRUE(allSelected());
}

TEST_F(GraphicsDesignerTest, HexDecimalSwitchRendersTheSamePicture) {
    typeIntoOutp(QStringLiteral("0A"));
    QTest::mouseClick(designer->decimalButton(), Qt::LeftButton);
    QString expected = QStringLiteral("10");
    // Hex 0A is decimal 10; the other 63 columns follow as zeros.
    for (int i = 0; i < 63; ++i) {
        expected += QStringLiteral(",0");
    }
    EXPECT_EQ(outp(), expected);
    EXPECT_TRUE(allSelected());
    QTest::mouseClick(designer->hexButton(), Qt::LeftButton);
    // Switching writes the whole picture again, so the two digits typed come back filled up to
    // 128.
    EXPECT_EQ(outp(), QStringLiteral("0A") + QString(126, u'0'));
}

TEST_F(GraphicsDesignerTest, TypingIntoOutpRedrawsTheGridAndKeepsTheText) {
    struct Case {
        const char* name;
        bool decimal;
        QString text;
        GraphicBytes bytes;
    };
    GraphicBytes ff{};
    ff[0] = 0xFF;
    GraphicBytes counted{};
    counted[0] = 1;
    counted[1] = 2;
    counted[2] = 3;
    // Values outside a byte keep their low eight bits: 300 is 256 + 44 and leaves 44, and -1
    // leaves 255. Columns the text does not reach become 0, which clears the 3 left by the case
    // before.
    GraphicBytes low{};
    low[0] = 44;
    low[1] = 255;
    // Order matters: the check after the loop expects the bytes of the last case. In "ff0" the
    // third digit is half a pair and is ignored.
    const std::array<Case, 4> cases{{
        {"lower-case hex", false, QStringLiteral("ff"), ff},
        {"one digit more changes nothing", false, QStringLiteral("ff0"), ff},
        {"decimal 1,2,3", true, QStringLiteral("1,2,3"), counted},
        {"decimal low bits", true, QStringLiteral("300,-1"), low},
    }};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The number base is chosen before typing, because the switch renders the text box anew
        // and would overwrite what was typed.
        QTest::mouseClick(c.decimal ? designer->decimalButton() : designer->hexButton(),
                          Qt::LeftButton);
        typeIntoOutp(c.text);
        EXPECT_EQ(designer->grid()->bytes(), c.bytes);
        EXPECT_EQ(outp(), c.text);
    }
    // A single character leaves the grid as it was.
    QTest::mouseClick(designer->hexButton(), Qt::LeftButton);
    typeIntoOutp(QStringLiteral("7"));
    // Emptying the box by key did not clear the grid either: it still holds the bytes of the last
    // case.
    EXPECT_EQ(designer->grid()->bytes(), low);
}

TEST_F(GraphicsDesignerTest, SavedSpriteIsTheGraphicsFileOfTheCopiedBytes) {
    clickCell(0, 0);
    clickCell(3, 5);
    clickCell(40, 7);
    // Worked out by hand from the clicks: row 0 gives 01, row 5 gives 20 and row 7 gives 80.
    GraphicBytes sprite{};
    sprite[0] = 0x01;
    sprite[3] = 0x20;
    sprite[40] = 0x80;
    // Taken while the designer is still in hex, because the second designer starts in hex and its
    // text is compared with this.
    const QString copied = outp();
    EXPECT_EQ(copied, hexText(sprite));
    QTest::mouseClick(designer->decimalButton(), Qt::LeftButton);
    // Makes the box disagree with the grid. The file must come from the grid's bytes, whichever
    // base is selected, and saving must leave the text in the box alone.
    designer->outp()->setPlainText(QStringLiteral("typed, not yet read"));
    prompter.expectSaveFile({.answer = path(QStringLiteral("sprite.txt"))});
    QTest::mouseClick(designer->saveButton(), Qt::LeftButton);
    EXPECT_EQ(readBytes(path(QStringLiteral("sprite.txt"))).toStdString(),
              kx::graphicFileText(sprite));
    EXPECT_EQ(outp(), QStringLiteral("typed, not yet read"));

    // Loading it in a new designer draws the same sprite.
    kx::TGrafikd other(prompter, {}, {}, {});
    prompter.expectOpenFile({.answer = path(QStringLiteral("sprite.txt"))});
    QTest::mouseClick(other.loadButton(), Qt::LeftButton);
    EXPECT_EQ(other.grid()->bytes(), sprite);
    EXPECT_EQ(other.outp()->toPlainText(), copied);
}

TEST_F(GraphicsDesignerTest, ABadFileSaysLineAndReasonAndChangesNothing) {
    // A set cell makes the picture differ from an empty one, so a load that cleared the grid
    // before failing would be noticed.
    clickCell(9, 4);
    const GraphicBytes before = designer->grid()->bytes();
    const QString textBefore = outp();
    QByteArray shortFile;
    for (int i = 0; i < 10; ++i) {
        shortFile += QByteArray::number(i) + "\r\n";
    }
    QByteArray badLine;
    for (int i = 0; i < 64; ++i) {
        badLine += (i == 4 ? QByteArray("zw\xF6lf") : QByteArray::number(i)) + "\r\n";
    }
    struct Case {
        const char* name;
        QByteArray content;
        QString says;
    };
    const std::array<Case, 2> cases{{
        {"short", shortFile, QStringLiteral("Zeile 11: die Datei endet hier")},
        {"not a number", badLine, QStringLiteral("Zeile 5: \"zwölf\" ist keine ganze")},
    }};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = path(QStringLiteral("bad.txt"));
        writeBytes(file, c.content);
        prompter.expectOpenFile({.answer = file});
        prompter.expectMessage({.text = c.says, .textIsPart = true, .icon = Icon::Error});
        QTest::mouseClick(designer->loadButton(), Qt::LeftButton);
        // Checked inside the loop so that a missing message is reported under the name of its
        // case.
        prompter.verifyAllConsumed();
        EXPECT_EQ(designer->grid()->bytes(), before);
        EXPECT_EQ(outp(), textBefore);
    }
    // A file that is not there names the file.
    prompter.expectOpenFile({.answer = path(QStringLiteral("none.txt"))});
    prompter.expectMessage(
        {.text = QStringLiteral("none.txt"), .textIsPart = true, .icon = Icon::Error});
    QTest::mouseClick(designer->loadButton(), Qt::LeftButton);
    EXPECT_EQ(designer->grid()->bytes(), before);
}

TEST(GraphicDesignerTexts, CaptionsComeFromTheirLanguageLines) {
    kx::LanguageTexts texts;
    for (int n = 1; n <= 236; ++n) {
        texts.texts.push_back("line " + std::to_string(n));
    }
    const kx::GraphicDesignerTexts got = kx::graphicDesignerTexts(texts, false);
    const std::array<std::pair<QString, int>, 8> expected{{{got.caption, 206},
                                                           {got.group, 207},
                                                           {got.hex, 208},
                                                           {got.decimal, 209},
                                                           {got.allOnOff, 210},
                                                           {got.invert, 211},
                                                           {got.load, 212},
                                                           {got.save, 213}}};
    for (const auto& [caption, line] : expected) {
        EXPECT_EQ(caption, QStringLiteral("line %1").arg(line));
    }
    EXPECT_FALSE(got.german);
    ScriptedPrompter prompter;
    // Built from the same texts to show that they reach the widgets and not only the structure.
    kx::TGrafikd designer(prompter, {}, {}, got);
    EXPECT_EQ(designer.windowTitle(), QStringLiteral("line 206"));
    EXPECT_EQ(designer.findChild<QGroupBox*>()->title(), QStringLiteral("line 207"));
    EXPECT_EQ(designer.invertButton()->text(), QStringLiteral("line 211"));
}

// The picture converter.
class PictureConverterTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // The second argument is the flag for German; this fixture runs in English.
        converter = std::make_unique<kx::TFormpp>(prompter, false);
        converter->show();
    }
    void TearDown() override { prompter.verifyAllConsumed(); }
    // A line break after the last line would give a fifth, empty entry, so the check for four
    // lines also rules that out.
    QStringList lines() const { return converter->textBox()->toPlainText().split(u'\n'); }
    QString path(const QString& name) const { return dir.filePath(name); }

    QTemporaryDir dir;
    ScriptedPrompter prompter;
    std::unique_ptr<kx::TFormpp> converter;
};

// The window and its dialogs speak the interface's language.
TEST(PictureConverterLanguage, CaptionAndDialogTitlesFollowTheInterface) {
    struct Case {
        bool german;
        const char* caption;
        const char* load;
    };
    for (const Case& c : {Case{true, "Mosaikel Bildkonverter", "Bild laden"},
                          Case{false, "Mosaikel picture converter", "Load Picture"}}) {
        SCOPED_TRACE(c.caption);
        ScriptedPrompter prompter;
        kx::TFormpp converter(prompter, c.german);
        EXPECT_EQ(converter.windowTitle(), QString::fromLatin1(c.caption));
        // The dialog is cancelled, as only its title matters here; no picture is loaded.
        prompter.expectOpenFile({.title = QString::fromLatin1(c.load), .answer = std::nullopt});
        QTest::mouseClick(converter.loadButton(), Qt::LeftButton);
        prompter.verifyAllConsumed();
    }
}

TEST_F(PictureConverterTest, PixelClicksAndTheHexDecimalSwitch) {
    // Each text line covers eight pixel rows, so four lines make 32 rows; 150 columns of two
    // digits give 300 characters.
    ASSERT_EQ(lines().size(), 4);
    for (const QString& line : lines()) {
        EXPECT_EQ(line, QString(300, u'0'));
    }
    // Row 7 is the highest bit of the first line, hence 80 in column 0. Below, row 8 is bit 0 of
    // the second line, and column 2 starts at digit 4, hence 01 there.
    QTest::mouseClick(converter->area(), Qt::LeftButton, {}, QPoint(0, 7));
    EXPECT_EQ(lines()[0].left(2), QStringLiteral("80"));
    QTest::mouseClick(converter->area(), Qt::LeftButton, {}, QPoint(2, 8));
    EXPECT_EQ(lines()[1].mid(4, 2), QStringLiteral("01"));
    QTest::mouseClick(converter->decimalButton(), Qt::LeftButton);
    EXPECT_TRUE(lines()[0].startsWith(QStringLiteral("128,0,0,")));
    EXPECT_TRUE(lines()[1].startsWith(QStringLiteral("0,0,1,0,")));
    // There are 150 columns, so 150 commas mean that the last value is followed by one too, unlike
    // in the designer's text.
    EXPECT_EQ(lines()[2].count(u','), 150);
    // Clicking a black pixel again clears it.
    QTest::mouseClick(converter->area(), Qt::LeftButton, {}, QPoint(0, 7));
    EXPECT_TRUE(lines()[0].startsWith(QStringLiteral("0,0,")));
    QTest::mouseClick(converter->hexButton(), Qt::LeftButton);
    // Switching to decimal and back keeps the picture, and clearing the first pixel did not touch
    // this one.
    EXPECT_EQ(lines()[1].mid(4, 2), QStringLiteral("01"));
}

TEST_F(PictureConverterTest, LoadsAPictureAndSavesItInItsKind) {
    // Larger than the 150 by 32 pixels that are turned into text, so it shows both what is left
    // out and what is kept for saving.
    QImage image(200, 40, QImage::Format_RGB32);
    image.fill(Qt::white);
    image.setPixel(0, 0, qRgb(0, 0, 0));
    image.setPixel(1, 9, qRgb(0, 0, 0));
    image.setPixel(3, 3, qRgb(40, 40, 40)); // dark grey counts as clear
    image.setPixel(160, 0, qRgb(0, 0, 0));  // outside the 150 columns
    image.setPixel(5, 35, qRgb(0, 0, 0));   // below the 32 rows
    const QString file = path(QStringLiteral("pic.png"));
    ASSERT_TRUE(image.save(file, "PNG"));
    prompter.expectOpenFile({.answer = file});
    QTest::mouseClick(converter->loadButton(), Qt::LeftButton);
    EXPECT_EQ(converter->pictureKind(), QByteArray("png"));
    // Pixel (0, 0) is bit 0 of column 0, giving 01 in the first line. Pixel (1, 9) is row 1 of the
    // second line, bit 1 of column 1, giving 0002. The other three pixels must leave no trace.
    QString first = QStringLiteral("01") + QString(298, u'0');
    QString second = QStringLiteral("0002") + QString(296, u'0');
    EXPECT_EQ(lines(), (QStringList{first, second, QString(300, u'0'), QString(300, u'0')}));

    // The grey pixel turns white on a click and stays clear.
    QTest::mouseClick(converter->area(), Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_EQ(converter->picture().pixel(3, 3), qRgb(255, 255, 255));
    EXPECT_EQ(lines()[0], first);
    QTest::mouseClick(converter->area(), Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_EQ(lines()[0].mid(6, 2), QStringLiteral("08"));

    // The suffix names no picture format, so the kind has to come from the picture loaded before.
    // Reading back with "PNG" given fails if another format was written.
    const QString saved = path(QStringLiteral("out.pic"));
    prompter.expectSaveFile({.answer = saved});
    QTest::mouseClick(converter->saveButton(), Qt::LeftButton);
    QImage back;
    ASSERT_TRUE(back.load(saved, "PNG"));
    // The whole picture is saved, including what the text leaves out: the size is unchanged and
    // pixel (160, 0) is still black.
    EXPECT_EQ(back.size(), QSize(200, 40));
    EXPECT_EQ(back.pixel(3, 3), qRgb(0, 0, 0));
    EXPECT_EQ(back.pixel(160, 0), qRgb(0, 0, 0));
}

TEST_F(PictureConverterTest, AnUnreadableFileKeepsThePreviousPicture) {
    // A black pixel makes the loss of the previous picture visible.
    QTest::mouseClick(converter->area(), Qt::LeftButton, {}, QPoint(4, 0));
    const QString before = converter->textBox()->toPlainText();
    const QString file = path(QStringLiteral("broken.png"));
    // The eight signature bytes of a PNG file followed by six that are no valid content, so the
    // file looks like a picture and fails on decoding. The length of 14 leaves out the literal's
    // terminating zero.
    writeBytes(file, QByteArray("\x89PNG\r\n\x1a\nbroken", 14));
    prompter.expectOpenFile({.answer = file});
    prompter.expectMessage(
        {.text = QStringLiteral("broken.png"), .textIsPart = true, .icon = Icon::Error});
    QTest::mouseClick(converter->loadButton(), Qt::LeftButton);
    EXPECT_EQ(converter->textBox()->toPlainText(), before);
    EXPECT_EQ(converter->picture().pixel(4, 0), qRgb(0, 0, 0));
    // Still the kind a converter starts with. Had the failed load changed it to png, a later save
    // would write the old picture in the wrong format.
    EXPECT_EQ(converter->pictureKind(), QByteArray("bmp"));
}

// Through the menu: a new designer on every use, the converter with it.
class GraphicsMenuTest : public ShellTest {};

TEST_F(GraphicsMenuTest, EveryUseOpensANewDesignerAndShowsTheConverter) {
    startGerman();
    QAction* entry = form().action(QStringLiteral("Grafikdesigner1"));
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->text(), QStringLiteral("&Grafikdesigner"));
    entry->trigger();
    entry->trigger();
    const auto designers = form().findChildren<kx::TGrafikd*>();
    // Both windows are found as children of the form, so Qt deletes them together with it.
    ASSERT_EQ(designers.size(), 2);
    EXPECT_NE(designers[0], designers[1]);
    for (kx::TGrafikd* d : designers) {
        EXPECT_TRUE(d->isVisible());
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Grafikdesigner"));
        EXPECT_EQ(d->loadButton()->text(), QStringLiteral("&Laden"));
    }
    const auto converters = form().findChildren<kx::TFormpp*>();
    // The second use takes the converter that is already there and does not add another.
    ASSERT_EQ(converters.size(), 1);
    EXPECT_TRUE(converters[0]->isVisible());
    // Closing only hides the window.
    designers[0]->close();
    EXPECT_FALSE(designers[0]->isVisible());
    // A closed designer stays a child of the form, so the count does not drop.
    EXPECT_EQ(form().findChildren<kx::TGrafikd*>().size(), 2);
}

} // namespace
} // namespace kxtest
