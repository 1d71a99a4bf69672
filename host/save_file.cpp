#include "save_file.hpp"

#include <errno.h>
#include <fcntl.h>
#include <glib/gstdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vex::host {

namespace {

bool isSeparator(char c) {
    return c == '/' || c == '\\';
}

bool setErrno(GError** error, int code) {
    g_set_error_literal(error, G_FILE_ERROR, g_file_error_from_errno(code), g_strerror(code));
    return false;
}

bool writeAll(int fd, std::span<const std::uint8_t> bytes, WriteFunction write, GError** error) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return setErrno(error, errno);
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// The file a save replaces: the target of a symbolic link, so that the link stays a link.
std::string resolvedTarget(const std::string& path) {
    g_autofree char* real = realpath(path.c_str(), nullptr);
    return real != nullptr ? std::string(real) : path;
}

}  // namespace

bool isSourceExtension(std::string_view extension) {
    return extension == ".vex" || extension == ".psg";
}

std::optional<std::string> proposedFileName(std::string_view suggested) {
    if (suggested.find('\0') != std::string_view::npos) return std::nullopt;
    if (!g_utf8_validate(suggested.data(), static_cast<gssize>(suggested.size()), nullptr)) return std::nullopt;
    // The last component that is neither empty nor "." (trailing separators and "." do not count).
    std::string_view last;
    std::size_t end = suggested.size();
    while (end > 0) {
        std::size_t start = end;
        while (start > 0 && !isSeparator(suggested[start - 1])) --start;
        const std::string_view component = suggested.substr(start, end - start);
        if (!component.empty() && component != ".") {
            last = component;
            break;
        }
        end = start > 0 ? start - 1 : 0;
    }
    if (last.empty() || last == "..") return std::nullopt;
    return std::string(last);
}

std::string savedFileName(const std::string& path, const std::string& proposed) {
    g_autofree char* base = g_path_get_basename(path.c_str());
    const std::string_view name(base);
    if (name.empty() || name == "/" || name == "." || !g_utf8_validate(base, -1, nullptr)) return proposed;
    return std::string(name);
}

bool replaceFileContents(const std::string& path, std::span<const std::uint8_t> bytes, GError** error,
                         WriteFunction write) {
    if (write == nullptr) write = ::write;
    const std::string target = resolvedTarget(path);
    g_autofree char* folder = g_path_get_dirname(target.c_str());
    // A short name of its own, so that a chosen name near the length limit still has room.
    g_autofree char* temporary = g_build_filename(folder, ".vex-save-XXXXXX", nullptr);

    const int fd = g_mkstemp_full(temporary, O_RDWR | O_CLOEXEC, 0666);
    if (fd < 0) return setErrno(error, errno);

    // A new file gets 0666 under the umask from mkstemp; one that replaces a file keeps that
    // file's permissions (and owner, where allowed).
    struct stat old {};
    if (stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode)) {
        fchmod(fd, old.st_mode & 07777);
        if (fchown(fd, old.st_uid, old.st_gid) != 0) {
            // Only an administrator may give a file away; it then stays the saving user's.
        }
    }

    bool written = writeAll(fd, bytes, write, error);
    if (written && fsync(fd) != 0) written = setErrno(error, errno);
    if (close(fd) != 0 && written) written = setErrno(error, errno);
    if (written && g_rename(temporary, target.c_str()) != 0) written = setErrno(error, errno);
    if (!written) {
        g_unlink(temporary);
        return false;
    }
    // The rename itself reaches the disk with the folder's entry.
    const int dir = open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        fsync(dir);
        close(dir);
    }
    return true;
}

}  // namespace vex::host
