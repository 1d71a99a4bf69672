#include "save_command.hpp"

#include <memory>
#include <string>
#include <utility>
#include <variant>

#include "open_command.hpp"
#include "save_arguments.hpp"
#include "save_file.hpp"
#include "save_messages.hpp"
#include "window_files.hpp"

namespace vex::host {

namespace {

constexpr const char* kSaveButton = "_Αποθήκευση";
constexpr const char* kCancelButton = "_Άκυρο";

struct SaveJob {
    SaveRequest request;
    CommandReply reply;
    std::unique_ptr<GtkWindow, decltype(&g_object_unref)> window{nullptr, g_object_unref};
    std::string path;      // the window's file, or chosen in the dialog
    bool existed = false;  // the path held a file before this save
};

void freeJob(gpointer job) {
    std::unique_ptr<SaveJob>(static_cast<SaveJob*>(job));
}

void writeInThread(GTask* task, gpointer, gpointer data, GCancellable*) {
    auto* job = static_cast<SaveJob*>(data);
    job->existed = g_file_test(job->path.c_str(), G_FILE_TEST_EXISTS);
    GError* error = nullptr;
    if (replaceFileContents(job->path, job->request.bytes, &error)) {
        g_task_return_boolean(task, TRUE);
    } else {
        g_task_return_error(task, error);
    }
}

void onWritten(GObject*, GAsyncResult* result, gpointer) {
    GTask* task = G_TASK(result);
    auto* job = static_cast<SaveJob*>(g_task_get_task_data(task));
    g_autoptr(GError) error = nullptr;
    const std::string name = savedFileName(job->path, job->request.proposedName);
    if (!g_task_propagate_boolean(task, &error)) {
        job->reply.reject(saveFailureMessage(name, error, job->existed));
        return;
    }
    // The page keeps the file's number: its next save goes to the same file without a dialog.
    JSCContext* context = job->reply.context();
    g_autoptr(JSCValue) record = jsc_value_new_object(context, nullptr, nullptr);
    g_autoptr(JSCValue) nameValue = jsc_value_new_string(context, name.c_str());
    g_autoptr(JSCValue) number = jsc_value_new_number(context, rememberFile(job->window.get(), job->path));
    jsc_value_object_set_property(record, "name", nameValue);
    jsc_value_object_set_property(record, "file", number);
    job->reply.resolveValue(record);
}

// Writing waits on the disk: it runs on a worker thread and answers back on this one.
void startWriting(std::unique_ptr<SaveJob> job) {
    g_autoptr(GTask) task = g_task_new(nullptr, nullptr, onWritten, nullptr);
    g_task_set_task_data(task, job.release(), freeJob);
    g_task_run_in_thread(task, writeInThread);
}

void onResponse(GtkNativeDialog* dialog, int response, gpointer data) {
    std::unique_ptr<SaveJob> job(static_cast<SaveJob*>(data));
    const std::optional<std::string> path = chosenPath(dialog, response, job->reply);
    g_object_unref(dialog);
    if (!path) return;
    job->path = *path;
    startWriting(std::move(job));
}

// "*.vex" matching any case of the extension, as a teacher's PROGRAM.VEX should show too.
std::string caseBlindPattern(const std::string& extension) {
    std::string pattern = "*.";
    for (const char c : extension.substr(1)) {
        pattern += '[';
        pattern += g_ascii_tolower(c);
        pattern += g_ascii_toupper(c);
        pattern += ']';
    }
    return pattern;
}

}  // namespace

void startSaveCommand(GtkWindow* parent, JSCValue* args, CommandReply reply) {
    auto checked = readSaveArguments(args);
    if (auto* message = std::get_if<std::string>(&checked)) {
        reply.reject(*message);
        return;
    }
    std::unique_ptr<GtkWindow, decltype(&g_object_unref)> window(
        parent != nullptr ? GTK_WINDOW(g_object_ref(parent)) : nullptr, g_object_unref);
    auto job = std::make_unique<SaveJob>(
        SaveJob{std::get<SaveRequest>(std::move(checked)), std::move(reply), std::move(window), {}, false});

    // «Αποθήκευση» of a file this window opened or saved writes it in place; «Αποθήκευση ως…»
    // (ask) and a file the window does not know go through the dialog.
    const std::optional<int> number = numberField(args, "file");
    const std::string* current = number ? knownFile(parent, *number) : nullptr;
    g_autoptr(JSCValue) ask = args != nullptr ? jsc_value_object_get_property(args, "ask") : nullptr;
    const bool asking = ask != nullptr && jsc_value_is_boolean(ask) && jsc_value_to_boolean(ask);
    if (current != nullptr && !asking) {
        job->path = *current;
        startWriting(std::move(job));
        return;
    }

    // No title: the dialog system's own; the buttons speak the workbench's Greek.
    GtkFileChooserNative* dialog =
        gtk_file_chooser_native_new(nullptr, parent, GTK_FILE_CHOOSER_ACTION_SAVE, kSaveButton, kCancelButton);
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
    gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
    gtk_file_chooser_set_current_folder(chooser, dialogFolder(parent, current).c_str());
    gtk_file_chooser_set_current_name(chooser, job->request.proposedName.c_str());
    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, isTableExtension(job->request.extension) ? kTableFilterName : kSaveFilterName);
    gtk_file_filter_add_pattern(filter, caseBlindPattern(job->request.extension).c_str());
    gtk_file_chooser_add_filter(chooser, filter);
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
    g_signal_connect(dialog, "response", G_CALLBACK(onResponse), job.release());
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
}

}  // namespace vex::host
