// Drives the real desktop window under a virtual display: the host's own window, web context,
// bundle and bridge, with the page that `make build` assembled. Prints one line per check and
// "N passed, N failed"; exits non-zero when a check fails.
//
//   vex_host_driver [--screenshot FILE]   the workbench checks, then closes the window
//   vex_host_driver --after-restart       what the first run stored in local storage is still there
//
// The page's stored settings go to $XDG_DATA_HOME, which the caller points at a fresh folder.

#include <glib/gstdio.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "app_config.hpp"
#include "command_bridge.hpp"
#include "main_window.hpp"
#include "page_dialogs.hpp"
#include "save_command.hpp"
#include "save_file.hpp"
#include "startup.hpp"
#include "web_context.hpp"

using namespace vex::host;

namespace {

// Guard against a hang only: every wait normally ends within a fraction of it.
constexpr int kWaitSeconds = 10;
constexpr const char* kStoredKey = "vex.test.restart";
constexpr const char* kStoredValue = "αποθηκεύτηκε";

int passed = 0;
int failed = 0;

void check(bool ok, const std::string& what, const std::string& detail = "") {
    (ok ? passed : failed)++;
    std::printf("%s - %s%s%s\n", ok ? "ok" : "not ok", what.c_str(), ok || detail.empty() ? "" : ": ",
                ok ? "" : detail.c_str());
    std::fflush(stdout);
}

void expectEqual(const std::string& actual, const std::string& expected, const std::string& what) {
    check(actual == expected, what, "got " + actual + ", expected " + expected);
}

// Runs the main loop until `done` holds; false when the guard ran out first.
bool waitUntil(const std::function<bool()>& done) {
    const gint64 deadline = g_get_monotonic_time() + kWaitSeconds * G_USEC_PER_SEC;
    while (!done()) {
        if (g_get_monotonic_time() > deadline) return false;
        g_main_context_iteration(nullptr, FALSE);
        if (!done()) g_usleep(2000);
    }
    return true;
}

struct Evaluation {
    bool finished = false;
    std::string result;
};

void onEvaluated(GObject* view, GAsyncResult* result, gpointer data) {
    auto* evaluation = static_cast<Evaluation*>(data);
    g_autoptr(GError) error = nullptr;
    g_autoptr(JSCValue) value =
        webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, &error);
    if (value == nullptr) {
        evaluation->result = std::string("!") + error->message;
    } else {
        g_autofree char* json = jsc_value_is_undefined(value) ? nullptr : jsc_value_to_json(value, 0);
        evaluation->result = json != nullptr ? json : "undefined";
    }
    evaluation->finished = true;
}

// The JSON of what the body of an async function returns in the page, or "!" and the error.
std::string evaluate(WebKitWebView* view, const std::string& body) {
    Evaluation evaluation;
    webkit_web_view_call_async_javascript_function(view, body.c_str(), -1, nullptr, nullptr, nullptr, nullptr,
                                                   onEvaluated, &evaluation);
    if (!waitUntil([&] { return evaluation.finished; })) return "!no answer";
    return evaluation.result;
}

std::string quoted(const std::string& text) {
    g_autoptr(JSCContext) context = jsc_context_new();
    g_autoptr(JSCValue) value = jsc_value_new_string(context, text.c_str());
    g_autofree char* json = jsc_value_to_json(value, 0);
    return json;
}

bool pageIdle(WebKitWebView* view) {
    return !webkit_web_view_is_loading(view);
}

std::vector<GtkWindow*> toplevels() {
    std::vector<GtkWindow*> windows;
    GList* list = gtk_window_list_toplevels();
    for (GList* item = list; item != nullptr; item = item->next) {
        if (gtk_widget_get_visible(GTK_WIDGET(item->data))) windows.push_back(GTK_WINDOW(item->data));
    }
    g_list_free(list);
    return windows;
}

GtkFileChooser* openChooser() {
    for (GtkWindow* window : toplevels()) {
        if (GTK_IS_FILE_CHOOSER_DIALOG(window)) return GTK_FILE_CHOOSER(window);
    }
    return nullptr;
}

// A message dialog whose primary text is `text`, or, with an empty text, any message dialog.
GtkDialog* messageDialog(const std::string& text) {
    for (GtkWindow* window : toplevels()) {
        if (!GTK_IS_MESSAGE_DIALOG(window)) continue;
        g_autofree char* primary = nullptr;
        g_object_get(window, "text", &primary, nullptr);
        if (text.empty() || (primary != nullptr && text == primary)) return GTK_DIALOG(window);
    }
    return nullptr;
}

