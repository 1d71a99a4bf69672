/*
 * Edits the context menu WebKit proposes, just before it opens. onContextMenu first removes the
 * unwanted stock items, then tidies the separators, and cancels the menu if nothing remains. The
 * separators come second because their neighbours are known only after the first pass.
 */
#include "page_menu.hpp"

#include <array>

namespace vex::host {

namespace {

gboolean onContextMenu(WebKitWebView*, WebKitContextMenu* menu, GdkEvent*, WebKitHitTestResult*, gpointer) {
    static constexpr std::array kDropped{
        WEBKIT_CONTEXT_MENU_ACTION_GO_BACK,
        WEBKIT_CONTEXT_MENU_ACTION_GO_FORWARD,
        WEBKIT_CONTEXT_MENU_ACTION_STOP,
        WEBKIT_CONTEXT_MENU_ACTION_RELOAD,
        WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK,
        WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK_IN_NEW_WINDOW,
        WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_LINK_TO_DISK,
        WEBKIT_CONTEXT_MENU_ACTION_OPEN_IMAGE_IN_NEW_WINDOW,
        WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_IMAGE_TO_DISK,
        WEBKIT_CONTEXT_MENU_ACTION_COPY_IMAGE_URL_TO_CLIPBOARD,
        WEBKIT_CONTEXT_MENU_ACTION_OPEN_FRAME_IN_NEW_WINDOW,
        WEBKIT_CONTEXT_MENU_ACTION_OPEN_VIDEO_IN_NEW_WINDOW,
        WEBKIT_CONTEXT_MENU_ACTION_OPEN_AUDIO_IN_NEW_WINDOW,
        WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_VIDEO_TO_DISK,
        WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_AUDIO_TO_DISK,
        WEBKIT_CONTEXT_MENU_ACTION_INSPECT_ELEMENT,
    };
    // Walks a copy, since removing an item changes the menu's own list. The copy is shallow: the
    // items still belong to the menu.
    GList* items = g_list_copy(webkit_context_menu_get_items(menu));
    for (GList* item = items; item != nullptr; item = item->next) {
        auto* entry = static_cast<WebKitContextMenuItem*>(item->data);
        const WebKitContextMenuAction action = webkit_context_menu_item_get_stock_action(entry);
        for (const WebKitContextMenuAction dropped : kDropped) {
            // The action was read beforehand, so the comparisons after a removal no longer touch
            // `entry`. An action listed twice in kDropped would remove the same item twice.
            if (action == dropped) webkit_context_menu_remove(menu, entry);
        }
    }
    g_list_free(items);
    // Separators left at either end or side by side.
    bool previousSeparator = true;
    items = g_list_copy(webkit_context_menu_get_items(menu));
    for (GList* item = items; item != nullptr; item = item->next) {
        auto* entry = static_cast<WebKitContextMenuItem*>(item->data);
        const bool separator = webkit_context_menu_item_is_separator(entry);
        // Starting with previousSeparator true makes a leading separator go as well. From
        // separator, Copy, separator, separator, Paste, the first and third separators are
        // removed, leaving Copy, separator, Paste.
        if (separator && (previousSeparator || item->next == nullptr)) {
            webkit_context_menu_remove(menu, entry);
        } else {
            previousSeparator = separator;
        }
    }
    g_list_free(items);
    return webkit_context_menu_get_n_items(menu) == 0;  // nothing left: no menu at all
}

}  // namespace

void trimPageMenu(WebKitWebView* view) {
    g_signal_connect(view, "context-menu", G_CALLBACK(onContextMenu), nullptr);
}

}  // namespace vex::host
