// The page store: storage let go of serves the next request of any size, unset where it is about
// to be written and cleared where it must be zero; sparse storage is zero and takes memory only
// where written; what is kept stays within the budget and goes back when asked.
#include "runtime/page_store.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>

#include "runtime/memory.h"
#include "runtime/os/pages.h"
#include "tests/runtime/pages_kept.h"

namespace {

bool AllZero(const void* block, u64 n) {
  const auto* p = static_cast<const u8*>(block);
  for (u64 i = 0; i < n; ++i)
    if (p[i] != 0) return false;
  return true;
}

u64 PeakResidentBytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<u64>(usage.ru_maxrss) * 1024;
}

// After everything kept went back, the storage just let go of is the only written storage: a
// smaller request about to be written takes its start as it is, a zeroed one the rest, cleared.
TEST(PageStore, StorageLetGoOfServesTheNextRequestOfAnySize) {
  const u64 page = vo::os::PageSize();
  vo::ReleaseStoreKeptPages();
  EXPECT_EQ(vo::StoreKeptBytes(), 0u);
  auto* first = static_cast<u8*>(vo::TakeStorePages(8 * page, vo::PageUse::kWritten));
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(first) % page, 0u);
  std::memset(first, 0x5A, 8 * page);
  vo::ReturnStorePages(first, 8 * page, vo::PageUse::kWritten);
  EXPECT_EQ(vo::StoreKeptBytes(), 8 * page);

  auto* written = static_cast<u8*>(vo::TakeStorePages(3 * page, vo::PageUse::kWritten));
  EXPECT_EQ(written, first);
  EXPECT_EQ(written[3 * page - 1], 0x5A);  // not cleared: it is about to be written
  auto* zeroed = static_cast<u8*>(vo::TakeStorePages(5 * page, vo::PageUse::kZeroed));
  EXPECT_EQ(zeroed, first + 3 * page);
  EXPECT_TRUE(AllZero(zeroed, 5 * page));
  EXPECT_EQ(vo::StoreKeptBytes(), 0u);

  vo::ReturnStorePages(zeroed, 5 * page, vo::PageUse::kZeroed);
  vo::ReturnStorePages(written, 3 * page, vo::PageUse::kWritten);
  EXPECT_EQ(vo::StoreKeptBytes(), 8 * page);  // the two merged again
  auto* whole = static_cast<u8*>(vo::TakeStorePages(8 * page, vo::PageUse::kZeroed));
  EXPECT_EQ(whole, first);
  EXPECT_TRUE(AllZero(whole, 8 * page));
  std::memset(whole, 0x33, 8 * page);
  vo::ReturnStorePages(whole, 8 * page, vo::PageUse::kZeroed);

  // Given back to the system, storage reads as zero also where it is about to be written.
  vo::ReleaseStoreKeptPages();
  EXPECT_EQ(vo::StoreKeptBytes(), 0u);
  auto* again = static_cast<u8*>(vo::TakeStorePages(8 * page, vo::PageUse::kWritten));
  ASSERT_NE(again, nullptr);
  EXPECT_TRUE(AllZero(again, 8 * page));
  vo::ReturnStorePages(again, 8 * page, vo::PageUse::kWritten);
  vo::ReleaseStoreKeptPages();
}

// Sparse storage is zero whatever it held, is not kept, and its unwritten pages take no memory:
// 256 MiB of it with three bytes written add far less than that to the resident memory.
TEST(PageStore, SparseStorageTakesMemoryOnlyWhereWritten) {
  const u64 page = vo::os::PageSize();
  for (int round = 0; round < 2; ++round) {
    auto* block = static_cast<u8*>(vo::TakeStorePages(16 * page, vo::PageUse::kSparse));
    ASSERT_NE(block, nullptr);
    EXPECT_TRUE(AllZero(block, 16 * page)) << round;
    std::memset(block, 0xEE, 16 * page);
    const u64 kept = vo::StoreKeptBytes();
    vo::ReturnStorePages(block, 16 * page, vo::PageUse::kSparse);
    EXPECT_EQ(vo::StoreKeptBytes(), kept);
  }
  const u64 bytes = u64{256} << 20;
  const u64 before = PeakResidentBytes();
  auto* large = static_cast<u8*>(vo::TakeStorePages(bytes, vo::PageUse::kSparse));
  ASSERT_NE(large, nullptr);
  large[0] = 1;
  large[bytes / 2] = 1;
  large[bytes - 1] = 1;
  EXPECT_LT(PeakResidentBytes(), before + bytes / 4);
  EXPECT_EQ(large[1], 0);
  vo::ReturnStorePages(large, bytes, vo::PageUse::kSparse);
}

