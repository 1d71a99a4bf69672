/*
 * Prepares what the program needs before its window opens and ends the process if that fails. A
 * worker thread with a large stack registers the bundles, checks two required resources, loads the
 * icons and works out the storage folders. It leaves either a context or a message in an object on
 * the starting thread's stack, which is read only after the join. A message goes to failStart, and
 * a context is moved out to the caller.
 */
#include "startup.hpp"

#include <gio/gio.h>
#include <pthread.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <utility>

#include "app_config.hpp"
#include "bundles.hpp"

namespace vex::host {

namespace {

constexpr std::size_t kContextStackSize = 8u * 1024u * 1024u;
constexpr std::array kIconSizes{32, 128, 256, 512};

// Asks only whether the key exists, without loading its data. It finds compiled-in resources only
// once registerBundles has run.
bool bundleHas(const std::string& key) {
    return g_resources_get_info(key.c_str(), G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr, nullptr, nullptr);
}

// Written by the worker and read after pthread_join, so it needs no lock. The optional stays empty
// until the build has returned.
struct ContextThread {
    std::optional<std::variant<AppContext, std::string>> outcome;
};

void* buildOnThread(void* data) {
    static_cast<ContextThread*>(data)->outcome = buildAppContext();
    return nullptr;
}

}  // namespace

// The source is left with a null list, so its destructor has nothing to free and each icon
// reference has one owner.
AppContext::AppContext(AppContext&& other) noexcept
    : icons(std::exchange(other.icons, nullptr)),
      dataDirectory(std::move(other.dataDirectory)),
      cacheDirectory(std::move(other.cacheDirectory)) {}

AppContext& AppContext::operator=(AppContext&& other) noexcept {
    // Without this test a self-move would free the icons and then keep the dangling list.
    if (this != &other) {
        g_list_free_full(icons, g_object_unref);
        icons = std::exchange(other.icons, nullptr);
        dataDirectory = std::move(other.dataDirectory);
        cacheDirectory = std::move(other.cacheDirectory);
    }
    return *this;
}

AppContext::~AppContext() {
    g_list_free_full(icons, g_object_unref);
}

std::variant<AppContext, std::string> buildAppContext() {
    registerBundles();
    if (!bundleHas(std::string(kWebResourceRoot) + kDocumentPath)) {
        return std::string("the packaged interface has no ") + (kDocumentPath + 1);
    }
    if (!bundleHas(std::string(kHostResourceRoot) + "/bridge.js")) {
        return std::string("the packaged host files have no command bridge");
    }

    // Returning early on a bad icon runs this object's destructor, which releases the icons
    // already loaded.
    AppContext context;
    for (const int size : kIconSizes) {
        g_autofree char* key = g_strdup_printf("%s/icons/vex-%d.png", kHostResourceRoot, size);
        g_autoptr(GError) error = nullptr;
        GdkPixbuf* icon = gdk_pixbuf_new_from_resource(key, &error);
        if (icon == nullptr) return std::string("cannot load the icon ") + key + ": " + error->message;
        // The list takes over the reference that the loader returned. Appending keeps the order of
        // kIconSizes, smallest first.
        context.icons = g_list_append(context.icons, icon);
    }
    g_autofree char* data = g_build_filename(g_get_user_data_dir(), kProgramName, nullptr);
    g_autofree char* cache = g_build_filename(g_get_user_cache_dir(), kProgramName, nullptr);
    context.dataDirectory = data;
    context.cacheDirectory = cache;
    return context;
}

AppContext buildAppContextOrExit() {
    ContextThread work;
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, kContextStackSize);
    pthread_t thread;
    // The worker writes into a local of this function, so the join below must come before any
    // return.
    const int started = pthread_create(&thread, &attributes, buildOnThread, &work);
    pthread_attr_destroy(&attributes);
    // pthread_create returns the error number itself and does not set errno.
    if (started != 0) failStart(std::string("failed to spawn a thread with an 8 MiB stack: ") + g_strerror(started));
    pthread_join(thread, nullptr);

    if (auto* message = std::get_if<std::string>(&*work.outcome)) failStart(*message);
    return std::get<AppContext>(std::move(*work.outcome));
}

void failStart(const std::string& message) {
    std::fprintf(stderr, "vex: %s\n", message.c_str());
    std::exit(kStartFailureStatus);
}

}  // namespace vex::host
