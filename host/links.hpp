#pragma once
// Where a link or navigation of the workbench may go: the window never leaves the workbench.

#include <string_view>

namespace vex::host {

enum class LinkTarget {
    Document,      // the workbench document itself (a reload or a fragment)
    PackagedText,  // another file of the bundle: the licence and notices texts
    External,      // a web or mail address, for the system's handler
    Refused,       // anything else: other schemes, other hosts, local files
};

LinkTarget classifyLink(std::string_view uri);

}  // namespace vex::host