std::string readFile(const std::string& path) {
    g_autofree char* contents = nullptr;
    gsize size = 0;
    if (!g_file_get_contents(path.c_str(), &contents, &size, nullptr)) return "(missing)";
    return std::string(contents, size);
}

// Answers the chooser's overwrite question, if GTK asks it, from inside the dialog's own loop.
struct OverwriteAnswer {
    int response;
    bool asked = false;
};

gboolean answerOverwrite(gpointer data) {
    auto* answer = static_cast<OverwriteAnswer*>(data);
    if (GtkDialog* question = messageDialog("")) {
        answer->asked = true;
        gtk_dialog_response(question, answer->response);
        return G_SOURCE_REMOVE;
    }
    return G_SOURCE_CONTINUE;
}

// Accepts the open chooser with `name` in `folder`; `overwrite` answers a replace question.
// The accept goes through the dialog's own response handling, which asks before replacing.
bool acceptChooser(const std::string& folder, const std::string& name, OverwriteAnswer& overwrite) {
    GtkFileChooser* chooser = openChooser();
    if (chooser == nullptr) return false;
    // The chooser changes folder asynchronously; it checks for an existing file in the folder it
    // shows when the answer comes.
    gtk_file_chooser_set_current_folder(chooser, folder.c_str());
    waitUntil([&] {
        g_autofree char* current = gtk_file_chooser_get_current_folder(chooser);
        return current != nullptr && folder == current;
    });
    gtk_file_chooser_set_current_name(chooser, name.c_str());
    const guint watcher = g_timeout_add(20, answerOverwrite, &overwrite);
    gtk_dialog_response(GTK_DIALOG(chooser), GTK_RESPONSE_ACCEPT);
    waitUntil([&] { return overwrite.asked || openChooser() == nullptr; });
    if (!overwrite.asked) g_source_remove(watcher);
    return true;
}

class Workbench {
public:
    explicit Workbench(WebKitWebContext* context, GList* icons) {
        window_ = createMainWindow(
            context, icons, WindowServices{[this](GtkWindow*, const std::string& uri) { external_.push_back(uri); }});
        g_object_add_weak_pointer(G_OBJECT(window_), reinterpret_cast<gpointer*>(&window_));
        view_ = mainWebView(window_);
        webkit_settings_set_enable_write_console_messages_to_stdout(webkit_web_view_get_settings(view_), TRUE);
    }

    GtkWindow* window() const { return window_; }
    WebKitWebView* view() const { return view_; }
    const std::vector<std::string>& external() const { return external_; }
    std::string eval(const std::string& body) const { return evaluate(view_, body); }

private:
    GtkWindow* window_ = nullptr;
    WebKitWebView* view_ = nullptr;
    std::vector<std::string> external_;
};

// Where --screenshot pictures go: FILE, and FILE's name with "-save" and "-leave" for the save
// dialog and the close question.
std::string screenshotFile;

void saveScreenshot(const std::string& file) {
    GdkWindow* root = gdk_get_default_root_window();
    g_autoptr(GdkPixbuf) shot =
        gdk_pixbuf_get_from_window(root, 0, 0, gdk_window_get_width(root), gdk_window_get_height(root));
    g_autoptr(GError) error = nullptr;
    if (shot == nullptr || !gdk_pixbuf_save(shot, file.c_str(), "png", &error, nullptr)) {
        std::fprintf(stderr, "cannot save the screenshot %s\n", file.c_str());
    }
}

// The screen as the user sees it, once the page has painted its latest frames.
void snapshot(const Workbench& bench, const std::string& suffix) {
    if (screenshotFile.empty()) return;
    bench.eval("await new Promise((painted) => requestAnimationFrame(() => requestAnimationFrame(painted)));");
    const gint64 settled = g_get_monotonic_time() + G_USEC_PER_SEC / 2;
    while (g_get_monotonic_time() < settled) g_main_context_iteration(nullptr, FALSE);
    std::string file = screenshotFile;
    const std::size_t dot = file.rfind('.');
    file.insert(dot == std::string::npos ? file.size() : dot, suffix);
    saveScreenshot(file);
}

