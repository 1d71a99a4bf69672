#pragma once
#include <cstdint>
#include <random>

namespace vex {

// The draws of Τ_Π and Τ_Α. Every run owns one, so runs never share a sequence and a run given
// the same seed draws the same numbers again.
class Random {
public:
    explicit Random(uint64_t seed) : generator_(seed) {}
    Random() : Random(freshSeed()) {}

    // Uniform in [0, 1) with 53 random bits.
    double unit() { return static_cast<double>(generator_() >> 11) / 9007199254740992.0; }

    static uint64_t freshSeed() {
        std::random_device device;
        return (static_cast<uint64_t>(device()) << 32) ^ device();
    }

private:
    std::mt19937_64 generator_;
};

}  // namespace vex
