// Shared blocks: a block lives as long as its last holder, a zeroed block reads as zero however
// its memory was used before, and values put shared lie on pages of one copy, copied only where
// a block writes them and gone with the block.
#include "runtime/shared_blocks.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "runtime/os/pages.h"
#include "tests/runtime/pages_kept.h"

namespace {

bool AllZero(const u8* p, u64 n) {
  for (u64 i = 0; i < n; ++i)
    if (p[i] != 0) return false;
  return true;
}

// Under AddressSanitizer a read after the last holder freed the block ends the test.
TEST(SharedBlocks, LiveAsLongAsTheirLastHolder) {
  for (u64 bytes : {u64{24}, vo::kSharedBlockOnPages, u64{3} * 1024 * 1024 + 8}) {
    auto* block = static_cast<u8*>(vo::NewSharedBlock(bytes, false));
    ASSERT_NE(block, nullptr) << bytes;
    EXPECT_EQ(vo::SharedBlockHolders(block), 1u);
    std::memset(block, 0x5A, bytes);
    const void* plot = vo::HoldSharedBlock(block);
    const void* snapshot = vo::HoldSharedBlock(block);
    EXPECT_EQ(plot, block);
    EXPECT_EQ(vo::SharedBlockHolders(block), 3u);
    vo::ReleaseSharedBlock(block);  // the node goes first
    vo::ReleaseSharedBlock(snapshot);
    EXPECT_EQ(vo::SharedBlockHolders(plot), 1u);
    EXPECT_EQ(static_cast<const u8*>(plot)[bytes - 1], 0x5A) << bytes;
    vo::ReleaseSharedBlock(plot);
  }
  EXPECT_EQ(vo::HoldSharedBlock(nullptr), nullptr);
  EXPECT_EQ(vo::SharedBlockHolders(nullptr), 0u);
  vo::ReleaseSharedBlock(nullptr);
}

// Large blocks start on a page; a zeroed one is zero also when its memory held other bytes or
// showed shared values before.
TEST(SharedBlocks, ZeroedBlocksAreZeroWhateverTheMemoryHeldBefore) {
  const u64 page = vo::os::PageSize();
  const std::vector<u8> ones(page, 1);
  for (u64 bytes : {u64{100}, u64{300} * 1024, u64{2} * 1024 * 1024 + 24}) {
    for (int round = 0; round < 3; ++round) {
      auto* used = static_cast<u8*>(vo::NewSharedBlock(bytes, false));
      ASSERT_NE(used, nullptr);
      std::memset(used, 0xFF, bytes);
      if (bytes >= vo::kSharedBlockOnPages) {
        EXPECT_EQ(reinterpret_cast<uintptr_t>(used) % page, 0u);
        vo::PutSharedValues(used, page, ones.data(), page);
        EXPECT_EQ(used[page], 1);
      }
      vo::ReleaseSharedBlock(used);
      auto* block = static_cast<u8*>(vo::NewSharedBlock(bytes, true));
      ASSERT_NE(block, nullptr);
      EXPECT_TRUE(AllZero(block, bytes)) << bytes << " round " << round;
      vo::ReleaseSharedBlock(block);
    }
  }
}

// The storage of a large block let go of is kept and handed out again for the next large block
// about to be written, of any size, as it is, until the kept storage is given back; a zeroed
// block is zero, and small blocks are freed at once.
TEST(SharedBlocks, LargeBlocksAreKeptForTheNextLargeBlocks) {
  vo::ReleaseRetainedBlocks();
  EXPECT_EQ(vo::RetainedBlockBytes(), 0u);
  const u64 bytes = 3 * vo::kSharedBlockOnPages + 100;
  auto* first = static_cast<u8*>(vo::NewSharedBlock(bytes, false));
  ASSERT_NE(first, nullptr);
  std::memset(first, 0x3C, bytes);
  vo::ReleaseSharedBlock(first);
  EXPECT_GE(vo::RetainedBlockBytes(), bytes);
  auto* smaller = static_cast<u8*>(vo::NewSharedBlock(bytes / 2, false));  // another size, the same storage
  EXPECT_EQ(smaller, first);
  EXPECT_EQ(smaller[bytes / 2 - 1], 0x3C);
  auto* zeroed = static_cast<u8*>(vo::NewSharedBlock(bytes, true));
  ASSERT_NE(zeroed, nullptr);
  EXPECT_TRUE(AllZero(zeroed, bytes));
  EXPECT_EQ(vo::SharedBlockHolders(smaller), 1u);
  vo::ReleaseSharedBlock(zeroed);
  vo::ReleaseSharedBlock(smaller);
  vo::ReleaseSharedBlock(vo::NewSharedBlock(64, false));
  EXPECT_GE(vo::RetainedBlockBytes(), bytes / 2);
  vo::ReleaseRetainedBlocks();
  EXPECT_EQ(vo::RetainedBlockBytes(), 0u);
}

// Blocks made together have a holder count each and go back each as its last holder lets go,
// the values they showed shared with it: the next blocks made in that storage are zero
// throughout.
TEST(SharedBlocks, BlocksMadeTogetherLiveEachAsLongAsItsHolders) {
  vo::ReleaseRetainedBlocks();
  const u64 page = vo::os::PageSize();
  const u64 bytes = 3 * 16 * page, count = 5;
  const std::vector<u8> ones(2 * page, 1);
  for (int round = 0; round < 2; ++round) {
    std::vector<void*> blocks(count);
    ASSERT_TRUE(vo::NewSharedBlocks(count, bytes, true, blocks.data()));
    for (u64 i = 0; i < count; ++i) {
      auto* b = static_cast<u8*>(blocks[i]);
      EXPECT_EQ(reinterpret_cast<uintptr_t>(b) % page, 0u);
      EXPECT_TRUE(AllZero(b, bytes)) << "round " << round << " block " << i;
      EXPECT_EQ(vo::SharedBlockHolders(b), 1u);
      vo::PutSharedValues(b, page, ones.data(), ones.size());
      b[bytes - 1] = static_cast<u8>(i + 7);
    }
    const void* plot = vo::HoldSharedBlock(blocks[2]);
    for (void* b : blocks) vo::ReleaseSharedBlock(b);
    EXPECT_EQ(static_cast<const u8*>(plot)[page], 1);
    EXPECT_EQ(static_cast<const u8*>(plot)[bytes - 1], 9);
    vo::ReleaseSharedBlock(plot);
  }
  vo::ReleaseRetainedBlocks();
  void* small[3];
  ASSERT_TRUE(vo::NewSharedBlocks(3, 40, true, small));  // small blocks are made one by one
  for (void* b : small) {
    EXPECT_TRUE(AllZero(static_cast<u8*>(b), 40));
    vo::ReleaseSharedBlock(b);
  }
}

// Blocks made together and zeroed in the storage of a block written and let go of are zero,
// though the system keeps the pages it is asked to take back (as it does pages locked in memory).
TEST(SharedBlocks, ZeroedBlocksAreZeroWhereTheSystemKeepsThePages) {
  const u64 huge = vo::os::HugePageSize();
  for (const u64 count : {u64{2}, u64{8}}) {
    const u64 bytes = huge / 2 * count;
    SCOPED_TRACE(std::to_string(bytes >> 20) + " MiB");
    vo::ReleaseRetainedBlocks();
    auto* written = static_cast<u8*>(vo::NewSharedBlock(bytes, false));
    ASSERT_NE(written, nullptr);
    std::memset(written, 0x5A, bytes);
    vo::ReleaseSharedBlock(written);
    vo_test::GiveBackRefused refused;
    std::vector<void*> blocks(count);
    ASSERT_TRUE(vo::NewSharedBlocks(count, huge / 2, true, blocks.data()));
    EXPECT_EQ(blocks[0], written);  // the same storage
    for (u64 i = 0; i < count; ++i) {
      EXPECT_TRUE(AllZero(static_cast<const u8*>(blocks[i]), huge / 2)) << "block " << i;
      vo::ReleaseSharedBlock(blocks[i]);
    }
  }
  vo::ReleaseRetainedBlocks();
}

// Blocks whose first 256 KiB (their head) are meant to show shared values, followed by a huge
// page of their own, and values for the head and three more.
struct HeadBlocks {
  static constexpr u64 kHead = 256 * 1024, n = kHead / sizeof(f64) + 3;
  const u64 bytes = kHead + vo::os::HugePageSize();
  std::vector<f64> values;
  std::vector<f64*> blocks;
  HeadBlocks(u64 count, bool zeroed) : values(n) {
    for (u64 i = 0; i < n; ++i) values[i] = static_cast<f64>(i) + 0.25;
    for (u64 k = 0; k < count; ++k) blocks.push_back(static_cast<f64*>(vo::NewSharedBlock(bytes, zeroed, kHead)));
  }
  ~HeadBlocks() {
    for (f64* block : blocks) vo::ReleaseSharedBlock(block);
  }
  bool Shared(const f64* block, u64 offset = 0) const {
    return vo::SharedBytesToRead(block, offset, sizeof(f64)) != block + offset / sizeof(f64);
  }
};

// Blocks that put the same values show one copy of the whole pages of their heads, which each
// reads as its own; a write changes only the block written, and the values beyond are written.
TEST(SharedBlocks, PutValuesAreSharedAndCopiedOnlyWhereWritten) {
  for (bool zeroed : {true, false}) {
    SCOPED_TRACE(zeroed);
    HeadBlocks set(3, zeroed);
    for (f64* block : set.blocks) {
      ASSERT_NE(block, nullptr);
      block[set.n + 10] = 7.0;
      vo::PutSharedValues(block, 0, set.values.data(), set.n * sizeof(f64));
    }
    const void* copy = vo::SharedBytesToRead(set.blocks[0], 8, 16);
    for (f64* block : set.blocks) EXPECT_EQ(vo::SharedBytesToRead(block, 8, 16), copy);
    EXPECT_TRUE(set.Shared(set.blocks[0], 8));
    EXPECT_FALSE(set.Shared(set.blocks[0], HeadBlocks::kHead));  // beyond the head: written
    set.blocks[1][5] = -1.0;
    EXPECT_FALSE(set.Shared(set.blocks[1]));  // its page is its own now
    for (u64 k = 0; k < set.blocks.size(); ++k) {
      for (u64 i = 0; i < set.n; ++i)
        ASSERT_EQ(set.blocks[k][i], (k == 1 && i == 5) ? -1.0 : set.values[i]) << k << " " << i;
      EXPECT_EQ(set.blocks[k][set.n + 10], 7.0);
    }
    // Other values put over them take their place in that block alone.
    std::vector<f64> other(set.n, 3.5);
    vo::PutSharedValues(set.blocks[2], 0, other.data(), set.n * sizeof(f64));
    EXPECT_EQ(set.blocks[2][0], 3.5);
    EXPECT_EQ(set.blocks[0][0], 0.25);
    EXPECT_TRUE(set.Shared(set.blocks[2]));
  }
  // A small block has no pages of its own: the values are written.
  std::vector<f64> values(64, 2.0);
  auto* small = static_cast<f64*>(vo::NewSharedBlock(64 * sizeof(f64), true));
  vo::PutSharedValues(small, 0, values.data(), 64 * sizeof(f64));
  EXPECT_EQ(small[63], 2.0);
  EXPECT_EQ(vo::SharedBytesToRead(small, 0, 8), small);
  vo::ReleaseSharedBlock(small);
}

// A copy of a block shows what the block shows shared, unread, as long as the block did not
// write it; otherwise it gets the block's values.
TEST(SharedBlocks, CopiesShowWhatTheBlockShowsUnwritten) {
  HeadBlocks set(4, false);
  for (u64 k : {0, 1}) {
    for (u64 i = set.n; i < set.bytes / sizeof(f64); ++i) set.blocks[k][i] = static_cast<f64>(i);
    vo::PutSharedValues(set.blocks[k], 0, set.values.data(), set.n * sizeof(f64));
  }
  set.blocks[1][2] = -2.0;
  for (u64 k : {0, 1}) {
    f64* copy = set.blocks[k + 2];
    vo::CopySharedBytes(copy, 0, set.blocks[k], 0, set.bytes);
    EXPECT_EQ(std::memcmp(copy, set.blocks[k], set.bytes), 0) << k;
    EXPECT_EQ(set.Shared(copy), k == 0) << k;
  }
}

// On huge pages a block made with a head has the rest of its bytes from a huge page on, so the
// head shows shared values without splitting one, while the rest keeps its own huge pages.
TEST(SharedBlocks, AHeadLiesApartFromTheRestOnHugePages) {
  const u64 huge = vo::os::HugePageSize(), head = huge / 2;
  std::vector<u8> values(head, 9);
  for (u64 rest : {huge, 2 * huge}) {
    auto* block = static_cast<u8*>(vo::NewSharedBlock(head + rest, false, head));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(vo::SharedBlockHead(block), head);
    vo::PutSharedValues(block, 0, values.data(), head);
    EXPECT_NE(vo::SharedBytesToRead(block, 0, head), block);
    vo::ReleaseSharedBlock(block);
    if (!vo::os::HugePagesOnRequest()) continue;
    block = static_cast<u8*>(vo::NewSharedBlock(head + rest, false, head));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(block + head) % huge, 0u);
    vo::PutSharedValues(block, head, values.data(), head);  // the rest keeps its huge pages
    EXPECT_EQ(vo::SharedBytesToRead(block, head, head), block + head);
    EXPECT_EQ(block[head + 1], 9);
    vo::ReleaseSharedBlock(block);
  }
}

}  // namespace