void checkWindow(Workbench& bench) {
    GtkWindow* window = bench.window();
    waitUntil([&] { return gtk_widget_get_mapped(GTK_WIDGET(window)); });
    int width = 0;
    int height = 0;
    gtk_window_get_size(window, &width, &height);
    expectEqual(std::to_string(width) + "x" + std::to_string(height), "1360x900", "the window opens at 1360 × 900");
    expectEqual(gtk_window_get_title(window), kApplicationTitle, "the window carries the application title");
    expectEqual(gtk_widget_get_name(GTK_WIDGET(window)), kMainWindowLabel, "the window is labelled main");
    GList* icons = gtk_window_get_icon_list(window);
    check(g_list_length(icons) == 4, "the window has its four icons");
    g_list_free(icons);
    expectEqual(bench.eval("return [innerWidth, innerHeight];"), "[1360,900]", "the page gets the whole window");

    gtk_window_resize(window, 400, 300);
    waitUntil([&] {
        int w = 0, h = 0;
        gtk_window_get_size(window, &w, &h);
        return w != 1360 || h != 900;
    });
    GtkAllocation allocation;
    gtk_widget_get_allocation(GTK_WIDGET(bench.view()), &allocation);
    check(allocation.width >= kMinimumWidth && allocation.height >= kMinimumHeight,
          "the window does not shrink below 850 × 600",
          std::to_string(allocation.width) + "x" + std::to_string(allocation.height));
    gtk_window_resize(window, kInitialWidth, kInitialHeight);
    waitUntil([&] {
        int w = 0, h = 0;
        gtk_window_get_size(window, &w, &h);
        return w == kInitialWidth && h == kInitialHeight;
    });
}

void checkDocument(Workbench& bench) {
    expectEqual(bench.eval("return location.href;"), quoted(kDocumentUri), "the document comes from the host's scheme");
    expectEqual(bench.eval("return document.title;"), quoted(kApplicationTitle), "the document is the packaged page");
    expectEqual(bench.eval("return isSecureContext;"), "true", "the scheme is a secure context");
    expectEqual(bench.eval("const r = await fetch('index.html'); return r.headers.get('content-type');"),
                quoted("text/html; charset=utf-8"), "assets are served with their content type");
    expectEqual(bench.eval("const r = await fetch('core/vex-core.wasm');"
                           "return [r.status, r.headers.get('content-type'), (await r.arrayBuffer()).byteLength > 0];"),
                "[200,\"application/wasm\",true]", "the WebAssembly core is served from the bundle");
    expectEqual(bench.eval("const r = await fetch('no-such-file.js'); return [r.status, await r.text()];"),
                "[404,\"not found\"]", "an unknown asset path is not found");
    expectEqual(bench.eval("const r = await fetch('vex://app/core%2f..%2f..%2fetc%2fpasswd');"
                           "return [r.status, await r.text()];"),
                "[404,\"not found\"]", "an encoded path out of the bundle is not found");
    // A worker takes its policy from its own script's response, not from the page's meta element.
    expectEqual(bench.eval("const r = await fetch('worker.js'); const meta = document.querySelector("
                           "'meta[http-equiv=\"Content-Security-Policy\"]').content;"
                           "return r.headers.get('content-security-policy') === meta && meta.includes(\"default-src 'none'\");"),
                "true", "the worker's script comes with the page's Content-Security-Policy");
}

