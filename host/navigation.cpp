#include "navigation.hpp"

namespace vex::host {

void openWithSystem(GtkWindow* parent, const std::string& uri) {
    g_autoptr(GError) error = nullptr;
    if (!gtk_show_uri_on_window(parent, uri.c_str(), GDK_CURRENT_TIME, &error)) {
        g_warning("cannot open %s: %s", uri.c_str(), error->message);
    }
}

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
    if (webkit_response_policy_decision_is_mime_type_supported(WEBKIT_RESPONSE_POLICY_DECISION(decision))) return false;
    webkit_policy_decision_ignore(decision);
    return true;
}

}  // namespace vex::host
