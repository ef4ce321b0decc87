#include "runtime/shared_blocks.h"

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <new>
#include <vector>

#include "runtime/os/pages.h"
#include "runtime/page_store.h"

namespace {

// Blocks made together (NewSharedBlocks) share one piece of storage, given back when the last
// of them is let go.
struct Group {
  void* storage;
  u64 whole;
  std::atomic<u64> live;          // blocks not yet let go
  std::atomic<bool> showedPages;  // a block showed pages of a source
  vo::PageUse use;
};

// Notes of a block's readers (SpanNote), of one epoch of the data.
struct SpanNotes {
  u64 epoch;
  std::vector<vo::SpanNote> notes;
};

// The bookkeeping just in front of a block's first byte, 64 bytes long.
struct Header {
  std::atomic<u64> holders;
  void* storage;         // what the allocator or the page store handed out; null for a block of a group
  u64 bytes;
  u64 pageCopyOffset;    // the pages that show a PageSource, if any
  u64 pageCopyBytes;
  Group* group;
  SpanNotes* notes;      // null until a reader keeps one
  vo::PageUse use;       // of a large block's storage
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

// A block that is not zeroed is about to be written from end to end; a zeroed one is mostly
// left as it is (the zero rows of a node), and only the pages written take memory.
vo::PageUse UseOf(bool zeroed) { return zeroed ? vo::PageUse::kSparse : vo::PageUse::kWritten; }

}  // namespace

void vo::ReleaseRetainedBlocks() { ReleaseStoreKeptPages(); }

u64 vo::RetainedBlockBytes() { return StoreKeptBytes(); }

void* vo::NewSharedBlock(u64 bytes, bool zeroed) {
  const u64 page = os::PageSize();
  void* storage = nullptr;
  u8* block = nullptr;
  const PageUse use = UseOf(zeroed);
  if (OnPages(bytes)) {
    if (bytes > ~u64{0} - 2 * page) return nullptr;
    storage = TakeStorePages(WholeBytes(bytes), use);
    if (!storage) return nullptr;
    block = static_cast<u8*>(storage) + page;
  } else {
    storage = zeroed ? std::calloc(1, sizeof(Header) + bytes) : std::malloc(sizeof(Header) + bytes);
    if (!storage) return nullptr;
    block = static_cast<u8*>(storage) + sizeof(Header);
  }
  new (HeaderOf(block)) Header{{1}, storage, bytes, 0, 0, nullptr, nullptr, use};
  return block;
}

// Blocks made together and zeroed are the rows of a transform, written in part and then read in
// full (drawn, summed): on huge pages a reader takes a fault per huge page, on small pages one per
// small page it did not write, which costs more than the memory saved.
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
  const PageUse use = zeroed ? PageUse::kZeroed : PageUse::kWritten;
  auto* group = new (std::nothrow) Group{nullptr, count * stride, {count}, {false}, use};
  if (!group) return false;
  group->storage = TakeStorePages(group->whole, use);
  if (!group->storage) {
    delete group;
    return false;
  }
  for (u64 i = 0; i < count; ++i) {
    u8* block = static_cast<u8*>(group->storage) + i * stride + page;
    new (HeaderOf(block)) Header{{1}, nullptr, bytes, 0, 0, group, nullptr, use};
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
// Sparse storage goes back to the system as a whole as it comes back (the shown pages with it);
// storage on huge pages asks for them again where the copy was (the shown pages were a mapping
// of their own).
void GiveBack(void* storage, u64 whole, u8* copied, u64 copiedBytes, vo::PageUse use) {
  if (copiedBytes && use != vo::PageUse::kSparse) {
    if (!vo::os::DropPageCopy(copied, copiedBytes)) return;
    if (vo::StorePagesAreHuge(use)) vo::os::AskForHugePages(copied, copiedBytes);
  }
  vo::ReturnStorePages(storage, whole, use);
}

// The last block of a group gives back the pages that any of them showed in one request (one
// pass over the page tables instead of one per block) and then the storage.
void LeaveGroup(Group* group, bool showedPages) {
  if (showedPages) group->showedPages.store(true, std::memory_order_relaxed);
  if (group->live.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
  auto* storage = static_cast<u8*>(group->storage);
  const bool dropPages = group->showedPages.load(std::memory_order_relaxed);
  GiveBack(storage, group->whole, dropPages ? storage : nullptr, dropPages ? group->whole : 0, group->use);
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
  const PageUse use = header->use;
  delete header->notes;
  header->~Header();
  if (group) return LeaveGroup(group, copied != 0);
  if (OnPages(bytes)) GiveBack(storage, WholeBytes(bytes), pages, copied, use);
  else std::free(storage);
}

bool vo::SharedBlockOnHugePages(const void* block) {
  if (!block || !OnPages(HeaderOf(block)->bytes)) return false;
  return HeaderOf(block)->use != PageUse::kSparse && StorePagesAreHuge(HeaderOf(block)->use);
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
