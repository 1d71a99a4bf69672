/*
 * Feeds readSaveArguments with records written as JavaScript source and checks what comes back: a
 * variant that holds either the save request or the text of a refusal. The fixture evaluates each
 * record in a context of its own, so the reader gets real JavaScript values, with holes, typed
 * arrays and wrong types among them. Accepting tests look into the request, and refusing tests
 * compare the full message, which pins the reason as well as the outcome. The tables also fix part
 * of the order of checks: the extension comes before the name and the bytes, and the size before
 * the content of the bytes.
 */
#include "save_arguments.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "save_file.hpp"

namespace vex::host {
namespace {

// The record as a page script builds it, evaluated in a JavaScript context of its own.
class SaveArguments : public ::testing::Test {
protected:
    std::variant<SaveRequest, std::string> read(const std::string& expression) {
        // The parentheses make the source an expression; a bare leading brace would be parsed as a
        // block statement. The length -1 tells the evaluator that the string ends at its NUL.
        g_autoptr(JSCValue) value = jsc_context_evaluate(context_, ("(" + expression + ")").c_str(), -1);
        // A mistake in the test's own JavaScript must not pass for a refused record, so a thrown
        // exception fails the test and prints the expression.
        EXPECT_EQ(jsc_context_get_exception(context_), nullptr) << expression;
        return readSaveArguments(value);
    }

    // Folds both outcomes into one string so that the tables need a single comparison. A record
    // accepted by mistake yields "(accepted)", which then shows up beside the expected message.
    std::string refusal(const std::string& expression) {
        auto outcome = read(expression);
        return std::holds_alternative<std::string>(outcome) ? std::get<std::string>(outcome) : "(accepted)";
    }

