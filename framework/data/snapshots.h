// Data snapshots: before a task script changes the data, a deep copy of the data root becomes
// the root and the previous root is linked behind it (its older link); undo, and a failed
// run, drop the current root and make the older one current again.
#pragma once

#include "framework/data/vo_data.h"

struct AppContext;

// The chain keeps at most this many older snapshots behind the current root; a push that
// would make it longer deletes the oldest one above the bottom of the chain (the bottom, the
// data as loaded, always stays). Each snapshot is a full copy of the data, so an unbounded
// chain would grow with every script run for as long as the program runs.
inline constexpr u64 kMaxSnapshotDepth = 16;

namespace vo {

// Copies the root, links the old root behind the copy and makes the copy the root; returns
// the new root, null (the root unchanged) without a root or when memory runs out.
cVoData* PushDataSnapshot(cVoData** root);
// The same with a copy whose nodes borrow the old root's matrices (cVoData::NewBorrowingCopy),
// for a script run, which owns them again before it ends: the old root lies directly behind
// the copy, where the depth limit never takes it, so the lender outlives the run.
cVoData* PushBorrowingSnapshot(cVoData** root);
// Makes the older node the root and deletes the old root; returns the new root, null (nothing
// changed) without a root or an older node.
cVoData* PopDataSnapshot(cVoData** root);
// Number of older snapshots behind the root.
u64 SnapshotDepth(const cVoData* root);

// Destroys the data root with its whole snapshot chain; then sends EV_DATA_CLOSED. Nothing
// happens without a data root.
void CloseData(AppContext* context);

// ---- Commands: each handler is named in the row of its code in the command table
// (framework/commands/command_table.cpp).
void CmdCloseData(AppContext* context);       // LC_CLOSE_DATA
void CmdUndo(AppContext* context);            // LC_UNDO
void CmdCopyFromOlder(AppContext* context);   // LC_COPY_FROM_OLDER
void CmdCopyFromOldest(AppContext* context);  // LC_COPY_FROM_OLDEST

}  // namespace vo
