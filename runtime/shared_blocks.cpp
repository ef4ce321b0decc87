#include "runtime/shared_blocks.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <unordered_map>
#include <vector>

#include "runtime/os/pages.h"
#include "runtime/page_store.h"

namespace {

// Values that blocks show on pages shared with each other (PutSharedValues): a source of pages
// with those values, alive while a block shows it.
struct Source {
  vo::os::PageSource pages;
  u64 bytes;     // of the values, a whole number of pages
  u64 showings;  // blocks that show it; under sourceLock
};

// Notes of a block's readers (SpanNote), of one epoch of the data.
struct SpanNotes {
  u64 epoch;
  std::vector<vo::SpanNote> notes;
};

// A block's bookkeeping: just in front of a small block's first byte; a large block's
// is kept apart (LargeHeaders), so that the block's pages hold its values alone.
struct Header {
  std::atomic<u64> holders;
  void* storage;  // what the allocator or the page store handed out (a block's part of it, made together)
  u64 bytes;
  SpanNotes* notes;  // null until a reader keeps one
  Source* shown;     // the source whose pages the block shows, if any
  u32 shownFirstPage, shownPages;
  u32 headPages;     // the head the block was made with (NewSharedBlock)
  vo::PageUse use;   // of a large block's storage
};

// A small block lies this far into its storage, which keeps the allocator's alignment.
constexpr u64 kHeaderRoom = 64;
static_assert(sizeof(Header) <= kHeaderRoom);

// The bookkeeping of large blocks, by the block's first byte. A large block starts on a page and
// a small one never does, so the address tells where a block's bookkeeping is.
std::mutex largeLock;

std::unordered_map<uintptr_t, Header*>& LargeHeaders() {
  static auto* headers = new std::unordered_map<uintptr_t, Header*>;  // kept: blocks may be let go of late
  return *headers;
}

bool OnPages(u64 bytes) { return bytes >= vo::kSharedBlockOnPages; }

bool StartsOnPage(const void* block) { return reinterpret_cast<uintptr_t>(block) % vo::os::PageSize() == 0; }

Header* HeaderOf(const void* block) {
  if (StartsOnPage(block)) {
    std::lock_guard<std::mutex> hold(largeLock);
    const auto found = LargeHeaders().find(reinterpret_cast<uintptr_t>(block));
    return found == LargeHeaders().end() ? nullptr : found->second;
  }
  return reinterpret_cast<Header*>(const_cast<u8*>(static_cast<const u8*>(block)) - sizeof(Header));
}

// Records the bookkeeping of a large block; false when memory runs out.
bool KeepLargeHeader(const void* block, const Header& header) {
  auto* kept = new (std::nothrow) Header{{1}, header.storage, header.bytes, nullptr, nullptr, 0, 0, header.headPages,
                                         header.use};
  if (!kept) return false;
  try {
    std::lock_guard<std::mutex> hold(largeLock);
    LargeHeaders().emplace(reinterpret_cast<uintptr_t>(block), kept);
  } catch (const std::bad_alloc&) {
    delete kept;
    return false;
  }
  return true;
}

void ForgetLargeHeader(const void* block) {
  Header* header = nullptr;
  {
    std::lock_guard<std::mutex> hold(largeLock);
    const auto found = LargeHeaders().find(reinterpret_cast<uintptr_t>(block));
    header = found->second;
    LargeHeaders().erase(found);
  }
  delete header;
}

u64 RoundUp(u64 bytes, u64 unit) { return (bytes + unit - 1) / unit * unit; }

// Where a large block lies in its storage. A block with a head on huge pages starts its storage
// with whole huge pages that end where the head ends, so that the rest of the block starts on a
// huge page: the head shows a source's pages, which would split a huge page, and the rest would
// otherwise share a huge page with it. The rest must fill whole huge pages, or its last one would
// hold memory that no block uses; a block where it does not lies as one without a head.
struct Layout {
  u64 offset;  // of the block in its storage
  u64 whole;   // storage bytes
  bool headApart;
};

Layout LayoutOf(u64 bytes, u64 head, vo::PageUse use) {
  const u64 page = vo::os::PageSize(), huge = vo::os::HugePageSize();
  if (head && head % page == 0 && head < bytes && (bytes - head) % huge == 0 && vo::StorePagesAreHuge(use)) {
    const u64 frames = RoundUp(head, huge);
    return {frames - head, frames + bytes - head, true};
  }
  return {0, RoundUp(bytes, page), false};
}

u64 AlignmentOf(const Layout& layout) { return layout.headApart ? vo::os::HugePageSize() : vo::os::PageSize(); }

// The huge pages before the rest of a block with a head apart give back what they hold (storage
// written before): the head shows a source, and what lies before it is never used. Only memory is
// at stake, not zeros: pages the system keeps (locked) stay as they are.
void ClearHead(void* storage, u64 frames) {
  [[maybe_unused]] const bool givenBack = vo::os::GiveBackPages(storage, frames, vo::os::HugePageSize());
}

// A block that is not zeroed is about to be written from end to end; a zeroed one is mostly
// left as it is (the zero rows of a node), and only the pages written take memory.
vo::PageUse UseOf(bool zeroed) { return zeroed ? vo::PageUse::kSparse : vo::PageUse::kWritten; }

// A small block lies after its bookkeeping, never on a page (see LargeHeaders).
constexpr u64 kSmallSlack = 2 * kHeaderRoom;

void* NewSmallBlock(u64 bytes, bool zeroed) {
  void* storage = zeroed ? std::calloc(1, kSmallSlack + bytes) : std::malloc(kSmallSlack + bytes);
  if (!storage) return nullptr;
  u8* block = static_cast<u8*>(storage) + kHeaderRoom;
  if (StartsOnPage(block)) block += kHeaderRoom;
  new (HeaderOf(block)) Header{{1}, storage, bytes, nullptr, nullptr, 0, 0, 0, vo::PageUse::kWritten};
  return block;
}

}  // namespace

