#include "runtime/page_store.h"

#include <cstring>
#include <iterator>
#include <map>
#include <mutex>
#include <new>
#include <vector>

#ifdef __SANITIZE_ADDRESS__
#include <sanitizer/asan_interface.h>
#endif

#include "runtime/memory.h"
#include "runtime/os/pages.h"

namespace {

// Address space is reserved a gigabyte at a time (or as much as one request needs): only the
// pages touched take memory, and blocks made one after another lie back to back.
constexpr u64 kPieceBytes = u64{1} << 30;

// What the pages of storage not handed out hold. Only what the store did itself makes storage
// zero: the system's word that a page holds no memory is no proof, since a page written and then
// moved out to swap is not in memory either, and its values come back at the next touch.
enum class Held : u8 {
  kZero,     // address space never handed out, or pages the store gave back to the system
  kWritten,  // handed out, its pages in memory when handed back: kept, ready for the next block
  kUnknown,  // handed out, its pages not in memory when handed back (never touched, given back by
             // their block, or moved out to swap): takes no memory, but is cleared to be zero
};

// Storage not handed out: its size, what its pages hold, and the piece of address space it lies
// in (ranges of two pieces never merge).
struct FreeRange {
  u64 bytes;
  Held held;
  u64 piece;
};

bool Written(const FreeRange& range) { return range.held == Held::kWritten; }

struct Piece {
  uintptr_t start;
  u64 bytes;
  u64 used;  // bytes from the start on that were ever handed out
};

// Storage on huge pages (written and zeroed use) and on small pages (sparse use). Free storage
// by address, so that neighbours merge.
struct Store {
  std::mutex lock;
  bool huge;
  std::vector<Piece> pieces;
  std::map<uintptr_t, FreeRange> free;
  u64 keptBytes = 0;  // bytes of the free ranges that are written (Held::kWritten)
};

using Range = std::map<uintptr_t, FreeRange>::iterator;

Store& StoreFor(vo::PageUse use) {
  // Kept until the process ends: blocks may be let go of by static destructors.
  static Store* huge = new Store{{}, true, {}, {}, 0};
  static Store* small = new Store{{}, false, {}, {}, 0};
  return use == vo::PageUse::kSparse ? *small : *huge;
}

bool OnHugePages(const Store& store) { return store.huge && vo::os::HugePagesOnRequest(); }

// The unit in which the store gives pages back: a part of a huge page given back would split
// it, and the blocks on either side would meet a fault per small page.
u64 Unit(const Store& store) { return OnHugePages(store) ? vo::os::HugePageSize() : vo::os::PageSize(); }

// Free storage is poisoned for AddressSanitizer, so that a read of a block after its last holder
// let go is reported as it would be after a free.
void Poison(uintptr_t start, u64 bytes, bool poisoned) {
#ifdef __SANITIZE_ADDRESS__
  if (poisoned) __asan_poison_memory_region(reinterpret_cast<void*>(start), bytes);
  else __asan_unpoison_memory_region(reinterpret_cast<void*>(start), bytes);
#else
  (void)start, (void)bytes, (void)poisoned;
#endif
}

uintptr_t AlignUp(uintptr_t at, u64 alignment) { return (at + alignment - 1) & ~(alignment - 1); }

// A new piece of address space for at least `bytes`, as one clean free range; false when the
// system gives no more.
bool AddPiece(Store& store, u64 bytes) {
  const u64 huge = vo::os::HugePageSize();
  if (bytes > ~u64{0} - huge) return false;
  const u64 size = bytes > kPieceBytes ? AlignUp(bytes, huge) : kPieceBytes;
  void* area = vo::os::ReserveAddressSpace(size, huge);
  if (!area) return false;
  if (OnHugePages(store)) vo::os::AskForHugePages(area, size);
  else if (vo::os::HugePagesByDefault()) vo::os::AvoidHugePages(area, size);
  const auto start = reinterpret_cast<uintptr_t>(area);
  try {
    store.pieces.push_back({start, size, 0});
    store.free.emplace(start, FreeRange{size, Held::kZero, store.pieces.size() - 1});
  } catch (const std::bad_alloc&) {
    if (!store.pieces.empty() && store.pieces.back().start == start) store.pieces.pop_back();
    vo::os::ReleaseAddressSpace(area, size);
    return false;
  }
  return true;
}

// The written bytes of the free storage inside [from, to).
u64 WrittenWithin(const Store& store, uintptr_t from, uintptr_t to) {
  u64 written = 0;
  auto it = store.free.upper_bound(from);
  if (it != store.free.begin()) --it;
  for (; it != store.free.end() && it->first < to; ++it) {
    const uintptr_t a = it->first > from ? it->first : from, end = it->first + it->second.bytes;
    const uintptr_t b = end < to ? end : to;
    if (Written(it->second) && b > a) written += b - a;
  }
  return written;
}

// Where a request is served: a multiple of `alignment` from which `bytes` fit into free storage
// without a gap (free ranges next to each other in one piece, whatever they hold). Storage about to
// be written goes where it finds the most written storage past its first `head` bytes (a block's
// head, whose pages are given back: PrepareHead in runtime/shared_blocks.cpp) and wastes the
// least in them: pages there already are written over without a fault. Zeroed storage goes
// where it finds the most written storage, which it gives back first: those pages it touches
// come back from the memory just given back rather than from memory the host has to find, and
// the process's memory does not grow while it holds pages it does not use. Of places alike, the
// one in the least free storage. A place starts where a run of free storage starts or its written
// storage starts or ends, or `head` bytes before written storage, so that a block let go of serves
// the next one of its shape whole: storage that holds no memory, zero or to be cleared, is alike
// for a place. 0 for none.
uintptr_t BestPlace(const Store& store, u64 bytes, u64 alignment, u64 head, vo::PageUse use) {
  uintptr_t best = 0;
  u64 bestUsed = 0, bestWasted = 0, bestSpan = 0;
  auto consider = [&](uintptr_t start, uintptr_t runStart, uintptr_t runEnd) {
    if (start < runStart || start % alignment || start > runEnd || runEnd - start < bytes) return;
    const bool zeroed = use != vo::PageUse::kWritten;
    const u64 used = WrittenWithin(store, zeroed ? start : start + head, start + bytes);
    const u64 wasted = zeroed ? 0 : WrittenWithin(store, start, start + head);
    const u64 span = runEnd - runStart;
    if (best && (used != bestUsed ? used < bestUsed : wasted != bestWasted ? wasted > bestWasted : span >= bestSpan))
      return;
    best = start;
    bestUsed = used;
    bestWasted = wasted;
    bestSpan = span;
  };
  for (auto first = store.free.begin(); first != store.free.end();) {
    uintptr_t runEnd = first->first + first->second.bytes;
    auto next = std::next(first);
    while (next != store.free.end() && next->first == runEnd && next->second.piece == first->second.piece)
      runEnd += (next++)->second.bytes;
    if (runEnd - first->first >= bytes)
      for (auto it = first; it != next; ++it) {
        if (it == first || Written(std::prev(it)->second) != Written(it->second))
          consider(AlignUp(it->first, alignment), first->first, runEnd);
        if (head && Written(it->second) && it->first >= head) consider(it->first - head, first->first, runEnd);
      }
    first = next;
  }
  return best;
}

void Forget(Store& store, Range it) {
  if (Written(it->second)) store.keptBytes -= it->second.bytes;
  store.free.erase(it);
}

// Records a free range, merged with its neighbours in the same piece and of the same state
// (written storage next to clean storage stays apart, so that the kept bytes are those that hold
// pages). A range the store cannot record (memory for the map ran out) is out of use until its
// piece goes back.
void Insert(Store& store, uintptr_t start, FreeRange range) {
  auto next = store.free.lower_bound(start);
  if (next != store.free.end() && next->first == start + range.bytes && next->second.piece == range.piece &&
      next->second.held == range.held) {
    range.bytes += next->second.bytes;
    Forget(store, next);
  }
  auto previous = store.free.lower_bound(start);
  if (previous != store.free.begin() && (--previous)->first + previous->second.bytes == start &&
      previous->second.piece == range.piece && previous->second.held == range.held) {
    start = previous->first;
    range.bytes += previous->second.bytes;
    Forget(store, previous);
  }
  try {
    store.free.emplace(start, range);
  } catch (const std::bad_alloc&) {
    return;
  }
  if (Written(range)) store.keptBytes += range.bytes;
}

// The number of the piece that holds the address.
u64 PieceOf(const Store& store, uintptr_t at) {
  u64 piece = 0;
  while (piece < store.pieces.size() &&
         !(at >= store.pieces[piece].start && at - store.pieces[piece].start < store.pieces[piece].bytes))
    ++piece;
  return piece;
}

// Zeros over storage; `free` says that it is free (poisoned for AddressSanitizer), not handed out.
void Zero(uintptr_t start, u64 bytes, bool free) {
  if (free) Poison(start, bytes, false);
  std::memset(reinterpret_cast<void*>(start), 0, bytes);
  if (free) Poison(start, bytes, true);
}

// Storage [start, start + bytes) reads as zero afterwards: its whole units (pages or huge pages)
// go back to the system and the parts of units at its ends are written with zeros; where the
// system keeps the pages (locked in memory), all of it is written.
void Clear(uintptr_t start, u64 bytes, u64 unit, bool free) {
  const uintptr_t first = AlignUp(start, unit), end = (start + bytes) & ~(unit - 1);
  if (end <= first || !vo::os::GiveBackPages(reinterpret_cast<void*>(start), bytes, unit))
    return Zero(start, bytes, free);
  Zero(start, first - start, free);
  Zero(end, start + bytes - end, free);
}

// Written storage cleared in the store's unit.
void GiveBack(const Store& store, uintptr_t start, u64 bytes, bool free) { Clear(start, bytes, Unit(store), free); }

// Storage that may hold values on pages that are not in memory (Held::kUnknown) reads as zero
// afterwards: its pages go back to the system page by page, with any copy of theirs in swap. They
// held no memory when the storage came back, so nothing is written here that would bring a page
// in, and no huge page is split that was there then; only pages the system keeps are written.
void ClearUnknown(uintptr_t start, u64 bytes, bool free) { Clear(start, bytes, vo::os::PageSize(), free); }

// The last `bytes` of a written free range (all of it if it is no larger) give their pages back
// and read as zero afterwards: the range keeps its head, written, and gets a clean tail.
void GiveBackTail(Store& store, Range it, u64 bytes) {
  const uintptr_t start = it->first;
  const FreeRange range = it->second;
  const u64 unit = Unit(store);
  // The split falls on a unit boundary, so that no huge page is given back in part.
  u64 head = range.bytes > bytes ? (range.bytes - bytes) / unit * unit : 0;
  if (head > 0 && AlignUp(start, unit) != start) head = AlignUp(start + head, unit) - start;
  if (head >= range.bytes) head = 0;
  Forget(store, it);
  if (head) Insert(store, start, {head, Held::kWritten, range.piece});
  GiveBack(store, start + head, range.bytes - head, true);
  Insert(store, start + head, {range.bytes - head, Held::kZero, range.piece});
}

// Beyond `kept` bytes the largest written ranges give back pages from their ends.
void KeepAtMost(Store& store, u64 kept) {
  while (store.keptBytes > kept) {
    auto largest = store.free.end();
    for (auto it = store.free.begin(); it != store.free.end(); ++it)
      if (Written(it->second) && (largest == store.free.end() || it->second.bytes > largest->second.bytes)) largest = it;
    if (largest == store.free.end()) return;
    GiveBackTail(store, largest, store.keptBytes - kept);
  }
}

// Records storage handed back as free ranges, a unit at a time: written where its pages hold
// memory, unknown where they hold none (never touched, given back: the imaginary rows of a
// transform, the pages a block showed of a source; or written and moved out to swap), so that
// the store counts as kept only the memory that is there, and puts storage about to be written
// where its pages are. Either may hold values: both are cleared before they are handed out as
// zero. Where the system does not tell, all of it counts as written.
void InsertAsFound(Store& store, uintptr_t start, u64 bytes, u64 piece) {
  const u64 page = vo::os::PageSize(), unit = Unit(store);
  std::vector<u8> resident;
  try {
    resident.resize(bytes / page);
  } catch (const std::bad_alloc&) {
    return Insert(store, start, {bytes, Held::kWritten, piece});
  }
  if (!vo::os::PagesInMemory(reinterpret_cast<void*>(start), bytes, resident.data()))
    return Insert(store, start, {bytes, Held::kWritten, piece});
  const uintptr_t end = start + bytes;
  uintptr_t from = start;  // the start of the range being gathered
  bool written = false;  // whether the range being gathered holds memory
  for (uintptr_t at = start; at < end;) {
    const uintptr_t next = (at & ~(unit - 1)) + unit < end ? (at & ~(unit - 1)) + unit : end;
    bool holds = false;  // a unit holds memory when any of its pages does
    for (uintptr_t p = at; p < next && !holds; p += page) holds = resident[(p - start) / page] != 0;
    if (at == start) written = holds;
    if (holds != written) {
      Insert(store, from, {at - from, written ? Held::kWritten : Held::kUnknown, piece});
      from = at;
      written = holds;
    }
    at = next;
  }
  Insert(store, from, {end - from, written ? Held::kWritten : Held::kUnknown, piece});
}

// Storage handed back: written storage as found (InsertAsFound), sparse storage as zero. Sparse
// storage goes back to the system as it comes back, in one
// request for the whole block (the pages that showed a source with it), and is fresh address
// space again: the next request finds it clean, and its pages are not held meanwhile. Storage
// the system would not take back is not handed out again.
void Return(void* at, u64 bytes, vo::PageUse use) {
  if (!at || bytes == 0) return;
  Store& store = StoreFor(use);
  const auto start = reinterpret_cast<uintptr_t>(at);
  if (use == vo::PageUse::kSparse) {
    if (!vo::os::DropPageCopy(at, bytes)) return;
    if (vo::os::HugePagesByDefault()) vo::os::AvoidHugePages(at, bytes);
  }
  Poison(start, bytes, true);
  std::lock_guard<std::mutex> hold(store.lock);
  if (use == vo::PageUse::kSparse) Insert(store, start, {bytes, Held::kZero, PieceOf(store, start)});
  else InsertAsFound(store, start, bytes, PieceOf(store, start));
  KeepAtMost(store, vo::StoreKeptBudget());
}

}  // namespace

