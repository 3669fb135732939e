#include "app/message_texts.h"

#include "app/language_file.h"

#include <array>

namespace kx {
namespace {

// Where each entry's replacement stands in a language file. The search and
// the replace dialog share one "not found" line, and their captions are the
// dialogs' own caption lines.
struct LineOf {
    std::string MessageTexts::*entry;
    std::size_t line;
};

constexpr std::array kLines{
    LineOf{&MessageTexts::WarningCaption, 76},
    LineOf{&MessageTexts::AskDiscardOld, 78},
    LineOf{&MessageTexts::AskOverwrite, 79},
    LineOf{&MessageTexts::AskSaveNow, 80},
    LineOf{&MessageTexts::ErrorCaption, 81},
    LineOf{&MessageTexts::MnemonicListMissing, 82},
    LineOf{&MessageTexts::LanguageFileBroken, 84},
    LineOf{&MessageTexts::DoneCaption, 85},
    LineOf{&MessageTexts::ConversionDone, 86},
    LineOf{&MessageTexts::MacroFileMissing, 123},
    LineOf{&MessageTexts::RenumCaption, 120},
    LineOf{&MessageTexts::RenumStartPrompt, 121},
    LineOf{&MessageTexts::RenumStepPrompt, 122},
    LineOf{&MessageTexts::StartAddressPrompt, 169},
    LineOf{&MessageTexts::DisassemblerCaption, 168},
    LineOf{&MessageTexts::AskDisassembleImage, 171},
    LineOf{&MessageTexts::ImageLosesComments, 172},
    LineOf{&MessageTexts::CommandFileMissing, 180},
    LineOf{&MessageTexts::ParityError, 164},
    LineOf{&MessageTexts::FieldsMissing, 201},
    LineOf{&MessageTexts::ModifiedMark, 74},
    LineOf{&MessageTexts::LinesGenerated, 75},
    LineOf{&MessageTexts::ReplacedPrefix, 88},
    LineOf{&MessageTexts::ReplacedSuffix, 89},
    LineOf{&MessageTexts::SearchCaption, 70},
    LineOf{&MessageTexts::SearchNotFound, 87},
    LineOf{&MessageTexts::ReplaceCaption, 58},
    LineOf{&MessageTexts::ReplaceNotFound, 87},
    LineOf{&MessageTexts::SendingText, 90},
    LineOf{&MessageTexts::FileSent, 91},
    LineOf{&MessageTexts::ReceivingText, 92},
    LineOf{&MessageTexts::FileStored, 93},
    LineOf{&MessageTexts::NotReadyAskAbort, 94},
    LineOf{&MessageTexts::TestCaption, 95},
    LineOf{&MessageTexts::TestInstruction, 96},
    LineOf{&MessageTexts::TestRunning, 119},
    LineOf{&MessageTexts::RenumInLine, 165},
    LineOf{&MessageTexts::RenumTriesTo, 166},
    LineOf{&MessageTexts::RenumToJump, 167},
    LineOf{&MessageTexts::NewMacroName, 144},
};

} // namespace

// Windows-1252 bytes. A hexadecimal escape takes every hexadecimal digit
// that follows it, so a literal is split behind each escape ("\xfc" "ber").
MessageTexts MessageTexts::defaults() {
    MessageTexts t;
    t.WarningCaption = "Warnung";
    t.AskDiscardOld = "Das Programm ist noch nicht gespeichert. Alte Datei verwerfen?";
    t.AskOverwrite = "Datei \xfc"
                     "berschreiben?";
    t.AskSaveNow = "Das Programm ist noch nicht gespeichert. Jetzt sichern?";
    t.ErrorCaption = "Fehler";
    t.MnemonicListMissing = "Die Mnemonicliste wurde nicht gefunden! Der Disassembler ist nicht "
                            "verf\xfc"
                            "gbar!";
    t.LanguageFileBroken = "Die Sprachdatei ist unvollst\xe4ndig oder fehlerhaft!";
    t.DoneCaption = "Fertig";
    t.ConversionDone = "Konversion abgeschlossen!";
    t.MacroFileMissing = "Die Makrodatei wurde nicht gefunden!";
    t.RenumCaption = "BASIC Renum";
    t.RenumStartPrompt = "Neue Startzeile";
    t.RenumStepPrompt = "Schrittweite";
    t.StartAddressPrompt = "Bitte gib die Startadresse ein:";
    t.DisassemblerCaption = "Disassembler";
    t.AskDisassembleImage = "Bin\xe4re Shuttlebox-Daten disassemblieren?";
    t.ImageLosesComments =
        "Bei dieser Speicherart gehen alle Kommentare und Daten im Programm verloren! Ich "
        "empfehle, zuerst die Datei im Assemblerformat zu speichern! Trotzdem weitermachen?";
    t.CommandFileMissing = "Die Befehlsdatei wurde nicht gefunden! Shuttlebox Konvertierung kann "
                           "nicht benutzt werden!";
    t.ParityError = "Ein Parit\xe4ts-Fehler ist aufgetreten!";
    t.FieldsMissing = "Es sind nicht alle ben\xf6tigten Felder ausgef\xfcllt!";
    t.ModifiedMark = "Ver\xe4ndert";
    t.LinesGenerated = "Zeilen erzeugt";
    t.ReplacedPrefix = "Es wurden";
    t.ReplacedSuffix = "Fundstellen ersetzt!";
    t.SearchCaption = "Suchen";
    t.SearchNotFound = "Keine Fundstelle!";
    t.ReplaceCaption = "Ersetzen";
    t.ReplaceNotFound = "Keine Fundstelle!";
    t.SendingText = "Sende";
    t.FileSent = "Datei gesendet!";
    t.ReceivingText = "Empfange...";
    t.FileStored = "Datei gespeichert!";
    t.NotReadyAskAbort = "Der Pocket Computer ist nicht empfangsbereit! Sendevorgang abbrechen?";
    t.TestCaption = "Test";
    t.TestInstruction = "Bitte gib am Pocket OPEN mit den gew\xe4hlten Einstellungen und danach "
                        "INPUT #1I$ ein!";
    t.TestRunning = "Verbindungstest wird durchgef\xfchrt...";
    t.RenumInLine = "In Zeile";
    t.RenumTriesTo = "versucht das Programm zu";
    t.RenumToJump = "zu springen!";
    t.NewMacroName = "Neues Makro";
    return t;
}

// Every entry takes its line whole, however long: the messages from
// WarningCaption to FieldsMissing are not cut to 255 characters either, since
// a translation cut in the middle of a word helps nobody and every box that
// shows them takes text of any length.
void MessageTexts::apply(const LanguageTexts& language) {
    if (!language.complete()) {
        return;
    }
    for (const LineOf& l : kLines) {
        this->*l.entry = language.line(l.line);
    }
}

} // namespace kx
