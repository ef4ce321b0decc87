#include "framework/data/snapshots.h"

#include <new>

#include "framework/context/app_context.h"
#include "runtime/shared_blocks.h"

using namespace vo;

namespace {

// Deletes a chain of snapshots one node at a time, so a long chain never turns into a deep
// recursion of destructors.
void DeleteChain(cVoData* node) {
  while (node) {
    cVoData* older = node->older;
    node->older = nullptr;
    delete node;
    node = older;
  }
}

// Past the depth limit the oldest snapshot above the bottom one goes: the bottom of the chain
// is the data as loaded, which undoing everything (the program's Restart) must still reach.
void TrimChain(cVoData* root) {
  if (SnapshotDepth(root) <= kMaxSnapshotDepth) return;
  cVoData* newer = root;
  while (newer->older->older->older) newer = newer->older;  // newer->older lies just above the bottom
  cVoData* dropped = newer->older;
  newer->older = dropped->older;
  dropped->older = nullptr;
  delete dropped;
}

cVoData* SetAt(const cVoData* root, u64 index) { return root ? root->ChildAt(index) : nullptr; }

// The trim takes the snapshot just above the bottom, never the one directly behind the new root.
static_assert(kMaxSnapshotDepth >= 2, "the trim would take the lender of a borrowing snapshot");

cVoData* PushSnapshot(cVoData** root, bool borrowMatrices) {
  if (!root || !*root) return nullptr;
  cVoData* copy = nullptr;
  try {
    copy = borrowMatrices ? cVoData::NewBorrowingCopy(**root) : new cVoData(**root);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  copy->older = *root;
  *root = copy;
  TrimChain(copy);
  return copy;
}

}  // namespace

cVoData* vo::PushDataSnapshot(cVoData** root) { return PushSnapshot(root, false); }

cVoData* vo::PushBorrowingSnapshot(cVoData** root) { return PushSnapshot(root, true); }

cVoData* vo::PopDataSnapshot(cVoData** root) {
  if (!root || !*root || !(*root)->older) return nullptr;
  cVoData* old = *root;
  *root = old->older;
  old->older = nullptr;
  delete old;
  return *root;
}

u64 vo::SnapshotDepth(const cVoData* root) {
  u64 depth = 0;
  for (const cVoData* node = root ? root->older : nullptr; node; node = node->older) ++depth;
  return depth;
}

// Whoever shows the data hears of it: the application through its callback, a front end
// inside the library through its listener.
void vo::CloseData(AppContext* context) {
  if (!context || !context->dataRoot) return;
  DeleteChain(context->dataRoot);
  context->dataRoot = nullptr;
  ReleaseRetainedBlocks();  // the memory kept for the next script run goes back
  SendEvent(context, EV_DATA_CLOSED);
}

// ---- Commands ------------------------------------------------------------------------------

void vo::CmdCloseData(AppContext* context) { CloseData(context); }

void vo::CmdUndo(AppContext* context) {
  context->result = 0;
  if (!PopDataSnapshot(&context->dataRoot)) return;
  SendEvent(context, EV_UNDONE);
  context->result = 1;
}

void vo::CmdCopyFromOlder(AppContext* context) {
  const cVoData* root = context->dataRoot;
  if (!root) {
    context->status = VO_ERR_MISSING_DATA_OBJECT;
    return;
  }
  cVoData* current = SetAt(root, context->argument);
  const cVoData* older = SetAt(root->older, context->argument);
  if (current && older) *current = *older;
}

void vo::CmdCopyFromOldest(AppContext* context) {
  const cVoData* root = context->dataRoot;
  if (!root) {
    context->status = VO_ERR_MISSING_DATA_OBJECT;
    return;
  }
  cVoData* current = SetAt(root, context->argument);
  if (!current) return;
  const cVoData* oldest = nullptr;
  for (const cVoData* snapshot = root->older; snapshot; snapshot = snapshot->older) {
    const cVoData* set = SetAt(snapshot, context->argument);
    if (!set) break;
    oldest = set;
  }
  if (oldest) *current = *oldest;
}
