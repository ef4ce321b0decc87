// Spin systems for the simulator's tests: a builder that owns the values and the address tables
// a SpinSystemDescription points at, a request helper, and line lists merged by frequency (lines
// that coincide in frequency come from degenerate states or from several fragments and are
// compared by their summed intensity).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>
#include <vector>

#include "spinsim/spin_interface.h"
#include "spinsim/spin_records.h"

namespace spin_test {

class SpinSystem {
 public:
  explicit SpinSystem(u32 userId) : userId_(userId) {}

  // A group of n equivalent spins of spin twiceSpin / 2; answers its index.
  u32 Group(u32 n, u32 twiceSpin, f64 shift, u32 species = 0, u32 flags = 0) {
    eqv_.push_back(n);
    twice_.push_back(twiceSpin);
    species_.push_back(species);
    flags_.push_back(flags);
    shifts_.push_back(shift);
    return static_cast<u32>(eqv_.size() - 1);
  }
  SpinSystem& Couple(u32 i, u32 j, f64 coupling) {
    couplings_[Key(i, j)] = coupling;
    return *this;
  }
  SpinSystem& Second(u32 i, u32 j, f64 value) {
    second_[Key(i, j)] = value;
    return *this;
  }
  SpinSystem& Quadratic(u32 i, f64 value) {
    quadratic_[i] = value;
    return *this;
  }
  SpinSystem& Width(u32 i, f64 value) {
    widths_[i] = value;
    return *this;
  }
  SpinSystem& Scale(f64 value) {
    scale_ = value;
    return *this;
  }

  // The description; its tables point into this object, which must outlive every run.
  const SpinSystemDescription& Describe() {
    const u32 n = static_cast<u32>(eqv_.size());
    const size_t triangle = size_t{n} * (n + 1) / 2;
    values_.assign(triangle, 0.0);
    secondValues_.assign(triangle, 0.0);
    quadraticValues_.assign(n, 0.0);
    widthValues_.assign(n, 0.0);
    table_.assign(triangle, nullptr);
    secondTable_.assign(triangle, nullptr);
    quadraticTable_.assign(n, nullptr);
    widthTable_.assign(n, nullptr);
    for (u32 i = 0; i < n; ++i) {
      for (u32 j = 0; j <= i; ++j) {
        const size_t e = Index(i, j);
        values_[e] = i == j ? shifts_[i] : Lookup(couplings_, Key(i, j));
        secondValues_[e] = Lookup(second_, Key(i, j));
        table_[e] = &values_[e];
        secondTable_[e] = &secondValues_[e];
      }
      quadraticValues_[i] = quadratic_.count(i) ? quadratic_[i] : 0.0;
      widthValues_[i] = widths_.count(i) ? widths_[i] : 0.0;
      quadraticTable_[i] = &quadraticValues_[i];
      widthTable_[i] = &widthValues_[i];
    }
    d_ = SpinSystemDescription{};
    d_.UserId = userId_;
    d_.IntensityScale = &scale_;
    d_.GroupCount = n;
    d_.GroupFlags = flags_.data();
    d_.EquivalentSpins = eqv_.data();
    d_.TwiceSpin = twice_.data();
    d_.SpeciesKey = species_.data();
    d_.ShiftsAndCouplings = table_.data();
    d_.SecondCouplings = second_.empty() ? nullptr : secondTable_.data();
    d_.QuadraticTerms = quadratic_.empty() ? nullptr : quadraticTable_.data();
    d_.AddedLineWidths = widths_.empty() ? nullptr : widthTable_.data();
    return d_;
  }

  // The shared value behind an entry of the description (after Describe).
  f64& Value(u32 i, u32 j) { return values_[Index(i, j)]; }
  f64& ScaleValue() { return scale_; }

 private:
  static std::pair<u32, u32> Key(u32 i, u32 j) { return {std::max(i, j), std::min(i, j)}; }
  static size_t Index(u32 i, u32 j) {
    const size_t a = std::max(i, j), b = std::min(i, j);
    return a * (a + 1) / 2 + b;
  }
  static f64 Lookup(const std::map<std::pair<u32, u32>, f64>& m, std::pair<u32, u32> k) {
    const auto it = m.find(k);
    return it == m.end() ? 0.0 : it->second;
  }

