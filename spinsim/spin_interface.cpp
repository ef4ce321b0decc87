/*
 * Exports the simulator's entry points and runs a simulation. ssRunSimulation hands the request to
 * RunSelected. RunSelected normalises the request and picks one system's profile or the rebuilt
 * profile of the whole instance. It checks the estimates against the configuration, broadcasts a
 * release and then a simulate command, and finally sorts, synthesizes and transforms. A
 * std::bad_alloc becomes VO_ERR_ALLOC in both the add and the run entry points, and a failed run
 * leaves the request without results and the systems without manifold arrays.
 */
#include "spinsim/spin_interface.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <numbers>

#include "runtime/console_output.h"
#include "runtime/special_reals.h"
#include "spinsim/spin_manifold.h"
#include "spinsim/spin_run.h"
#include "spinsim/spin_system.h"

using namespace vo;

namespace {

// These are the request flag bits that choose which manifold arrays outlive a run; RunSelected
// copies just these bits into the context's release mask.
constexpr u32 kKeepBits = SPIN_KEEP_BASIS | SPIN_KEEP_OPERATOR | SPIN_KEEP_PROJECTIONS;

// The window and the FID fields made consistent, the threshold chosen and the results cleared.
void PrepareRequest(const SpinConfiguration& configuration, SpinRunRequest* r) {
  // A request reused from an earlier run: its results are released here, and the list-full
  // bit that run may have set goes with them (it would otherwise keep manifold arrays and
  // stop the new list at once).
  if (r->Transitions || r->Sticks || r->Signal || r->GroupRecords) {
    spin::ReleaseRunResults(r);
    r->Flags &= ~SPIN_RUN_LIST_FULL;
  }
  // Without a given FID, the FID fields follow the window: a window from 0 to 1000 gives Dwell
  // 0.001, Centre 500 and as many FID points as spectrum points.
  if (!(r->Flags & SPIN_RUN_FID_GIVEN)) {
    r->FidPoints = r->Points;
    const f64 width = r->WindowEnd - r->WindowStart;
    // The negated test also catches a NaN width; an empty or reversed window sets only a NaN
    // dwell.
    if (!(width > 0.0)) {
      r->Dwell = ___NAN;
    } else {
      r->Dwell = 1.0 / width;
      // FirstPointTime and DelayTerm differ by a factor of pi, and the two branches derive them in
      // opposite directions.
      r->FirstPointTime = r->DelayTerm / std::numbers::pi;
      r->Centre = r->WindowStart + width / 2.0;
    }
  } else if (!std::isfinite(r->Dwell) || r->Dwell <= 0.0 || r->FidPoints < 2) {
    // A given FID with a non-finite or non-positive dwell, or fewer than two points, yields no
    // spectrum points and therefore a zero Step.
    r->Points = 0;
  } else {
    // The window is rebuilt around Centre with width 1/Dwell: Dwell 0.001 and Centre 500 give 0 to
    // 1000.
    r->Points = r->FidPoints;
    const f64 width = 1.0 / r->Dwell;
    r->WindowStart = r->Centre - width / 2.0;
    r->WindowEnd = r->WindowStart + width;
    r->DelayTerm = r->FirstPointTime * std::numbers::pi;
  }
  // Point k of the spectrum and bin k of the sticks lie at WindowStart + k (width / Points).
  r->Step = r->Points > 1 && r->WindowStart < r->WindowEnd ? (r->WindowEnd - r->WindowStart) / r->Points : 0.0;
  // A zero threshold in the request takes the configuration's override.
  if (r->IntensityThreshold == 0.0) r->IntensityThreshold = configuration.TransitionsIntensityThresholdOverride;
  // RunSelected sets Profile again once the target is known; the result pointers start empty for
  // this run.
  r->Profile = nullptr;
  r->TransitionCount = 0;
  r->Transitions = nullptr;
  r->StickCount = 0;
  r->Sticks = nullptr;
  r->Signal = nullptr;
  r->GroupRecordCount = 0;
  r->GroupRecords = nullptr;
}

ErrorCode RunSelected(cSpinForest* instance, SpinRunRequest* request, SpinRunContext* context) {
  const SpinConfiguration& configuration = instance->configuration;
  PrepareRequest(configuration, request);
  cSpinSystem* selected = nullptr;
  // A non-zero UserId selects one system by UserId and SubId; otherwise the instance profile is
  // rebuilt and used.
  if (request->UserId != 0) {
    selected = spin::FindSystem(instance, request->UserId, request->SubId);
    if (!selected) return VO_ERR_UNKNOWN_ID;
    request->Profile = &selected->profile;
  } else {
    spin::RebuildInstanceProfile(instance);
    request->Profile = &instance->profile;
  }
  const SpinForestProfile& profile = *request->Profile;
  // State indices travel in 16 bits, whatever the configuration allows.
  context->maxDimension = std::min(configuration.MaxManifoldDimension, kSpinMaxStateIndexDimension);
  // Both limits are checked against the estimate before any manifold array is built or released.
  if (profile.LargestManifoldDimension > context->maxDimension) return VO_ERR_TOO_MANY_ITEMS;
  if (profile.ExecutionTime > configuration.MaxExecutionTime) return VO_ERR_TIME_LIMIT;
  // Only the keep bits pass into the context; Release keeps an array only when its bit is set.
  context->releaseMask = request->Flags & kKeepBits;
  // Arrays kept by an earlier run that this run does not ask to keep are rebuilt, so values
  // changed between runs are seen.
  instance->BroadcastCommand(cSpinSystem::CMD_RELEASE_MANIFOLDS, reinterpret_cast<u64>(context), nullptr);

  // The result arrays are sized from the profile before the simulate command.
  if (const ErrorCode e = spin::AllocateRunResults(profile, context)) return e;
  const ErrorCode simulated =
      instance->BroadcastCommand(cSpinSystem::CMD_SIMULATE, reinterpret_cast<u64>(context), selected);
  // Unfilled transition slots are cleared even when the simulation failed, before its status is
  // returned.
  spin::ClearUnfilledTransitions(request, *context);
  if (simulated != VO_OK) return simulated;
  // Sorting, synthesis and the Fourier transform run in this order, each only after the previous
  // step succeeded.
  spin::SortTransitions(request);
  if (const ErrorCode e = SynthesizeSignals(instance, request)) return e;
  return TransformSignal(request);
}

}  // namespace