// Beyond the budget (an eighth of the memory ceiling) the storage let go of gives its pages back,
// and reads as zero when it is taken again.
TEST(PageStore, KeptStorageStaysWithinTheBudget) {
  const u64 page = vo::os::PageSize(), huge = vo::os::HugePageSize();
  vo::ReleaseStoreKeptPages();
  vo::SetMemoryCeilingForTesting(8 * 4 * huge);
  EXPECT_EQ(vo::StoreKeptBudget(), 4 * huge);
  const u64 bytes = 6 * huge + 3 * page;
  auto* block = static_cast<u8*>(vo::TakeStorePages(bytes, vo::PageUse::kWritten));
  ASSERT_NE(block, nullptr);
  std::memset(block, 0x77, bytes);
  vo::ReturnStorePages(block, bytes, vo::PageUse::kWritten);
  EXPECT_LE(vo::StoreKeptBytes(), vo::StoreKeptBudget());
  vo::SetMemoryCeilingForTesting(0);
  auto* again = static_cast<u8*>(vo::TakeStorePages(bytes, vo::PageUse::kZeroed));
  ASSERT_NE(again, nullptr);
  EXPECT_TRUE(AllZero(again, bytes));
  vo::ReturnStorePages(again, bytes, vo::PageUse::kZeroed);
  vo::ReleaseStoreKeptPages();
}

// Storage is aligned as asked, and counted as kept only where its pages hold memory: storage
// handed back with pages never written keeps none of them.
TEST(PageStore, StorageIsAlignedAndKeptOnlyWhereItHoldsMemory) {
  const u64 huge = vo::os::HugePageSize();
  vo::ReleaseStoreKeptPages();
  auto* block = static_cast<u8*>(vo::TakeStorePages(4 * huge, vo::PageUse::kWritten, huge));
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % huge, 0u);
  std::memset(block, 0x42, huge);
  vo::ReturnStorePages(block, 4 * huge, vo::PageUse::kWritten);
  EXPECT_EQ(vo::StoreKeptBytes(), huge);
  auto* again = static_cast<u8*>(vo::TakeStorePages(huge, vo::PageUse::kWritten, huge));
  EXPECT_EQ(again, block);  // where the pages are
  EXPECT_EQ(again[huge - 1], 0x42);
  vo::ReturnStorePages(again, huge, vo::PageUse::kWritten);
  vo::ReleaseStoreKeptPages();
  EXPECT_EQ(vo::TakeStorePages(huge, vo::PageUse::kWritten, 3 * vo::os::PageSize()), nullptr);
  EXPECT_EQ(vo::TakeStorePages(huge, vo::PageUse::kWritten, 2 * huge), nullptr);
}

// The system's answer to whether pages hold memory, in place of the system's own: none does, as
// when a block's pages were written and then moved out to swap (their values come back at the
// next touch); or only the first huge page does, the rest moved out.
bool NoPageInMemory(const void*, u64 bytes, u8* resident) {
  std::memset(resident, 0, bytes / vo::os::PageSize());
  return true;
}

bool FirstHugePageInMemory(const void*, u64 bytes, u8* resident) {
  const u64 page = vo::os::PageSize();
  for (u64 i = 0; i < bytes / page; ++i) resident[i] = i * page < vo::os::HugePageSize() ? 1 : 0;
  return true;
}

class PagesInMemoryTold {
 public:
  explicit PagesInMemoryTold(vo::os::PagesInMemoryAnswer answer) { vo::os::SetPagesInMemoryForTesting(answer); }
  ~PagesInMemoryTold() { vo::os::SetPagesInMemoryForTesting(nullptr); }
  PagesInMemoryTold(const PagesInMemoryTold&) = delete;
  PagesInMemoryTold& operator=(const PagesInMemoryTold&) = delete;
};

// Storage of `bytes` to be written, from a huge page on, with a block right after it that stays
// handed out: the piece of address space they share holds a block while everything kept goes
// back, so it is not given back whole (its fresh address space would read as zero whatever the
// store did). Both come out of one block written and let go of just before, which the store
// hands out again first.
struct Neighboured {
  u8* block;
  u8* neighbour;
};

