#include "web_context.hpp"

#include "asset_scheme.hpp"

namespace vex::host {

WebKitWebContext* createWebContext(const std::string& dataDirectory, const std::string& cacheDirectory) {
    g_autoptr(WebKitWebsiteDataManager) data = webkit_website_data_manager_new(
        "base-data-directory", dataDirectory.c_str(), "base-cache-directory", cacheDirectory.c_str(), nullptr);
    WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(data);
    // Everything comes from the bundle in memory: nothing is worth a disk cache.
    webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
    webkit_web_context_set_spell_checking_enabled(context, FALSE);
    registerAssetScheme(context);
    return context;
}

}  // namespace vex::host
