#include "runtime/shared_blocks.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

#ifdef __SANITIZE_ADDRESS__
#include <sanitizer/asan_interface.h>
#endif

#include "runtime/memory.h"
#include "runtime/os/pages.h"

namespace {

// Blocks made together (NewSharedBlocks) share one piece of storage, given back when the last
// of them is let go.
struct Group {
  void* storage;
  u64 whole;
  std::atomic<u64> live;           // blocks not yet let go
  std::atomic<bool> showedPages;   // a block showed pages of a source
  bool hugePages;                  // the storage asked for huge pages
};

// Notes of a block's readers (SpanNote), of one epoch of the data.
struct SpanNotes {
  u64 epoch;
  std::vector<vo::SpanNote> notes;
};

// The bookkeeping just in front of a block's first byte, 64 bytes long.
struct Header {
  std::atomic<u64> holders;
  void* storage;         // what the allocator handed out; null for a block of a group
  u64 bytes;
  u64 pageCopyOffset;    // the pages that show a PageSource, if any
  u64 pageCopyBytes;
  Group* group;
  SpanNotes* notes;      // null until a reader keeps one
  u64 unused;
};

static_assert(sizeof(Header) == 64, "a small block keeps the allocator's alignment modulo 64");

Header* HeaderOf(const void* block) {
  return reinterpret_cast<Header*>(const_cast<u8*>(static_cast<const u8*>(block)) - sizeof(Header));
}

bool OnPages(u64 bytes) { return bytes >= vo::kSharedBlockOnPages; }

// Storage of a large block: a page of bookkeeping, then the block's whole pages.
u64 WholeBytes(u64 bytes) {
  const u64 page = vo::os::PageSize();
  return page + (bytes + page - 1) / page * page;
}

// Large blocks let go of are kept for the next block of their size, up to a budget, until the
// data are closed (ReleaseRetainedBlocks). A script run frees and makes blocks of a few sizes
// (the blocks of a set, zero-filled, the rows of the diffusion dimension, scratch), and the
// next run's land on pages that are there already: memory fresh from the system costs a page
// fault per page, which on a virtual machine costs more than writing the page many times over.
// The latest kept block goes first, its pages the likeliest to be in the caches.
struct Retained {
  void* storage;
  u64 whole;
};

struct RetainedBlocks {
  std::mutex lock;
  std::vector<Retained> blocks;
  u64 bytes = 0;
};

RetainedBlocks& Retainer() {
  static RetainedBlocks* retained = new RetainedBlocks();  // kept until the process ends
  return *retained;
}

// An eighth of the machine's memory, at most 1 GiB.
u64 RetainBudget() {
  const u64 eighth = vo::MemoryCeiling() / 8;
  return eighth < (u64{1} << 30) ? eighth : (u64{1} << 30);
}

// Retained storage is poisoned for AddressSanitizer, so that a read of a block after its last
// holder let go is reported as it would be after a free.
void Poison(void* storage, u64 whole, bool poisoned) {
#ifdef __SANITIZE_ADDRESS__
  if (poisoned) __asan_poison_memory_region(storage, whole);
  else __asan_unpoison_memory_region(storage, whole);
#else
  (void)storage, (void)whole, (void)poisoned;
#endif
}

void* TakeRetained(u64 whole) {
  RetainedBlocks& r = Retainer();
  std::lock_guard<std::mutex> hold(r.lock);
  for (u64 i = r.blocks.size(); i-- > 0;) {
    if (r.blocks[i].whole != whole) continue;
    void* storage = r.blocks[i].storage;
    r.blocks.erase(r.blocks.begin() + static_cast<i64>(i));
    r.bytes -= whole;
    Poison(storage, whole, false);
    return storage;
  }
  return nullptr;
}

bool Retain(void* storage, u64 whole) {
  RetainedBlocks& r = Retainer();
  std::lock_guard<std::mutex> hold(r.lock);
  if (r.bytes + whole > RetainBudget()) return false;
  try {
    r.blocks.push_back({storage, whole});
  } catch (const std::bad_alloc&) {
    return false;
  }
  r.bytes += whole;
  Poison(storage, whole, true);
  return true;
}

}  // namespace

