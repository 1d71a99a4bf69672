// Drives the real desktop window under a virtual display: the host's own window, web context,
// bundle and bridge, with the page that `make build` assembled. Prints one line per check and
// "N passed, N failed"; exits non-zero when a check fails.
//
//   vex_host_driver [--screenshot FILE] [--full DIR --read-only DIR]
//                                         the workbench checks, then closes the window; DIR are a
//                                         filled 64 KiB file system and a read-only one, each
//                                         holding one program (tiny.vex, locked.vex)
//   vex_host_driver --after-restart       what the first run stored in local storage is still
//                                         there; a dead page reloads; a stopped page still closes
//   vex_host_driver --idle-cpu on-demand|never
//                                         prints the page process's CPU while idle with the caret
//                                         blinking, under the given compositing policy (a figure,
//                                         not a check)
//   vex_host_driver --desktop-open FIRST SECOND
//                                         the workbench as the session's one instance: `gio open`
//                                         of each file (the desktop's own way, through the
//                                         installed entry) must bring it to this window
//
// The page's stored settings go to $XDG_DATA_HOME, which the caller points at a fresh folder.

#include <dirent.h>
#include <glib/gstdio.h>
#include <gtk/gtk.h>
#include <signal.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "app_config.hpp"
#include "application.hpp"
#include "command_bridge.hpp"
#include "main_window.hpp"
#include "navigation.hpp"
#include "open_command.hpp"
#include "page_dialogs.hpp"
#include "save_command.hpp"
#include "save_file.hpp"
#include "startup.hpp"
#include "web_context.hpp"
#include "window_files.hpp"

using namespace vex::host;

namespace {

// Guard against a hang only: every wait normally ends within a fraction of it.
constexpr int kWaitSeconds = 10;
// The first run writes this key just before its closing check, and the --after-restart run reads
// and then removes it. The two runs therefore need the same data folder, and one first run serves
// one restart run.
constexpr const char* kStoredKey = "vex.test.restart";
constexpr const char* kStoredValue = "αποθηκεύτηκε";

// Both counters are shared by every check in the process. The exit code depends on `failed` alone,
// so a check that is skipped does not make the run fail.
int passed = 0;
int failed = 0;

// `detail` is printed only for a failed check and only when it is not empty, as in "not ok - the
// title: got a, expected b". Callers can therefore build it without caring whether the check
// passes.
void check(bool ok, const std::string& what, const std::string& detail = "") {
    (ok ? passed : failed)++;
    std::printf("%s - %s%s%s\n", ok ? "ok" : "not ok", what.c_str(), ok || detail.empty() ? "" : ": ",
                ok ? "" : detail.c_str());
    // Flushed line by line, so that the results so far are readable even if a later check hangs or
    // crashes, and so that they keep their place among what other processes write to the same
    // output.
    std::fflush(stdout);
}

// Compares exact text. What evaluate() returns is JSON, so a string expected from the page has to
// go through quoted() first, while numbers and lists are written as JSON by hand, like [1360,900].
void expectEqual(const std::string& actual, const std::string& expected, const std::string& what) {
    check(actual == expected, what, "got " + actual + ", expected " + expected);
}

// Runs the main loop until `done` holds; false when the guard ran out first.
bool waitUntil(const std::function<bool()>& done) {
    // 10 × 1,000,000 µs, on the monotonic clock, so that a change of the system's time neither
    // shortens nor lengthens the wait.
    const gint64 deadline = g_get_monotonic_time() + kWaitSeconds * G_USEC_PER_SEC;
    // `done` is asked before the deadline, so a condition that already holds succeeds at once. It
    // can run twice in a pass, and often calls evaluate(), which waits in here again with a
    // deadline of its own; it must therefore bear being repeated, and such a nested wait can
    // outlast the ten seconds.
    while (!done()) {
        if (g_get_monotonic_time() > deadline) return false;
        // FALSE keeps the call from blocking when no event is pending. A blocking call could sleep
        // past the deadline, or miss a condition that changes without an event in this loop, such
        // as a file on disk.
        g_main_context_iteration(nullptr, FALSE);
        // Two milliseconds of rest keep the polling from using a whole core; the extra test skips
        // the rest when the event just handled was the awaited one.
        if (!done()) g_usleep(2000);
    }
    return true;
}

// The meeting point of evaluate(), which waits for `finished`, and onEvaluated(), which fills in
// `result` and then sets the flag.
struct Evaluation {
    bool finished = false;
    std::string result;
};

void onEvaluated(GObject* view, GAsyncResult* result, gpointer data) {
    auto* evaluation = static_cast<Evaluation*>(data);
    g_autoptr(GError) error = nullptr;
    g_autoptr(JSCValue) value =
        webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, &error);
    // A null value means that the script threw or could not be run. No JSON text starts with "!",
    // so a failure cannot pass for an answer, and comparing it with an expected value fails with
    // the error's text on show.
    if (value == nullptr) {
        evaluation->result = std::string("!") + error->message;
    } else {
        // JSON has no form for undefined, so a body that returns nothing is reported by the bare
        // word undefined, which differs from the quoted string "undefined".
        g_autofree char* json = jsc_value_is_undefined(value) ? nullptr : jsc_value_to_json(value, 0);
        evaluation->result = json != nullptr ? json : "undefined";
    }
    evaluation->finished = true;
}

// The JSON of what the body of an async function returns in the page, or "!" and the error.
std::string evaluate(WebKitWebView* view, const std::string& body) {
    Evaluation evaluation;
    // The body runs as that of an async function, so it may use `await` and `return` directly, and
    // the callback comes only once the returned promise has settled. The -1 says that the text
    // ends at its terminating null.
    webkit_web_view_call_async_javascript_function(view, body.c_str(), -1, nullptr, nullptr, nullptr, nullptr,
                                                   onEvaluated, &evaluation);
    if (!waitUntil([&] { return evaluation.finished; })) return "!no answer";
    return evaluation.result;
}

// Serves two purposes: it makes a JavaScript literal to splice into a script, and it makes the
// expected side of a comparison. Going through the same JSON writer as onEvaluated() gives both
// sides the same escapes; the text a"b becomes "a\"b" with its outer quotes included.
std::string quoted(const std::string& text) {
    g_autoptr(JSCContext) context = jsc_context_new();
    g_autoptr(JSCValue) value = jsc_value_new_string(context, text.c_str());
    g_autofree char* json = jsc_value_to_json(value, 0);
    return json;
}

// Tells only about the view's loading state. Callers that need the document itself to be ready ask
// for document.readyState as well.
bool pageIdle(WebKitWebView* view) {
    return !webkit_web_view_is_loading(view);
}

// Hidden windows are left out, because GTK lists every toplevel it knows, shown or not, and the
// callers ask what a user could see or answer. The pointers are borrowed and hold only until the
// main loop runs again.
std::vector<GtkWindow*> toplevels() {
    std::vector<GtkWindow*> windows;
    GList* list = gtk_window_list_toplevels();
    for (GList* item = list; item != nullptr; item = item->next) {
        if (gtk_widget_get_visible(GTK_WIDGET(item->data))) windows.push_back(GTK_WINDOW(item->data));
    }
    // Frees the list's nodes only; the windows belong to GTK.
    g_list_free(list);
    return windows;
}

// Returns null when no chooser is visible, which is how the checks learn that a dialog has closed.
// After answering a chooser, ask again instead of keeping the old pointer.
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
        // The property comes back as a new copy, which is released at the end of each pass of the
        // loop.
        g_object_get(window, "text", &primary, nullptr);
        if (text.empty() || (primary != nullptr && text == primary)) return GTK_DIALOG(window);
    }
    return nullptr;
}

// The string is built from the size, so null bytes inside UTF-16 files survive. A file that cannot
// be read gives "(missing)", which then shows up as the actual value in a failed comparison.
std::string readFile(const std::string& path) {
    g_autofree char* contents = nullptr;
    gsize size = 0;
    if (!g_file_get_contents(path.c_str(), &contents, &size, nullptr)) return "(missing)";
    return std::string(contents, size);
}

// Answers the chooser's overwrite question, if GTK asks it, from inside the dialog's own loop.
struct OverwriteAnswer {
    int response;
    // Stays false when the chosen name was free. acceptChooser() also relies on it to know whether
    // the polling timer has already removed itself.
    bool asked = false;
};

// Polls from a timer, because the question appears while gtk_dialog_response() in acceptChooser()
// may still be running its nested loop, where no code after that call can act.
gboolean answerOverwrite(gpointer data) {
    auto* answer = static_cast<OverwriteAnswer*>(data);
    // The empty text matches any message dialog, so no other one may be on screen while a chooser
    // is being accepted.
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
    // `folder` has to be spelled as GTK reports it, without a trailing slash, or the texts never
    // match and the wait runs to the guard. Its result is not used: after a timeout the accept
    // still goes out, and the caller's own checks show the outcome.
    waitUntil([&] {
        g_autofree char* current = gtk_file_chooser_get_current_folder(chooser);
        return current != nullptr && folder == current;
    });
    gtk_file_chooser_set_current_name(chooser, name.c_str());
    // Must be running before the response is sent, because the response may not return until the
    // replace question has been answered.
    const guint watcher = g_timeout_add(20, answerOverwrite, &overwrite);
    gtk_dialog_response(GTK_DIALOG(chooser), GTK_RESPONSE_ACCEPT);
    // Two endings are possible: a free name closes the chooser, and a taken one brings the
    // question. After a declined question the chooser stays open, so a true result means that the
    // accept was sent, not that the dialog is gone.
    waitUntil([&] { return overwrite.asked || openChooser() == nullptr; });
    // Once the question was answered the callback returned G_SOURCE_REMOVE and its id is no longer
    // valid; removing it a second time would draw a warning from GLib.
    if (!overwrite.asked) g_source_remove(watcher);
    return true;
}

