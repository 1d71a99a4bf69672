#pragma once
// The page's files as the compiled-in bundle holds them, looked up by the path of a request.

#include <gio/gio.h>

#include <optional>
#include <string>
#include <string_view>

namespace vex::host {

// The bundle key of a request path ("/core/vex-core.wasm" → "/vex/web/core/vex-core.wasm"), or
// nothing when the path could name something outside the bundle: not absolute, empty segments,
// "." or "..", backslashes, or percent-escapes that decode to a slash, a backslash, a NUL or
// invalid text.
std::optional<std::string> assetKey(std::string_view requestPath);

// The Content-Type a file is served with, chosen by its extension.
const char* contentTypeFor(std::string_view path);

// The bytes of a packaged file, or nothing when the bundle has no file at that request path.
GBytes* lookupAsset(std::string_view requestPath);

}  // namespace vex::host
