// The desktop workbench: one window showing the packaged page, one instance per user session.

#include <gtk/gtk.h>

#include <cstdio>
#include <cstring>

#include "app_config.hpp"
#include "application.hpp"
#include "startup.hpp"
#include "web_context.hpp"

namespace {

constexpr const char* kHelp =
    "Χρήση: vex-desktop [ΑΡΧΕΙΟ...]\n"
    "       vex-desktop --help | --version\n"
    "\n"
    "Ανοίγει το εργαστήριο προγραμματισμού για ΓΛΩΣΣΑ και Ψευδογλώσσα. Ένα ΑΡΧΕΙΟ (.vex, .psg,\n"
    ".txt ή .γλώσσα) ανοίγει όπως με το «Άνοιγμα αρχείου», με τα δεδομένα εισόδου του. Αν το\n"
    "εργαστήριο είναι ήδη ανοιχτό, το αρχείο ανοίγει στο ίδιο παράθυρο.\n";

}  // namespace

// Settles the printing options first, then names the program, builds the context, starts GTK and
// hands the arguments to GApplication, whose exit status becomes the process's own. Options are
// looked for up to a "--": "a.vex --version" prints the version and opens nothing, while "--
// --help" goes on as arguments.
int main(int argc, char** argv) {
    using namespace vex::host;
    // Answered before anything needs a display.
    for (int i = 1; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("vex-desktop %s\n", kVersion);
            return 0;
        }
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(kHelp, stdout);
            return 0;
        }
    }
    g_set_prgname(kProgramName);
    g_set_application_name(kApplicationTitle);

    AppContext context = buildAppContextOrExit();
    // gtk_init_check returns false without a display, where gtk_init would end the process itself;
    // it also takes GTK's own options out of argv.
    if (!gtk_init_check(&argc, &argv)) failStart(kStartFailureMessage);
    gtk_window_set_default_icon_list(context.icons);

    // Declared before application and so released after it.
    g_autoptr(WebKitWebContext) web = createWebContext(context.dataDirectory, context.cacheDirectory);
    g_autoptr(GtkApplication) application = createApplication(web, context.icons, WindowServices{openWithSystem});
    return g_application_run(G_APPLICATION(application), argc, argv);
}
