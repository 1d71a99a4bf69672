// Any bytes, read as a source file and as plain text, must end in a VEXError, a clean refusal
// or a checked program: never a crash, a hang or unbounded memory.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "machine/output.hpp"
#include "session/engine.hpp"
#include "text/lines.hpp"
#include "text/utf.hpp"

namespace {

void check(std::u16string_view code, vex::LanguageMode mode) {
    try {
        std::u16string text = vex::normaliseSource(code);
        vex::parseAndAnalyse(text, mode);
    } catch (const vex::VEXError&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    try {
        std::u16string decoded = vex::decodeSource(bytes);
        vex::SplitSource split = vex::splitSourceAndInput(decoded);
        check(split.code, vex::LanguageMode::Glossa);
    } catch (const vex::SourceFileError&) {
    }
    check(vex::utf8ToUtf16(bytes), vex::LanguageMode::Glossa);
    check(vex::utf8ToUtf16(bytes), vex::LanguageMode::Pseudo);
    return 0;
}
