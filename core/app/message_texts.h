#pragma once

#include <cstddef>
#include <string>

namespace kx {

struct LanguageTexts;

// Every message, caption and prompt the program builds in code. Each entry
// starts with its German text (Windows-1252 bytes) and is replaced by a fixed
// line of a complete language file.
struct MessageTexts {
    std::string WarningCaption;
    std::string AskDiscardOld;
    std::string AskOverwrite;
    std::string AskSaveNow;
    std::string ErrorCaption;
    std::string MnemonicListMissing;
    std::string LanguageFileBroken;
    std::string DoneCaption;
    std::string ConversionDone;
    std::string MacroFileMissing;
    std::string RenumCaption;
    std::string RenumStartPrompt;
    std::string RenumStepPrompt;
    std::string StartAddressPrompt;
    std::string DisassemblerCaption;
    std::string AskDisassembleImage;
    std::string ImageLosesComments;
    std::string CommandFileMissing;
    std::string ParityError;
    std::string FieldsMissing;
    std::string ModifiedMark;
    std::string LinesGenerated;
    std::string ReplacedPrefix;
    std::string ReplacedSuffix;
    std::string SearchCaption;
    std::string SearchNotFound;
    std::string ReplaceCaption;
    std::string ReplaceNotFound;
    std::string SendingText;
    std::string FileSent;
    std::string ReceivingText;
    std::string FileStored;
    std::string NotReadyAskAbort;
    std::string TestCaption;
    std::string TestInstruction;
    std::string TestRunning;
    std::string RenumInLine;
    std::string RenumTriesTo;
    std::string RenumToJump;
    std::string NewMacroName;

    // Texts of the serial transfer that report what went wrong; their lines
    // (239 onward) are optional in a language file.
    std::string SendStopped;        // %1 bytes of %2 went out
    std::string PortOpenFailed;     // %1 device, %2 reason
    std::string PressEscToUnlock;   // status panel 1 after a port failure
    std::string PortLost;           // %1 device, %2 reason, %3 bytes moved
    std::string ReceiveWriteFailed; // %1 file, %2 reason, %3 bytes received
    std::string SendFileUnreadable; // %1 file, %2 reason
    std::string ReasonPermission;
    std::string ReasonNoDevice;
    std::string ReasonBusy;
    std::string ReasonSettings;
    std::string ReasonRemoved;
    std::string ReasonNoComDevice; // %1 the port number

    // The built-in German texts.
    static MessageTexts defaults();

    // Takes every entry from its line of a complete language file; an
    // incomplete one changes nothing.
    void apply(const LanguageTexts& language);
};

} // namespace kx