void vo::ReleaseRetainedBlocks() { ReleaseStoreKeptPages(); }

u64 vo::RetainedBlockBytes() { return StoreKeptBytes(); }

void* vo::NewSharedBlock(u64 bytes, bool zeroed, u64 head) {
  if (!OnPages(bytes)) return bytes > ~u64{0} - kSmallSlack ? nullptr : NewSmallBlock(bytes, zeroed);
  const u64 page = os::PageSize();
  if (bytes > ~u64{0} / 2 || head / page > 0xFFFFFFFFu) return nullptr;
  const PageUse use = UseOf(zeroed);
  const Layout layout = LayoutOf(bytes, head, use);
  void* storage = TakeStorePages(layout.whole, use, AlignmentOf(layout), layout.headApart ? layout.offset + head : 0);
  if (!storage) return nullptr;
  u8* block = static_cast<u8*>(storage) + layout.offset;
  if (layout.headApart) ClearHead(storage, layout.offset + head);
  const u32 headPages = static_cast<u32>(head % page == 0 ? head / page : 0);
  if (!KeepLargeHeader(block, Header{{1}, storage, bytes, nullptr, nullptr, 0, 0, headPages, use})) {
    ReturnStorePages(storage, layout.whole, use);
    return nullptr;
  }
  return block;
}

// Blocks made together and zeroed are the rows of a transform, written in part and then read in
// full (drawn, summed): on huge pages a reader takes a fault per huge page, on small pages one per
// small page it did not write, which costs more than the memory saved.
bool vo::NewSharedBlocks(u64 count, u64 bytes, bool zeroed, void** blocks, u64 head) {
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
  if (bytes > ~u64{0} / 2 || head / page > 0xFFFFFFFFu) return false;
  const PageUse use = zeroed ? PageUse::kZeroed : PageUse::kWritten;
  const Layout layout = LayoutOf(bytes, head, use);
  if (count > ~u64{0} / layout.whole) return false;
  auto* storage = static_cast<u8*>(TakeStorePages(count * layout.whole, use, AlignmentOf(layout)));
  if (!storage) return false;
  const u32 headPages = static_cast<u32>(head % page == 0 ? head / page : 0);
  for (u64 i = 0; i < count; ++i) {
    u8* part = storage + i * layout.whole;
    blocks[i] = part + layout.offset;
    if (layout.headApart && use == PageUse::kWritten) ClearHead(part, layout.offset + head);
    if (KeepLargeHeader(blocks[i], Header{{1}, part, bytes, nullptr, nullptr, 0, 0, headPages, use})) continue;
    while (i-- > 0) ForgetLargeHeader(blocks[i]);
    ReturnStorePages(storage, count * layout.whole, use);
    return false;
  }
  return true;
}

void* vo::HoldSharedBlock(const void* block) {
  if (!block) return nullptr;
  HeaderOf(block)->holders.fetch_add(1, std::memory_order_relaxed);
  return const_cast<void*>(block);
}

// ---- Sources ---------------------------------------------------------------------------------

