// The serial settings dialog: every control set from the link settings and
// read back, the free baud rate, the parity box, the end-code field, the
// three buttons, the device chooser and a language switch.

#include "app/language_file.h"
#include "app/text_bridge.h"
#include "qt_printers.h"
#include "scripted_prompter.h"
#include "shell_fixture.h"
#include "transfer/link_rules.h"
#include "transfer/params_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTest>
#include <array>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace kx {
namespace {

using kxtest::Buttons;
using kxtest::languageFile;
using kxtest::Icon;

// Compares field by field so that a failure names the setting that differs. A field added to
// LinkSettings must be added here as well, or the round-trip test will not notice when the dialog
// loses it.
void expectSameLink(const LinkSettings& actual, const LinkSettings& expected) {
    EXPECT_EQ(actual.Comport, expected.Comport);
    EXPECT_EQ(actual.Baudrate, expected.Baudrate);
    EXPECT_EQ(actual.Datenbits, expected.Datenbits);
    EXPECT_EQ(actual.Parity, expected.Parity);
    EXPECT_EQ(actual.Stoppbits, expected.Stoppbits);
    EXPECT_EQ(actual.Crtyp, expected.Crtyp);
    EXPECT_EQ(actual.Endcode, expected.Endcode);
    EXPECT_EQ(actual.Autoendcode, expected.Autoendcode);
    EXPECT_EQ(actual.CTS, expected.CTS);
    EXPECT_EQ(actual.Device, expected.Device);
}

// Starts from default settings and lets the callback change some of them, so a test spells out
// just the values it depends on.
LinkSettings linkWith(const std::function<void(LinkSettings&)>& change) {
    LinkSettings settings;
    change(settings);
    return settings;
}

// Two ports as the system lists them, under the list's own wording.
const QList<ListedPort> kTwoAdapters = {
    {QStringLiteral("/dev/ttyS0"), portListText(QStringLiteral("ttyS0"), QString())},
    {QStringLiteral("/dev/ttyUSB0"),
     portListText(QStringLiteral("ttyUSB0"), QStringLiteral("FT232R USB UART"))},
};

// Holds one dialog with a replaceable port list and a recorder for its applied signal. Tests drive
// the controls inside open() and then read emitted to see what the dialog handed over.
class ParamsDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The lister reads ports when it is called, not when it is set, so a test can change the
        // list between two openings. The counter shows how often the dialog asked.
        dialog.setPortLister([this] {
            ++listings;
            return ports;
        });
        // Each signal appends a copy, so emitted keeps the order of Apply and OK presses, and a
        // refused or cancelled attempt shows as a missing entry.
        QObject::connect(&dialog, &Tparams::applied,
                         [this](const LinkSettings& settings) { emitted.push_back(settings); });
    }

    // A function that returns a value cannot use ASSERT_NE, so a missing child is reported and the
    // null pointer still returned. Callers use the result at once, so a renamed control shows up
    // here first.
    template <typename Widget> Widget* child(const QString& name) {
        auto* widget = dialog.findChild<Widget*>(name);
        EXPECT_NE(widget, nullptr) << name.toStdString();
        return widget;
    }
    QLineEdit* eigbaud() { return child<QLineEdit>(QStringLiteral("eigbaud")); }
    QLineEdit* endcode() { return child<QLineEdit>(QStringLiteral("endcode")); }
    QCheckBox* parenbox() { return child<QCheckBox>(QStringLiteral("parenbox")); }
    QRadioButton* radio(const QString& name) { return child<QRadioButton>(name); }
    QComboBox* device() { return child<QComboBox>(QStringLiteral("device")); }

    // The object name of the checked radio button of a group, or "" for none.
    QString checkedIn(const QString& groupName) {
        QString checked;
        for (const QRadioButton* button :
             child<QGroupBox>(groupName)->findChildren<QRadioButton*>()) {
            if (button->isChecked()) {
                // With two buttons checked the failure is recorded and the later one is returned.
                // An exclusive group should never get that far.
                EXPECT_TRUE(checked.isEmpty()) << "two checked in " << groupName.toStdString();
                checked = button->objectName();
            }
        }
        return checked;
    }

    // Opens the dialog on `current` and works it with `act` while it shows,
    // active, as the user would; gives the dialog's result.
    int open(const LinkSettings& current, const std::function<void()>& act) {
        // The script entry has to be queued before editparam, which shows the dialog and comes
        // back with its result. The callback captures by reference, which holds because it runs
        // before open() returns.
        prompter.expectDialog(QStringLiteral("Tparams"), [&](QDialog& shown) {
            shown.activateWindow();
            // Key presses and focus changes reach the controls as they would for a user only in an
            // active window, so the test waits for that before acting.
            EXPECT_TRUE(QTest::qWaitForWindowActive(&shown));
            act();
        });
        const int result = dialog.editparam(current, prompter);
        // Fails the test when the dialog was never shown or when a message that act queued did not
        // appear.
        prompter.verifyAllConsumed();
        return result;
    }

    // A click on a button's indicator: a button stretched by its layout
    // takes clicks only on its indicator and caption, not on the space beside.
    static void click(QAbstractButton* button) {
        // Six pixels from the left edge at half height: a button 20 pixels high is clicked at (6,
        // 10).
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
    }

    // Types `text` into a line edit in place of what it holds, then leaves it
    // with Tab.
    void retype(QLineEdit* edit, const QString& text) {
        // Select and Delete come before typing so that an empty text really empties the field;
        // keyClicks with nothing to type would leave the old value. Real key presses also pass
        // through the field's input filter, which setText would not do for a validator.
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Tab);
    }

    // Starts with two ports, so the device box has three entries: the empty one at 0, ttyS0 at 1
    // and ttyUSB0 at 2.
    QList<ListedPort> ports = kTwoAdapters;
    int listings = 0;
    Tparams dialog;
    kxtest::ScriptedPrompter prompter;
    // Not emptied between two openings within a test, so tests compare with an earlier size or
    // count the entries over the whole test.
    std::vector<LinkSettings> emitted;
};