// A main window with what the checks need from it. Both the weak pointer and the link callback
// hold the address of this object, so it must not be copied or moved while the window exists.
class Workbench {
public:
    explicit Workbench(WebKitWebContext* context, GList* icons) {
        // The window gets a service that records addresses in place of one that opens them, so a
        // clicked link starts no program on the test machine and the checks can read what would
        // have been opened, in order.
        window_ = createMainWindow(
            context, icons, WindowServices{[this](GtkWindow*, const std::string& uri) { external_.push_back(uri); }});
        // Sets window_ to null when the window is destroyed. The closing checks depend on this: a
        // null window() is their proof that the window has gone.
        g_object_add_weak_pointer(G_OBJECT(window_), reinterpret_cast<gpointer*>(&window_));
        view_ = mainWebView(window_);
        // Console messages of the page appear among the check lines, next to the check that was
        // running when they were written.
        webkit_settings_set_enable_write_console_messages_to_stdout(webkit_web_view_get_settings(view_), TRUE);
    }

    GtkWindow* window() const { return window_; }
    WebKitWebView* view() const { return view_; }
    const std::vector<std::string>& external() const { return external_; }
    std::string eval(const std::string& body) const { return evaluate(view_, body); }

private:
    GtkWindow* window_ = nullptr;
    // Borrowed from the window and, unlike window_, not reset when the window goes. Test window()
    // before using the view after a close.
    WebKitWebView* view_ = nullptr;
    std::vector<std::string> external_;
};

// Where --screenshot pictures go: FILE, and FILE's name with "-save" and "-leave" for the save
// dialog and the close question.
std::string screenshotFile;

// Captures the root window, that is the whole virtual screen, so dialogs standing over the
// workbench are in the picture. A failure is reported on the error stream and does not count as a
// failed check.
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
    // The first callback runs before its frame is painted and the second before the next one, so
    // by then a frame with the latest changes has been produced.
    bench.eval("await new Promise((painted) => requestAnimationFrame(() => requestAnimationFrame(painted)));");
    // Half a second more of the main loop, for GTK and the display to bring the frame and any
    // dialog to the screen. The loop never leaves early, so a run with screenshots is slower than
    // one without.
    const gint64 settled = g_get_monotonic_time() + G_USEC_PER_SEC / 2;
    while (g_get_monotonic_time() < settled) g_main_context_iteration(nullptr, FALSE);
    std::string file = screenshotFile;
    // The suffix goes before the last dot: out.png with "-save" becomes out-save.png. A name
    // without a dot gets it at the end, and an empty suffix leaves the name as given.
    const std::size_t dot = file.rfind('.');
    file.insert(dot == std::string::npos ? file.size() : dot, suffix);
    saveScreenshot(file);
}

void checkWindow(Workbench& bench) {
    GtkWindow* window = bench.window();
    // A window that has not been mapped yet need not have its final size, so the size is read only
    // afterwards.
    waitUntil([&] { return gtk_widget_get_mapped(GTK_WIDGET(window)); });
    int width = 0;
    int height = 0;
    gtk_window_get_size(window, &width, &height);
    expectEqual(std::to_string(width) + "x" + std::to_string(height), "1360x900", "the window opens at 1360 × 900");
    // The page names the file in its title, and the window shows it.
    check(waitUntil([&] { return quoted(gtk_window_get_title(window)) == bench.eval("return document.title;"); }),
          "the window's title is the page's", gtk_window_get_title(window));
    expectEqual(gtk_widget_get_name(GTK_WIDGET(window)), kMainWindowLabel, "the window is labelled main");
    // The caller owns the list but not the icons in it, hence the plain g_list_free() after the
    // count.
    GList* icons = gtk_window_get_icon_list(window);
    check(g_list_length(icons) == 4, "the window has its four icons");
    g_list_free(icons);
    // Inner sizes equal to the window's own mean that nothing else takes room in it; a menu bar or
    // a toolbar would make the height less than 900.
    expectEqual(bench.eval("return [innerWidth, innerHeight];"), "[1360,900]", "the page gets the whole window");

    // Asks for less than the minimum on purpose. The wait ends at the first size that differs from
    // 1360 × 900, and the result is then held against the minimum.
    gtk_window_resize(window, 400, 300);
    waitUntil([&] {
        int w = 0, h = 0;
        gtk_window_get_size(window, &w, &h);
        return w != 1360 || h != 900;
    });
    GtkAllocation allocation;
    // The view is measured rather than the window, since the minimum has to leave the page itself
    // enough room.
    gtk_widget_get_allocation(GTK_WIDGET(bench.view()), &allocation);
    check(allocation.width >= kMinimumWidth && allocation.height >= kMinimumHeight,
          "the window does not shrink below 850 × 600",
          std::to_string(allocation.width) + "x" + std::to_string(allocation.height));
    // Back to the starting size, so that the checks and pictures that follow are made in a window
    // of known size.
    gtk_window_resize(window, kInitialWidth, kInitialHeight);
    waitUntil([&] {
        int w = 0, h = 0;
        gtk_window_get_size(window, &w, &h);
        return w == kInitialWidth && h == kInitialHeight;
    });
}

// Asks everything from inside the page, through location and fetch(), so each answer has passed
// through the scheme's registration, the asset lookup and the response headers together, as it
// does for the real page.
void checkDocument(Workbench& bench) {
    expectEqual(bench.eval("return location.href;"), quoted(kDocumentUri), "the document comes from the host's scheme");
    expectEqual(bench.eval("return document.querySelector('h1').textContent;"), quoted(kApplicationTitle),
                "the document is the packaged page");
    expectEqual(bench.eval("return isSecureContext;"), "true", "the scheme is a secure context");
    expectEqual(bench.eval("const r = await fetch('index.html'); return r.headers.get('content-type');"),
                quoted("text/html; charset=utf-8"), "assets are served with their content type");
    // Browsers compile WebAssembly from a stream only when it is served as application/wasm, so
    // the type matters as much as the bytes. Of the body only its not being empty is checked.
    expectEqual(bench.eval("const r = await fetch('core/vex-core.wasm');"
                           "return [r.status, r.headers.get('content-type'), (await r.arrayBuffer()).byteLength > 0];"),
                "[200,\"application/wasm\",true]", "the WebAssembly core is served from the bundle");
    // Follows the index as the page would: the first program of the first chapter, with a file
    // name relative to gallery/. With an empty index the script throws, and the error text fails
    // the comparison.
    expectEqual(bench.eval("const index = await (await fetch('gallery/index.json')).json();"
                           "const r = await fetch('gallery/' + index.chapters[0].programs[0].file);"
                           "return [r.status, (await r.arrayBuffer()).byteLength > 0];"),
                "[200,true]", "the gallery's index and programs are served from the bundle");
    // With `?.` a missing lock manager gives "undefined", a readable wrong answer, instead of an
    // exception.
    expectEqual(bench.eval("return typeof navigator.locks?.request;"), quoted("function"),
                "the page can hold the lock that marks its drafts as alive");
    expectEqual(bench.eval("const r = await fetch('no-such-file.js'); return [r.status, await r.text()];"),
                "[404,\"not found\"]", "an unknown asset path is not found");
    // The slashes are written %2f so that the address reaches the host as it stands. With plain
    // slashes the page's URL parser would resolve the .. segments itself before any request was
    // made.
    expectEqual(bench.eval("const r = await fetch('vex://app/core%2f..%2f..%2fetc%2fpasswd');"
                           "return [r.status, await r.text()];"),
                "[404,\"not found\"]", "an encoded path out of the bundle is not found");
    // A worker takes its policy from its own script's response, not from the page's meta element.
    expectEqual(bench.eval("const r = await fetch('worker.js'); const meta = document.querySelector("
                           "'meta[http-equiv=\"Content-Security-Policy\"]').content;"
                           "return r.headers.get('content-security-policy') === meta && meta.includes(\"default-src 'none'\");"),
                "true", "the worker's script comes with the page's Content-Security-Policy");
}

// Calls the bridge as page code does. The scripts turn a rejected promise into an ordinary value
// with `(e) => e`, so a refusal can be compared as text, while an unwanted success answers
// 'resolved'.
void checkBridge(Workbench& bench) {
    expectEqual(bench.eval("return typeof window.vexBridge.invoke;"), "\"function\"", "the page finds the bridge");
    // If the assignment took effect, reading `invoke` from null would throw, and the comparison
    // would fail on the error text.
    expectEqual(bench.eval("window.vexBridge = null; return typeof window.vexBridge.invoke;"), "\"function\"",
                "the page cannot replace the bridge");
    expectEqual(
        bench.eval("return await window.vexBridge.invoke('delete_everything', {}).then(() => 'resolved', (e) => e);"),
        quoted(unknownCommandMessage("delete_everything")), "an unknown command is refused");
    // Goes around vexBridge.invoke and posts a bare string to the message handler itself, so the
    // host sees a message without the expected shape. At this level a refusal is an answer with ok
    // set to false, not a rejected promise.
    expectEqual(bench.eval("return await window.webkit.messageHandlers.vexHost.postMessage('save_source_native')"
                           ".then((a) => a.ok === false && typeof a.error === 'string');"),
                "true", "a malformed call is refused");
    // save_source_native has 18 characters; with the null and the x the name has 20, and that
    // length is given explicitly because a C string would end at the null. Compared as a C string,
    // the name would look exactly like the real command.
    expectEqual(bench.eval("return await window.vexBridge.invoke('save_source_native\\u0000x', {suggestedName: 'a.vex',"
                           " extension: '.vex', bytes: [1]}).then(() => 'resolved', (e) => e);"),
                quoted(unknownCommandMessage(std::string("save_source_native\0x", 20))),
                "a command name with a NUL inside is not the save command");

    struct Refusal {
        // A JavaScript object literal, pasted into the script as it is, so it may hold expressions
        // such as repeat() or new Uint8Array().
        const char* args;
        // Null where the full wording is not compared; such an answer only has to start with
        // "Program error:".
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
            // The opening quote in the prefix is part of the JSON string that evaluate() returns.
            check(answer.starts_with("\"Program error:"), std::string("save refuses ") + refusal.args, answer);
        }
    }
    // Asked once, after the whole table: nothing in the loop answers a dialog, so one opened by
    // any of the calls would still be visible here.
    check(openChooser() == nullptr, "no save dialog opens for a refused call");
}

