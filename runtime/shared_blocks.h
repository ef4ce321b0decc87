// Shared blocks: storage that several holders keep alive together, freed when the last one
// lets go. A data node's matrix is one. The node holds it; a snapshot that lends it to a
// script run holds it as well, and so does every plot that draws one of its rows. Undo,
// restart or closing the data may then drop the node while a plot still shows its rows, and
// the plot needs no copy of them.
//
// Holders other than the block's owner only read it. A large block lies in the page store
// (runtime/page_store.h), on a page boundary after a page of its own bookkeeping, so that whole
// pages of it can show the pages of a PageSource (copied by the system only where they are
// written); releasing the block gives those pages back first. The store keeps the storage of a
// large block let go of for the next large block of any size (ReleaseRetainedBlocks).
#pragma once

#include "runtime/vo_types.h"

namespace vo {

// From this size on a block lies on pages of its own.
inline constexpr u64 kSharedBlockOnPages = 128 * 1024;

// A new block of `bytes` bytes with one holder; null when memory runs out. With zeroed every
// byte is 0, and a large block lies on small pages of which only those written take memory
// (the zero rows of a node); otherwise the block holds what its memory held and is taken to be
// written soon from end to end: a large one lies on huge pages where the system gives them.
// The first `head` bytes of a large block (a whole number of pages) are meant to show values
// that other blocks show too (PutSharedValues, CopySharedBytes: the axis row of a node): on huge
// pages they and the block's bookkeeping lie on small pages of their own and the rest of the
// block starts on a huge page, where the rest fills whole huge pages.
void* NewSharedBlock(u64 bytes, bool zeroed, u64 head = 0);
// `count` blocks of `bytes` bytes, each with one holder, into blocks[0..count): made and given
// back together as far as memory goes (one piece of storage, and the pages that they showed of
// a source given back in one request when the last of them is let go), so that the 128 rows of
// the diffusion dimension cost one request each way instead of 128. False (and no block) when
// memory runs out. Zeroed blocks made together are taken to be read in full later, and lie on
// huge pages too. `head` as for NewSharedBlock.
bool NewSharedBlocks(u64 count, u64 bytes, bool zeroed, void** blocks, u64 head = 0);
// The head the block was made with (0 for a small block).
u64 SharedBlockHead(const void* block);
// One more holder of the block, which is returned; null stays null.
void* HoldSharedBlock(const void* block);
// One holder less: the last one frees the block. Null is ignored.
void ReleaseSharedBlock(const void* block);
// The number of holders; 0 for null.
u64 SharedBlockHolders(const void* block);

// The storage of large blocks whose last holder let go is kept for the next large blocks (up to
// an eighth of the machine's memory, at most 1 GiB, of pages that hold what was written), so
// that a step or a script run that follows another writes pages that are there already. This
// gives their pages back to the system; closing the data does.
void ReleaseRetainedBlocks();
// The bytes kept so.
u64 RetainedBlockBytes();

// What a reader found of `count` f64 values of a block from `values` on, read with `start` as
// the running value (the plots' extremes of a row: smallest and largest value and the number of
// steps that do not fall), kept with the block so that the next reader of the same values need
// not read them again: a plot of every block of a set and the range of its rows ask the same.
struct SpanNote {
  const f64* values;
  u64 count;
  u64 startBits;
  f64 minimum;
  f64 maximum;
  u64 notFalling;
};

// The note of the block for the values, count and start of `note`, whose findings it fills in;
// false when there is none. A note holds the values as they were when it was taken: any change of
// the data (a library command other than a plot command, an evaluation step) forgets every note
// first (ForgetSpanNotes), and whoever writes a block outside of those forgets them as well.
bool FindSpanNote(const void* block, SpanNote* note);
// Keeps the note with the block (nothing when memory is short); it goes with the block.
void KeepSpanNote(const void* block, const SpanNote& note);
// Every note of every block is forgotten.
void ForgetSpanNotes();

// Puts `bytes` bytes of `values` at `offset` in the block. Where they cover whole pages that the
// block may show shared (its head on huge pages; any whole pages of a large block elsewhere), those
// pages show the pages of one copy of the values that every block putting the same bytes shows:
// 128 rows of one axis take the memory of one, and the system copies a page only where a block
// writes it. The rest is written. A block shows one such span; one it shows elsewhere is given up
// first, unless the values cover it only in part.
void PutSharedValues(void* block, u64 offset, const void* values, u64 bytes);
// Where to read `bytes` bytes at `offset` in the block: where the block shows them shared and has
// not written them, in the one copy that every block showing them reads, whose pages are mapped
// once (a read of the block's own shown pages maps them there again, at a fault per few pages);
// otherwise in the block. Valid while the block lives and nothing is put into it.
const void* SharedBytesToRead(const void* block, u64 offset, u64 bytes);
// Copies `bytes` bytes at `fromOffset` in block `from` to `toOffset` in block `to`. Pages that
// `from` shows shared and has not written since are shown in `to` as well, where it may show
// them: they are neither read nor written.
void CopySharedBytes(void* to, u64 toOffset, const void* from, u64 fromOffset, u64 bytes);

}  // namespace vo