  u32 userId_;
  f64 scale_ = 1.0;
  std::vector<u32> eqv_, twice_, species_, flags_;
  std::vector<f64> shifts_;
  std::map<std::pair<u32, u32>, f64> couplings_, second_;
  std::map<u32, f64> quadratic_, widths_;
  std::vector<f64> values_, secondValues_, quadraticValues_, widthValues_;
  std::vector<f64*> table_, secondTable_, quadraticTable_, widthTable_;
  SpinSystemDescription d_{};
};

// An instance that closes itself (and the request it ran) at the end of a test.
class Instance {
 public:
  Instance() : handle_(ssOpenInstance(&configuration_)) {}
  ~Instance() { ssCloseInstance(&handle_, &request_); }
  Instance(const Instance&) = delete;
  Instance& operator=(const Instance&) = delete;

  cSpinForest* get() const { return handle_; }
  SpinConfiguration& configuration() { return *configuration_; }
  SpinRunRequest& request() { return request_; }
  const SpinForestProfile* Add(SpinSystem& system) { return ssAddSpinSystem(handle_, &system.Describe()); }

  // A run listing transitions with the given flags (the list bit added).
  u32 Run(u32 flags, f64 threshold = 1e-13, u32 userId = 0, u32 subId = 0) {
    request_.Flags = flags | SPIN_RUN_LIST;
    request_.UserId = userId;
    request_.SubId = subId;
    request_.MaxListedTransitions = 1u << 30;
    request_.IntensityThreshold = threshold;
    return ssRunSimulation(handle_, &request_);
  }
  std::vector<SpinTransition> Transitions() const {
    return std::vector<SpinTransition>(request_.Transitions, request_.Transitions + request_.TransitionCount);
  }

 private:
  SpinConfiguration* configuration_ = nullptr;
  cSpinForest* handle_;
  SpinRunRequest request_{};
};

struct Line {
  f64 frequency;
  f64 intensity;
};

// Lines sorted by frequency, those closer than `tolerance` merged (intensities summed, the
// frequency of the strongest kept); merged lines weaker than `weakest` dropped.
inline std::vector<Line> MergeLines(std::vector<Line> lines, f64 tolerance, f64 weakest) {
  std::sort(lines.begin(), lines.end(), [](const Line& a, const Line& b) { return a.frequency < b.frequency; });
  std::vector<Line> merged;
  f64 strongest = 0.0;
  for (const Line& line : lines) {
    if (!merged.empty() && line.frequency - merged.back().frequency <= tolerance) {
      if (line.intensity > strongest) {
        strongest = line.intensity;
        merged.back().frequency = line.frequency;
      }
      merged.back().intensity += line.intensity;
      continue;
    }
    merged.push_back(line);
    strongest = line.intensity;
  }
  std::vector<Line> kept;
  for (const Line& line : merged)
    if (line.intensity >= weakest) kept.push_back(line);
  return kept;
}

inline std::vector<Line> LinesOf(const std::vector<SpinTransition>& transitions, f64 tolerance = 1e-6,
                                 f64 weakest = 1e-9) {
  std::vector<Line> lines;
  for (const SpinTransition& t : transitions) lines.push_back({t.Frequency, t.Intensity});
  return MergeLines(lines, tolerance, weakest);
}

// Both lists hold the same lines: frequencies within `relative` of the larger of |f| and
// `scale`, intensities within `relative` of the larger of the intensity and 1.
inline void ExpectSameLines(const std::vector<Line>& expected, const std::vector<Line>& actual, f64 relative,
                            f64 scale) {
  ASSERT_EQ(expected.size(), actual.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_NEAR(actual[i].frequency, expected[i].frequency,
                relative * std::max(std::fabs(expected[i].frequency), scale))
        << "line " << i;
    EXPECT_NEAR(actual[i].intensity, expected[i].intensity, relative * std::max(expected[i].intensity, 1.0))
        << "line " << i << " at " << expected[i].frequency;
  }
}

}  // namespace spin_test
