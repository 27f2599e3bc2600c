#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/fileWrite.h"
#include "tests/support/inesBuilder.h"

namespace {

namespace fs = std::filesystem;

const std::vector<uint8_t> oldBytes = {1, 2, 3}, newBytes = {7, 8, 9, 10};

bool write(const std::string& path) { return writeFileReplacing(path, newBytes.data(), newBytes.size()); }

// Whatever lies where the temporary file goes is never written through: a link is
// neither followed nor removed, and the file it names keeps its bytes; a regular file
// that a write cut short left there gives way to the new write.
TEST(fileWrite, neverWritesThroughWhatLiesInTheTemporaryFilesPlace) {
    enum class leftover { none, staleFile, linkToAFile, linkToNothing, folder };
    const struct {
        const char* what;
        leftover left;
        bool replaced;
    } cases[] = {
        {"nothing", leftover::none, true},
        {"a stale temporary file", leftover::staleFile, true},
        {"a link to another file", leftover::linkToAFile, false},
        {"a link to no file", leftover::linkToNothing, false},
        {"a folder", leftover::folder, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        tempFolder folder;
        const std::string path = folder.file("game.sav"), temporary = path + ".tmp";
        const std::string victim = folder.file("victim"), nowhere = folder.file("nowhere");
        writeFileBytes(path, oldBytes);
        writeFileBytes(victim, oldBytes);
        switch (c.left) {
            case leftover::none: break;
            case leftover::staleFile: writeFileBytes(temporary, std::vector<uint8_t>(100, 0xEE)); break;
            case leftover::linkToAFile: fs::create_symlink(victim, temporary); break;
            case leftover::linkToNothing: fs::create_symlink(nowhere, temporary); break;
            case leftover::folder: fs::create_directory(temporary); break;
        }
        EXPECT_EQ(write(path), c.replaced);
        EXPECT_EQ(readFileBytes(path), c.replaced ? newBytes : oldBytes);
        EXPECT_EQ(readFileBytes(victim), oldBytes);
        EXPECT_FALSE(fs::exists(nowhere));
        const bool linkLeft = c.left == leftover::linkToAFile || c.left == leftover::linkToNothing;
        EXPECT_EQ(fs::is_symlink(temporary), linkLeft);
        EXPECT_EQ(fs::exists(fs::symlink_status(temporary)), !c.replaced) << "a temporary file was left";
    }
}

// The new file keeps the old one's permissions, whatever the umask; a new one gets
// 0666 less the umask, as any file the program makes.
TEST(fileWrite, theNewFileKeepsTheOldOnesPermissions) {
    const mode_t umaskBefore = umask(022);
    const struct {
        int oldMode;  // -1: no old file
        int newMode;
    } cases[] = {{-1, 0644}, {0600, 0600}, {0640, 0640}, {0664, 0664}, {0666, 0666}, {0444, 0444}, {0755, 0755}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.oldMode < 0 ? testing::Message() << "no old file"
                                   : testing::Message() << "old mode " << std::oct << c.oldMode);
        tempFolder folder;
        const std::string path = folder.file("mirvo.ini");
        if (c.oldMode >= 0) {
            writeFileBytes(path, oldBytes);
            ASSERT_EQ(chmod(path.c_str(), mode_t(c.oldMode)), 0);
        }
        ASSERT_TRUE(write(path));
        struct stat made;
        ASSERT_EQ(stat(path.c_str(), &made), 0);
        EXPECT_EQ(made.st_mode & 07777, mode_t(c.newMode));
        EXPECT_EQ(readFileBytes(path), newBytes);
    }
    umask(umaskBefore);
}

}  // namespace