// ------------------------------------------------------------ Opening

struct ControlsCase {
    const char* what;
    LinkSettings link;
    // Object names of the radio buttons expected to be checked, one for each group, not the values
    // stored in the settings.
    QString port, baud, bits, stop, lineEnd;
    // Empty means that the field is not looked at, not that it must be empty.
    QString freeBaud; // eigbaud's text
    bool parityChecked;
    QString parity; // "peven", "podd" or ""
    QString deviceText;
    // Position in the device box, where 0 is the empty entry. It is -1 when the text stands in the
    // edit field without matching a listed port.
    int deviceIndex;
};

// The cases are loaded into the same dialog one after another, so each also shows that nothing of
// the previous case lingers. Even parity from the second case, for example, must be gone again in
// the fourth.
TEST_F(ParamsDialogTest, OpeningSetsEveryControlAndStoringGivesTheSettingsBack) {
    const auto cases = std::to_array<ControlsCase>({
        {"start values", LinkSettings{}, "com1", "baud1200", "bits8", "stop1", "cr", "", false, "",
         "", 0},
        {"free rate, even parity, listed device", linkWith([](LinkSettings& s) {
             s.Comport = "3";
             // This rate has no button of its own, so the dialog checks "eigen" and puts 4800 into
             // the free field.
             s.Baudrate = "4800";
             s.Datenbits = "7";
             s.Parity = "E";
             s.Stoppbits = "2";
             s.Crtyp = "L";
             s.Endcode = "&0D";
             s.Autoendcode = true;
             s.CTS = false;
             s.Device = "/dev/ttyUSB0";
         }),
         "com3", "eigen", "bits7", "stop2", "lf", "4800", true, "peven",
         "ttyUSB0 - FT232R USB UART", 2},
        {"odd parity, CR LF, decimal end code, a typed device", linkWith([](LinkSettings& s) {
             s.Comport = "4";
             s.Baudrate = "9600";
             s.Parity = "O";
             s.Crtyp = "F";
             s.Endcode = "26";
             // A path that is not in the port list is shown exactly as stored and selects no
             // entry, hence the index -1.
             s.Device = "/dev/serial/by-id/usb-Prolific-port0";
         }),
         "com4", "baud9600", "bits8", "stop1", "crlf", "", true, "podd",
         "/dev/serial/by-id/usb-Prolific-port0", -1},
        {"line ends ignored, slow rate, unlisted device by bare name",
         linkWith([](LinkSettings& s) {
             s.Comport = "2";
             s.Baudrate = "300";
             s.Crtyp = "I";
             s.Endcode = "&F";
             s.Device = "ttyACM0";
         }),
         "com2", "baud300", "bits8", "stop1", "ign", "", false, "", "ttyACM0", -1},
        {"600 and a listed device without description", linkWith([](LinkSettings& s) {
             s.Baudrate = "600";
             s.Device = "/dev/ttyS0";
         }),
         "com1", "baud600", "bits8", "stop1", "cr", "", false, "", "ttyS0", 1},
    });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        dialog.loadSettings(c.link);
        EXPECT_EQ(checkedIn(QStringLiteral("GroupBox1")), c.port);
        EXPECT_EQ(checkedIn(QStringLiteral("Baudrate")), c.baud);
        EXPECT_EQ(checkedIn(QStringLiteral("dbits")), c.bits);
        EXPECT_EQ(checkedIn(QStringLiteral("GroupBox2")), c.stop);
        EXPECT_EQ(checkedIn(QStringLiteral("zend")), c.lineEnd);
        if (!c.freeBaud.isEmpty()) {
            EXPECT_EQ(eigbaud()->text(), c.freeBaud);
        }
        EXPECT_EQ(parenbox()->isChecked(), c.parityChecked);
        // The two parity choices follow the box: they can be used only while it is checked.
        EXPECT_EQ(radio(QStringLiteral("peven"))->isEnabled(), c.parityChecked);
        EXPECT_EQ(radio(QStringLiteral("podd"))->isEnabled(), c.parityChecked);
        EXPECT_EQ(checkedIn(QStringLiteral("pargrp")), c.parity);
        // Settings hold code page 1252 bytes and the controls hold Unicode, so the stored code is
        // converted before comparing.
        EXPECT_EQ(endcode()->text(), fromCp1252(c.link.Endcode));
        EXPECT_EQ(child<QCheckBox>(QStringLiteral("Add"))->isChecked(), c.link.Autoendcode);
        EXPECT_EQ(child<QCheckBox>(QStringLiteral("ctssig"))->isChecked(), c.link.CTS);
        EXPECT_EQ(device()->currentText(), c.deviceText);
        EXPECT_EQ(device()->currentIndex(), c.deviceIndex);

        // Nothing comes from the base when every control holds a value.
        LinkSettings other;
        // The values set here differ from those in the cases, so a control that falls back to the
        // base is noticed. An empty device counts as a value too: the start values must give their
        // own empty device and not /dev/other.
        other.Comport = "9";
        other.Baudrate = "1";
        other.Datenbits = "x";
        other.Stoppbits = "x";
        other.Crtyp = "E";
        other.Endcode = "&7F";
        other.Device = "/dev/other";
        expectSameLink(dialog.settingsFromControls(other), c.link);
    }
}

