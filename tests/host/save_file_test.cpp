/*
 * Tests which extensions and file names are accepted, and what replaceFileContents leaves on disk
 * after a save or a refusal. The name rules run as plain tables. The disk tests share a fixture
 * that gives each one a fresh temporary folder, and many of them compare the complete list of
 * names afterwards, so a stray temporary or backup file is noticed. Two further fixtures build on
 * it: one saves as another system user in a child process, the other mounts a tiny file system
 * over the folder. Both skip their tests where the needed privileges are absent.
 */
#include "save_file.hpp"

#include <errno.h>
#include <fcntl.h>
#include <gio/gio.h>
#include <glib/gstdio.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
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
    // The explicit length 5 keeps the trailing NUL in the view. Without it the view would end at
    // the NUL and be the accepted ".vex".
    EXPECT_FALSE(isSourceExtension(std::string_view(".vex\0", 5)));
}

// The name is a std::string, not a C string, because one case carries a NUL in the middle.
struct NameCase {
    std::string suggested;
    std::string extension;
    bool accepted;
};

TEST(ProposedName, ThePagesNameRulesHoldInTheHost) {
    // 251 letters plus the four bytes of ".vex" give 255 bytes, the longest name accepted. One
    // more letter in front tips it over.
    const std::string longest = std::string(251, 'a') + ".vex";
    const std::string greek = "άσκηση" + std::string(239, 'a') + ".vex";  // 255 bytes, 249 characters
    // The extension inside the name is matched without regard to case, as "Prog.VEX" shows, while
    // the table for isSourceExtension above demands the exact spelling. "...vex" passes because it
    // is ".." followed by ".vex", not one of the two special folder names.
    const std::vector<NameCase> cases = {
        {"programma.vex", ".vex", true},
        {"αλγόριθμος.psg", ".psg", true},
        {"Prog.VEX", ".vex", true},
        {"...vex", ".vex", true},
        {longest, ".vex", true},
        {greek, ".vex", true},
        {"a" + longest, ".vex", false},  // 256 bytes
        {"prog.vex", ".psg", false},     // the extension is kept
        {"prog", ".vex", false},
        {"", ".vex", false},
        {".", ".vex", false},
        {"..", ".vex", false},
        {"folder/askisi.vex", ".vex", false},
        {"/home/maria/askisi.vex", ".vex", false},
        {"C:\\askisi.vex", ".vex", false},
        {"a:b.vex", ".vex", false},
        {"a*b?.vex", ".vex", false},
        {"a\"b<c>|.vex", ".vex", false},
        {"a\tb.vex", ".vex", false},
        {"a\x7f.vex", ".vex", false},
        {"a\xc2\x85.vex", ".vex", false},                  // a control of the upper range
        {"exe\u202Egpj.vex", ".vex", false},             // right-to-left override
        {"a\u2066b\u2069.vex", ".vex", false},          // isolates
        {"a\u200Fb.vex", ".vex", false},                 // right-to-left mark
        {std::string("bad\xff.vex"), ".vex", false},
        {std::string("a\0b.vex", 7), ".vex", false},
    };
    for (const NameCase& c : cases) {
        const auto proposed = proposedFileName(c.suggested, c.extension);
        EXPECT_EQ(proposed.has_value(), c.accepted) << '"' << c.suggested << '"';
        if (proposed) {
            // An accepted name comes back byte for byte: "Prog.VEX" keeps its capitals, and
            // nothing is trimmed or repaired.
            EXPECT_EQ(*proposed, c.suggested);
        }
    }
}

TEST(SavedName, LastComponentOfTheWrittenPath) {
    EXPECT_EQ(savedFileName("/home/maria/askisi.vex", "programma.vex"), "askisi.vex");
    // The dialog's name is taken as chosen: no extension is added.
    EXPECT_EQ(savedFileName("/home/maria/askisi", "programma.vex"), "askisi");
    // The byte 0xFF cannot occur in UTF-8, so the last component is not usable as text and the
    // proposed name is returned in its place.
    EXPECT_EQ(savedFileName("/home/maria/\xff.vex", "programma.vex"), "programma.vex");
}

