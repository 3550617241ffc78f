#pragma once
// The game's random numbers: float ranges include both ends, integer ranges exclude the upper end.
#include <cstdint>
#include <random>

namespace engine {

class Random {
public:
    explicit Random(uint64_t seed = 12345) : engine_(seed) {}
    void seed(uint64_t s) { engine_.seed(s); }
    // Uniform in [lo, hi], both ends included.
    float range(float lo, float hi) {
        if (hi < lo) std::swap(lo, hi);
        std::uniform_real_distribution<double> d(0.0, 1.0);
        double t = d(engine_);
        // Map [0,1) onto [lo,hi] so that hi itself can come out.
        float v = static_cast<float>(lo + (hi - lo) * (t * (1.0 + 1e-7)));
        return v > hi ? hi : v;
    }
    // Uniform in [lo, hi), the upper end excluded; answers lo when the range is empty.
    int range(int lo, int hi) {
        if (hi <= lo) return lo;
        std::uniform_int_distribution<int> d(lo, hi - 1);
        return d(engine_);
    }
    std::mt19937_64& raw() { return engine_; }

private:
    std::mt19937_64 engine_;
};

}  // namespace engine
