#include "app/core/processing_drivers.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/core/app_descriptor.h"
#include "app/core/app_messages.h"
#include "app/core/app_view.h"
#include "app/core/library_facade.h"
#include "app/core/processing_scripts.h"
#include "framework/io/data_io.h"
#include "framework/data/dataset_queries.h"
#include "framework/engine/evp.h"
#include "framework/engine/step_fields.h"
#include "framework/engine/task_scripts.h"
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

// ---- What the steps tell the user ----------------------------------------------------------

// A step that did what it was asked but not what the user may expect (a transform without a
// signal column, a baseline kept) says so in its task report and flags it. The words are
// collected while a processing run goes on and shown once it has succeeded; a failed run's
// words go with the data the engine put back.
struct StepNotices {
  std::vector<std::string> ofRun;    // of the script run in progress
  std::vector<std::string> toShow;   // of the runs that succeeded, not yet shown
  u32 openScopes = 0;
};

StepNotices& Notices() {
  static StepNotices notices;
  return notices;
}

// The notices of every run made while a scope is open are shown together in one box when the
// outermost scope ends: Run all tells what FID processing and the transform said at once,
// after the plots show the result.
class NoticeScope {
 public:
  NoticeScope() { ++Notices().openScopes; }
  ~NoticeScope() {
    StepNotices& notices = Notices();
    if (--notices.openScopes != 0) return;
    std::vector<std::string> told = std::exchange(notices.toShow, {});
    // Left by an exception (memory), no box is shown: the run's words are dropped.
    if (told.empty() || std::uncaught_exceptions() > 0) return;
    std::string text;
    for (const std::string& notice : told) text += (text.empty() ? "" : "\n\n") + notice;
    AppWarning(text);
  }
  NoticeScope(const NoticeScope&) = delete;
  NoticeScope& operator=(const NoticeScope&) = delete;
};

// The step as the user knows it: the name its Setup item or menu entry gives it.
std::string StepTitle(u64 id) {
  switch (id) {
    case EVP_BASELINE: return "Baseline correction";
    case EVP_VIZA: return "VIZA transform";
    default: {
      // Appended to a string of its own: "#" put in front of a temporary makes g++ warn of an
      // overlap (-Wrestrict) on a branch that cannot run.
      const char* name = vo::EvpTaskName(id);
      std::string title = "#";
      title += name ? std::string(name) : std::to_string(id);
      return title;
    }
  }
}

// The lines of a report after its header line, each without the blanks it begins with.
std::string ReportLines(const char* report) {
  const char* header = report ? std::strchr(report, '\n') : nullptr;
  if (!header) return {};
  std::string lines;
  std::string_view rest(header + 1);
  while (!rest.empty()) {
    const size_t end = std::min(rest.find('\n'), rest.size());
    std::string_view line = rest.substr(0, end);
    rest.remove_prefix(std::min(end + 1, rest.size()));
    line.remove_prefix(std::min(line.find_first_not_of(' '), line.size()));
    if (line.empty()) continue;
    if (!lines.empty()) lines += '\n';
    lines += line;
  }
  return lines;
}

// Heard with every task report: keeps the words of a step that flags a notice.
void CollectNotice(const Evp& record) {
  if (!(record.flags & EVP_NOTICE)) return;
  const std::string lines = ReportLines(record.report);
  if (lines.empty()) return;
  std::string heading = StepTitle(record.id);
  if (record.zone != VO_ALL && CountDataSets() > 1) heading += " of data set " + std::to_string(record.zone + 1);
  Notices().ofRun.push_back(heading + ":\n" + lines);
}

// A processing run that succeeds is followed by new projections, the state it reached and what
// its steps tell the user.
ErrorCode RunProcessingScript(const std::string& script, u32 stateAfter) {
  if (script.empty()) return 0;
  StepNotices& notices = Notices();
  notices.ofRun.clear();
  const ErrorCode status = RunScript(script);
  std::vector<std::string> told = std::exchange(notices.ofRun, {});
  if (status != 0) return status;
  RunQArray(VO_ALL);
  for (u64 i = 0, n = CountDataSets(); i < n; ++i) SetProcessingState(i, stateAfter);
  notices.toShow.insert(notices.toShow.end(), told.begin(), told.end());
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
  NoticeScope notices;
  view.ShowWaitCursor(true);
  const ErrorCode status = doFid ? RunFidProcessing(&App().setup) : 0;
  if (status == 0 && doViza) RunVizaTransform(&App().setup);
  view.ShowWaitCursor(false);
  view.RefreshAll();
}

u32 RunFidProcessing(const ProcessingSetup* setup) {
  if (!setup) return DRIVER_NO_SETUP;
  NoticeScope notices;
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
  NoticeScope notices;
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
  if (!context) return;
  const auto* record = reinterpret_cast<const Evp*>(context->argument);
  if (record) CollectNotice(*record);
  if (context->status != 0) return;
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
