/*
 * Alternates the two steps within each iteration, so both medians come from the same stretch of
 * time.
 */
#include "StepComparison.h"

#include <sys/resource.h>

#include <vector>

#include "ChildRun.h"

namespace tavix::bench {

// A running total for the process: one step's cost is the difference between readings taken before
// it and after its child was waited for.
double childrenCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    const auto seconds = [](const timeval& time) { return static_cast<double>(time.tv_sec) + time.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

void compareSteps(benchmark::State& state, const std::string& firstName, const std::function<double()>& first,
                  const std::string& secondName, const std::function<double()>& second,
                  const std::function<std::string()>& failedLog) {
    std::vector<double> firstTimes, secondTimes;
    for (auto _ : state) {
        const double one = first();
        // After a failed first step the second is not run; the 0 is never recorded, because the
        // check below returns.
        const double other = one < 0 ? 0 : second();
        if (one < 0 || other < 0) {
            state.SkipWithError(("the step failed: " + failedLog().substr(0, 2000)).c_str());
            return;
        }
        firstTimes.push_back(one);
        secondTimes.push_back(other);
        state.SetIterationTime(one + other);
    }
    const double firstMedian = median(firstTimes);
    const double secondMedian = median(secondTimes);
    state.counters[firstName + "_cpu_ms"] = firstMedian * 1000;
    state.counters[secondName + "_cpu_ms"] = secondMedian * 1000;
    // Medians of 0.2 s and 0.3 s give 200 ms, 300 ms and a ratio of 1.5.
    state.counters["ratio"] = secondMedian / firstMedian;
}

} // namespace tavix::bench