// The command end to end: the page's bytes reach the chosen file through the real dialog.
void checkSave(Workbench& bench, const std::string& folder) {
    // The promise is parked in window.saved and the script returns at once. Awaiting the save here
    // would block until the dialog is answered, and the driver has to be free to answer it. A
    // cancelled save resolves to null, which `saved && saved.name` passes on as a null name.
    const std::string start =
        "window.saved = window.vexBridge.invoke('save_source_native', {suggestedName: 'πρόγραμμα.vex',"
        " extension: '.vex', bytes: BYTES}).then((saved) => ({name: saved && saved.name}), (error) => ({error}));"
        "return true;";
    // Each call replaces window.saved, so the outcome of one save has to be read before the next
    // one is started.
    auto startSave = [&](const std::string& bytes) {
        std::string script = start;
        // Only the upper-case placeholder matches, not the property name `bytes` before it; 5 is
        // the placeholder's length.
        script.replace(script.find("BYTES"), 5, bytes);
        bench.eval(script);
        return waitUntil([] { return openChooser() != nullptr; });
    };
    // Waits for the save to settle, so the dialog must have been answered first, or the wait runs
    // into the guard.
    auto outcome = [&] { return bench.eval("return await window.saved;"); };

    // The page's own encoding of "ΠΡΟΓΡΑΜΜΑ x": FF FE, then UTF-16LE.
    const std::string bytes = "[255,254,160,3,161,3,159,3,147,3,161,3,145,3,156,3,156,3,145,3,32,0,120,0]";
    check(startSave(bytes), "save opens the system's save dialog");
    GtkFileChooser* chooser = openChooser();
    if (chooser == nullptr) return;
    g_autofree char* proposed = gtk_file_chooser_get_current_name(chooser);
    expectEqual(proposed != nullptr ? proposed : "", "πρόγραμμα.vex", "the dialog proposes the page's name");
    GSList* filters = gtk_file_chooser_list_filters(chooser);
    // The name is read only when there is exactly one filter; any other count gives "(filters)",
    // which fails the comparison. The filter belongs to the chooser, and only the list is freed.
    expectEqual(g_slist_length(filters) == 1 ? gtk_file_filter_get_name(GTK_FILE_FILTER(filters->data)) : "(filters)",
                kSaveFilterName, "the dialog has the one filter of source files");
    g_slist_free(filters);
    check(gtk_window_get_modal(GTK_WINDOW(chooser)), "the save dialog is modal");
    snapshot(bench, "-save");

    // Cancelling writes nothing.
    gtk_dialog_response(GTK_DIALOG(chooser), GTK_RESPONSE_CANCEL);
    expectEqual(outcome(), "{\"name\":null}", "a cancelled dialog answers null");
    // A null first entry means that the folder is empty. This works because the folder is new and
    // checkSave() is the first check to use it; a check that writes there earlier would break it.
    g_autoptr(GDir) dir = g_dir_open(folder.c_str(), 0, nullptr);
    check(dir != nullptr && g_dir_read_name(dir) == nullptr, "a cancelled dialog leaves the disk untouched");

    // A chosen name without the extension is written as chosen.
    const std::string path = folder + "/askisi";
    // No question is expected for a new name. Should one come all the same, this answer declines
    // it instead of leaving the dialog waiting, and the check on `asked` below reports it.
    OverwriteAnswer none{GTK_RESPONSE_CANCEL};
    startSave(bytes);
    acceptChooser(folder, "askisi", none);
    expectEqual(outcome(), "{\"name\":\"askisi\"}", "save answers the written file's name");
    const std::string written = readFile(path);
    // Two bytes of byte-order mark and eleven UTF-16 units make 2 + 11 × 2 = 24. The last unit, at
    // offset 22, is the x followed by its zero byte.
    check(written.size() == 24 && static_cast<unsigned char>(written[0]) == 0xFF &&
              static_cast<unsigned char>(written[1]) == 0xFE && written.substr(22) == std::string("x\0", 2),
          "the file holds exactly the page's bytes");
    check(!none.asked, "a new file is written without a replace question");

    // Replacing an existing file asks first; declining keeps the dialog and the file.
    OverwriteAnswer decline{GTK_RESPONSE_CANCEL};
    // The bytes 65 and 66 are "AB", unlike the content already there, so it is plain afterwards
    // which of the two the file holds.
    startSave("[65,66]");
    acceptChooser(folder, "askisi", decline);
    check(decline.asked, "saving over an existing file asks first");
    check(openChooser() != nullptr, "declining the replace question keeps the dialog open");
    // The promise stays open as long as the dialog does, so the dialog has to be cancelled before
    // outcome() can answer.
    if (GtkFileChooser* still = openChooser()) gtk_dialog_response(GTK_DIALOG(still), GTK_RESPONSE_CANCEL);
    expectEqual(outcome(), "{\"name\":null}", "declining and cancelling answers null");
    check(readFile(path) == written, "a declined replace leaves the file as it was");

    OverwriteAnswer replace{GTK_RESPONSE_ACCEPT};
    startSave("[65,66]");
    acceptChooser(folder, "askisi", replace);
    expectEqual(outcome(), "{\"name\":\"askisi\"}", "a confirmed replace answers the name");
    // Two bytes replace 24, so the comparison would also catch a tail of the old content left
    // behind the new.
    expectEqual(readFile(path), "AB", "a confirmed replace writes the whole new content");
}

// The trace table's export through the page's own saving code: its own name and filter, and the
// CSV bytes on disk exactly as the page made them.
void checkTableExport(Workbench& bench, const std::string& folder) {
    const std::string name = "Βήματα_πίνακας_τιμών.csv";
    // Nine bytes: the UTF-8 mark EF BB BF, Γ as CE 93, then a comma, x, carriage return and line
    // feed. The module hands back the name itself, hence `name: saved` without a field access. An
    // Error turned into JSON would be just {}, so it is converted to a string first.
    bench.eval("window.exported = import('./save.js').then((save) => save.saveTableFile("
               "Uint8Array.of(239, 187, 191, 206, 147, 44, 120, 13, 10), " + quoted(name) + ", window))"
               ".then((saved) => ({name: saved}), (error) => ({error: String(error)})); return true;");
    check(waitUntil([] { return openChooser() != nullptr; }), "exporting the trace table opens the save dialog");
    GtkFileChooser* chooser = openChooser();
    if (chooser == nullptr) return;
    g_autofree char* proposed = gtk_file_chooser_get_current_name(chooser);
    expectEqual(proposed != nullptr ? proposed : "", name, "the dialog proposes the table's name");
    GSList* filters = gtk_file_chooser_list_filters(chooser);
    expectEqual(g_slist_length(filters) == 1 ? gtk_file_filter_get_name(GTK_FILE_FILTER(filters->data)) : "(filters)",
                kTableFilterName, "the dialog has the one filter of CSV files");
    g_slist_free(filters);
    // The folder holds no file of this name yet, so a replace question would be a surprise; it
    // would be declined and the comparisons below would fail.
    OverwriteAnswer none{GTK_RESPONSE_CANCEL};
    acceptChooser(folder, name, none);
    expectEqual(bench.eval("return await window.exported;"), "{\"name\":" + quoted(name) + "}",
                "the export answers the written file's name");
    expectEqual(readFile(folder + "/" + name), "\xEF\xBB\xBF\xCE\x93,x\r\n", "the file holds exactly the CSV bytes");
}

