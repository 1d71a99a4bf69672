#include "main_window.hpp"

#include <array>
#include <memory>

#include "app_config.hpp"
#include "command_bridge.hpp"
#include "links.hpp"
#include "page_dialogs.hpp"

namespace vex::host {

namespace {

constexpr const char* kStateKey = "vex-main-window";
constexpr int kTextWidth = 820;
constexpr int kTextHeight = 720;

struct MainWindow {
    GtkWindow* window = nullptr;
    WebKitWebView* view = nullptr;
    std::unique_ptr<WebKitWebContext, decltype(&g_object_unref)> context{nullptr, g_object_unref};
    GList* icons = nullptr;  // owned copy of the list; the pixbufs are referenced
    WindowServices services;
    GtkWindow* texts = nullptr;  // weak: cleared when the text window goes
    bool closeApproved = false;
    enum class Closing { No, AskingPage, AskingUser } closing = Closing::No;
    std::unique_ptr<GCancellable, decltype(&g_object_unref)> cancellable{g_cancellable_new(), g_object_unref};

    ~MainWindow() {
        g_cancellable_cancel(cancellable.get());
        if (texts != nullptr) {
            GtkWindow* window = texts;
            g_object_remove_weak_pointer(G_OBJECT(window), reinterpret_cast<gpointer*>(&texts));
            gtk_widget_destroy(GTK_WIDGET(window));
        }
        g_list_free_full(icons, g_object_unref);
    }
};

MainWindow* stateOf(GtkWindow* window) { return static_cast<MainWindow*>(g_object_get_data(G_OBJECT(window), kStateKey)); }

gpointer refObject(gconstpointer object, gpointer) { return g_object_ref(const_cast<gpointer>(object)); }

void freeState(gpointer state) { std::unique_ptr<MainWindow>(static_cast<MainWindow*>(state)); }

const char* requestUri(WebKitPolicyDecision* decision) {
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    return webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
}

// Nothing the page links to is downloaded: a response the view cannot show is dropped.
bool refuseUnshowable(WebKitPolicyDecision* decision) {
    if (webkit_response_policy_decision_is_mime_type_supported(WEBKIT_RESPONSE_POLICY_DECISION(decision))) return false;
    webkit_policy_decision_ignore(decision);
    return true;
}

void showText(MainWindow* main, const char* uri);

gboolean onTextPolicy(WebKitWebView* view, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer data) {
    auto* main = static_cast<MainWindow*>(data);
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return refuseUnshowable(decision);
    const char* uri = requestUri(decision);
    switch (classifyLink(uri)) {
        case LinkTarget::PackagedText:
            if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
                webkit_policy_decision_use(decision);
                return TRUE;
            }
            webkit_web_view_load_uri(view, uri);
            break;
        case LinkTarget::External:
            main->services.openExternal(main->texts, uri);
            break;
        case LinkTarget::Document:
        case LinkTarget::Refused:
            break;
    }
    webkit_policy_decision_ignore(decision);
    return TRUE;
}

void onTextTitle(WebKitWebView* view, GParamSpec*, gpointer window) {
    const char* title = webkit_web_view_get_title(view);
    g_autofree char* text = title != nullptr && *title != '\0' ? g_strdup_printf("%s — %s", title, kApplicationTitle)
                                                               : g_strdup(kApplicationTitle);
    gtk_window_set_title(GTK_WINDOW(window), text);
}

// The licence and notices texts: a plain window of their own, with no scripts and no bridge.
void showText(MainWindow* main, const char* uri) {
    if (main->texts == nullptr) {
        GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
        gtk_window_set_role(GTK_WINDOW(window), "texts");
        gtk_window_set_title(GTK_WINDOW(window), kApplicationTitle);
        gtk_window_set_default_size(GTK_WINDOW(window), kTextWidth, kTextHeight);
        gtk_window_set_icon_list(GTK_WINDOW(window), main->icons);
        g_autoptr(WebKitSettings) settings = webkit_settings_new();
        webkit_settings_set_enable_javascript(settings, FALSE);
        GtkWidget* view = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", main->context.get(),
                                                  "settings", settings, nullptr));
        g_signal_connect(view, "decide-policy", G_CALLBACK(onTextPolicy), main);
        g_signal_connect(view, "notify::title", G_CALLBACK(onTextTitle), window);
        gtk_container_add(GTK_CONTAINER(window), view);
        main->texts = GTK_WINDOW(window);
        g_object_add_weak_pointer(G_OBJECT(window), reinterpret_cast<gpointer*>(&main->texts));
        gtk_widget_show_all(window);
    }
    webkit_web_view_load_uri(WEBKIT_WEB_VIEW(gtk_bin_get_child(GTK_BIN(main->texts))), uri);
    gtk_window_present(main->texts);
}

