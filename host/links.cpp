/*
 * Sorts an address by scheme, then origin, then path; assetKey is asked last, only for addresses
 * on the host's own origin.
 */
#include "links.hpp"

#include <glib.h>

#include <string>

#include "app_config.hpp"
#include "assets.hpp"

namespace vex::host {

LinkTarget classifyLink(std::string_view uri) {
    const std::string text(uri);
    g_autoptr(GUri) parsed = g_uri_parse(text.c_str(), G_URI_FLAGS_ENCODED, nullptr);
    if (parsed == nullptr) return LinkTarget::Refused;
    const char* scheme = g_uri_get_scheme(parsed);
    if (g_ascii_strcasecmp(scheme, "http") == 0 || g_ascii_strcasecmp(scheme, "https") == 0 ||
        g_ascii_strcasecmp(scheme, "mailto") == 0) {
        return LinkTarget::External;
    }
    // GUri reports an absent port as -1, so an explicit port or a user part is refused.
    if (g_strcmp0(scheme, kScheme) != 0 || g_strcmp0(g_uri_get_host(parsed), "app") != 0 ||
        g_uri_get_port(parsed) != -1 || g_uri_get_userinfo(parsed) != nullptr) {
        return LinkTarget::Refused;
    }
    // Query and fragment are not compared, so a reload or a fragment stays Document.
    const char* path = g_uri_get_path(parsed);
    if (g_strcmp0(path, kDocumentPath) == 0) return LinkTarget::Document;
    return assetKey(path) ? LinkTarget::PackagedText : LinkTarget::Refused;
}

}  // namespace vex::host
