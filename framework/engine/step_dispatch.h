// Step dispatch: where a task reaches its target node, the dispatch decides whether the step
// runs on the node or on each of its children, picks the reference child that alone gets the
// pre-pass, and calls the step bodies by task id.
#pragma once

#include "framework/engine/evp.h"
#include "runtime/vo_types.h"

class cVoData;
struct AppContext;

namespace vo {

ErrorCode RunEvpOnNode(cVoData* node, Evp* task, AppContext* context);
ErrorCode EvpPrePass(cVoData* node, Evp* task, AppContext* context);
ErrorCode EvpMainStep(cVoData* node, Evp* task, AppContext* context);
// Before a task runs: the step's check of everything it will need over all the nodes it runs
// on below the root (ZEROFILL: the memory of every new block), so that it is refused before
// the first node changes. 0 for a step without such a check.
ErrorCode EvpCheckTargets(cVoData* root, Evp* task);
// The export and report tasks (ids 100 and 101): not offered, status 9.
ErrorCode EvpExportStep(cVoData* root, Evp* task);
// Whether the step may write the matrices of the data it runs on in place. Only such a step
// needs them as its own: one that reads its blocks and then replaces them, or one that gives a
// node whose matrix is borrowed a new matrix written from the old, may run while they are
// still borrowed from the snapshot behind the tree (cVoData::matrixBorrowed).
bool StepWritesItsData(u64 id);

}  // namespace vo