Neighboured TakeBesideANeighbour(u64 bytes) {
  const u64 huge = vo::os::HugePageSize();
  vo::ReleaseStoreKeptPages();
  void* whole = vo::TakeStorePages(bytes + huge, vo::PageUse::kWritten, huge);
  if (!whole) return {nullptr, nullptr};
  std::memset(whole, 0x11, bytes + huge);
  vo::ReturnStorePages(whole, bytes + huge, vo::PageUse::kWritten);
  auto* block = static_cast<u8*>(vo::TakeStorePages(bytes, vo::PageUse::kWritten, huge));
  auto* neighbour = static_cast<u8*>(vo::TakeStorePages(huge, vo::PageUse::kWritten));
  EXPECT_EQ(block, whole);
  EXPECT_EQ(neighbour, static_cast<u8*>(whole) + bytes);
  return {block, neighbour};
}

// Storage handed back written, whose pages the system says hold no memory, is no longer counted
// as kept, yet it still holds what was written: taken zeroed, or taken to be written after
// everything kept went back to the system, it reads as zero at every byte.
TEST(PageStore, StorageWrittenIsZeroWhereItMustBeWhateverTheSystemSaysOfItsPages) {
  const u64 page = vo::os::PageSize(), huge = vo::os::HugePageSize();
  struct Case {
    const char* what;
    u64 bytes;
    vo::os::PagesInMemoryAnswer answer;
    u64 kept;          // bytes counted as kept after the storage came back
    bool releaseKept;  // everything kept goes back before the storage is taken again
    vo::PageUse next;
  };
  const Case cases[] = {
      {"a few pages, none in memory, taken zeroed", 8 * page, NoPageInMemory, 0, false, vo::PageUse::kZeroed},
      {"huge pages and a part, the first in memory, taken zeroed", 2 * huge + 3 * page, FirstHugePageInMemory, huge,
       false, vo::PageUse::kZeroed},
      {"a few pages, none in memory, kept pages released, taken to be written", 8 * page, NoPageInMemory, 0, true,
       vo::PageUse::kWritten},
  };
  for (const Case& c : cases) {
    const auto [block, neighbour] = TakeBesideANeighbour(c.bytes);
    ASSERT_NE(block, nullptr) << c.what;
    ASSERT_NE(neighbour, nullptr) << c.what;
    std::memset(block, 0x5A, c.bytes);
    {
      PagesInMemoryTold told(c.answer);
      vo::ReturnStorePages(block, c.bytes, vo::PageUse::kWritten);
    }
    EXPECT_EQ(vo::StoreKeptBytes(), c.kept) << c.what;
    if (c.releaseKept) vo::ReleaseStoreKeptPages();
    auto* again = static_cast<u8*>(vo::TakeStorePages(c.bytes, c.next, huge));
    ASSERT_EQ(again, block) << c.what;  // the same storage, taken again
    EXPECT_TRUE(AllZero(again, c.bytes)) << c.what;
    vo::ReturnStorePages(again, c.bytes, c.next);
    vo::ReturnStorePages(neighbour, huge, vo::PageUse::kWritten);
  }
  vo::ReleaseStoreKeptPages();
}

// How the system keeps pages it is asked to take back: the test hook answers that it refused, or
// the pages are locked in memory (mlock), which the system never takes back.
enum class PagesKept { kRefusedByHook, kLocked };

// Storage written and let go of reads as zero when it is taken zeroed, straight away or after
// everything kept went back to the system, though the system kept its pages: the store wrote the
// zeros itself.
void ExpectZeroWhereTheSystemKeepsThePages(PagesKept kept) {
  const u64 huge = vo::os::HugePageSize();
  for (const u64 bytes : {huge, 4 * huge})
    for (const bool releaseKept : {false, true}) {
      SCOPED_TRACE(std::to_string(bytes >> 20) + " MiB" + (releaseKept ? ", kept pages released" : ""));
      const auto [block, neighbour] = TakeBesideANeighbour(bytes);
      ASSERT_NE(block, nullptr);
      ASSERT_NE(neighbour, nullptr);
      std::memset(block, 0x5A, bytes);
      if (kept == PagesKept::kLocked) {
        ASSERT_TRUE(vo_test::LockInMemory(block, bytes)) << std::strerror(errno);
      }
      {
        std::optional<vo_test::GiveBackRefused> refused;
        if (kept == PagesKept::kRefusedByHook) refused.emplace();
        vo::ReturnStorePages(block, bytes, vo::PageUse::kWritten);
        if (releaseKept) vo::ReleaseStoreKeptPages();
        auto* again = static_cast<u8*>(vo::TakeStorePages(bytes, vo::PageUse::kZeroed, huge));
        ASSERT_EQ(again, block);  // the same storage, taken again
        EXPECT_TRUE(AllZero(again, bytes));
        vo::ReturnStorePages(again, bytes, vo::PageUse::kZeroed);
        vo::ReturnStorePages(neighbour, huge, vo::PageUse::kWritten);
      }
      if (kept == PagesKept::kLocked) vo_test::UnlockFromMemory(block, bytes);
    }
  vo::ReleaseStoreKeptPages();
}