TEST_F(ParamsDialogTest, DeviceListIsTakenAfreshAtEveryOpening) {
    // With no ports at all the box still offers the empty entry, so a user can always go back to
    // the port number.
    ports = {};
    open(LinkSettings{}, [] {});
    EXPECT_EQ(listings, 1);
    EXPECT_EQ(device()->count(), 1) << "only the empty entry";

    ports = kTwoAdapters;
    open(LinkSettings{}, [&] {
        // A failed ASSERT leaves only this callback, not the test; it guards the index accesses
        // below.
        ASSERT_EQ(device()->count(), 3);
        EXPECT_EQ(device()->itemText(0), QString());
        EXPECT_EQ(device()->itemText(1), QStringLiteral("ttyS0"));
        EXPECT_EQ(device()->itemText(2), QStringLiteral("ttyUSB0 - FT232R USB UART"));
        // The entry's data carries the device path while its text carries the readable name. The
        // path is what goes into the settings.
        EXPECT_EQ(device()->itemData(2).toString(), QStringLiteral("/dev/ttyUSB0"));
        EXPECT_EQ(device()->currentIndex(), 0);
    });
    EXPECT_EQ(listings, 2);
}

// A port's system name and description, and the line the list makes of them.
struct PortTextCase {
    QString name;
    QString description;
    QString expected;
};

TEST(ParamsDialogPorts, AdapterIsFoundByItsNameAndDescription) {
    const auto cases = std::to_array<PortTextCase>({
        {"ttyUSB0", "FT232R USB UART", "ttyUSB0 - FT232R USB UART"},
        {"ttyACM0", "Prolific PL2303", "ttyACM0 - Prolific PL2303"},
        {"ttyS0", "", "ttyS0"},
    });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected.toStdString());
        // The separator appears only when there is a description: "ttyS0" with an empty one stays
        // "ttyS0", without a trailing dash.
        EXPECT_EQ(portListText(c.name, c.description), c.expected);
    }
}

// Works on its own dialog because the fixture would install a port lister. The system is asked
// twice, once by the dialog and once here, so the test expects the ports not to change in between.
TEST(ParamsDialogPorts, WithoutAListerTheSystemsPortsAreOffered) {
    Tparams dialog;
    dialog.loadSettings(LinkSettings{});
    const QList<ListedPort> system = listedPorts();
    const auto* device = dialog.findChild<QComboBox*>(QStringLiteral("device"));
    ASSERT_NE(device, nullptr);
    // One more than the system lists, for the empty entry at the top. On a computer without ports
    // the count is 1 and the loop below does not run.
    ASSERT_EQ(device->count(), system.size() + 1);
    for (qsizetype i = 0; i < system.size(); ++i) {
        SCOPED_TRACE(system[i].device.toStdString());
        EXPECT_EQ(device->itemText(static_cast<int>(i + 1)), system[i].text);
        EXPECT_EQ(device->itemData(static_cast<int>(i + 1)).toString(), system[i].device);
    }
}

// ------------------------------------------------------------ Controls

TEST_F(ParamsDialogTest, TypingAFreeRateSelectsItsButtonAndTakesDigitsOnly) {
    open(LinkSettings{}, [&] {
        EXPECT_EQ(checkedIn(QStringLiteral("Baudrate")), QStringLiteral("baud1200"));
        eigbaud()->setFocus();
        // A single typed digit is enough to move the choice from baud1200 to the free rate,
        // without a click on its button.
        QTest::keyClicks(eigbaud(), QStringLiteral("4"));
        EXPECT_EQ(checkedIn(QStringLiteral("Baudrate")), QStringLiteral("eigen"));
        // Together with the 4 already there the digits are 4, 8, 0, 0, 1, 2 and 3. The letter,
        // dash and blank are dropped, and the seventh digit no longer fits, which leaves 480012.
        QTest::keyClicks(eigbaud(), QStringLiteral("8x0-0 123"));
        EXPECT_EQ(eigbaud()->text(), QStringLiteral("480012")) << "digits, six at most";
        retype(eigbaud(), QStringLiteral("1x9-2 00"));
        EXPECT_EQ(eigbaud()->text(), QStringLiteral("19200"));
        // Apply emits synchronously, so the new entry can be checked on the next line while the
        // dialog is still open.
        dialog.applyButton()->click();
        ASSERT_EQ(emitted.size(), 1u);
        EXPECT_EQ(emitted.back().Baudrate, "19200");

        // Choosing a listed rate again leaves the field, but not the rate.
        click(radio(QStringLiteral("baud9600")));
        dialog.applyButton()->click();
        ASSERT_EQ(emitted.size(), 2u);
        EXPECT_EQ(emitted.back().Baudrate, "9600");
        dialog.cancelButton()->click();
    });
}

// The message a refused value gives, German: the field, what was typed,
// what the field takes and what it keeps.
QString refusal(const QString& field, const QString& typed, const QString& allowed,
                const QString& kept) {
    // Puts the German message together so that tests can compare it whole. With "Baudrate", "20"
    // and "4800" it starts with Baudrate „20“ and ends with "Es bleibt bei 4800."
    return field + QStringLiteral(" \u201E") + typed +
           QStringLiteral("\u201C kann nicht verwendet werden: erlaubt ist ") + allowed +
           QStringLiteral(". Es bleibt bei ") + kept + QStringLiteral(".");
}

