// "Wav Audio": the $PC checks, the binary image written for the converter,
// and the converter started with its argument list in the chosen folder.
// A small shell script stands in for Bin2Wav and records how it was started.

#include "app/status_bar.h"
#include "disasm/disassembler_window.h"
#include "shell_fixture.h"
#include "tape/cassette.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

namespace kxtest {
namespace {

// Message texts in English, as these tests do not switch the window to German. They are compared
// in full, so a changed wording in the program has to be followed here.
const QString kModelMissing =
    QStringLiteral("Please indicate the Pocket Computer model using the $PC compiler directive");
// The list is part of the message and not the test's own idea of valid models: 1401 is missing
// from it, yet tests below expect a source with $PC 1401 to get through.
const QString kModelUnknown = QStringLiteral(
    "Not a valid Pocket Computer value in the $PC compiler directive. Valid models are: 1245, "
    "1251, 1261, 1350, 1360, 1450 and 1475.");

class WavExportTest : public ShellTest {
protected:
    // Title, filter and suffix are fixed here, so a test that uses this also checks how the dialog
    // was opened. An answer of std::nullopt stands for Cancel.
    ExpectFile wavDialog(std::optional<QString> answer) {
        return {.title = QStringLiteral("Wav Audio"),
                .filter = kSaveFilter,
                .defaultSuffix = QStringLiteral("wav"),
                .answer = std::move(answer)};
    }
    void runWav() { form().action(QStringLiteral("WavAudio1"))->trigger(); }

