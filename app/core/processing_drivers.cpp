#include "app/core/processing_drivers.h"

#include <cmath>
#include <string>
#include <utility>

#include "app/core/app_descriptor.h"
#include "app/core/app_messages.h"
#include "app/core/app_view.h"
#include "app/core/library_facade.h"
#include "app/core/processing_scripts.h"
#include "framework/io/data_io.h"
#include "framework/data/dataset_queries.h"
#include "framework/engine/evp.h"
#include "framework/engine/step_fields.h"
#include "framework/data/vo_data.h"

namespace {

AppContext* Context() { return App().context; }
bool HasData() { return Context() && Context()->dataRoot; }

// One run undone; false when there was nothing left to undo.
bool UndoOnce() {
  Issue(LC_UNDO);
  return LastResult() != 0;
}

// The settings column of a set: 1 for 29Si data, 0 for every other nucleus.
u32 ColumnOf(u64 set) { return SetupColumnOf(App().view->NucleusLabel(set).c_str()); }

// The sets a per-set request covers: the one named, or every set for all ones.
std::pair<u64, u64> SetsInScope(u64 set) {
  const u64 count = CountDataSets();
  if (set == VO_ALL) return {0, count};
  return set < count ? std::pair<u64, u64>{set, set + 1} : std::pair<u64, u64>{0, 0};
}

// Runs a script the drivers wrote; a failure has already been shown by the error alert and
// the engine has put the data back as they were.
ErrorCode RunScript(const std::string& script) { return Issue(LC_RUN_SCRIPT, script.c_str()); }

// A processing run that succeeds is followed by new projections and the state it reached.
ErrorCode RunProcessingScript(const std::string& script, u32 stateAfter) {
  if (script.empty()) return 0;
  const ErrorCode status = RunScript(script);
  if (status != 0) return status;
  RunQArray(VO_ALL);
  for (u64 i = 0, n = CountDataSets(); i < n; ++i) SetProcessingState(i, stateAfter);
  return 0;
}

// Drops the data root that a refused load left and puts the previous one back.
void PutBackPreviousData(cVoData* previous) {
  AppContext* context = Context();
  if (context->dataRoot && context->dataRoot != previous) Issue(LC_DELETE_OBJECT, &context->dataRoot);
  context->dataRoot = previous;
}

}  // namespace

u32 ProcessingState(u64 set) {
  Issue(LC_GET_STATE, set);
  return static_cast<u32>(LastResult());
}

void SetProcessingState(u64 set, u32 state) {
  StateRequest request;
  ClearRequest(&request);
  request.set = set;
  request.state = &state;
  Issue(LC_SET_STATE, &request);
}

// ---- Opening data ----------------------------------------------------------------------------

void OpenVizaData(u32 type, u32 sets) {
  AppContext* context = Context();
  if (sets == 0 || !context) return;
  // The loads build a new root; the data open so far stay aside until all sets are in.
  cVoData* previous = context->dataRoot;
  context->dataRoot = nullptr;
  for (u32 i = 0; i < sets; ++i) {
    LoadRequest request;
    ClearRequest(&request);
    request.type = type;
    ErrorCode status = Issue(LC_LOAD, &request);
    if (status == 0 && !DataSetBlockAxis(i).HasRange()) {
      AppAlert(kNotVizaData);
      status = DRIVER_NOT_VIZA_DATA;
    }
    if (status != 0) {
      PutBackPreviousData(previous);
      return;
    }
  }
  if (previous) Issue(LC_DELETE_OBJECT, &previous);
  App().view->BuildDataPanes(sets);
  RunQArray(VO_ALL);
  App().view->RefreshAll();
  for (u32 i = 0; i < sets; ++i) SetProcessingState(i, STATE_LOADED);
}

// ---- Processing ------------------------------------------------------------------------------

void RunProcessing(bool doFid, bool doViza) {
  if (!HasData()) {
    AppAlert(kNoDataLoaded);
    return;
  }
  cAppView& view = *App().view;
  view.ShowWaitCursor(true);
  const ErrorCode status = doFid ? RunFidProcessing(&App().setup) : 0;
  if (status == 0 && doViza) RunVizaTransform(&App().setup);
  view.ShowWaitCursor(false);
  view.RefreshAll();
}

