// The data-set queries: single fields of a set or of its first block, counts, the set's
// parameters (list, read, set), its processing-state word, and copying one block into a new
// set of its own. Set i is child i of the data root; texts answered are the node's own unless
// a command says it answers a new text.
#include "framework/data/dataset_queries.h"

#include <bit>
#include <new>
#include <string>

#include "framework/context/app_context.h"
#include "framework/data/vo_data.h"
#include "runtime/memory.h"
#include "runtime/string_search.h"
#include "runtime/strings.h"

namespace {

constexpr ErrorCode kKeyAbsent = VO_ERR_MISSING_PARAMETERS;

void Fail(AppContext* context, ErrorCode status) { context->status = status; }

template <typename T>
void Answer(AppContext* context, T* pointer) {
  context->result = reinterpret_cast<u64>(pointer);
}
void Answer(AppContext* context, u64 value) { context->result = value; }
void AnswerReal(AppContext* context, f64 value) { context->result = std::bit_cast<u64>(value); }

// The set with the given index; on failure the status says why (23 no data, 26 no such set).
cVoData* FindSet(AppContext* context, u64 index) {
  if (!context->dataRoot) {
    Fail(context, VO_ERR_MISSING_DATA_OBJECT);
    return nullptr;
  }
  cVoData* set = context->dataRoot->ChildAt(index);
  if (!set) Fail(context, VO_ERR_ILLEGAL_ARGUMENT);
  return set;
}

cVoData* ArgumentSet(AppContext* context) { return FindSet(context, context->argument); }

// The first block of the set named by the argument; 26 also for a set without children.
cVoData* ArgumentFirstBlock(AppContext* context) {
  cVoData* set = ArgumentSet(context);
  if (!set) return nullptr;
  cVoData* block = set->ChildAt(0);
  if (!block) Fail(context, VO_ERR_ILLEGAL_ARGUMENT);
  return block;
}

template <typename C>
C* CopyOrNull(const C* text) {
  return text ? vo::NewCopyStr<C>(text) : nullptr;
}

}  // namespace

// ---- Single fields of a set ----------------------------------------------------------------

void vo::CmdGetFolder(AppContext* context) {
  if (cVoData* set = ArgumentSet(context)) Answer(context, set->folder);
}

void vo::CmdGetFileName(AppContext* context) {
  if (cVoData* set = ArgumentSet(context)) Answer(context, set->fileName);
}

void vo::CmdGetPath(AppContext* context) {
  if (cVoData* set = ArgumentSet(context)) Answer(context, set->path);
}

void vo::CmdCountParameters(AppContext* context) {
  if (cVoData* set = ArgumentSet(context)) Answer(context, set->parameters.KeyCount());
}

void vo::CmdCountBlocks(AppContext* context) {
  if (cVoData* set = ArgumentSet(context)) Answer(context, set->ChildCount());
}

// The experiment name of the nearest node up the tree that has parameters.
void vo::CmdGetExperiment(AppContext* context) {
  cVoData* set = ArgumentSet(context);
  if (!set) return;
  cVoData* holder = set->FindWithParameters();
  Answer(context, holder ? holder->experiment : nullptr);
}

void vo::CmdGetType(AppContext* context) {
  if (cVoData* set = ArgumentSet(context)) Answer(context, set->type);
}

void vo::CmdGetTypeName(AppContext* context) {
  if (cVoData* set = ArgumentSet(context)) Answer(context, set->typeName);
}

void vo::CmdGetSetXStart(AppContext* context) {
  if (cVoData* set = ArgumentSet(context)) AnswerReal(context, set->xStart);
}

void vo::CmdGetSetXEnd(AppContext* context) {
  if (cVoData* set = ArgumentSet(context)) AnswerReal(context, set->xEnd);
}

void vo::CmdGetSetXUnit(AppContext* context) {
  if (cVoData* set = ArgumentSet(context)) Answer(context, set->xUnit);
}

void vo::CmdGetSetGrid(AppContext* context) {
  if (cVoData* set = ArgumentSet(context)) Answer(context, set->gridType);
}

void vo::CmdGetState(AppContext* context) {
  if (cVoData* set = ArgumentSet(context)) Answer(context, set->processingState);
}

// ---- Fields of a set's first block ---------------------------------------------------------

void vo::CmdGetPoints(AppContext* context) {
  if (cVoData* block = ArgumentFirstBlock(context)) Answer(context, block->points);
}

void vo::CmdGetXStart(AppContext* context) {
  if (cVoData* block = ArgumentFirstBlock(context)) AnswerReal(context, block->xStart);
}

void vo::CmdGetXEnd(AppContext* context) {
  if (cVoData* block = ArgumentFirstBlock(context)) AnswerReal(context, block->xEnd);
}

void vo::CmdGetXUnit(AppContext* context) {
  if (cVoData* block = ArgumentFirstBlock(context)) Answer(context, block->xUnit);
}

void vo::CmdGetGrid(AppContext* context) {
  if (cVoData* block = ArgumentFirstBlock(context)) Answer(context, block->gridType);
}

