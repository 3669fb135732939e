#include "text/file_io.h"
#include "text/output_file.h"

#include <array>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <thread>
#include <unistd.h>

namespace kx {
namespace {

class FileIo : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() /
               ("kx_file_io_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    // Writes a file with the given permission bits.
    std::filesystem::path make(const std::string& name, const std::string& content,
                               mode_t mode = 0644) const {
        const auto path = dir_ / name;
        std::ofstream(path, std::ios::binary) << content;
        ::chmod(path.c_str(), mode);
        return path;
    }
    static std::string slurp(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    static mode_t modeOf(const std::filesystem::path& path) {
        struct stat info {};
        ::stat(path.c_str(), &info);
        return info.st_mode & 07777;
    }
    // Names in the folder that look like a temporary file of a write.
    std::size_t temporaries() const {
        std::size_t count = 0;
        for (const auto& entry : std::filesystem::directory_iterator(dir_)) {
            count += entry.path().filename().string().starts_with(".kx");
        }
        return count;
    }

    std::size_t entries() const {
        return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(dir_),
                                                      std::filesystem::directory_iterator()));
    }

    std::filesystem::path dir_;
};

TEST_F(FileIo, WritesAndReplacesWholeFiles) {
    const auto path = dir_ / "out.bin";
    const std::string bytes("A\0\r\n\xff", 5);
    ASSERT_TRUE(writeFileAtomic(path, bytes).ok);
    ASSERT_TRUE(writeFileAtomic(path, "new").ok);
    std::string read;
    ASSERT_TRUE(readFileBytes(path, read).ok);
    EXPECT_EQ(read, "new");
    EXPECT_EQ(entries(), 1u) << "no temporary file may stay behind";
}

TEST_F(FileIo, AFailedWriteIsReportedAndLeavesNothing) {
    const auto result = writeFileAtomic(dir_ / "missing" / "out.bin", "x");
    EXPECT_FALSE(result.ok);
    EXPECT_FALSE(result.error.empty());

    // A folder in the way: the rename fails and the folder stays as it was.
    std::filesystem::create_directory(dir_ / "taken");
    EXPECT_FALSE(writeFileAtomic(dir_ / "taken", "x").ok);
    EXPECT_TRUE(std::filesystem::is_directory(dir_ / "taken"));
    EXPECT_EQ(entries(), 1u);
}

TEST_F(FileIo, ReadingReportsWhy) {
    std::string bytes;
    const auto missing = readFileBytes(dir_ / "nothing.asm", bytes);
    EXPECT_FALSE(missing.ok);
    EXPECT_FALSE(missing.error.empty());
    EXPECT_FALSE(readFileBytes(dir_, bytes).ok);
}

// What each kind of target looks like after a write. A device must never be
// replaced by a regular file (as root that would remove /dev/null), a link
// must stay a link, and a file keeps its permission bits and every name.
TEST_F(FileIo, EachKindOfTargetIsWrittenAsWhatItIs) {
    struct Case {
        const char* name;
        std::function<std::filesystem::path()> prepare;          // the path given to the writer
        std::function<void(const std::filesystem::path&)> check; // after writing "new bytes"
    };
    const std::array<Case, 8> cases = {{
        {"regular file", [&] { return make("plain.txt", "old content"); },
         [&](const std::filesystem::path& path) {
             EXPECT_EQ(slurp(path), "new bytes");
             EXPECT_EQ(modeOf(path), 0644u);
         }},
        {"file only its owner may read", [&] { return make("secret.txt", "old", 0600); },
         [&](const std::filesystem::path& path) {
             EXPECT_EQ(slurp(path), "new bytes");
             EXPECT_EQ(modeOf(path), 0600u);
         }},
        {"symbolic link",
         [&] {
             make("linked.txt", "old", 0640);
             std::filesystem::create_symlink("linked.txt", dir_ / "link.txt");
             return dir_ / "link.txt";
         },
         [&](const std::filesystem::path& path) {
             EXPECT_TRUE(std::filesystem::is_symlink(path));
             EXPECT_EQ(slurp(dir_ / "linked.txt"), "new bytes");
             EXPECT_EQ(modeOf(dir_ / "linked.txt"), 0640u);
         }},
        {"link to a file not yet there",
         [&] {
             std::filesystem::create_symlink("later.txt", dir_ / "dangling.txt");
             return dir_ / "dangling.txt";
         },
         [&](const std::filesystem::path& path) {
             EXPECT_TRUE(std::filesystem::is_symlink(path));
             EXPECT_EQ(slurp(dir_ / "later.txt"), "new bytes");
         }},
        {"file with two names",
         [&] {
             make("first.txt", "old content, longer than the new");
             std::filesystem::create_hard_link(dir_ / "first.txt", dir_ / "second.txt");
             return dir_ / "first.txt";
         },
         [&](const std::filesystem::path& path) {
             EXPECT_EQ(slurp(path), "new bytes");
             EXPECT_EQ(slurp(dir_ / "second.txt"), "new bytes");
             EXPECT_TRUE(std::filesystem::equivalent(path, dir_ / "second.txt"));
         }},
        {"name of 250 characters", [&] { return dir_ / std::string(250, 'n'); },
         [&](const std::filesystem::path& path) { EXPECT_EQ(slurp(path), "new bytes"); }},
        {"character device",
         [&] {
             // A node of our own where the system lets us make one (as root,
             // where replacing /dev/null would break the machine); else the
             // real one, which a plain user cannot replace anyway.
             const auto node = dir_ / "null";
             if (::mknod(node.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0) {
                 return node;
             }
             return std::filesystem::path("/dev/null");
         },
         [&](const std::filesystem::path& path) {
             EXPECT_TRUE(std::filesystem::is_character_file(path));
         }},
        {"FIFO",
         [&] {
             const auto fifo = dir_ / "pipe";
             EXPECT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
             return fifo;
         },
         [&](const std::filesystem::path& path) { EXPECT_TRUE(std::filesystem::is_fifo(path)); }},
    }};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        const std::filesystem::path path = c.prepare();
        // A FIFO is only written while someone reads it.
        std::string fromFifo;
        std::thread reader;
        if (std::filesystem::is_fifo(path)) {
            reader = std::thread([&] { fromFifo = slurp(path); });
        }
        const FileResult result = writeFileAtomic(path, "new bytes");
        if (reader.joinable()) {
            reader.join();
            EXPECT_EQ(fromFifo, "new bytes");
        }
        EXPECT_TRUE(result.ok) << result.error;
        c.check(path);
        EXPECT_EQ(temporaries(), 0u);
    }
}

TEST_F(FileIo, AnOpenWriteKeepsTheTargetUntilItIsCommitted) {
    const auto target = make("out.txt", "old");
    {
        OutputFile file;
        ASSERT_TRUE(file.open(target).ok);
        EXPECT_EQ(file.mode(), OutputFile::Mode::Replace);
        // The temporary file is where a signal handler can find it, beside
        // the target and with a short name.
        const char* pending = pendingTemporaryFile();
        ASSERT_NE(pending, nullptr);
        const std::filesystem::path temporary(pending);
        EXPECT_TRUE(std::filesystem::exists(temporary));
        EXPECT_EQ(temporary.parent_path(), dir_);
        EXPECT_LE(temporary.filename().string().size(), 16u);
        EXPECT_EQ(slurp(target), "old");
        // Dropped without a commit: the old file stays, the temporary goes.
    }
    EXPECT_EQ(pendingTemporaryFile(), nullptr);
    EXPECT_EQ(slurp(target), "old");
    EXPECT_EQ(entries(), 1u);

    OutputFile file;
    ASSERT_TRUE(file.open(target).ok);
    ASSERT_TRUE(file.commit("new").ok);
    EXPECT_EQ(pendingTemporaryFile(), nullptr);
    EXPECT_EQ(slurp(target), "new");
    EXPECT_EQ(entries(), 1u);
}

TEST_F(FileIo, ReadingStopsOneBytePastTheLimit) {
    const auto exact = make("exact.bin", std::string(1000, 'x'));
    const auto over = make("over.bin", std::string(1001, 'x'));
    std::string bytes;
    EXPECT_TRUE(readFileBytes(exact, bytes, 1000).ok);
    EXPECT_EQ(bytes.size(), 1000u);

    const FileResult large = readFileBytes(over, bytes, 1000);
    EXPECT_FALSE(large.ok);
    EXPECT_TRUE(large.tooLarge);
    EXPECT_NE(large.error.find("1000"), std::string::npos) << large.error;
    EXPECT_TRUE(bytes.empty());

    // A device without end is refused instead of read until memory runs out.
    const FileResult endless = readFileBytes("/dev/zero", bytes, 1 << 20);
    EXPECT_TRUE(endless.tooLarge);
    EXPECT_FALSE(readFileBytes(over, bytes, 0).ok);

    // A stream, as standard input is read.
    std::FILE* stream = std::fopen(over.c_str(), "rb");
    ASSERT_NE(stream, nullptr);
    EXPECT_TRUE(readStreamBytes(stream, bytes, 1000).tooLarge);
    std::rewind(stream);
    EXPECT_TRUE(readStreamBytes(stream, bytes, 1001).ok);
    EXPECT_EQ(bytes.size(), 1001u);
    std::fclose(stream);
}

} // namespace
} // namespace kx
