#include "main_window.hpp"

#include <memory>
#include <optional>
#include <string>

#include "app_config.hpp"
#include "command_bridge.hpp"
#include "links.hpp"
#include "open_command.hpp"
#include "page_dialogs.hpp"
#include "page_menu.hpp"
#include "text_window.hpp"

namespace vex::host {

namespace {

constexpr const char* kStateKey = "vex-main-window";
// How long the page has to answer the close question before the host asks the user itself.
constexpr guint kPageAnswerMillis = 2000;
// How long a closing window waits for the page to drop its drafts.
constexpr guint kLeaveMillis = 1000;

struct MainWindow {
    GtkWindow* window = nullptr;
    WebKitWebView* view = nullptr;
    std::unique_ptr<WebKitWebContext, decltype(&g_object_unref)> context{nullptr, g_object_unref};
    GList* icons = nullptr;  // owned copy of the list; the pixbufs are referenced
    WindowServices services;
    GtkWindow* texts = nullptr;  // weak: cleared when the text window goes
    bool closeApproved = false;
    enum class Closing { No, AskingPage, AskingUser } closing = Closing::No;
    guint pageSilence = 0;  // the timer of the close question the page has not answered yet
    bool pageLoaded = false;
    std::optional<std::string> pendingFile;  // given before the page could take it
    std::unique_ptr<GCancellable, decltype(&g_object_unref)> cancellable{g_cancellable_new(), g_object_unref};

    ~MainWindow() {
        g_cancellable_cancel(cancellable.get());
        if (pageSilence != 0) g_source_remove(pageSilence);
        if (texts != nullptr) {
            GtkWindow* window = texts;
            g_object_remove_weak_pointer(G_OBJECT(window), reinterpret_cast<gpointer*>(&texts));
            gtk_widget_destroy(GTK_WIDGET(window));
        }
        g_list_free_full(icons, g_object_unref);
    }
};

MainWindow* stateOf(GtkWindow* window) {
    return static_cast<MainWindow*>(g_object_get_data(G_OBJECT(window), kStateKey));
}

gpointer refObject(gconstpointer object, gpointer) {
    return g_object_ref(const_cast<gpointer>(object));
}

void freeState(gpointer state) {
    std::unique_ptr<MainWindow>(static_cast<MainWindow*>(state));
}

// The licence and notices texts go to one plain window, made when first needed.
void showText(MainWindow* main, const char* uri) {
    if (main->texts == nullptr) {
        main->texts = createTextWindow(main->context.get(), main->icons, main->services.openExternal);
        gtk_window_set_transient_for(main->texts, main->window);
        gtk_window_set_destroy_with_parent(main->texts, TRUE);
        g_object_add_weak_pointer(G_OBJECT(main->texts), reinterpret_cast<gpointer*>(&main->texts));
    }
    showTextIn(main->texts, uri);
}

gboolean onMainPolicy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer data) {
    auto* main = static_cast<MainWindow*>(data);
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return refuseUnshowable(decision);
    const char* uri = navigationUri(decision);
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
            // Only the pupil opens the system's browser or mail program, never a script alone.
            if (fromUserGesture(decision)) main->services.openExternal(main->window, uri);
            break;
        case LinkTarget::Refused:
            break;
    }
    webkit_policy_decision_ignore(decision);
    return TRUE;
}

// Asks the page's own leave-page handler whether it holds unsaved work, without unloading it,
// and takes the page's background for the next start.
constexpr const char* kHasUnsavedWork = R"((() => {
    const leaving = new Event('beforeunload', { cancelable: true });
    window.dispatchEvent(leaving);
    return [leaving.defaultPrevented, getComputedStyle(document.body).backgroundColor];
})())";

// The light theme's page colour: what a first start shows before the page paints.
constexpr const char* kFirstBackground = "#f3f6f8";

std::string backgroundFile() {
    g_autofree char* path = g_build_filename(g_get_user_data_dir(), kProgramName, "background", nullptr);
    return path;
}

// The view shows the page's own colour until the page paints, so that a start in the dark theme
// has no light frame.
void paintLastBackground(WebKitWebView* view) {
    g_autofree char* stored = nullptr;
    g_file_get_contents(backgroundFile().c_str(), &stored, nullptr, nullptr);
    GdkRGBA colour;
    if (stored == nullptr || !gdk_rgba_parse(&colour, g_strstrip(stored)) || colour.alpha < 1.0) {
        gdk_rgba_parse(&colour, kFirstBackground);
    }
    webkit_web_view_set_background_color(view, &colour);
}