TEST(PageStore, StorageIsZeroWhereTheSystemRefusesToTakeItsPagesBack) {
  ExpectZeroWhereTheSystemKeepsThePages(PagesKept::kRefusedByHook);
}

TEST(PageStore, StorageIsZeroWhereItsPagesAreLockedInMemory) {
  // Locking takes the right to (CAP_IPC_LOCK) or a limit that allows the largest case.
  const u64 largest = 4 * vo::os::HugePageSize();
  rlimit limit{};
  if (::getrlimit(RLIMIT_MEMLOCK, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur < largest) {
    void* probe = vo::os::ReserveAddressSpace(largest, vo::os::PageSize());
    ASSERT_NE(probe, nullptr);
    const bool locks = vo_test::LockInMemory(probe, largest);
    vo::os::ReleaseAddressSpace(probe, largest);
    if (!locks) GTEST_SKIP() << "the memory lock limit forbids locking " << (largest >> 20) << " MiB";
  }
  ExpectZeroWhereTheSystemKeepsThePages(PagesKept::kLocked);
}

bool AllOf(const u8* block, u64 n, u8 value) {
  for (u64 i = 0; i < n; ++i)
    if (block[i] != value) return false;
  return true;
}

// Storage taken zeroed out of written storage is cleared, and only it: the blocks on either
// side, handed out of the same written storage, keep what was written, also where all three lie
// inside one huge page, which is then not given back but written with zeros.
TEST(PageStore, ZeroedStorageIsClearedWithoutItsNeighbours) {
  const u64 page = vo::os::PageSize(), huge = vo::os::HugePageSize();
  const u64 hugePages = huge / page;
  const struct {
    const char* what;
    u64 before, zeroed, after;  // in pages, from the start of a huge page on
  } cases[] = {
      {"inside one huge page", 2, 3, 3},
      {"across the end of a huge page, none whole", hugePages - 2, 5, 3},
      {"a whole huge page and parts of two", hugePages - 2, hugePages + 5, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const u64 before = c.before * page, zeroed = c.zeroed * page, after = c.after * page;
    vo::ReleaseStoreKeptPages();
    void* whole = vo::TakeStorePages(before + zeroed + after, vo::PageUse::kWritten, huge);
    ASSERT_NE(whole, nullptr);
    std::memset(whole, 0x11, before + zeroed + after);
    vo::ReturnStorePages(whole, before + zeroed + after, vo::PageUse::kWritten);
    auto* first = static_cast<u8*>(vo::TakeStorePages(before, vo::PageUse::kWritten));
    auto* cleared = static_cast<u8*>(vo::TakeStorePages(zeroed, vo::PageUse::kZeroed));
    auto* last = static_cast<u8*>(vo::TakeStorePages(after, vo::PageUse::kWritten));
    // The written storage is served in order, from its start.
    ASSERT_EQ(first, whole);
    ASSERT_EQ(cleared, first + before);
    ASSERT_EQ(last, cleared + zeroed);
    EXPECT_TRUE(AllZero(cleared, zeroed));
    EXPECT_TRUE(AllOf(first, before, 0x11));
    EXPECT_TRUE(AllOf(last, after, 0x11));
    vo::ReturnStorePages(first, before, vo::PageUse::kWritten);
    vo::ReturnStorePages(cleared, zeroed, vo::PageUse::kZeroed);
    vo::ReturnStorePages(last, after, vo::PageUse::kWritten);
  }
  vo::ReleaseStoreKeptPages();
}

TEST(PageStore, RefusesWhatIsNoWholeNumberOfPages) {
  EXPECT_EQ(vo::TakeStorePages(0, vo::PageUse::kWritten), nullptr);
  EXPECT_EQ(vo::TakeStorePages(vo::os::PageSize() + 8, vo::PageUse::kSparse), nullptr);
  vo::ReturnStorePages(nullptr, vo::os::PageSize(), vo::PageUse::kWritten);  // nothing to give back
}

}  // namespace
