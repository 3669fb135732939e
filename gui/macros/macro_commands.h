#pragma once

#include "macros/library_place.h"

#include <QObject>
#include <QString>
#include <filesystem>

namespace kx {

class TMakro;
class TMakrodesigner;
class Workbench;
struct LanguageTexts;

// The folder the IDE keeps a user's own files in when the program's folder
// is not writable. It is the folder the command-line tools find without
// the toolkit (core's userDataFolder()), so both read the same library.
std::filesystem::path ideUserDataFolder();

// The macro library and its window: opening, loading into the tree, saving,
// "&Einsetzen", and the library following the language.
class MacroCommands : public QObject {
    Q_OBJECT

public:
    explicit MacroCommands(Workbench& form);

    TMakro* window() const { return window_; }
    TMakrodesigner* designer() const { return designer_; }

    // Where the library of the current language lives.
    MacroLibraryPlace libraryPlace() const;
    // The file the tree was loaded from (empty before the first load).
    const std::filesystem::path& loadedFile() const { return loadedFile_; }

    // "&Makros...": makes sure the library exists, loads it when it is not
    // loaded and shows the window.
    void Makros1Click();
    // Reads `file` into the tree behind the progress window; false (and
    // said why) when it cannot be read, which leaves the tree empty.
    bool loadmakro(const std::filesystem::path& file);
    // Writes the tree to the file it was loaded from, atomically; an error
    // text naming the file and the reason, empty on success.
    QString savetree();
    // "&Einsetzen": the selected macro into the editor.
    void Einsetzen1Click();

    // After another language was chosen: the library loaded so far is
    // saved, and the new language's library is loaded in its place.
    void languageChanged();
    // The close sequence: saves a changed library. False when the save
    // failed and the user chose to keep the program open.
    bool saveAtClose();

    void applyLanguage(const LanguageTexts& texts);

private:
    void showError(const QString& text);
    QString text(const char* german, const char* english) const;

    Workbench& form_;
    TMakrodesigner* designer_;
    TMakro* window_;
    std::filesystem::path loadedFile_;
};

} // namespace kx