void checkBridge(Workbench& bench) {
    expectEqual(bench.eval("return typeof window.vexBridge.invoke;"), "\"function\"", "the page finds the bridge");
    expectEqual(bench.eval("window.vexBridge = null; return typeof window.vexBridge.invoke;"), "\"function\"",
                "the page cannot replace the bridge");
    expectEqual(
        bench.eval("return await window.vexBridge.invoke('delete_everything', {}).then(() => 'resolved', (e) => e);"),
        quoted(unknownCommandMessage("delete_everything")), "an unknown command is refused");
    expectEqual(bench.eval("return await window.webkit.messageHandlers.vexHost.postMessage('save_source_native')"
                           ".then((a) => a.ok === false && typeof a.error === 'string');"),
                "true", "a malformed call is refused");
    expectEqual(bench.eval("return await window.vexBridge.invoke('save_source_native\\u0000x', {suggestedName: 'a.vex',"
                           " extension: '.vex', bytes: [1]}).then(() => 'resolved', (e) => e);"),
                quoted(unknownCommandMessage(std::string("save_source_native\0x", 20))),
                "a command name with a NUL inside is not the save command");

    struct Refusal {
        const char* args;
        const char* message;
    };
    const Refusal refusals[] = {
        {"{suggestedName: 'a.vex', extension: '.VEX', bytes: [1]}", kUnsupportedExtensionMessage},
        {"{suggestedName: 'a.vex', extension: '.vex ', bytes: [1]}", kUnsupportedExtensionMessage},
        {"{suggestedName: 'a.vex', extension: 'vex', bytes: [1]}", kUnsupportedExtensionMessage},
        {"{suggestedName: '', extension: '.vex', bytes: [1]}", kInvalidFileNameMessage},
        {"{suggestedName: 'folder/a.vex', extension: '.vex', bytes: [1]}", kInvalidFileNameMessage},
        {"{suggestedName: 'exe\\u202Egpj.vex', extension: '.vex', bytes: [1]}", kInvalidFileNameMessage},
        {"{suggestedName: 'a\\u0007.vex', extension: '.vex', bytes: [1]}", kInvalidFileNameMessage},
        {"{suggestedName: 'α'.repeat(126) + '.vex', extension: '.vex', bytes: [1]}", kInvalidFileNameMessage},
        {"{suggestedName: 'a.psg', extension: '.vex', bytes: [1]}", kInvalidFileNameMessage},
        {"{suggestedName: 'a.vex', extension: '.vex', bytes: [300]}", nullptr},
        // 16 MiB, as a list of numbers and as bytes: refused by the size alone.
        {"{suggestedName: 'a.vex', extension: '.vex', bytes: new Array(16 * 1024 * 1024).fill(0)}", kTooLargeMessage},
        {"{suggestedName: 'a.vex', extension: '.vex', bytes: new Uint8Array(16 * 1024 * 1024)}", kTooLargeMessage},
    };
    for (const Refusal& refusal : refusals) {
        const std::string answer =
            bench.eval(std::string("return await window.vexBridge.invoke('save_source_native', ") + refusal.args +
                       ").then(() => 'resolved', (e) => e);");
        if (refusal.message != nullptr) {
            expectEqual(answer, quoted(refusal.message), std::string("save refuses ") + refusal.args);
        } else {
            check(answer.starts_with("\"Program error:"), std::string("save refuses ") + refusal.args, answer);
        }
    }
    check(openChooser() == nullptr, "no save dialog opens for a refused call");
}

