#pragma once
// Start-up: the application context (configuration, bundles and icons) is built on a thread of
// its own with a large stack before the window opens.

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <string>
#include <variant>

namespace vex::host {

// The exit status of a start-up that fails.
inline constexpr int kStartFailureStatus = 101;
inline constexpr const char* kStartFailureMessage = "failed to start VEX desktop";

struct AppContext {
    GList* icons = nullptr;     // GdkPixbuf, 32 to 512 pixels
    std::string dataDirectory;  // the page's local storage
    std::string cacheDirectory;

    AppContext() = default;
    AppContext(AppContext&& other) noexcept;
    AppContext& operator=(AppContext&& other) noexcept;
    ~AppContext();
};

// Registers the compiled-in bundles and checks that they hold the document and the bridge, then
// loads the icons. A failure is a one-line message.
std::variant<AppContext, std::string> buildAppContext();

// buildAppContext on a thread with an 8 MiB stack; a failure ends the process with status 101
// after one line on standard error.
AppContext buildAppContextOrExit();

// One line on standard error and the start-up failure status.
[[noreturn]] void failStart(const std::string& message);

}  // namespace vex::host
