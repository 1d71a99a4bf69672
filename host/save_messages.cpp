/*
 * Turns the GLib error left by a failed save into one Greek sentence for the user. The error is
 * first reduced by domain and code to a small set of reasons, and a second switch then gives each
 * reason its wording. Nothing here keeps state or touches the disk, so the text is only as
 * accurate as the arguments passed in.
 */
#include "save_messages.hpp"

#include <gio/gio.h>

namespace vex::host {

namespace {

enum class Reason { Full, Forbidden, ReadOnly, NoFolder, IsFolder, NotAFile, LinkLoop, LongName, Other };

// Codes are plain integers that mean something only within their domain, so the domain is compared
// before the code. A null error, a foreign domain and an unlisted code all end as Other.
Reason reasonOf(const GError* error) {
    if (error == nullptr) return Reason::Other;
    if (error->domain == G_IO_ERROR) {
        switch (error->code) {
            case G_IO_ERROR_NO_SPACE: return Reason::Full;
            case G_IO_ERROR_PERMISSION_DENIED: return Reason::Forbidden;
            case G_IO_ERROR_READ_ONLY: return Reason::ReadOnly;
            case G_IO_ERROR_NOT_FOUND: return Reason::NoFolder;
            case G_IO_ERROR_IS_DIRECTORY: return Reason::IsFolder;
            case G_IO_ERROR_NOT_REGULAR_FILE: return Reason::NotAFile;
            case G_IO_ERROR_TOO_MANY_LINKS: return Reason::LinkLoop;
            case G_IO_ERROR_FILENAME_TOO_LONG: return Reason::LongName;
            default: return Reason::Other;
        }
    }
    if (error->domain == G_FILE_ERROR) {
        switch (error->code) {
            case G_FILE_ERROR_NOSPC: return Reason::Full;
            case G_FILE_ERROR_ACCES:
            case G_FILE_ERROR_PERM: return Reason::Forbidden;
            case G_FILE_ERROR_ROFS: return Reason::ReadOnly;
            case G_FILE_ERROR_NOENT:
            // NOTDIR means that a parent in the path is not a folder, so to the user the folder
            // does not exist.
            case G_FILE_ERROR_NOTDIR: return Reason::NoFolder;
            case G_FILE_ERROR_ISDIR: return Reason::IsFolder;
            default: return Reason::Other;
        }
    }
    return Reason::Other;
}

}  // namespace

std::string saveFailureMessage(const std::string& name, const GError* error, bool existed) {
    std::string reason;
    switch (reasonOf(error)) {
        case Reason::Full: reason = "ο δίσκος είναι γεμάτος"; break;
        case Reason::Forbidden: reason = "δεν υπάρχει άδεια εγγραφής στον φάκελο ή στο αρχείο"; break;
        case Reason::ReadOnly: reason = "ο φάκελος είναι μόνο για ανάγνωση"; break;
        case Reason::NoFolder: reason = "ο φάκελος δεν υπάρχει"; break;
        case Reason::IsFolder: reason = "υπάρχει φάκελος με αυτό το όνομα"; break;
        case Reason::NotAFile: reason = "δεν είναι κανονικό αρχείο"; break;
        case Reason::LinkLoop: reason = "ο σύνδεσμός του δεν οδηγεί σε αρχείο"; break;
        case Reason::LongName: reason = "το όνομα είναι πολύ μεγάλο"; break;
        // A null error also lands here, hence the test before its message is read.
        case Reason::Other:
            reason = std::string("σφάλμα του συστήματος (") + (error != nullptr ? error->message : "άγνωστο") + ")";
            break;
    }
    std::string message = "Το αρχείο «" + name + "» δεν αποθηκεύτηκε: " + reason + ".";
    // The caller vouches for this; the file is not looked at here.
    if (existed) message += " Το αρχείο που υπήρχε έμεινε όπως ήταν.";
    return message;
}

}  // namespace vex::host
