#include "save_arguments.hpp"

#include <glib-object.h>

#include <cmath>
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

std::optional<std::vector<std::uint8_t>> bytesField(JSCValue* record) {
    g_autoptr(JSCValue) field = jsc_value_object_get_property(record, "bytes");
    if (field == nullptr) return std::nullopt;
    if (jsc_value_is_typed_array(field) && jsc_value_typed_array_get_type(field) == JSC_TYPED_ARRAY_UINT8) {
        gsize length = 0;
        const auto* data = static_cast<const std::uint8_t*>(jsc_value_typed_array_get_data(field, &length));
        return std::vector<std::uint8_t>(data, data + length);
    }
    if (!jsc_value_is_array(field)) return std::nullopt;
    g_autoptr(JSCValue) lengthValue = jsc_value_object_get_property(field, "length");
    const double length = jsc_value_to_double(lengthValue);
    std::vector<std::uint8_t> bytes;
    bytes.reserve(static_cast<std::size_t>(length));
    for (guint i = 0; i < static_cast<guint>(length); ++i) {
        g_autoptr(JSCValue) element = jsc_value_object_get_property_at_index(field, i);
        if (!jsc_value_is_number(element)) return std::nullopt;
        const double byte = jsc_value_to_double(element);
        if (!(byte >= 0 && byte <= 255) || std::floor(byte) != byte) return std::nullopt;
        bytes.push_back(static_cast<std::uint8_t>(byte));
    }
    return bytes;
}

}  // namespace

std::variant<SaveRequest, std::string> readSaveArguments(JSCValue* args) {
    if (args == nullptr || !jsc_value_is_object(args) || jsc_value_is_array(args)) return std::string(kBadRecordMessage);

    std::optional<std::string> extension = stringField(args, "extension");
    if (!extension || !isSourceExtension(*extension)) return std::string(kUnsupportedExtensionMessage);

    const std::optional<std::string> suggested = stringField(args, "suggestedName");
    std::optional<std::string> proposed = suggested ? proposedFileName(*suggested) : std::nullopt;
    if (!proposed) return std::string(kInvalidFileNameMessage);

    std::optional<std::vector<std::uint8_t>> bytes = bytesField(args);
    if (!bytes) return std::string(kBadBytesMessage);

    return SaveRequest{std::move(*proposed), std::move(*extension), std::move(*bytes)};
}

}  // namespace vex::host