// A fresh folder, removed with its contents at the end of the test.
class SaveFolder : public ::testing::Test {
protected:
    void SetUp() override {
        g_autoptr(GError) error = nullptr;
        // The six X characters are replaced to form a name not yet taken in the system's temporary
        // folder, so parallel runs do not share files.
        g_autofree char* made = g_dir_make_tmp("vex-save-XXXXXX", &error);
        ASSERT_NE(made, nullptr) << error->message;
        folder_ = made;
    }
    void TearDown() override {
        // names() returns a finished set, so nothing is deleted while the directory is being read.
        // g_remove also takes an empty subfolder, but one with contents would stay and keep the
        // folder from being removed.
        for (const std::string& name : names()) g_remove(path(name).c_str());
        g_rmdir(folder_.c_str());
    }

    std::string path(const std::string& name) const { return folder_ + "/" + name; }

    // Lists the folder as a set, so comparisons do not depend on directory order. The special
    // entries "." and ".." are left out by GLib, and a folder that cannot be opened gives an empty
    // set.
    std::set<std::string> names() const {
        std::set<std::string> found;
        if (GDir* dir = g_dir_open(folder_.c_str(), 0, nullptr)) {
            while (const char* name = g_dir_read_name(dir)) found.insert(name);
            g_dir_close(dir);
        }
        return found;
    }

    // An empty result means either an empty file or one that could not be read. In the derived
    // fixtures this name and write() hide the system calls, which is why those are spelled with a
    // leading "::".
    static Bytes read(const std::string& file) {
        gchar* contents = nullptr;
        gsize size = 0;
        if (!g_file_get_contents(file.c_str(), &contents, &size, nullptr)) return {};
        Bytes bytes(contents, contents + size);
        g_free(contents);
        return bytes;
    }

    // The assertion needs a function that returns void, and a failure leaves only this helper: the
    // calling test is marked failed but runs on.
    static void write(const std::string& file, const Bytes& bytes) {
        ASSERT_TRUE(g_file_set_contents(file.c_str(), reinterpret_cast<const char*>(bytes.data()),
                                        static_cast<gssize>(bytes.size()), nullptr));
    }

