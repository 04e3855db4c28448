#pragma once
// A measure and its floor timed alternately in one benchmark, so that both meet the same load
// on a shared machine: every iteration times one run of each (which goes first alternates), the
// iteration's time is the measure's, and the counters give the median of each and the ratio of
// the medians. Each run may be preceded by a preparation that is not timed (data laid out
// again). A run that answers false ends the benchmark with an error.
//
//   BENCHMARK(BM_X)->UseManualTime()->Iterations(n)  with  bench::side_by_side(state, parts)

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

namespace bench {

struct SideBySide {
  std::function<bool()> floor;
  std::function<bool()> measure;
  std::function<void()> prepare_floor = [] {};
  std::function<void()> prepare_measure = [] {};
};

inline double median_of(std::vector<double> values) {
  if (values.empty())
    return 0;
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

inline void side_by_side(benchmark::State& state, const SideBySide& parts) {
  using Clock = std::chrono::steady_clock;
  std::vector<double> floors;
  std::vector<double> measures;
  // Seconds taken by `run` after `prepare`, or a negative number when it failed.
  const auto timed = [](const std::function<void()>& prepare, const std::function<bool()>& run) {
    prepare();
    const auto start = Clock::now();
    const bool done = run();
    const std::chrono::duration<double> took = Clock::now() - start;
    return done ? took.count() : -1.0;
  };
  bool floor_first = true;
  for (auto _ : state) {
    double floor = 0;
    double measure = 0;
    if (floor_first) {
      floor = timed(parts.prepare_floor, parts.floor);
      measure = timed(parts.prepare_measure, parts.measure);
    } else {
      measure = timed(parts.prepare_measure, parts.measure);
      floor = timed(parts.prepare_floor, parts.floor);
    }
    floor_first = !floor_first;
    if (floor < 0 || measure < 0) {
      state.SkipWithError(floor < 0 ? "the floor failed" : "the measure failed");
      return;
    }
    floors.push_back(floor);
    measures.push_back(measure);
    state.SetIterationTime(measure);
  }
  const double floor_median = median_of(floors);
  const double measure_median = median_of(measures);
  state.counters["floor_ms"] = floor_median * 1e3;
  state.counters["measure_ms"] = measure_median * 1e3;
  state.counters["ratio"] = floor_median > 0 ? measure_median / floor_median : 0;
}

}  // namespace bench