// Both limits belong to the range: 50 and 115200 are taken, 49 and 115201 are refused.
const QString kRateRange =
    QStringLiteral("eine ganze Zahl von 50 bis 115200 (die Pocketcomputer verwenden 300 bis 9600)");
const QString kEndCodeRange = QStringLiteral(
    "ein Byte von &00 bis &FF: & und ein oder zwei Hexadezimalziffern in Gro\u00DFbuchstaben "
    "wie &1A, oder eine Zahl von 0 bis 99, deren Ziffern hexadezimal gelesen werden");

// A text typed into the free rate field and whether Apply or OK accepts it.
struct RateCase {
    QString typed;
    bool taken;
};

// Refused values go through OK and accepted ones through Apply, so the whole table is worked in
// one opening of the dialog.
TEST_F(ParamsDialogTest, FreeRateOutsideTheLinesRangeIsRefusedAndTheStoredOneKept) {
    const auto cases = std::to_array<RateCase>({
        {"", false},
        {"0", false},
        {"5", false}, // what "abc-5" leaves after the field's digit filter
        {"49", false},
        {"115201", false},
        {"480012", false},
        {"50", true},
        {"2400", true},
        {"115200", true},
    });
    open(linkWith([](LinkSettings& s) { s.Baudrate = "9600"; }), [&] {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.typed.toStdString());
            // Accepted rows add two entries and refused ones none, so each row measures from its
            // own starting size.
            const std::size_t before = emitted.size();
            // The previous round ends with baud9600 checked. Typing would select the free rate by
            // itself, but the row with the empty text types nothing and needs the click.
            click(radio(QStringLiteral("eigen")));
            retype(eigbaud(), c.typed);
            if (c.taken) {
                dialog.applyButton()->click();
                ASSERT_EQ(emitted.size(), before + 1);
                EXPECT_EQ(emitted.back().Baudrate, toCp1252(c.typed).bytes);
                // An applied rate becomes the one a later refusal returns to. Applying 9600 again
                // keeps that fallback the same for the following rows.
                click(radio(QStringLiteral("baud9600")));
                dialog.applyButton()->click();
                continue;
            }
            // The message has to be in the script before the click, because the dialog asks for it
            // while OK is being handled.
            prompter.expectMessage(
                {refusal(QStringLiteral("Baudrate"), c.typed, kRateRange, QStringLiteral("9600")),
                 false, QStringLiteral("Einstellungen"), Icon::Warning, Buttons::Ok});
            dialog.okButton()->click();
            prompter.verifyAllConsumed();
            EXPECT_TRUE(dialog.isVisible()) << "OK leaves the dialog open";
            EXPECT_EQ(emitted.size(), before);
            // The stored 9600 has its own button, so falling back checks that button and empties
            // the free field instead of writing 9600 into it.
            EXPECT_EQ(checkedIn(QStringLiteral("Baudrate")), QStringLiteral("baud9600"));
            EXPECT_TRUE(eigbaud()->text().isEmpty());
        }
        dialog.cancelButton()->click();
    });
    // The three accepted rows gave two entries each, the second with 9600, so the refusals and the
    // final Cancel left 9600 as the last rate handed over.
    EXPECT_EQ(emitted.back().Baudrate, "9600");
}

// The counterpart to falling back on a listed rate: the stored rate 4800 has no button, so the
// free field itself must be restored.
TEST_F(ParamsDialogTest, RefusedRateReturnsToAStoredFreeRate) {
    const int result = open(linkWith([](LinkSettings& s) { s.Baudrate = "4800"; }), [&] {
        retype(eigbaud(), QStringLiteral("20"));
        prompter.expectMessage({refusal(QStringLiteral("Baudrate"), QStringLiteral("20"),
                                        kRateRange, QStringLiteral("4800")),
                                false, QStringLiteral("Einstellungen"), Icon::Warning,
                                Buttons::Ok});
        dialog.applyButton()->click();
        prompter.verifyAllConsumed();
        // The choice stays on the free rate and the field shows 4800 again instead of the refused
        // 20.
        EXPECT_EQ(checkedIn(QStringLiteral("Baudrate")), QStringLiteral("eigen"));
        EXPECT_EQ(eigbaud()->text(), QStringLiteral("4800"));
        // The kept rate is taken as it stands.
        dialog.okButton()->click();
    });
    EXPECT_EQ(result, QDialog::Accepted);
    // The refused Apply emitted nothing, so the single entry comes from OK.
    ASSERT_EQ(emitted.size(), 1u);
    EXPECT_EQ(emitted[0].Baudrate, "4800");
}

