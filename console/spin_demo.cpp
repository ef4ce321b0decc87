// The spin-simulation demonstration of the spin-physics menu: three coupled spin-1/2 groups
// simulated into a spectrum and a transition list sorted by decreasing frequency, with the
// instance's configuration and profile shown on the way.
#include "console/calculators.h"
#include "runtime/console_output.h"
#include "spinsim/spin_interface.h"

namespace {

constexpr u32 kDemoUserId = 666;
constexpr u32 kGroups = 3;
constexpr u32 kSpectrumAndSortedList = 0x2540;  // spectrum, list, decreasing, by frequency

}  // namespace

ErrorCode vo::RunSpinSimulationDemo(u32, u64) {
  // Shifts 10, 30 and 40 on the diagonal of the lower triangle, row by row: (0,0), (1,0),
  // (1,1), (2,0), (2,1), (2,2); the couplings J(1,0) = 2, J(2,0) = 1.5, J(2,1) = 5 between.
  f64 shiftsAndCouplings[kGroups * (kGroups + 1) / 2] = {10.0, 2.0, 30.0, 1.5, 5.0, 40.0};
  f64* table[kGroups * (kGroups + 1) / 2];
  for (u32 i = 0; i < kGroups * (kGroups + 1) / 2; ++i) table[i] = &shiftsAndCouplings[i];
  f64 intensityScale = 1.0;
  u32 groupFlags[kGroups] = {0, 0, 0};
  u32 equivalentSpins[kGroups] = {1, 1, 1};
  u32 twiceSpin[kGroups] = {1, 1, 1};
  u32 speciesKey[kGroups] = {0, 0, 0};

  SpinSystemDescription system{};
  system.UserId = kDemoUserId;
  system.IntensityScale = &intensityScale;
  system.GroupCount = kGroups;
  system.GroupFlags = groupFlags;
  system.EquivalentSpins = equivalentSpins;
  system.TwiceSpin = twiceSpin;
  system.SpeciesKey = speciesKey;
  system.ShiftsAndCouplings = table;

  SpinRunRequest request{};
  request.Flags = kSpectrumAndSortedList;
  request.MaxListedTransitions = 100000;
  request.IntensityThreshold = 1e-5;
  request.LineWidth = 0.1;
  request.Points = 8192;
  request.WindowStart = -20.0;
  request.WindowEnd = 100.0;

  SpinConfiguration* configuration = nullptr;
  cSpinForest* instance = ssOpenInstance(&configuration);
  if (!instance) {
    Cout(u"\n Error: Could not open a Quorvel instance.");
    return VO_ERR_INTERNAL;
  }
  CoutSpinConfiguration(u"\n\n Default Quorvel configuration:\n -------------------------", configuration);
  const SpinForestProfile* profile = ssAddSpinSystem(instance, &system);
  if (!profile) {
    // Nothing to simulate: the reason the system was refused.
    const ErrorCode refused = spin::LastAddStatus(instance);
    ssCloseInstance(&instance, nullptr);
    return refused;
  }
  CoutSpinProfile(u"\n\n Global Spin Forest Profile:\n -------------------------", profile);
  const u32 result = ssRunSimulation(instance, &request);
  ssCloseInstance(&instance, &request);
  return result;
}