gboolean onMainPolicy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer data) {
    auto* main = static_cast<MainWindow*>(data);
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return refuseUnshowable(decision);
    const char* uri = requestUri(decision);
    switch (classifyLink(uri)) {
        case LinkTarget::Document:
            if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
                webkit_policy_decision_use(decision);
                return TRUE;
            }
            break;
        case LinkTarget::PackagedText:
            showText(main, uri);
            break;
        case LinkTarget::External:
            main->services.openExternal(main->window, uri);
            break;
        case LinkTarget::Refused:
            break;
    }
    webkit_policy_decision_ignore(decision);
    return TRUE;
}

// Asks the page's own leave-page handler whether it holds unsaved work, without unloading it.
constexpr const char* kHasUnsavedWork = R"((() => {
    const leaving = new Event('beforeunload', { cancelable: true });
    window.dispatchEvent(leaving);
    return leaving.defaultPrevented;
})())";

void closeNow(MainWindow* main) {
    main->closeApproved = true;
    gtk_widget_destroy(GTK_WIDGET(main->window));
}

void onLeaveAnswer(GtkDialog* dialog, int response, gpointer data) {
    auto* main = static_cast<MainWindow*>(data);
    gtk_widget_destroy(GTK_WIDGET(dialog));
    main->closing = MainWindow::Closing::No;
    if (response == GTK_RESPONSE_OK) closeNow(main);
}

void ask(MainWindow* main, const char* title, const char* detail, const char* stay) {
    main->closing = MainWindow::Closing::AskingUser;
    GtkWidget* question = newLeaveQuestion(main->window, title, detail, stay, kCloseButton);
    g_signal_connect(question, "response", G_CALLBACK(onLeaveAnswer), main);
    gtk_widget_show(question);
}

void onUnsavedWorkAnswer(GObject* view, GAsyncResult* result, gpointer data) {
    g_autoptr(GError) error = nullptr;
    g_autoptr(JSCValue) unsaved = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, &error);
    if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED)) return;  // the window is gone
    auto* main = static_cast<MainWindow*>(data);
    if (main->closing != MainWindow::Closing::AskingPage) return;  // the user was asked meanwhile
    // A page that cannot tell is treated as holding work.
    if (unsaved != nullptr && jsc_value_is_boolean(unsaved) && !jsc_value_to_boolean(unsaved)) {
        closeNow(main);
    } else {
        ask(main, kLeaveTitle, kLeaveDetail, kStayButton);
    }
}

// The close button never loses unsaved work: the page's leave-page handler says whether there is
// any, and the host asks before closing over it. (The view's own try-close gives up waiting for
// the page after a fixed fraction of a second and closes regardless, which a busy machine can
// exceed.) A page that does not answer cannot be asked: the host asks the user instead.
gboolean onDeleteEvent(GtkWidget*, GdkEvent*, gpointer data) {
    auto* main = static_cast<MainWindow*>(data);
    if (main->closeApproved) return FALSE;
    const bool responsive = webkit_web_view_get_is_web_process_responsive(main->view);
    if (main->closing == MainWindow::Closing::AskingUser) return TRUE;
    if (main->closing == MainWindow::Closing::AskingPage && responsive) return TRUE;
    if (responsive) {
        main->closing = MainWindow::Closing::AskingPage;
        webkit_web_view_evaluate_javascript(main->view, kHasUnsavedWork, -1, nullptr, nullptr, main->cancellable.get(),
                                            onUnsavedWorkAnswer, main);
    } else {
        ask(main, kUnresponsiveTitle, kUnresponsiveDetail, kWaitButton);
    }
    return TRUE;
}

// The page itself asked to close (window.close()).
void onPageClose(WebKitWebView*, gpointer data) { closeNow(static_cast<MainWindow*>(data)); }

// A page whose process died starts afresh rather than leaving a blank window.
void onProcessTerminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason, gpointer) {
    if (reason != WEBKIT_WEB_PROCESS_TERMINATED_BY_API) webkit_web_view_reload(view);
}