// Applies after each step and compares the four results at the end, in the order in which they
// were handed over.
TEST_F(ParamsDialogTest, ParityBoxEnablesItsChoices) {
    open(LinkSettings{}, [&] {
        QRadioButton* even = radio(QStringLiteral("peven"));
        QRadioButton* odd = radio(QStringLiteral("podd"));
        EXPECT_FALSE(even->isEnabled());
        EXPECT_FALSE(odd->isEnabled());
        click(parenbox());
        EXPECT_TRUE(parenbox()->isChecked());
        EXPECT_TRUE(even->isEnabled());
        EXPECT_TRUE(odd->isEnabled());
        // Checked, but neither choice made: no parity.
        dialog.applyButton()->click();
        click(odd);
        dialog.applyButton()->click();
        click(even);
        dialog.applyButton()->click();
        // Even is still the last choice made, but with the box unchecked it no longer counts: the
        // final entry must be N, not E.
        click(parenbox());
        EXPECT_FALSE(even->isEnabled());
        EXPECT_FALSE(odd->isEnabled());
        dialog.okButton()->click();
    });
    ASSERT_EQ(emitted.size(), 4u);
    EXPECT_EQ(emitted[0].Parity, "N");
    EXPECT_EQ(emitted[1].Parity, "O");
    EXPECT_EQ(emitted[2].Parity, "E");
    EXPECT_EQ(emitted[3].Parity, "N");
}

// A text typed into the end-code field and whether it names a byte.
struct EndCodeCase {
    QString typed;
    bool taken;
};

// The rows cover both spellings, "&" with one or two upper-case hexadecimal digits and a plain
// number from 0 to 99, along with texts that just miss them.
TEST_F(ParamsDialogTest, EndCodeThatNamesNoByteIsRefusedAndTheStoredOneKept) {
    const QString stored = QStringLiteral("&0D");
    const auto cases = std::to_array<EndCodeCase>({
        {"&1a", false}, // lower-case digit
        {"ZZ", false},
        {"&ZZ", false},
        {"255", false}, // a number, but 0x255 is no byte
        {"100", false},
        {"&G", false},
        {"&", false},
        {"1A", false}, // hexadecimal digits need the "&"
        {"-1", false},
        {"", false},
        {"&F", true},
        {"&FF", true},
        {"26", true}, // hexadecimal 26, that is 38
        {"0", true},
        {"99", true},
    });
    open(linkWith([&](LinkSettings& s) { s.Endcode = toCp1252(stored).bytes; }), [&] {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.typed.toStdString());
            const std::size_t before = emitted.size();
            retype(endcode(), c.typed);
            // The text is judged on Apply or OK and not on leaving the field, so even a wrong code
            // stays as typed until then.
            EXPECT_EQ(endcode()->text(), c.typed) << "leaving the field changes nothing";
            if (c.taken) {
                dialog.applyButton()->click();
                ASSERT_EQ(emitted.size(), before + 1);
                // An accepted code is stored as it was typed and not normalised: "&F" stays "&F"
                // and does not become "&0F".
                EXPECT_EQ(emitted.back().Endcode, toCp1252(c.typed).bytes);
                // Makes &0D the stored code again, so a refusal in a later row would return to it
                // and not to the code just accepted.
                retype(endcode(), stored);
                dialog.applyButton()->click();
                continue;
            }
            prompter.expectMessage(
                {refusal(QStringLiteral("Programmendcode"), c.typed, kEndCodeRange, stored), false,
                 QStringLiteral("Einstellungen"), Icon::Warning, Buttons::Ok});
            dialog.okButton()->click();
            prompter.verifyAllConsumed();
            EXPECT_TRUE(dialog.isVisible()) << "OK leaves the dialog open";
            // The refused text is replaced at once, so a second OK would go through with the
            // stored code.
            EXPECT_EQ(endcode()->text(), stored);
            EXPECT_EQ(emitted.size(), before);
        }
        dialog.cancelButton()->click();
    });
}

// Checks two things together: one attempt reports both wrong fields instead of stopping at the
// first, and the messages use the language set before the dialog was opened.
TEST_F(ParamsDialogTest, BothRefusedValuesAreNamedInTheLanguageInForce) {
    const LanguageTexts english = languageFile(QStringLiteral("English.lng"));
    ASSERT_TRUE(english.complete());
    dialog.applyLanguage(english, false);
    const QString caption = fromCp1252(english.line(97));
    const QString endField = fromCp1252(english.line(109)).remove(QLatin1Char('&')).trimmed();
    const QString rateField = fromCp1252(english.line(100)).remove(QLatin1Char('&')).trimmed();
    const int result = open(LinkSettings{}, [&] {
        // Typed without leaving the field: the rule holds all the same.
        endcode()->setFocus();
        endcode()->selectAll();
        QTest::keyClicks(endcode(), QStringLiteral("&zz"));
        retype(eigbaud(), QStringLiteral("5"));
        // The script expects its messages in order: first the end code, then the rate.
        prompter.expectMessage(
            {endField + QStringLiteral(" \"&zz\" cannot be used: allowed is a byte from &00 to "
                                       "&FF: & and one or two upper-case hexadecimal digits such "
                                       "as &1A, or a number from 0 to 99 whose digits are read "
                                       "as hexadecimal. &1A is kept."),
             false, caption, Icon::Warning, Buttons::Ok});
        prompter.expectMessage({rateField + QStringLiteral(" \"5\" cannot be used: allowed is a "
                                                           "whole number from 50 to 115200 (the "
                                                           "pocket computers use 300 to 9600). "
                                                           "1200 is kept."),
                                false, caption, Icon::Warning, Buttons::Ok});
        // Return in a line edit presses the default button, which is OK here, so the check has to
        // hold for the keyboard as well as for a click.
        QTest::keyClick(endcode(), Qt::Key_Return);
        prompter.verifyAllConsumed();
        EXPECT_TRUE(dialog.isVisible());
        // Nothing has been applied yet, so both fields return to the values the dialog was opened
        // with, &1A and 1200.
        EXPECT_EQ(endcode()->text(), QStringLiteral("&1A"));
        EXPECT_EQ(checkedIn(QStringLiteral("Baudrate")), QStringLiteral("baud1200"));
        // With both fields restored the second OK goes through and gives the only entry.
        dialog.okButton()->click();
    });
    EXPECT_EQ(result, QDialog::Accepted);
    ASSERT_EQ(emitted.size(), 1u);
    EXPECT_EQ(emitted[0].Endcode, "&1A");
    EXPECT_EQ(emitted[0].Baudrate, "1200");
}