// The command end to end: the page's bytes reach the chosen file through the real dialog.
void checkSave(Workbench& bench, const std::string& folder) {
    const std::string start =
        "window.saved = window.vexBridge.invoke('save_source_native', {suggestedName: 'πρόγραμμα.vex',"
        " extension: '.vex', bytes: BYTES}).then((name) => ({name}), (error) => ({error})); return true;";
    auto startSave = [&](const std::string& bytes) {
        std::string script = start;
        script.replace(script.find("BYTES"), 5, bytes);
        bench.eval(script);
        return waitUntil([] { return openChooser() != nullptr; });
    };
    auto outcome = [&] { return bench.eval("return await window.saved;"); };

    // The page's own encoding of "ΠΡΟΓΡΑΜΜΑ x": FF FE, then UTF-16LE.
    const std::string bytes = "[255,254,160,3,161,3,159,3,147,3,161,3,145,3,156,3,156,3,145,3,32,0,120,0]";
    check(startSave(bytes), "save opens the system's save dialog");
    GtkFileChooser* chooser = openChooser();
    if (chooser == nullptr) return;
    g_autofree char* proposed = gtk_file_chooser_get_current_name(chooser);
    expectEqual(proposed != nullptr ? proposed : "", "πρόγραμμα.vex", "the dialog proposes the page's name");
    GSList* filters = gtk_file_chooser_list_filters(chooser);
    expectEqual(g_slist_length(filters) == 1 ? gtk_file_filter_get_name(GTK_FILE_FILTER(filters->data)) : "(filters)",
                kSaveFilterName, "the dialog has the one filter of source files");
    g_slist_free(filters);
    check(gtk_window_get_modal(GTK_WINDOW(chooser)), "the save dialog is modal");
    snapshot(bench, "-save");

    // Cancelling writes nothing.
    gtk_dialog_response(GTK_DIALOG(chooser), GTK_RESPONSE_CANCEL);
    expectEqual(outcome(), "{\"name\":null}", "a cancelled dialog answers null");
    g_autoptr(GDir) dir = g_dir_open(folder.c_str(), 0, nullptr);
    check(dir != nullptr && g_dir_read_name(dir) == nullptr, "a cancelled dialog leaves the disk untouched");

    // A chosen name without the extension is written as chosen.
    const std::string path = folder + "/askisi";
    OverwriteAnswer none{GTK_RESPONSE_CANCEL};
    startSave(bytes);
    acceptChooser(folder, "askisi", none);
    expectEqual(outcome(), "{\"name\":\"askisi\"}", "save answers the written file's name");
    const std::string written = readFile(path);
    check(written.size() == 24 && static_cast<unsigned char>(written[0]) == 0xFF &&
              static_cast<unsigned char>(written[1]) == 0xFE && written.substr(22) == std::string("x\0", 2),
          "the file holds exactly the page's bytes");
    check(!none.asked, "a new file is written without a replace question");

    // Replacing an existing file asks first; declining keeps the dialog and the file.
    OverwriteAnswer decline{GTK_RESPONSE_CANCEL};
    startSave("[65,66]");
    acceptChooser(folder, "askisi", decline);
    check(decline.asked, "saving over an existing file asks first");
    check(openChooser() != nullptr, "declining the replace question keeps the dialog open");
    if (GtkFileChooser* still = openChooser()) gtk_dialog_response(GTK_DIALOG(still), GTK_RESPONSE_CANCEL);
    expectEqual(outcome(), "{\"name\":null}", "declining and cancelling answers null");
    check(readFile(path) == written, "a declined replace leaves the file as it was");

    OverwriteAnswer replace{GTK_RESPONSE_ACCEPT};
    startSave("[65,66]");
    acceptChooser(folder, "askisi", replace);
    expectEqual(outcome(), "{\"name\":\"askisi\"}", "a confirmed replace answers the name");
    expectEqual(readFile(path), "AB", "a confirmed replace writes the whole new content");
}

void checkLinks(Workbench& bench) {
    auto click = [&](const std::string& href, bool newWindow) {
        bench.eval("const a = document.createElement('a'); a.href = " + quoted(href) + ";" +
                   (newWindow ? "a.target = '_blank';" : "") + "document.body.append(a); a.click(); a.remove();");
        waitUntil([&] { return pageIdle(bench.view()); });
    };
    click("mailto:vex@example.org", false);
    click("https://example.org/", true);
    const std::vector<std::string> expected = {"mailto:vex@example.org", "https://example.org/"};
    check(bench.external() == expected, "mail and web links go to the system's handler");

    bench.eval("location.href = 'file:///etc/passwd'; return true;");
    bench.eval("location.href = 'https://example.org/elsewhere'; return true;");
    waitUntil([&] { return bench.external().size() == 3; });
    expectEqual(bench.eval("return location.href;"), quoted(kDocumentUri), "the window stays on the workbench");

    // A script on its own opens nothing outside: twenty navigations from a timer that a fresh
    // document starts as it loads, before anything of the driver has run in it (what the driver
    // evaluates counts as the user's). The document says it is done through its title, and a
    // click afterwards shows when every navigation has been decided.
    const std::size_t opened = bench.external().size();
    WebKitUserContentManager* content = webkit_web_view_get_user_content_manager(bench.view());
    g_autoptr(WebKitUserScript) timer = webkit_user_script_new(
        "if (location.search === '?timer') setTimeout(() => { for (let i = 0; i < 20; i++) "
        "location.href = 'https://example.org/timer' + i; document.title = 'timer done'; }, 0);",
        WEBKIT_USER_CONTENT_INJECT_TOP_FRAME, WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_END, nullptr, nullptr);
    webkit_user_content_manager_add_script(content, timer);
    webkit_web_view_load_uri(bench.view(), (std::string(kDocumentUri) + "?timer").c_str());
    waitUntil([&] { return g_strcmp0(webkit_web_view_get_title(bench.view()), "timer done") == 0; });
    webkit_user_content_manager_remove_script(content, timer);
    click("mailto:after@example.org", false);
    waitUntil([&] { return bench.external().size() > opened; });
    std::string seen;
    for (std::size_t i = opened; i < bench.external().size(); ++i) seen += bench.external()[i] + " ";
    check(bench.external().size() == opened + 1 && bench.external().back() == "mailto:after@example.org",
          "navigations a timer makes open nothing outside", seen);
    webkit_web_view_load_uri(bench.view(), kDocumentUri);
    waitUntil([&] { return pageIdle(bench.view()) && bench.eval("return document.readyState;") == "\"complete\""; });

    click("LICENSE-MIT.txt", true);
    waitUntil([&] { return textWindow(bench.window()) != nullptr; });
    GtkWindow* texts = textWindow(bench.window());
    check(texts != nullptr && texts != bench.window(), "a packaged text opens in a window of its own");
    if (texts == nullptr) return;
    auto* view = WEBKIT_WEB_VIEW(gtk_bin_get_child(GTK_BIN(texts)));
    waitUntil([&] { return pageIdle(view) && webkit_web_view_get_uri(view) != nullptr; });
    expectEqual(webkit_web_view_get_uri(view), "vex://app/LICENSE-MIT.txt", "the text window shows the licence");
    check(!webkit_settings_get_enable_javascript(webkit_web_view_get_settings(view)) &&
              webkit_web_view_get_user_content_manager(view) != webkit_web_view_get_user_content_manager(bench.view()),
          "the text window runs no scripts and has no bridge");
    gtk_widget_destroy(GTK_WIDGET(texts));
    expectEqual(bench.eval("return location.href;"), quoted(kDocumentUri), "the workbench stays where it was");
}

