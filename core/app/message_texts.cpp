/*
 * Holds the built-in German wording and lays a translation over it. defaults() fills a fresh
 * object; apply() then walks one table that pairs a member with a line number and copies the text
 * found there into that member. The object is thus usable before a language file is read and stays
 * so when the file is incomplete. A new message needs its member, its German text in defaults()
 * and its row in the table; a forgotten row still compiles, and the message then stays German.
 */
#include "app/message_texts.h"

#include "app/language_file.h"

#include <array>

namespace kx {
namespace {

// Where each entry's replacement stands in a language file. The search and
// the replace dialog share one "not found" line, and their captions are the
// dialogs' own caption lines.
struct LineOf {
    // A pointer to member names the field without an object, so the table can be constexpr and
    // apply() supplies the object.
    std::string MessageTexts::*entry;
    // Counted from 1, as LanguageTexts::line expects. Up to 236 the line is required, from 237 to
    // 260 it is optional, and readLanguageTexts takes nothing beyond 260.
    std::size_t line;
};

// The order of the rows has no effect, as each writes a different member. The line numbers are the
// contract with existing language files: change one, and those files put a wrong text in its
// place.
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
    LineOf{&MessageTexts::SendStopped, 239},
    LineOf{&MessageTexts::PortOpenFailed, 240},
    LineOf{&MessageTexts::PressEscToUnlock, 241},
    LineOf{&MessageTexts::PortLost, 242},
    LineOf{&MessageTexts::ReceiveWriteFailed, 243},
    LineOf{&MessageTexts::SendFileUnreadable, 244},
    LineOf{&MessageTexts::ReasonPermission, 245},
    LineOf{&MessageTexts::ReasonNoDevice, 246},
    LineOf{&MessageTexts::ReasonBusy, 247},
    LineOf{&MessageTexts::ReasonSettings, 248},
    LineOf{&MessageTexts::ReasonRemoved, 249},
    LineOf{&MessageTexts::ReasonNoComDevice, 250},
};

} // namespace

// Windows-1252 bytes. A hexadecimal escape takes every hexadecimal digit
// that follows it, so a literal is split behind each escape ("\xfc" "ber").
MessageTexts MessageTexts::defaults() {
    // The members start out empty, so one left out below would show as a blank text, not as an
    // error.
    MessageTexts t;
    t.WarningCaption = "Warnung";
    t.AskDiscardOld = "Das Programm ist noch nicht gespeichert. Alte Datei verwerfen?";
    // Unsplit, the escape would also take the b and e of "ber" and read as 0xFCBE, which does not
    // fit in a char.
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
    // This and the next text are the two halves of one sentence. Neither has a space at its inner
    // end, so whoever joins them must add it.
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
    // The numbered markers stay in the text until the message is shown. A translated line has to
    // carry the same ones, since apply() copies it as it is.
    t.SendStopped = "Senden abgebrochen: %1 von %2 Bytes gesendet.";
    t.PortOpenFailed = "Die Schnittstelle %1 l\xe4sst sich nicht \xf6"
                       "ffnen: %2";
    t.PressEscToUnlock = "Esc gibt die Transferbefehle wieder frei.";
    t.PortLost = "Die Verbindung \xfc"
                 "ber %1 ist abgebrochen: %2. \xdc"
                 "bertragen: %3 Bytes.";
    t.ReceiveWriteFailed =
        "Die Datei %1 l\xe4sst sich nicht schreiben: %2. Der Empfang endete nach %3 Bytes.";
    t.SendFileUnreadable = "Die Datei %1 l\xe4sst sich nicht lesen: %2";
    // The reasons begin without a capital where German allows it and end without a full stop,
    // because they fill %2 inside another sentence: PortLost has a colon before the marker and a
    // full stop behind it.
    t.ReasonPermission = "keine Berechtigung. Unter Linux den Benutzer in die Gruppe dialout "
                         "aufnehmen (sudo usermod -aG dialout $USER) und neu anmelden";
    t.ReasonNoDevice = "das Ger\xe4t gibt es nicht (ist das Kabel eingesteckt?)";
    t.ReasonBusy = "das Ger\xe4t wird schon von einem anderen Programm benutzt";
    t.ReasonSettings = "das Ger\xe4t nimmt die Einstellungen nicht an (Baudrate, Datenbits, "
                       "Parit\xe4t oder Stoppbits)";
    t.ReasonRemoved = "das Ger\xe4t wurde entfernt";
    t.ReasonNoComDevice = "dieses System hat kein Ger\xe4t f\xfcr COM-Port %1; bitte in den "
                          "Einstellungen (F11) ein Ger\xe4t w\xe4hlen";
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
        // A line past the required ones that the file lacks keeps the text in force.
        const std::string& text = language.line(l.line);
        // With 240 lines read, 239 and 240 are taken while 241 to 250 come back empty and leave
        // their entries alone. Those keep what they held before the call, which is the German text
        // only if the object came fresh from defaults().
        if (l.line <= LanguageTexts::kLineCount || !text.empty()) {
            this->*l.entry = text;
        }
    }
}

} // namespace kx