namespace {

// Every source some block shows. Few are alive at a time (the axes of the sets loaded): a new
// request is compared with each of its length.
std::mutex sourceLock;

std::vector<Source*>& Sources() {
  static auto* sources = new std::vector<Source*>;  // kept: blocks may be let go of by static destructors
  return *sources;
}

// The source holding the bytes, shown once more; made when there is none. Null when the system
// offers none.
Source* ShowingOf(const void* values, u64 bytes) {
  std::lock_guard<std::mutex> hold(sourceLock);
  std::vector<Source*>& sources = Sources();
  for (Source* source : sources)
    if (source->bytes == bytes && std::memcmp(source->pages.Contents(), values, bytes) == 0) {
      ++source->showings;
      return source;
    }
  auto* made = new (std::nothrow) Source{{}, bytes, 1};
  if (!made) return nullptr;
  try {
    sources.reserve(sources.size() + 1);
  } catch (const std::bad_alloc&) {
    delete made;
    return nullptr;
  }
  if (!made->pages.Create(values, bytes)) {
    delete made;
    return nullptr;
  }
  sources.push_back(made);
  return made;
}

Source* ShowOnceMore(Source* source) {
  std::lock_guard<std::mutex> hold(sourceLock);
  ++source->showings;
  return source;
}

// The last block that shows a source lets it go: its pages go with the last place they lie in.
void EndShowing(Source* source) {
  {
    std::lock_guard<std::mutex> hold(sourceLock);
    if (--source->showings) return;
    std::vector<Source*>& sources = Sources();
    sources.erase(std::find(sources.begin(), sources.end(), source));
  }
  delete source;
}

// The whole pages of [offset, offset + bytes) of a block that may show a source's pages, as
// offsets in the block: on huge pages those of its head alone, elsewhere any; none in a small
// block.
struct PageSpan {
  u64 first, end;
  bool Empty() const { return end <= first; }
};

PageSpan ShowablePages(const Header* header, u64 offset, u64 bytes) {
  if (!OnPages(header->bytes) || offset > header->bytes || bytes > header->bytes - offset) return {0, 0};
  const u64 page = vo::os::PageSize();
  u64 limit = header->bytes;
  if (header->use != vo::PageUse::kSparse && vo::StorePagesAreHuge(header->use)) {
    const u64 head = u64{header->headPages} * page;
    limit = LayoutOf(header->bytes, head, header->use).headApart ? head : 0;
  }
  const u64 end = (offset + bytes) / page * page;
  return {RoundUp(offset, page), end < limit ? end : limit};
}

PageSpan ShownPages(const Header* header) {
  const u64 page = vo::os::PageSize();
  return {u64{header->shownFirstPage} * page, (u64{header->shownFirstPage} + header->shownPages) * page};
}

// The shown pages become the block's own again, zero, on the pages the storage has there.
bool StopShowing(Header* header, u8* block) {
  const PageSpan shown = ShownPages(header);
  if (!vo::os::DropPageCopy(block + shown.first, shown.end - shown.first)) return false;
  if (vo::StorePagesAreHuge(header->use) || vo::os::HugePagesByDefault())
    vo::os::AvoidHugePages(block + shown.first, shown.end - shown.first);
  EndShowing(header->shown);
  header->shown = nullptr;
  header->shownFirstPage = header->shownPages = 0;
  return true;
}

// The block shows the source (shown once more by the caller) on `pages`; false (and the pages
// as they were or zero) when that cannot be done. A block shows one source on one span: one
// shown on other pages is given up first.
bool Show(Header* header, u8* block, PageSpan pages, Source* source) {
  const PageSpan shown = ShownPages(header);
  const bool same = header->shown && shown.first == pages.first && shown.end == pages.end;
  if (header->shown && !same && !StopShowing(header, block)) return false;
  const u64 page = vo::os::PageSize();
  if (!source->pages.MapCopy(block + pages.first, pages.end - pages.first)) {
    if (vo::StorePagesAreHuge(header->use) || vo::os::HugePagesByDefault())
      vo::os::AvoidHugePages(block + pages.first, pages.end - pages.first);
    if (same) EndShowing(header->shown);
    header->shown = nullptr;
    header->shownFirstPage = header->shownPages = 0;
    return false;
  }
  if (same) EndShowing(header->shown);
  header->shown = source;
  header->shownFirstPage = static_cast<u32>(pages.first / page);
  header->shownPages = static_cast<u32>((pages.end - pages.first) / page);
  return true;
}

}  // namespace