// Types the program into the editor as the page's code and runs it; the console's text at the end.
std::string runProgram(Workbench& bench, const std::string& mode, const std::string& code) {
    bench.eval("document.getElementById(" + quoted(mode) + ").click(); return true;");
    bench.eval("const code = document.getElementById('code'); code.value = " + quoted(code) +
               "; code.dispatchEvent(new Event('input', {bubbles: true}));"
               "document.getElementById('run').click(); return true;");
    std::string status;
    waitUntil([&] {
        status = bench.eval("return document.getElementById('status').textContent;");
        return status != quoted("Εκτέλεση…") && status != quoted("Έτοιμο");
    });
    return status + " " + bench.eval("return document.getElementById('output').textContent;");
}

void checkRuns(Workbench& bench) {
    const std::string glossa =
        "ΠΡΟΓΡΑΜΜΑ Δοκιμή\nΜΕΤΑΒΛΗΤΕΣ\n  ΑΚΕΡΑΙΕΣ: i, s\nΑΡΧΗ\n  s <- 0\n  ΓΙΑ i ΑΠΟ 1 ΜΕΧΡΙ 10\n"
        "    s <- s + i\n  ΤΕΛΟΣ_ΕΠΑΝΑΛΗΨΗΣ\n  ΓΡΑΨΕ 'Άθροισμα: ', s\nΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ\n";
    const std::string glossaRun = runProgram(bench, "glossa", glossa);
    check(glossaRun.starts_with(quoted("Ολοκληρώθηκε")) && glossaRun.find("Άθροισμα: 55") != std::string::npos,
          "a ΓΛΩΣΣΑ program runs to Ολοκληρώθηκε in the window", glossaRun);

    const std::string pseudo =
        "Αλγόριθμος Παραγοντικό\nf <- 1\nΓια i από 1 μέχρι 5\n  f <- f * i\nΤέλος_επανάληψης\n"
        "Εμφάνισε f\nΤέλος Παραγοντικό\n";
    const std::string pseudoRun = runProgram(bench, "pseudo", pseudo);
    check(pseudoRun.starts_with(quoted("Ολοκληρώθηκε")) && pseudoRun.find("120") != std::string::npos,
          "a Ψευδογλώσσα algorithm runs to Ολοκληρώθηκε in the window", pseudoRun);
}

