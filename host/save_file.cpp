#include "save_file.hpp"

#include <errno.h>
#include <gio/gio.h>
#include <glib/gstdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/statvfs.h>

namespace vex::host {

namespace {

// What common file systems refuse in a name, the controls, and the marks that turn the
// direction of the text around, so that a name shows what it is ("…gpj.vex" is no picture).
bool forbiddenInName(gunichar c) {
    switch (c) {
        case '\\': case '/': case ':': case '*': case '?': case '"': case '<': case '>': case '|':
        case 0x061C: case 0x200E: case 0x200F:
            return true;
        default:
            return c < 0x20 || (c >= 0x7F && c <= 0x9F) || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
    }
}

// The file a save replaces: the target of a symbolic link, so that the link stays a link and the
// target is replaced whole. A loop resolves to nothing and the path itself is refused by GIO.
std::string resolvedTarget(const std::string& path) {
    g_autofree char* real = realpath(path.c_str(), nullptr);
    return real != nullptr ? std::string(real) : path;
}

}  // namespace

bool isSourceExtension(std::string_view extension) {
    return extension == ".vex" || extension == ".psg";
}

bool isTableExtension(std::string_view extension) {
    return extension == ".csv";
}

std::size_t maxFileBytes(std::string_view extension) {
    return isTableExtension(extension) ? kMaxTableBytes : kMaxFileBytes;
}

std::optional<std::string> proposedFileName(std::string_view suggested, std::string_view extension) {
    constexpr std::size_t kMaxNameBytes = 255;
    if (suggested.empty() || suggested.size() > kMaxNameBytes) return std::nullopt;
    const char* end = nullptr;
    if (!g_utf8_validate(suggested.data(), static_cast<gssize>(suggested.size()), &end) ||
        end != suggested.data() + suggested.size()) {
        return std::nullopt;
    }
    for (const char* p = suggested.data(); p < end; p = g_utf8_next_char(p)) {
        if (forbiddenInName(g_utf8_get_char(p))) return std::nullopt;
    }
    if (suggested == "." || suggested == ".." || suggested.size() < extension.size()) return std::nullopt;
    const std::string_view tail = suggested.substr(suggested.size() - extension.size());
    if (g_ascii_strncasecmp(tail.data(), extension.data(), extension.size()) != 0) return std::nullopt;
    return std::string(suggested);
}

std::string savedFileName(const std::string& path, const std::string& proposed) {
    g_autofree char* base = g_path_get_basename(path.c_str());
    const std::string_view name(base);
    if (name.empty() || name == "/" || name == "." || !g_utf8_validate(base, -1, nullptr)) return proposed;
    return std::string(name);
}

bool replaceFileContents(const std::string& path, std::span<const std::uint8_t> bytes, GError** error) {
    const std::string target = resolvedTarget(path);
    // Opening a FIFO for writing would wait for a reader; GIO refuses it only once it is open.
    struct stat info {};
    const bool existed = lstat(target.c_str(), &info) == 0;
    if (existed && !S_ISREG(info.st_mode) && !S_ISLNK(info.st_mode)) {
        g_set_error_literal(error, G_IO_ERROR, S_ISDIR(info.st_mode) ? G_IO_ERROR_IS_DIRECTORY : G_IO_ERROR_NOT_REGULAR_FILE,
                            S_ISDIR(info.st_mode) ? "Is a directory" : "Not a regular file");
        return false;
    }
    // Content that would not fit even in the old file's place is refused before anything is
    // touched: where GIO writes in place (no inode for a new file, a shared or linked file) it
    // would find out only after emptying the old file.
    g_autofree char* folder = g_path_get_dirname(target.c_str());
    struct statvfs disk {};
    if (statvfs(folder, &disk) == 0) {
        const std::uint64_t room = static_cast<std::uint64_t>(disk.f_bavail) * disk.f_frsize +
                                   (existed && S_ISREG(info.st_mode) ? static_cast<std::uint64_t>(info.st_blocks) * 512 : 0);
        if (bytes.size() > room) {
            g_set_error_literal(error, G_IO_ERROR, G_IO_ERROR_NO_SPACE, g_strerror(ENOSPC));
            return false;
        }
    }
    g_autoptr(GFile) file = g_file_new_for_path(target.c_str());
    g_autoptr(GFileOutputStream) stream = g_file_replace(file, nullptr, FALSE, G_FILE_CREATE_NONE, nullptr, error);
    if (stream == nullptr) return false;
    GOutputStream* out = G_OUTPUT_STREAM(stream);
    if (!g_output_stream_write_all(out, bytes.data(), bytes.size(), nullptr, nullptr, error)) {
        // Closed as cancelled, the stream removes its new file instead of putting it in place.
        g_autoptr(GCancellable) abandon = g_cancellable_new();
        g_cancellable_cancel(abandon);
        g_output_stream_close(out, abandon, nullptr);
        // A new file is written where it stands; half of it is no file the pupil wanted.
        if (!existed) g_unlink(target.c_str());
        return false;
    }
    return g_output_stream_close(out, nullptr, error);
}

}  // namespace vex::host