    static mode_t modeOf(const std::string& file) {
        struct stat info {};
        stat(file.c_str(), &info);
        // The mask drops the file type and keeps the permissions with the setuid, setgid and
        // sticky bits. A failed stat leaves the structure zeroed and so gives 0.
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
    // The mask can only be read by setting it, so it is cleared and put back at once. With a mask
    // of 022 the expected mode is 0666 & ~022 = 0644.
    const mode_t mask = umask(0);
    umask(mask);
    EXPECT_EQ(modeOf(path("askisi.vex")), 0666 & ~mask);
}

TEST_F(SaveFolder, ReplacesALongerFileWholeKeepingItsMode) {
    // 4096 bytes against the 12 of kSource: writing over the start without truncating would leave
    // a visible tail.
    write(path("askisi.vex"), Bytes(4096, 'x'));
    // 0640 differs from the 0644 a new file gets under the common mask 022, so a mode that was not
    // carried over is noticed.
    chmod(path("askisi.vex").c_str(), 0640);
    g_autoptr(GError) error = nullptr;
    ASSERT_TRUE(replaceFileContents(path("askisi.vex"), kSource, &error)) << error->message;
    EXPECT_EQ(read(path("askisi.vex")), kSource);             // no tail of the old file, no append
    EXPECT_EQ(names(), std::set<std::string>{"askisi.vex"});  // no backup or temporary left
    EXPECT_EQ(modeOf(path("askisi.vex")), 0640u);
}

TEST_F(SaveFolder, NamesAtTheLengthLimitAreWritten) {
    // At 255 bytes the name leaves no room on common file systems for a suffix. A temporary file
    // named by lengthening the target's name could not be created.
    const std::string longest = std::string(251, 'a') + ".vex";
    g_autoptr(GError) error = nullptr;
    ASSERT_TRUE(replaceFileContents(path(longest), kSource, &error)) << error->message;
    EXPECT_EQ(read(path(longest)), kSource);
}

TEST_F(SaveFolder, EmptyContentEmptiesTheFile) {
    write(path("askisi.vex"), kSource);
    // Passing null for the error is allowed; the result alone then tells whether the save worked.
    ASSERT_TRUE(replaceFileContents(path("askisi.vex"), {}, nullptr));
    EXPECT_TRUE(read(path("askisi.vex")).empty());
}

TEST_F(SaveFolder, UnwritablePlacesAreRefused) {
    // Each call gets its own error variable, since a GError pointer must be null when it is handed
    // over.
    g_autoptr(GError) missing = nullptr;
    EXPECT_FALSE(replaceFileContents(path("no-such-folder/askisi.vex"), kSource, &missing));
    EXPECT_TRUE(g_error_matches(missing, G_IO_ERROR, G_IO_ERROR_NOT_FOUND));

    // A folder chosen as the file stays a folder.
    ASSERT_EQ(g_mkdir(path("askisi.vex").c_str(), 0755), 0);
    g_autoptr(GError) folder = nullptr;
    EXPECT_FALSE(replaceFileContents(path("askisi.vex"), kSource, &folder));
    EXPECT_TRUE(g_error_matches(folder, G_IO_ERROR, G_IO_ERROR_IS_DIRECTORY));
    EXPECT_TRUE(g_file_test(path("askisi.vex").c_str(), G_FILE_TEST_IS_DIR));
    EXPECT_EQ(names(), std::set<std::string>{"askisi.vex"});
    g_rmdir(path("askisi.vex").c_str());
}

// Renaming a new file over copy.vex would split the pair and leave the old ten bytes under
// askisi.vex. Both names showing the new bytes proves that the shared inode itself was written.
TEST_F(SaveFolder, AHardLinkedFileChangesUnderBothNames) {
    write(path("askisi.vex"), Bytes(10, 'o'));
    ASSERT_EQ(link(path("askisi.vex").c_str(), path("copy.vex").c_str()), 0);
    ASSERT_TRUE(replaceFileContents(path("copy.vex"), kSource, nullptr));
    EXPECT_EQ(read(path("askisi.vex")), kSource);
    EXPECT_EQ(read(path("copy.vex")), kSource);
    EXPECT_EQ(names(), (std::set<std::string>{"askisi.vex", "copy.vex"}));
}

TEST_F(SaveFolder, WhatIsNotARegularFileIsRefusedAsItIs) {
    ASSERT_EQ(mkfifo(path("pipe.vex").c_str(), 0644), 0);
    g_autoptr(GError) pipe = nullptr;
    EXPECT_FALSE(replaceFileContents(path("pipe.vex"), kSource, &pipe));  // without waiting for a reader
    EXPECT_TRUE(g_error_matches(pipe, G_IO_ERROR, G_IO_ERROR_NOT_REGULAR_FILE));
    struct stat info {};
    // lstat looks at the entry itself, so a pipe replaced by a regular file would be caught here.
    EXPECT_TRUE(lstat(path("pipe.vex").c_str(), &info) == 0 && S_ISFIFO(info.st_mode));

    // Each link points to the other, so the path never resolves to a file. The test asks for some
    // error but does not fix its code.
    ASSERT_EQ(symlink("loop-b.vex", path("loop-a.vex").c_str()), 0);
    ASSERT_EQ(symlink("loop-a.vex", path("loop-b.vex").c_str()), 0);
    g_autoptr(GError) loop = nullptr;
    EXPECT_FALSE(replaceFileContents(path("loop-a.vex"), kSource, &loop));
    ASSERT_NE(loop, nullptr);
    EXPECT_TRUE(g_file_test(path("loop-a.vex").c_str(), G_FILE_TEST_IS_SYMLINK));
    EXPECT_EQ(names(), (std::set<std::string>{"loop-a.vex", "loop-b.vex", "pipe.vex"}));
}

// Replacing the path by a rename would turn link.vex into a regular file and leave real.vex with
// its old bytes. The link must be followed first and its target replaced.
TEST_F(SaveFolder, ALinkStaysALinkToTheReplacedFile) {
    write(path("real.vex"), Bytes(10, 'o'));
    ASSERT_EQ(symlink("real.vex", path("link.vex").c_str()), 0);
    ASSERT_TRUE(replaceFileContents(path("link.vex"), kSource, nullptr));
    EXPECT_TRUE(g_file_test(path("link.vex").c_str(), G_FILE_TEST_IS_SYMLINK));
    EXPECT_EQ(read(path("real.vex")), kSource);
    EXPECT_EQ(names(), (std::set<std::string>{"link.vex", "real.vex"}));
}

// A teacher and a pupil in a class group, made for these tests and removed after them: the
// ownership of a shared file matters only to users who cannot give files away.
class SharedFolder : public SaveFolder {
protected:
    // Runs once, before the first test of the suite. The process id in the names keeps two runs on
    // one machine apart. names_ is filled before any command runs, so the teardown also cleans up
    // after a setup that failed halfway.
    static void SetUpTestSuite() {
        if (geteuid() != 0) return;
        const std::string suffix = std::to_string(getpid());
        names_ = {"vexclass" + suffix, "vexteacher" + suffix, "vexpupil" + suffix};
        // The class group is the teacher's primary group but only a supplementary one for the
        // pupil, whose own files therefore belong to "users" by default. That makes a change of
        // group visible in the tests.
        ready_ = run("groupadd " + names_[0]) && run("useradd -M -N -g " + names_[0] + " " + names_[1]) &&
                 run("useradd -M -N -g users -G " + names_[0] + " " + names_[2]);
    }
    static void TearDownTestSuite() {
        if (names_.empty()) return;
        // Both users go before the group, because groupdel refuses to remove a group that is still
        // some user's primary group.
        run("userdel " + names_[1]);
        run("userdel " + names_[2]);
        run("groupdel " + names_[0]);
    }
    static bool run(const std::string& command) { return std::system((command + " 2>/dev/null").c_str()) == 0; }

