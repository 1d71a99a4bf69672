#include "save_file.hpp"

#include <errno.h>
#include <glib/gstdio.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace vex::host {
namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(SaveExtension, OnlyTheTwoExtensionsExactly) {
    for (const char* accepted : {".vex", ".psg"}) EXPECT_TRUE(isSourceExtension(accepted)) << accepted;
    for (const char* refused : {".VEX", ".Psg", ".vex ", " .vex", "vex", "psg", ".vexx", ".txt", "", "."}) {
        EXPECT_FALSE(isSourceExtension(refused)) << '"' << refused << '"';
    }
    EXPECT_FALSE(isSourceExtension(std::string_view(".vex\0", 5)));
}

struct NameCase {
    std::string suggested;
    std::optional<std::string> proposed;
};

TEST(ProposedName, LastComponentOrNone) {
    const std::vector<NameCase> cases = {
        {"programma.vex", "programma.vex"},
        {"αλγόριθμος.psg", "αλγόριθμος.psg"},
        {"folder/sub/askisi.vex", "askisi.vex"},
        {"/home/maria/askisi.vex", "askisi.vex"},
        {"C:\\Users\\maria\\askisi.vex", "askisi.vex"},
        {"folder/askisi.vex/", "askisi.vex"},
        {"folder/askisi.vex/.", "askisi.vex"},
        {"...", "..."},
        {"a..", "a.."},
        {"", std::nullopt},
        {"/", std::nullopt},
        {".", std::nullopt},
        {"./", std::nullopt},
        {"..", std::nullopt},
        {"folder/..", std::nullopt},
        {"folder/../", std::nullopt},
        {std::string("bad\xff.vex"), std::nullopt},
        {std::string("a\0b.vex", 7), std::nullopt},
    };
    for (const NameCase& c : cases) EXPECT_EQ(proposedFileName(c.suggested), c.proposed) << '"' << c.suggested << '"';
}

TEST(SavedName, LastComponentOfTheWrittenPath) {
    EXPECT_EQ(savedFileName("/home/maria/askisi.vex", "programma.vex"), "askisi.vex");
    // The dialog's name is taken as chosen: no extension is added.
    EXPECT_EQ(savedFileName("/home/maria/askisi", "programma.vex"), "askisi");
    EXPECT_EQ(savedFileName("/home/maria/\xff.vex", "programma.vex"), "programma.vex");
}

// A fresh folder, removed with its contents at the end of the test.
class SaveFolder : public ::testing::Test {
protected:
    void SetUp() override {
        g_autoptr(GError) error = nullptr;
        g_autofree char* made = g_dir_make_tmp("vex-save-XXXXXX", &error);
        ASSERT_NE(made, nullptr) << error->message;
        folder_ = made;
    }
    void TearDown() override {
        for (const std::string& name : names()) g_remove(path(name).c_str());
        g_rmdir(folder_.c_str());
    }

    std::string path(const std::string& name) const { return folder_ + "/" + name; }

    std::set<std::string> names() const {
        std::set<std::string> found;
        if (GDir* dir = g_dir_open(folder_.c_str(), 0, nullptr)) {
            while (const char* name = g_dir_read_name(dir)) found.insert(name);
            g_dir_close(dir);
        }
        return found;
    }

    static Bytes read(const std::string& file) {
        gchar* contents = nullptr;
        gsize size = 0;
        if (!g_file_get_contents(file.c_str(), &contents, &size, nullptr)) return {};
        Bytes bytes(contents, contents + size);
        g_free(contents);
        return bytes;
    }

    static void write(const std::string& file, const Bytes& bytes) {
        ASSERT_TRUE(g_file_set_contents(file.c_str(), reinterpret_cast<const char*>(bytes.data()),
                                        static_cast<gssize>(bytes.size()), nullptr));
    }

    static mode_t modeOf(const std::string& file) {
        struct stat info {};
        stat(file.c_str(), &info);
        return info.st_mode & 07777;
    }

    std::string folder_;
};

// A file as the page encodes it: UTF-16LE with its byte-order mark and CRLF.
const Bytes kSource = {0xFF, 0xFE, 0xA0, 0x03, 0xA1, 0x03, 0x9F, 0x03, 0x0D, 0x00, 0x0A, 0x00};

