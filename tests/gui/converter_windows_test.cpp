// The converter windows and the code file conversions of the "&Extras"
// menu, worked through their real widgets and the scripted prompter.

#include "app/language_file.h"
#include "shell_fixture.h"
#include "tools/converter_commands.h"
#include "tools/number_windows.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolBar>
#include <array>

namespace kxtest {
namespace {

// Runs the number, BCD and character windows and the six file conversions against a started German
// form. Window tests open a window by its menu entry, wait for real keyboard focus and send
// keystrokes, because the fields act only while they hold the focus; the result is then read from
// the neighbouring fields and the message line. Conversion tests write input files, tell the
// prompter which dialogs to expect and how to answer, trigger the menu entry, and compare the
// bytes left on disk. The expected dialogs have to be in place before the trigger, since the
// checks follow directly after it.
const QString kDone = QStringLiteral("Konversion abgeschlossen!");

// Adds the keyboard helpers to the shell fixture. Each test calls startGerman() before it uses
// them.
class ConverterWindowsTest : public ShellTest {
protected:
    // Searches the form's children by type, so the reference is to the object the form holds and
    // the test must not delete it.
    kx::ConverterCommands& converters() {
        auto* found = form().findChild<kx::ConverterCommands*>();
        EXPECT_NE(found, nullptr);
        return *found;
    }

    // Opens the window by its menu entry and gives `field` the focus, empty.
    void focusEmpty(kx::ConverterWindow* window, const char* entry, QLineEdit* field) {
        // Triggering the entry again while the window is already open is normal here: the tests
        // call this for each value they type.
        form().action(QString::fromLatin1(entry))->trigger();
        ASSERT_TRUE(window->isVisible());
        // Activation is granted by the window system some time after show, so it is waited for.
        // Without an active window setFocus() would not give the field the real focus, and typing
        // would convert nothing.
        ASSERT_TRUE(QTest::qWaitFor([window] { return QApplication::activeWindow() == window; }));
        field->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([field] { return field->hasFocus(); }));
        field->selectAll();
        // Deleting the selection is a key event too, so the window sees an empty field before the
        // new text arrives.
        QTest::keyClick(field, Qt::Key_Delete);
    }

