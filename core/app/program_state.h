#pragma once

#include "app/message_texts.h"
#include "transfer/link_settings.h"

#include <filesystem>
#include <string>

namespace kx {

// The state the main window shares with every command.
struct ProgramState {
    std::filesystem::path ProgramDir; // where the data files are read from
    // The data sit beside the executable (a portable copy or a build tree);
    // an installed program never keeps the user's files in its own folders.
    bool PortableCopy = true;
    std::filesystem::path SettingsFile; // Kestrelix.ini: beside the program or in the user's folder
    std::filesystem::path CurrentFile;  // empty for a new document
    bool DocumentSaved = true;
    std::string LanguageFile = "Deutsch.lng";
    std::string CurrentModel = "1360";
    LinkSettings Link;
    MessageTexts Texts = MessageTexts::defaults();
    bool TransferRunning = false;
    bool MacroLibraryLoaded = false;
    bool MacroLibraryModified = false;
    bool UndoAvailable = false;
};

} // namespace kx