void checkLinks(Workbench& bench) {
    // Adds a link to the page, clicks it and takes it away again, so the page's own content is not
    // needed for the test. With `newWindow` the link asks for a window of its own, which WebKit
    // reports to the host in another way than a navigation in place.
    auto click = [&](const std::string& href, bool newWindow) {
        bench.eval("const a = document.createElement('a'); a.href = " + quoted(href) + ";" +
                   (newWindow ? "a.target = '_blank';" : "") + "document.body.append(a); a.click(); a.remove();");
        waitUntil([&] { return pageIdle(bench.view()); });
    };
    click("mailto:vex@example.org", false);
    click("https://example.org/", true);
    const std::vector<std::string> expected = {"mailto:vex@example.org", "https://example.org/"};
    check(bench.external() == expected, "mail and web links go to the system's handler");

    // The two assignments test different kinds: the file address is to be refused outright, the
    // web address handed to the recorder. With the two clicks before, that makes the three entries
    // awaited below.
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
    // The view has no title while the new document is loading; g_strcmp0() accepts null, where
    // strcmp() would crash.
    waitUntil([&] { return g_strcmp0(webkit_web_view_get_title(bench.view()), "timer done") == 0; });
    // Removed so that it is not injected into later documents; the test for '?timer' inside the
    // script already keeps it idle in those without that query.
    webkit_user_content_manager_remove_script(content, timer);
    click("mailto:after@example.org", false);
    waitUntil([&] { return bench.external().size() > opened; });
    // Collected only for the message of a failed check, where it shows which addresses slipped
    // through.
    std::string seen;
    for (std::size_t i = opened; i < bench.external().size(); ++i) seen += bench.external()[i] + " ";
    check(bench.external().size() == opened + 1 && bench.external().back() == "mailto:after@example.org",
          "navigations a timer makes open nothing outside", seen);
    // Leaves the address with ?timer behind; the last check here compares location.href with the
    // plain document address, and the checks that follow start from a freshly loaded page.
    webkit_web_view_load_uri(bench.view(), kDocumentUri);
    waitUntil([&] { return pageIdle(bench.view()) && bench.eval("return document.readyState;") == "\"complete\""; });

    click("LICENSE-MIT.txt", true);
    waitUntil([&] { return textWindow(bench.window()) != nullptr; });
    GtkWindow* texts = textWindow(bench.window());
    check(texts != nullptr && texts != bench.window(), "a packaged text opens in a window of its own");
    if (texts == nullptr) return;
    // The view is the text window's single child, which is why gtk_bin_get_child() is enough to
    // reach it.
    auto* view = WEBKIT_WEB_VIEW(gtk_bin_get_child(GTK_BIN(texts)));
    waitUntil([&] { return pageIdle(view) && webkit_web_view_get_uri(view) != nullptr; });
    expectEqual(webkit_web_view_get_uri(view), "vex://app/LICENSE-MIT.txt", "the text window shows the licence");
    // The handlers that scripts can post to are registered on a content manager. A view with a
    // manager of its own therefore does not share the workbench's handlers.
    check(!webkit_settings_get_enable_javascript(webkit_web_view_get_settings(view)) &&
              webkit_web_view_get_user_content_manager(view) != webkit_web_view_get_user_content_manager(bench.view()),
          "the text window runs no scripts and has no bridge");
    // textWindow() has to answer null again before checkTextWindow() starts, because that check
    // takes a window that is there for the one it has just opened.
    gtk_widget_destroy(GTK_WIDGET(texts));
    expectEqual(bench.eval("return location.href;"), quoted(kDocumentUri), "the workbench stays where it was");
}

// Types the program into the editor as the page's code and runs it; the console's text at the end.
std::string runProgram(Workbench& bench, const std::string& mode, const std::string& code) {
    // The language is chosen before the code is set, so the text lands in the editor as that
    // language's program.
    bench.eval("document.getElementById(" + quoted(mode) + ").click(); return true;");
    bench.eval("const code = document.getElementById('code'); code.value = " + quoted(code) +
               "; code.dispatchEvent(new Event('input', {bubbles: true}));"
               "document.getElementById('run').click(); return true;");
    std::string status;
    // Waits while the status still says that the program is running, or that it is ready and has
    // not started. After a timeout `status` keeps the last text read, so the failed check shows
    // where the run stood.
    waitUntil([&] {
        status = bench.eval("return document.getElementById('status').textContent;");
        return status != quoted("Εκτέλεση…") && status != quoted("Έτοιμο");
    });
    // Two JSON strings with a space between them. The callers match the status at the start with
    // its closing quote, so a longer status that merely begins alike does not pass.
    return status + " " + bench.eval("return document.getElementById('output').textContent;");
}

void checkRuns(Workbench& bench) {
    const std::string glossa =
        "ΠΡΟΓΡΑΜΜΑ Δοκιμή\nΜΕΤΑΒΛΗΤΕΣ\n  ΑΚΕΡΑΙΕΣ: i, s\nΑΡΧΗ\n  s <- 0\n  ΓΙΑ i ΑΠΟ 1 ΜΕΧΡΙ 10\n"
        "    s <- s + i\n  ΤΕΛΟΣ_ΕΠΑΝΑΛΗΨΗΣ\n  ΓΡΑΨΕ 'Άθροισμα: ', s\nΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ\n";
    const std::string glossaRun = runProgram(bench, "glossa", glossa);
    // 1 + 2 + … + 10 = 55, so the loop has to have run over its full range, both ends included.
    check(glossaRun.starts_with(quoted("Ολοκληρώθηκε")) && glossaRun.find("Άθροισμα: 55") != std::string::npos,
          "a ΓΛΩΣΣΑ program runs to Ολοκληρώθηκε in the window", glossaRun);

    const std::string pseudo =
        "Αλγόριθμος Παραγοντικό\nf <- 1\nΓια i από 1 μέχρι 5\n  f <- f * i\nΤέλος_επανάληψης\n"
        "Εμφάνισε f\nΤέλος Παραγοντικό\n";
    const std::string pseudoRun = runProgram(bench, "pseudo", pseudo);
    // 5! = 1 × 2 × 3 × 4 × 5 = 120.
    check(pseudoRun.starts_with(quoted("Ολοκληρώθηκε")) && pseudoRun.find("120") != std::string::npos,
          "a Ψευδογλώσσα algorithm runs to Ολοκληρώθηκε in the window", pseudoRun);
}

// Real key presses, so that the page counts as touched by the user.
void typeKey(GtkWidget* widget, guint keyval, GdkModifierType modifiers = static_cast<GdkModifierType>(0)) {
    // The widget has to be realized, since before that it has no GdkWindow to send the event to.
    // Callers make sure that its window is on screen.
    GdkWindow* target = gtk_widget_get_window(widget);
    GdkDisplay* display = gdk_window_get_display(target);
    GdkDevice* keyboard = gdk_seat_get_keyboard(gdk_display_get_default_seat(display));
    GdkKeymapKey* keys = nullptr;
    gint count = 0;
    // Finds a physical key that yields the symbol in the current layout; the first match is used.
    // When the layout has none, the key code stays 0 and only the symbol identifies the key.
    gdk_keymap_get_entries_for_keyval(gdk_keymap_get_for_display(display), keyval, &keys, &count);
    // A press without its release would leave the page believing that the key is still held down.
    for (const GdkEventType type : {GDK_KEY_PRESS, GDK_KEY_RELEASE}) {
        GdkEvent* event = gdk_event_new(type);
        // gdk_event_free() drops a reference to the window, so the event is given one of its own
        // here.
        event->key.window = GDK_WINDOW(g_object_ref(target));
        event->key.send_event = TRUE;
        event->key.time = GDK_CURRENT_TIME;
        event->key.keyval = keyval;
        event->key.state = modifiers;
        event->key.hardware_keycode = count > 0 ? static_cast<guint16>(keys[0].keycode) : 0;
        // An event made by hand has no device, and GTK asks key events for theirs.
        gdk_event_set_device(event, keyboard);
        // Handles the event at once instead of queueing it. The page still learns of it in its own
        // process, so callers have to wait for the effect.
        gtk_main_do_event(event);
        gdk_event_free(event);
    }
    g_free(keys);
}

constexpr const char* kHoldsDrafts = "return Object.keys(localStorage).some((key) => key.startsWith('vex.drafts.'));";

// Has to come last in the first run, because it ends with the window closed. The two closes go
// through both answers: the first stays, with the work untouched, and the second leaves, after
// which the restart run expects to find no drafts.
void checkClose(Workbench& bench) {
    // The caret is put at the very end, so that the typed letter becomes the last character; the
    // endsWith('x') test further down depends on it.
    bench.eval(
        "document.getElementById('glossa').click(); const code = document.getElementById('code');"
        "code.focus(); code.setSelectionRange(code.value.length, code.value.length); return true;");
    // Kept as JSON text, since only a difference matters: 120 and 121 differ as strings too.
    const std::string before = bench.eval("return document.getElementById('code').value.length;");
    typeKey(GTK_WIDGET(bench.view()), GDK_KEY_x);
    waitUntil([&] { return bench.eval("return document.getElementById('code').value.length;") != before; });
    check(waitUntil([&] { return bench.eval(kHoldsDrafts) == "true"; }), "unsaved work is kept as a draft");
    check(waitUntil([&] { return g_str_has_prefix(gtk_window_get_title(bench.window()), "• "); }),
          "typing marks the window's title as unsaved", gtk_window_get_title(bench.window()));

    // Takes the same path as the close button, with a delete event that the host can hold back. It
    // only queues the request, so the question has to be waited for.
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

    // Closing again must bring the question again: having stayed once must not count as permission
    // to leave.
    gtk_window_close(bench.window());
    waitUntil([] { return messageDialog(kLeaveTitle) != nullptr; });
    if (GtkDialog* question = messageDialog(kLeaveTitle)) gtk_dialog_response(question, GTK_RESPONSE_OK);
    check(waitUntil([&] { return bench.window() == nullptr; }), "leaving without saving closes the window");
}


// ---- Files from the desktop, saving in place, the texts window, a page that dies or stops ----

constexpr const char* kDiscardQuestion =
    "Υπάρχουν μη αποθηκευμένες αλλαγές στον Κώδικα ή στο Αρχείο εισόδου. Να απορριφθούν;";

// Answers the page's question `text` whenever it is asked, from inside the loop that waits.
class Answerer {
public:
    // Answers only while the main loop runs and only while the object lives, so callers put it in
    // a block around the wait that it serves. The timer holds `this`, so the object must not be
    // copied or moved.
    Answerer(const char* text, int response) : text_(text), response_(response) {
        source_ = g_timeout_add(20, answer, this);
    }
    // Without this the timer would go on calling answer() with a pointer to an object that is
    // gone.
    ~Answerer() { g_source_remove(source_); }
    int asked() const { return asked_; }

private:
    static gboolean answer(gpointer data) {
        auto* self = static_cast<Answerer*>(data);
        if (GtkDialog* question = messageDialog(self->text_)) {
            // Counts each tick that finds the question visible, one every 20 ms. A count of
            // exactly one therefore also says that the question went away at the first answer and
            // did not return.
            self->asked_++;
            gtk_dialog_response(question, self->response_);
        }
        // Goes on watching, so that a second question would be answered and counted as well
        // instead of stalling the check.
        return G_SOURCE_CONTINUE;
    }
    const char* text_;
    int response_;
    int asked_ = 0;
    guint source_ = 0;
};

