/*
 * Asks for a source file with the native chooser and answers the page's call with a record of it.
 * startOpenCommand shows the dialog and returns at once; the reply waits in a heap job until
 * onResponse, where chosenPath settles the call itself on cancel or a place that is not local, and
 * otherwise readSourceFile and recordOf build the answer. A file that cannot be read still gives a
 * record, without data.
 */
#include "open_command.hpp"

#include <glib/gstdio.h>

#include <memory>

#include "window_files.hpp"

namespace vex::host {

namespace {

// The page refuses larger files itself; reading them would only cost time.
constexpr std::uint64_t kLargestSource = 2u * 1024u * 1024u;
constexpr const char* kOpenButton = "_Άνοιγμα";
constexpr const char* kCancelButton = "_Άκυρο";

// "*.vex" matching any case, as a teacher's PROGRAM.VEX should show too.
std::string caseBlindPattern(const char* extension) {
    // Each letter becomes a two-case set: vex gives *.[vV][eE][xX]. The case change is ASCII only,
    // which is why the Greek extension is listed in two spellings.
    std::string pattern = "*.";
    for (const char* c = extension; *c != '\0'; ++c) {
        pattern += '[';
        pattern += g_ascii_tolower(*c);
        pattern += g_ascii_toupper(*c);
        pattern += ']';
    }
    return pattern;
}

JSCValue* recordOf(JSCContext* context, const SourceFile& file) {
    JSCValue* record = jsc_value_new_object(context, nullptr, nullptr);
    auto set = [&](const char* name, JSCValue* value) {
        jsc_value_object_set_property(record, name, value);
        // The object keeps its own reference, so the one made for this call is dropped here.
        g_object_unref(value);
    };
    set("name", jsc_value_new_string(context, file.name.c_str()));
    set("size", jsc_value_new_number(context, static_cast<double>(file.size)));
    set("file", jsc_value_new_number(context, file.number));
    if (file.data) set("data", jsc_value_new_string(context, file.data->c_str()));
    return record;
}

struct OpenJob {
    explicit OpenJob(CommandReply answer) : reply(std::move(answer)) {}
    CommandReply reply;
};

// Takes the job back from the signal, so it is freed on every path out. The parent and the path
// are read before the dialog's reference, held since startOpenCommand, is given up.
void onResponse(GtkNativeDialog* dialog, int response, gpointer data) {
    std::unique_ptr<OpenJob> job(static_cast<OpenJob*>(data));
    GtkWindow* parent = gtk_native_dialog_get_transient_for(dialog);
    const std::optional<std::string> path = chosenPath(dialog, response, job->reply);
    g_object_unref(dialog);
    // chosenPath has already answered the page.
    if (!path) return;
    g_autoptr(JSCValue) record = recordOf(job->reply.context(), readSourceFile(parent, *path));
    job->reply.resolveValue(record);
}

}  // namespace

std::optional<std::string> chosenPath(GtkNativeDialog* dialog, int response, CommandReply& reply) {
    g_autoptr(GFile) file =
        response == GTK_RESPONSE_ACCEPT ? gtk_file_chooser_get_file(GTK_FILE_CHOOSER(dialog)) : nullptr;
    if (file == nullptr) {
        reply.resolve(std::nullopt);
        return std::nullopt;
    }
    g_autofree char* path = g_file_get_path(file);
    if (path == nullptr) {
        g_autofree char* uri = g_file_get_uri(file);
        reply.reject(std::string("Η θέση που επιλέχθηκε δεν είναι τοπικό αρχείο: ") + uri);
        return std::nullopt;
    }
    return std::string(path);
}

SourceFile readSourceFile(GtkWindow* window, const std::string& path) {
    SourceFile file;
    file.name = displayName(path);
    // Without a window the number is 0, which numberField turns away if it comes back.
    file.number = window != nullptr ? rememberFile(window, path) : 0;
    GStatBuf status;
    // A folder, a device or a missing path goes back with its name and number only.
    if (g_stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return file;
    file.size = static_cast<std::uint64_t>(status.st_size);
    // 2097152 bytes are still read; one more returns the size without data.
    if (file.size > kLargestSource) return file;
    g_autofree char* contents = nullptr;
    gsize length = 0;
    if (!g_file_get_contents(path.c_str(), &contents, &length, nullptr)) return file;
    // The file may have changed since g_stat; the size follows the bytes actually read.
    file.size = length;
    // Base64 carries zero bytes and text that is not UTF-8 through a string intact.
    g_autofree char* encoded = g_base64_encode(reinterpret_cast<const guchar*>(contents), length);
    file.data = encoded;
    return file;
}

std::optional<int> numberField(JSCValue* args, const char* field) {
    if (args == nullptr || !jsc_value_is_object(args)) return std::nullopt;
    g_autoptr(JSCValue) value = jsc_value_object_get_property(args, field);
    if (value == nullptr || !jsc_value_is_number(value)) return std::nullopt;
    const double number = jsc_value_to_double(value);
    // The range test comes first, so that large values never reach the conversion; 2.5 becomes 2,
    // differs, and is refused.
    if (number < 1 || number > 1e9 || number != static_cast<int>(number)) return std::nullopt;
    return static_cast<int>(number);
}

void startOpenCommand(GtkWindow* parent, JSCValue* args, CommandReply reply) {
    const std::optional<int> current = numberField(args, "file");
    const std::string folder = dialogFolder(parent, current ? knownFile(parent, *current) : nullptr);

    GtkFileChooserNative* dialog =
        gtk_file_chooser_native_new(nullptr, parent, GTK_FILE_CHOOSER_ACTION_OPEN, kOpenButton, kCancelButton);
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
    gtk_file_chooser_set_current_folder(chooser, folder.c_str());
    GtkFileFilter* sources = gtk_file_filter_new();
    gtk_file_filter_set_name(sources, kOpenFilterName);
    for (const char* extension : {"vex", "psg", "txt"}) {
        gtk_file_filter_add_pattern(sources, caseBlindPattern(extension).c_str());
    }
    gtk_file_filter_add_pattern(sources, "*.γλώσσα");
    gtk_file_filter_add_pattern(sources, "*.ΓΛΩΣΣΑ");
    gtk_file_chooser_add_filter(chooser, sources);
    GtkFileFilter* all = gtk_file_filter_new();
    gtk_file_filter_set_name(all, kAllFilesName);
    gtk_file_filter_add_pattern(all, "*");
    gtk_file_chooser_add_filter(chooser, all);
    gtk_file_chooser_set_filter(chooser, sources);
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
    // The pending signal owns the raw job until onResponse wraps it again.
    g_signal_connect(dialog, "response", G_CALLBACK(onResponse), std::make_unique<OpenJob>(std::move(reply)).release());
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
}

}  // namespace vex::host