// ------------------------------------------------------------ Buttons

TEST_F(ParamsDialogTest, ApplyHandsTheSettingsOverAndStaysOpen) {
    // Apply is used twice here, first with a good end code and then with a bad one, to show that
    // it moves the value a refusal falls back to.
    const int result = open(LinkSettings{}, [&] {
        click(radio(QStringLiteral("com2")));
        retype(endcode(), QStringLiteral("&0D"));
        QTest::mouseClick(dialog.applyButton(), Qt::LeftButton);
        EXPECT_TRUE(dialog.isVisible());
        ASSERT_EQ(emitted.size(), 1u);
        EXPECT_EQ(emitted[0].Comport, "2");
        EXPECT_EQ(emitted[0].Endcode, "&0D");
        // The applied code is now the one a refused text returns to.
        retype(endcode(), QStringLiteral("&zz"));
        // Only the end of the message is given. With true it is enough that the text occurs in the
        // message, while the refusals compared whole pass false.
        prompter.expectMessage({QStringLiteral("Es bleibt bei &0D."), true});
        QTest::mouseClick(dialog.applyButton(), Qt::LeftButton);
        EXPECT_EQ(endcode()->text(), QStringLiteral("&0D"));
        QTest::mouseClick(dialog.cancelButton(), Qt::LeftButton);
    });
    // The result tells how the dialog was closed and not whether something was applied: after
    // Apply and Cancel it is Rejected although one set of settings was handed over.
    EXPECT_EQ(result, QDialog::Rejected);
    EXPECT_EQ(emitted.size(), 1u) << "cancelling after applying stores nothing more";
}

TEST_F(ParamsDialogTest, OkHandsTheSettingsOverAndCloses) {
    const int result = open(LinkSettings{}, [&] {
        click(radio(QStringLiteral("stop2")));
        // The box is off in the start values, so one click turns the automatic end code on.
        click(child<QCheckBox>(QStringLiteral("Add")));
        QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
        EXPECT_FALSE(dialog.isVisible());
    });
    EXPECT_EQ(result, QDialog::Accepted);
    ASSERT_EQ(emitted.size(), 1u);
    EXPECT_EQ(emitted[0].Stoppbits, "2");
    EXPECT_TRUE(emitted[0].Autoendcode);
    // The 2 in the fourth place is the stop bit setting chosen above; 1200, N and &1A are the
    // values the dialog was opened with.
    EXPECT_EQ(openText(emitted[0]), "OPEN \"1200,N,8,2,A,C,&1A\"");
}

TEST_F(ParamsDialogTest, CancelCloseBoxAndEscapeStoreNothing) {
    // Each way out is a callback that runs inside the open dialog, so the same checks serve the
    // button, the window's close box and the key.
    const std::array<std::pair<const char*, std::function<void()>>, 3> ways = {{
        {"Abbrechen", [&] { QTest::mouseClick(dialog.cancelButton(), Qt::LeftButton); }},
        {"close box", [&] { dialog.close(); }},
        {"Esc", [&] { QTest::keyClick(&dialog, Qt::Key_Escape); }},
    }};
    for (const auto& [what, leave] : ways) {
        SCOPED_TRACE(what);
        const int result = open(LinkSettings{}, [&] {
            // A real change is made first; without it, nothing would tell a dropped setting from
            // one that never changed.
            click(radio(QStringLiteral("com4")));
            leave();
            EXPECT_FALSE(dialog.isVisible());
        });
        EXPECT_EQ(result, QDialog::Rejected);
        // The recorder is not cleared between rounds, so it must still be empty after each of the
        // three ways.
        EXPECT_TRUE(emitted.empty());
    }
}

// ------------------------------------------------------------ Device

TEST_F(ParamsDialogTest, DeviceIsAListedPortATypedPathOrNone) {
    open(LinkSettings{}, [&] {
        // Index 2 is the USB adapter, and its path is handed over instead of the text shown in the
        // box.
        device()->setCurrentIndex(2);
        dialog.applyButton()->click();
        // Blanks around a typed path are removed: the settings get "/dev/ttyACM3".
        retype(device()->lineEdit(), QStringLiteral("  /dev/ttyACM3 "));
        dialog.applyButton()->click();
        // Typed exactly as listed: the listed port.
        retype(device()->lineEdit(), QStringLiteral("ttyS0"));
        dialog.applyButton()->click();
        // Choosing the empty entry clears the device, which gives an empty string and not the
        // device applied before.
        device()->setCurrentIndex(0);
        dialog.okButton()->click();
    });
    ASSERT_EQ(emitted.size(), 4u);
    EXPECT_EQ(emitted[0].Device, "/dev/ttyUSB0");
    EXPECT_EQ(emitted[1].Device, "/dev/ttyACM3");
    EXPECT_EQ(emitted[2].Device, "/dev/ttyS0");
    EXPECT_EQ(emitted[3].Device, "");
    EXPECT_EQ(device()->count(), 3) << "typing adds nothing to the list";
}

