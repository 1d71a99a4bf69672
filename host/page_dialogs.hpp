#pragma once
// The page's standard dialogs (alert, confirm, prompt and the leave-page confirmation) as
// Greek GTK dialogs, modal to the page's window.

#include <webkit2/webkit2.h>

namespace vex::host {

inline constexpr const char* kLeaveTitle = "Υπάρχουν αλλαγές που δεν έχουν αποθηκευτεί.";
inline constexpr const char* kLeaveDetail = "Αν κλείσεις τώρα το παράθυρο, οι αλλαγές θα χαθούν.";
inline constexpr const char* kStayButton = "Παραμονή";
inline constexpr const char* kLeaveButton = "Κλείσιμο χωρίς αποθήκευση";

void handlePageDialogs(WebKitWebView* view);

}  // namespace vex::host
