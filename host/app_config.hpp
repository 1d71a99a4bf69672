#pragma once
// The desktop application's fixed settings, shared by start-up, the window and the tests.

#include "app_title.hpp"  // kApplicationTitle from the document's <title>, kVersion from the project

namespace vex::host {

inline constexpr const char* kApplicationId = "gr.vex.Workbench";
// Program name: the window class and the folder of the page's stored settings.
inline constexpr const char* kProgramName = "vex";

inline constexpr const char* kMainWindowLabel = "main";
inline constexpr int kInitialWidth = 1360;
inline constexpr int kInitialHeight = 900;
inline constexpr int kMinimumWidth = 850;
inline constexpr int kMinimumHeight = 600;

// The host's own URI scheme and the one origin the page is served from.
inline constexpr const char* kScheme = "vex";
inline constexpr const char* kOrigin = "vex://app";
inline constexpr const char* kDocumentPath = "/index.html";
inline constexpr const char* kDocumentUri = "vex://app/index.html";

// Where the compiled-in bundles keep the page's files and the host's own files.
inline constexpr const char* kWebResourceRoot = "/vex/web";
inline constexpr const char* kHostResourceRoot = "/vex/host";

}  // namespace vex::host