void vo::ReleaseRetainedBlocks() {
  RetainedBlocks& r = Retainer();
  std::lock_guard<std::mutex> hold(r.lock);
  for (const Retained& block : r.blocks) {
    Poison(block.storage, block.whole, false);
    std::free(block.storage);
  }
  r.blocks.clear();
  r.bytes = 0;
}

u64 vo::RetainedBlockBytes() {
  RetainedBlocks& r = Retainer();
  std::lock_guard<std::mutex> hold(r.lock);
  return r.bytes;
}

void* vo::NewSharedBlock(u64 bytes, bool zeroed) {
  const u64 page = os::PageSize();
  void* storage = nullptr;
  u8* block = nullptr;
  if (OnPages(bytes)) {
    if (bytes > ~u64{0} - 2 * page) return nullptr;
    const u64 whole = WholeBytes(bytes);
    storage = TakeRetained(whole);
    const bool fresh = !storage;
    if (fresh && posix_memalign(&storage, page, whole) != 0) return nullptr;
    block = static_cast<u8*>(storage) + page;
    // A block not zeroed is about to be written: fresh storage takes its pages in one request,
    // kept storage has them.
    if (zeroed) os::ClearBlock(block, bytes);
    else if (fresh) os::TakePagesForWriting(block, bytes);
  } else {
    storage = zeroed ? std::calloc(1, sizeof(Header) + bytes) : std::malloc(sizeof(Header) + bytes);
    if (!storage) return nullptr;
    block = static_cast<u8*>(storage) + sizeof(Header);
  }
  new (HeaderOf(block)) Header{{1}, storage, bytes, 0, 0, nullptr, nullptr, 0};
  return block;
}

bool vo::NewSharedBlocks(u64 count, u64 bytes, bool zeroed, void** blocks) {
  if (count == 0) return true;
  if (!OnPages(bytes)) {
    for (u64 i = 0; i < count; ++i) {
      blocks[i] = NewSharedBlock(bytes, zeroed);
      if (blocks[i]) continue;
      while (i-- > 0) ReleaseSharedBlock(blocks[i]);
      return false;
    }
    return true;
  }
  const u64 page = os::PageSize();
  if (bytes > ~u64{0} - 2 * page) return false;
  const u64 stride = WholeBytes(bytes);
  if (count > ~u64{0} / stride) return false;
  // Storage of several huge pages asks for them (its blocks are written and read in full), in
  // whole huge pages, so that the last block does not end on small ones.
  const u64 huge = os::HugePageSize();
  const bool hugePages = count * stride >= 2 * huge && os::HugePagesOnRequest();
  const u64 whole = hugePages ? (count * stride + huge - 1) / huge * huge : count * stride;
  auto* group = new (std::nothrow) Group{nullptr, whole, {count}, {false}, hugePages};
  if (!group) return false;
  group->storage = TakeRetained(whole);
  if (!group->storage && posix_memalign(&group->storage, hugePages ? huge : page, whole) != 0) {
    delete group;
    return false;
  }
  if (hugePages) os::AskForHugePages(group->storage, whole);
  // One request for all, over whole huge pages (a part of one would split it).
  if (zeroed) os::ClearBlock(group->storage, whole);
  for (u64 i = 0; i < count; ++i) {
    u8* block = static_cast<u8*>(group->storage) + i * stride + page;
    new (HeaderOf(block)) Header{{1}, nullptr, bytes, 0, 0, group, nullptr, 0};
    blocks[i] = block;
  }
  return true;
}

void* vo::HoldSharedBlock(const void* block) {
  if (!block) return nullptr;
  HeaderOf(block)->holders.fetch_add(1, std::memory_order_relaxed);
  return const_cast<void*>(block);
}

