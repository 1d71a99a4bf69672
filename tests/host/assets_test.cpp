/*
 * Pins down, through tables of inputs and expected answers, how the host maps a request path to a
 * bundle key, picks a content type from a path's ending and sorts link addresses into kinds. The
 * functions are called directly, with no window or web view running. Paths that climb out of the
 * bundle appear in both the key table and the link table, so a change to path handling has to
 * satisfy the two together.
 */
#include "assets.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "links.hpp"

namespace vex::host {
namespace {

struct KeyCase {
    const char* path;
    // std::nullopt stands for a path that must get no key at all.
    std::optional<std::string> key;
};

TEST(AssetKey, NamesOnlyFilesInsideTheBundle) {
    // The expected answers hold for the decoded path: %2E%2E%2F becomes ../ and is refused like
    // the plain form, while %20 becomes a space and is kept. %ff decodes to a byte that is not
    // valid UTF-8, and %zz is not a hexadecimal escape.
    const std::vector<KeyCase> cases = {
        {"/index.html", "/vex/web/index.html"},
        {"/core/vex-core.wasm", "/vex/web/core/vex-core.wasm"},
        {"/fonts/Source%20Code.ttf", "/vex/web/fonts/Source Code.ttf"},
        {"/%CE%B1.txt", "/vex/web/α.txt"},
        {"", std::nullopt},
        {"index.html", std::nullopt},
        {"/", std::nullopt},
        {"/core/", std::nullopt},
        {"//etc/passwd", std::nullopt},
        {"/core//vex-core.js", std::nullopt},
        {"/../etc/passwd", std::nullopt},
        {"/core/../../etc/passwd", std::nullopt},
        {"/./index.html", std::nullopt},
        {"/%2e%2e/etc/passwd", std::nullopt},
        {"/%2E%2E%2Fetc%2Fpasswd", std::nullopt},
        {"/core%2f..%2f..%2fetc", std::nullopt},
        {"/..%5c..%5cetc", std::nullopt},
        {"/a\\b", std::nullopt},
        {"/index.html%00.png", std::nullopt},
        {"/%ff", std::nullopt},
        {"/%zz", std::nullopt},
    };
    for (const KeyCase& c : cases) EXPECT_EQ(assetKey(c.path), c.key) << '"' << c.path << '"';
}

TEST(ContentType, ByExtension) {
    EXPECT_STREQ(contentTypeFor("/index.html"), "text/html; charset=utf-8");
    EXPECT_STREQ(contentTypeFor("/app.js"), "text/javascript; charset=utf-8");
    EXPECT_STREQ(contentTypeFor("/core/vex-core.wasm"), "application/wasm");
    EXPECT_STREQ(contentTypeFor("/style.css"), "text/css; charset=utf-8");
    EXPECT_STREQ(contentTypeFor("/fonts/SourceCodePro-Regular.ttf"), "font/ttf");
    // The extension has to match whatever its case.
    EXPECT_STREQ(contentTypeFor("/LICENSE-MIT.TXT"), "text/plain; charset=utf-8");
    EXPECT_STREQ(contentTypeFor("/icon.svg"), "image/svg+xml");
    EXPECT_STREQ(contentTypeFor("/fonts/README"), "application/octet-stream");
    // The dot belongs to the folder v1.0; the last segment has no extension, so the binary default
    // applies.
    EXPECT_STREQ(contentTypeFor("/v1.0/data"), "application/octet-stream");
}

struct LinkCase {
    const char* uri;
    LinkTarget target;
};

TEST(Links, TheWindowNeverLeavesTheWorkbench) {
    const std::vector<LinkCase> cases = {
        {"vex://app/index.html", LinkTarget::Document},
        {"vex://app/index.html#about", LinkTarget::Document},
        {"vex://app/index.html?v=1", LinkTarget::Document},
        {"vex://app/LICENSE-MIT.txt", LinkTarget::PackagedText},
        {"vex://app/NOTICES.html", LinkTarget::PackagedText},
        {"vex://app/fonts/OFL.txt", LinkTarget::PackagedText},
        {"https://example.org/", LinkTarget::External},
        {"HTTP://example.org/", LinkTarget::External},
        {"mailto:vex@example.org?subject=VEX", LinkTarget::External},
        {"vex://other/index.html", LinkTarget::Refused},
        {"vex://app:8080/index.html", LinkTarget::Refused},
        {"vex://user@app/index.html", LinkTarget::Refused},
        {"vex://app/", LinkTarget::Refused},
        {"vex://app/core%2f..%2fsecret", LinkTarget::Refused},
        {"file:///etc/passwd", LinkTarget::Refused},
        {"about:blank", LinkTarget::Refused},
        {"javascript:alert(1)", LinkTarget::Refused},
        {"data:text/html,hi", LinkTarget::Refused},
        {"ftp://example.org/", LinkTarget::Refused},
        {"not a uri", LinkTarget::Refused},
    };
    for (const LinkCase& c : cases) {
        // The casts make a failed comparison print plain numbers; the streamed address tells which
        // case it was.
        EXPECT_EQ(static_cast<int>(classifyLink(c.uri)), static_cast<int>(c.target)) << c.uri;
    }
}

}  // namespace
}  // namespace vex::host