void keepBackground(JSCValue* colour) {
    if (colour == nullptr || !jsc_value_is_string(colour)) return;
    g_autofree char* text = jsc_value_to_string(colour);
    GdkRGBA parsed;
    if (!gdk_rgba_parse(&parsed, text)) return;
    g_autofree char* folder = g_path_get_dirname(backgroundFile().c_str());
    g_mkdir_with_parents(folder, 0700);
    g_file_set_contents(backgroundFile().c_str(), text, -1, nullptr);
}

void stopPageSilence(MainWindow* main) {
    if (main->pageSilence != 0) g_source_remove(main->pageSilence);
    main->pageSilence = 0;
}

gboolean onLeaveSilent(gpointer data) {
    auto* main = static_cast<MainWindow*>(data);
    main->pageSilence = 0;
    gtk_widget_destroy(GTK_WIDGET(main->window));
    return G_SOURCE_REMOVE;
}

void onLeaveTold(GObject* view, GAsyncResult* result, gpointer data) {
    g_autoptr(GError) error = nullptr;
    g_autoptr(JSCValue) told = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, &error);
    if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED)) return;  // the window is gone
    auto* main = static_cast<MainWindow*>(data);
    stopPageSilence(main);
    gtk_widget_destroy(GTK_WIDGET(main->window));
}

// The close is approved: a page that still answers is told first, so that it drops its drafts
// (destroying the view ends the page without an unload); one silent for a second, or known not to
// respond, keeps them for the next start. The window closes either way.
void closeNow(MainWindow* main) {
    main->closeApproved = true;
    stopPageSilence(main);
    if (!webkit_web_view_get_is_web_process_responsive(main->view)) {
        gtk_widget_destroy(GTK_WIDGET(main->window));
        return;
    }
    webkit_web_view_evaluate_javascript(main->view, "window.dispatchEvent(new Event('vex:leave')); true", -1, nullptr,
                                        nullptr, main->cancellable.get(), onLeaveTold, main);
    main->pageSilence = g_timeout_add(kLeaveMillis, onLeaveSilent, main);
}


void onLeaveAnswer(GtkDialog* dialog, int response, gpointer data) {
    auto* main = static_cast<MainWindow*>(data);
    gtk_widget_destroy(GTK_WIDGET(dialog));
    main->closing = MainWindow::Closing::No;
    if (response == GTK_RESPONSE_OK) closeNow(main);
}

void ask(MainWindow* main, const char* title, const char* detail, const char* stay) {
    stopPageSilence(main);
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
    stopPageSilence(main);
    g_autoptr(JSCValue) answer =
        unsaved != nullptr && jsc_value_is_array(unsaved) ? jsc_value_object_get_property_at_index(unsaved, 0) : nullptr;
    g_autoptr(JSCValue) background =
        unsaved != nullptr && jsc_value_is_array(unsaved) ? jsc_value_object_get_property_at_index(unsaved, 1) : nullptr;
    keepBackground(background);
    // A page that cannot tell is treated as holding work.
    if (answer != nullptr && jsc_value_is_boolean(answer) && !jsc_value_to_boolean(answer)) {
        closeNow(main);
    } else {
        ask(main, kLeaveTitle, kLeaveDetail, kStayButton);
    }
}

// A page that is stopped or busy in a long loop never answers: the window must close all the same.
gboolean onPageSilent(gpointer data) {
    auto* main = static_cast<MainWindow*>(data);
    main->pageSilence = 0;
    if (main->closing == MainWindow::Closing::AskingPage) ask(main, kUnresponsiveTitle, kUnresponsiveDetail, kStayButton);
    return G_SOURCE_REMOVE;
}

// The close button never loses unsaved work: the page's leave-page handler says whether there is
// any, and the host asks before closing over it. (The view's own try-close gives up waiting for
// the page after a fixed fraction of a second and closes regardless, which a busy machine can
// exceed.) A page that does not answer within 2 s, or is known not to respond, cannot be asked:
// the host asks the user instead.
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
        main->pageSilence = g_timeout_add(kPageAnswerMillis, onPageSilent, main);
    } else {
        ask(main, kUnresponsiveTitle, kUnresponsiveDetail, kStayButton);
    }
    return TRUE;
}

