#include "framework/engine/task_scripts.h"

#include <cstdarg>
#include <cstring>
#include <new>
#include <string>

#include "framework/context/app_context.h"
#include "framework/data/snapshots.h"
#include "framework/data/vo_data.h"
#include "framework/engine/step_dispatch.h"
#include "runtime/errors.h"
#include "runtime/format_engine.h"
#include "runtime/memory.h"
#include "runtime/shared_blocks.h"
#include "runtime/string_edit.h"
#include "runtime/strings.h"
#include "scalar/elementary.h"

using namespace vo;

namespace {

// The names of the step list, in its order: a name field selects the first row it begins with.
#define VO_TASK_ROW(id, value, name, ...) {id, name},
constexpr NamedIdRowA kTaskTable[] = {VO_STEP_ROWS(VO_TASK_ROW){0, nullptr}};
#undef VO_TASK_ROW

constexpr u32 kNoTask = 0xFFFFFFFFu;

bool MayReport(const AppContext* context) {
  return context && context->callback && !(context->flags & CTX_QUIET);
}

bool IsBlankChar(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// ---- Fields of a task line ----------------------------------------------------------------

// A cursor over the fields of one task line; fields end at "," and the last field (the
// parameters) takes the rest of the line.
struct FieldReader {
  const char* at;  // null when the line has no more fields

  // The next field as [begin, end); false when there is none.
  bool Next(const char** begin, const char** end, bool rest = false) {
    if (!at) return false;
    *begin = at;
    const char* comma = rest ? nullptr : std::strchr(at, ',');
    if (comma) {
      *end = comma;
      at = comma + 1;
    } else {
      *end = at + std::strlen(at);
      at = nullptr;
    }
    return true;
  }
};

// An unsigned decimal number after optional blanks and a sign; it ends at the first other
// character. A negative number wraps as an unsigned conversion does; digits beyond the
// largest value keep the largest value.
u64 ParseUnsigned(const char** cursor, const char* end) {
  const char* p = *cursor;
  while (p < end && IsBlankChar(*p)) ++p;
  bool negative = false;
  if (p < end && (*p == '+' || *p == '-')) {
    negative = *p == '-';
    ++p;
  }
  u64 value = 0;
  bool overflow = false;
  for (; p < end && *p >= '0' && *p <= '9'; ++p) {
    if (__builtin_mul_overflow(value, u64{10}, &value) || __builtin_add_overflow(value, u64(*p - '0'), &value))
      overflow = true;
  }
  *cursor = p;
  if (overflow) return VO_ALL;
  return negative ? (~value + 1) : value;
}

u64 FieldNumber(const char* begin, const char* end) { return ParseUnsigned(&begin, end); }

// Target: a level, then optionally "z" and a zone index, then optionally "b" and a block
// index (2, 1z0, 1b3, 2z1b0).
void ParseTarget(const char* p, const char* end, Evp* record) {
  record->level = ParseUnsigned(&p, end);
  while (p < end && IsBlankChar(*p)) ++p;
  if (p < end && *p == 'z') {
    ++p;
    record->zone = ParseUnsigned(&p, end);
    while (p < end && IsBlankChar(*p)) ++p;
  }
  if (p < end && *p == 'b') {
    ++p;
    record->block = ParseUnsigned(&p, end);
  }
}

// A new groomed copy (control characters to blanks, single blanks, trimmed, upper case).
char* NewCleanField(const char* begin, const char* end) {
  char* copy = NewCopyStringSectionA(begin, 0, static_cast<u64>(end - begin));
  if (copy) StringGroomA(copy, GROOM_TOUPPER);
  return copy;
}

ErrorCode ParseFields(FieldReader* fields, Evp* record) {
  const char *begin, *end;
  if (fields->Next(&begin, &end)) {
    const u64 flags = FieldNumber(begin, end);
    record->flags = flags > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<u32>(flags);
  }
  if (fields->Next(&begin, &end)) ParseTarget(begin, end, record);
  if (fields->Next(&begin, &end)) {
    record->label = NewCleanField(begin, end);
    if (!record->label) return VO_ERR_ALLOC;
  }
  if (fields->Next(&begin, &end, true)) {
    record->parameters = NewCleanField(begin, end);
    if (!record->parameters) return VO_ERR_ALLOC;
  }
  return 0;
}

bool IsBlankText(const char* text) {
  for (; *text; ++text)
    if (!IsBlankChar(*text) && static_cast<unsigned char>(*text) >= 0x20) return false;
  return true;
}

}  // namespace

const NamedIdRowA* vo::EvpTaskTable() { return kTaskTable; }

const char* vo::EvpTaskName(u64 id) {
  if (id == 0 || id > 0xFFFFFFFFull) return nullptr;
  return NamedId_GetNameA(kTaskTable, static_cast<u32>(id));
}

// ---- The runner ----------------------------------------------------------------------------

ErrorCode vo::RunEvpScript(cVoData* root, const char* text, AppContext* context) {
  if (!text || !*text) text = root ? root->storedScript : nullptr;
  if (!text || !*text) return VO_ERR_TASK_SCRIPT;
  const char* hash = std::strchr(text, '#');
  if (!hash) return VO_ERR_TASK_SCRIPT;
  while (hash) {
    const char* start = hash + 1;
    const char* next = std::strchr(start, '#');
    const u64 length = next ? static_cast<u64>(next - start) : std::strlen(start);
    char* line = NewCopyStringSectionA(start, 0, length);
    if (!line) return VO_ERR_ALLOC;
    const ErrorCode status = ParseEvpLine(root, line, context);
    Kill(line);
    if (status) return status;
    hash = next;
  }
  return 0;
}

ErrorCode vo::ReadEvpLine(const char* line, Evp* record) {
  if (!line) return 0;
  char* work = NewCopyStringSectionA(line, 0, std::strlen(line));
  if (!work) return VO_ERR_ALLOC;
  if (char* comment = std::strstr(work, "//")) *comment = 0;
  if (IsBlankText(work)) {
    Kill(work);
    return 0;
  }

  FieldReader fields{work};
  const char *begin = work, *end = work;  // the first field always exists
  fields.Next(&begin, &end);
  char* name = NewCleanField(begin, end);
  if (!name) {
    Kill(work);
    return VO_ERR_ALLOC;
  }
  const u32 id = NamedId_GetIdA(kTaskTable, name);
  Kill(name);

  ErrorCode status = 0;
  if (id == kNoTask) {
    status = VO_ERR_UNKNOWN_TASK;
  } else if (fields.Next(&begin, &end)) {
    record->id = id;
    record->mode = FieldNumber(begin, end);
    if (record->mode != 0) status = ParseFields(&fields, record);
  }
  Kill(work);
  return status;
}

ErrorCode vo::ParseEvpLine(cVoData* root, const char* line, AppContext* context) {
  Evp record;
  InitEvp(&record);
  ErrorCode status = ReadEvpLine(line, &record);
  if (status == 0 && record.mode != 0) status = RunEvp(root, &record, context);
  ReleaseEvp(&record);
  return status;
}

char* vo::NewEvpReport(const Evp* record, ErrorCode status) {
  const char* name = record ? EvpTaskName(record->id) : nullptr;
  char* report = name ? NewSprintfA("#%s", name) : NewSprintfA("#%llu", record ? record->id : VO_ALL);
  if (status == 0)
    SprintfAppendA(&report, ": completed\n");
  else
    SprintfAppendA(&report, "\n Error: %s\n Stop evaluation\n", VoErrorStringA(status));
  if (record && record->report) StringAppendA(&report, record->report);
  StringAppendA(&report, "\n");
  return report;
}

ErrorCode vo::RunEvp(cVoData* root, Evp* record, AppContext* context) {
  if (!record) return 0;
  // A notice is the step's own word of this run: never one left from an earlier run of a reused
  // record, nor one a task line's flags field claims.
  ClearEvpFlags(record, EVP_CHANGED | EVP_NOTICE);
  if (record->mode == 0) return 0;
  // A step that remembers a node between the blocks of one task (GROUPDELAY) must not take
  // a node remembered by an earlier run of a reused record.
  record->resultRef = nullptr;

  // A number with text after it would run as its leading number alone ("1e308*10" as 1e308).
  ErrorCode status = 0;
  const std::string malformed = NumberWithTrailingText(record);
  if (!malformed.empty()) {
    SprintfAppendA(&record->report, " Parameter \"%s\": a number followed by other text\n", malformed.c_str());
    status = VO_ERR_ILLEGAL_PARAMETERS;
  } else if (record->id == EVP_EXPORT || record->id == EVP_REPORT) {
    status = EvpExportStep(root, record);
  } else if (record->id != EVP_NONE) {
    // What the step needs over all the nodes it runs on is checked before the first changes.
    if (root) status = EvpCheckTargets(root, record);
    // A step that writes its data gets matrices of its own: those of a script run's snapshot
    // are borrowed from the tree behind it until then.
    if (status == 0 && root && StepWritesItsData(record->id)) status = root->OwnMatrices();
    if (status == 0) status = ApplyEvp(root, record, context);
  }

  if (MayReport(context)) {
    char* report = NewEvpReport(record, status);
    Kill(record->report);
    record->report = report;
    context->argument = reinterpret_cast<u64>(record);
    SendEvent(context, EV_TASK_REPORT);
    Kill(record->report);
  }
  return status;
}

ErrorCode vo::ForEachTarget(cVoData* node, const Evp* record, const std::function<ErrorCode(cVoData*)>& visit) {
  if (!node) return 0;
  const u64 height = node->Height();
  if (height == record->level) return visit(node);
  const u64 index = height == 2 ? record->zone : height == 1 ? record->block : VO_ALL;
  if (index != VO_ALL) {
    cVoData* child = node->ChildAt(index);
    return child ? ForEachTarget(child, record, visit) : 0;
  }
  for (cVoData* child = node->FirstChild(); child; child = child->NextSibling())
    if (ErrorCode status = ForEachTarget(child, record, visit)) return status;
  return 0;
}

ErrorCode vo::ApplyEvp(cVoData* node, Evp* record, AppContext* context) {
  if (!record) return 0;
  ClearEvpFlags(record, EVP_CHANGED);
  if (record->id == EVP_NONE || record->mode == 0 || !node) return 0;
  return ForEachTarget(node, record, [&](cVoData* target) {
    // The flag tells of this node's change alone.
    ClearEvpFlags(record, EVP_CHANGED);
    const ErrorCode status = RunEvpOnNode(target, record, context);
    ForgetSpanNotes();  // the step may have written blocks that plots drawn from here read
    if (status == 0 && TestEvpFlags(record, EVP_CHANGED) && MayReport(context)) {
      context->argument = reinterpret_cast<u64>(record);
      SendEvent(context, EV_STEP_DONE);
    }
    return status;
  });
}

// ---- Progress of the fitting steps ---------------------------------------------------------

namespace {

void SendWithText(AppContext* context, u32 event, char* text) {
  context->argument = reinterpret_cast<u64>(text);
  SendEvent(context, event);
  Kill(text);
}

// Every tenth report shows the interim curve: the exponentials of the fitted log-amplitudes
// against the user data's abscissa, scaled back to the data's units.
void StoreInterimCurve(cVoData* set, const FitEngine* record, AppContext* context) {
  auto* data = static_cast<FitData*>(record->userData);
  if (!data || record->count < 2) return;
  const f64* logAmplitudes = vo::FitWordPointer<const f64>(*data, 5);
  const f64* x = vo::FitWordPointer<const f64>(*data, 6);
  if (!logAmplitudes || !x) return;
  const u64 n = record->count - 1;
  u32 status = 0;
  f64* y = NewRealArray(&status, n, nullptr);
  if (!y) return;
  for (u64 i = 0; i < n; ++i) y[i] = rExp(logAmplitudes[i]) * data->scale;
  set->StoreAttachedCurve(x, y, n);
  ForgetSpanNotes();
  Kill(y);
  Evp local;
  InitEvp(&local);
  local.id = EVP_ILT;
  local.level = 1;
  local.zone = context->fitObservedSet;
  context->argument = reinterpret_cast<u64>(&local);
  SendEvent(context, EV_STEP_DONE);
}

}  // namespace

namespace {

// The observed fit runs on a node that is no data set (a block, a zone): its progress is
// reported, but its interim curve has no set to go to. The index of such a node among its
// siblings names no set, and a curve stored there would overwrite another set's list.
constexpr u64 kObservedNodeIsNoSet = VO_ALL - 1;

}  // namespace

u32 vo::FitProgressCallback(FitEngine* record, u32 code, ...) {
  if (!record) return 0;
  auto* context = static_cast<AppContext*>(record->observerData);
  if (!MayReport(context)) return 0;
  switch (code) {
    case FIT_EVENT_FIRST: {
      if (context->fitObservedSet == VO_ALL) {
        const auto* node = reinterpret_cast<const cVoData*>(context->argument);
        if (node)
          context->fitObservedSet =
              node->Depth() == 1 ? node->IndexAmongSiblings() : kObservedNodeIsNoSet;
      }
      context->fitProgressCount = 0;
      SendEvent(context, EV_FIT_START);
      return 0;
    }
    case FIT_EVENT_NEW_BEST: {
      const bool onSet = context->fitObservedSet != kObservedNodeIsNoSet;
      cVoData* set = onSet && context->dataRoot ? context->dataRoot->ChildAt(context->fitObservedSet) : nullptr;
      if (onSet && !set) return 0;
      if (set && context->fitProgressCount % 10 == 0) StoreInterimCurve(set, record, context);
      ++context->fitProgressCount;
      SendWithText(context, EV_FIT_PROGRESS,
                   NewSprintfA("n calls: %llu/%llu\ntarget function: %g\nwait please...", record->evaluations,
                               record->cap, record->current));
      return (context->result & 0xFF) ? u32{VO_ERR_TOO_MANY_CALLS} : 0u;
    }
    case FIT_EVENT_END:
      context->fitObservedSet = VO_ALL;
      context->fitProgressCount = 0;
      SendWithText(context, EV_FIT_END,
                   NewSprintfA("n calls: %llu\ntarget function: %g\nwait please...finished", record->evaluations,
                               record->current));
      return 0;
    default:
      return 0;
  }
}

// ---- Commands ------------------------------------------------------------------------------

namespace {

// Runs a script or a task on a fresh copy of the tree: the copy becomes the root, and a run
// that fails drops it again, so the tree is as it was before the command. Without memory
// for the copy the command does not run unprotected: it fails.
template <typename Run>
void RunProtected(AppContext* context, Run run) {
  context->status = 0;
  if (!context->dataRoot) {
    context->status = VO_ERR_MISSING_INPUT;
    return;
  }
  const bool protect = !(context->flags & CTX_NO_SNAPSHOT);
  // The copy borrows the matrices of the tree it protects: each step that writes its data
  // first copies what is still borrowed, and a step that replaces its blocks (VIZA) never
  // copies them at all.
  if (protect && !PushBorrowingSnapshot(&context->dataRoot)) {
    context->status = VO_ERR_ALLOC;
    return;
  }
  ErrorCode status = 0;
  try {
    status = run(context->dataRoot);
  } catch (const std::bad_alloc&) {
    status = VO_ERR_ALLOC;
  }
  // Outside a run every node owns its matrix: what no step copied is copied now.
  if (status == 0 && protect) status = context->dataRoot->OwnMatrices();
  if (status && protect) PopDataSnapshot(&context->dataRoot);
  context->status = status;
}

}  // namespace

void vo::CmdRunScript(AppContext* context) {
  const char* text = reinterpret_cast<const char*>(context->argument);
  RunProtected(context, [&](cVoData* root) { return RunEvpScript(root, text, context); });
}

void vo::CmdRunStoredScript(AppContext* context) {
  context->argument = 0;
  RunProtected(context, [&](cVoData* root) { return RunEvpScript(root, nullptr, context); });
}

void vo::CmdRunTask(AppContext* context) {
  auto* record = reinterpret_cast<Evp*>(context->argument);
  RunProtected(context, [&](cVoData* root) { return RunEvp(root, record, context); });
}
