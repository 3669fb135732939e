// Cassette recordings in the editor: a BASIC program saved as a WAV and
// opened again, machine code from a recording, and a recording that cannot
// be read.

#include "app/loading_window.h"
#include "app/status_bar.h"
#include "basic/cassette_player.h"
#include "shell_fixture.h"
#include "tape/cassette.h"

#include <QAction>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <vector>

namespace kxtest {
namespace {

// Runs recordings in both directions: what the editor saves is decoded straight with the tape
// library, and what the tape library builds is opened by the editor. Dialogs come up while a menu
// action runs, so each test queues the answers on prompter before it triggers the action and
// checks afterwards that none is left over. The text, title and mode of the main window then show
// what the editor made of the recording.
const QString kAskDisassemble = QStringLiteral("Bin\u00e4re Shuttlebox-Daten disassemblieren?");

class CassetteTest : public ShellTest {
protected:
    // Opens a file through the open dialog; the questions the opening asks
    // are expected after the dialog.
    void openFile(const QString& path, std::vector<ExpectMessage> questions = {}) {
        prompter.expectOpenFile({.answer = path});
        // The list came in by value, so moving its entries out leaves nothing of the caller's
        // behind. The order of the list is the order in which the questions must be asked.
        for (ExpectMessage& question : questions) {
            prompter.expectMessage(std::move(question));
        }
        form().action(QStringLiteral("Oeffnen1"))->trigger();
    }
    void saveAs(const QString& path) {
        prompter.expectSaveFile({.answer = path});
        form().action(QStringLiteral("Speichernunter1"))->trigger();
    }
    // Decodes a WAV without the editor, so that a save is not checked by the editor's own reading.
    // The length goes along explicitly because the bytes of a WAV contain zeros, which would end a
    // plain C string.
    static kx::tape::CassetteRead read(const QByteArray& wav) {
        return kx::tape::readCassette(
            std::string_view(wav.constData(), static_cast<std::size_t>(wav.size())));
    }
};

TEST_F(CassetteTest, BasicProgramGoesOnTapeAndComesBack) {
    startWithSource({QStringLiteral("10 PRINT \"HALLO\""), QStringLiteral("20 GOTO 10")},
                    QStringLiteral("prog.bas"));
    // The dialog is answered with a path alone, so the .wav ending is what asks for a recording
    // instead of a text file.
    saveAs(doc(QStringLiteral("prog.wav")));
    prompter.verifyAllConsumed();
    // The recording is the tape BASIC file of the current model (PC-1360).
    const kx::tape::CassetteRead tape = read(readBytes(doc(QStringLiteral("prog.wav"))));
    // The lines below dereference tape.file, so the test has to stop here when nothing was
    // decoded; the reader's problem text is then printed.
    ASSERT_TRUE(tape.file) << tape.problem;
    EXPECT_EQ(tape.file->kind, kx::tape::TapeFile::Kind::Basic);
    EXPECT_EQ(tape.file->family, kx::tape::Family::Extended);
    // The name on the tape is the file name without its ending.
    EXPECT_EQ(tape.file->name, "prog");
    EXPECT_EQ(form().windowTitle(), QStringLiteral("prog.wav - Kestrelix"));
    EXPECT_FALSE(form().action(QStringLiteral("AssemblerModus1"))->isChecked());

    // Neu1 empties the editor, so the text compared below can only have come from the recording.
    // No question is queued for it, because the save left nothing unsaved.
    form().action(QStringLiteral("Neu1"))->trigger();
    openFile(doc(QStringLiteral("prog.wav")));
    prompter.verifyAllConsumed();
    EXPECT_EQ(editorText(), QStringLiteral("10 PRINT \"HALLO\"\n20 GOTO 10"));
    EXPECT_TRUE(form().action(QStringLiteral("BASICModus1"))->isChecked());
    EXPECT_TRUE(form().state().DocumentSaved);
}

TEST_F(CassetteTest, MachineCodeRecordingOpensAsACodeListAndOffersDisassembly) {
    kx::tape::TapeFile file;
    file.kind = kx::tape::TapeFile::Kind::MachineCode;
    file.family = kx::tape::Family::New;
    file.name = "CODE";
    file.startAddress = 16384;
    // The length is given so that the string does not depend on a terminator. The bytes 0x02, 0x41
    // and 0x37 are 2, 65 and 55 in decimal, which is the list the editor must show below.
    file.bytes = std::string("\x02\x41\x37", 3);
    const kx::tape::CassetteWrite written =
        kx::tape::cassetteWav(file, kx::tape::formatOptionsFor("1403"), {22050, 8, false, 0.7});
    ASSERT_TRUE(written.problem.empty());
    writeBytes(doc(QStringLiteral("code.wav")),
               QByteArray(written.wav.data(), static_cast<qsizetype>(written.wav.size())));
    startGerman();
    // Answering No leaves the bytes as decimal numbers, one to a line, and still switches the
    // editor to assembler mode.
    openFile(doc(QStringLiteral("code.wav")),
             {{kAskDisassemble, false, std::nullopt, Icon::Question, Buttons::YesNo, Answer::No}});
    prompter.verifyAllConsumed();
    EXPECT_EQ(editorText(), QStringLiteral("2\n65\n55"));
    EXPECT_TRUE(form().action(QStringLiteral("AssemblerModus1"))->isChecked());

    // Yes disassembles under an ORG line with the recording's address.
    openFile(doc(QStringLiteral("code.wav")),
             {{kAskDisassemble, false, std::nullopt, Icon::Question, Buttons::YesNo, Answer::Yes}});
    prompter.verifyAllConsumed();
    // Only the head is compared: 16384 is the startAddress given to the file above, so it must
    // have travelled through the recording. The instructions behind it are not pinned down here.
    EXPECT_TRUE(editorText().startsWith(QStringLiteral("ORG\t16384\n")))
        << editorText().toStdString();
}

TEST_F(CassetteTest, RecordingThatCannotBeReadIsToldAndChangesNothing) {
    startWithSource({QStringLiteral("10 END")}, QStringLiteral("keep.bas"));
    // A WAV of silence: a recording without any signal.
    kx::tape::PcmSignal silence;
    silence.sampleRate = 8000;
    // 8000 zero samples at 8000 samples a second make one second of silence, so the WAV itself is
    // well formed and only its content is unreadable.
    silence.samples.assign(8000, 0);
    const std::string bytes = kx::tape::wavBytes(silence);
    writeBytes(doc(QStringLiteral("empty.wav")),
               QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
    // The error is the only message expected. Text and title are compared afterwards, because a
    // failed opening must not have cleared the old document first.
    openFile(doc(QStringLiteral("empty.wav")), {errorNaming(QStringLiteral("Aufnahme"))});
    prompter.verifyAllConsumed();
    EXPECT_EQ(editorText(), QStringLiteral("10 END"));
    EXPECT_EQ(form().windowTitle(), QStringLiteral("keep.bas - Kestrelix"));
}

// A long program shows the steps of writing its recording in the progress
// window, and the window goes again.
TEST_F(CassetteTest, LongRecordingShowsItsProgress) {
    QStringList program;
    for (int line = 1; line <= 200; ++line) {
        program << QStringLiteral("%1 PRINT \"LINE %1\"").arg(line * 10);
    }
    startWithSource(program, QStringLiteral("long.bas"));
    kx::Tloading* window = form().loadingWindow();
    ASSERT_NE(window, nullptr);
    // The history may already hold steps from loading the program. Remembering its length here
    // keeps those out of the comparison with the steps of the save.
    const auto before = window->history().size();
    saveAs(doc(QStringLiteral("long.wav")));
    prompter.verifyAllConsumed();
    QStringList labels;
    for (auto i = before; i < window->history().size(); ++i) {
        labels << window->history()[i].second;
    }
    // One label is taken per history entry, so a step that reports twice appears twice, as the WAV
    // file does here. The last entry must stand at 100.
    EXPECT_EQ(labels, (QStringList{QStringLiteral("Bandaufbau"), QStringLiteral("Signal"),
                                   QStringLiteral("WAV-Datei"), QStringLiteral("WAV-Datei")}));
    EXPECT_EQ(window->history().back().first, 100);
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(read(readBytes(doc(QStringLiteral("long.wav")))).file);
}

// Playing to the pocket computer: the player says what to type on the
// machine; where the system has no sound output it says that instead of
// offering to play.
TEST_F(CassetteTest, PlayerSaysWhatToTypeOnTheMachine) {
    struct Case {
        QStringList source;
        QString name;
        QString command;
    };
    // The second case carries its address over from the source: ORG 16384 must turn up as the
    // number behind CLOAD M.
    const Case cases[] = {
        {{QStringLiteral("10 PRINT 1")}, QStringLiteral("prog.bas"), QStringLiteral("CLOAD ")},
        {{QStringLiteral("ORG 16384"), QStringLiteral("RTN")},
         QStringLiteral("code.asm"),
         QStringLiteral("CLOAD M 16384")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command.toStdString());
        startWithSource(c.source, c.name);
        // The checks sit inside the callback and would be skipped silently if the dialog never
        // came; the flag turns that into a failure.
        bool shown = false;
        prompter.expectDialog(QStringLiteral("TCassettePlayer"), [&](QDialog& dialog) {
            shown = true;
            // The cast is unchecked and relies on the expected dialog name TCassettePlayer
            // matching the type.
            auto& player = static_cast<kx::TCassettePlayer&>(dialog);
            EXPECT_TRUE(player.instructionLabel()->text().contains(c.command))
                << player.instructionLabel()->text().toStdString();
            // Both branches are valid results, so the test passes on machines with and without
            // sound output. The player's own outputProblem decides which one applies.
            if (!player.outputProblem().isEmpty()) {
                EXPECT_FALSE(player.playButton()->isEnabled());
                EXPECT_EQ(player.statusLabel()->text(), player.outputProblem());
            } else {
                EXPECT_TRUE(player.playButton()->isEnabled());
            }
            dialog.reject();
        });
        form().action(QStringLiteral("Kassetteabspielen1"))->trigger();
        prompter.verifyAllConsumed();
        EXPECT_TRUE(shown);
    }
}

} // namespace
} // namespace kxtest
