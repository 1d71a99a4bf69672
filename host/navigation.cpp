/*
 * Hands addresses to the desktop and reads WebKit's policy decisions for the views' handlers. A
 * mail address with no default program goes to a GTK dialog instead; the other functions take the
 * address or the user gesture out of a decision, or drop a response that cannot be displayed.
 * Nothing is kept between calls: the dialog's entry travels as its signal's data.
 */
#include "navigation.hpp"

namespace vex::host {

namespace {

constexpr int kCopyResponse = 1;

// Copying leaves the dialog open; any other response, closing the window included, destroys it and
// the entry with it.
void onMailAnswer(GtkDialog* dialog, int response, gpointer entry) {
    if (response != kCopyResponse) {
        gtk_widget_destroy(GTK_WIDGET(dialog));
        return;
    }
    gtk_clipboard_set_text(gtk_widget_get_clipboard(GTK_WIDGET(dialog), GDK_SELECTION_CLIPBOARD),
                           gtk_entry_get_text(GTK_ENTRY(entry)), -1);
}

void showMailAddress(GtkWindow* parent, const std::string& uri) {
    g_autoptr(GUri) parsed = g_uri_parse(uri.c_str(), G_URI_FLAGS_NONE, nullptr);
    // For mailto the path is the bare address: a ?subject= part falls into the query and is not
    // shown. The text belongs to parsed, which lives to the end of the function.
    const char* address = parsed != nullptr ? g_uri_get_path(parsed) : "";
    GtkWidget* dialog =
        gtk_message_dialog_new(parent, static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
                               GTK_MESSAGE_INFO, GTK_BUTTONS_NONE, "%s", kNoMailProgramTitle);
    gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "Γράψε από το δικό σου πρόγραμμα στη διεύθυνση:");
    GtkWidget* entry = gtk_entry_new();
    gtk_entry_set_text(GTK_ENTRY(entry), address);
    gtk_editable_set_editable(GTK_EDITABLE(entry), FALSE);
    gtk_box_pack_end(GTK_BOX(gtk_message_dialog_get_message_area(GTK_MESSAGE_DIALOG(dialog))), entry, FALSE, FALSE, 0);
    gtk_widget_show(entry);
    gtk_dialog_add_button(GTK_DIALOG(dialog), "Αντιγραφή", kCopyResponse);
    gtk_dialog_add_button(GTK_DIALOG(dialog), "Κλείσιμο", GTK_RESPONSE_CLOSE);
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_CLOSE);
    g_signal_connect(dialog, "response", G_CALLBACK(onMailAnswer), entry);
    gtk_widget_show(dialog);
    gtk_editable_select_region(GTK_EDITABLE(entry), 0, -1);
}

}  // namespace

void openWithSystem(GtkWindow* parent, const std::string& uri) {
    // With a parent window GTK launches asynchronously and reports no failure: ask first whether
    // any program takes mail.
    if (g_str_has_prefix(uri.c_str(), "mailto:")) {
        g_autoptr(GAppInfo) mail = g_app_info_get_default_for_uri_scheme("mailto");
        if (mail == nullptr) {
            showMailAddress(parent, uri);
            return;
        }
    }
    g_autoptr(GError) error = nullptr;
    if (!gtk_show_uri_on_window(parent, uri.c_str(), GDK_CURRENT_TIME, &error)) {
        g_warning("cannot open %s: %s", uri.c_str(), error->message);
    }
}

// For navigation and new-window decisions only, since the cast does not fit a response. The string
// belongs to the request: copy it to keep it longer.
const char* navigationUri(WebKitPolicyDecision* decision) {
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    return webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
}

bool fromUserGesture(WebKitPolicyDecision* decision) {
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    return webkit_navigation_action_is_user_gesture(action);
}

bool refuseUnshowable(WebKitPolicyDecision* decision) {
    // False leaves the decision untouched, so a handler returning it lets WebKit take its default
    // action.
    if (webkit_response_policy_decision_is_mime_type_supported(WEBKIT_RESPONSE_POLICY_DECISION(decision))) return false;
    webkit_policy_decision_ignore(decision);
    return true;
}

}  // namespace vex::host
