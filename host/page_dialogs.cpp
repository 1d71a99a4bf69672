/*
 * Answers the page's script dialogs with GTK message dialogs, without blocking the main loop.
 * handlePageDialogs connects onScriptDialog, which builds the dialog, stores what the answer will
 * need in an OpenDialog and returns at once; onResponse later hands the answer to WebKit and
 * releases everything. The response ids carry the meaning throughout: GTK_RESPONSE_OK accepts, and
 * any other response counts as a refusal.
 */
#include "page_dialogs.hpp"

#include <gtk/gtk.h>

#include "app_config.hpp"

namespace vex::host {

namespace {

constexpr const char* kOkButton = "Εντάξει";
constexpr const char* kCancelButton = "Άκυρο";
constexpr auto kModal = static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT);

// One per shown dialog, allocated in onScriptDialog and freed in onResponse. It owns a reference
// to `script`; `entry` belongs to the dialog's widget tree and is gone once the dialog is
// destroyed.
struct OpenDialog {
    WebKitScriptDialog* script;
    GtkWidget* entry;  // the prompt's text field, or null
};

void onResponse(GtkDialog* dialog, int response, gpointer data) {
    auto* open = static_cast<OpenDialog*>(data);
    // Escape or the window's close button arrives as GTK_RESPONSE_DELETE_EVENT, so it answers like
    // Cancel.
    const bool accepted = response == GTK_RESPONSE_OK;
    switch (webkit_script_dialog_get_dialog_type(open->script)) {
        case WEBKIT_SCRIPT_DIALOG_CONFIRM:
        case WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM:
            webkit_script_dialog_confirm_set_confirmed(open->script, accepted);
            break;
        case WEBKIT_SCRIPT_DIALOG_PROMPT:
            // A prompt left with Cancel answers null: the text is set only when accepted.
            if (accepted)
                webkit_script_dialog_prompt_set_text(open->script, gtk_entry_get_text(GTK_ENTRY(open->entry)));
            break;
        case WEBKIT_SCRIPT_DIALOG_ALERT:
            break;
    }
    // Closing lets the page's script go on, so the answer must be set before it.
    webkit_script_dialog_close(open->script);
    webkit_script_dialog_unref(open->script);
    g_free(open);
    gtk_widget_destroy(GTK_WIDGET(dialog));
}

GtkWindow* windowOf(WebKitWebView* view) {
    // For a view outside any window this is the topmost widget, possibly the view itself; the type
    // check turns that into a null parent.
    GtkWidget* toplevel = gtk_widget_get_toplevel(GTK_WIDGET(view));
    return GTK_IS_WINDOW(toplevel) ? GTK_WINDOW(toplevel) : nullptr;
}

GtkWidget* newPageQuestion(GtkWindow* parent, WebKitScriptDialog* script, GtkWidget** entry) {
    GtkWidget* dialog = gtk_message_dialog_new(parent, kModal, GTK_MESSAGE_QUESTION, GTK_BUTTONS_NONE, "%s",
                                               webkit_script_dialog_get_message(script));
    gtk_window_set_title(GTK_WINDOW(dialog), kApplicationTitle);
    // The cases add up by falling through: a prompt gets the entry, Cancel and OK, a confirm gets
    // Cancel and OK, an alert gets OK alone.
    switch (webkit_script_dialog_get_dialog_type(script)) {
        case WEBKIT_SCRIPT_DIALOG_PROMPT:
            *entry = gtk_entry_new();
            gtk_entry_set_text(GTK_ENTRY(*entry), webkit_script_dialog_prompt_get_default_text(script));
            // Enter in the text field triggers the default response, set to OK below.
            gtk_entry_set_activates_default(GTK_ENTRY(*entry), TRUE);
            gtk_box_pack_end(GTK_BOX(gtk_message_dialog_get_message_area(GTK_MESSAGE_DIALOG(dialog))), *entry, FALSE,
                             FALSE, 0);
            gtk_widget_show(*entry);
            [[fallthrough]];
        case WEBKIT_SCRIPT_DIALOG_CONFIRM:
            gtk_dialog_add_button(GTK_DIALOG(dialog), kCancelButton, GTK_RESPONSE_CANCEL);
            [[fallthrough]];
        default:
            gtk_dialog_add_button(GTK_DIALOG(dialog), kOkButton, GTK_RESPONSE_OK);
            gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
            break;
    }
    return dialog;
}

gboolean onScriptDialog(WebKitWebView* view, WebKitScriptDialog* script, gpointer) {
    GtkWidget* entry = nullptr;
    GtkWidget* dialog = webkit_script_dialog_get_dialog_type(script) == WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM
                            ? newLeaveQuestion(windowOf(view), kLeaveTitle, kLeaveDetail, kStayButton, kReloadButton)
                            : newPageQuestion(windowOf(view), script, &entry);
    // The answer comes after this handler has returned, so the script dialog is kept alive by an
    // extra reference until onResponse drops it.
    auto* open = g_new(OpenDialog, 1);
    *open = OpenDialog{webkit_script_dialog_ref(script), entry};
    g_signal_connect(dialog, "response", G_CALLBACK(onResponse), open);
    gtk_widget_show(dialog);
    // TRUE tells WebKit that the dialog is handled, so it shows none of its own.
    return TRUE;
}

}  // namespace

GtkWidget* newLeaveQuestion(GtkWindow* parent, const char* title, const char* detail, const char* stay,
                            const char* leave) {
    GtkWidget* dialog = gtk_message_dialog_new(parent, kModal, GTK_MESSAGE_WARNING, GTK_BUTTONS_NONE, "%s", title);
    gtk_window_set_title(GTK_WINDOW(dialog), kApplicationTitle);
    gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s", detail);
    gtk_dialog_add_button(GTK_DIALOG(dialog), stay, GTK_RESPONSE_CANCEL);
    // Leaving is the OK response, which onResponse passes on as a confirmed unload.
    gtk_dialog_add_button(GTK_DIALOG(dialog), leave, GTK_RESPONSE_OK);
    // Enter keeps the work.
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL);
    return dialog;
}

void handlePageDialogs(WebKitWebView* view) {
    g_signal_connect(view, "script-dialog", G_CALLBACK(onScriptDialog), nullptr);
}

}  // namespace vex::host
