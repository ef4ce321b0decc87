#include "framework/engine/step_dispatch.h"

#include <iterator>

#include "framework/engine/step_fields.h"
#include "framework/engine/steps.h"
#include "framework/engine/task_scripts.h"
#include "framework/data/vo_data.h"

using namespace vo;

namespace {

using StepBody = ErrorCode (*)(cVoData* node, Evp* task);
using ContextStepBody = ErrorCode (*)(cVoData* node, Evp* task, AppContext* context);

ErrorCode NothingToDo(cVoData*, Evp*) { return 0; }

// What a step does with the values of the nodes it runs on.
enum class DataUse {
  Writes,              // changes them in place (or may)
  ReadsThenReplaces,   // reads them, then puts new nodes or arrays in their place
  CopiesWhatItWrites,  // gives a node that borrows its matrix a new one, written from the old
};

// A step without a pre-pass has NothingToDo as its pre-pass. A main step that reports
// progress gets the context too (mainWithContext instead of main). A step that can work on all
// children of a node at once has mainOnChildren: with a pre-pass shared by the children it
// replaces the calls of main child by child, with the same result. A step that checks what it
// needs over all its nodes first has checkTargets, called with the root before anything runs.
struct StepRow {
  u64 id;
  StepBody prePass = NothingToDo;
  StepBody main = NothingToDo;
  ContextStepBody mainWithContext = nullptr;
  DataUse dataUse = DataUse::Writes;
  StepBody mainOnChildren = nullptr;
  StepBody checkTargets = nullptr;
  std::span<const StepField> fields = {};
};

// One row per task id the dispatch knows: id 0, which runs nothing, and the step list.
#define VO_DISPATCH_ROW(id_, value, name, ...) StepRow{.id = id_, __VA_ARGS__},
constexpr StepRow kSteps[] = {StepRow{.id = EVP_NONE}, VO_STEP_ROWS(VO_DISPATCH_ROW)};
#undef VO_DISPATCH_ROW

constexpr bool IdsDiffer() {
  for (u64 i = 0; i < std::size(kSteps); ++i)
    for (u64 j = i + 1; j < std::size(kSteps); ++j)
      if (kSteps[i].id == kSteps[j].id) return false;
  return true;
}
static_assert(IdsDiffer(), "two rows of the step list share a task id");

// A point window is read from items 0 and 1 (GetEvpIpointEpoint): only a first field can be one.
constexpr bool WindowsFirst() {
  for (const StepRow& row : kSteps)
    for (u64 f = 1; f < row.fields.size(); ++f)
      if (row.fields[f].kind == FieldKind::Window) return false;
  return true;
}
static_assert(WindowsFirst(), "a point window that is not the first field of its step");

const StepRow* FindStep(u64 id) {
  for (const StepRow& row : kSteps)
    if (row.id == id) return &row;
  return nullptr;
}

// With EVP_EACH_CHILD, the child that alone gets the pre-pass; null when every child gets its
// own. The first listed bit wins.
cVoData* ReferenceChild(const cVoData* node, u32 flags) {
  if (flags & EVP_REF_FIRST) return node->FirstChild();
  if (flags & EVP_REF_LAST) return node->LastChild();
  if (flags & EVP_REF_STRONGEST) return node->ChildWithLargestResult(SLOT_MAX_POWER);
  return nullptr;
}

bool WantsReference(u32 flags) { return (flags & (EVP_REF_FIRST | EVP_REF_LAST | EVP_REF_STRONGEST)) != 0; }

}  // namespace

ErrorCode vo::EvpPrePass(cVoData* node, Evp* task, AppContext*) {
  const StepRow* row = FindStep(task->id);
  return row ? row->prePass(node, task) : VO_ERR_UNKNOWN_TASK_MODE;
}

ErrorCode vo::EvpMainStep(cVoData* node, Evp* task, AppContext* context) {
  const StepRow* row = FindStep(task->id);
  if (!row) return VO_ERR_UNKNOWN_TASK_MODE;
  return row->mainWithContext ? row->mainWithContext(node, task, context) : row->main(node, task);
}

ErrorCode vo::RunEvpOnNode(cVoData* node, Evp* task, AppContext* context) {
  if (!node || !task) return 0;
  if (!(task->flags & EVP_EACH_CHILD)) {
    ErrorCode status = EvpPrePass(node, task, context);
    if (status == 0) status = EvpMainStep(node, task, context);
    return status;
  }
  if (node->ChildCount() == 0) return 0;

  cVoData* reference = ReferenceChild(node, task->flags);
  if (WantsReference(task->flags) && !reference) {
    // No child has a measurable signal to pick the strongest by; the first child stands in,
    // so the children still share one pre-pass result.
    reference = node->FirstChild();
  }
  if (reference)
    if (ErrorCode status = EvpPrePass(reference, task, context)) return status;
  const StepRow* row = FindStep(task->id);
  if (reference && row && row->mainOnChildren) return row->mainOnChildren(node, task);

  for (cVoData* child = node->FirstChild(); child; child = child->NextSibling()) {
    ErrorCode status = 0;
    if (!reference) status = EvpPrePass(child, task, context);
    if (status == 0) status = EvpMainStep(child, task, context);
    if (status) return status;
  }
  return 0;
}

ErrorCode vo::EvpCheckTargets(cVoData* root, Evp* task) {
  const StepRow* row = FindStep(task->id);
  return row && row->checkTargets ? row->checkTargets(root, task) : 0;
}

ErrorCode vo::EvpExportStep(cVoData*, Evp*) { return VO_ERR_NOT_IMPLEMENTED; }

std::span<const StepField> vo::StepFields(u64 id) {
  const StepRow* row = FindStep(id);
  return row ? row->fields : std::span<const StepField>{};
}

bool vo::StepWritesItsData(u64 id) {
  const StepRow* row = FindStep(id);
  return !row || row->dataUse == DataUse::Writes;
}

ErrorCode vo::RequireSignalRows(const cVoData* node) {
  if (!node || !node->matrix || node->rows < kSignalRows || node->points == 0) return VO_ERR_MISSING_INPUT;
  return 0;
}
