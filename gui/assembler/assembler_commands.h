#pragma once

#include "assembler/assembler.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace kx {

class Workbench;

// F6 and the code outputs: assemble the editor's source and hand the code
// out as a code list, report, binary image, decimal or hexadecimal list,
// BASIC loader, or WAV sound (built in, or through the external converter).
class AssemblerCommands {
public:
    explicit AssemblerCommands(Workbench& form) : form_(form) {}

    void InsFensterassemblieren1Click();
    void Binrcode1Click();
    void Dezimalcode1Click();
    void Hexadezimalcode1Click();
    void Basicinstaller1Click();
    void WavAudio1Click();

    // Assembles the editor's lines; a failure is reported. Gives success.
    bool Assemble();
    // Reports an assembler error in the status bar and a message box.
    void reperror(const AssemblerError& error);
    // Fills `Dism` with the code list of the last run.
    void fillCodeList();
    // Fills the report window and shows it.
    void Report();

    const kx::Assembler& assembler() const { return assembler_; }

private:
    // The common start of every file output: the save dialog with the
    // command's caption as title, then a successful assembly. Gives the
    // chosen file, or nothing when the user cancelled or assembly failed.
    std::optional<QString> chooseOutputFile(const QString& actionName, const QString& suffix);
    // The overwrite question for an existing file; true when writing may go on.
    bool mayOverwrite(const QString& path);
    bool writeLines(const QString& path, const QStringList& lines);
    // The external WAV converter, beside the program or on the PATH; empty
    // when it is not installed.
    QString converterProgram() const;
    // "Wav Audio" without the converter: the code as the tape of the $PC
    // model, written by the program itself.
    void writeBuiltInWav(const QString& path);

    Workbench& form_;
    kx::Assembler assembler_;
};

} // namespace kx