    // A stand-in converter in the program folder: it writes its working
    // folder and its arguments, one per line, to the record file.
    QString installFakeConverter() {
        const QString record = QDir(programDir()).filePath(QStringLiteral("bin2wav_record.txt"));
        const QString script = QDir(programDir()).filePath(QStringLiteral("Bin2Wav"));
        // The script writes to a .part file and then renames it. The tests wait for the record to
        // exist, and the rename makes it appear complete, so they cannot read half of it.
        writeBytes(script,
                   QStringLiteral(
                       "#!/bin/sh\n"
                       "{ pwd -P; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; } > '%1.part'\n"
                       "mv '%1.part' '%1'\n")
                       .arg(record)
                       .toUtf8());
        // The program starts this file directly, so it must be executable. EXPECT is used because
        // the function returns a value, which a fatal assertion does not allow.
        EXPECT_TRUE(
            QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        return record;
    }

    // No converter anywhere: not in the program folder and not on the PATH.
    class NoConverterOnPath {
    public:
        // The PATH belongs to the whole process and not to the window, so the old value is kept to
        // be put back. The folder passed in must not hold a Bin2Wav itself.
        explicit NoConverterOnPath(const QString& folder) : saved_(qgetenv("PATH")) {
            qputenv("PATH", folder.toLocal8Bit());
        }
        // Restoring in the destructor also covers a test that leaves early through a failed
        // ASSERT, so later tests find the PATH as it was.
        ~NoConverterOnPath() { qputenv("PATH", saved_); }

    private:
        QByteArray saved_;
    };
};

TEST_F(WavExportTest, SourceWithoutModelIsStoppedBeforeAnythingIsWritten) {
    startWithSource({QStringLiteral("ORG 16384"), QStringLiteral("LIA 5"), QStringLiteral("RTN")});
    // A marker in the disassembler window: if the source were assembled, its code list would take
    // the marker's place.
    form().disassembler()->setLines({QStringLiteral("earlier")});
    prompter.expectSaveFile(wavDialog(doc(QStringLiteral("game.wav"))));
    // The model is checked after the file has been chosen, so the dialog comes first in the script
    // and the message second.
    prompter.expectMessage(
        {kModelMissing, false, QStringLiteral("Kestrelix"), Icon::None, Buttons::Ok, Answer::Ok});
    runWav();

    // The source is the one file left in the folder: neither game.bin nor game.wav has been
    // created.
    EXPECT_EQ(QDir(doc(QString())).entryList(QDir::Files), QStringList{QStringLiteral("prog.asm")});
    EXPECT_EQ(dismLines(), QStringList{QStringLiteral("earlier")});
}

TEST_F(WavExportTest, ModelTheConverterDoesNotKnowIsStopped) {
    startWithSource(
        {QStringLiteral("$PC 1400"), QStringLiteral("ORG 16384"), QStringLiteral("RTN")});
    prompter.expectSaveFile(wavDialog(doc(QStringLiteral("game.wav"))));
    prompter.expectMessage(
        {kModelUnknown, false, QStringLiteral("Kestrelix"), Icon::None, Buttons::Ok, Answer::Ok});
    runWav();

    EXPECT_EQ(QDir(doc(QString())).entryList(QDir::Files), QStringList{QStringLiteral("prog.asm")});
}

TEST_F(WavExportTest, CancelledDialogDoesNotAssemble) {
    // Assembling this would report an error, which the script does not allow.
    startWithSource(
        {QStringLiteral("$PC 1350"), QStringLiteral("ORG 16384"), QStringLiteral("FOO 3")});
    // Kept for comparison, as cancelling must leave the status line as it was, whatever it said
    // before.
    const QString hint = panel(1);
    prompter.expectSaveFile(wavDialog(std::nullopt));
    runWav();

    EXPECT_EQ(QDir(doc(QString())).entryList(QDir::Files), QStringList{QStringLiteral("prog.asm")});
    EXPECT_EQ(panel(1), hint);
}

TEST_F(WavExportTest, ConverterStartsInTheChosenFolderWithItsArgumentList) {
    startWithSource({QStringLiteral("$PC 1350"), QStringLiteral("ORG 16384"),
                     QStringLiteral("START: LIA 5"), QStringLiteral("RTN")});
    const QString record = installFakeConverter();
    // A subfolder, so that the chosen folder differs from that of the source. Otherwise a
    // converter started in the wrong place could pass.
    ASSERT_TRUE(QDir().mkpath(doc(QStringLiteral("tapes"))));
    prompter.expectSaveFile(wavDialog(doc(QStringLiteral("tapes/game.wav"))));
    runWav();

    // LIA 5 becomes 02 05 and RTN becomes 37 hex; the label adds no bytes. The image has no header
    // and does not hold the address, which the converter gets as an argument.
    EXPECT_EQ(readBytes(doc(QStringLiteral("tapes/game.bin"))), QByteArray("\x02\x05\x37", 3));
    // The same three bytes in the code list, in decimal: 37 hex is 55.
    EXPECT_EQ(dismLines(), (QStringList{"2", "5", "55"}));
    // The converter is a process of its own and may still be running when the menu command
    // returns, so its record has to be waited for.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(record); }, 10000))
        << "the converter was not started";
    const QStringList recorded =
        QString::fromUtf8(readBytes(record)).split(u'\n', Qt::SkipEmptyParts);
    // The first line is the working folder, which the script prints with links resolved; hence the
    // canonical path on this side. The file names carry no folder because the converter already
    // runs there, and the address is decimal.
    EXPECT_EQ(recorded, (QStringList{QFileInfo(doc(QStringLiteral("tapes"))).canonicalFilePath(),
                                     "game.bin", "game.wav", "T:BIN", "PC:1350", "A:16384"}));
    EXPECT_EQ(panel(1), QString());
}

TEST_F(WavExportTest, ExistingImageIsReplacedOnlyAfterYes) {
    startWithSource(
        {QStringLiteral("$PC 1475"), QStringLiteral("ORG 49152"), QStringLiteral("RTN")});
    const QString record = installFakeConverter();
    writeBytes(doc(QStringLiteral("game.bin")), "old");

    prompter.expectSaveFile(wavDialog(doc(QStringLiteral("game.wav"))));
    // The question is about game.bin, the intermediate image: it is the file that exists here,
    // while the chosen game.wav does not.
    prompter.expectMessage(askOverwrite(Answer::No));
    runWav();
    prompter.verifyAllConsumed();
    EXPECT_EQ(readBytes(doc(QStringLiteral("game.bin"))), QByteArray("old"));

    // The same command again with the other answer. The source is unchanged, so the different
    // outcome comes from the answer alone.
    prompter.expectSaveFile(wavDialog(doc(QStringLiteral("game.wav"))));
    prompter.expectMessage(askOverwrite(Answer::Yes));
    runWav();
    EXPECT_EQ(readBytes(doc(QStringLiteral("game.bin"))), QByteArray("\x37", 1));
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(record); }, 10000));
    // The line breaks around the two arguments make sure that they are whole lines of the record
    // and not parts of longer ones.
    EXPECT_TRUE(
        QString::fromUtf8(readBytes(record)).contains(QStringLiteral("\nPC:1475\nA:49152\n")));
}

TEST_F(WavExportTest, ConverterThatCannotBeStartedIsReported) {
    startWithSource(
        {QStringLiteral("$PC 1401"), QStringLiteral("ORG 16384"), QStringLiteral("RTN")});
    // Only the external converter was asked for.
    form().action(QStringLiteral("WavExtern1"))->trigger();
    // Must live until the end of the test: it is the PATH at the moment of the start that decides
    // whether a converter is found.
    const NoConverterOnPath noConverter(doc(QString()));
    prompter.expectSaveFile(wavDialog(doc(QStringLiteral("game.wav"))));
    // The second value asks for a partial match, so the message has to name Bin2Wav but its other
    // wording is left open.
    prompter.expectMessage({QStringLiteral("Bin2Wav"), true, QStringLiteral("Kestrelix"),
                            Icon::Error, Buttons::Ok, Answer::Ok});
    runWav();

    // The image is there for a converter started by hand.
    EXPECT_EQ(readBytes(doc(QStringLiteral("game.bin"))), QByteArray("\x37", 1));
    EXPECT_TRUE(panel(1).contains(QStringLiteral("Bin2Wav")));
    EXPECT_TRUE(panel(1).contains(QStringLiteral("game.bin")));
}

