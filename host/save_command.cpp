#include "save_command.hpp"

#include <memory>
#include <string>
#include <utility>
#include <variant>

#include "save_arguments.hpp"
#include "save_file.hpp"

namespace vex::host {

namespace {

constexpr const char* kSaveButton = "_Αποθήκευση";
constexpr const char* kCancelButton = "_Άκυρο";

struct SaveJob {
    SaveRequest request;
    CommandReply reply;
    std::string path;  // chosen in the dialog
};

void freeJob(gpointer job) {
    std::unique_ptr<SaveJob>(static_cast<SaveJob*>(job));
}

void writeInThread(GTask* task, gpointer, gpointer data, GCancellable*) {
    const auto* job = static_cast<const SaveJob*>(data);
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
    if (g_task_propagate_boolean(task, &error)) {
        job->reply.resolve(savedFileName(job->path, job->request.proposedName));
    } else {
        job->reply.reject(saveFailureMessage(savedFileName(job->path, job->request.proposedName), error));
    }
}

void onResponse(GtkNativeDialog* dialog, int response, gpointer data) {
    std::unique_ptr<SaveJob> job(static_cast<SaveJob*>(data));
    g_autoptr(GFile) file =
        response == GTK_RESPONSE_ACCEPT ? gtk_file_chooser_get_file(GTK_FILE_CHOOSER(dialog)) : nullptr;
    g_object_unref(dialog);
    if (file == nullptr) {
        job->reply.resolve(std::nullopt);
        return;
    }
    g_autofree char* path = g_file_get_path(file);
    if (path == nullptr) {
        g_autofree char* uri = g_file_get_uri(file);
        job->reply.reject(std::string("Η θέση που επιλέχθηκε δεν είναι τοπικό αρχείο: ") + uri);
        return;
    }
    job->path = path;
    // Writing waits on the disk: it runs on a worker thread and answers back on this one.
    g_autoptr(GTask) task = g_task_new(nullptr, nullptr, onWritten, nullptr);
    g_task_set_task_data(task, job.release(), freeJob);
    g_task_run_in_thread(task, writeInThread);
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
    auto job = std::make_unique<SaveJob>(SaveJob{std::get<SaveRequest>(std::move(checked)), std::move(reply), {}});

    // No title and no starting folder: the dialog system's own; the buttons speak the workbench's Greek.
    GtkFileChooserNative* dialog =
        gtk_file_chooser_native_new(nullptr, parent, GTK_FILE_CHOOSER_ACTION_SAVE, kSaveButton, kCancelButton);
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
    gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
    gtk_file_chooser_set_current_name(chooser, job->request.proposedName.c_str());
    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, kSaveFilterName);
    gtk_file_filter_add_pattern(filter, caseBlindPattern(job->request.extension).c_str());
    gtk_file_chooser_add_filter(chooser, filter);
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
    g_signal_connect(dialog, "response", G_CALLBACK(onResponse), job.release());
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
}

}  // namespace vex::host