    void SetUp() override {
        // Skipping here leaves folder_ empty, and the inherited TearDown, which still runs, finds
        // nothing to remove.
        if (!ready_) GTEST_SKIP() << "needs root to make a teacher and a pupil (useradd, groupadd)";
        SaveFolder::SetUp();
        // The temporary folder is created for its owner alone. Without this the pupil could not
        // even reach the file inside it.
        chmod(folder_.c_str(), 0755);
    }

    // The name must exist, because the lookup result is dereferenced directly. The skip in SetUp
    // guarantees this for the users and the group made above.
    static uid_t uid(const std::string& name) { return getpwnam(name.c_str())->pw_uid; }
    static gid_t gid(const std::string& name) { return getgrnam(name.c_str())->gr_gid; }
    static std::string teacher() { return names_[1]; }
    static std::string pupil() { return names_[2]; }
    static std::string group() { return names_[0]; }

    // The code stays -1 when no error was reported, which includes a successful save and a child
    // that could not change its identity. It is -2 for an error from a domain other than
    // G_IO_ERROR.
    struct Outcome {
        bool saved;
        int code;  // GIOErrorEnum when refused
    };

    // Saves as `user` (with the groups the system gives that user) in a process of its own.
    static Outcome saveAs(const std::string& user, const std::string& file, const Bytes& bytes) {
        int answer[2];
        if (pipe(answer) != 0) return {false, -1};
        const passwd* who = getpwnam(user.c_str());
        // Giving up root cannot be undone within a process, so only the child does it. The parent
        // keeps its rights to inspect the result and clean up.
        const pid_t child = fork();
        if (child == 0) {
            close(answer[0]);
            int result[2] = {0, -1};
            // The order matters: setting the groups needs root, which setuid gives away, so setuid
            // comes last. initgroups is what brings in the pupil's membership of the class group.
            if (initgroups(who->pw_name, who->pw_gid) == 0 && setgid(who->pw_gid) == 0 && setuid(who->pw_uid) == 0) {
                GError* error = nullptr;
                result[0] = replaceFileContents(file, bytes, &error) ? 1 : 0;
                if (error != nullptr) result[1] = error->domain == G_IO_ERROR ? error->code : -2;
            }
            (void)!::write(answer[1], result, sizeof result);
            // Ends the child at once, without running exit handlers or flushing output buffers
            // copied from the parent, and without going on into the rest of the test.
            _exit(0);
        }
        // The parent must close its own writing end. Otherwise its read would wait forever if the
        // child died without answering; now it sees the end of the pipe and the defaults remain.
        close(answer[1]);
        int result[2] = {0, -1};
        (void)!::read(answer[0], result, sizeof result);
        close(answer[0]);
        // Collects the finished child so that it does not linger as a zombie.
        waitpid(child, nullptr, 0);
        return {result[0] == 1, result[1]};
    }

