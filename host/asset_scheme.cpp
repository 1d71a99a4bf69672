/*
 * Answers requests for the host's URI scheme from the compiled-in bundle. serveAsset checks the
 * origin, looks the path up and passes either the file or a short 404 text to respond, which
 * builds the headers and finishes the request. Both outcomes carry the same policy headers.
 */
#include "asset_scheme.hpp"

#include <libsoup/soup.h>

#include <string>

#include "app_config.hpp"
#include "assets.hpp"
#include "page_policy.hpp"

namespace vex::host {

namespace {

void respond(WebKitURISchemeRequest* request, GBytes* body, int status, const char* reason, const char* type) {
    g_autoptr(GInputStream) stream = g_memory_input_stream_new_from_bytes(body);
    g_autoptr(WebKitURISchemeResponse) response =
        webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(body)));
    webkit_uri_scheme_response_set_status(response, static_cast<guint>(status), reason);
    webkit_uri_scheme_response_set_content_type(response, type);
    // WebKit reads the type from the headers when it compiles a streamed .wasm.
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_append(headers, "Content-Type", type);
    soup_message_headers_append(headers, "Cache-Control", "no-cache");
    soup_message_headers_append(headers, "X-Content-Type-Options", "nosniff");
    // The page's meta element covers the document alone; a worker takes its policy from the
    // response of its own script.
    soup_message_headers_append(headers, "Content-Security-Policy", kContentSecurityPolicy);
    // The response takes ownership of the headers, so they are not freed here.
    webkit_uri_scheme_response_set_http_headers(response, headers);
    webkit_uri_scheme_request_finish_with_response(request, response);
}

// The scheme needs no test, as the handler is registered for kScheme alone. GLib reports port -1
// when none is written: host "app" passes, while "app:80" or "user@app" is refused.
bool isOwnOrigin(const char* uri) {
    g_autoptr(GUri) parsed = g_uri_parse(uri, G_URI_FLAGS_ENCODED, nullptr);
    return parsed != nullptr && g_strcmp0(g_uri_get_host(parsed), "app") == 0 && g_uri_get_port(parsed) == -1 &&
           g_uri_get_userinfo(parsed) == nullptr;
}

void serveAsset(WebKitURISchemeRequest* request, gpointer) {
    const char* path = webkit_uri_scheme_request_get_path(request);
    // A foreign origin, a null path and a file absent from the bundle all end as a null body,
    // hence the same 404.
    g_autoptr(GBytes) body =
        isOwnOrigin(webkit_uri_scheme_request_get_uri(request)) && path != nullptr ? lookupAsset(path) : nullptr;
    if (body == nullptr) {
        static constexpr char kNotFound[] = "not found";
        // The bytes are referenced, not copied, so the array has to be static. Subtracting 1 drops
        // the terminating NUL and leaves 9 bytes.
        g_autoptr(GBytes) text = g_bytes_new_static(kNotFound, sizeof kNotFound - 1);
        respond(request, text, SOUP_STATUS_NOT_FOUND, "Not Found", "text/plain; charset=utf-8");
        return;
    }
    respond(request, body, SOUP_STATUS_OK, "OK", contentTypeFor(path));
}

}  // namespace

void registerAssetScheme(WebKitWebContext* context) {
    webkit_web_context_register_uri_scheme(context, kScheme, serveAsset, nullptr, nullptr);
    // The security manager belongs to the context and is not released here.
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
    webkit_security_manager_register_uri_scheme_as_secure(security, kScheme);
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kScheme);
}

}  // namespace vex::host
