// The plain records of the spin simulator's interface: the configuration of an instance, the
// profile of a spin system (or of the whole instance), the description of a spin system, the
// run request with its results, and the transition and per-group signal records a run fills.
//
// Frequencies, shifts, couplings, windows and line widths share the caller's frequency unit;
// the FID times (dwell, first-point time) are its inverse. Only the estimated execution time is
// always in seconds.
#pragma once

#include "runtime/vo_types.h"

// Limits and choices of one instance; ssOpenInstance sets the defaults, the caller may change
// them between opening and running.
struct SpinConfiguration {
  f64 MaxExecutionTime;                       // 600 s: a run estimated to take longer is refused (37)
  u32 MaxNumberOfTransitions;                 // 10000000: a larger transition list is refused (38)
  u32 MaxManifoldDimension;                   // 65535: a larger manifold is refused (38)
  f64 TransitionsIntensityThresholdOverride;  // 1e-8: the threshold of a request that gives 0
  u32 DesiredFragmentationOrder;              // 1: coupling distance of the fragments of large systems
  u32 FragmentIfEqvSizeExceeds;               // 11: larger systems (about log2 of the states) are cut
  u32 StickOversampling;                      // 1: stick bins per spectrum point
};

// What the splitting of one system produced and what simulating it will cost; for the instance
// the sums (and the maxima of the dimension and the memory) over the added systems.
struct SpinForestProfile {
  u32 ParentUserId;
  u32 ParentSubId;
  f64 WeightFactor;
  u32 SplittingLevel;  // the node's stage, 0 to 7 (7: executable fragment)
  u32 Branches;        // for the instance: the number of added systems
  u32 EquivalentSize;  // about log2 of the number of states
  u32 TopManifoldIndex;
  u32 EnabledEqvGroups;  // groups whose transitions are reported
  u32 Subsystems;
  u32 ExeSubsystems;
  u32 NumberOfManifolds;
  f64 LargestManifoldDimension;
  f64 NumberOfStates;
  f64 MainTransitions;
  f64 C1Transitions;
  f64 AllTransitions;
  f64 ExecutionTime;  // seconds, estimated
  f64 BytesOfRAM;     // estimated
};

// One spin system: N groups of magnetically equivalent spins. The value tables hold addresses
// of doubles, so one value can be shared and changed between runs; the engine copies the
// address arrays, never the values. A null entry in a value table reads as 0.
struct SpinSystemDescription {
  u32 UserId;              // the caller's identifier, 1 to 65535, unique per instance
  f64* IntensityScale;     // factor applied to every intensity of the system (null: 1)
  u32 GroupCount;          // N
  u32* GroupFlags;         // [N] bit 0: the group's transitions are not reported
  u32* EquivalentSpins;    // [N] spins in the group; 0 removes the group
  u32* TwiceSpin;          // [N] 2I; 0 removes the group
  u32* SpeciesKey;         // [N] groups of different keys are simulated as independent systems
  f64** ShiftsAndCouplings;  // [N(N+1)/2] lower triangle row by row, entry i(i+1)/2 + j for j <= i:
                             // shifts on the diagonal, scalar couplings J off it
  f64** SecondCouplings;     // [N(N+1)/2] or null: second coupling D of each pair; on the diagonal
                             // a per-group coefficient of 1.5 m^2
  f64** QuadraticTerms;      // [N] or null: per-group coefficient of m^2
  f64** AddedLineWidths;     // [N] or null: per-group width added to the run's line width
  u32 SubId;                 // 0 for a system the caller adds; fragment number inside the engine
  u32 Executable;            // set by the engine on fragments that are simulated
};

// One line of a run's transition list.
struct SpinTransition {
  f64 Frequency;  // E_b - E_a
  f64 Intensity;
  f64 LineWidth;
  u32 Code;    // order * 65536 + index of the main group in its added system
  u32 UserId;  // of the added system
};

// Stick spectrum and FID of one spin group (one record per enabled group).
struct SpinGroupSignal {
  u32 Key;    // UserId * 65536 + group index; 0 while the record is free
  f64* Sticks;  // StickCount values
  f64* Fid;     // 2 * FidPoints values: real parts, then imaginary parts
};

// Input and results of ssRunSimulation. A new request must have its result fields zeroed: a run
// releases the results a request still holds from an earlier run before it fills new ones.
struct SpinRunRequest {
  u32 Flags;                 // SPIN_RUN_* below
  u32 UserId;                // system to run; 0 runs all systems
  u32 SubId;                 // fragment number with UserId; 0 for a whole system
  u32 MaxListedTransitions;  // capacity of the transition list
  f64 IntensityThreshold;    // transitions at or below it are dropped; 0 takes the configuration's
  f64 LineWidth;             // full width at half height of every line
  u32 Points;                // points of the spectrum (and of the FID)
  f64 WindowStart;
  f64 WindowEnd;
  f64 Phase0;     // zero-order phase of the FID, radians
  f64 DelayTerm;  // pi * FirstPointTime
  u32 FidPoints;
  f64 Dwell;
  f64 Centre;  // frequency of the window centre (receiver frequency)
  f64 FirstPointTime;
  // Results.
  f64 Step;                    // frequency step between spectrum points
  SpinForestProfile* Profile;  // profile of the run's systems; points into the instance
  u32 TransitionCount;
  SpinTransition* Transitions;
  u32 StickCount;  // Points * StickOversampling
  f64* Sticks;
  f64* Signal;  // FID of 2 * FidPoints values, or its spectrum with SPIN_RUN_SPECTRUM
  u64 GroupRecordCount;
  SpinGroupSignal* GroupRecords;
};

// Request flags.
enum : u32 {
  SPIN_RUN_STICKS = 0x1,                // stick spectrum
  SPIN_RUN_GROUP_STICKS = 0x2,          // stick spectrum per group
  SPIN_RUN_FID = 0x10,                  // FID (and stick spectrum)
  SPIN_RUN_GROUP_FIDS = 0x20,           // FID per group (and sticks per group)
  SPIN_RUN_SPECTRUM = 0x40,             // the FID Fourier-transformed in place (and sticks)
  SPIN_RUN_LIST = 0x100,                // transition list
  SPIN_RUN_ALL_TRANSITIONS = 0x200,     // every transition, not only main and first combination ones
  SPIN_RUN_SORT_DECREASING = 0x400,     // sort the list in decreasing order
  SPIN_RUN_SORT_BY_SPIN = 0x1000,       // sort key: group index
  SPIN_RUN_SORT_BY_FREQUENCY = 0x2000,  // sort key: frequency
  SPIN_RUN_SORT_BY_INTENSITY = 0x4000,  // sort key: intensity
  SPIN_RUN_SORT_BY_USER = 0x8000,       // sort key: user id (compared first)
  SPIN_RUN_FID_GIVEN = 0x10000,         // the FID fields are given and the window derived from them
  // Result: the transition list was full. On input bits 28 to 30 keep manifold arrays after
  // a run: 28 the basis, 28 or 29 eigenvalues and eigenvectors, 29 the raising operator,
  // 30 the projections.
  SPIN_RUN_LIST_FULL = 0x10000000,
  SPIN_KEEP_BASIS = 0x10000000,
  SPIN_KEEP_OPERATOR = 0x20000000,
  SPIN_KEEP_PROJECTIONS = 0x40000000,
};