// The answer is JSON, with a line break written as \n inside the quotes. Searching it for a word
// works directly, but an exact comparison needs quoted().
std::string field(Workbench& bench, const char* id) {
    return bench.eval(std::string("return document.getElementById('") + id + "').value;");
}

// A hidden element counts as empty even if old text is still in it. Empty means the JSON string of
// two quotes, so compare with quoted("") rather than with an empty std::string.
std::string shown(Workbench& bench, const char* id) {
    return bench.eval(std::string("const e = document.getElementById('") + id + "'); return e.hidden ? '' : e.textContent;");
}

// Setting `value` from a script fires no event, so the input event is sent by hand; without it the
// page would not notice that its code had changed.
void setCode(Workbench& bench, const std::string& code) {
    bench.eval("const code = document.getElementById('code'); code.value = " + quoted(code) +
               "; code.dispatchEvent(new Event('input', {bubbles: true})); return true;");
}

// Returns when the click's handlers have returned, not when the work they started is finished.
// Callers wait for a status, an error or a dialog.
void press(Workbench& bench, const char* id) {
    bench.eval(std::string("document.getElementById('") + id + "').click(); return true;");
}

// The text of a file the page saved: UTF-16LE after its byte-order mark.
std::string savedText(const std::string& path) {
    const std::string bytes = readFile(path);
    // Anything that does not start with FF FE is returned with a note in front, so that a failed
    // comparison shows what was written instead of an empty text.
    if (bytes.size() < 2 || bytes.compare(0, 2, "\xFF\xFE") != 0) return "(not the page's encoding) " + bytes;
    // The mark is skipped, since a converter told the byte order by name would keep it as a
    // character at the start of the text.
    g_autofree char* text = g_convert(bytes.data() + 2, static_cast<gssize>(bytes.size() - 2), "UTF-8", "UTF-16LE",
                                      nullptr, nullptr, nullptr);
    return text != nullptr ? text : "(not UTF-16)";
}

void writeUtf16(const std::string& path, const std::string& text) {
    gsize length = 0;
    // `length` counts bytes, not characters. It is needed because every ASCII letter has a zero
    // byte in UTF-16, where a search for the terminator would stop.
    g_autofree char* units = g_convert(text.data(), static_cast<gssize>(text.size()), "UTF-16LE", "UTF-8", nullptr,
                                       &length, nullptr);
    // The size is the converted bytes plus the two of the mark. For "x" that is 2 + 2 = 4 bytes:
    // FF FE 78 00.
    g_file_set_contents(path.c_str(), (std::string("\xFF\xFE") + std::string(units, length)).c_str(),
                        static_cast<gssize>(length + 2), nullptr);
}

// The line !ArxeioEisodou divides the program from its input data. The page has to show the two
// parts in separate fields, with plain line feeds, and to put marker and carriage returns back
// when it saves.
const std::string kExercise = "ΠΡΟΓΡΑΜΜΑ Άσκηση\r\nΜΕΤΑΒΛΗΤΕΣ\r\n  ΑΚΕΡΑΙΕΣ: x\r\nΑΡΧΗ\r\n  ΔΙΑΒΑΣΕ x\r\n"
                              "  ΓΡΑΨΕ x\r\nΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ\r\n!ArxeioEisodou\r\n42\r\n";

// A file given on the command line or by the file manager, as GtkApplication hands it over.
void checkOpenFromDesktop(Workbench& bench, const std::string& folder) {
    const std::string exercise = folder + "/askisi.vex";
    writeUtf16(exercise, kExercise);
    {
        // The runs before left unsaved ΓΛΩΣΣΑ work: the page asks, as New does.
        Answerer discard(kDiscardQuestion, GTK_RESPONSE_OK);
        openInWindow(bench.window(), exercise);
        waitUntil([&] { return shown(bench, "status") == quoted("Άνοιξε: askisi.vex"); });
        check(discard.asked() == 1, "a file given to the window asks about unsaved work first");
    }
    // The line break before the marker belongs to the separator, so the code ends without one.
    expectEqual(field(bench, "code"),
                quoted("ΠΡΟΓΡΑΜΜΑ Άσκηση\nΜΕΤΑΒΛΗΤΕΣ\n  ΑΚΕΡΑΙΕΣ: x\nΑΡΧΗ\n  ΔΙΑΒΑΣΕ x\n  ΓΡΑΨΕ x\nΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ"),
                "a UTF-16 file given to the window shows its code");
    expectEqual(field(bench, "input-data"), quoted("42\n"), "and its input data");

    // Declining keeps the pupil's work.
    setCode(bench, "ΠΡΟΓΡΑΜΜΑ Δικό\nΑΡΧΗ\nΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ");
    // The file is a valid program, so nothing but the declined question can be the reason that it
    // does not appear.
    const std::string other = folder + "/allo.vex";
    writeUtf16(other, "ΠΡΟΓΡΑΜΜΑ Άλλο\r\nΑΡΧΗ\r\nΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ\r\n");
    {
        Answerer keep(kDiscardQuestion, GTK_RESPONSE_CANCEL);
        openInWindow(bench.window(), other);
        // The question is the event to wait for here: a declined open changes neither the status
        // nor the code.
        waitUntil([&] { return keep.asked() > 0; });
        // One more turn of the page's event loop lets it act on the answer, so that the code is
        // read after the decision and not before it.
        bench.eval("await new Promise((done) => setTimeout(done, 0)); return true;");
        check(keep.asked() == 1 && field(bench, "code").find("Δικό") != std::string::npos,
              "declining the question keeps the work on screen");
    }

    // The page's own messages for a file it cannot open.
    const std::string bad = folder + "/xwris-glossa.txt";
    g_file_set_contents(bad.c_str(), "abc\n", -1, nullptr);
    openInWindow(bench.window(), bad);
    waitUntil([&] { return shown(bench, "error") != quoted(""); });
    expectEqual(shown(bench, "error"),
                quoted("Δεν αναγνωρίστηκε η γλώσσα. Επίλεξε αρχείο .vex για ΓΛΩΣΣΑ ή .psg για Ψευδογλώσσα."),
                "a file the page cannot open gets the page's own message");
    openInWindow(bench.window(), folder + "/no-such-file.vex");
    // The message of the previous file may still be on show, so waiting for any error could end
    // too soon. The word searched for occurs only in the second message.
    waitUntil([&] { return shown(bench, "error").find("άνοιγμα") != std::string::npos; });
    expectEqual(shown(bench, "error"), quoted("Δεν ήταν δυνατό το άνοιγμα του αρχείου."),
                "a missing file is reported as the page reports an unreadable one");
    // The two files that only this check needs are removed; askisi.vex stays for the saving and
    // opening checks.
    g_remove(bad.c_str());
    g_remove(other.c_str());
}

// «Αποθήκευση» writes the opened file again without a dialog; «Αποθήκευση ως…» always asks.
void checkSaveInPlace(Workbench& bench, const std::string& folder) {
    const std::string exercise = folder + "/askisi.vex";
    {
        // The editor still holds the work that was kept in the check before, so opening the
        // exercise again brings the question, and this time it is discarded. The exercise becomes
        // the file that the next save goes to.
        Answerer discard(kDiscardQuestion, GTK_RESPONSE_OK);
        openInWindow(bench.window(), exercise);
        waitUntil([&] { return field(bench, "code").find("Άσκηση") != std::string::npos; });
    }
    // Puts away whatever message the failed opens left behind, so that it is not mistaken for a
    // result of the saves.
    bench.eval("document.getElementById('error').hidden = true; return true;");
    setCode(bench, "ΠΡΟΓΡΑΜΜΑ Λύση\nΑΡΧΗ\n  ΓΡΑΨΕ 1\nΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ");
    press(bench, "save");
    // Waits for either ending, so an unwanted dialog is reported at once instead of after the
    // whole guard time.
    waitUntil([&] { return openChooser() != nullptr || shown(bench, "status") == quoted("Αποθηκεύτηκε: askisi.vex"); });
    check(openChooser() == nullptr, "saving an opened file asks nothing");
    expectEqual(shown(bench, "status"), quoted("Αποθηκεύτηκε: askisi.vex"), "the save says where it wrote");
    // Only the code was changed, yet the marker and the 42 have to be there: a save writes both
    // fields, not just the edited one.
    expectEqual(savedText(exercise),
                "ΠΡΟΓΡΑΜΜΑ Λύση\r\nΑΡΧΗ\r\n  ΓΡΑΨΕ 1\r\nΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ\r\n!ArxeioEisodou\r\n42\r\n",
                "the opened file holds the new code and its input data");

    press(bench, "save-as");
    check(waitUntil([] { return openChooser() != nullptr; }), "«Αποθήκευση ως…» asks for a name");
    if (GtkFileChooser* chooser = openChooser()) {
        g_autofree char* current = gtk_file_chooser_get_current_folder(chooser);
        expectEqual(current != nullptr ? current : "", folder, "the save dialog starts in the file's folder");
        OverwriteAnswer none{GTK_RESPONSE_CANCEL};
        acceptChooser(folder, "antigrafo.vex", none);
    }
    waitUntil([&] { return shown(bench, "status") == quoted("Αποθηκεύτηκε: antigrafo.vex"); });
    expectEqual(shown(bench, "status"), quoted("Αποθηκεύτηκε: antigrafo.vex"), "a save as reports the new name");

    setCode(bench, "ΠΡΟΓΡΑΜΜΑ Δεύτερη\nΑΡΧΗ\nΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ");
    const std::string copy = folder + "/antigrafo.vex";
    press(bench, "save");
    // Looks at the file itself rather than at the status, which already names antigrafo.vex from
    // the save before.
    waitUntil([&] { return openChooser() != nullptr || savedText(copy).find("Δεύτερη") != std::string::npos; });
    // Besides the new content in the copy, the first file must still hold its earlier solution;
    // otherwise the save would have gone to the old path.
    check(openChooser() == nullptr && savedText(copy).find("Δεύτερη") != std::string::npos &&
              savedText(exercise).find("Λύση") != std::string::npos,
          "after a save as, saving writes the new file in place and leaves the first");
}

