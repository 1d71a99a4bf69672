#pragma once
// What the host's views share in deciding where a navigation may go.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <string>

namespace vex::host {

// Shows a web or mail address with the system's handler, over `parent`.
using OpenExternal = std::function<void(GtkWindow* parent, const std::string& uri)>;

inline constexpr const char* kNoMailProgramTitle = "Δεν βρέθηκε πρόγραμμα αλληλογραφίας.";

// The system's handler for web and mail addresses. A mail address with no mail program to take
// it is shown in a dialog, ready to be copied.
void openWithSystem(GtkWindow* parent, const std::string& uri);

// The address a navigation or new-window decision is about.
const char* navigationUri(WebKitPolicyDecision* decision);

// Whether the navigation comes from the user's own click or key, not from a script on its own
// (a timer, a load handler).
bool fromUserGesture(WebKitPolicyDecision* decision);

// Nothing a view is shown is downloaded: a response it cannot display is dropped (true).
bool refuseUnshowable(WebKitPolicyDecision* decision);

}  // namespace vex::host
