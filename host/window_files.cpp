/*
 * Keeps, for each window, the list of file paths it has used and the folder of the latest one. The
 * record hangs on the GtkWindow as object data, is created on first use and is freed with the
 * window. rememberFile turns a path into a number and knownFile turns it back, while dialogFolder
 * falls back on the remembered folder.
 */
#include "window_files.hpp"

#include <algorithm>
#include <memory>
#include <vector>

namespace vex::host {

namespace {

constexpr const char* kFilesKey = "vex-window-files";

struct WindowFiles {
    // Paths are only ever appended, so a number once given out keeps its meaning for the window's
    // lifetime.
    std::vector<std::string> paths;  // number n is paths[n - 1]
    std::string lastFolder;
};

void freeFiles(gpointer files) {
    std::unique_ptr<WindowFiles>(static_cast<WindowFiles*>(files));
}

WindowFiles& filesOf(GtkWindow* window) {
    auto* files = static_cast<WindowFiles*>(g_object_get_data(G_OBJECT(window), kFilesKey));
    if (files == nullptr) {
        files = std::make_unique<WindowFiles>().release();
        // Ownership passes to the window, which calls freeFiles when it goes away.
        g_object_set_data_full(G_OBJECT(window), kFilesKey, files, freeFiles);
    }
    return *files;
}

}  // namespace

int rememberFile(GtkWindow* window, const std::string& path) {
    WindowFiles& files = filesOf(window);
    g_autofree char* folder = g_path_get_dirname(path.c_str());
    // Updated for a path already in the list too, so this is the folder of the latest use.
    files.lastFolder = folder;
    // Paths are compared as exact strings, so two spellings of one file get two numbers. With
    // "/a/x" and "/a/y" stored, "/a/y" returns 2 and "/a/z" is appended as 3.
    auto found = std::find(files.paths.begin(), files.paths.end(), path);
    if (found == files.paths.end()) found = files.paths.insert(files.paths.end(), path);
    return static_cast<int>(found - files.paths.begin()) + 1;
}

// The pointer leads into the vector, so a later rememberFile that adds a path can invalidate it.
// Copy the string if it must last longer.
const std::string* knownFile(GtkWindow* window, int number) {
    if (window == nullptr) return nullptr;
    const WindowFiles& files = filesOf(window);
    // Testing for less than 1 first keeps a negative number from becoming a huge size_t in the
    // cast.
    if (number < 1 || static_cast<std::size_t>(number) > files.paths.size()) return nullptr;
    return &files.paths[static_cast<std::size_t>(number) - 1];
}

// Each candidate but the home folder must still exist as a directory, so a folder deleted since
// its last use is passed over.
std::string dialogFolder(GtkWindow* window, const std::string* current) {
    if (current != nullptr) {
        g_autofree char* folder = g_path_get_dirname(current->c_str());
        if (g_file_test(folder, G_FILE_TEST_IS_DIR)) return folder;
    }
    if (window != nullptr) {
        const std::string& last = filesOf(window).lastFolder;
        if (!last.empty() && g_file_test(last.c_str(), G_FILE_TEST_IS_DIR)) return last;
    }
    const char* documents = g_get_user_special_dir(G_USER_DIRECTORY_DOCUMENTS);
    if (documents != nullptr && g_file_test(documents, G_FILE_TEST_IS_DIR)) return documents;
    return g_get_home_dir();
}

std::string displayName(const std::string& path) {
    g_autofree char* name = g_filename_display_basename(path.c_str());
    return name;
}

}  // namespace vex::host
