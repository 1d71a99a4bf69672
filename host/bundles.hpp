#pragma once
// The compiled-in resource bundles: the page's files and the host's own (bridge script, icons).

namespace vex::host {

// Makes both bundles visible to g_resources_lookup_data; safe to call more than once.
void registerBundles();

}  // namespace vex::host
