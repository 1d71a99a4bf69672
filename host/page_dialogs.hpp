#pragma once
// The page's standard dialogs (alert, confirm, prompt and the leave-page confirmation) as
// Greek GTK dialogs, modal to the page's window.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace vex::host {

inline constexpr const char* kLeaveTitle = "Υπάρχουν αλλαγές που δεν έχουν αποθηκευτεί.";
inline constexpr const char* kLeaveDetail = "Αν συνεχίσεις, οι αλλαγές θα χαθούν.";
inline constexpr const char* kStayButton = "Παραμονή";
inline constexpr const char* kCloseButton = "Κλείσιμο χωρίς αποθήκευση";
inline constexpr const char* kReloadButton = "Συνέχεια χωρίς αποθήκευση";
// Asked by the host itself when the page cannot answer a close.
inline constexpr const char* kUnresponsiveTitle = "Η σελίδα δεν αποκρίνεται.";
inline constexpr const char* kUnresponsiveDetail =
    "Αν κλείσεις τώρα το παράθυρο, όσες αλλαγές δεν έχουν αποθηκευτεί θα χαθούν.";

void handlePageDialogs(WebKitWebView* view);

// A question asked before work may be lost, not yet shown: `stay` answers GTK_RESPONSE_CANCEL
// and is the default, `leave` answers GTK_RESPONSE_OK.
GtkWidget* newLeaveQuestion(GtkWindow* parent, const char* title, const char* detail, const char* stay,
                            const char* leave);

}  // namespace vex::host