namespace {

// Pages that still showed a source would show it again when the storage, reused, is cleared by
// giving its pages back: storage whose pages cannot be given back is never handed out again.
void GiveBack(void* storage, u64 whole, u8* copied, u64 copiedBytes, bool onPages) {
  if (copiedBytes && !vo::os::DropPageCopy(copied, copiedBytes)) return;
  if (!onPages || !Retain(storage, whole)) std::free(storage);
}

// The last block of a group gives back the pages that any of them showed in one request (one
// pass over the page tables instead of one per block) and then the storage.
void LeaveGroup(Group* group, bool showedPages) {
  if (showedPages) group->showedPages.store(true, std::memory_order_relaxed);
  if (group->live.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
  auto* storage = static_cast<u8*>(group->storage);
  const u64 page = vo::os::PageSize();
  const bool dropPages = group->showedPages.load(std::memory_order_relaxed);
  GiveBack(storage, group->whole, dropPages ? storage + page : nullptr, dropPages ? group->whole - page : 0, true);
  delete group;
}

}  // namespace

void vo::ReleaseSharedBlock(const void* block) {
  if (!block) return;
  Header* header = HeaderOf(block);
  if (header->holders.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
  u8* pages = const_cast<u8*>(static_cast<const u8*>(block)) + header->pageCopyOffset;
  void* storage = header->storage;
  const u64 bytes = header->bytes, copied = header->pageCopyBytes;
  Group* group = header->group;
  delete header->notes;
  header->~Header();
  if (group) return LeaveGroup(group, copied != 0);
  GiveBack(storage, WholeBytes(bytes), pages, copied, OnPages(bytes));
}

bool vo::SharedBlockOnHugePages(const void* block) {
  const Group* group = block ? HeaderOf(block)->group : nullptr;
  return group && group->hugePages;
}

u64 vo::SharedBlockHolders(const void* block) {
  return block ? HeaderOf(block)->holders.load(std::memory_order_relaxed) : 0;
}

bool vo::ShowSourcePages(void* block, u64 offset, const os::PageSource& source, u64 bytes) {
  if (!block || bytes == 0) return false;
  Header* header = HeaderOf(block);
  const u64 page = os::PageSize();
  const bool inside = OnPages(header->bytes) && offset <= header->bytes && bytes <= header->bytes - offset;
  if (!inside || header->pageCopyBytes || offset % page || bytes % page) return false;
  if (!source.MapCopy(static_cast<u8*>(block) + offset, bytes)) return false;
  header->pageCopyOffset = offset;
  header->pageCopyBytes = bytes;
  return true;
}

// ---- Notes -----------------------------------------------------------------------------------

namespace {

// Notes are few (a row of a node's matrix each) and read and kept by the thread that builds
// plots; one lock serves every block.
constexpr u64 kMostNotes = 64;
std::atomic<u64> noteEpoch{1};
std::mutex noteLock;

bool SameSpan(const vo::SpanNote& a, const vo::SpanNote& b) {
  return a.values == b.values && a.count == b.count && a.startBits == b.startBits;
}

}  // namespace

bool vo::FindSpanNote(const void* block, SpanNote* note) {
  if (!block || !note) return false;
  std::lock_guard<std::mutex> hold(noteLock);
  const SpanNotes* notes = HeaderOf(block)->notes;
  if (!notes || notes->epoch != noteEpoch.load(std::memory_order_relaxed)) return false;
  for (const SpanNote& kept : notes->notes)
    if (SameSpan(kept, *note)) {
      *note = kept;
      return true;
    }
  return false;
}

void vo::KeepSpanNote(const void* block, const SpanNote& note) {
  if (!block) return;
  std::lock_guard<std::mutex> hold(noteLock);
  Header* header = HeaderOf(block);
  const u64 epoch = noteEpoch.load(std::memory_order_relaxed);
  if (!header->notes) header->notes = new (std::nothrow) SpanNotes{epoch, {}};
  SpanNotes* notes = header->notes;
  if (!notes) return;
  if (notes->epoch != epoch) {
    notes->notes.clear();
    notes->epoch = epoch;
  }
  for (const SpanNote& kept : notes->notes)
    if (SameSpan(kept, note)) return;
  if (notes->notes.size() >= kMostNotes) return;
  try {
    notes->notes.push_back(note);
  } catch (const std::bad_alloc&) {
  }
}

void vo::ForgetSpanNotes() { noteEpoch.fetch_add(1, std::memory_order_relaxed); }