// The desktop's «Άνοιγμα αρχείου» is the system's dialog with the source files' filter.
void checkOpenDialog(Workbench& bench, const std::string& folder) {
    press(bench, "open");
    check(waitUntil([] { return openChooser() != nullptr; }), "«Άνοιγμα αρχείου» shows the system's open dialog");
    GtkFileChooser* chooser = openChooser();
    if (chooser == nullptr) return;
    std::string names;
    GSList* filters = gtk_file_chooser_list_filters(chooser);
    // The names are joined in the order in which the filters were added, so the comparison also
    // fixes their order in the dialog.
    for (GSList* item = filters; item != nullptr; item = item->next) {
        names += std::string(names.empty() ? "" : ", ") + gtk_file_filter_get_name(GTK_FILE_FILTER(item->data));
    }
    g_slist_free(filters);
    expectEqual(names, std::string(kOpenFilterName) + ", " + kAllFilesName, "the open dialog has the two filters");
    GtkFileFilter* current = gtk_file_chooser_get_filter(chooser);
    expectEqual(current != nullptr ? gtk_file_filter_get_name(current) : "", kOpenFilterName,
                "the source files' filter is chosen");
    if (current != nullptr) {
        auto shows = [&](const char* name) {
            GtkFileFilterInfo info{};
            // States which fields of the record are filled in. A filter rule that needs something
            // else, such as a MIME type, cannot match on this information.
            info.contains = GTK_FILE_FILTER_DISPLAY_NAME;
            info.display_name = name;
            return gtk_file_filter_filter(current, &info);
        };
        // The names also cover an upper-case ending and a Greek one, and the picture shows that
        // the filter does turn files away.
        check(shows("a.vex") && shows("B.PSG") && shows("c.txt") && shows("δ.γλώσσα") && !shows("e.png"),
              "the filter shows .vex, .psg, .txt and .γλώσσα files");
    }
    // The chooser reaches its folder asynchronously. The value is read again afterwards, so that a
    // timeout is reported with the folder it really stood in.
    waitUntil([&] {
        g_autofree char* where = gtk_file_chooser_get_current_folder(chooser);
        return where != nullptr && folder == where;
    });
    g_autofree char* where = gtk_file_chooser_get_current_folder(chooser);
    expectEqual(where != nullptr ? where : "", folder, "the open dialog starts in the current file's folder");

    gtk_file_chooser_select_filename(chooser, (folder + "/askisi.vex").c_str());
    // Selecting is asynchronous too; accepting earlier would answer the dialog with no file
    // chosen.
    waitUntil([&] {
        g_autofree char* chosen = gtk_file_chooser_get_filename(chooser);
        return chosen != nullptr;
    });
    {
        // Ready in case the page asks about unsaved work. Whether it does is not part of this
        // check, so the count is not looked at.
        Answerer discard(kDiscardQuestion, GTK_RESPONSE_OK);
        gtk_dialog_response(GTK_DIALOG(chooser), GTK_RESPONSE_ACCEPT);
        waitUntil([&] { return shown(bench, "status") == quoted("Άνοιξε: askisi.vex"); });
    }
    expectEqual(shown(bench, "status"), quoted("Άνοιξε: askisi.vex"), "the chosen file opens in the page");
}

// A save that fails says why in Greek and leaves the old bytes; a later good save clears it.
void checkSaveFailures(Workbench& bench, const std::string& full, const std::string& readOnly) {
    if (full.empty() || readOnly.empty()) {
        // Lines that start with # are remarks: they count neither as passed nor as failed.
        std::printf("# the failing saves were not tried: no small or read-only file system was given\n");
        return;
    }
    struct Case {
        std::string path;
        const char* reason;
    };
    // The order matters. The file on the full file system comes last and stays open in the page,
    // because the save that is tried again after the loop has to go to tiny.vex.
    const Case cases[] = {
        {readOnly + "/locked.vex", "ο φάκελος είναι μόνο για ανάγνωση"},
        {full + "/tiny.vex", "ο δίσκος είναι γεμάτος"},
    };
    for (const Case& test : cases) {
        const std::string before = readFile(test.path);
        {
            Answerer discard(kDiscardQuestion, GTK_RESPONSE_OK);
            openInWindow(bench.window(), test.path);
            waitUntil([&] { return shown(bench, "status").find("Άνοιξε") != std::string::npos; });
        }
        std::string code = "ΠΡΟΓΡΑΜΜΑ Μεγάλο\nΑΡΧΗ\n";
        // Makes the program too big for the space that is left. With their line ends the 400 lines
        // take 8,690 UTF-16 units, which is 17,380 bytes.
        for (int i = 0; i < 400; ++i) code += "  ΓΡΑΨΕ 'γραμμή " + std::to_string(i) + "'\n";
        setCode(bench, code + "ΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ");
        press(bench, "save");
        waitUntil([&] { return shown(bench, "error") != quoted(""); });
        const std::string name = displayName(test.path);
        // The message has three parts: the file's display name, the cause, and the assurance that
        // the old file is unchanged. The byte comparison below puts that last part to the test.
        expectEqual(shown(bench, "error"),
                    quoted("Το αρχείο «" + name + "» δεν αποθηκεύτηκε: " + test.reason +
                           ". Το αρχείο που υπήρχε έμεινε όπως ήταν."),
                    std::string("a failed save names the file and the reason: ") + test.reason);
        check(readFile(test.path) == before, "the failed save leaves the old bytes: " + name);
    }
    // The message as the pupil sees it, in both themes; the dark one stays for the restart.
    snapshot(bench, "-save-failed");
    press(bench, "theme-toggle");
    snapshot(bench, "-save-failed-dark");
    // Room again on the full file system: the same save goes through and the message goes away.
    g_remove((full + "/filler").c_str());
    press(bench, "save");
    waitUntil([&] { return shown(bench, "status") == quoted("Αποθηκεύτηκε: tiny.vex"); });
    // Both halves are needed: the error has to be gone from the screen, and the long program has
    // to be in the file.
    check(shown(bench, "error") == quoted("") && savedText(full + "/tiny.vex").find("Μεγάλο") != std::string::npos,
          "a later good save clears the earlier error", shown(bench, "error"));
    snapshot(bench, "-saved");
}

// The licence and notices window: over the workbench, closed by Esc and Ctrl+W, a plain title,
// and its link back to the workbench works.
void checkTextWindow(Workbench& bench) {
    // Opens a packaged text through a link that asks for a new window and returns that window, or
    // null when none came. It also waits until the window is mapped, because typeKey() needs its
    // GdkWindow.
    auto open = [&](const char* href) {
        bench.eval(std::string("const a = document.createElement('a'); a.href = '") + href +
                   "'; a.target = '_blank'; document.body.append(a); a.click(); a.remove(); return true;");
        waitUntil([&] { return textWindow(bench.window()) != nullptr; });
        GtkWindow* texts = textWindow(bench.window());
        if (texts == nullptr) return texts;
        auto* view = WEBKIT_WEB_VIEW(gtk_bin_get_child(GTK_BIN(texts)));
        waitUntil([&] { return pageIdle(view) && gtk_widget_get_mapped(GTK_WIDGET(texts)); });
        return texts;
    };
    GtkWindow* texts = open("NOTICES.html");
    if (texts == nullptr) {
        check(false, "the notices open");
        return;
    }
    // Being transient for the workbench is what makes the window manager keep the texts window
    // above it.
    check(gtk_window_get_transient_for(texts) == bench.window(), "the texts window stands over the workbench");
    auto* view = WEBKIT_WEB_VIEW(gtk_bin_get_child(GTK_BIN(texts)));
    const std::string title = gtk_window_get_title(texts);
    // For an HTML text the view has a title of its own. "(none)" is a value that the window's
    // title should not equal, so a missing title shows up as a failure.
    expectEqual(title, webkit_web_view_get_title(view) != nullptr ? webkit_web_view_get_title(view) : "(none)",
                "the texts window has the text's own title");

    // «Επιστροφή στην εφαρμογή»
    webkit_web_view_load_uri(view, "vex://app/index.html");
    check(waitUntil([&] { return textWindow(bench.window()) == nullptr; }),
          "the link back to the workbench closes the texts window");

    struct Key {
        guint keyval;
        GdkModifierType modifiers;
        const char* name;
    };
    // Each key closes the window it is sent to, so a new one is opened in each round.
    for (const Key key : {Key{GDK_KEY_Escape, static_cast<GdkModifierType>(0), "Esc"},
                          Key{GDK_KEY_w, GDK_CONTROL_MASK, "Ctrl+W"}}) {
        texts = open("LICENSE-MIT.txt");
        if (texts == nullptr) continue;
        if (key.keyval == GDK_KEY_Escape) expectEqual(gtk_window_get_title(texts), "LICENSE-MIT.txt", "a plain text is titled by its file");
        // Sent to the window rather than to the view inside it, so that the window's own key
        // handling receives it.
        typeKey(GTK_WIDGET(texts), key.keyval, key.modifiers);
        check(waitUntil([&] { return textWindow(bench.window()) == nullptr; }),
              std::string(key.name) + " closes the texts window");
    }
}