u32 RunFidProcessing(const ProcessingSetup* setup) {
  if (!setup) return DRIVER_NO_SETUP;
  if (!HasData()) return DRIVER_NO_DATA;
  // FID processing always starts from the loaded data. The loaded data are the bottom of the
  // snapshot chain and never dropped, but should undo ever have nothing left, stop there.
  while (ProcessingState(0) > STATE_LOADED)
    if (!UndoOnce()) break;
  std::string script;
  for (u64 i = 0, n = CountDataSets(); i < n; ++i)
    script += FidProcessingLines(*setup, ColumnOf(i), i, CountDataPoints(i));
  return RunProcessingScript(script, STATE_FID_DONE);
}

u32 RunVizaTransform(const ProcessingSetup* setup) {
  if (!setup) return DRIVER_NO_SETUP;
  if (!setup->DoViza.value) return 0;
  u32 state = ProcessingState(0);
  if (state == STATE_LOADED) {
    AppAlert(kFidBeforeViza);
    return DRIVER_FID_FIRST;
  }
  // The transform starts from the FID result: an earlier transform is dropped first.
  while (state >= STATE_VIZA_DONE) {
    if (!UndoOnce()) break;
    state = ProcessingState(0);
  }
  std::string script;
  for (u64 i = 0, n = CountDataSets(); i < n; ++i) script += VizaLine(*setup, ColumnOf(i), i);
  return RunProcessingScript(script, STATE_VIZA_DONE);
}

void RunQArray(u64 set, ProjectionScale scale) {
  if (!HasData()) return;
  const ViewPrefs& prefs = App().prefs;
  cAppView& view = *App().view;
  const u32 mode = prefs.projectionMode.value == PROJECTION_MAX ? vo::QUANTITY_MAX : vo::QUANTITY_SUM;
  const auto [first, end] = SetsInScope(set);
  std::string script;
  for (u64 i = first; i < end; ++i) {
    i64 from = 0, to = -1;
    if (prefs.region.value == REGION_BETWEEN_CURSORS) {
      if (!view.MapCursorRange(i, &from, &to)) {
        const i64 points = static_cast<i64>(CountDataPoints(i));
        from = points / 3;
        to = 2 * (points / 3);
      }
      if (from > to) std::swap(from, to);
    }
    script += QArrayLine(mode, i, from, to);
  }
  if (!script.empty()) {
    // Quiet and without a snapshot: a failing quantification leaves no trace and no alert.
    AppContext* context = Context();
    context->flags |= CTX_NO_SNAPSHOT | CTX_QUIET;
    RunScript(script);
    context->flags &= ~(CTX_NO_SNAPSHOT | CTX_QUIET);
  }
  for (u64 i = first; i < end; ++i) view.ResetProjection(i, scale);
}

// ---- Undo, restart, close, quit --------------------------------------------------------------

void UndoLastRun() { Issue(LC_UNDO); }

void RestartFromLoadedData() {
  while (UndoOnce()) {
  }
}

void CloseDataSets() {
  Issue(LC_CLOSE_DATA);
  App().view->ForgetDataPanes();
}

void OnQuitRequested() {
  if (AppAsk(kQuitQuestion)) QuitApplication();
}

// Nothing is written at quit: the settings are saved only by the Setup dialog's Save.
void QuitApplication() {
  Issue(LC_CLOSE_DATA);
  App().view->ForgetDataPanes();
  App().view->CloseWindows();
}

// ---- Parameters after a task -----------------------------------------------------------------

void OnParamHook(AppContext* context) {
  if (!context || context->status != 0) return;
  const auto* record = reinterpret_cast<const Evp*>(context->argument);
  if (!record || (record->id != EVP_GROUPDELAY && record->id != EVP_ZEROFILL)) return;
  const auto [first, end] = SetsInScope(record->zone);
  for (u64 i = first; i < end; ++i) {
    std::string value;
    const char* key = nullptr;
    if (record->id == EVP_GROUPDELAY) {
      // The step shifts the data by the whole points of the delay; GDLY keeps the fraction left.
      const f64 delay = GetDataParamReal(i, "GDLY");
      if (std::isnan(delay)) continue;
      key = "GDLY";
      value = FormatG(delay - std::round(delay));
    } else {
      key = "BS";
      value = std::to_string(CountDataPoints(i));
    }
    ParamRequest request;
    ClearRequest(&request);
    request.set = i;
    request.key = key;
    request.value = value.c_str();
    Issue(LC_SET_PARAMETER, &request);
  }
}