    void typeInto(kx::ConverterWindow* window, const char* entry, QLineEdit* field,
                  const QString& text) {
        // A failed ASSERT in focusEmpty() leaves only that helper. The typing below still runs, so
        // the first reported failure is the one to read.
        focusEmpty(window, entry, field);
        // The characters arrive one by one, and the window reacts to each intermediate text: "255"
        // passes through "2" and "25". Expectations hold for the last state only.
        QTest::keyClicks(field, text);
    }
};

TEST_F(ConverterWindowsTest, DecimalHexadecimalAndBinaryFollowTheTypedField) {
    startGerman();
    kx::Tdhb* w = converters().dhbWindow();
    EXPECT_TRUE(w->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_FALSE(w->isModal());
    // Eight hexadecimal digits are 32 bits, which matches the 32 binary digits expected for
    // 80000000 below.
    EXPECT_EQ(w->h->maxLength(), 8);
    struct Case {
        char field;
        const char* typed;
        const char* d;
        const char* h;
        const char* b;
    };
    // The typed field matters as well as the value. Decimal 1000000000 expects an empty binary
    // field, while the larger 80000000 typed as hexadecimal expects all 32 digits. "ff" expects
    // "FF", so the typed field itself is rewritten in upper case.
    const Case cases[] = {
        {'d', "255", "255", "FF", "11111111"},
        {'d', "1000000000", "1000000000", "3B9ACA00", ""},
        {'h', "ff", "255", "FF", "11111111"},
        {'h', "80000000", "2147483648", "80000000", "10000000000000000000000000000000"},
        {'b', "101", "5", "5", "101"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Any letter other than 'd' and 'h' selects the binary field.
        QLineEdit* field = c.field == 'd' ? w->d : c.field == 'h' ? w->h : w->b;
        typeInto(w, "HexDezBin1", field, QString::fromLatin1(c.typed));
        EXPECT_EQ(w->d->text(), QString::fromLatin1(c.d));
        EXPECT_EQ(w->h->text(), QString::fromLatin1(c.h));
        EXPECT_EQ(w->b->text(), QString::fromLatin1(c.b));
        // Rewriting the typed field must leave the cursor at the end, or the next keystroke would
        // land in the middle of the number.
        EXPECT_EQ(field->cursorPosition(), field->text().size());
        EXPECT_TRUE(w->status->text().isEmpty());
    }
    // A field without the focus does not act: the others keep their texts.
    typeInto(w, "HexDezBin1", w->b, QStringLiteral("101"));
    // The binary field has the focus here. If setText() on another field converted as well, the
    // fields would keep overwriting each other; 255 would turn the hexadecimal field into FF
    // instead of leaving 5.
    w->d->setText(QStringLiteral("255"));
    EXPECT_EQ(w->h->text(), QStringLiteral("5"));
    EXPECT_EQ(w->b->text(), QStringLiteral("101"));
    // OK hides the window; it stays for the next use.
    QTest::mouseClick(w->okbt, Qt::LeftButton);
    EXPECT_FALSE(w->isVisible());
}

// One refused input: the field to type into, the text, and the message fragment expected in each
// language.
struct RefusedCase {
    char field;
    const char* typed;
    const char* german;
    const char* english;
};

TEST_F(ConverterWindowsTest, TextThatIsNoNumberOfTheFieldIsNamedAndShowsNoValue) {
    startGerman();
    kx::Tdhb* w = converters().dhbWindow();
    // Most texts go wrong only part of the way: "1G2" is a valid 1 first, and "1012" a valid 101,
    // so values already shown must be taken away again. The twenty nines exceed even an unsigned
    // 64-bit integer, whose maximum is about 1.8E19, and need the message about size rather than
    // the one about form.
    const RefusedCase cases[] = {
        {'d', "-1", "Keine Dezimalzahl", "No decimal number"},
        {'d', "3.5", "Keine Dezimalzahl", "No decimal number"},
        {'d', "abc", "Keine Dezimalzahl", "No decimal number"},
        {'h', "1G2", "Keine Hexadezimalzahl", "No hexadecimal number"},
        {'b', "1012", "Keine Bin\u00E4rzahl", "No binary number"},
        {'d', "99999999999999999999", "zu gro\u00DF", "too large"},
    };
    for (const bool german : {true, false}) {
        // The language texts are empty, so the flag alone has to switch the messages.
        w->applyLanguage(kx::LanguageTexts{}, german);
        for (const RefusedCase& c : cases) {
            SCOPED_TRACE(std::string(c.typed) + (german ? " German" : " English"));
            QLineEdit* field = c.field == 'd' ? w->d : c.field == 'h' ? w->h : w->b;
            // A value first, so that stale texts would show.
            typeInto(w, "HexDezBin1", w->d, QStringLiteral("255"));
            typeInto(w, "HexDezBin1", field, QString::fromLatin1(c.typed));
            EXPECT_EQ(field->text(), QString::fromLatin1(c.typed)) << "nothing dropped";
            for (QLineEdit* other : {w->d, w->h, w->b}) {
                if (other != field) {
                    EXPECT_TRUE(other->text().isEmpty()) << other->objectName().toStdString();
                }
            }
            // The message is searched for the fragment, so it may say more, such as the refused
            // text.
            EXPECT_TRUE(
                w->status->text().contains(QString::fromUtf8(german ? c.german : c.english)))
                << w->status->text().toStdString();
            // A number again: the line is cleared.
            QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
            // The selected text is replaced by 1, which has the same value in all three bases. One
            // expected decimal text therefore serves whichever field was typed into.
            QTest::keyClicks(field, QStringLiteral("1"));
            EXPECT_TRUE(w->status->text().isEmpty());
            EXPECT_EQ(w->d->text(), QStringLiteral("1"));
        }
    }
}

TEST_F(ConverterWindowsTest, BcdNumberAndBytesFollowEachOther) {
    startGerman();
    kx::Tbcd* w = converters().bcdWindow();
    // Joins the seven byte fields with single spaces. Seven empty fields give a string of exactly
    // six spaces, which is what the refusals below compare with.
    const auto bytes = [w] {
        QStringList list;
        for (QLineEdit* field : w->byteFields) {
            list << field->text();
        }
        return list.join(u' ');
    };
    EXPECT_EQ(bytes(), QStringLiteral("0 0 0 0 0 0 0"));
    struct Case {
        const char* typed;
        const char* bytes;
    };
    // The bytes are decimal but read best in hexadecimal. 123 is 1.23E2: 0 32 18 48 is 00 20 12
    // 30, exponent 002, sign digit 0, then the digits 1230. -0.5 is -5E-1: 153 152 80 is 99 98 50,
    // where 999 stands for 1000 - 1 and the sign digit is 8. For 5E-3 the exponent is 997, giving
    // 99 70.
    const Case cases[] = {
        {"123", "0 32 18 48 0 0 0"},
        {"-0.5", "153 152 80 0 0 0 0"},
        {"5E-3", "153 112 80 0 0 0 0"},
        {"0.005", "153 112 80 0 0 0 0"},
        // Zero leaves the bytes of the number before.
        {"0.000", "153 112 80 0 0 0 0"},
    };
    // The order of the cases counts: the last one expects the bytes of the case before it. It also
    // shows that emptying the number field does not clear the bytes, because that happens before
    // 0.000 is typed.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        typeInto(w, "DezBCD1", w->nr, QString::fromLatin1(c.typed));
        EXPECT_EQ(bytes(), QString::fromLatin1(c.bytes));
        EXPECT_TRUE(w->range->text().isEmpty());
    }
    // An exponent the two digits cannot hold: the window says why, and the
    // bytes of 1E10 do not stand as if they were this number's.
    typeInto(w, "DezBCD1", w->nr, QStringLiteral("1E100"));
    EXPECT_EQ(bytes(), QStringLiteral("      "));
    EXPECT_TRUE(w->range->text().contains(QStringLiteral("100")));
    // No number: said so, and no bytes of the number before.
    const std::pair<bool, QString> languages[] = {{true, QStringLiteral("Keine Zahl")},
                                                  {false, QStringLiteral("No number")}};
    for (const auto& [german, said] : languages) {
        w->applyLanguage(kx::LanguageTexts{}, german);
        // "1a2" and "2E1x5" begin as valid numbers, so bytes are filled in midway and have to be
        // emptied when the wrong character arrives.
        for (const char* typed : {"abc", "1a2", "2E1x5", "-"}) {
            SCOPED_TRACE(typed);
            typeInto(w, "DezBCD1", w->nr, QStringLiteral("123"));
            // Proves that there are bytes to lose; otherwise the empty fields expected below could
            // have been empty all along.
            ASSERT_EQ(bytes(), QStringLiteral("0 32 18 48 0 0 0"));
            typeInto(w, "DezBCD1", w->nr, QString::fromLatin1(typed));
            EXPECT_EQ(w->nr->text(), QString::fromLatin1(typed));
            EXPECT_EQ(bytes(), QStringLiteral("      "));
            EXPECT_TRUE(w->range->text().startsWith(said)) << w->range->text().toStdString();
        }
    }
    w->applyLanguage(kx::LanguageTexts{}, true);

    // Bytes typed: the number follows.
    typeInto(w, "DezBCD1", w->nr, QStringLiteral("123"));
    // 52 is hexadecimal 34 and replaces 12, so the digits 1230 become 3430. The exponent bytes are
    // untouched and still give E02.
    typeInto(w, "DezBCD1", w->byteFields[2], QStringLiteral("52"));
    EXPECT_EQ(w->nr->text(), QStringLiteral("3,4300000E02"));
    typeInto(w, "DezBCD1", w->byteFields[0], QStringLiteral("153"));
    typeInto(w, "DezBCD1", w->byteFields[1], QStringLiteral("112"));
    // 153 112 is 99 70 in hexadecimal: exponent 997, read as 997 - 1000 = -3, with sign digit 0.
    // The digits stay as they were.
    EXPECT_EQ(w->nr->text(), QStringLiteral("3,4300000E-3"));
    // A byte above 255 leaves the number as the last valid bytes gave it.
    typeInto(w, "DezBCD1", w->byteFields[3], QStringLiteral("30"));
    // 30 is hexadecimal 1E. Its halves 1 and 14 are written out one after the other, so 3,4 is
    // followed by 1, 14 and zeros, and the text is one character longer than before.
    EXPECT_EQ(w->nr->text(), QStringLiteral("3,41140000E-3"));
    // The cursor stands behind "30", so this key makes 300, the first value no byte can hold.
    QTest::keyClick(w->byteFields[3], Qt::Key_0);
    EXPECT_EQ(w->byteFields[3]->text(), QStringLiteral("300"));
    EXPECT_EQ(w->nr->text(), QStringLiteral("3,41140000E-3"));
    // A field without the focus does not act.
    w->nr->setText(QStringLiteral("7"));
    EXPECT_EQ(w->byteFields[2]->text(), QStringLiteral("52"));
}

TEST_F(ConverterWindowsTest, CharacterAndByteFollowEachOther) {
    startGerman();
    kx::Tasc* w = converters().ascWindow();
    struct Case {
        const char* typed;
        QString character;
    };
    // A leading & marks a hexadecimal byte, in either letter case: &41 is 65. Byte 128 expects the
    // euro sign, as in Windows-1252; in Latin-1 it would be a control character.
    const Case cases[] = {{"65", QStringLiteral("A")},
                          {"&41", QStringLiteral("A")},
                          {"&ff", QStringLiteral("\u00ff")},
                          {"128", QStringLiteral("\u20ac")},
                          {"233", QStringLiteral("\u00e9")}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        typeInto(w, "ASCIIByte1", w->bt, QString::fromLatin1(c.typed));
        EXPECT_EQ(w->ac->text(), c.character);
        EXPECT_TRUE(w->status->text().isEmpty());
    }
    // No byte: no character, not that of the low byte, and the window says so.
    const std::pair<bool, QString> languages[] = {{true, QStringLiteral("Kein Byte")},
                                                  {false, QStringLiteral("No byte")}};
    for (const auto& [german, said] : languages) {
        w->applyLanguage(kx::LanguageTexts{}, german);
        // 321 is 256 + 65, so a conversion that kept only the low byte would show "A" again, the
        // very character put there before. "300" and "6a" pass through valid bytes while being
        // typed.
        for (const char* typed : {"300", "321", "-1", "&G", "6a"}) {
            SCOPED_TRACE(typed);
            typeInto(w, "ASCIIByte1", w->bt, QStringLiteral("65"));
            ASSERT_EQ(w->ac->text(), QStringLiteral("A"));
            typeInto(w, "ASCIIByte1", w->bt, QString::fromLatin1(typed));
            EXPECT_TRUE(w->ac->text().isEmpty());
            EXPECT_TRUE(w->status->text().startsWith(said)) << w->status->text().toStdString();
        }
    }
    w->applyLanguage(kx::LanguageTexts{}, true);
    // Characters beyond ASCII, typed as a keyboard layout would give them.
    focusEmpty(w, "ASCIIByte1", w->ac);
    // The event carries its text separately from the key code, which allows characters that have
    // no key of their own in the test library's ASCII typing.
    QTest::sendKeyEvent(QTest::Click, w->ac, Qt::Key_unknown, QStringLiteral("\u00fc"),
                        Qt::NoModifier);
    EXPECT_EQ(w->bt->text(), QStringLiteral("252"));
    focusEmpty(w, "ASCIIByte1", w->ac);
    QTest::sendKeyEvent(QTest::Click, w->ac, Qt::Key_unknown, QStringLiteral("\u20ac"),
                        Qt::NoModifier);
    EXPECT_EQ(w->bt->text(), QStringLiteral("128"));
    w->ac->selectAll();
    QTest::keyClick(w->ac, Qt::Key_Delete);
    // Emptying the character empties the byte too, so no stale number is left beside an empty
    // field.
    EXPECT_TRUE(w->bt->text().isEmpty());
    // A field without the focus does not act.
    typeInto(w, "ASCIIByte1", w->bt, QStringLiteral("66"));
    w->ac->setText(QStringLiteral("Z"));
    EXPECT_EQ(w->bt->text(), QStringLiteral("66"));
}

TEST_F(ConverterWindowsTest, ShortcutsAndToolButtonsShowTheWindows) {
    startGerman();
    activate();
    QTest::keyClick(&form(), Qt::Key_F7, Qt::ControlModifier);
    EXPECT_TRUE(converters().bcdWindow()->isVisible());
    // The converter window just shown may have taken the activation. The shortcuts belong to the
    // main window and need it active again before each key.
    activate();
    QTest::keyClick(&form(), Qt::Key_F8, Qt::ControlModifier);
    EXPECT_TRUE(converters().ascWindow()->isVisible());
    activate();
    QTest::keyClick(&form(), Qt::Key_F6, Qt::ControlModifier);
    EXPECT_TRUE(converters().dhbWindow()->isVisible());
    // Hidden first, so that the next check proves the tool button and not the shortcut before it.
    converters().dhbWindow()->hide();
    form().action(QStringLiteral("BtnHexDezBin"))->trigger();
    EXPECT_TRUE(converters().dhbWindow()->isVisible());
    // The buttons sit on the tool bar.
    auto* bar = form().findChild<QToolBar*>(QStringLiteral("ToolBar1"));
    ASSERT_NE(bar, nullptr);
    for (const char* name : {"BtnHexDezBin", "BtnDezBCD", "BtnASCIIByte"}) {
        EXPECT_TRUE(bar->actions().contains(form().action(QString::fromLatin1(name)))) << name;
    }
}

TEST_F(ConverterWindowsTest, MenuEntriesInTheirOrder) {
    startGerman();
    auto* extras = form().findChild<QMenu*>(QStringLiteral("Extras1"));
    ASSERT_NE(extras, nullptr);
    auto* convert = form().findChild<QMenu*>(QStringLiteral("Dateienkonvertieren1"));
    ASSERT_NE(convert, nullptr);
    QStringList names;
    // Separators have no name worth comparing and are recorded as "-", so the grouping is checked
    // together with the order.
    for (const QAction* entry : convert->actions()) {
        names << (entry->isSeparator() ? QStringLiteral("-") : entry->objectName());
    }
    EXPECT_EQ(names,
              (QStringList{"BinrDezimal1", "BinrHexadezimal1", "-", "DezimalBinr1",
                           "DezimalHexadezimal1", "-", "HexadezimalBinr1", "HexadezimalDezimal1"}));
    auto* umrechner = form().findChild<QMenu*>(QStringLiteral("Umrechner1"));
    ASSERT_NE(umrechner, nullptr);
    EXPECT_EQ(extras->actions().value(0), umrechner->menuAction());
    EXPECT_EQ(extras->actions().value(1), convert->menuAction());
    // Captions are compared with lines of the language file itself, so a changed translation does
    // not break the test but a wrong line number does.
    EXPECT_EQ(umrechner->title(), languageLine(QStringLiteral("Deutsch.lng"), 34));
    EXPECT_EQ(form().action(QStringLiteral("DezimalBinr1"))->text(),
              languageLine(QStringLiteral("Deutsch.lng"), 41));
    EXPECT_EQ(form().action(QStringLiteral("DezBCD1"))->shortcut(),
              QKeySequence(Qt::CTRL | Qt::Key_F7));
    EXPECT_EQ(converters().dhbWindow()->windowTitle(),
              languageLine(QStringLiteral("Deutsch.lng"), 150));
    EXPECT_EQ(converters().ascWindow()->byt->text(),
              languageLine(QStringLiteral("Deutsch.lng"), 159));
}

// One menu conversion: its action name, the title both file dialogs must carry, and the input with
// the exact output bytes.
struct Conversion {
    const char* entry;
    const char* title;
    QByteArray input;
    QByteArray output;
};

// Text files hold one value per line, ended by CR LF; hexadecimal output has two digits, so 5
// becomes 05. Decimal 300 is reduced to its low byte, 300 - 256 = 44 or 2C, unlike in the
// character window, which refuses 300. Binary data is given with its length, so that its size does
// not depend on a terminating zero.
const std::array<Conversion, 6> kConversions{{
    {"BinrDezimal1", "Bin\u00e4r -> Dezimal", QByteArray("\x02\x05\x37", 3), "2\r\n5\r\n55\r\n"},
    {"BinrHexadezimal1", "Bin\u00e4r -> Hexadezimal", QByteArray("\x02\x05\x37", 3),
     "02\r\n05\r\n37\r\n"},
    {"DezimalBinr1", "Dezimal -> Bin\u00e4r", "300\r\n2\r\n", QByteArray("\x2c\x02", 2)},
    {"DezimalHexadezimal1", "Dezimal -> Hexadezimal", "300\r\n2\r\n", "2C\r\n02\r\n"},
    {"HexadezimalBinr1", "Hexadezimal -> Bin\u00e4r", "2C\r\nFF\r\n", QByteArray("\x2c\xff", 2)},
    {"HexadezimalDezimal1", "Hexadezimal -> Dezimal", "2C\r\nFF\r\n", "44\r\n255\r\n"},
}};

TEST_F(ConverterWindowsTest, EachConversionAsksBeforeReplacingAFile) {
    startGerman();
    for (const Conversion& c : kConversions) {
        // Both files are written afresh for each answer, so the result of "yes" cannot pass for
        // the untouched file of "no".
        for (const Answer answer : {Answer::Yes, Answer::No}) {
            SCOPED_TRACE(std::string(c.entry) + (answer == Answer::Yes ? " yes" : " no"));
            const QString input = doc(QStringLiteral("in_%1").arg(QLatin1String(c.entry)));
            const QString output = doc(QStringLiteral("out_%1").arg(QLatin1String(c.entry)));
            writeBytes(input, c.input);
            writeBytes(output, "old");
            const QString title = QString::fromUtf8(c.title);
            prompter.expectOpenFile({.title = title, .answer = input});
            // The save dialog has to start in the folder of the input and propose the input's own
            // name.
            prompter.expectSaveFile({.title = title,
                                     .folder = QFileInfo(input).absolutePath(),
                                     .answer = output,
                                     .fileName = QFileInfo(input).fileName()});
            prompter.expectMessage(askOverwrite(answer));
            // After "no" there is no completion message to expect; the prompter's check and the
            // old contents together show that the conversion stopped.
            if (answer == Answer::Yes) {
                prompter.expectMessage(
                    {kDone, false, QStringLiteral("Fertig"), Icon::Information, Buttons::Ok});
            }
            form().action(QString::fromLatin1(c.entry))->trigger();
            prompter.verifyAllConsumed();
            EXPECT_EQ(readBytes(output), answer == Answer::Yes ? c.output : QByteArray("old"));
        }
    }
    // A new output is written without a question.
    const QString input = doc(QStringLiteral("code.bin"));
    writeBytes(input, QByteArray("\x41", 1));
    // Only the answers matter here; titles and folders were checked in the loop above.
    prompter.expectOpenFile({.answer = input});
    prompter.expectSaveFile({.answer = doc(QStringLiteral("new.ml"))});
    prompter.expectMessage(
        {kDone, false, QStringLiteral("Fertig"), Icon::Information, Buttons::Ok});
    form().action(QStringLiteral("BinrDezimal1"))->trigger();
    prompter.verifyAllConsumed();
    EXPECT_EQ(readBytes(doc(QStringLiteral("new.ml"))), QByteArray("65\r\n"));
}

TEST_F(ConverterWindowsTest, CancellingADialogConvertsNothing) {
    startGerman();
    // An empty answer stands for a cancelled dialog. No save dialog is expected after it.
    prompter.expectOpenFile({.answer = std::nullopt});
    form().action(QStringLiteral("DezimalBinr1"))->trigger();
    prompter.verifyAllConsumed();
    const QString input = doc(QStringLiteral("code.ml"));
    writeBytes(input, "1\r\n");
    prompter.expectOpenFile({.answer = input});
    // Cancelling the second dialog must end the conversion as well, without a message of any kind.
    prompter.expectSaveFile({.answer = std::nullopt});
    form().action(QStringLiteral("DezimalBinr1"))->trigger();
    prompter.verifyAllConsumed();
}

TEST_F(ConverterWindowsTest, FailuresAreReportedAndTheOldOutputKept) {
    startGerman();
    const QString output = doc(QStringLiteral("out.bin"));
    // The input cannot be read.
    writeBytes(output, "old");
    const QString missing = doc(QStringLiteral("missing.ml"));
    prompter.expectOpenFile({.answer = missing});
    prompter.expectSaveFile({.answer = output});
    // The question about overwriting comes before the input is read, so the user has already
    // agreed when the error appears. The old output must survive even then.
    prompter.expectMessage(askOverwrite(Answer::Yes));
    prompter.expectMessage(errorNaming(QDir::toNativeSeparators(missing)));
    form().action(QStringLiteral("DezimalBinr1"))->trigger();
    prompter.verifyAllConsumed();
    EXPECT_EQ(readBytes(output), QByteArray("old"));

    // A line that is no number: named with its number and text.
    const QString input = doc(QStringLiteral("code.ml"));
    // Two good lines come before the bad one. The old output staying whole shows that nothing is
    // written until the entire input has been converted. Lines count from 1, hence "Zeile 3".
    writeBytes(input, "1\r\n2\r\nzwei\r\n4\r\n");
    prompter.expectOpenFile({.answer = input});
    prompter.expectSaveFile({.answer = output});
    prompter.expectMessage(askOverwrite(Answer::Yes));
    prompter.expectMessage(errorNaming(QStringLiteral("Zeile 3 ist keine lesbare Zahl: zwei")));
    form().action(QStringLiteral("DezimalBinr1"))->trigger();
    prompter.verifyAllConsumed();
    EXPECT_EQ(readBytes(output), QByteArray("old"));

    // The output cannot be written: its folder does not exist.
    writeBytes(input, "1\r\n");
    const QString unwritable = doc(QStringLiteral("no such folder/out.bin"));
    prompter.expectOpenFile({.answer = input});
    prompter.expectSaveFile({.answer = unwritable});
    // No question about overwriting comes first, since no such file exists. The error has to name
    // the output path, written with the platform's separators, and not the readable input.
    prompter.expectMessage(errorNaming(QDir::toNativeSeparators(unwritable)));
    form().action(QStringLiteral("DezimalBinr1"))->trigger();
    prompter.verifyAllConsumed();
    EXPECT_FALSE(QFile::exists(unwritable));
}

} // namespace
} // namespace kxtest