// Without a converter the program writes the sound itself: the recording
// holds the code at its address, for the $PC model's tape format.
TEST_F(WavExportTest, WithoutAConverterTheBuiltInWriterMakesTheSound) {
    startWithSource({QStringLiteral("$PC 1401"), QStringLiteral("ORG 16384"),
                     QStringLiteral("LIA 65"), QStringLiteral("RTN")});
    const NoConverterOnPath noConverter(doc(QString()));
    prompter.expectSaveFile(wavDialog(doc(QStringLiteral("game.wav"))));
    runWav();
    prompter.verifyAllConsumed();
    const QByteArray wav = readBytes(doc(QStringLiteral("game.wav")));
    // The recording is read back and its contents compared, not its raw samples. The length is
    // passed along because sound data can contain zero bytes, at which a plain C string would end.
    const kx::tape::CassetteRead read =
        kx::tape::readCassette(std::string_view(wav.constData(), static_cast<std::size_t>(wav.size())));
    // Stops here if nothing could be read, since the checks below dereference the file; the
    // reader's own explanation is printed with the failure.
    ASSERT_TRUE(read.file) << read.problem;
    EXPECT_EQ(read.file->kind, kx::tape::TapeFile::Kind::MachineCode);
    EXPECT_EQ(read.file->family, kx::tape::Family::New);
    EXPECT_EQ(read.file->startAddress, 16384u);
    // LIA 65 gives 02 41 hex and RTN gives 37 hex. The length of 3 is given so that the comparison
    // covers exactly these bytes.
    EXPECT_EQ(read.file->bytes, std::string("\x02\x41\x37", 3));
    // The name on the tape comes from the chosen file name, without its suffix and in capitals.
    EXPECT_EQ(read.file->name, "GAME");
    // The built-in writer needs no image on disk, so it must not leave one beside the recording.
    EXPECT_FALSE(QFile::exists(doc(QStringLiteral("game.bin"))));
    EXPECT_TRUE(panel(1).contains(QStringLiteral("CLOAD M 16384"))) << panel(1).toStdString();
}

// "Eingebauter Wandler" is used even where the converter is installed.
TEST_F(WavExportTest, BuiltInChoiceLeavesTheConverterAlone) {
    startWithSource({QStringLiteral("$PC 1350"), QStringLiteral("ORG 8240"), QStringLiteral("RTN")});
    const QString record = installFakeConverter();
    form().action(QStringLiteral("WavEingebaut1"))->trigger();
    prompter.expectSaveFile(wavDialog(doc(QStringLiteral("game.wav"))));
    runWav();
    prompter.verifyAllConsumed();
    EXPECT_FALSE(QFile::exists(record));
    const QByteArray wav = readBytes(doc(QStringLiteral("game.wav")));
    const kx::tape::CassetteRead read =
        kx::tape::readCassette(std::string_view(wav.constData(), static_cast<std::size_t>(wav.size())));
    ASSERT_TRUE(read.file) << read.problem;
    // 8240 is the ORG of the source, so the recording was made from this program and carries its
    // address.
    EXPECT_EQ(read.file->startAddress, 8240u);
}

// The choice of who makes the sound is a menu of three entries, checked from
// the settings file and written back to it.
TEST_F(ShellTest, WavWriterChoiceIsStoredInTheSettingsFile) {
    // Written before the window starts, because the settings are read at the start.
    writeSettings({QStringLiteral("[Kestrelix]"), QStringLiteral("Sprache=Deutsch.lng"),
                   QStringLiteral("WavWandler=extern")});
    kx::TForm1& window = start();
    EXPECT_TRUE(window.action(QStringLiteral("WavExtern1"))->isChecked());
    EXPECT_FALSE(window.action(QStringLiteral("WavAutomatisch1"))->isChecked());
    window.action(QStringLiteral("WavEingebaut1"))->trigger();
    EXPECT_TRUE(window.action(QStringLiteral("WavEingebaut1"))->isChecked());
    // The file is read right after the trigger: the choice is stored at once and not when the
    // program is closed.
    EXPECT_TRUE(readBytes(settingsPath()).contains("WavWandler=intern\r\n"));
    window.action(QStringLiteral("WavAutomatisch1"))->trigger();
    // The automatic choice is the default and is stored by leaving the key out, so the whole entry
    // must be gone and not merely have another value.
    EXPECT_FALSE(readBytes(settingsPath()).contains("WavWandler"));
}

} // namespace
} // namespace kxtest