// A note is found for the same values, count and start only, in the epoch it was taken in, and
// goes with its block: a block made again in the storage of one let go of (the large one is
// kept for reuse) starts without notes, and under AddressSanitizer a note left behind would be
// reported as a leak.
TEST(SharedBlocks, NotesHoldForTheirValuesUntilTheDataChange) {
  for (u64 bytes : {u64{64} * sizeof(f64), vo::kSharedBlockOnPages}) {
    SCOPED_TRACE(bytes);
    auto* block = static_cast<f64*>(vo::NewSharedBlock(bytes, true));
    ASSERT_NE(block, nullptr);
    const vo::SpanNote kept{block + 1, 31, 0x4000000000000000u, -2.0, 5.0, 17};
    vo::KeepSpanNote(block, kept);
    const vo::SpanNote asks[] = {
        {block + 1, 31, 0x4000000000000000u, 0, 0, 0},  // the same: found
        {block + 2, 31, 0x4000000000000000u, 0, 0, 0},  // other values
        {block + 1, 30, 0x4000000000000000u, 0, 0, 0},  // another count
        {block + 1, 31, 0x3FF0000000000000u, 0, 0, 0},  // another start
    };
    for (u64 i = 0; i < std::size(asks); ++i) {
      vo::SpanNote note = asks[i];
      EXPECT_EQ(vo::FindSpanNote(block, &note), i == 0) << i;
      if (i == 0) {
        EXPECT_TRUE(note.minimum == -2.0 && note.maximum == 5.0 && note.notFalling == 17u);
      }
    }
    vo::SpanNote note = asks[0];
    EXPECT_FALSE(vo::FindSpanNote(nullptr, &note));
    vo::ForgetSpanNotes();
    EXPECT_FALSE(vo::FindSpanNote(block, &note));
    vo::KeepSpanNote(block, kept);  // a note of the new epoch
    EXPECT_TRUE(vo::FindSpanNote(block, &note));
    vo::ReleaseSharedBlock(block);

    auto* again = static_cast<f64*>(vo::NewSharedBlock(bytes, true));
    ASSERT_NE(again, nullptr);
    note = {again + 1, 31, 0x4000000000000000u, 0, 0, 0};
    EXPECT_FALSE(vo::FindSpanNote(again, &note));
    vo::ReleaseSharedBlock(again);
  }
  vo::ReleaseRetainedBlocks();
}
