#include "framework/engine/step_dispatch.h"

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

// A main step that reports progress gets the context too (mainWithContext instead of main).
// A step that can work on all children of a node at once has mainOnChildren: with a pre-pass
// shared by the children it replaces the calls of main child by child, with the same result.
// A step that checks what it needs over all its nodes first has checkTargets, called with the
// root before anything runs.
struct StepRow {
  u64 id;
  StepBody prePass;
  StepBody main;
  ContextStepBody mainWithContext = nullptr;
  DataUse dataUse = DataUse::Writes;
  StepBody mainOnChildren = nullptr;
  StepBody checkTargets = nullptr;
};

// One row per task id the dispatch knows.
constexpr StepRow kSteps[] = {
    {EVP_NONE, NothingToDo, NothingToDo},
    {EVP_WINDOW, NothingToDo, WindowStep},
    {EVP_FUNCTION, NothingToDo, FunctionStep},
    {EVP_PHASOR, PhasorPrePass, PhasorStep},
    {EVP_QUANTIFY, NothingToDo, QuantifyStep},
    {EVP_QARRAY, NothingToDo, QArrayStep},
    {EVP_FIT, NothingToDo, nullptr, FitStep},
    {EVP_ILT, NothingToDo, nullptr, IltStep},
    {EVP_FFCPROFILE, NothingToDo, nullptr, FfcProfileStep},
    {EVP_DENOISING, NothingToDo, DenoisingStep},
    {EVP_DERIVATIVE, NothingToDo, DerivativeStep},
    {EVP_APODIZE, ApodizePrePass, ApodizeStep, nullptr, DataUse::Writes, ApodizeOnChildren},
    {EVP_NORMALIZE, NormalizePrePass, NormalizeStep, nullptr, DataUse::CopiesWhatItWrites},
    {EVP_GROUPDELAY, NothingToDo, GroupDelayStep},
    {EVP_ZEROFILL, NothingToDo, ZeroFillStep, nullptr, DataUse::Writes, nullptr, ZeroFillTargetsFit},
    {EVP_FOURIER, NothingToDo, FourierStep},
    {EVP_PHASING, PhasingPrePass, PhasingStep},
    {EVP_BASELINE, BaselinePrePass, BaselineStep, nullptr, DataUse::Writes, BaselineOnChildren},
    {EVP_VIZA, NothingToDo, VizaStep, nullptr, DataUse::ReadsThenReplaces},
    {EVP_EXPORT, NothingToDo, NothingToDo},
    {EVP_REPORT, NothingToDo, NothingToDo},
};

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

bool vo::StepWritesItsData(u64 id) {
  const StepRow* row = FindStep(id);
  return !row || row->dataUse == DataUse::Writes;
}

ErrorCode vo::RequireSignalRows(const cVoData* node) {
  if (!node || !node->matrix || node->rows < kSignalRows || node->points == 0) return VO_ERR_MISSING_INPUT;
  return 0;
}
