#pragma once
#include <exception>
#include <string>

#include "text/position.hpp"

namespace vex {

// The one error of the language core: a message and the place it was raised at. A "plain"
// error (internal faults, the non-finite refusal) carries no position at all, which the run
// protocol reports differently from an error raised at an empty position.
class VEXError : public std::exception {
public:
    VEXError(const Span& at, std::u16string message) : span_(at), message_(std::move(message)) {}

    static VEXError plain(std::u16string message) {
        VEXError e(Span{}, std::move(message));
        e.plain_ = true;
        return e;
    }

    const std::u16string& message() const { return message_; }
    const Span& span() const { return span_; }
    Point start() const { return span_.start; }
    bool isPlain() const { return plain_; }
    const char* what() const noexcept override { return "VEXError"; }

private:
    Span span_;
    std::u16string message_;
    bool plain_ = false;
};

// Raises at `at` unless `condition` holds.
inline void vexAssert(const Span& at, bool condition, const std::u16string& message) {
    if (!condition) throw VEXError(at, message);
}

// An internal consistency fault; never reached by a program that passed the checks.
[[noreturn]] inline void internalError(const std::u16string& message) {
    throw VEXError::plain(u"Program error: " + message);
}

}  // namespace vex
