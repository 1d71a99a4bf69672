#pragma once
// Driving a debug run to a chosen pause, for the tests of what a pause shows and allows.
#include <gtest/gtest.h>

#include "session/run_session.hpp"

namespace vex {

// Steps into every pause point and returns the pause at `line` (1-based) the n-th time it is met.
inline PausedEvent pauseAt(RunSession& session, int line, int nth = 1) {
    if (session.state() == RunState::Paused) session.resume(StepMode::Into);
    for (int guard = 0; guard < 100000; ++guard) {
        const Event event = session.next();
        if (const auto* e = std::get_if<PausedEvent>(&event)) {
            if (e->line + 1 == line && --nth == 0) return *e;
            session.resume(StepMode::Into);
        } else if (std::holds_alternative<DoneEvent>(event) || std::holds_alternative<ErrorEvent>(event)) {
            ADD_FAILURE() << "the run ended before the pause: " << eventToJson(event);
            return {};
        }
    }
    ADD_FAILURE() << "no pause at line " << line;
    return {};
}

}  // namespace vex