TEST_F(ParamsDialogTest, DeviceNameTheSettingsCannotKeepIsNotTaken) {
    // The settings file cannot hold every text, so the device name is guarded twice: while typing
    // and again when the controls are read.
    dialog.loadSettings(linkWith([](LinkSettings& s) { s.Device = "/dev/ttyUSB0"; }));
    QLineEdit* edit = device()->lineEdit();
    edit->setText(QStringLiteral("/dev/tty"));
    edit->setCursorPosition(8);
    // A key code of 0 with a text delivers a character that has no key of its own, in the way
    // typed input reaches the field.
    QKeyEvent typed(QEvent::KeyPress, 0, Qt::NoModifier, QStringLiteral("\u4E2D"));
    QApplication::sendEvent(edit, &typed);
    EXPECT_EQ(edit->text(), QStringLiteral("/dev/tty")) << "outside the settings file's code page";
    const LinkSettings base = linkWith([](LinkSettings& s) { s.Device = "/dev/kept"; });
    for (const QString& text :
         {QStringLiteral("COM7\r\nComport=4"), QStringLiteral("/dev/\u4E2D")}) {
        // Setting the text from code bypasses the typing filter, so only the check in
        // settingsFromControls is left. A text with a line break and one outside the code page
        // both give the base's device back.
        device()->setEditText(text);
        EXPECT_EQ(dialog.settingsFromControls(base).Device, "/dev/kept");
    }
}

// ------------------------------------------------------------ Window

TEST_F(ParamsDialogTest, ModalFixedCentredWithOnlyACloseBox) {
    EXPECT_EQ(dialog.objectName(), QStringLiteral("Tparams"));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Einstellungen"));
    EXPECT_TRUE(dialog.isModal());
    // The flags decide which title bar buttons the window asks for: close is wanted, while
    // minimise, maximise and help must be absent.
    const Qt::WindowFlags flags = dialog.windowFlags();
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    EXPECT_TRUE(flags & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(flags & Qt::CustomizeWindowHint);
    EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowContextHelpButtonHint);
    // This is what lets Return in a field act as OK.
    EXPECT_TRUE(dialog.okButton()->isDefault());
    // Size and position are checked while the dialog is showing, since the window frame has its
    // real geometry only then.
    open(LinkSettings{}, [&] {
        // Equal minimum and maximum sizes mean that the user cannot resize the window.
        EXPECT_EQ(dialog.minimumSize(), dialog.maximumSize());
        const QRect screen = dialog.screen()->availableGeometry();
        const QRect frame = dialog.frameGeometry();
        // The centres are whole pixels, so odd sizes can shift them a little; two pixels are
        // allowed for that.
        EXPECT_LE(std::abs(frame.center().x() - screen.center().x()), 2)
            << testing::PrintToString(frame);
        EXPECT_LE(std::abs(frame.center().y() - screen.center().y()), 2)
            << testing::PrintToString(frame);
        // The parity box stands on its group's frame, over the caption.
        const QGroupBox* group = child<QGroupBox>(QStringLiteral("pargrp"));
        EXPECT_EQ(parenbox()->parentWidget(), group);
        EXPECT_LE(parenbox()->geometry().top(), 2);
        EXPECT_TRUE(group->rect().contains(parenbox()->geometry()));
        dialog.cancelButton()->click();
    });
}

// What one widget shows: its object name, caption and tool tip. An empty hint means that the
// widget must have no tool tip.
struct TextCase {
    const char* name;
    QString caption;
    QString hint;
};

// The order matters: other tests take the parity group as entry 8 and the device label as the last
// one. The length also fixes the array type that expectTexts accepts. "CR && LF" is shown with a
// single "&", since Qt takes a lone one as the access key mark.
const auto kGermanTexts = std::to_array<TextCase>({
    {"GroupBox1", "COM-Port", "Die Anschlussnummer am Computer an dem der Pocketcomputer hängt"},
    {"Baudrate", "Baudrate",
     "Die Baudrate bei der seriellen Übertragung bedeutet Schaltvorgänge pro Sekunde: Standard "
     "ist 1200 beim PC-1360"},
    {"dbits", "Datenbits",
     "Die Anzahl der Datenbits pro Byte bei der seriellen Übertragung: Standard ist 8"},
    {"GroupBox2", "Stoppbits",
     "Die Anzahl der bei der seriellen Übertragung verwendeten Stoppbits: Standard ist 1"},
    {"zend", "Zeilenendcode",
     "Nach jeder Zeile folgt ein Endcode: Standard ist beim "
     "Pocketcomputer CR"},
    {"pend", "Programmendcode",
     "Der Pocketcomputer verwendet bei der Programmübertragung einen "
     "Abschlusscode. Standard ist &1A"},
    {"Add", "Anhängen", "Der Programmendcode wird automatisch nach der Übertragung angehängt"},
    {"ctssig", "CTS Signal",
     "Das CTS Signal teilt dem Computer mit, ob der Empfänger bereit ist, Daten zu empfangen: Ist "
     "es deaktiviert, nimmt der Computer keine Rücksicht beim Senden"},
    {"pargrp", "      Parität", ""},
    {"parenbox", "Parität", ""},
    {"peven", "Gerade", ""},
    {"podd", "Ungerade", ""},
    {"ign", "ignorieren", ""},
    {"crlf", "CR && LF", ""},
    {"OKBtn", "OK", ""},
    {"CancelBtn", "Abbrechen", ""},
    {"ubernehmen", "Übernehmen", ""},
    {"devicelabel", "&Gerät:",
     "Eine Schnittstelle aus der Liste oder ein Gerätepfad wie /dev/ttyUSB0. Leer: die Nummer "
     "oben gilt."},
});

