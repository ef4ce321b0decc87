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

// Storage not handed out: its size, whether it may hold pages that were written (their memory
// is there, ready for the next block; storage never written, or given back to the system, reads
// as zero), and the piece of address space it lies in (ranges of two pieces never merge).
struct FreeRange {
  u64 bytes;
  bool written;
  u64 piece;
};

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
  u64 keptBytes = 0;  // bytes of the free ranges that are written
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
    store.free.emplace(start, FreeRange{size, false, store.pieces.size() - 1});
  } catch (const std::bad_alloc&) {
    if (!store.pieces.empty() && store.pieces.back().start == start) store.pieces.pop_back();
    vo::os::ReleaseAddressSpace(area, size);
    return false;
  }
  return true;
}

// Written storage followed by clean storage in the same piece serves as one range: a request
// larger than what is written of it then takes those pages first and fresh ones only beyond.
Range CleanAfter(Store& store, Range it) {
  auto next = std::next(it);
  const bool follows = it->second.written && next != store.free.end() && next->first == it->first + it->second.bytes &&
                       next->second.piece == it->second.piece && !next->second.written;
  return follows ? next : store.free.end();
}

u64 SpanOf(Store& store, Range it) {
  const Range next = CleanAfter(store, it);
  return it->second.bytes + (next != store.free.end() ? next->second.bytes : 0);
}

// The free range that serves a request: of those where `bytes` fit, a written one first, the
// smallest of them. Storage about to be written is written over pages that are there already;
// zeroed storage gives them back first, and those it touches come back from the memory just
// given back rather than from memory the host has to find; either way the process's memory does
// not grow while it holds pages it does not use.
Range BestFit(Store& store, u64 bytes) {
  auto best = store.free.end();
  u64 bestSpan = 0;
  for (auto it = store.free.begin(); it != store.free.end(); ++it) {
    const u64 span = SpanOf(store, it);
    if (span < bytes) continue;
    if (best == store.free.end() ||
        (it->second.written != best->second.written ? it->second.written : span < bestSpan)) {
      best = it;
      bestSpan = span;
    }
  }
  return best;
}

void Forget(Store& store, Range it) {
  if (it->second.written) store.keptBytes -= it->second.bytes;
  store.free.erase(it);
}

// Records a free range, merged with its neighbours in the same piece and of the same state
// (written storage next to clean storage stays apart, so that the kept bytes are those that hold
// pages). A range the store cannot record (memory for the map ran out) is out of use until its
// piece goes back.
void Insert(Store& store, uintptr_t start, FreeRange range) {
  auto next = store.free.lower_bound(start);
  if (next != store.free.end() && next->first == start + range.bytes && next->second.piece == range.piece &&
      next->second.written == range.written) {
    range.bytes += next->second.bytes;
    Forget(store, next);
  }
  auto previous = store.free.lower_bound(start);
  if (previous != store.free.begin() && (--previous)->first + previous->second.bytes == start &&
      previous->second.piece == range.piece && previous->second.written == range.written) {
    start = previous->first;
    range.bytes += previous->second.bytes;
    Forget(store, previous);
  }
  try {
    store.free.emplace(start, range);
  } catch (const std::bad_alloc&) {
    return;
  }
  if (range.written) store.keptBytes += range.bytes;
}

// The number of the piece that holds the address.
u64 PieceOf(const Store& store, uintptr_t at) {
  u64 piece = 0;
  while (piece < store.pieces.size() &&
         !(at >= store.pieces[piece].start && at - store.pieces[piece].start < store.pieces[piece].bytes))
    ++piece;
  return piece;
}

// Zeros over free storage, which AddressSanitizer sees poisoned.
void ZeroFree(uintptr_t start, u64 bytes) {
  Poison(start, bytes, false);
  std::memset(reinterpret_cast<void*>(start), 0, bytes);
  Poison(start, bytes, true);
}

