// The page services: a cleared block reads as zero at every byte, whatever it held and however
// it sits on the pages, and asking for the pages of a block never changes what it holds.
#include "runtime/os/pages.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <sys/resource.h>

#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

#include "runtime/memory.h"
#include "tests/runtime/pages_kept.h"

namespace {

bool AllZero(const u8* p, u64 n) {
  for (u64 i = 0; i < n; ++i)
    if (p[i] != 0) return false;
  return true;
}

// Sizes below, at and above the size from which pages are given back, at offsets that put
// the block's ends inside pages and on their boundaries; the bytes just outside the block
// keep their values. Where the system keeps the pages, the zeros are written.
TEST(ClearBlock, ZeroesEveryByteAndNothingOutside) {
  const u64 big = vo::os::kSmallestReleasedBlock;
  const u64 sizes[] = {1, 4095, 4096, big - 1, big, big + 1, 3 * big + 12345};
  const u64 offsets[] = {0, 1, 8, 4095, 4096, 4100};
  std::vector<u8> area(3 * big + 12345 + 2 * 8192 + 2);
  for (const bool refused : {false, true}) {
    std::optional<vo_test::GiveBackRefused> hook;
    if (refused) hook.emplace();
    for (u64 size : sizes)
      for (u64 offset : offsets) {
        std::memset(area.data(), 0xA5, area.size());
        u8* block = area.data() + 1 + offset;
        vo::os::ClearBlock(block, size);
        EXPECT_TRUE(AllZero(block, size)) << size << " at " << offset << (refused ? ", pages kept" : "");
        EXPECT_EQ(block[-1], 0xA5) << size << " at " << offset;
        EXPECT_EQ(block[size], 0xA5) << size << " at " << offset;
      }
  }
  vo::os::ClearBlock(nullptr, big);  // nothing to clear
}

// Pages given back read as zero; pages locked in memory are kept with what they hold, and
// GiveBackPages says so. Nothing is given back outside the whole units inside the block.
TEST(GiveBackPages, SaysWhetherTheSystemTookThePagesBack) {
  const u64 page = vo::os::PageSize(), bytes = 4 * page;
  void* area = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(area, MAP_FAILED);
  auto* block = static_cast<u8*>(area);
  std::memset(block, 0x5A, bytes);
  EXPECT_TRUE(vo::os::GiveBackPages(block + 1, 2 * page, page));  // the one whole page inside
  EXPECT_EQ(block[page - 1], 0x5A);
  EXPECT_TRUE(AllZero(block + page, page));
  EXPECT_EQ(block[2 * page], 0x5A);
  EXPECT_TRUE(vo::os::GiveBackPages(block, page - 1, page));  // no whole page: nothing to do
  EXPECT_TRUE(vo::os::GiveBackPages(nullptr, bytes, page));

  std::memset(block, 0x5A, bytes);
  if (vo_test::LockInMemory(block, bytes)) {
    EXPECT_FALSE(vo::os::GiveBackPages(block, bytes, page));
    EXPECT_EQ(block[page], 0x5A);
    vo_test::UnlockFromMemory(block, bytes);
  }
  {
    vo_test::GiveBackRefused refused;
    EXPECT_FALSE(vo::os::GiveBackPages(block, bytes, page));
  }
  EXPECT_EQ(block[3 * page], 0x5A);
  munmap(area, bytes);
}

TEST(TakePagesForWriting, KeepsTheContents) {
  const u64 n = 3 * 1024 * 1024 + 5;
  std::vector<u8> block(n);
  for (u64 i = 0; i < n; ++i) block[i] = static_cast<u8>(i * 7 + 3);
  vo::os::TakePagesForWriting(block.data() + 3, n - 3);
  vo::os::TakePagesForWriting(nullptr, n);
  for (u64 i = 0; i < n; ++i) ASSERT_EQ(block[i], static_cast<u8>(i * 7 + 3)) << i;
}

// Pages that showed a source are ordinary memory again after DropPageCopy: clearing them by
// giving them back then reads zeros, not the source's contents (which a copy of a file's pages
// would show again).
TEST(PageSource, DroppedCopiesClearToZero) {
  const u64 page = vo::os::PageSize();
  const u64 bytes = 64 * page;
  void* area = nullptr;
  ASSERT_EQ(posix_memalign(&area, page, bytes), 0);
  auto* block = static_cast<u8*>(area);
  std::vector<u8> ones(bytes, 1);
  vo::os::PageSource source;
  ASSERT_TRUE(source.Create(ones.data(), bytes - 5));  // the last page padded with zeros
  ASSERT_TRUE(source.MapCopy(block, bytes));
  EXPECT_EQ(block[0], 1);
  EXPECT_EQ(block[bytes - 6], 1);
  EXPECT_EQ(block[bytes - 5], 0);
  EXPECT_FALSE(source.MapCopy(block + 1, page));       // not on a page boundary
  EXPECT_FALSE(source.MapCopy(block, page + 8));       // not whole pages
  EXPECT_FALSE(source.MapCopy(block, bytes + page));   // beyond the source
  ASSERT_TRUE(vo::os::DropPageCopy(block, bytes));
  block[0] = 9;
  vo::os::ClearBlock(block, bytes);
  EXPECT_TRUE(AllZero(block, bytes));
  std::free(area);
}

// The page tables tell which pages hold memory, and which of a source's copy still show it: a
// page written becomes the block's own.
TEST(PageSource, PagesTellWhetherTheyHoldMemoryAndShowTheSourceStill) {
  const u64 page = vo::os::PageSize(), bytes = 8 * page;
  void* area = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(area, MAP_FAILED);
  auto* block = static_cast<u8*>(area);
  std::vector<u8> resident(8, 9);
  block[page] = 1;
  ASSERT_TRUE(vo::os::PagesInMemory(block, bytes, resident.data()));
  EXPECT_EQ(resident[1], 1);
  EXPECT_EQ(resident[6], 0);  // never touched
  EXPECT_FALSE(vo::os::PagesInMemory(block, page + 8, resident.data()));

  std::vector<u8> twos(bytes, 2);
  vo::os::PageSource source;
  ASSERT_TRUE(source.Create(twos.data(), bytes));
  EXPECT_EQ(source.Length(), bytes);
  EXPECT_EQ(static_cast<const u8*>(source.Contents())[bytes - 1], 2);
  ASSERT_TRUE(source.MapCopy(block, bytes));
  EXPECT_TRUE(vo::os::PagesShowSourceStill(block, bytes));
  EXPECT_EQ(block[page], 2);  // a read maps the source's page
  EXPECT_TRUE(vo::os::PagesShowSourceStill(block, bytes));
  block[5 * page] = 7;
  EXPECT_FALSE(vo::os::PagesShowSourceStill(block, bytes));
  EXPECT_TRUE(vo::os::PagesShowSourceStill(block, 5 * page));
  EXPECT_FALSE(vo::os::PagesShowSourceStill(block + 1, page));  // not on a page
  munmap(area, bytes);
}

// A large zeroed block handed out again after one of its size held other bytes is zero: the
// allocator then gives used memory, not memory fresh from the system.
TEST(AllocateZeroedBytes, LargeBlocksAreZeroAlsoWhenTheMemoryWasUsed) {
  for (u64 bytes : {u64{300} * 1024, u64{2} * 1024 * 1024 + 24}) {
    for (int round = 0; round < 3; ++round) {
      void* used = vo::AllocateBytes(bytes);
      std::memset(used, 0xFF, bytes);
      KillString(&used);
      auto* block = static_cast<u8*>(vo::AllocateZeroedBytes(bytes / 8, 8));
      EXPECT_TRUE(AllZero(block, bytes / 8 * 8)) << bytes << " round " << round;
      Kill(block);
    }
  }
}

// The pages of a large zeroed block that nobody writes take no memory: 256 MiB of them add
// far less than that to the process's resident memory.
TEST(AllocateZeroedBytes, UnwrittenPagesOfALargeBlockTakeNoMemory) {
  auto peak = [] {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<u64>(usage.ru_maxrss) * 1024;
  };
  const u64 bytes = u64{256} << 20;
  const u64 before = peak();
  auto* block = static_cast<u8*>(vo::AllocateZeroedBytes(bytes, 1));
  block[0] = 1;
  block[bytes - 1] = 1;
  block[bytes / 2] = 1;
  EXPECT_LT(peak(), before + bytes / 4);
  EXPECT_EQ(block[1], 0);
  EXPECT_EQ(block[bytes / 2 + 4096], 0);
  Kill(block);
}

}  // namespace
