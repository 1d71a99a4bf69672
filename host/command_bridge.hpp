#pragma once
// The command bridge between the page and the host: a script injected into the main frame at
// document start gives the page `window.vexBridge.invoke(name, args)`, whose calls arrive here
// through a script-message handler with reply. The commands are save and open.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <memory>
#include <optional>
#include <string>

namespace vex::host {

inline constexpr const char* kSaveCommand = "save_source_native";
inline constexpr const char* kOpenCommand = "open_source_native";

// The answer to one call; the page's promise settles when it is sent. An answer never sent
// settles the promise with undefined when the last reference goes.
class CommandReply {
public:
    CommandReply(WebKitScriptMessageReply* reply, JSCContext* context);
    void resolve(const std::optional<std::string>& value);
    // Settles with a value built in `context()`, such as a record.
    void resolveValue(JSCValue* value);
    JSCContext* context() const { return context_.get(); }
    void reject(const std::string& message);

private:
    void send(JSCValue* answer);
    struct ReplyUnref {
        void operator()(WebKitScriptMessageReply* r) const { webkit_script_message_reply_unref(r); }
    };
    std::unique_ptr<WebKitScriptMessageReply, ReplyUnref> reply_;
    std::unique_ptr<JSCContext, decltype(&g_object_unref)> context_;
};

// The refusal of a name that is not a command.
std::string unknownCommandMessage(const std::string& name);

// Injects the bridge into `manager`'s main frames and answers its calls on behalf of `view`,
// whose toplevel window parents the save dialog. Calls from a document not served by the host
// are refused.
void installCommandBridge(WebKitUserContentManager* manager, WebKitWebView* view);

}  // namespace vex::host
