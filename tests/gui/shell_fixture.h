#pragma once

// A fresh program folder per test (the shipped language files copied in, a
// settings file only when the test writes one), a documents folder beside
// it, and the main window started on them with the scripted prompter.

#include "app/language_file.h"
#include "qt_printers.h"
#include "scripted_prompter.h"
#include "shell/main_window.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace kxtest {

// The program's German texts as the user sees them.
inline const QString kAskSaveNow =
    QStringLiteral("Das Programm ist noch nicht gespeichert. Jetzt sichern?");
inline const QString kAskOverwrite = QStringLiteral("Datei überschreiben?");
inline const QString kWarning = QStringLiteral("Warnung");
inline const QString kError = QStringLiteral("Fehler");
inline const QString kCommandFileMissing = QStringLiteral(
    "Die Befehlsdatei wurde nicht gefunden! Shuttlebox Konvertierung kann nicht benutzt werden!");
inline const QString kLanguageFileBroken =
    QStringLiteral("Die Sprachdatei ist unvollständig oder fehlerhaft!");
inline const QString kModified = QStringLiteral("Verändert");
inline const QString kOpenFilter = QStringLiteral(
    "Assembler Dateien (*.asm)|*.asm|Pocket Computer Assembler (*.pca)|*.pca|Basic Dateien "
    "(*.bas)|*.bas|Shuttlebox Dateien (*.sbx)|*.sbx|Maschinencode Dateien (*.ml)|*.ml|"
    "Textdateien (*.txt)|*.txt|Sprachdateien (*.lng)|*.lng|Makros für Kestrelix (*.mak)|*.mak|"
    "Kassetten-Aufnahmen (*.wav)|*.wav|Alle Dateien (*.*)|*.*");
inline const QString kSaveFilter = QStringLiteral(
    "Assembler Dateien (*.asm)|*.asm|Pocket Computer Assembler (*.pca)|*.pca|Basic Dateien "
    "(*.bas)|*.bas|Maschinencode Dateien (*.ml)|*.ml|Textdateien (*.txt)|*.txt|"
    "Kassetten-Aufnahmen (*.wav)|*.wav|Alle Dateien (*.*)|*.*");

ExpectMessage askSaveNow(Answer answer);
ExpectMessage askOverwrite(Answer answer);
// The document dialogs: title empty; the save dialog adds "asm" to a name
// typed without a suffix, the open dialog takes a name as it stands.
ExpectFile openDialog(std::optional<QString> answer);
ExpectFile saveDialog(std::optional<QString> answer);
// An error box whose text names `part` (a file, a reason).
ExpectMessage errorNaming(const QString& part);

// Line `n` (from 1) of a shipped language file, as text.
QString languageLine(const QString& fileName, int n);
// A shipped language file, read as the program reads it.
kx::LanguageTexts languageFile(const QString& fileName);

QByteArray readBytes(const QString& path);
void writeBytes(const QString& path, const QByteArray& bytes);

class ShellTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    QString programDir() const { return programDir_; }
    QString settingsPath() const;
    // A path in the documents folder.
    QString doc(const QString& name) const;

    // Settings file with these lines (CR LF after each).
    void writeSettings(const QStringList& lines);
    // A settings file that names the shipped German language file, so that
    // start-up asks nothing.
    void writeGermanSettings();

    // Whether start-up shows its progress window (it stays hidden by default).
    void showLoadingWindow(bool show) { showLoadingWindow_ = show; }
    // Builds the main window and shows it, which runs the start-up sequence.
    kx::TForm1& start(const QStringList& arguments = {});
    // writeGermanSettings() and start().
    kx::TForm1& startGerman(const QStringList& arguments = {});
    // Writes `lines` to a source file and starts with it as the argument: the
    // editor holds the program and there are no unsaved changes.
    kx::TForm1& startWithSource(const QStringList& lines,
                                const QString& name = QStringLiteral("prog.asm"));

    // Makes the main window the active one, so its short-cuts reach their actions.
    void activate();
    // Types text into the editor with key events; "\n" presses Return.
    void type(const QString& text);
    // Types one character that need not be on any keyboard.
    void typeCharacter(const QString& character);
    // Ctrl+End in the editor.
    void caretToEnd();

    kx::TForm1& form() { return *window_; }
    QString panel(int n) const;
    QString editorText() const;
    QStringList dismLines() const;

    ScriptedPrompter prompter;

private:
    QTemporaryDir temp_;
    QString programDir_;
    QString docsDir_;
    std::unique_ptr<kx::TForm1> window_;
    bool showLoadingWindow_ = false;
};

} // namespace kxtest
