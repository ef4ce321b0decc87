// A console reporter that also keeps the CPU time of every run by its name (with
// --benchmark_repetitions, the median of the repetitions), for the ratio tables that the
// benchmarks print after their runs.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

// "/n", the part of a run's name that its argument adds (built by appending: GCC 12 warns
// falsely about the overlap of "/" + std::to_string(n)).
inline std::string ArgSuffix(long long n) {
  std::string suffix("/");
  suffix.append(std::to_string(n));
  return suffix;
}

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.error_occurred) continue;
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median") continue;
      seconds_[run.run_name.str()] = run.GetAdjustedCPUTime();
    }
  }

  // The CPU time of the run of that name, or null when it did not run.
  const double* Seconds(const std::string& name) const {
    const auto it = seconds_.find(name);
    return it == seconds_.end() ? nullptr : &it->second;
  }

  // The header of a comparison table: the row label, our time, then per reference its time
  // and our time over it.
  static void PrintHeader(const char* label, const char* unit, const std::vector<std::string>& references) {
    std::printf("\n%14s %14s", label, (std::string("ours (") + unit + ")").c_str());
    for (const std::string& r : references)
      std::printf(" %16s %12s", (r + " (" + unit + ")").c_str(), ("ours/" + r).c_str());
    std::printf("\n");
  }

  // One row of that table: the runs named `ours` and prefix + reference + suffix for each
  // reference; a run that did not happen leaves a dash.
  void PrintRow(const std::string& label, const std::string& ours, const std::string& prefix,
                const std::vector<std::string>& references, const std::string& suffix) const {
    const double* us = Seconds(ours);
    if (!us) return;
    std::printf("%14s %14.3f", label.c_str(), *us);
    for (const std::string& r : references) {
      const double* them = Seconds(prefix + r + suffix);
      if (them)
        std::printf(" %16.3f %12.2f", *them, *us / *them);
      else
        std::printf(" %16s %12s", "-", "-");
    }
    std::printf("\n");
  }

 private:
  std::map<std::string, double> seconds_;
};
