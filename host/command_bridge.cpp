/*
 * Connects the page to the host's commands. installCommandBridge injects the bridge script and
 * listens on one message channel; onCommand checks the view's current document, reads the command
 * name and hands the arguments and the reply to the save or open command. The reply travels as a
 * CommandReply, which can be answered after the handler has returned, with an object holding "ok"
 * and either "value" or "error".
 */
#include "command_bridge.hpp"

#include <string_view>

#include "app_config.hpp"
#include "open_command.hpp"
#include "save_command.hpp"

namespace vex::host {

namespace {

constexpr const char* kChannel = "vexHost";

bool servedByHost(WebKitWebView* view) {
    const char* uri = webkit_web_view_get_uri(view);
    // The slash closes the host name; without it an origin whose host merely begins with "app",
    // such as "apple", would match too.
    const std::string origin = std::string(kOrigin) + "/";
    return uri != nullptr && std::string_view(uri).starts_with(origin);
}

gboolean onCommand(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply, gpointer data) {
    auto* view = static_cast<WebKitWebView*>(data);
    // Made before any check, so that every refusal below can be sent through it.
    CommandReply answer(reply, jsc_value_get_context(message));
    if (!servedByHost(view)) {
        answer.reject("Program error: commands are answered only for the workbench's own document.");
        return TRUE;
    }
    // A message that is not an object leaves both pointers null; a missing property reads as
    // undefined, which is not a string. Either way utf8 stays null and the call is rejected.
    g_autoptr(JSCValue) command =
        jsc_value_is_object(message) ? jsc_value_object_get_property(message, "command") : nullptr;
    g_autoptr(JSCValue) args = jsc_value_is_object(message) ? jsc_value_object_get_property(message, "args") : nullptr;
    // The whole name, with its length: a NUL inside must not cut it down to a command's name.
    g_autoptr(GBytes) utf8 =
        command != nullptr && jsc_value_is_string(command) ? jsc_value_to_string_as_bytes(command) : nullptr;
    gsize size = 0;
    const auto* text = utf8 != nullptr ? static_cast<const char*>(g_bytes_get_data(utf8, &size)) : nullptr;
    // The bytes carry no promised NUL, so the string is built from the size that g_bytes_get_data
    // filled in above.
    const std::string name = text != nullptr ? std::string(text, size) : std::string();
    if (utf8 == nullptr) {
        answer.reject("Program error: a command call carries the command's name and its arguments.");
    } else if (std::string_view(name) == kSaveCommand || std::string_view(name) == kOpenCommand) {
        GtkWidget* toplevel = gtk_widget_get_toplevel(GTK_WIDGET(view));
        // A view not yet placed in a window has some other widget as its toplevel; the command
        // then receives a null window.
        GtkWindow* window = GTK_IS_WINDOW(toplevel) ? GTK_WINDOW(toplevel) : nullptr;
        if (std::string_view(name) == kSaveCommand) {
            // The reply moves into the command, so answer must not be used after this. The
            // reference to args held here is dropped on return.
            startSaveCommand(window, args, std::move(answer));
        } else {
            startOpenCommand(window, args, std::move(answer));
        }
    } else {
        answer.reject(unknownCommandMessage(name));
    }
    // TRUE tells WebKit that the message was handled, even when it was rejected.
    return TRUE;
}

}  // namespace

// Both objects are retained because the command may answer after WebKit's handler call has ended.
CommandReply::CommandReply(WebKitScriptMessageReply* reply, JSCContext* context)
    : reply_(webkit_script_message_reply_ref(reply)), context_(JSC_CONTEXT(g_object_ref(context)), g_object_unref) {}

void CommandReply::send(JSCValue* answer) {
    // Only the first answer is sent: reply_ is reset afterwards, so a later resolve or reject does
    // nothing.
    if (!reply_) return;
    webkit_script_message_reply_return_value(reply_.get(), answer);
    reply_.reset();
}

void CommandReply::resolve(const std::optional<std::string>& value) {
    JSCContext* context = context_.get();
    g_autoptr(JSCValue) answer = jsc_value_new_object(context, nullptr, nullptr);
    g_autoptr(JSCValue) ok = jsc_value_new_boolean(context, TRUE);
    // An absent value is sent as a JavaScript null, which the page can tell from an empty string.
    g_autoptr(JSCValue) result = value ? jsc_value_new_string(context, value->c_str()) : jsc_value_new_null(context);
    jsc_value_object_set_property(answer, "ok", ok);
    jsc_value_object_set_property(answer, "value", result);
    send(answer);
}

void CommandReply::resolveValue(JSCValue* value) {
    g_autoptr(JSCValue) answer = jsc_value_new_object(context_.get(), nullptr, nullptr);
    g_autoptr(JSCValue) ok = jsc_value_new_boolean(context_.get(), TRUE);
    jsc_value_object_set_property(answer, "ok", ok);
    // The property keeps its own hold on value; the caller's reference remains the caller's to
    // release.
    jsc_value_object_set_property(answer, "value", value);
    send(answer);
}

void CommandReply::reject(const std::string& message) {
    JSCContext* context = context_.get();
    g_autoptr(JSCValue) answer = jsc_value_new_object(context, nullptr, nullptr);
    // A refusal is still an ordinary returned value; "ok" being false is what marks it.
    g_autoptr(JSCValue) ok = jsc_value_new_boolean(context, FALSE);
    g_autoptr(JSCValue) error = jsc_value_new_string(context, message.c_str());
    jsc_value_object_set_property(answer, "ok", ok);
    jsc_value_object_set_property(answer, "error", error);
    send(answer);
}

std::string unknownCommandMessage(const std::string& name) {
    // Control characters shown as escapes: a NUL would end the message where it stands.
    std::string shown;
    for (const char c : name) {
        // The cast matters where char is signed: UTF-8 bytes from 0x80 up would be negative and
        // get escaped, whereas now they pass unchanged.
        if (static_cast<unsigned char>(c) < 0x20) {
            char escape[8];
            g_snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(c));
            shown += escape;
        } else {
            shown += c;
        }
    }
    return "Program error: there is no command named \"" + shown + "\".";
}

void installCommandBridge(WebKitUserContentManager* manager, WebKitWebView* view) {
    g_autoptr(GBytes) source = g_resources_lookup_data((std::string(kHostResourceRoot) + "/bridge.js").c_str(),
                                                       G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr);
    // The host bundle must be registered before this call, or the program stops here.
    g_assert(source != nullptr);
    // Copied with its size because the resource bytes need not end in a NUL, which c_str() below
    // supplies.
    const std::string text(static_cast<const char*>(g_bytes_get_data(source, nullptr)), g_bytes_get_size(source));
    const std::string pattern = std::string(kOrigin) + "/*";
    const char* const allowed[] = {pattern.c_str(), nullptr};
    // Injection at document start puts the bridge in place before the page's own scripts run, and
    // the pattern confines it to the host's origin in the top frame.
    g_autoptr(WebKitUserScript) script =
        webkit_user_script_new(text.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allowed, nullptr);
    webkit_user_content_manager_add_script(manager, script);

    webkit_user_content_manager_register_script_message_handler_with_reply(manager, kChannel, nullptr);
    // The channel name as signal detail limits the handler to messages from this channel.
    const std::string signal = std::string("script-message-with-reply-received::") + kChannel;
    // The view is passed as a bare pointer without a reference, so it must stay alive while the
    // manager can still deliver messages.
    g_signal_connect(manager, signal.c_str(), G_CALLBACK(onCommand), view);
}

}  // namespace vex::host