    static struct stat statOf(const std::string& file) {
        struct stat info {};
        stat(file.c_str(), &info);
        return info;
    }

    // Holds the group, the teacher and the pupil, in that order. Empty means that the suite did
    // not run as root and there is nothing to delete.
    static inline std::vector<std::string> names_;
    static inline bool ready_ = false;
};

TEST_F(SharedFolder, AReadOnlyFileIsRefusedAndUntouched) {
    const std::string file = path("askisi.vex");
    write(file, Bytes(10, 'o'));
    // The pupil owns the folder and could therefore delete or replace any file in it, whatever
    // that file's mode. The refusal must come from the file's own 0444.
    ASSERT_EQ(chown(folder_.c_str(), uid(pupil()), gid(group())), 0);
    ASSERT_EQ(chown(file.c_str(), uid(pupil()), gid(group())), 0);
    ASSERT_EQ(chmod(file.c_str(), 0444), 0);
    const Outcome outcome = saveAs(pupil(), file, kSource);
    EXPECT_FALSE(outcome.saved);
    EXPECT_EQ(outcome.code, G_IO_ERROR_PERMISSION_DENIED);
    EXPECT_EQ(read(file), Bytes(10, 'o'));
    EXPECT_EQ(modeOf(file), 0444u);
    EXPECT_EQ(names(), std::set<std::string>{"askisi.vex"});
}

TEST_F(SharedFolder, AGroupsFileKeepsItsOwnerGroupAndModeWhenAMemberSavesIt) {
    // A folder the pupil may write in (where a new file would be the pupil's), and one only the
    // teacher may.
    for (const mode_t folderMode : {02775, 0755}) {
        const std::string file = path("koino.vex");
        write(file, Bytes(10, 'o'));
        ASSERT_EQ(chown(folder_.c_str(), uid(teacher()), gid(group())), 0);
        // 02775 lets the group create files, which then inherit the folder's group. 0755 leaves
        // the pupil no way to put a second file beside the first.
        ASSERT_EQ(chmod(folder_.c_str(), folderMode), 0);
        ASSERT_EQ(chown(file.c_str(), uid(teacher()), gid(group())), 0);
        ASSERT_EQ(chmod(file.c_str(), 0660), 0);
        const Outcome outcome = saveAs(pupil(), file, kSource);
        EXPECT_TRUE(outcome.saved) << "folder " << std::oct << folderMode << ": " << outcome.code;
        const struct stat info = statOf(file);
        // An ordinary user cannot give a file to someone else, so a file newly created by the
        // pupil would show the pupil as owner here.
        EXPECT_EQ(info.st_uid, uid(teacher()));
        EXPECT_EQ(info.st_gid, gid(group()));
        EXPECT_EQ(info.st_mode & 07777, 0660u);
        EXPECT_EQ(read(file), kSource);
        EXPECT_EQ(names(), std::set<std::string>{"koino.vex"});
        // Clears the file so that the second folder mode starts from a fresh one.
        g_remove(file.c_str());
    }
}

// A file system of its own, as small as the test needs; skipped where mounting is not allowed.
class SmallDisk : public SaveFolder {
protected:
    void SetUp() override {
        SaveFolder::SetUp();
        options_ = options();
        // The mount covers the temporary folder itself, so path() and the other helpers work on
        // the small disk unchanged.
        if (mount("tmpfs", folder_.c_str(), "tmpfs", 0, options_.c_str()) != 0)
            GTEST_SKIP() << "cannot mount a small file system here: " << g_strerror(errno);
        mounted_ = true;
    }
    void TearDown() override {
        SaveFolder::TearDown();  // empties the small disk
        // The inherited teardown cannot remove a folder that is still a mount point, so the
        // removal is repeated after unmounting. Without a mount, the second attempt finds the
        // folder already gone.
        if (mounted_) umount(folder_.c_str());
        g_rmdir(folder_.c_str());
    }
    // Called from SetUp rather than a constructor, so the call reaches the derived class.
    virtual std::string options() const = 0;

