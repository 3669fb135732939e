// Where a language's macro library lives, how it is made ready before the
// macro window reads it, where the register code files are taken from, and
// the per-user folders all of that builds on.

#include "app/user_folders.h"
#include "macros/library_place.h"
#include "macros/macro_library.h"
#include "test_support.h"

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <map>
#include <optional>
#include <string>

#ifndef _WIN32
#include <unistd.h>
#endif

namespace kx {
namespace {

namespace fs = std::filesystem;

// A folder of its own for each test, removed afterwards.
class LibraryPlace : public ::testing::Test {
protected:
    // The process id and the test's name make up the folder name, so test programs running at the
    // same time do not disturb each other. Anything left under that name by an earlier run is
    // removed first.
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        root_ = fs::temp_directory_path() /
                ("kx_place_" + std::to_string(::getpid()) + "_" + info->name());
        fs::remove_all(root_);
        fs::create_directories(root_);
    }
    void TearDown() override {
        std::error_code ec;
        // Gives the owner's rights back after the test that takes write permission away, because
        // entries of a write-protected folder cannot be deleted. Many tests have no program
        // folder; the error code keeps that from throwing.
        fs::permissions(root_ / "program", fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(root_);
    }

    // Makes the parent folders as needed. Binary mode keeps CR LF as given, and the temporary
    // stream is closed at the end of its statement, so the bytes are in the file when put()
    // returns.
    static void put(const fs::path& file, const std::string& bytes) {
        fs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << bytes;
    }
    // A failed read is recorded as a test failure, but the test goes on with whatever bytes there
    // are.
    static std::string bytesOf(const fs::path& file) {
        std::string bytes;
        EXPECT_TRUE(readFileBytes(file, bytes).ok) << file;
        return bytes;
    }

    fs::path root_;
};

// The place follows from the arguments: a writable program folder puts the user's library under
// Benutzer/Makros inside it, otherwise it goes to Makros in the user folder. The file name is the
// language file's name without folder and extension plus "makros.mak", so "sprachen/English.lng"
// leads to Englishmakros.mak.
TEST_F(LibraryPlace, TheUsersLibraryIsApartFromTheShippedOneBesideTheProgramOrInTheUserFolder) {
    struct Case {
        const char* name;
        bool writable;
        const char* language;
        fs::path file;
        fs::path shipped;
    };
    const fs::path program = "/opt/kx";
    const fs::path user = "/home/u/.local/share/Kestrelix";
    const std::array cases{
        Case{"portable copy", true, "Deutsch.lng", program / "Benutzer/Makros/Deutschmakros.mak",
             program / "Makros/Deutschmakros.mak"},
        Case{"installed", false, "Deutsch.lng", user / "Makros/Deutschmakros.mak",
             program / "Makros/Deutschmakros.mak"},
        Case{"another language", false, "English.lng", user / "Makros/Englishmakros.mak",
             program / "Makros/Englishmakros.mak"},
        Case{"a language named with its folder", true, "sprachen/English.lng",
             program / "Benutzer/Makros/Englishmakros.mak", program / "Makros/Englishmakros.mak"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const MacroLibraryPlace place = macroLibraryPlace(program, c.writable, user, c.language);
        EXPECT_EQ(place.file, c.file);
        EXPECT_EQ(place.shipped, c.shipped);
        // If both paths were equal, saving the user's macros would overwrite the library that
        // ships with the program.
        EXPECT_NE(place.file, place.shipped) << "the shipped library is never the one written";
        EXPECT_EQ(place.shippedFolder, program / "Makros");
    }
}

TEST_F(LibraryPlace, TheShippedLibraryIsReadUntilTheUserHasAnOwnOne) {
    const std::string shipped = "PC-1360\r\n\tAnzeige\r\n";
    put(root_ / "program/Makros/Deutschmakros.mak", shipped);
    for (const bool portable : {true, false}) {
        SCOPED_TRACE(portable ? "portable copy" : "installed");
        const MacroLibraryPlace place =
            macroLibraryPlace(root_ / "program", portable, root_ / "user", "Deutsch.lng");
        // Makes sure the user has no library yet at the start of either pass; the shipped one lies
        // in another folder and stays.
        fs::remove_all(place.file.parent_path());
        // Preparing reads the shipped library in place: nothing is copied
        // or made before the first save.
        const FileResult prepared = prepareMacroLibrary(place);
        ASSERT_TRUE(prepared.ok) << prepared.error;
        EXPECT_EQ(macroLibraryToRead(place), place.shipped);
        EXPECT_FALSE(fs::exists(place.file.parent_path()));

        // From here on the user has a library. It must win over the shipped one, and preparing
        // again must leave both files as they are.
        put(place.file, "Meine\r\n");
        EXPECT_EQ(macroLibraryToRead(place), place.file);
        EXPECT_TRUE(prepareMacroLibrary(place).ok);
        EXPECT_EQ(bytesOf(place.file), "Meine\r\n");
        EXPECT_EQ(bytesOf(place.shipped), shipped);
    }
}

TEST_F(LibraryPlace, PreparingWritesTheNewLibraryAsTheUsersWhenNoneShips) {
    struct Case {
        const char* name;
        bool writable;
    };
    for (const Case& c : {Case{"portable copy", true}, Case{"installed", false}}) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty program folder, so a library written by the first cannot
        // be taken for the work of the second.
        fs::remove_all(root_);
        fs::create_directories(root_ / "program");
        const MacroLibraryPlace place =
            macroLibraryPlace(root_ / "program", c.writable, root_ / "user", "English.lng");
        const FileResult prepared = prepareMacroLibrary(place);
        ASSERT_TRUE(prepared.ok) << prepared.error;
        // With nothing shipped to read, preparing writes a starting library of this single line.
        EXPECT_EQ(bytesOf(place.file), "PC-1360\r\n");
        EXPECT_EQ(place.file.filename(), "Englishmakros.mak");
        EXPECT_EQ(macroLibraryToRead(place), place.file);
        // The program's own folder of shipped macros is left alone.
        EXPECT_FALSE(fs::exists(root_ / "program/Makros"));
    }
}

TEST_F(LibraryPlace, PreparingLeavesAnExistingLibraryAsItIs) {
    const std::string own = "Meine\r\n\tRoutine|Eigene.||0|NOP|NOP|||\r\n";
    put(root_ / "program/Makros/Deutschmakros.mak", "PC-1360\r\n");
    put(root_ / "user/Makros/Deutschmakros.mak", own);
    const MacroLibraryPlace place =
        macroLibraryPlace(root_ / "program", false, root_ / "user", "Deutsch.lng");
    // The time of the last write is compared as well as the bytes, since rewriting the file with
    // the same content would leave the bytes equal.
    const auto before = fs::last_write_time(place.file);
    const FileResult prepared = prepareMacroLibrary(place);
    ASSERT_TRUE(prepared.ok) << prepared.error;
    EXPECT_EQ(bytesOf(place.file), own);
    EXPECT_EQ(fs::last_write_time(place.file), before);
    // Counts the folder's entries, the empty braces standing for the end iterator. One entry means
    // that no backup or temporary file was left beside the library.
    EXPECT_EQ(std::distance(fs::directory_iterator(root_ / "user/Makros"), {}), 1)
        << "nothing else is written there";
}

TEST_F(LibraryPlace, PreparingReportsAFolderThatCannotBeMade) {
    // A file where the user's folder should be: the folder cannot be created.
    put(root_ / "user", "in the way");
    const MacroLibraryPlace place =
        macroLibraryPlace(root_ / "program", false, root_ / "user", "Deutsch.lng");
    const FileResult prepared = prepareMacroLibrary(place);
    EXPECT_FALSE(prepared.ok);
    EXPECT_FALSE(prepared.error.empty());
    // The failed attempt must not delete or replace the file that stands in the way.
    EXPECT_EQ(bytesOf(root_ / "user"), "in the way");
}

// The user's copy is taken if it exists, otherwise the path in the program's Makros folder is
// returned, even when no file is there: readORy.txt still gets a path. In the portable case the
// copy under "user" does not count, because the user's folder is then the one inside the program
// folder.
TEST_F(LibraryPlace, RegisterFilesComeFromTheUsersCopyFirst) {
    put(root_ / "program/Makros/readORx.txt", "program\r\n");
    put(root_ / "program/Makros/orXYstart.txt", "program\r\n");
    put(root_ / "user/Makros/readORx.txt", "own\r\n");
    struct Case {
        const char* name;
        bool writable;
        std::string file;
        fs::path expected;
    };
    const std::array cases{
        Case{"own copy", false, "readORx.txt", root_ / "user/Makros/readORx.txt"},
        Case{"no own copy", false, "orXYstart.txt", root_ / "program/Makros/orXYstart.txt"},
        Case{"missing everywhere", false, "readORy.txt", root_ / "program/Makros/readORy.txt"},
        Case{"portable copy", true, "readORx.txt", root_ / "program/Makros/readORx.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const MacroLibraryPlace place =
            macroLibraryPlace(root_ / "program", c.writable, root_ / "user", "Deutsch.lng");
        EXPECT_EQ(registerFilePath(place, c.file), c.expected);
    }
}

#if !defined(_WIN32) && !defined(__APPLE__)

// Sets environment variables for one test and puts the old values back.
class Environment {
public:
    // A null value removes the variable, which is not the same as setting it to an empty text.
    void set(const char* name, const char* value) {
        // Only the first call for a name saves the old value. A second one would otherwise store
        // the test's own setting as the value to put back.
        if (!saved_.contains(name)) {
            const char* old = std::getenv(name);
            // The text is copied because the pointer from getenv may become invalid once the
            // variable is changed. An empty optional records that the variable was not set at all.
            saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
        }
        if (value) {
            ::setenv(name, value, 1);
        } else {
            ::unsetenv(name);
        }
    }
    // Runs also when a test is left early, so later tests in the same process find the environment
    // as it was.
    ~Environment() {
        for (const auto& [name, value] : saved_) {
            if (value) {
                ::setenv(name.c_str(), value->c_str(), 1);
            } else {
                ::unsetenv(name.c_str());
            }
        }
    }

private:
    std::map<std::string, std::optional<std::string>> saved_;
};

// Each XDG variable is judged by itself: it counts only when it holds an absolute path, and
// otherwise the folder under HOME is used. With only the data folder set to /data, the settings
// still go to /home/ute/.config/Kestrelix.
TEST(UserFolders, FollowTheXdgVariablesAndHome) {
    struct Case {
        const char* name;
        const char* home;
        const char* dataHome;
        const char* configHome;
        const char* data;
        const char* config;
    };
    const std::array cases{
        Case{"only HOME", "/home/ute", nullptr, nullptr, "/home/ute/.local/share/Kestrelix",
             "/home/ute/.config/Kestrelix"},
        Case{"both XDG folders", "/home/ute", "/data", "/conf", "/data/Kestrelix",
             "/conf/Kestrelix"},
        Case{"only the data folder", "/home/ute", "/data", nullptr, "/data/Kestrelix",
             "/home/ute/.config/Kestrelix"},
        Case{"empty XDG values count as unset", "/home/ute", "", "",
             "/home/ute/.local/share/Kestrelix", "/home/ute/.config/Kestrelix"},
        Case{"relative XDG values are ignored", "/home/ute", "rel/data", "rel/conf",
             "/home/ute/.local/share/Kestrelix", "/home/ute/.config/Kestrelix"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Created inside the loop, so the old values are back before the next case sets its own.
        Environment environment;
        environment.set("HOME", c.home);
        environment.set("XDG_DATA_HOME", c.dataHome);
        environment.set("XDG_CONFIG_HOME", c.configHome);
        EXPECT_EQ(userDataFolder(), fs::path(c.data));
        EXPECT_EQ(userConfigFolder(), fs::path(c.config));
    }
}

TEST_F(LibraryPlace, AFolderIsWritableOnlyWhenItIsAFolderThatMayBeWritten) {
    put(root_ / "file", "x");
    fs::create_directories(root_ / "program");
    EXPECT_TRUE(isWritableFolder(root_));
    EXPECT_FALSE(isWritableFolder(root_ / "file"));
    EXPECT_FALSE(isWritableFolder(root_ / "missing"));
    if (::geteuid() != 0) { // the superuser may write anywhere
        // Takes the write bit from owner, group and others alike. TearDown gives the owner's
        // rights back.
        fs::permissions(root_ / "program",
                        fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                        fs::perm_options::remove);
        EXPECT_FALSE(isWritableFolder(root_ / "program"));
    }
}

#endif

} // namespace
} // namespace kx
