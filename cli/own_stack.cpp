#include "own_stack.hpp"

#ifdef __EMSCRIPTEN__

namespace vex::cli {

// The WebAssembly build links a stack of the size these limits need (wasm/CMakeLists.txt).
int runOnOwnStack(const std::function<int()>& command) {
    return command();
}

}  // namespace vex::cli

#else

#include <pthread.h>

#include <cstdio>
#include <cstring>

namespace vex::cli {

namespace {

// Ample for the nesting and expression limits; only the pages a run touches are ever used.
constexpr size_t kStackBytes = size_t{64} << 20;

struct Job {
    const std::function<int()>* command;
    int result = 0;
};

void* runJob(void* data) {
    auto* job = static_cast<Job*>(data);
    job->result = (*job->command)();
    return nullptr;
}

}  // namespace

int runOnOwnStack(const std::function<int()>& command) {
    Job job{&command};
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    int failure = pthread_attr_setstacksize(&attributes, kStackBytes);
    pthread_t thread;
    if (failure == 0) failure = pthread_create(&thread, &attributes, runJob, &job);
    pthread_attr_destroy(&attributes);
    if (failure != 0) {
        std::fprintf(stderr, "Δεν μπορώ να ξεκινήσω την εκτέλεση: %s\n", std::strerror(failure));
        return 2;
    }
    pthread_join(thread, nullptr);
    return job.result;
}

}  // namespace vex::cli

#endif