// ---- Counting, listing, reading and setting parameters -------------------------------------

void vo::CmdCountSets(AppContext* context) {
  Answer(context, context->dataRoot ? context->dataRoot->ChildCount() : u64{0});
}

// A new text of "key TAB value TAB" for every parameter in text order (second values are
// not listed).
void vo::CmdListParameters(AppContext* context) {
  Answer(context, u64{0});
  cVoData* set = ArgumentSet(context);
  if (!set) return;
  std::string list;
  char key[cVoAsciPars::kReadLimit + 1], value[cVoAsciPars::kLongReadLimit + 1];
  for (u64 at = set->parameters.NextKey(0, key, value, nullptr); at != VO_ALL;
       at = set->parameters.NextKey(at, key, value, nullptr)) {
    list.append(key).append("\t").append(value).append("\t");
  }
  Answer(context, vo::NewCopyStr<char>(list.c_str()));
}

// The value of a key of the set's own parameters (not its ancestors') as a new text.
void vo::CmdGetParameter(AppContext* context) {
  Answer(context, u64{0});
  const auto* request = reinterpret_cast<const ParamRequest*>(context->argument);
  if (!request) return Fail(context, VO_ERR_MISSING_INPUT);
  cVoData* set = FindSet(context, request->set);
  if (!set) return;
  char* value = vo::NewStr<char>(cVoAsciPars::kLongReadLimit + 1, 0);
  if (set->parameters.FindKey(request->key, value, nullptr) == VO_ALL) {
    Kill(value);
    return Fail(context, kKeyAbsent);
  }
  Answer(context, value);
}

// Every set is given the value even when one of them refuses it; the first failure is the
// command's status, so that no refusal is hidden behind a later success.
void vo::CmdSetParameter(AppContext* context) {
  const auto* request = reinterpret_cast<const ParamRequest*>(context->argument);
  if (!request) return Fail(context, VO_ERR_MISSING_INPUT);
  if (request->set != VO_ALL) {
    if (cVoData* set = FindSet(context, request->set))
      Fail(context, set->parameters.SetKey(request->key, request->value));
    return;
  }
  if (!context->dataRoot) return Fail(context, VO_ERR_MISSING_DATA_OBJECT);
  ErrorCode first = VO_OK;
  for (cVoData* set = context->dataRoot->FirstChild(); set; set = set->NextSibling()) {
    ErrorCode status = set->parameters.SetKey(request->key, request->value);
    if (!first) first = status;
  }
  Fail(context, first);
}

void vo::CmdSetState(AppContext* context) {
  const auto* request = reinterpret_cast<const StateRequest*>(context->argument);
  if (!request) return Fail(context, VO_ERR_MISSING_INPUT);
  if (!request->state) return Fail(context, VO_ERR_MISSING_ARGUMENT);
  if (cVoData* set = FindSet(context, request->set)) set->processingState = *request->state;
}

// ---- Copying one block into a new set ------------------------------------------------------

namespace {

// The new set takes the old set's description and parameters; NBLK becomes 1, and an
// experiment name ending in "/S" loses that ending, which EXP then records.
void DescribeExtractedSet(cVoData* fresh, const cVoData& set) {
  fresh->type = set.type;
  fresh->typeName = CopyOrNull(set.typeName);
  fresh->fileName = CopyOrNull(set.fileName);
  fresh->folder = CopyOrNull(set.folder);
  fresh->path = CopyOrNull(set.path);
  fresh->parameters = set.parameters;
  fresh->sourceWord = set.sourceWord;
  fresh->experiment = CopyOrNull(set.experiment);
  if (fresh->parameters.SetKey("NBLK", "1") == VO_ERR_ALLOC) throw std::bad_alloc();
  char* experiment = fresh->experiment;
  if (experiment && StringEndsWithA(experiment, "/S")) {
    experiment[StringLenA(experiment) - 2] = 0;
    // A name holding "=" cannot be a parameter value; the set then keeps the name only.
    if (fresh->parameters.SetKey("EXP", experiment) == VO_ERR_ALLOC) throw std::bad_alloc();
  }
}

}  // namespace

// Everything is made before anything is appended, so a failure leaves the tree as it was.
void vo::CmdExtractBlock(AppContext* context) {
  const u64 id = context->argument;
  cVoData* root = context->dataRoot;
  cVoData* set = root ? root->ChildAt(id & kExtractSetMask) : nullptr;
  cVoData* block = set ? set->ChildAt((id >> kExtractBlockShift) & kExtractBlockMask) : nullptr;
  if (!block) return Fail(context, VO_ERR_ALLOC);
  cVoData* fresh = nullptr;
  cVoData* copy = nullptr;
  try {
    fresh = new cVoData();
    copy = new cVoData(*block);
    DescribeExtractedSet(fresh, *set);
  } catch (const std::bad_alloc&) {
    delete copy;
    delete fresh;
    return Fail(context, VO_ERR_ALLOC);
  }
  fresh->AddChild(copy);
  root->AddChild(fresh);
}