TEST_F(SaveFolder, NewFileHoldsExactlyTheBytes) {
    g_autoptr(GError) error = nullptr;
    ASSERT_TRUE(replaceFileContents(path("askisi.vex"), kSource, &error)) << error->message;
    EXPECT_EQ(read(path("askisi.vex")), kSource);
    EXPECT_EQ(names(), std::set<std::string>{"askisi.vex"});
    const mode_t mask = umask(0);
    umask(mask);
    EXPECT_EQ(modeOf(path("askisi.vex")), 0666 & ~mask);
}

TEST_F(SaveFolder, ReplacesALongerFileWholeKeepingItsMode) {
    write(path("askisi.vex"), Bytes(4096, 'x'));
    chmod(path("askisi.vex").c_str(), 0640);
    g_autoptr(GError) error = nullptr;
    ASSERT_TRUE(replaceFileContents(path("askisi.vex"), kSource, &error)) << error->message;
    EXPECT_EQ(read(path("askisi.vex")), kSource);             // no tail of the old file, no append
    EXPECT_EQ(names(), std::set<std::string>{"askisi.vex"});  // no backup or temporary left
    EXPECT_EQ(modeOf(path("askisi.vex")), 0640u);
}

TEST_F(SaveFolder, NamesAtTheLengthLimitAreWritten) {
    const std::string longest = std::string(251, 'a') + ".vex";
    g_autoptr(GError) error = nullptr;
    ASSERT_TRUE(replaceFileContents(path(longest), kSource, &error)) << error->message;
    EXPECT_EQ(read(path(longest)), kSource);
}

TEST_F(SaveFolder, EmptyContentEmptiesTheFile) {
    write(path("askisi.vex"), kSource);
    ASSERT_TRUE(replaceFileContents(path("askisi.vex"), {}, nullptr));
    EXPECT_TRUE(read(path("askisi.vex")).empty());
}

// Writes half of what it is given, then fails as a full disk does.
ssize_t fillsTheDisk(int fd, const void* data, size_t size) {
    static bool wroteHalf = false;
    wroteHalf = !wroteHalf;
    if (!wroteHalf) {
        errno = ENOSPC;
        return -1;
    }
    return write(fd, data, size / 2);
}

TEST_F(SaveFolder, FailedWriteLeavesTheOldFileAndNoTemporary) {
    const Bytes old(3000, 'o');
    write(path("askisi.vex"), old);
    g_autoptr(GError) error = nullptr;
    EXPECT_FALSE(replaceFileContents(path("askisi.vex"), Bytes(2000, 'n'), &error, fillsTheDisk));
    ASSERT_NE(error, nullptr);
    EXPECT_STREQ(error->message, g_strerror(ENOSPC));
    EXPECT_EQ(read(path("askisi.vex")), old);
    EXPECT_EQ(names(), std::set<std::string>{"askisi.vex"});
}

TEST_F(SaveFolder, UnwritablePlacesFailWithTheSystemsText) {
    g_autoptr(GError) missing = nullptr;
    EXPECT_FALSE(replaceFileContents(path("no-such-folder/askisi.vex"), kSource, &missing));
    ASSERT_NE(missing, nullptr);
    EXPECT_STREQ(missing->message, g_strerror(ENOENT));

    // A folder chosen as the file stays a folder.
    ASSERT_EQ(g_mkdir(path("askisi.vex").c_str(), 0755), 0);
    g_autoptr(GError) folder = nullptr;
    EXPECT_FALSE(replaceFileContents(path("askisi.vex"), kSource, &folder));
    ASSERT_NE(folder, nullptr);
    EXPECT_TRUE(g_file_test(path("askisi.vex").c_str(), G_FILE_TEST_IS_DIR));
    EXPECT_EQ(names(), std::set<std::string>{"askisi.vex"});
    g_rmdir(path("askisi.vex").c_str());
}

TEST_F(SaveFolder, ALinkStaysALinkToTheReplacedFile) {
    write(path("real.vex"), Bytes(10, 'o'));
    ASSERT_EQ(symlink("real.vex", path("link.vex").c_str()), 0);
    ASSERT_TRUE(replaceFileContents(path("link.vex"), kSource, nullptr));
    EXPECT_TRUE(g_file_test(path("link.vex").c_str(), G_FILE_TEST_IS_SYMLINK));
    EXPECT_EQ(read(path("real.vex")), kSource);
    EXPECT_EQ(names(), (std::set<std::string>{"link.vex", "real.vex"}));
}

}  // namespace
}  // namespace vex::host
