#include "text/file_io.h"

#include <gtest/gtest.h>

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

} // namespace
} // namespace kx
