// Where the program finds its data files in a build tree, a portable copy,
// an installed prefix, a moved prefix and an unpacked package, and which of
// those may keep the user's own files beside the program.

#include "app/program_dir.h"
#include "macros/library_place.h"

#include <array>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#ifndef _WIN32
#include <unistd.h>
#endif

namespace kx {
namespace {

namespace fs = std::filesystem;

class ProgramDir : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        root_ = fs::temp_directory_path() /
                ("kx_progdir_" + std::to_string(::getpid()) + "_" + info->name());
        fs::remove_all(root_);
        fs::create_directories(root_);
    }
    void TearDown() override { fs::remove_all(root_); }

    void put(const fs::path& relative) const {
        fs::create_directories((root_ / relative).parent_path());
        std::ofstream(root_ / relative, std::ios::binary) << "x";
    }

    fs::path root_;
};

TEST_F(ProgramDir, DataAreFoundBesideTheProgramThenRelativeToItThenAtTheBuiltInPlace) {
    struct Case {
        const char* name;
        std::vector<const char*> files; // created under the scratch root
        std::vector<const char*> folders;
        const char* executable; // the executable's folder
        const char* found;      // the data folder expected
        bool portable;
    };
    const std::array cases{
        Case{"build tree", {"build/Deutsch.lng"}, {}, "build", "build", true},
        Case{"installed prefix",
             {"usr/share/kestrelix/Deutsch.lng"},
             {"usr/bin"},
             "usr/bin",
             "usr/share/kestrelix",
             false},
        // The old prefix still exists, but a moved copy reads its own data.
        Case{"moved prefix",
             {"usr/share/kestrelix/Deutsch.lng", "moved/opt/share/kestrelix/Deutsch.lng"},
             {"moved/opt/bin"},
             "moved/opt/bin",
             "moved/opt/share/kestrelix",
             false},
        Case{"only the built-in place",
             {"usr/share/kestrelix/Deutsch.lng"},
             {"elsewhere/bin"},
             "elsewhere/bin",
             "usr/share/kestrelix",
             false},
        Case{"a portable copy inside a prefix",
             {"usr/bin/Deutsch.lng", "usr/share/kestrelix/Deutsch.lng"},
             {},
             "usr/bin",
             "usr/bin",
             true},
        // An executable copied alone is a copy of its own.
        Case{"nowhere", {}, {"lonely/bin"}, "lonely/bin", "lonely/bin", true},
        // A folder of the probe's name is not the data file.
        Case{"a folder named like the file",
             {"usr/share/kestrelix/Deutsch.lng"},
             {"usr/bin/Deutsch.lng"},
             "usr/bin",
             "usr/share/kestrelix",
             false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(root_);
        fs::create_directories(root_);
        for (const char* file : c.files) {
            put(file);
        }
        for (const char* folder : c.folders) {
            fs::create_directories(root_ / folder);
        }
        const ProgramPlace place =
            locateProgram(root_ / c.executable, "Deutsch.lng", "../share/kestrelix",
                          root_ / "usr/share/kestrelix");
        EXPECT_EQ(place.dataDir, (root_ / c.found).lexically_normal());
        EXPECT_EQ(place.portable, c.portable);
    }
}

TEST_F(ProgramDir, TheRelativeFolderIsNotTakenWhenItIsAbsoluteOrEmpty) {
    put("usr/share/kestrelix/Deutsch.lng");
    fs::create_directories(root_ / "usr/bin");
    const std::array<fs::path, 2> relatives{fs::path(), root_ / "usr/share/kestrelix"};
    for (const fs::path& relative : relatives) {
        SCOPED_TRACE(relative.string());
        const ProgramPlace place =
            locateProgram(root_ / "usr/bin", "Deutsch.lng", relative, root_ / "missing");
        EXPECT_EQ(place.dataDir, root_ / "usr/bin");
    }
}

// Run by root every folder is writable, /usr/bin and /usr/share as well: the
// rule must not lean on permissions to keep an installed program's folders
// clean.
TEST_F(ProgramDir, OnlyAPortableCopyKeepsTheUsersFilesBesideItself) {
    put("portable/Deutsch.lng");
    put("usr/share/kestrelix/Deutsch.lng");
    fs::create_directories(root_ / "usr/bin");
    fs::create_directories(root_ / "lonely");
    struct Case {
        const char* executable;
        bool beside;
    };
    const std::array cases{
        Case{"portable", true},
        Case{"usr/bin", false},
        Case{"lonely", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.executable);
        const ProgramPlace place = locateProgram(root_ / c.executable, "Deutsch.lng",
                                                 "../share/kestrelix", root_ / "none");
        EXPECT_EQ(keepsUserFilesBeside(place), c.beside);
        const MacroLibraryPlace library = macroLibraryPlace(
            place.dataDir, keepsUserFilesBeside(place), root_ / "user", "Deutsch.lng");
        const fs::path expectedFolder =
            c.beside ? root_ / c.executable : root_ / "user" / kMacroFolderName;
        // A portable copy keeps the user's library apart from the shipped one.
        EXPECT_EQ(library.file.parent_path().lexically_normal(),
                  (c.beside ? expectedFolder / kPortableUserFolderName / kMacroFolderName
                            : expectedFolder)
                      .lexically_normal());
        // The shipped library is read from the data folder in every case.
        EXPECT_EQ(library.shippedFolder, place.dataDir / kMacroFolderName);
    }
}

TEST_F(ProgramDir, APortableCopyInAFolderItCannotWriteKeepsNothingBesideItself) {
#ifndef _WIN32
    if (::geteuid() == 0) {
        GTEST_SKIP() << "the superuser may write into any folder";
    }
#endif
    put("portable/Deutsch.lng");
    fs::permissions(root_ / "portable",
                    fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    const ProgramPlace place = locateProgram(root_ / "portable", "Deutsch.lng", {}, {});
    EXPECT_TRUE(place.portable);
    EXPECT_FALSE(keepsUserFilesBeside(place));
    fs::permissions(root_ / "portable", fs::perms::owner_all, fs::perm_options::add);
}

} // namespace
} // namespace kx
