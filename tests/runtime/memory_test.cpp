/*
 * Checks the runtime's allocation and raw-memory helpers. These cover the New*Array family with
 * its status out-parameter, the Kill family of releasers, and byte copy, clear, test and reversal.
 * They also cover a heap sort over 64-bit slots, a bit-count helper and the memory ceiling in the
 * vo namespace. Allocators report unrepresentable sizes through status as VO_ERR_ALLOC, while an
 * allocator failure surfaces as std::bad_alloc.
 */
#include "runtime/memory.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <vector>

namespace {

TEST(Allocators, ZeroCountGivesNullWithSuccess) {
  u32 status = 99;
  const u8 fill = 7;
  // A count of 0 returns null yet sets status to 0, so a null result alone does not mean failure.
  EXPECT_EQ(NewByteArray(&status, 0, &fill), nullptr);
  EXPECT_EQ(status, 0u);
  status = 99;
  EXPECT_EQ(NewRealArray(&status, 0, nullptr), nullptr);
  EXPECT_EQ(status, 0u);
}

// Each entry asks for a byte size that cannot be represented. 2^63 two-byte characters or 2^61
// eight-byte reals come to 2^64 bytes. n + extra either wraps, or reaches 2^61 elements, since 2 +
// (2^61 - 2) = 2^61.
TEST(Allocators, RefusedCountsGiveAllocationStatus) {
  struct Case {
    const char* what;
    void* (*call)(u32*);
  } cases[] = {
      {"bytes 2^64-1", [](u32* s) -> void* { return NewByteArray(s, ~u64{0}, nullptr); }},
      {"wide 2^63", [](u32* s) -> void* { return NewWideCharArray(s, u64{1} << 63, nullptr); }},
      {"reals 2^61", [](u32* s) -> void* { return NewRealArray(s, u64{1} << 61, nullptr); }},
      {"copy n + extra wraps", [](u32* s) -> void* {
         static const f64 src[2] = {1, 2};
         return NewRealArrayCopy(s, src, 2, ~u64{0});
       }},
      {"copy n + extra 2^61", [](u32* s) -> void* {
         static const f64 src[2] = {1, 2};
         return NewRealArrayCopy(s, src, 2, (u64{1} << 61) - 2);
       }},
  };
  for (const auto& c : cases) {
    u32 status = 0;
    EXPECT_EQ(c.call(&status), nullptr) << c.what;
    // Unrepresentable sizes give null with VO_ERR_ALLOC instead of throwing.
    EXPECT_EQ(status, VO_ERR_ALLOC) << c.what;
  }
}

TEST(Allocators, FillSetsEveryElement) {
  u32 status = 1;
  const f64 fill = 2.5;
  // Every one of the five elements receives the value that fill points to.
  f64* a = NewRealArray(&status, 5, &fill);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(status, 0u);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(a[i], 2.5);
  // KillString takes the owner's address, frees the block and nulls the owner.
  KillString(reinterpret_cast<void**>(&a));
  EXPECT_EQ(a, nullptr);
  const wch w = u'x';
  wch* s = NewWideCharArray(&status, 3, &w);
  EXPECT_EQ(s[2], u'x');
  // Kill takes the pointer itself rather than its address.
  Kill(s);
}

TEST(Allocators, RealArrayCopyKeepsSourceAndLeavesRoom) {
  const f64 src[3] = {1, 2, 3};
  u32 status = 1;
  // Copies 3 reals and leaves room for 2 more, 5 slots in all, so a[4] is the last one.
  f64* a = NewRealArrayCopy(&status, src, 3, 2);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(status, 0u);
  EXPECT_EQ(std::memcmp(a, src, sizeof src), 0);
  a[4] = 5;  // the extra room is writable (ASan checks the bound)
  Kill(a);
  // With n 0, only the extra room is allocated.
  f64* b = NewRealArrayCopy(&status, src, 0, 3);
  EXPECT_NE(b, nullptr);
  b[2] = 0;
  Kill(b);
  // A null source gives null with status 0, just like a zero count.
  EXPECT_EQ(NewRealArrayCopy(&status, nullptr, 3, 0), nullptr);
  EXPECT_EQ(status, 0u);
}

#if !defined(__SANITIZE_ADDRESS__)
TEST(Allocators, ExhaustedMemoryRaisesTheAllocationException) {
  u32 status = 0;
  // This size does not wrap, so it is passed on, and the allocator's failure raises
  // std::bad_alloc.
  EXPECT_THROW(NewWideCharArray(&status, (u64{1} << 63) - 1, nullptr), std::bad_alloc);
}
#endif

using KillFn = void (*)(void**);
TEST(Release, EverySixteenNamesReleaseAndClear) {
  // All sixteen releasers behave alike: they free the block, null the owner, and accept a null
  // owner or an already null block.
  const KillFn names[] = {KillString, KillStringA, CArrKill,  CFArrKill, CMatKill, IArrKill,
                          IMatKill,   IQArrKill,   IQMatKill, RArrKill,  RMatKill, RPArrKill,
                          UArrKill,   UMatKill,    UQArrKill, UQMatKill};
  for (KillFn kill : names) {
    u32 status;
    void* block = NewByteArray(&status, 16, nullptr);
    ASSERT_NE(block, nullptr);
    kill(&block);
    EXPECT_EQ(block, nullptr);
    kill(&block);    // a second release through the same owner is harmless
    kill(nullptr);   // and so is a null owner
  }
  // KillStringA is the same function as KillString, not a separate wrapper.
  EXPECT_EQ(reinterpret_cast<void*>(&KillStringA), reinterpret_cast<void*>(&KillString));
}

TEST(DeleteAndNull, RunsTheMostDerivedDestructor) {
  static int destroyed = 0;
  struct Base {
    virtual ~Base() = default;
  };
  struct Derived : Base {
    ~Derived() override { ++destroyed; }
  };
  Base* slot = new Derived;
  // DeleteAndNull deletes through the base pointer, so the virtual destructor reaches Derived,
  // then nulls the slot. A second call on the null slot deletes nothing.
  DeleteAndNull(&slot);
  EXPECT_EQ(destroyed, 1);
  EXPECT_EQ(slot, nullptr);
  DeleteAndNull(&slot);
  EXPECT_EQ(destroyed, 1);
}

TEST(MemCopy, OverlapInBothDirectionsMatchesMemmove) {
  // Sizes fall below, at and past multiples of 8, and the offsets give forward, backward and
  // disjoint copies, each compared with memmove.
  for (u64 n : {0u, 1u, 7u, 8u, 11u, 17u, 40u}) {
    for (u64 from : {0u, 3u, 8u}) {
      for (u64 to : {0u, 3u, 8u, 13u}) {
        std::vector<u8> mine(64), ref(64);
        for (int i = 0; i < 64; ++i) mine[i] = ref[i] = static_cast<u8>(i * 7 + 1);
        void* r = MemCopy(mine.data() + to, mine.data() + from, n);
        std::memmove(ref.data() + to, ref.data() + from, n);
        EXPECT_EQ(r, mine.data() + to);
        EXPECT_EQ(mine, ref) << "n=" << n << " from=" << from << " to=" << to;
      }
    }
  }
  u8 a[4] = {1, 2, 3, 4};
  // A null source copies nothing and still returns the destination.
  EXPECT_EQ(MemCopy(a, nullptr, 4), a);
  EXPECT_EQ(a[0], 1);
}

TEST(MemZero, ClearsWordsAndTail) {
  std::vector<u8> b(21, 0xEE);
  // An odd start and a length of 19 cover an unaligned head, whole words and a tail. The guard
  // bytes at both ends stay untouched.
  EXPECT_EQ(MemZero(b.data() + 1, 19), b.data() + 1);
  EXPECT_EQ(b[0], 0xEE);
  EXPECT_EQ(b[20], 0xEE);
  for (int i = 1; i < 20; ++i) EXPECT_EQ(b[i], 0);
  EXPECT_EQ(MemZero(nullptr, 5), nullptr);
}

TEST(MemTest, OrdinaryMemoryPassesAndKeepsItsBytes) {
  std::vector<u8> b(37);
  for (size_t i = 0; i < b.size(); ++i) b[i] = static_cast<u8>(i * 13);
  auto kept = b;
  u8* firstBad = b.data();
  // MemTest returns 0 for good memory, nulls firstBad, and leaves the original bytes in place.
  EXPECT_EQ(MemTest(b.data(), b.size(), &firstBad), 0u);
  EXPECT_EQ(firstBad, nullptr);
  EXPECT_EQ(b, kept);
  EXPECT_EQ(MemTest(nullptr, 5, nullptr), 0u);
}

TEST(InvertBytesOrder, ReversesInPlace) {
  u8 b[5] = {1, 2, 3, 4, 5};
  InvertBytesOrder(b, 5);
  EXPECT_EQ(b[0], 5);
  EXPECT_EQ(b[2], 3);
  EXPECT_EQ(b[4], 1);
  InvertBytesOrder(b, 1);
  EXPECT_EQ(b[0], 5);
  f64 x = 1.0, y;
  // Reversing eight bytes twice restores the double exactly.
  InvertBytesOrder(reinterpret_cast<u8*>(&x), 8);
  InvertBytesOrder(reinterpret_cast<u8*>(&x), 8);
  y = x;
  EXPECT_EQ(y, 1.0);
}

TEST(HeapSortByPointers, SortsAscendingDescendingAndWithComparator) {
  std::vector<u64> v = {5, 1, 9, ~u64{0}, 0, 7, 7, 3};
  auto asc = v;
  // With no comparator the slots are compared as unsigned 64-bit numbers, so ~0 sorts last.
  // Direction 1 sorts ascending and -1 descending.
  HeapSortByPointers(asc.size(), asc.data(), nullptr, 1);
  EXPECT_EQ(asc, (std::vector<u64>{0, 1, 3, 5, 7, 7, 9, ~u64{0}}));
  auto desc = v;
  HeapSortByPointers(desc.size(), desc.data(), nullptr, -1);
  EXPECT_EQ(desc, (std::vector<u64>{~u64{0}, 9, 7, 7, 5, 3, 1, 0}));
  // Slots holding addresses, ordered by what they point to.
  f64 values[4] = {3.0, -1.0, 2.0, 0.5};
  std::vector<u64> slots;
  for (auto& x : values) slots.push_back(reinterpret_cast<u64>(&x));
  // The comparator receives slot values, here addresses, and returns a negative, zero or positive
  // result.
  HeapSortByPointers(slots.size(), slots.data(), [](u64 a, u64 b) -> i32 {
    f64 x = *reinterpret_cast<f64*>(a), y = *reinterpret_cast<f64*>(b);
    return x < y ? -1 : (x > y ? 1 : 0);
  }, 1);
  EXPECT_EQ(*reinterpret_cast<f64*>(slots[0]), -1.0);
  EXPECT_EQ(*reinterpret_cast<f64*>(slots[3]), 3.0);
  u64 one = 42;
  // A single slot, or a null array, leaves everything as it was.
  HeapSortByPointers(1, &one, nullptr, 1);
  EXPECT_EQ(one, 42u);
  HeapSortByPointers(3, nullptr, nullptr, 1);
}

TEST(HalvingCount, CountsBitsNeeded) {
  // count is the number of bits needed to write the value, at least 1 even for 0. The return value
  // is the input halved count-1 times: 256 needs 9 bits and 256 halved 8 times is 1, while 0 stays
  // 0.
  struct Case { u64 value; u32 count; u64 last; } cases[] = {
      {0, 1, 0}, {1, 1, 1}, {2, 2, 1}, {3, 2, 1}, {4, 3, 1}, {255, 8, 1}, {256, 9, 1},
      {u64{1} << 63, 64, 1}, {~u64{0}, 64, 1}};
  for (const auto& c : cases) {
    u32 count = 0;
    EXPECT_EQ(HalvingCount(&c.value, &count), c.last) << c.value;
    EXPECT_EQ(count, c.count) << c.value;
  }
}

TEST(OsHeap, AllocateAndFreeThroughTheService) {
  void* block = nullptr;
  // A nonzero size allocates into block, and size 0 frees block and nulls it. MemGlobalAllocOrFree
  // follows the same convention.
  EXPECT_EQ(MemDefaultAllocOrFree(64, &block), 0u);
  ASSERT_NE(block, nullptr);
  std::memset(block, 1, 64);
  EXPECT_EQ(MemDefaultAllocOrFree(0, &block), 0u);
  EXPECT_EQ(block, nullptr);
  EXPECT_EQ(MemGlobalAllocOrFree(16, &block), 0u);
  EXPECT_EQ(MemGlobalAllocOrFree(0, &block), 0u);
  // CrcFromMem only reports VO_ERR_NOT_IMPLEMENTED.
  EXPECT_EQ(CrcFromMem(nullptr, 0, nullptr), VO_ERR_NOT_IMPLEMENTED);
}

// The memory ceiling against which sizes from files and scripts are checked: the machine's
// physical memory, sizing arithmetic that saturates instead of wrapping, and the test hook.
TEST(MemoryCeiling, IsThePhysicalMemoryAndSizesSaturate) {
  // The expected ceiling is physical pages times page size, as sysconf reports them.
  const u64 physical = static_cast<u64>(::sysconf(_SC_PHYS_PAGES)) * static_cast<u64>(::sysconf(_SC_PAGESIZE));
  EXPECT_EQ(vo::MemoryCeiling(), physical);
  EXPECT_TRUE(vo::FitsInMemory(physical));
  EXPECT_FALSE(vo::FitsInMemory(physical + 1));
  EXPECT_FALSE(vo::FitsInMemory(~u64{0}));

  const struct {
    u64 count, size, bytes;
  } products[] = {{0, 8, 0}, {3, 8, 24}, {u64{1} << 61, 8, ~u64{0}}, {~u64{0}, 2, ~u64{0}}, {u64{1} << 32, u64{1} << 31, u64{1} << 63}};
  for (const auto& c : products) EXPECT_EQ(vo::BytesOf(c.count, c.size), c.bytes) << c.count << " x " << c.size;
  EXPECT_EQ(vo::AddBytes(5, 7), 12u);
  EXPECT_EQ(vo::AddBytes(~u64{0} - 1, 2), ~u64{0});
  // Saturation carries through nested products, so an overflowed size never passes FitsInMemory.
  EXPECT_FALSE(vo::FitsInMemory(vo::BytesOf(vo::BytesOf(u64{1} << 40, 3), 8)));

  // A nonzero test ceiling replaces the physical value, and 0 restores it, so later cases see the
  // real limit.
  vo::SetMemoryCeilingForTesting(1000);
  EXPECT_EQ(vo::MemoryCeiling(), 1000u);
  EXPECT_TRUE(vo::FitsInMemory(1000));
  EXPECT_FALSE(vo::FitsInMemory(1001));
  vo::SetMemoryCeilingForTesting(0);
  EXPECT_EQ(vo::MemoryCeiling(), physical);
}

}  // namespace
