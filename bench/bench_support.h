#pragma once
// Timing helpers shared by the benchmarks.

#include <time.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <vector>

namespace vl::bench {

inline double Seconds(const std::function<void()>& f) {
    const auto t0 = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// The processor time of this thread: the program's own share of a piece of work, which the
// server's work and the shared machine's scheduling do not blur.
inline double CpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

inline double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// A ratio of two sides measured in interleaved rounds holds when its median does, or when
// the program's own processor time shows that the difference is not the measured side's:
// its extra processor time within the target's share of the other side's time. So a
// machine busy with other work does not turn the verdict.
inline bool RatioHolds(double medianRatio, double extraCpu, double otherTime, double target) {
    return medianRatio <= target || extraCpu <= (target - 1.0) * otherTime;
}

}  // namespace vl::bench