void* vo::TakeStorePages(u64 bytes, PageUse use, u64 alignment, u64 head) {
  const u64 page = os::PageSize();
  if (alignment < page) alignment = page;
  if (bytes == 0 || bytes % page || alignment & (alignment - 1) || alignment > os::HugePageSize()) return nullptr;
  Store& store = StoreFor(use);
  std::lock_guard<std::mutex> hold(store.lock);
  uintptr_t start = BestPlace(store, bytes, alignment, head, use);
  if (!start) {
    if (!AddPiece(store, bytes)) return nullptr;
    start = BestPlace(store, bytes, alignment, head, use);
    if (!start) return nullptr;
  }
  // The free ranges the request takes from: the one it starts in and those after it up to its
  // end. What lies before and after the request stays free as it was; the storage inside it that
  // is not known to be zero is cleared where it must be zero.
  struct Part {
    uintptr_t start;
    FreeRange range;
  };
  const uintptr_t end = start + bytes;
  std::vector<Part> parts, held;  // the free ranges taken from, and the parts inside the request not zero
  try {
    for (auto at = std::prev(store.free.upper_bound(start)); at != store.free.end() && at->first < end; ++at)
      parts.push_back({at->first, at->second});
    held.reserve(parts.size());
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  for (const Part& part : parts) Forget(store, store.free.find(part.start));
  for (const Part& part : parts) {
    const uintptr_t from = part.start, to = from + part.range.bytes;
    const uintptr_t inFrom = from > start ? from : start, inTo = to < end ? to : end;
    if (from < start) Insert(store, from, {inFrom - from, part.range.held, part.range.piece});
    if (to > end) Insert(store, inTo, {to - inTo, part.range.held, part.range.piece});
    if (part.range.held != Held::kZero && inTo > inFrom)
      held.push_back({inFrom, {inTo - inFrom, part.range.held, part.range.piece}});
  }
  Piece& piece = store.pieces[parts.front().range.piece];
  if (end - piece.start > piece.used) piece.used = end - piece.start;
  Poison(start, bytes, false);
  // Storage that must be zero is zero only where the store made it so. Taken from written storage
  // it is cleared by giving its pages back (the parts of huge pages at its ends are written):
  // pages it leaves untouched then take no memory, and those it writes come back from the pages
  // just given back. Taken from storage whose pages were not in memory, it gives them back too,
  // page by page (ClearUnknown).
  u64 reused = 0;
  if (use != PageUse::kWritten)
    for (const Part& part : held) {
      if (!Written(part.range)) {
        ClearUnknown(part.start, part.range.bytes, false);
        continue;
      }
      GiveBack(store, part.start, part.range.bytes, false);
      reused += part.range.bytes;
    }
  if (use == PageUse::kZeroed) {
    // Zeroed storage that is not taken from written storage grows the process's memory as it is
    // written, while the written storage kept serves only storage about to be written: as much
    // of it goes back (the rows of a transform, made after the scratch of the steps before it).
    const u64 fresh = bytes - reused;
    KeepAtMost(store, store.keptBytes > fresh ? store.keptBytes - fresh : 0);
  }
  return reinterpret_cast<void*>(start);
}

void vo::ReturnStorePages(void* at, u64 bytes, PageUse use) { Return(at, bytes, use); }

bool vo::StorePagesAreHuge(PageUse use) { return OnHugePages(StoreFor(use)); }

u64 vo::StoreKeptBudget() {
  const u64 eighth = MemoryCeiling() / 8;
  return eighth < (u64{1} << 30) ? eighth : (u64{1} << 30);
}

u64 vo::StoreKeptBytes() {
  u64 bytes = 0;
  for (PageUse use : {PageUse::kWritten, PageUse::kSparse}) {
    Store& store = StoreFor(use);
    std::lock_guard<std::mutex> hold(store.lock);
    bytes += store.keptBytes;
  }
  return bytes;
}

void vo::ReleaseStoreKeptPages() {
  for (PageUse use : {PageUse::kWritten, PageUse::kSparse}) {
    Store& store = StoreFor(use);
    std::lock_guard<std::mutex> hold(store.lock);
    // The written ranges give their pages back, and so do those that may hold values on pages not
    // in memory; zero, they merge with their zero neighbours.
    std::vector<uintptr_t> held;
    for (const auto& [start, range] : store.free)
      if (range.held != Held::kZero) held.push_back(start);
    for (uintptr_t start : held) {
      const Range it = store.free.find(start);
      if (Written(it->second)) {
        GiveBackTail(store, it, ~u64{0});
        continue;
      }
      const FreeRange range = it->second;
      Forget(store, it);
      ClearUnknown(start, range.bytes, true);
      Insert(store, start, {range.bytes, Held::kZero, range.piece});
    }
    // A piece that is one free range holds no block: its address space goes back.
    std::vector<bool> gone(store.pieces.size(), false);
    for (auto it = store.free.begin(); it != store.free.end();) {
      const Piece& piece = store.pieces[it->second.piece];
      if (it->first != piece.start || it->second.bytes != piece.bytes) {
        ++it;
        continue;
      }
      Poison(piece.start, piece.used, false);
      os::ReleaseAddressSpace(reinterpret_cast<void*>(piece.start), piece.bytes);
      gone[it->second.piece] = true;
      Forget(store, it++);
    }
    std::vector<u64> renumbered(store.pieces.size());
    std::vector<Piece> kept;
    for (u64 i = 0; i < store.pieces.size(); ++i) {
      renumbered[i] = kept.size();
      if (!gone[i]) kept.push_back(store.pieces[i]);
    }
    for (auto& entry : store.free) entry.second.piece = renumbered[entry.second.piece];
    store.pieces.swap(kept);
  }
}