// The view's menu keeps editing and input methods; the browser's navigation, link, media and
// inspector items would lead out of the workbench.
gboolean onContextMenu(WebKitWebView*, WebKitContextMenu* menu, GdkEvent*, WebKitHitTestResult*, gpointer) {
    static constexpr std::array kDropped{
        WEBKIT_CONTEXT_MENU_ACTION_GO_BACK,
        WEBKIT_CONTEXT_MENU_ACTION_GO_FORWARD,
        WEBKIT_CONTEXT_MENU_ACTION_STOP,
        WEBKIT_CONTEXT_MENU_ACTION_RELOAD,
        WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK,
        WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK_IN_NEW_WINDOW,
        WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_LINK_TO_DISK,
        WEBKIT_CONTEXT_MENU_ACTION_OPEN_IMAGE_IN_NEW_WINDOW,
        WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_IMAGE_TO_DISK,
        WEBKIT_CONTEXT_MENU_ACTION_COPY_IMAGE_URL_TO_CLIPBOARD,
        WEBKIT_CONTEXT_MENU_ACTION_OPEN_FRAME_IN_NEW_WINDOW,
        WEBKIT_CONTEXT_MENU_ACTION_OPEN_VIDEO_IN_NEW_WINDOW,
        WEBKIT_CONTEXT_MENU_ACTION_OPEN_AUDIO_IN_NEW_WINDOW,
        WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_VIDEO_TO_DISK,
        WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_AUDIO_TO_DISK,
        WEBKIT_CONTEXT_MENU_ACTION_INSPECT_ELEMENT,
    };
    GList* items = g_list_copy(webkit_context_menu_get_items(menu));
    for (GList* item = items; item != nullptr; item = item->next) {
        auto* entry = static_cast<WebKitContextMenuItem*>(item->data);
        const WebKitContextMenuAction action = webkit_context_menu_item_get_stock_action(entry);
        for (const WebKitContextMenuAction dropped : kDropped) {
            if (action == dropped) webkit_context_menu_remove(menu, entry);
        }
    }
    g_list_free(items);
    // Separators left at either end or side by side.
    bool previousSeparator = true;
    items = g_list_copy(webkit_context_menu_get_items(menu));
    for (GList* item = items; item != nullptr; item = item->next) {
        auto* entry = static_cast<WebKitContextMenuItem*>(item->data);
        const bool separator = webkit_context_menu_item_is_separator(entry);
        if (separator && (previousSeparator || item->next == nullptr)) {
            webkit_context_menu_remove(menu, entry);
        } else {
            previousSeparator = separator;
        }
    }
    g_list_free(items);
    return webkit_context_menu_get_n_items(menu) == 0;  // nothing left: no menu at all
}

}  // namespace

void openWithSystem(GtkWindow* parent, const std::string& uri) {
    g_autoptr(GError) error = nullptr;
    if (!gtk_show_uri_on_window(parent, uri.c_str(), GDK_CURRENT_TIME, &error)) {
        g_warning("cannot open %s: %s", uri.c_str(), error->message);
    }
}

GtkWindow* createMainWindow(WebKitWebContext* context, GList* icons, WindowServices services) {
    auto main = std::make_unique<MainWindow>();
    main->context.reset(WEBKIT_WEB_CONTEXT(g_object_ref(context)));
    main->icons = g_list_copy_deep(icons, refObject, nullptr);
    main->services = std::move(services);

    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    if (window == nullptr) return nullptr;
    gtk_widget_set_name(window, kMainWindowLabel);
    gtk_window_set_role(GTK_WINDOW(window), kMainWindowLabel);
    gtk_window_set_title(GTK_WINDOW(window), kApplicationTitle);
    gtk_window_set_default_size(GTK_WINDOW(window), kInitialWidth, kInitialHeight);
    gtk_window_set_icon_list(GTK_WINDOW(window), icons);

    g_autoptr(WebKitUserContentManager) content = webkit_user_content_manager_new();
    g_autoptr(WebKitSettings) settings = webkit_settings_new();
    webkit_settings_set_default_charset(settings, "utf-8");
    webkit_settings_set_enable_developer_extras(settings, FALSE);
    webkit_settings_set_enable_back_forward_navigation_gestures(settings, FALSE);
    auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager",
                                              content, "settings", settings, nullptr));
    if (view == nullptr) {
        gtk_widget_destroy(window);
        return nullptr;
    }
    // The minimum applies to the page's area, whatever the window's decorations take.
    gtk_widget_set_size_request(GTK_WIDGET(view), kMinimumWidth, kMinimumHeight);
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));

    main->window = GTK_WINDOW(window);
    main->view = view;
    MainWindow* state = main.get();
    g_object_set_data_full(G_OBJECT(window), kStateKey, main.release(), freeState);

    installCommandBridge(content, view);
    handlePageDialogs(view);
    g_signal_connect(view, "decide-policy", G_CALLBACK(onMainPolicy), state);
    g_signal_connect(view, "close", G_CALLBACK(onPageClose), state);
    g_signal_connect(view, "web-process-terminated", G_CALLBACK(onProcessTerminated), nullptr);
    g_signal_connect(view, "context-menu", G_CALLBACK(onContextMenu), nullptr);
    g_signal_connect(window, "delete-event", G_CALLBACK(onDeleteEvent), state);

    webkit_web_view_load_uri(view, kDocumentUri);
    gtk_widget_show_all(window);
    gtk_widget_grab_focus(GTK_WIDGET(view));
    return GTK_WINDOW(window);
}

WebKitWebView* mainWebView(GtkWindow* window) {
    MainWindow* state = stateOf(window);
    return state != nullptr ? state->view : nullptr;
}

GtkWindow* textWindow(GtkWindow* window) {
    MainWindow* state = stateOf(window);
    return state != nullptr ? state->texts : nullptr;
}

}  // namespace vex::host