void vo::PutSharedValues(void* block, u64 offset, const void* values, u64 bytes) {
  if (!block || bytes == 0) return;
  Header* header = HeaderOf(block);
  auto* at = static_cast<u8*>(block);
  const auto* from = static_cast<const u8*>(values);
  const PageSpan pages = ShowablePages(header, offset, bytes);
  const PageSpan shown = ShownPages(header);
  // Shown pages that the values would cover only in part stay as they are, written over.
  const bool mayShow = !pages.Empty() && (!header->shown || (shown.first >= offset && shown.end <= offset + bytes));
  Source* source = mayShow ? ShowingOf(from + (pages.first - offset), pages.end - pages.first) : nullptr;
  if (source && header->shown == source && shown.first == pages.first && shown.end == pages.end) {
    EndShowing(source);  // the block shows these values already
  } else if (source && !Show(header, at, pages, source)) {
    EndShowing(source);
    source = nullptr;
  }
  if (!source) {
    std::memcpy(at + offset, from, bytes);
    return;
  }
  std::memcpy(at + offset, from, pages.first - offset);
  std::memcpy(at + pages.end, from + (pages.end - offset), offset + bytes - pages.end);
}

void vo::CopySharedBytes(void* to, u64 toOffset, const void* from, u64 fromOffset, u64 bytes) {
  if (!to || !from || bytes == 0) return;
  const Header* source = HeaderOf(from);
  const PageSpan shown = ShownPages(source);
  auto* target = static_cast<u8*>(to);
  const auto* read = static_cast<const u8*>(from);
  Header* header = HeaderOf(to);
  // The pages `from` shows go over as they are, where `to` can show them on the same place in
  // the copy and `from` has not written them since: they are never read here.
  if (source->shown && !header->shown && shown.first >= fromOffset && shown.end <= fromOffset + bytes) {
    const PageSpan pages{toOffset + (shown.first - fromOffset), toOffset + (shown.end - fromOffset)};
    const PageSpan showable = ShowablePages(header, pages.first, pages.end - pages.first);
    if (showable.first == pages.first && showable.end == pages.end &&
        os::PagesShowSourceStill(read + shown.first, shown.end - shown.first)) {
      Source* shared = ShowOnceMore(source->shown);
      if (Show(header, target, pages, shared)) {
        std::memcpy(target + toOffset, read + fromOffset, shown.first - fromOffset);
        std::memcpy(target + pages.end, read + shown.end, fromOffset + bytes - shown.end);
        return;
      }
      EndShowing(shared);
    }
  }
  std::memcpy(target + toOffset, read + fromOffset, bytes);
}

const void* vo::SharedBytesToRead(const void* block, u64 offset, u64 bytes) {
  if (!block) return nullptr;
  const auto* at = static_cast<const u8*>(block);
  const Header* header = HeaderOf(block);
  const PageSpan shown = ShownPages(header);
  if (!header->shown || bytes == 0 || offset < shown.first || offset > shown.end || bytes > shown.end - offset)
    return at + offset;
  const u64 page = os::PageSize(), first = offset / page * page, end = RoundUp(offset + bytes, page);
  if (!os::PagesShowSourceStill(at + first, end - first)) return at + offset;
  return static_cast<const u8*>(header->shown->pages.Contents()) + (offset - shown.first);
}

u64 vo::SharedBlockHead(const void* block) {
  return block && OnPages(HeaderOf(block)->bytes) ? u64{HeaderOf(block)->headPages} * os::PageSize() : 0;
}

void vo::ReleaseSharedBlock(const void* block) {
  if (!block) return;
  Header* header = HeaderOf(block);
  if (header->holders.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
  auto* at = const_cast<u8*>(static_cast<const u8*>(block));
  auto* storage = static_cast<u8*>(header->storage);
  const u64 bytes = header->bytes, head = u64{header->headPages} * os::PageSize();
  const PageSpan shown = ShownPages(header);
  Source* source = header->shown;
  const PageUse use = header->use;
  delete header->notes;
  if (!OnPages(bytes)) {
    header->~Header();
    return std::free(storage);
  }
  ForgetLargeHeader(block);
  if (source) EndShowing(source);  // its pages stay where they are shown until they go back here
  const Layout layout = LayoutOf(bytes, head, use);
  if (!source || use == PageUse::kSparse) return ReturnStorePages(storage, layout.whole, use);
  // The shown pages become ordinary memory again, zero, on huge pages where the rest is; pages
  // that still showed a source would show it again when the storage, reused, is cleared by giving
  // its pages back: storage whose pages cannot be given back is never handed out again.
  if (!os::DropPageCopy(at + shown.first, shown.end - shown.first)) return;
  if (StorePagesAreHuge(use)) os::AskForHugePages(at + shown.first, shown.end - shown.first);
  ReturnStorePages(storage, layout.whole, use);
}

u64 vo::SharedBlockHolders(const void* block) {
  return block ? HeaderOf(block)->holders.load(std::memory_order_relaxed) : 0;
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