VO_API cSpinForest* ssOpenInstance(SpinConfiguration** configuration) {
  // With nothrow, new gives null instead of throwing when memory runs out; the configuration
  // address is written only for a created instance.
  auto* instance = new (std::nothrow) cSpinForest;
  if (instance && configuration) *configuration = &instance->configuration;
  return instance;
}

VO_API SpinConfiguration* ssAccessConfiguration(cSpinForest* instance) {
  return instance ? &instance->configuration : nullptr;
}

VO_API const SpinForestProfile* ssAddSpinSystem(cSpinForest* instance, const SpinSystemDescription* description) {
  if (!instance) return nullptr;
  cSpinSystem* root = nullptr;
  ErrorCode status = VO_OK;
  try {
    status = spin::CheckDescription(description);
    // A UserId already present with SubId 0 refuses the description as VO_ERR_DUPLICATE_ID.
    if (status == VO_OK && spin::FindSystem(instance, description->UserId, 0)) status = VO_ERR_DUPLICATE_ID;
    if (status == VO_OK) root = spin::AddRootSystem(instance, description, &status);
    // The root may delete itself (no active group): it is not touched after a success.
    if (status == VO_OK) status = spin::Fragment(root);
  } catch (const std::bad_alloc&) {
    status = VO_ERR_ALLOC;
  }
  // The status is kept for LastAddStatus, including VO_OK after a success.
  instance->addStatus = status;
  if (status != VO_OK) {
    // A partly split system would be simulated in part: it leaves the instance.
    delete root;
    // The profile is rebuilt on both paths so that it again covers only the systems the instance
    // holds.
    spin::RebuildInstanceProfile(instance);
    return nullptr;
  }
  spin::RebuildInstanceProfile(instance);
  return &instance->profile;
}

