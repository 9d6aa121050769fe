#pragma once
// Two kinds of step timed in turn by their CPU time (user and system, from the children's
// usage): each timed iteration is one step of each kind.
#include <benchmark/benchmark.h>

#include <functional>
#include <string>

namespace tavix::bench {

// The CPU seconds of the children waited for so far.
double childrenCpuSeconds();

// Runs `first` and `second` (each a step's CPU seconds, negative when it failed) once an
// iteration; the iteration time is their sum. Counters: <firstName>_cpu_ms and
// <secondName>_cpu_ms, the medians, and ratio, second to first. A failed step skips the
// benchmark with the error `failedLog()` gives.
void compareSteps(benchmark::State& state, const std::string& firstName, const std::function<double()>& first,
                  const std::string& secondName, const std::function<double()>& second,
                  const std::function<std::string()>& failedLog);

} // namespace tavix::bench