// Group boxes, buttons and labels have no common caption property, so the type decides which one
// is read. Check boxes and radio buttons count as buttons. Other types give "?", which matches no
// row and so fails the comparison.
QString captionOf(const QWidget* widget) {
    if (const auto* group = qobject_cast<const QGroupBox*>(widget)) {
        return group->title();
    }
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) {
        return button->text();
    }
    if (const auto* label = qobject_cast<const QLabel*>(widget)) {
        return label->text();
    }
    return QStringLiteral("?");
}

// Looks widgets up as plain QWidget because the rows mix several types. A missing widget ends the
// check there, leaving the later rows unchecked.
void expectTexts(const Tparams& dialog, const std::array<TextCase, kGermanTexts.size()>& texts) {
    for (const auto& c : texts) {
        SCOPED_TRACE(c.name);
        const auto* widget = dialog.findChild<QWidget*>(QString::fromLatin1(c.name));
        ASSERT_NE(widget, nullptr);
        EXPECT_EQ(captionOf(widget), c.caption);
        EXPECT_EQ(widget->toolTip(), c.hint);
    }
}

TEST_F(ParamsDialogTest, BuiltInTextsAreTheGermanOnes) {
    expectTexts(dialog, kGermanTexts);
    // The hint belongs to the label and to the box beside it, so it appears over either one.
    EXPECT_EQ(device()->toolTip(), kGermanTexts.back().hint);
}

TEST_F(ParamsDialogTest, LanguageFileReplacesCaptionsAndHints) {
    const LanguageTexts english = languageFile(QStringLiteral("English.lng"));
    ASSERT_TRUE(english.complete());
    // Gives a language file line as Unicode, using the file's own line numbers.
    const auto line = [&english](std::size_t n) { return fromCp1252(english.line(n)); };

    // An incomplete file changes nothing.
    LanguageTexts broken = english;
    // One line fewer than a complete file must have, which is enough for the dialog to ignore it
    // as a whole.
    broken.texts.resize(LanguageTexts::kLineCount - 1);
    dialog.applyLanguage(broken);
    expectTexts(dialog, kGermanTexts);

    dialog.applyLanguage(english);
    EXPECT_EQ(dialog.windowTitle(), line(97));
    const std::array<TextCase, kGermanTexts.size()> expected = {{
        {"GroupBox1", line(98), line(99)},
        {"Baudrate", line(100), line(101)},
        {"dbits", line(102), line(103)},
        {"GroupBox2", line(104), line(105)},
        {"zend", line(106), line(107)},
        {"pend", line(109), line(110)},
        {"Add", line(111), line(112)},
        {"ctssig", line(113), line(114)},
        {"pargrp", QStringLiteral("      ") + line(160), line(163)},
        {"parenbox", line(160), ""},
        {"peven", line(161), ""},
        {"podd", line(162), ""},
        {"ign", line(108), ""},
        {"crlf", "CR && LF", ""},
        {"OKBtn", line(115), ""},
        {"CancelBtn", line(116), ""},
        {"ubernehmen", line(117), ""},
        {"devicelabel", line(237), line(238)},
    }};
    expectTexts(dialog, expected);
    EXPECT_EQ(device()->toolTip(), line(238));
    EXPECT_EQ(dialog.okButton()->text(), QStringLiteral("OK"));
    EXPECT_EQ(dialog.applyButton()->text(), QStringLiteral("Apply"));

    // Back to German: the shipped file gives the built-in texts again, and the
    // parity hint only it has.
    const LanguageTexts german = languageFile(QStringLiteral("Deutsch.lng"));
    dialog.applyLanguage(german);
    auto withGermanHint = kGermanTexts;
    // Entry 8 is the parity group. Its built-in hint is empty, so the copy of the table takes it
    // from the file.
    withGermanHint[8].hint = fromCp1252(german.line(163));
    expectTexts(dialog, withGermanHint);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Einstellungen"));
}

TEST_F(ParamsDialogTest, LanguageFileWithoutTheDeviceLinesKeepsTheBuiltInOnes) {
    const LanguageTexts english = languageFile(QStringLiteral("English.lng"));
    // Lines count from 1, so 238 entries are needed for the device caption at 237 and its hint at
    // 238 to exist.
    ASSERT_GE(english.texts.size(), 238u);
    LanguageTexts older = english;
    // Cut to the length that still counts as complete, which leaves the two device lines out.
    older.texts.resize(LanguageTexts::kLineCount);
    ASSERT_TRUE(older.complete());
    // The full file goes first so that the device label is English when the shorter one arrives.
    // The dialog must then put the built-in German text back and not merely leave the label as it
    // was.
    dialog.applyLanguage(english);
    dialog.applyLanguage(older);
    const auto* label = child<QLabel>(QStringLiteral("devicelabel"));
    EXPECT_EQ(label->text(), kGermanTexts.back().caption);
    EXPECT_EQ(label->toolTip(), kGermanTexts.back().hint);
    EXPECT_EQ(device()->toolTip(), kGermanTexts.back().hint);
    // The rest of the shorter file is still applied: Apply keeps its English caption while the
    // device label is German.
    EXPECT_EQ(dialog.applyButton()->text(), fromCp1252(english.line(117)));
}

} // namespace
} // namespace kx