VO_API u32 ssRunSimulation(cSpinForest* instance, SpinRunRequest* request) {
  if (!instance || !request) return VO_ERR_MISSING_ARGUMENT;
  SpinRunContext context{request, &instance->configuration, 0, 0, 0};
  ErrorCode status = VO_OK;
  try {
    status = RunSelected(instance, request, &context);
  } catch (const std::bad_alloc&) {
    status = VO_ERR_ALLOC;
  }
  if (status != VO_OK) {
    spin::ReleaseRunResults(request);
    // A zero mask makes the broadcast release every manifold array, including those the request
    // asked to keep.
    context.releaseMask = 0;
    instance->BroadcastCommand(cSpinSystem::CMD_RELEASE_MANIFOLDS, reinterpret_cast<u64>(&context), nullptr);
  }
  return status;
}

VO_API void ssCloseInstance(cSpinForest** instance, SpinRunRequest* request) {
  if (!instance || !*instance) return;
  if (request) {
    spin::ReleaseRunResults(request);
    request->Profile = nullptr;  // it pointed into the instance
  }
  delete *instance;
  *instance = nullptr;
}

VO_API void CoutSpinConfiguration(const wch* title, const SpinConfiguration* c) {
  if (title) Cout(title);
  if (!c) return;
  CoutReal(u"\n MaxExecutionTime: ", c->MaxExecutionTime, nullptr, 0, 10);
  CoutReal(u"\n TransitionsIntensityThresholdOverride: ", c->TransitionsIntensityThresholdOverride, nullptr, 0, 10);
  CoutDword(u"\n MaxNumberOfTransitions: ", c->MaxNumberOfTransitions, nullptr, 0, 10);
  CoutDword(u"\n MaxManifoldDimension: ", c->MaxManifoldDimension, nullptr, 0, 10);
  CoutDword(u"\n DesiredFragmentationOrder: ", c->DesiredFragmentationOrder, nullptr, 0, 10);
  CoutDword(u"\n FragmentIfEqvSizeExceeds: ", c->FragmentIfEqvSizeExceeds, nullptr, 0, 10);
}

VO_API void CoutSpinProfile(const wch* title, const SpinForestProfile* p) {
  if (title) Cout(title);
  if (!p) return;
  CoutDword(u"\n ParentUserId: ", p->ParentUserId, nullptr, 0, 10);
  CoutDword(u"\n ParentSubId: ", p->ParentSubId, nullptr, 0, 10);
  CoutReal(u"\n WeightFactor: ", p->WeightFactor, nullptr, 0, 10);
  CoutDword(u"\n SplittingLevel: ", p->SplittingLevel, nullptr, 0, 10);
  CoutDword(u"\n Branches: ", p->Branches, nullptr, 0, 10);
  CoutDword(u"\n EquivalentSize: ", p->EquivalentSize, nullptr, 0, 10);
  CoutDword(u"\n EnabledEqvGroups: ", p->EnabledEqvGroups, nullptr, 0, 10);
  CoutDword(u"\n Subsystems: ", p->Subsystems, nullptr, 0, 10);
  CoutDword(u"\n ExeSubsystems: ", p->ExeSubsystems, nullptr, 0, 10);
  CoutDword(u"\n NumberOfManifolds: ", p->NumberOfManifolds, nullptr, 0, 10);
  CoutReal(u"\n LargestManifoldDimension: ", p->LargestManifoldDimension, nullptr, 0, 10);
  CoutReal(u"\n NumberOfStates: ", p->NumberOfStates, nullptr, 0, 10);
  CoutReal(u"\n MainTransitions: ", p->MainTransitions, nullptr, 0, 10);
  CoutReal(u"\n C1Transitions: ", p->C1Transitions, nullptr, 0, 10);
  CoutReal(u"\n AllTransitions: ", p->AllTransitions, nullptr, 0, 10);
  CoutReal(u"\n ExecutionTime: ", p->ExecutionTime, nullptr, 0, 10);
  CoutReal(u"\n BytesOfRAM: ", p->BytesOfRAM, nullptr, 0, 10);
}

namespace vo::spin {
// A null instance answers VO_ERR_MISSING_ARGUMENT rather than a stored status.
ErrorCode LastAddStatus(const cSpinForest* instance) { return instance ? instance->addStatus : VO_ERR_MISSING_ARGUMENT; }
}  // namespace vo::spin