// Real key presses, so that the page counts as touched by the user.
void typeKey(WebKitWebView* view, guint keyval) {
    GdkWindow* target = gtk_widget_get_window(GTK_WIDGET(view));
    GdkDisplay* display = gdk_window_get_display(target);
    GdkDevice* keyboard = gdk_seat_get_keyboard(gdk_display_get_default_seat(display));
    GdkKeymapKey* keys = nullptr;
    gint count = 0;
    gdk_keymap_get_entries_for_keyval(gdk_keymap_get_for_display(display), keyval, &keys, &count);
    for (const GdkEventType type : {GDK_KEY_PRESS, GDK_KEY_RELEASE}) {
        GdkEvent* event = gdk_event_new(type);
        event->key.window = GDK_WINDOW(g_object_ref(target));
        event->key.send_event = TRUE;
        event->key.time = GDK_CURRENT_TIME;
        event->key.keyval = keyval;
        event->key.hardware_keycode = count > 0 ? static_cast<guint16>(keys[0].keycode) : 0;
        gdk_event_set_device(event, keyboard);
        gtk_main_do_event(event);
        gdk_event_free(event);
    }
    g_free(keys);
}

void checkClose(Workbench& bench) {
    bench.eval(
        "document.getElementById('glossa').click(); const code = document.getElementById('code');"
        "code.focus(); code.setSelectionRange(code.value.length, code.value.length); return true;");
    const std::string before = bench.eval("return document.getElementById('code').value.length;");
    typeKey(bench.view(), GDK_KEY_x);
    waitUntil([&] { return bench.eval("return document.getElementById('code').value.length;") != before; });

    gtk_window_close(bench.window());
    const bool asked = waitUntil([] { return messageDialog(kLeaveTitle) != nullptr; });
    check(asked, "closing with unsaved changes asks first");
    if (!asked) return;
    snapshot(bench, "-leave");
    gtk_dialog_response(messageDialog(kLeaveTitle), GTK_RESPONSE_CANCEL);
    waitUntil([] { return messageDialog(kLeaveTitle) == nullptr; });
    const std::string code = bench.eval("return document.getElementById('code').value.endsWith('x');");
    check(bench.window() != nullptr && code == "true", "staying keeps the window and the unsaved work",
          code + (bench.window() == nullptr ? " (window closed)" : ""));
    if (bench.window() == nullptr) return;

    gtk_window_close(bench.window());
    waitUntil([] { return messageDialog(kLeaveTitle) != nullptr; });
    if (GtkDialog* question = messageDialog(kLeaveTitle)) gtk_dialog_response(question, GTK_RESPONSE_OK);
    check(waitUntil([&] { return bench.window() == nullptr; }), "leaving without saving closes the window");
}

}  // namespace

int main(int argc, char** argv) {
    const bool afterRestart = argc > 1 && std::strcmp(argv[1], "--after-restart") == 0;
    if (argc > 2 && std::strcmp(argv[1], "--screenshot") == 0) screenshotFile = argv[2];

    AppContext context = buildAppContextOrExit();
    if (!gtk_init_check(&argc, &argv)) failStart(kStartFailureMessage);
    g_autoptr(WebKitWebContext) web = createWebContext(context.dataDirectory, context.cacheDirectory);

    Workbench bench(web, context.icons);
    check(waitUntil(
              [&] { return pageIdle(bench.view()) && bench.eval("return document.readyState;") == "\"complete\""; }),
          "the document loads");

    if (afterRestart) {
        expectEqual(bench.eval(std::string("return localStorage.getItem('") + kStoredKey + "');"), quoted(kStoredValue),
                    "local storage survives a restart");
        bench.eval(std::string("localStorage.removeItem('") + kStoredKey + "'); return true;");
        gtk_window_close(bench.window());
        check(waitUntil([&] { return bench.window() == nullptr || messageDialog(kLeaveTitle) != nullptr; }) &&
                  bench.window() == nullptr,
              "closing an untouched workbench asks nothing");
    } else {
        g_autofree char* folder = g_dir_make_tmp("vex-host-save-XXXXXX", nullptr);
        checkWindow(bench);
        checkDocument(bench);
        checkBridge(bench);
        checkSave(bench, folder);
        checkLinks(bench);
        checkRuns(bench);
        snapshot(bench, "");
        bench.eval(std::string("localStorage.setItem('") + kStoredKey + "', " + quoted(kStoredValue) +
                   "); return true;");
        checkClose(bench);
        g_remove((std::string(folder) + "/askisi").c_str());
        g_rmdir(folder);
    }
    // Let the view's processes finish their work as the real application does when it quits.
    g_clear_object(&web);
    waitUntil([] { return !g_main_context_pending(nullptr); });

    std::printf("%d passed, %d failed\n", passed, failed);
    return failed == 0 ? 0 : 1;
}