    // Fills what is left with files named "fill…" until the system refuses.
    void fill(std::size_t fileSize) {
        // The upper bound ends the loop even if the file system sets no limit.
        for (int i = 0; i < 100000; ++i) {
            const std::string name = path("fill" + std::to_string(i));
            const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
            if (fd < 0) return;
            const Bytes bytes(fileSize, 'f');
            // A short write and an error both count as full. With a size of 0 the write asks for
            // nothing and matches, so the loop goes on until open fails for want of inodes.
            const bool full = ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size());
            close(fd);
            if (full) return;
        }
    }

    std::string options_;
    bool mounted_ = false;
};

// 64 KiB is 16 pages of 4 KiB: the test's old file of 16384 bytes takes four, and the filler takes
// the rest.
class FullDisk : public SmallDisk {
    std::string options() const override { return "size=64k"; }
};

// Here the inodes run out long before the space does, so no new file can be created although bytes
// are still free.
class NoInodes : public SmallDisk {
    std::string options() const override { return "size=512k,nr_inodes=8"; }
};

TEST_F(FullDisk, LeavesTheOldBytes) {
    const Bytes old(16384, 'o');
    write(path("askisi.vex"), old);
    fill(4096);
    // Room for it in the old file's place, but not beside it.
    g_autoptr(GError) error = nullptr;
    EXPECT_FALSE(replaceFileContents(path("askisi.vex"), Bytes(12000, 'n'), &error));
    EXPECT_TRUE(g_error_matches(error, G_IO_ERROR, G_IO_ERROR_NO_SPACE)) << (error ? error->message : "");
    // The old content must survive whole: a refusal after truncating the file would show up here.
    EXPECT_EQ(read(path("askisi.vex")), old);
    // A new file that does not fit is not left behind half written.
    g_autoptr(GError) fresh = nullptr;
    EXPECT_FALSE(replaceFileContents(path("new.vex"), Bytes(16384, 'n'), &fresh));
    EXPECT_TRUE(g_error_matches(fresh, G_IO_ERROR, G_IO_ERROR_NO_SPACE)) << (fresh ? fresh->message : "");
    // The number of filler files is not fixed, so names are checked by prefix. Both new.vex and
    // any leftover temporary file would fail.
    for (const std::string& name : names()) EXPECT_TRUE(name == "askisi.vex" || name.starts_with("fill")) << name;
}

TEST_F(NoInodes, WriteInPlaceOnlyWhatFits) {
    write(path("askisi.vex"), Bytes(8192, 'o'));
    // Empty files use up the inodes and leave the space for data untouched.
    fill(0);
    // No inode for a new file beside it: the file is written in place, whole.
    ASSERT_TRUE(replaceFileContents(path("askisi.vex"), kSource, nullptr));
    EXPECT_EQ(read(path("askisi.vex")), kSource);
    // What would not fit in its place is refused before the file is emptied.
    g_autoptr(GError) error = nullptr;
    EXPECT_FALSE(replaceFileContents(path("askisi.vex"), Bytes(2 * 1024 * 1024, 'n'), &error));
    EXPECT_TRUE(g_error_matches(error, G_IO_ERROR, G_IO_ERROR_NO_SPACE)) << (error ? error->message : "");
    // The file still holds kSource from the first save, not the initial 8192 bytes. The refused 2
    // MiB exceed the whole 512 KiB disk, so they could not fit even in place.
    EXPECT_EQ(read(path("askisi.vex")), kSource);
}

}  // namespace
}  // namespace vex::host
