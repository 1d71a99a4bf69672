#include "save_arguments.hpp"

#include <glib-object.h>

#include <optional>

#include "save_file.hpp"

namespace vex::host {

namespace {

std::optional<std::string> stringField(JSCValue* record, const char* name) {
    g_autoptr(JSCValue) field = jsc_value_object_get_property(record, name);
    if (field == nullptr || !jsc_value_is_string(field)) return std::nullopt;
    // Taken with its length: a JavaScript string may hold a NUL, which must not cut it short.
    g_autoptr(GBytes) utf8 = jsc_value_to_string_as_bytes(field);
    if (utf8 == nullptr) return std::nullopt;
    gsize size = 0;
    const auto* data = static_cast<const char*>(g_bytes_get_data(utf8, &size));
    return std::string(data != nullptr ? data : "", size);
}

// Checks and packs a list of bytes inside the JavaScript engine: element by element through the
// JSCValue API a 2 MiB file takes many seconds, in the engine a few milliseconds.
constexpr const char* kPackBytes = R"((function (bytes) {
    if (bytes instanceof Uint8Array) return bytes;
    if (!Array.isArray(bytes)) return null;
    const packed = new Uint8Array(bytes.length);
    for (let i = 0; i < bytes.length; i++) {
        const byte = bytes[i];
        if (typeof byte !== 'number' || !Number.isInteger(byte) || byte < 0 || byte > 255) return null;
        packed[i] = byte;
    }
    return packed;
}))";

// The bytes as the page's bridge sends them: one base64 text, its size known before it is unpacked.
std::optional<std::string> base64Field(JSCValue* field) {
    if (!jsc_value_is_string(field)) return std::nullopt;
    g_autoptr(GBytes) text = jsc_value_to_string_as_bytes(field);
    gsize size = 0;
    const auto* data = static_cast<const char*>(g_bytes_get_data(text, &size));
    return std::string(data != nullptr ? data : "", size);
}

std::size_t decodedSize(const std::string& base64) {
    std::size_t padding = 0;
    for (std::size_t i = base64.size(); i > 0 && padding < 2 && base64[i - 1] == '='; --i) ++padding;
    return base64.size() / 4 * 3 - padding;
}

std::optional<std::vector<std::uint8_t>> decodeBase64(const std::string& base64) {
    if (base64.size() % 4 != 0) return std::nullopt;
    std::size_t end = base64.size();
    for (int n = 0; n < 2 && end > 0 && base64[end - 1] == '='; ++n) --end;
    for (std::size_t i = 0; i < end; ++i) {
        const char c = base64[i];
        if (!g_ascii_isalnum(c) && c != '+' && c != '/') return std::nullopt;
    }
    if (base64.empty()) return std::vector<std::uint8_t>();
    gsize length = 0;
    g_autofree guchar* bytes = g_base64_decode(base64.c_str(), &length);
    return std::vector<std::uint8_t>(bytes, bytes + length);
}

// The size is known before anything is unpacked: a call far over the limit is refused at once.
bool overTheLimit(JSCValue* field, const std::optional<std::string>& base64, std::size_t limit) {
    if (base64) return decodedSize(*base64) > limit;
    if (jsc_value_is_typed_array(field)) return jsc_value_typed_array_get_size(field) > limit;
    if (!jsc_value_is_object(field)) return false;
    // A list too long for a file crosses the bridge as its size alone.
    g_autoptr(JSCValue) length = jsc_value_object_get_property(field, jsc_value_is_array(field) ? "length" : "size");
    return length != nullptr && jsc_value_is_number(length) && jsc_value_to_double(length) > static_cast<double>(limit);
}

std::optional<std::vector<std::uint8_t>> bytesField(JSCValue* field) {
    JSCContext* context = jsc_value_get_context(field);
    g_autoptr(JSCValue) pack = jsc_context_evaluate(context, kPackBytes, -1);
    g_autoptr(JSCValue) packed = jsc_value_function_call(pack, JSC_TYPE_VALUE, field, G_TYPE_NONE);
    if (jsc_context_get_exception(context) != nullptr) jsc_context_clear_exception(context);
    if (packed == nullptr || !jsc_value_is_typed_array(packed)) return std::nullopt;
    gsize length = 0;
    const auto* data = static_cast<const std::uint8_t*>(jsc_value_typed_array_get_data(packed, &length));
    return std::vector<std::uint8_t>(data, data + length);
}

}  // namespace

std::variant<SaveRequest, std::string> readSaveArguments(JSCValue* args) {
    if (args == nullptr || !jsc_value_is_object(args) || jsc_value_is_array(args))
        return std::string(kBadRecordMessage);

    std::optional<std::string> extension = stringField(args, "extension");
    if (!extension || !(isSourceExtension(*extension) || isTableExtension(*extension)))
        return std::string(kUnsupportedExtensionMessage);

    const std::optional<std::string> suggested = stringField(args, "suggestedName");
    std::optional<std::string> proposed = suggested ? proposedFileName(*suggested, *extension) : std::nullopt;
    if (!proposed) return std::string(kInvalidFileNameMessage);

    g_autoptr(JSCValue) field = jsc_value_object_get_property(args, "bytes");
    const std::optional<std::string> base64 = field != nullptr ? base64Field(field) : std::nullopt;
    if (field != nullptr && overTheLimit(field, base64, maxFileBytes(*extension)))
        return std::string(isTableExtension(*extension) ? kTableTooLargeMessage : kTooLargeMessage);
    std::optional<std::vector<std::uint8_t>> bytes = base64               ? decodeBase64(*base64)
                                                     : field != nullptr ? bytesField(field)
                                                                        : std::nullopt;
    if (!bytes) return std::string(kBadBytesMessage);

    return SaveRequest{std::move(*proposed), std::move(*extension), std::move(*bytes)};
}

}  // namespace vex::host
