// BASIC lines whose numbers repeat or do not rise: the image and the tape
// hold them as the pocket computer files them (sorted, the last line of a
// number), and the user is asked before anything is written that way.

#include "basic/line_order_message.h"
#include "basic/model_commands.h"
#include "basic/sbx_image.h"
#include "shell_fixture.h"
#include "tape/cassette.h"
#include "tape/tape_format.h"

#include <QAction>
#include <QFile>
#include <span>
#include <vector>

namespace kxtest {
namespace {

// Line 3 comes after the higher number 30, line 4 repeats 30.
const QStringList kMixedUp = {QStringLiteral("10 PRINT \"A\""), QStringLiteral("30 PRINT \"B\""),
                              QStringLiteral("20 PRINT \"C\""), QStringLiteral("30 PRINT \"D\"")};
// What the pocket computer holds after the lines were typed in.
const QString kFiled = QStringLiteral("10 PRINT \"A\"\r\n20 PRINT \"C\"\r\n30 PRINT \"D\"\r\n");

const QString kGermanNotes =
    QStringLiteral("Einige Zeilennummern kommen doppelt oder nicht in aufsteigender Reihenfolge "
                   "vor:\n"
                   "Zeile 3 (Nummer 20) steht nach Zeile 2 (Nummer 30) und wird davor "
                   "gespeichert.\n"
                   "Zeile 4 (Nummer 30) ersetzt Zeile 2 mit derselben Nummer.\n\n"
                   "Die Zeilen werden wie auf dem Pocket Computer nach ihren Nummern geordnet "
                   "gespeichert. ");
const QString kEnglishNotes =
    QStringLiteral("Some line numbers are repeated or out of order:\n"
                   "Line 3 (number 20) comes after line 2 (number 30) and is stored before it.\n"
                   "Line 4 (number 30) replaces line 2, which has the same number.\n\n"
                   "The lines are stored in the order of their numbers, as on the pocket "
                   "computer. ");

ExpectMessage askLineOrder(const QString& text, const QString& caption, Answer answer) {
    return {text, false, caption, Icon::Warning, Buttons::YesNo, answer};
}

QByteArray withCrLf(const QStringList& lines) {
    return (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toLatin1();
}

class LineOrderTest : public ShellTest {
protected:
    // Starts with `program` in a saved BASIC file, in the language asked for.
    void startWith(const QStringList& program, bool german) {
        writeBytes(doc(QStringLiteral("prog.bas")), withCrLf(program));
        if (german) {
            writeGermanSettings();
        } else {
            writeSettings({QStringLiteral("[Kestrelix]"), QStringLiteral("Sprache=English.lng")});
        }
        start({doc(QStringLiteral("prog.bas"))});
    }
    // Saves under `path`; the questions saving asks are expected after the dialog.
    void saveAs(const QString& path, std::vector<ExpectMessage> questions = {}) {
        prompter.expectSaveFile({.answer = path});
        for (ExpectMessage& question : questions) {
            prompter.expectMessage(std::move(question));
        }
        form().action(QStringLiteral("Speichernunter1"))->trigger();
    }
    // The program text a written .sbx or .wav file holds.
    QString storedText(const QString& path) {
        const QByteArray file = readBytes(path);
        kx::ModelCommands& models = form().models();
        if (path.endsWith(QStringLiteral(".wav"))) {
            const kx::tape::CassetteRead read = kx::tape::readCassette(
                std::string_view(file.constData(), static_cast<std::size_t>(file.size())));
            if (!read.file) {
                ADD_FAILURE() << "unreadable recording: " << read.problem;
                return {};
            }
            const std::string body = kx::tape::basicImageBody(read.file->bytes);
            return QString::fromStdString(kx::decodeImage(
                kx::headerlessBasicHeader(), false, models.profile(), models.tables(),
                std::span(reinterpret_cast<const std::uint8_t*>(body.data()), body.size())));
        }
        const std::span bytes(reinterpret_cast<const std::uint8_t*>(file.constData()),
                              static_cast<std::size_t>(file.size()));
        const auto header = kx::readImageHeader(bytes);
        if (!header) {
            ADD_FAILURE() << "no image header in " << path.toStdString();
            return {};
        }
        return QString::fromStdString(kx::decodeImage(
            *header, true, models.profile(), models.tables(), bytes.subspan(kx::kImageHeaderSize)));
    }
};

TEST_F(LineOrderTest, SavingNamesEachMovedLineAndYesStoresThemAsThePocketComputerWould) {
    struct Case {
        const char* what;
        bool german;
        QString file;
        QString question;
    };
    const Case cases[] = {
        {"German image", true, QStringLiteral("prog.sbx"),
         kGermanNotes + QStringLiteral("Trotzdem speichern?")},
        {"English image", false, QStringLiteral("prog.sbx"),
         kEnglishNotes + QStringLiteral("Save anyway?")},
        {"German recording", true, QStringLiteral("prog.wav"),
         kGermanNotes + QStringLiteral("Trotzdem fortfahren?")},
        {"English recording", false, QStringLiteral("prog.wav"),
         kEnglishNotes + QStringLiteral("Continue anyway?")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        startWith(kMixedUp, c.german);
        const QString caption =
            c.german ? kWarning : languageLine(QStringLiteral("English.lng"), 76);
        saveAs(doc(c.file), {askLineOrder(c.question, caption, Answer::Yes)});
        prompter.verifyAllConsumed();
        EXPECT_EQ(storedText(doc(c.file)), kFiled);
        EXPECT_TRUE(form().state().DocumentSaved);
        EXPECT_EQ(form().windowTitle(), c.file + QStringLiteral(" - Kestrelix"));
        // The editor keeps the lines as they were typed.
        EXPECT_EQ(editorText(), kMixedUp.join(u'\n'));
        QFile::remove(doc(c.file));
    }
}

TEST_F(LineOrderTest, NoWritesNothingAndLeavesTheDocumentUnsaved) {
    struct Case {
        const char* what;
        QString file;
        bool exists;     // the target holds an older file, replaced only after Yes
        bool savedUnder; // the document already has the target's name: "Speichern"
    };
    const Case cases[] = {
        {"new image", QStringLiteral("new.sbx"), false, false},
        {"existing image", QStringLiteral("old.sbx"), true, false},
        {"the document's own image", QStringLiteral("own.sbx"), true, true},
        {"new recording", QStringLiteral("new.wav"), false, false},
        {"existing recording", QStringLiteral("old.wav"), true, false},
        {"the document's own recording", QStringLiteral("own.wav"), true, true},
    };
    const QString question = kGermanNotes + QStringLiteral("Trotzdem ");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString target = doc(c.file);
        QFile::remove(target);
        startWith({QStringLiteral("10 END")}, true);
        QByteArray old;
        if (c.savedUnder) {
            saveAs(target); // in order: nothing to ask
            prompter.verifyAllConsumed();
            old = readBytes(target);
            ASSERT_FALSE(old.isEmpty());
        } else if (c.exists) {
            old = QByteArrayLiteral("old content");
            writeBytes(target, old);
        }
        const QString title = form().windowTitle();
        form().Memo1->setPlainText(kMixedUp.join(u'\n'));
        ASSERT_FALSE(form().state().DocumentSaved);

        if (c.savedUnder) {
            prompter.expectMessage(
                {question, true, kWarning, Icon::Warning, Buttons::YesNo, Answer::No});
            form().action(QStringLiteral("Speichern1"))->trigger();
        } else {
            prompter.expectSaveFile({.answer = target});
            if (c.exists) {
                prompter.expectMessage(askOverwrite(Answer::Yes));
            }
            prompter.expectMessage(
                {question, true, kWarning, Icon::Warning, Buttons::YesNo, Answer::No});
            form().action(QStringLiteral("Speichernunter1"))->trigger();
        }
        prompter.verifyAllConsumed();
        if (c.exists) {
            EXPECT_EQ(readBytes(target), old);
        } else {
            EXPECT_FALSE(QFile::exists(target));
        }
        EXPECT_FALSE(form().state().DocumentSaved);
        EXPECT_EQ(form().windowTitle(), title);
        EXPECT_EQ(editorText(), kMixedUp.join(u'\n'));
    }
}

TEST_F(LineOrderTest, ProgramInOrderIsWrittenWithoutAQuestion) {
    struct Case {
        const char* what;
        QStringList program;
        QString stored;
    };
    const Case cases[] = {
        {"rising numbers",
         {QStringLiteral("10 A=1"), QStringLiteral("20 B=2"), QStringLiteral("999 C=3")},
         QStringLiteral("10 A=1\r\n20 B=2\r\n999 C=3\r\n")},
        {"empty and indented lines",
         {QStringLiteral("5 A=1"), QString(), QStringLiteral("  7 B=2")},
         QStringLiteral("5 A=1\r\n7 B=2\r\n")},
        {"one line", {QStringLiteral("10 A=1")}, QStringLiteral("10 A=1\r\n")},
    };
    for (const Case& c : cases) {
        for (const QString& file : {QStringLiteral("prog.sbx"), QStringLiteral("prog.wav")}) {
            SCOPED_TRACE(std::string(c.what) + " as " + file.toStdString());
            QFile::remove(doc(file));
            startWith(c.program, true);
            // Any question would be an unexpected step of the script.
            saveAs(doc(file));
            prompter.verifyAllConsumed();
            EXPECT_EQ(storedText(doc(file)), c.stored);
            EXPECT_TRUE(form().state().DocumentSaved);
        }
    }
}

// Playing the program as a cassette makes the same recording: it asks the
// same question, and No leaves the player closed.
TEST_F(LineOrderTest, PlayingAsACassetteAsksFirst) {
    for (const Answer answer : {Answer::No, Answer::Yes}) {
        SCOPED_TRACE(answer == Answer::Yes ? "Yes" : "No");
        startWith(kMixedUp, true);
        prompter.expectMessage(
            askLineOrder(kGermanNotes + QStringLiteral("Trotzdem fortfahren?"), kWarning, answer));
        bool played = false;
        if (answer == Answer::Yes) {
            prompter.expectDialog(QStringLiteral("TCassettePlayer"), [&](QDialog& dialog) {
                played = true;
                dialog.reject();
            });
        }
        form().action(QStringLiteral("Kassetteabspielen1"))->trigger();
        prompter.verifyAllConsumed();
        EXPECT_EQ(played, answer == Answer::Yes);
    }
}

// A long list is cut so that the box stays on the screen: up to 15 lines
// are named, past that 14 and the count of the rest.
TEST(LineOrderQuestion, LongListsEndInTheCountOfTheRest) {
    struct Case {
        std::size_t notes;
        bool german;
        qsizetype shown;  // notes named
        int lastNamed;    // editor line of the last note named
        const char* rest; // the line after them; empty: none
    };
    const Case cases[] = {
        {15, true, 15, 16, ""},
        {16, true, 14, 15, "\u2026 und 2 weitere."},
        {40, false, 14, 15, "\u2026 and 26 more."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.notes);
        // Line 1 holds number 10; every later line repeats it.
        std::vector<kx::LineOrderNote> notes;
        for (std::size_t i = 1; i <= c.notes; ++i) {
            notes.push_back({kx::LineOrderNote::Kind::Repeated, i, 10, i - 1, 10});
        }
        const QStringList lines =
            kx::lineOrderQuestion(notes, c.german, kx::LineOrderStep::Save).split(u'\n');
        // The intro, the notes, the count, an empty line, the question.
        ASSERT_EQ(lines.size(), 1 + c.shown + (*c.rest ? 1 : 0) + 2)
            << lines.join(u'|').toStdString();
        EXPECT_TRUE(lines[c.shown].startsWith(
            (c.german ? QStringLiteral("Zeile %1 ") : QStringLiteral("Line %1 ")).arg(c.lastNamed)))
            << lines[c.shown].toStdString();
        EXPECT_EQ(lines[c.shown + 1], *c.rest ? QString::fromUtf8(c.rest) : QString());
    }
}

} // namespace
} // namespace kxtest