    // The test framework builds a new fixture object for each test, so no test sees globals left
    // by another. The values made in read() are released there, before the destructor drops the
    // context.
    JSCContext* context_ = jsc_context_new();
    ~SaveArguments() override { g_object_unref(context_); }
};

TEST_F(SaveArguments, AcceptsTheRecordThePageSends) {
    // The same four bytes in three forms: base64 text, a plain array and a typed array. '//5B'
    // decodes to 255, 254, 65 and 'AA==' to the single byte 0.
    for (const char* bytes : {"'//5BAA=='", "[255, 254, 65, 0]", "Uint8Array.of(255, 254, 65, 0)"}) {
        auto outcome = read(std::string("{suggestedName: 'askisi.vex', extension: '.vex', bytes: ") + bytes + "}");
        // The streamed message is evaluated only when the assertion fails, and the variant then
        // holds the string, so std::get does not throw on the passing path.
        ASSERT_TRUE(std::holds_alternative<SaveRequest>(outcome)) << std::get<std::string>(outcome);
        const SaveRequest& request = std::get<SaveRequest>(outcome);
        EXPECT_EQ(request.proposedName, "askisi.vex");
        EXPECT_EQ(request.extension, ".vex");
        EXPECT_EQ(request.bytes, (std::vector<std::uint8_t>{255, 254, 65, 0}));
    }
    // Exactly at the limit, 2 * 1024 * 1024 = 2097152 bytes, is still accepted; the limit is
    // inclusive.
    auto largest = read("{suggestedName: 'αλγόριθμος.psg', extension: '.psg', bytes: new Uint8Array(2 * 1024 * 1024)}");
    ASSERT_TRUE(std::holds_alternative<SaveRequest>(largest));
    EXPECT_EQ(std::get<SaveRequest>(largest).bytes.size(), kMaxFileBytes);
}

TEST_F(SaveArguments, TakesTheTraceTableWithItsOwnLimit) {
    auto table = read("{suggestedName: 'Βήματα_πίνακας_τιμών.csv', extension: '.csv', bytes: [239, 187, 191, 65]}");
    ASSERT_TRUE(std::holds_alternative<SaveRequest>(table)) << std::get<std::string>(table);
    EXPECT_EQ(std::get<SaveRequest>(table).proposedName, "Βήματα_πίνακας_τιμών.csv");
    EXPECT_EQ(std::get<SaveRequest>(table).extension, ".csv");
    // Larger than a source file may be, as long as it stays within the table's limit.
    auto large = read("{suggestedName: 'a.csv', extension: '.csv', bytes: new Uint8Array(32 * 1024 * 1024)}");
    ASSERT_TRUE(std::holds_alternative<SaveRequest>(large));
    EXPECT_EQ(std::get<SaveRequest>(large).bytes.size(), kMaxTableBytes);

    // The extension selects the limit and its message: 3 MiB is refused for '.vex' although it
    // would fit a '.csv'. A plain object whose size property claims 64 MiB gets the same answer as
    // a real array one byte over the limit.
    const std::vector<std::pair<const char*, std::string>> refused = {
        {"{suggestedName: 'a.csv', extension: '.CSV', bytes: []}", kUnsupportedExtensionMessage},
        {"{suggestedName: 'a.csv', extension: '.vex', bytes: []}", kInvalidFileNameMessage},
        {"{suggestedName: 'a.vex', extension: '.csv', bytes: []}", kInvalidFileNameMessage},
        {"{suggestedName: 'φάκελος/a.csv', extension: '.csv', bytes: []}", kInvalidFileNameMessage},
        {"{suggestedName: 'a.csv', extension: '.csv', bytes: new Uint8Array(32 * 1024 * 1024 + 1)}", kTableTooLargeMessage},
        {"{suggestedName: 'a.csv', extension: '.csv', bytes: {size: 64 * 1024 * 1024}}", kTableTooLargeMessage},
        {"{suggestedName: 'a.vex', extension: '.vex', bytes: new Uint8Array(3 * 1024 * 1024)}", kTooLargeMessage},
    };
    for (const auto& [record, message] : refused) EXPECT_EQ(refusal(record), message) << record;
}

struct Refusal {
    const char* record;
    std::string message;
};

TEST_F(SaveArguments, RefusesBeforeAnyDialog) {
    const std::string extension = kUnsupportedExtensionMessage;
    const std::string name = kInvalidFileNameMessage;
    const std::string bytes = kBadBytesMessage;
    const std::string record = kBadRecordMessage;
    const std::string large = kTooLargeMessage;
    // Several records sit just past an edge. 252 letters and '.vex' make a 256-byte name, and
    // 'AAAA' repeated 699051 times decodes to 3 * 699051 = 2097153 bytes, one too many. The array
    // of 16 * 1024 * 1024 holes would be bad bytes if its elements were read first, so the size
    // message proves the order. The doubled backslashes leave the escapes for JavaScript to
    // interpret.
    const std::vector<Refusal> cases = {
        {"{suggestedName: 'a.vex', extension: '.VEX', bytes: []}", extension},
        {"{suggestedName: 'a.vex', extension: '.vex ', bytes: []}", extension},
        {"{suggestedName: 'a.vex', extension: 'vex', bytes: []}", extension},
        {"{suggestedName: 'a.vex', extension: '.txt', bytes: []}", extension},
        {"{suggestedName: 'a.vex', bytes: []}", extension},
        {"{suggestedName: 'a.vex', extension: new String('.vex'), bytes: []}", extension},
        // The extension is checked first, whatever else is wrong.
        {"{suggestedName: '', extension: '.VEX', bytes: [300]}", extension},
        {"{suggestedName: '', extension: '.vex', bytes: []}", name},
        {"{suggestedName: 'folder/..', extension: '.vex', bytes: []}", name},
        {"{suggestedName: 'folder/a.vex', extension: '.vex', bytes: []}", name},
        {"{suggestedName: 'a.psg', extension: '.vex', bytes: []}", name},
        {"{suggestedName: 'exe\\u202Egpj.vex', extension: '.vex', bytes: []}", name},
        {"{suggestedName: 'a'.repeat(252) + '.vex', extension: '.vex', bytes: []}", name},
        {"{suggestedName: 'a\\u0000b.vex', extension: '.vex', bytes: []}", name},
        {"{suggestedName: 42, extension: '.vex', bytes: []}", name},
        {"{extension: '.vex', bytes: []}", name},
        {"{suggestedName: 'a.vex', extension: '.vex', bytes: [256]}", bytes},
        {"{suggestedName: 'a.vex', extension: '.vex', bytes: [-1]}", bytes},
        {"{suggestedName: 'a.vex', extension: '.vex', bytes: [1.5]}", bytes},
        {"{suggestedName: 'a.vex', extension: '.vex', bytes: [NaN]}", bytes},
        {"{suggestedName: 'a.vex', extension: '.vex', bytes: ['1']}", bytes},
        {"{suggestedName: 'a.vex', extension: '.vex', bytes: [1, , 2]}", bytes},
        {"{suggestedName: 'a.vex', extension: '.vex', bytes: 'ÿþ'}", bytes},
        {"{suggestedName: 'a.vex', extension: '.vex', bytes: '//5BAA='}", bytes},
        {"{suggestedName: 'a.vex', extension: '.vex', bytes: '//5B=AAA'}", bytes},
        {"{suggestedName: 'a.vex', extension: '.vex', bytes: Int16Array.of(1000)}", bytes},
        {"{suggestedName: 'a.vex', extension: '.vex'}", bytes},
        // The size is refused before a byte is looked at.
        {"{suggestedName: 'a.vex', extension: '.vex', bytes: new Uint8Array(2 * 1024 * 1024 + 1)}", large},
        {"{suggestedName: 'a.vex', extension: '.vex', bytes: new Array(16 * 1024 * 1024)}", large},
        {"{suggestedName: 'a.vex', extension: '.vex', bytes: 'AAAA'.repeat(699051)}", large},
        {"null", record},
        {"'a.vex'", record},
        {"['a.vex', '.vex', []]", record},
    };
    // A non-fatal check lets the whole table run, and the record in the output tells which row
    // went wrong.
    for (const Refusal& c : cases) EXPECT_EQ(refusal(c.record), c.message) << c.record;
}

}  // namespace
}  // namespace vex::host
