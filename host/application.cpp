/*
 * Creates the GtkApplication and hangs its state on the object under a key, where the signal
 * handlers find it again. Activation and opening both go through ensureWindow, which makes the
 * window when there is none and otherwise returns the current one. The state lives as long as the
 * application object and releases its own references with it.
 */
#include "application.hpp"

#include <memory>
#include <utility>

#include "app_config.hpp"

namespace vex::host {

namespace {

constexpr const char* kStateKey = "vex-application";

struct Application {
    std::unique_ptr<WebKitWebContext, decltype(&g_object_unref)> context{nullptr, g_object_unref};
    GList* icons = nullptr;  // owned copy; the pixbufs are referenced
    WindowServices services;
    GtkWindow* window = nullptr;  // weak: cleared when the window goes

    ~Application() {
        // The window can outlive this state; without the removal GObject would later write null
        // into freed memory.
        if (window != nullptr) g_object_remove_weak_pointer(G_OBJECT(window), reinterpret_cast<gpointer*>(&window));
        g_list_free_full(icons, g_object_unref);
    }
};

gpointer refObject(gconstpointer object, gpointer) {
    return g_object_ref(const_cast<gpointer>(object));
}

void freeState(gpointer state) {
    // The temporary unique_ptr deletes the state at the end of this statement.
    std::unique_ptr<Application>(static_cast<Application*>(state));
}

Application* stateOf(GApplication* application) {
    return static_cast<Application*>(g_object_get_data(G_OBJECT(application), kStateKey));
}

GtkWindow* ensureWindow(GApplication* application) {
    Application* state = stateOf(application);
    if (state->window == nullptr) {
        state->window = createMainWindow(state->context.get(), state->icons, state->services);
        if (state->window == nullptr) return nullptr;
        // GObject keeps the address of this field and nulls it when the window is finalised, so
        // the next activation builds a new one. The state must therefore never move in memory.
        g_object_add_weak_pointer(G_OBJECT(state->window), reinterpret_cast<gpointer*>(&state->window));
        gtk_application_add_window(GTK_APPLICATION(application), state->window);
    }
    return state->window;
}

void onActivate(GApplication* application, gpointer) {
    if (GtkWindow* window = ensureWindow(application)) gtk_window_present(window);
}

// A pupil double-clicks one file; a selection of several opens the first, as the page holds one
// program per language.
void onOpen(GApplication* application, GFile** files, int count, const char*, gpointer) {
    // A launch with files emits "open" and not "activate", so the window may have to be made here
    // as well.
    GtkWindow* window = ensureWindow(application);
    if (window == nullptr) return;
    gtk_window_present(window);
    if (count < 1) return;
    g_autofree char* path = g_file_get_path(files[0]);
    // A file without a local path gives null; the window is then presented and nothing is opened.
    if (path != nullptr) openInWindow(window, path);
}

}  // namespace

GtkApplication* createApplication(WebKitWebContext* context, GList* icons, WindowServices services) {
    GtkApplication* application = gtk_application_new(kApplicationId, G_APPLICATION_HANDLES_OPEN);
    auto state = std::make_unique<Application>();
    // The state takes its own reference to the context and to each icon, leaving the caller's
    // references untouched.
    state->context.reset(WEBKIT_WEB_CONTEXT(g_object_ref(context)));
    state->icons = g_list_copy_deep(icons, refObject, nullptr);
    state->services = std::move(services);
    // Ownership passes to the application here; freeState runs when the application is finalised.
    g_object_set_data_full(G_OBJECT(application), kStateKey, state.release(), freeState);
    g_signal_connect(application, "activate", G_CALLBACK(onActivate), nullptr);
    g_signal_connect(application, "open", G_CALLBACK(onOpen), nullptr);
    return application;
}

GtkWindow* applicationWindow(GtkApplication* application) {
    Application* state = stateOf(G_APPLICATION(application));
    return state != nullptr ? state->window : nullptr;
}

}  // namespace vex::host
