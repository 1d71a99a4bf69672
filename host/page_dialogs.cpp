#include "page_dialogs.hpp"

#include <gtk/gtk.h>

#include "app_config.hpp"

namespace vex::host {

namespace {

constexpr const char* kOkButton = "Εντάξει";
constexpr const char* kCancelButton = "Άκυρο";

struct OpenDialog {
    WebKitScriptDialog* script;
    GtkWidget* entry;  // the prompt's text field, or null
};

void onResponse(GtkDialog* dialog, int response, gpointer data) {
    auto* open = static_cast<OpenDialog*>(data);
    const bool accepted = response == GTK_RESPONSE_OK;
    switch (webkit_script_dialog_get_dialog_type(open->script)) {
        case WEBKIT_SCRIPT_DIALOG_CONFIRM:
        case WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM:
            webkit_script_dialog_confirm_set_confirmed(open->script, accepted);
            break;
        case WEBKIT_SCRIPT_DIALOG_PROMPT:
            // A prompt left with Cancel answers null: the text is set only when accepted.
            if (accepted) webkit_script_dialog_prompt_set_text(open->script, gtk_entry_get_text(GTK_ENTRY(open->entry)));
            break;
        case WEBKIT_SCRIPT_DIALOG_ALERT:
            break;
    }
    webkit_script_dialog_close(open->script);
    webkit_script_dialog_unref(open->script);
    g_free(open);
    gtk_widget_destroy(GTK_WIDGET(dialog));
}

gboolean onScriptDialog(WebKitWebView* view, WebKitScriptDialog* script, gpointer) {
    GtkWidget* toplevel = gtk_widget_get_toplevel(GTK_WIDGET(view));
    GtkWindow* parent = GTK_IS_WINDOW(toplevel) ? GTK_WINDOW(toplevel) : nullptr;
    const WebKitScriptDialogType type = webkit_script_dialog_get_dialog_type(script);
    const bool leaving = type == WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM;

    GtkWidget* dialog = gtk_message_dialog_new(parent, static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
                                               leaving ? GTK_MESSAGE_WARNING : GTK_MESSAGE_QUESTION,
                                               GTK_BUTTONS_NONE, "%s",
                                               leaving ? kLeaveTitle : webkit_script_dialog_get_message(script));
    gtk_window_set_title(GTK_WINDOW(dialog), kApplicationTitle);
    if (leaving) gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s", kLeaveDetail);

    GtkWidget* entry = nullptr;
    switch (type) {
        case WEBKIT_SCRIPT_DIALOG_ALERT:
            gtk_dialog_add_button(GTK_DIALOG(dialog), kOkButton, GTK_RESPONSE_OK);
            break;
        case WEBKIT_SCRIPT_DIALOG_PROMPT:
            entry = gtk_entry_new();
            gtk_entry_set_text(GTK_ENTRY(entry), webkit_script_dialog_prompt_get_default_text(script));
            gtk_entry_set_activates_default(GTK_ENTRY(entry), TRUE);
            gtk_box_pack_end(GTK_BOX(gtk_message_dialog_get_message_area(GTK_MESSAGE_DIALOG(dialog))), entry, FALSE,
                             FALSE, 0);
            gtk_widget_show(entry);
            [[fallthrough]];
        case WEBKIT_SCRIPT_DIALOG_CONFIRM:
            gtk_dialog_add_button(GTK_DIALOG(dialog), kCancelButton, GTK_RESPONSE_CANCEL);
            gtk_dialog_add_button(GTK_DIALOG(dialog), kOkButton, GTK_RESPONSE_OK);
            break;
        case WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM:
            gtk_dialog_add_button(GTK_DIALOG(dialog), kStayButton, GTK_RESPONSE_CANCEL);
            gtk_dialog_add_button(GTK_DIALOG(dialog), kLeaveButton, GTK_RESPONSE_OK);
            break;
    }
    // Enter keeps the work: staying is the default of the leave-page question.
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), leaving ? GTK_RESPONSE_CANCEL : GTK_RESPONSE_OK);

    auto* open = g_new(OpenDialog, 1);
    *open = OpenDialog{webkit_script_dialog_ref(script), entry};
    g_signal_connect(dialog, "response", G_CALLBACK(onResponse), open);
    gtk_widget_show(dialog);
    return TRUE;
}

}  // namespace

void handlePageDialogs(WebKitWebView* view) { g_signal_connect(view, "script-dialog", G_CALLBACK(onScriptDialog), nullptr); }

}  // namespace vex::host
