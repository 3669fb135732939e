#pragma once

#include "macros/library_place.h"
#include "macros/macro_insertion.h"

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
    // The file the tree was loaded from (empty before the first load): the
    // user's own library, or the shipped one while the user has none.
    const std::filesystem::path& loadedFile() const { return loadedFile_; }
    // The file the tree is saved to: always the user's own library, never
    // the shipped one.
    const std::filesystem::path& savedFile() const { return savedFile_; }

    // "&Makros...": makes sure the library exists, loads it when it is not
    // loaded and shows the window.
    void Makros1Click();
    // Reads `file` into the tree behind the progress window; false (and
    // said why) when it cannot be read, which leaves the tree empty. Saves
    // go to the user's own library of the language in force.
    bool loadmakro(const std::filesystem::path& file);
    // Writes the tree to the user's own library, atomically; an error text
    // naming the file and the reason, empty on success.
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
    // Why "&Einsetzen" leaves the program as it is.
    QString placementProblem(const MacroPlacement& placement) const;
    QString text(const char* german, const char* english) const;

    Workbench& form_;
    TMakrodesigner* designer_;
    TMakro* window_;
    std::filesystem::path loadedFile_;
    std::filesystem::path savedFile_;
};

} // namespace kx