// Written storage [start, start + bytes) given back to the system: its whole units go, the parts
// of units at its ends are written with zeros; it reads as zero afterwards. `free` says that the
// storage is free (poisoned), not handed out.
void GiveBack(const Store& store, uintptr_t start, u64 bytes, bool free) {
  const u64 unit = Unit(store);
  const uintptr_t first = AlignUp(start, unit), end = (start + bytes) & ~(unit - 1);
  auto zero = [free](uintptr_t at, u64 n) {
    if (free) ZeroFree(at, n);
    else std::memset(reinterpret_cast<void*>(at), 0, n);
  };
  if (end <= first) return zero(start, bytes);
  vo::os::GiveBackPages(reinterpret_cast<void*>(start), bytes, unit);
  zero(start, first - start);
  zero(end, start + bytes - end);
}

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
  if (head) Insert(store, start, {head, true, range.piece});
  GiveBack(store, start + head, range.bytes - head, true);
  Insert(store, start + head, {range.bytes - head, false, range.piece});
}

// Beyond the budget the largest written ranges give back pages from their ends.
void KeepWithinBudget(Store& store) {
  const u64 budget = vo::StoreKeptBudget();
  while (store.keptBytes > budget) {
    auto largest = store.free.end();
    for (auto it = store.free.begin(); it != store.free.end(); ++it)
      if (it->second.written && (largest == store.free.end() || it->second.bytes > largest->second.bytes)) largest = it;
    if (largest == store.free.end()) return;
    GiveBackTail(store, largest, store.keptBytes - budget);
  }
}

}  // namespace

void* vo::TakeStorePages(u64 bytes, PageUse use) {
  if (bytes == 0 || bytes % os::PageSize()) return nullptr;
  Store& store = StoreFor(use);
  std::lock_guard<std::mutex> hold(store.lock);
  auto it = BestFit(store, bytes);
  if (it == store.free.end()) {
    if (!AddPiece(store, bytes)) return nullptr;
    it = BestFit(store, bytes);
    if (it == store.free.end()) return nullptr;
  }
  const uintptr_t start = it->first;
  const FreeRange range = it->second;
  const Range clean = CleanAfter(store, it);
  const u64 written = range.written ? (range.bytes < bytes ? range.bytes : bytes) : 0;
  if (range.bytes < bytes) {
    // The request reaches into the clean storage after the written range.
    const FreeRange after = clean->second;
    Forget(store, clean);
    Forget(store, it);
    if (range.bytes + after.bytes > bytes)
      Insert(store, start + bytes, {range.bytes + after.bytes - bytes, false, range.piece});
  } else {
    Forget(store, it);
    if (range.bytes > bytes) Insert(store, start + bytes, {range.bytes - bytes, range.written, range.piece});
  }
  Piece& piece = store.pieces[range.piece];
  if (start + bytes - piece.start > piece.used) piece.used = start + bytes - piece.start;
  Poison(start, bytes, false);
  // Zeroed storage taken from written storage is cleared by giving its pages back (the parts of
  // huge pages at its ends are written): pages it leaves untouched then take no memory, and those
  // it writes come back from the pages just given back.
  if (written && use == PageUse::kZeroed) GiveBack(store, start, written, false);
  return reinterpret_cast<void*>(start);
}

void vo::ReturnStorePages(void* at, u64 bytes, PageUse use) {
  if (!at || bytes == 0) return;
  Store& store = StoreFor(use);
  const auto start = reinterpret_cast<uintptr_t>(at);
  // Sparse storage goes back to the system as it comes back, in one request for the whole block
  // (the pages that showed a source with it), and is fresh address space again: the next request
  // finds it clean, and its pages are not held meanwhile. Storage the system would not take back
  // is not handed out again.
  const bool written = use != PageUse::kSparse;
  if (!written) {
    if (!os::DropPageCopy(at, bytes)) return;
    if (os::HugePagesByDefault()) os::AvoidHugePages(at, bytes);
  }
  Poison(start, bytes, true);
  std::lock_guard<std::mutex> hold(store.lock);
  Insert(store, start, {bytes, written, PieceOf(store, start)});
  KeepWithinBudget(store);
}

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
    // The written ranges give their pages back; clean, they merge with their clean neighbours.
    std::vector<uintptr_t> written;
    for (const auto& [start, range] : store.free)
      if (range.written) written.push_back(start);
    for (uintptr_t start : written) GiveBackTail(store, store.free.find(start), ~u64{0});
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
