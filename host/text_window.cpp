/*
 * Builds and runs the secondary window that shows packaged texts in a web view with scripts turned
 * off. Every navigation passes through onTextPolicy, which lets it proceed, redirects it into the
 * same view, hands it to the external opener or drops it. The opener travels as data attached to
 * the window, so the handlers need only the window pointer. Title and address changes both refresh
 * the caption. A window must come from createTextWindow before showTextIn can load a text into it.
 */
#include "text_window.hpp"

#include <memory>
#include <utility>

#include "app_config.hpp"
#include "links.hpp"

namespace vex::host {

namespace {

constexpr int kTextWidth = 820;
constexpr int kTextHeight = 720;
constexpr const char* kOpenerKey = "vex-open-external";

// Takes back the pointer released in createTextWindow; the temporary unique_ptr deletes it at the
// end of the statement.
void freeOpener(gpointer opener) {
    std::unique_ptr<OpenExternal>(static_cast<OpenExternal*>(opener));
}

// Closed once the view has finished deciding about the navigation that asked for it.
gboolean closeLater(gpointer window) {
    gtk_widget_destroy(GTK_WIDGET(window));
    // Drops the reference taken when the idle call was queued. It comes after the destroy, so the
    // pointer is still valid there even if the window was closed in the meantime.
    g_object_unref(window);
    return G_SOURCE_REMOVE;
}

// Returning TRUE tells WebKit that the decision has been made here, so its default handling does
// not run.
gboolean onTextPolicy(WebKitWebView* view, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                      gpointer window) {
    // Responses carry no navigation action, so they are dealt with before navigationUri is called.
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return refuseUnshowable(decision);
    const char* uri = navigationUri(decision);
    switch (classifyLink(uri)) {
        case LinkTarget::PackagedText:
            if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
                webkit_policy_decision_use(decision);
                return TRUE;
            }
            // A link that asks for a new window is loaded in this view instead, and the original
            // request is ignored below. The load comes back through this handler as an ordinary
            // navigation and is then accepted.
            webkit_web_view_load_uri(view, uri);
            break;
        case LinkTarget::External: {
            const auto* open = static_cast<const OpenExternal*>(g_object_get_data(G_OBJECT(window), kOpenerKey));
            (*open)(GTK_WINDOW(window), uri);
            break;
        }
        case LinkTarget::Document:
            // «Επιστροφή στην εφαρμογή»: the workbench is the window below.
            if (GtkWindow* main = gtk_window_get_transient_for(GTK_WINDOW(window))) gtk_window_present(main);
            // Destroying the window here would take the view away while its own signal is still
            // being handled, so that waits for the main loop.
            g_idle_add(closeLater, g_object_ref(window));
            break;
        case LinkTarget::Refused:
            break;
    }
    webkit_policy_decision_ignore(decision);
    return TRUE;
}

// The text's own title, or its file name for a plain text.
void onTextTitle(WebKitWebView* view, GParamSpec*, gpointer window) {
    const char* title = webkit_web_view_get_title(view);
    if (title != nullptr && *title != '\0') {
        gtk_window_set_title(GTK_WINDOW(window), title);
        return;
    }
    const char* uri = webkit_web_view_get_uri(view);
    g_autofree char* name = uri != nullptr ? g_path_get_basename(uri) : nullptr;
    gtk_window_set_title(GTK_WINDOW(window), name != nullptr ? name : kApplicationTitle);
}

// Esc and Ctrl+W close the texts, as they close a dialog.
gboolean onTextKey(GtkWidget* window, GdkEventKey* event, gpointer) {
    // Masks out Caps Lock and Num Lock, which would otherwise make the exact comparisons fail.
    // Lowering the key does the same for the letter: with Caps Lock on, Ctrl+W arrives as "W" and
    // still matches, while Ctrl+Shift+W does not.
    const GdkModifierType modifiers = static_cast<GdkModifierType>(
        event->state & gtk_accelerator_get_default_mod_mask());
    const guint key = gdk_keyval_to_lower(event->keyval);
    if ((key == GDK_KEY_Escape && modifiers == 0) || (key == GDK_KEY_w && modifiers == GDK_CONTROL_MASK)) {
        gtk_widget_destroy(window);
        return TRUE;
    }
    return FALSE;
}

}  // namespace

GtkWindow* createTextWindow(WebKitWebContext* context, GList* icons, OpenExternal openExternal) {
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_role(GTK_WINDOW(window), "texts");
    gtk_window_set_title(GTK_WINDOW(window), kApplicationTitle);
    gtk_window_set_default_size(GTK_WINDOW(window), kTextWidth, kTextHeight);
    gtk_window_set_icon_list(GTK_WINDOW(window), icons);
    // The window owns the opener from here on and frees it through freeOpener, so it lasts as long
    // as the handlers that use it.
    g_object_set_data_full(G_OBJECT(window), kOpenerKey,
                           std::make_unique<OpenExternal>(std::move(openExternal)).release(), freeOpener);

    // Its own settings and content manager: no scripts run, and the bridge is not there.
    g_autoptr(WebKitSettings) settings = webkit_settings_new();
    webkit_settings_set_enable_javascript(settings, FALSE);
    GtkWidget* view =
        GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "settings", settings, nullptr));
    g_signal_connect(view, "decide-policy", G_CALLBACK(onTextPolicy), window);
    g_signal_connect(view, "notify::title", G_CALLBACK(onTextTitle), window);
    g_signal_connect(view, "notify::uri", G_CALLBACK(onTextTitle), window);
    g_signal_connect(window, "key-press-event", G_CALLBACK(onTextKey), nullptr);
    gtk_container_add(GTK_CONTAINER(window), view);
    gtk_widget_show_all(window);
    return GTK_WINDOW(window);
}

void showTextIn(GtkWindow* window, const char* uri) {
    // The web view is the window's single child, which is why the cast holds for windows built
    // above.
    webkit_web_view_load_uri(WEBKIT_WEB_VIEW(gtk_bin_get_child(GTK_BIN(window))), uri);
    gtk_window_present(window);
}

}  // namespace vex::host
