// Shared blocks: a block lives as long as its last holder, a zeroed block reads as zero however
// its memory was used before, and pages shown from a source are the source's contents, copied
// only where a block writes them and gone with the block.
#include "runtime/shared_blocks.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "runtime/os/pages.h"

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
// showed a source's pages before.
TEST(SharedBlocks, ZeroedBlocksAreZeroWhateverTheMemoryHeldBefore) {
  const u64 page = vo::os::PageSize();
  for (u64 bytes : {u64{100}, u64{300} * 1024, u64{2} * 1024 * 1024 + 24}) {
    for (int round = 0; round < 3; ++round) {
      auto* used = static_cast<u8*>(vo::NewSharedBlock(bytes, false));
      ASSERT_NE(used, nullptr);
      std::memset(used, 0xFF, bytes);
      if (bytes >= vo::kSharedBlockOnPages) {
        EXPECT_EQ(reinterpret_cast<uintptr_t>(used) % page, 0u);
        vo::os::PageSource source;
        std::vector<u8> ones(page, 1);
        ASSERT_TRUE(source.Create(ones.data(), ones.size()));
        EXPECT_TRUE(vo::ShowSourcePages(used, page, source, page));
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

// Blocks made together have a holder count each and live on while any of them is held; the
// last one let go gives back the storage of all, and the pages they showed of a source first:
// the next group of their size, taken from that storage, is zero throughout.
TEST(SharedBlocks, BlocksMadeTogetherAreGivenBackTogether) {
  vo::ReleaseRetainedBlocks();
  const u64 page = vo::os::PageSize();
  const u64 bytes = 3 * 16 * page, count = 5;
  std::vector<u8> ones(bytes, 1);
  vo::os::PageSource source;
  ASSERT_TRUE(source.Create(ones.data(), bytes));
  for (int round = 0; round < 2; ++round) {
    std::vector<void*> blocks(count);
    ASSERT_TRUE(vo::NewSharedBlocks(count, bytes, true, blocks.data()));
    for (u64 i = 0; i < count; ++i) {
      auto* b = static_cast<u8*>(blocks[i]);
      EXPECT_EQ(reinterpret_cast<uintptr_t>(b) % page, 0u);
      EXPECT_TRUE(AllZero(b, bytes)) << "round " << round << " block " << i;
      EXPECT_EQ(vo::SharedBlockHolders(b), 1u);
      EXPECT_TRUE(vo::ShowSourcePages(b, page, source, 2 * page));
      b[bytes - 1] = static_cast<u8>(i + 7);
    }
    const void* plot = vo::HoldSharedBlock(blocks[2]);
    const u64 kept = vo::RetainedBlockBytes();
    for (void* b : blocks) vo::ReleaseSharedBlock(b);
    EXPECT_EQ(vo::RetainedBlockBytes(), kept) << "one block is still held";
    EXPECT_EQ(static_cast<const u8*>(plot)[page], 1);
    EXPECT_EQ(static_cast<const u8*>(plot)[bytes - 1], 9);
    vo::ReleaseSharedBlock(plot);
    EXPECT_GT(vo::RetainedBlockBytes(), kept + count * bytes - 1);
  }
  vo::ReleaseRetainedBlocks();
  void* small[3];
  ASSERT_TRUE(vo::NewSharedBlocks(3, 40, true, small));  // small blocks are made one by one
  for (void* b : small) {
    EXPECT_TRUE(AllZero(static_cast<u8*>(b), 40));
    vo::ReleaseSharedBlock(b);
  }
}

// Several blocks show one source: each reads its contents, also after the source is closed, and
// a write changes only the block written.
TEST(SharedBlocks, SourcePagesAreCopiedOnlyWhereWritten) {
  const u64 page = vo::os::PageSize();
  const u64 n = 16 * page / sizeof(f64);  // three rows of it make a large block
  std::vector<f64> axis(n);
  for (u64 i = 0; i < n; ++i) axis[i] = static_cast<f64>(i);
  std::vector<f64*> rows;
  {
    vo::os::PageSource source;
    ASSERT_TRUE(source.Create(axis.data(), n * sizeof(f64)));
    for (int k = 0; k < 3; ++k) {
      auto* block = static_cast<f64*>(vo::NewSharedBlock(3 * n * sizeof(f64), true));
      ASSERT_NE(block, nullptr);
      block[n] = 7.0;  // beyond the shown pages
      ASSERT_TRUE(vo::ShowSourcePages(block, 0, source, n * sizeof(f64)));
      rows.push_back(block);
    }
    EXPECT_FALSE(vo::ShowSourcePages(rows[0], 0, source, n * sizeof(f64)));  // one copy per block
    EXPECT_FALSE(vo::ShowSourcePages(rows[0], 8, source, page));             // not on a page
  }
  rows[1][5] = -1.0;
  for (u64 k = 0; k < rows.size(); ++k) {
    for (u64 i = 0; i < n; ++i) ASSERT_EQ(rows[k][i], (k == 1 && i == 5) ? -1.0 : axis[i]) << k << " " << i;
    EXPECT_EQ(rows[k][n], 7.0);
    EXPECT_EQ(rows[k][2 * n], 0.0);
  }
  for (f64* block : rows) vo::ReleaseSharedBlock(block);
  // A small block has no pages of its own to show.
  void* small = vo::NewSharedBlock(64, true);
  vo::os::PageSource source;
  ASSERT_TRUE(source.Create(axis.data(), page));
  EXPECT_FALSE(vo::ShowSourcePages(small, 0, source, page));
  vo::ReleaseSharedBlock(small);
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
