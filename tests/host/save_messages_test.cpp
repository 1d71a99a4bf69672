/*
 * Checks the exact Greek text that saveFailureMessage builds from a GError, a file name and a
 * flag. A table of errors runs with the flag true, then a single case with it false; the
 * comparisons are of whole strings, so any change of wording or punctuation must be made here too.
 */
#include "save_messages.hpp"

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <string>

namespace vex::host {
namespace {

// The errors a save meets, from the GIO write and from the plain file calls alike.
TEST(SaveMessages, NameTheFileTheReasonAndWhetherTheOldFileStayed) {
    // The code means something only together with its domain, since GIO and GLib's file errors
    // number their codes separately.
    struct Case {
        GQuark domain;
        int code;
        const char* reason;
    };
    // Rows that share a reason prove that both domains lead to the same words. The last row
    // expects a general phrase with the error's own message in parentheses; the other rows expect
    // that message to be left out.
    const Case cases[] = {
        {G_IO_ERROR, G_IO_ERROR_NO_SPACE, "ο δίσκος είναι γεμάτος"},
        {G_FILE_ERROR, G_FILE_ERROR_NOSPC, "ο δίσκος είναι γεμάτος"},
        {G_IO_ERROR, G_IO_ERROR_PERMISSION_DENIED, "δεν υπάρχει άδεια εγγραφής στον φάκελο ή στο αρχείο"},
        {G_FILE_ERROR, G_FILE_ERROR_ACCES, "δεν υπάρχει άδεια εγγραφής στον φάκελο ή στο αρχείο"},
        {G_IO_ERROR, G_IO_ERROR_READ_ONLY, "ο φάκελος είναι μόνο για ανάγνωση"},
        {G_FILE_ERROR, G_FILE_ERROR_ROFS, "ο φάκελος είναι μόνο για ανάγνωση"},
        {G_FILE_ERROR, G_FILE_ERROR_NOENT, "ο φάκελος δεν υπάρχει"},
        {G_IO_ERROR, G_IO_ERROR_NOT_REGULAR_FILE, "δεν είναι κανονικό αρχείο"},
        {G_IO_ERROR, G_IO_ERROR_TOO_MANY_LINKS, "ο σύνδεσμός του δεν οδηγεί σε αρχείο"},
        {G_FILE_ERROR, G_FILE_ERROR_IO, "σφάλμα του συστήματος (το κείμενο του συστήματος)"},
    };
    for (const Case& test : cases) {
        // Freed at the end of each pass by g_autoptr.
        g_autoptr(GError) error = g_error_new_literal(test.domain, test.code, "το κείμενο του συστήματος");
        // EXPECT_EQ lets the loop go on after a mismatch, and the streamed reason tells which
        // wording failed.
        EXPECT_EQ(saveFailureMessage("άσκηση.vex", error, true),
                  std::string("Το αρχείο «άσκηση.vex» δεν αποθηκεύτηκε: ") + test.reason +
                      ". Το αρχείο που υπήρχε έμεινε όπως ήταν.")
            << test.reason;
    }
    // A new file has no old one to speak of.
    g_autoptr(GError) full = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NO_SPACE, "");
    EXPECT_EQ(saveFailureMessage("neo.psg", full, false), "Το αρχείο «neo.psg» δεν αποθηκεύτηκε: ο δίσκος είναι γεμάτος.");
}

}  // namespace
}  // namespace vex::host