// The window's title is the page's: the file's name, marked while it has unsaved changes.
void onPageTitle(WebKitWebView* view, GParamSpec*, gpointer window) {
    const char* title = webkit_web_view_get_title(view);
    gtk_window_set_title(GTK_WINDOW(window), title != nullptr && *title != '\0' ? title : kApplicationTitle);
}

// The page itself asked to close (window.close()).
void onPageClose(WebKitWebView*, gpointer data) {
    closeNow(static_cast<MainWindow*>(data));
}

// The page opens a file given to the window through its own open path (window.vexOpenFile).
constexpr const char* kOpenInPage = R"(
    if (typeof window.vexOpenFile !== 'function') return false;
    await window.vexOpenFile({ name, size, file, data: typeof data === 'string' ? data : undefined });
    return true;
)";

void onFileDelivered(GObject* view, GAsyncResult* result, gpointer) {
    g_autoptr(GError) error = nullptr;
    g_autoptr(JSCValue) done = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, &error);
    if (done == nullptr && !g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED)) {
        g_warning("the page could not open the file: %s", error->message);
    }
}

void deliverFile(MainWindow* main, const std::string& path) {
    const SourceFile file = readSourceFile(main->window, path);
    GVariantDict arguments;
    g_variant_dict_init(&arguments, nullptr);
    g_variant_dict_insert(&arguments, "name", "s", file.name.c_str());
    g_variant_dict_insert(&arguments, "size", "d", static_cast<double>(file.size));
    g_variant_dict_insert(&arguments, "file", "i", file.number);
    if (file.data) g_variant_dict_insert(&arguments, "data", "s", file.data->c_str());
    webkit_web_view_call_async_javascript_function(main->view, kOpenInPage, -1, g_variant_dict_end(&arguments),
                                                   nullptr, nullptr, main->cancellable.get(), onFileDelivered, nullptr);
}

void onLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
    auto* main = static_cast<MainWindow*>(data);
    main->pageLoaded = event == WEBKIT_LOAD_FINISHED;
    if (main->pageLoaded && main->pendingFile) {
        const std::string path = std::move(*main->pendingFile);
        main->pendingFile.reset();
        deliverFile(main, path);
    }
}

// A page whose process died starts afresh rather than leaving a blank window.
void onProcessTerminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason, gpointer) {
    if (reason != WEBKIT_WEB_PROCESS_TERMINATED_BY_API) webkit_web_view_reload(view);
}

}  // namespace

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
    // Composited on demand, the page process spent 6–7% of a core idling with the caret blinking
    // under software rendering, and scrolling a full console was 3–8 times slower; drawn without
    // compositing, 1–2% (vex_host_driver --idle-cpu). A console filled at full speed takes longer
    // to show without compositing (about 6 s instead of 3.5 s for 20000 lines), a rare case.
    webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager",
                                              content, "settings", settings, nullptr));
    if (view == nullptr) {
        gtk_widget_destroy(window);
        return nullptr;
    }
    // The minimum applies to the page's area, whatever the window's decorations take.
    gtk_widget_set_size_request(GTK_WIDGET(view), kMinimumWidth, kMinimumHeight);
    paintLastBackground(view);
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));

    main->window = GTK_WINDOW(window);
    main->view = view;
    MainWindow* state = main.get();
    g_object_set_data_full(G_OBJECT(window), kStateKey, main.release(), freeState);

    installCommandBridge(content, view);
    handlePageDialogs(view);
    g_signal_connect(view, "decide-policy", G_CALLBACK(onMainPolicy), state);
    g_signal_connect(view, "close", G_CALLBACK(onPageClose), state);
    g_signal_connect(view, "notify::title", G_CALLBACK(onPageTitle), window);
    g_signal_connect(view, "web-process-terminated", G_CALLBACK(onProcessTerminated), nullptr);
    g_signal_connect(view, "load-changed", G_CALLBACK(onLoadChanged), state);
    trimPageMenu(view);
    g_signal_connect(window, "delete-event", G_CALLBACK(onDeleteEvent), state);

    webkit_web_view_load_uri(view, kDocumentUri);
    gtk_widget_show_all(window);
    gtk_widget_grab_focus(GTK_WIDGET(view));
    return GTK_WINDOW(window);
}

void openInWindow(GtkWindow* window, const std::string& path) {
    MainWindow* main = stateOf(window);
    if (main == nullptr) return;
    if (main->pageLoaded) {
        deliverFile(main, path);
    } else {
        main->pendingFile = path;
    }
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