// With no mail program, a mail link shows its address instead of doing nothing.
void checkMailWithoutProgram(Workbench& bench) {
    g_autoptr(GAppInfo) mail = g_app_info_get_default_for_uri_scheme("mailto");
    // With a mail program installed the call below would really start it, so the check is left out
    // on such a machine.
    if (mail != nullptr) {
        std::printf("# the mail link's fallback was not tried: this machine has a mail program\n");
        return;
    }
    // Called directly, because the workbench in this driver records addresses and would never
    // reach the system's handler.
    openWithSystem(bench.window(), "mailto:vex@example.org?subject=VEX");
    check(waitUntil([] { return messageDialog(kNoMailProgramTitle) != nullptr; }),
          "a mail link with no mail program says so");
    GtkDialog* dialog = messageDialog(kNoMailProgramTitle);
    if (dialog == nullptr) return;
    std::string address;
    GtkWidget* area = gtk_message_dialog_get_message_area(GTK_MESSAGE_DIALOG(dialog));
    GList* children = gtk_container_get_children(GTK_CONTAINER(area));
    for (GList* item = children; item != nullptr; item = item->next) {
        // The address is offered in an entry, from which it can be copied. Without an entry
        // `address` stays empty and the comparison fails.
        if (GTK_IS_ENTRY(item->data)) address = gtk_entry_get_text(GTK_ENTRY(item->data));
    }
    g_list_free(children);
    // The mailto: prefix and the subject after the question mark must not be part of what is
    // shown.
    expectEqual(address, "vex@example.org", "and shows the address to copy");
    gtk_dialog_response(dialog, GTK_RESPONSE_CLOSE);
}

// The page's web processes: the children of this process that WebKit started for pages.
std::vector<pid_t> webProcesses() {
    std::vector<pid_t> found;
    DIR* proc = opendir("/proc");
    if (proc == nullptr) return found;
    while (dirent* entry = readdir(proc)) {
        const pid_t pid = static_cast<pid_t>(std::atoi(entry->d_name));
        // atoi() gives 0 for entries such as self or meminfo, and so only the numbered process
        // folders remain.
        if (pid <= 0) continue;
        const std::string stat = readFile(std::string("/proc/") + entry->d_name + "/stat");
        // The name stands in parentheses and may hold some itself, so it runs from the first
        // opening one to the last closing one.
        const std::size_t open = stat.find('('), close = stat.rfind(')');
        if (open == std::string::npos || close == std::string::npos) continue;
        const std::string name = stat.substr(open + 1, close - open - 1);
        int parent = 0;
        // After the name come the state letter and the parent's id: from "12 (name) S 7" the
        // letter is skipped and 7 is read.
        std::sscanf(stat.c_str() + close + 2, "%*c %d", &parent);
        // The kernel keeps only 15 characters of a process name, so WebKitWebProcess appears
        // without its last letter. The parent test leaves out the web processes of other programs.
        if (parent == getpid() && name.starts_with("WebKitWebProces")) found.push_back(pid);
    }
    closedir(proc);
    return found;
}

void checkPageProcessDeath(Workbench& bench) {
    // The mark lives in the page's window object, so a document loaded by a new process does not
    // have it.
    bench.eval("window.beforeDeath = true; return true;");
    const std::vector<pid_t> pages = webProcesses();
    check(!pages.empty(), "the page's web process is found");
    // SIGKILL cannot be caught, so the page gets no chance to finish anything, just as in a crash.
    for (const pid_t pid : pages) kill(pid, SIGKILL);
    check(waitUntil([&] {
              // While no process answers, evaluate() returns an error text, which simply does not
              // match, and the wait goes on. A document that still had the mark would answer
              // false.
              return pageIdle(bench.view()) &&
                     bench.eval("return window.beforeDeath === undefined && document.readyState;") == "\"complete\"";
          }),
          "the window reloads the page when its process dies");
}

// Needs a workbench of its own, because the one before it has been closed. It runs at the end of
// the restart run, since it stops and then kills every page process of the driver.
void checkStoppedPageCloses(WebKitWebContext* web, GList* icons) {
    Workbench bench(web, icons);
    waitUntil([&] { return pageIdle(bench.view()) && bench.eval("return document.readyState;") == "\"complete\""; });
    const std::vector<pid_t> pages = webProcesses();
    // A stopped process is alive but answers nothing, so WebKit does not report it as dead and the
    // host has to notice the silence itself. No script may be evaluated from here on.
    for (const pid_t pid : pages) kill(pid, SIGSTOP);
    gtk_window_close(bench.window());
    const bool asked = waitUntil([] { return messageDialog(kUnresponsiveTitle) != nullptr; });
    check(asked, "a stopped page's window asks the host's own question");
    if (GtkDialog* question = messageDialog(kUnresponsiveTitle)) gtk_dialog_response(question, GTK_RESPONSE_OK);
    check(waitUntil([&] { return bench.window() == nullptr; }), "and closes without saving when told");
    // A stopped process stays in memory until someone continues or kills it; SIGKILL works on it
    // without continuing it first.
    for (const pid_t pid : pages) kill(pid, SIGKILL);
}

