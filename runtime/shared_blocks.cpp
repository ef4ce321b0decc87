#include "runtime/shared_blocks.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>

#include "runtime/os/pages.h"

namespace {

// The bookkeeping just in front of a block's first byte, 64 bytes long.
struct Header {
  std::atomic<u64> holders;
  void* storage;         // what the allocator handed out
  u64 bytes;
  u64 pageCopyOffset;    // the pages that show a PageSource, if any
  u64 pageCopyBytes;
  u64 unused[3];
};

static_assert(sizeof(Header) == 64, "a small block keeps the allocator's alignment modulo 64");

Header* HeaderOf(const void* block) {
  return reinterpret_cast<Header*>(const_cast<u8*>(static_cast<const u8*>(block)) - sizeof(Header));
}

bool OnPages(u64 bytes) { return bytes >= vo::kSharedBlockOnPages; }

}  // namespace

void* vo::NewSharedBlock(u64 bytes, bool zeroed) {
  const u64 page = os::PageSize();
  void* storage = nullptr;
  u8* block = nullptr;
  if (OnPages(bytes)) {
    if (bytes > ~u64{0} - 2 * page) return nullptr;
    const u64 whole = page + (bytes + page - 1) / page * page;
    if (posix_memalign(&storage, page, whole) != 0) return nullptr;
    block = static_cast<u8*>(storage) + page;
    if (zeroed) os::ClearBlock(block, bytes);
  } else {
    storage = zeroed ? std::calloc(1, sizeof(Header) + bytes) : std::malloc(sizeof(Header) + bytes);
    if (!storage) return nullptr;
    block = static_cast<u8*>(storage) + sizeof(Header);
  }
  new (HeaderOf(block)) Header{{1}, storage, bytes, 0, 0, {}};
  return block;
}

void* vo::HoldSharedBlock(const void* block) {
  if (!block) return nullptr;
  HeaderOf(block)->holders.fetch_add(1, std::memory_order_relaxed);
  return const_cast<void*>(block);
}

void vo::ReleaseSharedBlock(const void* block) {
  if (!block) return;
  Header* header = HeaderOf(block);
  if (header->holders.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
  u8* pages = const_cast<u8*>(static_cast<const u8*>(block)) + header->pageCopyOffset;
  // Pages that still showed a source would show it again when the block, reused, is cleared
  // by giving its pages back: such a block is never handed out again.
  if (header->pageCopyBytes && !os::DropPageCopy(pages, header->pageCopyBytes)) return;
  void* storage = header->storage;
  header->~Header();
  std::free(storage);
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
