/*
 * Maps request paths to files in the compiled-in bundle and picks their content types. lookupAsset
 * relies on assetKey to decode and check the path first, so a refused path never reaches the
 * resource lookup and gives null just as an absent file does.
 */
#include "assets.hpp"

#include <glib.h>

#include <array>
#include <utility>

#include "app_config.hpp"

namespace vex::host {

std::optional<std::string> assetKey(std::string_view requestPath) {
    // The leading slash also guarantees that decoded + 1 below stays inside the string.
    if (requestPath.empty() || requestPath.front() != '/') return std::nullopt;
    std::string raw(requestPath);
    // Escaped separators and NULs are refused while decoding: a decoded "/" would start a segment
    // that the checks below never saw.
    g_autofree char* decoded = g_uri_unescape_string(raw.c_str(), "/\\");
    if (decoded == nullptr || !g_utf8_validate(decoded, -1, nullptr)) return std::nullopt;

    std::string key = kWebResourceRoot;
    // The segments are checked after decoding, so "/%2e%2e/x" is seen as "/../x" and refused.
    // Decoding happens once: "%252e" becomes the literal text "%2e".
    std::string_view rest(decoded + 1);
    while (true) {
        const std::size_t slash = rest.find('/');
        const std::string_view segment = rest.substr(0, slash);
        // A trailing slash, or "/" alone, leaves an empty last segment and is refused, so no
        // directory maps to a default document.
        if (segment.empty() || segment == "." || segment == ".." || segment.find('\\') != std::string_view::npos) {
            return std::nullopt;
        }
        key += '/';
        key += segment;
        if (slash == std::string_view::npos) break;
        rest.remove_prefix(slash + 1);
    }
    return key;
}

const char* contentTypeFor(std::string_view path) {
    static constexpr std::array<std::pair<std::string_view, const char*>, 14> kTypes{{
        {".html", "text/html; charset=utf-8"},
        {".js", "text/javascript; charset=utf-8"},
        {".mjs", "text/javascript; charset=utf-8"},
        {".css", "text/css; charset=utf-8"},
        {".json", "application/json"},
        {".wasm", "application/wasm"},
        {".svg", "image/svg+xml"},
        {".png", "image/png"},
        {".ico", "image/x-icon"},
        {".ttf", "font/ttf"},
        {".otf", "font/otf"},
        {".woff2", "font/woff2"},
        {".txt", "text/plain; charset=utf-8"},
        {".md", "text/plain; charset=utf-8"},
    }};
    // Dots count in the last segment only: "/a.b/file" has no extension, and "x.min.js" gives
    // ".js".
    const std::size_t slash = path.rfind('/');
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos) return "application/octet-stream";
    // The view need not end in a NUL, so the length is passed. Lower-casing lets ".PNG" match
    // ".png".
    g_autofree char* extension = g_ascii_strdown(name.data() + dot, static_cast<gssize>(name.size() - dot));
    for (const auto& [suffix, type] : kTypes) {
        if (suffix == extension) return type;
    }
    return "application/octet-stream";
}

GBytes* lookupAsset(std::string_view requestPath) {
    const std::optional<std::string> key = assetKey(requestPath);
    if (!key) return nullptr;
    // The caller owns the returned reference and must release it. The bundles have to be
    // registered before this can find anything.
    return g_resources_lookup_data(key->c_str(), G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr);
}

}  // namespace vex::host