// The CPU time (user and system, in clock ticks) of the given processes.
long long cpuTicks(const std::vector<pid_t>& pids) {
    long long total = 0;
    for (const pid_t pid : pids) {
        const std::string stat = readFile("/proc/" + std::to_string(pid) + "/stat");
        const std::size_t close = stat.rfind(')');
        if (close == std::string::npos) continue;
        unsigned long user = 0, system = 0;
        // Counted from behind the name: the state, five signed and five unsigned fields are
        // skipped, and the next two are the user and the system time.
        std::sscanf(stat.c_str() + close + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lu %lu", &user, &system);
        total += static_cast<long long>(user + system);
    }
    return total;
}

int measureIdleCpu(WebKitWebContext* web, GList* icons, const std::string& policy) {
    Workbench bench(web, icons);
    WebKitSettings* settings = webkit_web_view_get_settings(bench.view());
    // Any word other than "never" selects the on-demand policy.
    webkit_settings_set_hardware_acceleration_policy(
        settings, policy == "never" ? WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER : WEBKIT_HARDWARE_ACCELERATION_POLICY_ON_DEMAND);
    // Loads the page once more, so that what is measured was built with the policy already in
    // force.
    webkit_web_view_reload(bench.view());
    waitUntil([&] { return pageIdle(bench.view()) && bench.eval("return document.readyState;") == "\"complete\""; });
    // The focused editor shows the blinking caret, which is the only activity that the measurement
    // is meant to see.
    bench.eval("const code = document.getElementById('code'); code.focus(); return document.activeElement === code;");
    // Settle, then measure for a while with nothing but the caret moving.
    const auto spin = [](gint64 micros) {
        const gint64 end = g_get_monotonic_time() + micros;
        while (g_get_monotonic_time() < end) {
            g_main_context_iteration(nullptr, FALSE);
            // Rests between rounds, so that the driver itself does not compete with the page
            // process for the processor.
            g_usleep(5000);
        }
    };
    spin(3 * G_USEC_PER_SEC);
    // Taken once, after the page has settled, and used for both readings, so the difference is
    // between the same processes.
    const std::vector<pid_t> pages = webProcesses();
    const long long before = cpuTicks(pages);
    const gint64 start = g_get_monotonic_time();
    spin(20 * G_USEC_PER_SEC);
    const double seconds = static_cast<double>(g_get_monotonic_time() - start) / G_USEC_PER_SEC;
    // Ticks divided by the ticks per second give seconds of CPU. With 100 ticks a second, 50 ticks
    // are 0.5 s, and over 20 s that prints as 2.50%.
    const double used = static_cast<double>(cpuTicks(pages) - before) / static_cast<double>(sysconf(_SC_CLK_TCK));
    std::printf("idle page process CPU, compositing %s: %.2f%% of one core over %.0f s\n", policy.c_str(),
                100.0 * used / seconds, seconds);

    // And whether the page is slower for it: a run that fills the console, and scrolling it.
    const gint64 runStart = g_get_monotonic_time();
    // The time also includes runProgram()'s own setting up and its polling of the status, so the
    // figure serves to compare the policies with each other rather than as an exact duration.
    const std::string run = runProgram(bench, "glossa",
                                       "ΠΡΟΓΡΑΜΜΑ Π\nΜΕΤΑΒΛΗΤΕΣ\n  ΑΚΕΡΑΙΕΣ: i\nΑΡΧΗ\n  ΓΙΑ i ΑΠΟ 1 ΜΕΧΡΙ 20000\n"
                                       "    ΓΡΑΨΕ 'γραμμή ', i\n  ΤΕΛΟΣ_ΕΠΑΝΑΛΗΨΗΣ\nΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ\n");
    const double runSeconds = static_cast<double>(g_get_monotonic_time() - runStart) / G_USEC_PER_SEC;
    // Each step scrolls by 400 pixels and then waits for a frame, so the total shows how fast
    // frames come. At 60 frames a second the 60 steps take about 1000 ms.
    const std::string scrolled = bench.eval(
        "const out = document.getElementById('output'); const start = performance.now();"
        "for (let i = 0; i < 60; i++) { out.scrollTop = i * 400; await new Promise(requestAnimationFrame); }"
        "return Math.round(performance.now() - start);");
    std::printf("compositing %s: 20000 lines printed and shown in %.2f s (%s), 60 scrolled frames in %s ms\n",
                policy.c_str(), runSeconds, run.substr(0, 16).c_str(), scrolled.c_str());
    return 0;
}

// Opens a file the way the file manager does, in a process of its own.
void desktopOpen(const std::string& path) {
    // The list has to end with a null pointer. The path is an argument of its own and no shell is
    // involved, so blanks in it need no quoting.
    const char* argv[] = {"gio", "open", path.c_str(), nullptr};
    g_autoptr(GError) error = nullptr;
    // Returns as soon as the process has started. Only a failure to start is reported here;
    // whether the file arrived is for the caller to see in the page.
    if (!g_spawn_async(nullptr, const_cast<char**>(argv), nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr, nullptr,
                       &error)) {
        check(false, "gio open " + path, error->message);
    }
}

int checkDesktopOpen(WebKitWebContext* web, GList* icons, const std::string& first, const std::string& second) {
    g_autoptr(GtkApplication) application = createApplication(web, icons, WindowServices{openWithSystem});
    g_autoptr(GError) error = nullptr;
    // Registering claims the application's name on the session bus. If another instance already
    // holds it, this process becomes a remote one and opened files would go there, so the checks
    // need both conditions.
    const bool registered = g_application_register(G_APPLICATION(application), nullptr, &error);
    check(registered && !g_application_get_is_remote(G_APPLICATION(application)),
          "the workbench is the session's one instance", error != nullptr ? error->message : "another one runs");
    // Makes the application show its window. g_application_run() is not used: the driver's own
    // waits turn the main loop, which also brings in the opened files.
    g_application_activate(G_APPLICATION(application));
    GtkWindow* window = applicationWindow(application);
    if (window == nullptr) return 1;
    WebKitWebView* view = mainWebView(window);
    waitUntil([&] { return pageIdle(view) && evaluate(view, "return document.readyState;") == "\"complete\""; });
    auto value = [&](const char* id) {
        return evaluate(view, std::string("return document.getElementById('") + id + "').value;");
    };

    desktopOpen(first);
    // The word searched for must occur in the first file given by the caller, as Δεύτερο must in
    // the second; the first also has to carry 42 as its input data.
    check(waitUntil([&] { return value("code").find("Άσκηση") != std::string::npos; }),
          "a .vex file opened from the desktop shows its code in the window", value("code"));
    expectEqual(value("input-data"), quoted("42\n"), "and its input data");
    // A line break added at the end is enough to count as unsaved work, which the second file then
    // has to ask about.
    evaluate(view, "const code = document.getElementById('code'); code.value += '\\n'; "
                   "code.dispatchEvent(new Event('input', {bubbles: true})); return true;");

    int asked = 0;
    {
        Answerer discard(kDiscardQuestion, GTK_RESPONSE_OK);
        desktopOpen(second);
        waitUntil([&] { return value("code").find("Δεύτερο") != std::string::npos; });
        // Read while the Answerer still exists, since its count goes with it at the end of the
        // block.
        asked = discard.asked();
    }
    check(asked == 1, "a second start with another file asks about the unsaved work in the same window");
    // A single visible toplevel shows both that no second window was opened and that the question
    // has gone from the screen.
    check(value("code").find("Δεύτερο") != std::string::npos && toplevels().size() == 1,
          "and opens the file there, in the one window", value("code"));
    // Destroying sends no delete event, so the host gets no occasion to ask about unsaved work.
    gtk_widget_destroy(GTK_WIDGET(window));
    // Prints its own totals, because main() returns this function's result without going through
    // its own ending.
    std::printf("%d passed, %d failed\n", passed, failed);
    return failed == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    const bool afterRestart = argc > 1 && std::strcmp(argv[1], "--after-restart") == 0;
    std::string fullFolder;
    std::string readOnlyFolder;
    // Options are read in pairs of a name and a value, so a value that looks like an option is not
    // taken for one. A lone --after-restart has no partner, and the loop does not run for it.
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--screenshot") == 0) screenshotFile = argv[i + 1];
        if (std::strcmp(argv[i], "--full") == 0) fullFolder = argv[i + 1];
        if (std::strcmp(argv[i], "--read-only") == 0) readOnlyFolder = argv[i + 1];
    }

    AppContext context = buildAppContextOrExit();
    // False means that no display could be opened; gtk_init() would have ended the process by
    // itself.
    if (!gtk_init_check(&argc, &argv)) failStart(kStartFailureMessage);
    // One context for the whole process, whichever mode runs: windows made from it share the
    // stored data that the restart run looks for.
    g_autoptr(WebKitWebContext) web = createWebContext(context.dataDirectory, context.cacheDirectory);
    if (argc > 2 && std::strcmp(argv[1], "--idle-cpu") == 0) return measureIdleCpu(web, context.icons, argv[2]);
    if (argc > 3 && std::strcmp(argv[1], "--desktop-open") == 0) {
        return checkDesktopOpen(web, context.icons, argv[2], argv[3]);
    }

    Workbench bench(web, context.icons);
    check(waitUntil(
              [&] { return pageIdle(bench.view()) && bench.eval("return document.readyState;") == "\"complete\""; }),
          "the document loads");

    if (afterRestart) {
        // A missing key gives the JSON word null, which never equals the quoted value.
        expectEqual(bench.eval(std::string("return localStorage.getItem('") + kStoredKey + "');"), quoted(kStoredValue),
                    "local storage survives a restart");
        // Used up here, so a second restart run cannot pass on what an earlier first run left
        // behind.
        bench.eval(std::string("localStorage.removeItem('") + kStoredKey + "'); return true;");
        // Leaving without saving was a clean end: its drafts went with it, nothing comes back.
        expectEqual(bench.eval(kHoldsDrafts) + " " + bench.eval("return document.querySelector('.drafts-notice') === null;"),
                    "false true", "leaving without saving left no drafts to restore");
        GdkRGBA shown;
        GdkRGBA page;
        webkit_web_view_get_background_color(bench.view(), &shown);
        const std::string css = bench.eval("return getComputedStyle(document.body).backgroundColor;");
        // Compared as eight-bit channels, as the view keeps them.
        g_autofree char* colour = gdk_rgba_to_string(&shown);
        // The page's colour arrives as a JSON string, so its outer quotes are cut off: "rgb(1, 2,
        // 3)" becomes rgb(1, 2, 3). If it cannot be parsed, the raw text is compared instead and
        // appears in the failure.
        g_autofree char* expected = gdk_rgba_parse(&page, css.substr(1, css.size() - 2).c_str()) ? gdk_rgba_to_string(&page)
                                                                                                 : g_strdup(css.c_str());
        expectEqual(colour, expected, "the view starts in the page's own background, kept from the last close");
        expectEqual(bench.eval("return document.documentElement.dataset.theme;"), "\"dark\"",
                    "the dark theme chosen before the restart is back");
        checkPageProcessDeath(bench);
        gtk_window_close(bench.window());
        // The wait ends with either event, so an unwanted question is reported right away; the
        // second condition then tells which of the two it was.
        check(waitUntil([&] { return bench.window() == nullptr || messageDialog(kLeaveTitle) != nullptr; }) &&
                  bench.window() == nullptr,
              "closing an untouched workbench asks nothing");
        checkStoppedPageCloses(web, context.icons);
    } else {
        // The checks below share one page and this folder, so their order is part of the test.
        // checkSave() needs the folder empty, checkSaveInPlace() and checkOpenDialog() use the
        // askisi.vex that checkOpenFromDesktop() wrote, and checkClose() ends with the window
        // gone.
        g_autofree char* folder = g_dir_make_tmp("vex-host-save-XXXXXX", nullptr);
        checkWindow(bench);
        checkDocument(bench);
        checkBridge(bench);
        checkSave(bench, folder);
        checkTableExport(bench, folder);
        checkLinks(bench);
        checkRuns(bench);
        checkOpenFromDesktop(bench, folder);
        checkSaveInPlace(bench, folder);
        checkOpenDialog(bench, folder);
        checkSaveFailures(bench, fullFolder, readOnlyFolder);
        // checkSaveFailures() switches the theme only when it has both file systems. Doing it here
        // in the other case lets the restart run expect the dark theme either way.
        if (fullFolder.empty() || readOnlyFolder.empty()) press(bench, "theme-toggle");
        checkTextWindow(bench);
        checkMailWithoutProgram(bench);
        // The empty suffix makes this the picture that gets the name given on the command line.
        snapshot(bench, "");
        // Written before the window closes, as it needs a living page. The script is built with
        // quoted(), so the Greek text arrives as a proper literal.
        bench.eval(std::string("localStorage.setItem('") + kStoredKey + "', " + quoted(kStoredValue) +
                   "); return true;");
        checkClose(bench);
        // g_rmdir() removes only an empty folder, so a check that leaves another file there needs
        // its name in this list. Names that were never written are passed over without an error.
        for (const char* name : {"askisi", "askisi.vex", "antigrafo.vex", "Βήματα_πίνακας_τιμών.csv"}) {
            g_remove((std::string(folder) + "/" + name).c_str());
        }
        g_rmdir(folder);
    }
    // Let the view's processes finish their work as the real application does when it quits.
    g_clear_object(&web);
    // Runs the loop until nothing is pending, so that the clean-up set off by releasing the
    // context is carried out before the process ends.
    waitUntil([] { return !g_main_context_pending(nullptr); });

    std::printf("%d passed, %d failed\n", passed, failed);
    return failed == 0 ? 0 : 1;
}
