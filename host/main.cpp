// The desktop workbench: one window showing the packaged page.

#include <gtk/gtk.h>

#include "app_config.hpp"
#include "main_window.hpp"
#include "startup.hpp"
#include "web_context.hpp"

int main(int argc, char** argv) {
    using namespace vex::host;
    g_set_prgname(kProgramName);
    g_set_application_name(kApplicationTitle);

    AppContext context = buildAppContextOrExit();
    if (!gtk_init_check(&argc, &argv)) failStart(kStartFailureMessage);
    gtk_window_set_default_icon_list(context.icons);

    g_autoptr(WebKitWebContext) web = createWebContext(context.dataDirectory, context.cacheDirectory);
    GtkWindow* window = createMainWindow(web, context.icons, WindowServices{openWithSystem});
    if (window == nullptr) failStart(kStartFailureMessage);
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
    gtk_main();
    return 0;
}
