/*
 * Tests the allocation, fill, strided-fill and copy routines of the integer families through a
 * typed suite, then pointer arrays and the shared internal allocators and copy kernel. Allocating
 * calls report through a status word: null with status 0 for a zero count, and VO_ERR_ALLOC for a
 * count whose byte size no block can hold. Fill and copy routines return their status directly and
 * check for a missing output, a missing input or an illegal argument. Kill frees a block and sets
 * the caller's pointer to null.
 */
#include "tests/integer/int_families.h"

#include <cstring>
#include <new>

using namespace vo;

namespace {

template <typename F>
class IntArrays : public ::testing::Test {};
TYPED_TEST_SUITE(IntArrays, IntFamilies, IntFamilyNames);

// This is the smallest refused count, worked for both widths: 2^62 four-byte elements and 2^61
// eight-byte elements are each 2^64 bytes, one past what a u64 byte count can hold.
template <typename T>
constexpr u64 FirstRefusedCount() {
  return sizeof(T) == 4 ? u64{1} << 62 : u64{1} << 61;
}

TYPED_TEST(IntArrays, AllocationStatusAndNull) {
  using F = TypeParam;
  using T = typename F::T;
  const T src[2] = {1, 2};
  struct Case {
    const char* what;
    // Each case is a captureless lambda converted to a function pointer. It receives the status
    // word and the two-element source.
    T* (*call)(u32*, const T*);
    bool gives;
    u32 status;
  } cases[] = {
      {"New n=0", [](u32* s, const T*) { return F::New(s, 0); }, false, 0},
      {"New0 n=0", [](u32* s, const T*) { return F::New0(s, 0); }, false, 0},
      {"New at limit", [](u32* s, const T*) { return F::New(s, FirstRefusedCount<T>()); }, false, VO_ERR_ALLOC},
      {"New0 at limit", [](u32* s, const T*) { return F::New0(s, FirstRefusedCount<T>()); }, false, VO_ERR_ALLOC},
      {"New all ones", [](u32* s, const T*) { return F::New(s, VO_ALL); }, false, VO_ERR_ALLOC},
      {"NewCopy n=0", [](u32* s, const T* p) { return F::NewCopy(s, p, 0); }, false, 0},
      {"NewCopy null src", [](u32* s, const T*) { return F::NewCopy(s, nullptr, 3); }, false, 0},
      {"NewCopy at limit", [](u32* s, const T* p) { return F::NewCopy(s, p, FirstRefusedCount<T>()); }, false,
       VO_ERR_ALLOC},
      {"New 3", [](u32* s, const T*) { return F::New(s, 3); }, true, 0},
      {"NewCopy 2", [](u32* s, const T* p) { return F::NewCopy(s, p, 2); }, true, 0},
  };
  for (const auto& c : cases) {
    // The 12345 marker would survive if a call skipped writing the status, and the test would then
    // fail.
    u32 status = 12345;  // the status word is always written
    T* block = c.call(&status, src);
    EXPECT_EQ(block != nullptr, c.gives) << c.what;
    EXPECT_EQ(status, c.status) << c.what;
    // Refused cases also reach Kill here, with a null block.
    Kill(block);
  }
}

TYPED_TEST(IntArrays, NewZeroedAndCopiedContents) {
  using F = TypeParam;
  using T = typename F::T;
  u32 status = 1;
  // Only New0 promises zeroed contents; New is checked below only for being writable.
  T* zeros = F::New0(&status, 5);
  ASSERT_NE(zeros, nullptr);
  EXPECT_EQ(std::vector<T>(zeros, zeros + 5), std::vector<T>(5, 0));
  Kill(zeros);
  // Kill takes the pointer itself, not a copy, and leaves it null.
  EXPECT_EQ(zeros, nullptr);

  const auto values = Elements<T>({-1, 0, 7, -9});
  T* copy = F::NewCopy(&status, values.data(), values.size());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(std::vector<T>(copy, copy + values.size()), values);
  Kill(copy);

  T* fresh = F::New(&status, 4);
  ASSERT_NE(fresh, nullptr);
  fresh[3] = 1;  // the whole block is writable (ASan checks the bound)
  Kill(fresh);
}

TYPED_TEST(IntArrays, FillAndZero) {
  using F = TypeParam;
  using T = typename F::T;
  struct Case {
    const char* what;
    u64 n;
    bool withArray;
    u32 status;
  } cases[] = {
      {"n=0 null array", 0, false, 0},
      {"n=0 leaves array", 0, true, 0},
      {"null array", 3, false, VO_ERR_MISSING_OUTPUT},
      {"whole array", 4, true, 0},
      {"first part", 2, true, 0},
  };
  // Each case runs twice, once through Zero and once through Fill with -3, which wraps to the top
  // of an unsigned family's range.
  for (const auto& c : cases) {
    for (bool zero : {false, true}) {
      Block<F> arr(Elements<T>({5, 5, 5, 5}));
      T* target = c.withArray ? arr.data : nullptr;
      const T value = zero ? T{0} : static_cast<T>(-3);
      // n = 0 succeeds even with a null array. A null array with n > 0 gives VO_ERR_MISSING_OUTPUT
      // and writes nothing.
      const u32 status = zero ? F::Zero(c.n, target) : F::Fill(c.n, target, value);
      EXPECT_EQ(status, c.status) << c.what;
      // Places below n hold the written value; the rest keep 5.
      for (u64 i = 0; i < arr.n; ++i) EXPECT_EQ(arr.data[i], i < c.n && c.withArray ? value : T{5}) << c.what;
    }
  }
}

TYPED_TEST(IntArrays, SkipFill) {
  using F = TypeParam;
  using T = typename F::T;
  struct Case {
    const char* what;
    u64 n, first, step;
    bool withArray;
    u32 status;
    std::vector<i64> expected;  // of a 6-element array of zeros, 9 marking a written place
  } cases[] = {
      {"every second from 1", 5, 1, 2, true, 0, {0, 9, 0, 9, 0, 0}},
      {"step 1 from 0", 3, 0, 1, true, 0, {9, 9, 9, 0, 0, 0}},
      {"step 3 whole", 6, 0, 3, true, 0, {9, 0, 0, 9, 0, 0}},
      {"first at last place", 6, 5, 4, true, 0, {0, 0, 0, 0, 0, 9}},
      {"first beyond n", 6, 6, 1, true, 0, {0, 0, 0, 0, 0, 0}},
      {"huge step writes first only", 6, 1, VO_ALL, true, 0, {0, 9, 0, 0, 0, 0}},
      {"step wraps past 2^64", 6, 2, VO_ALL - 1, true, 0, {0, 0, 9, 0, 0, 0}},
      {"null array", 6, 0, 1, false, VO_ERR_MISSING_INPUT, {0, 0, 0, 0, 0, 0}},
      {"n = 0", 0, 0, 1, true, VO_ERR_MISSING_INPUT, {0, 0, 0, 0, 0, 0}},
      {"step 0 refused", 6, 1, 0, true, VO_ERR_ILLEGAL_ARGUMENT, {0, 0, 0, 0, 0, 0}},
      {"step 0 beyond n refused", 6, 7, 0, true, VO_ERR_ILLEGAL_ARGUMENT, {0, 0, 0, 0, 0, 0}},
  };
  // SkipFill writes at first, first + step and so on while the index stays below n. For n 5, first
  // 1, step 2 it writes 1 and 3; 5 is not below 5. A step that carries past 2^64 ends the run.
  // With first 2 and step VO_ALL - 1, the next index 2^64 wraps to 0, yet place 0 stays unwritten.
  for (const auto& c : cases) {
    Block<F> arr(std::vector<T>(6, 0));
    // A null array and n = 0 both give VO_ERR_MISSING_INPUT, unlike Fill. Step 0 is refused even
    // when first is beyond n, so the step is checked before the range.
    EXPECT_EQ(F::SkipFill(c.n, c.withArray ? arr.data : nullptr, c.first, c.step, T{9}), c.status) << c.what;
    EXPECT_EQ(arr.Values(), Elements<T>(c.expected))
        << c.what;
  }
}

// The order is Copy(source, count, destination). The output is checked before the input. A count
// whose bytes overflow is VO_ERR_ILLEGAL_ARGUMENT, not an allocation error.
TYPED_TEST(IntArrays, CopyStatusOrderAndInPlace) {
  using F = TypeParam;
  using T = typename F::T;
  Block<F> src(Elements<T>({1, -2, 3}));
  Block<F> dst(Elements<T>({0, 0, 0}));
  struct Case {
    const char* what;
    u64 n;
    const T* from;
    T* to;
    u32 status;
  } cases[] = {
      {"n=0 with nothing", 0, nullptr, nullptr, 0},
      {"missing both: output checked first", 3, nullptr, nullptr, VO_ERR_MISSING_OUTPUT},
      {"missing output", 3, src.data, nullptr, VO_ERR_MISSING_OUTPUT},
      {"missing input", 3, nullptr, dst.data, VO_ERR_MISSING_INPUT},
      {"count no block can hold", FirstRefusedCount<T>(), src.data, dst.data, VO_ERR_ILLEGAL_ARGUMENT},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(F::Copy(c.from, c.n, c.to), c.status) << c.what;
    // Every refused call must leave the destination at its zeros.
    EXPECT_EQ(dst.Values(), Elements<T>({0, 0, 0})) << c.what;
  }
  EXPECT_EQ(F::Copy(src.data, 3, dst.data), 0u);
  EXPECT_EQ(dst.Values(), Elements<T>({1, -2, 3}));
  // Copying a block onto itself is accepted and leaves the values as they were.
  EXPECT_EQ(F::Copy(src.data, 3, src.data), 0u);  // in place
  EXPECT_EQ(src.Values(), Elements<T>({1, -2, 3}));
}

// Overlap in either direction keeps every source value, as memmove does. Shifting {1,2,3,4,5} up
// by one gives 1 1 2 3 4, where an element-by-element forward loop would give 1 1 1 1 1.
TYPED_TEST(IntArrays, CopyOntoOverlappingPartKeepsEverySourceElement) {
  using F = TypeParam;
  using T = typename F::T;
  Block<F> up(Elements<T>({1, 2, 3, 4, 5}));
  EXPECT_EQ(F::Copy(up.data, 4, up.data + 1), 0u);
  EXPECT_EQ(up.Values(), Elements<T>({1, 1, 2, 3, 4}));
  Block<F> down(Elements<T>({1, 2, 3, 4, 5}));
  EXPECT_EQ(F::Copy(down.data + 1, 4, down.data), 0u);
  EXPECT_EQ(down.Values(), Elements<T>({2, 3, 4, 5, 5}));
}

// The families share bit patterns: -1 stored as i32 reads back as all ones in u32, and all ones in
// u64 reads back as -1 in i64.
TEST(IntArraysShared, SignedAndUnsignedFamiliesMoveTheSameBits) {
  u32 status = 0;
  i32* s = IArrNew(&status, 2);
  ASSERT_EQ(IArrFill(2, s, -1), 0u);
  u32 bits[2];
  std::memcpy(bits, s, sizeof bits);
  EXPECT_EQ(bits[0], 0xFFFFFFFFu);
  Kill(s);
  u64* q = UQArrNew(&status, 1);
  ASSERT_EQ(UQArrFill(1, q, ~u64{0}), 0u);
  i64 back;
  std::memcpy(&back, q, sizeof back);
  EXPECT_EQ(back, -1);
  Kill(q);
}

// Pointer arrays follow the same status rules: count 0 gives null with status 0, and 2^61 entries
// give VO_ERR_ALLOC.
TEST(IntArraysShared, PointerArrays) {
  u32 status = 5;
  EXPECT_EQ(RPArrNew(&status, 0), nullptr);
  EXPECT_EQ(status, 0u);
  EXPECT_EQ(RPArrNew(&status, u64{1} << 61), nullptr);
  EXPECT_EQ(status, VO_ERR_ALLOC);
  void** zeros = RPArrNew0(&status, 3);
  ASSERT_NE(zeros, nullptr);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(zeros[i], nullptr);
  int target = 0;
  EXPECT_EQ(RPArrFill(3, zeros, &target), 0u);
  EXPECT_EQ(zeros[2], &target);
  EXPECT_EQ(RPArrNull(3, zeros), 0u);
  EXPECT_EQ(zeros[1], nullptr);
  EXPECT_EQ(RPArrFill(3, nullptr, &target), VO_ERR_MISSING_OUTPUT);
  EXPECT_EQ(RPArrNull(0, nullptr), 0u);
  // RPArrKill receives the address of the pointer and sets it to null.
  RPArrKill(reinterpret_cast<void**>(&zeros));
  EXPECT_EQ(zeros, nullptr);
}

// These are the internal allocators behind the families. They take the fill pattern through a
// pointer to a 32- or 64-bit word and return unsigned element pointers.
TEST(IntArraysInternal, AllocWithFillAndCopyWithRoom) {
  u32 status = 1;
  const u32 fill32 = 0xDEADBEEF;
  u32* a = IArrAlloc(&status, 4, &fill32);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(status, 0u);
  EXPECT_EQ(std::vector<u32>(a, a + 4), std::vector<u32>(4, 0xDEADBEEF));
  Kill(a);
  const u64 fill64 = 7;
  u64* b = IQArrAlloc(&status, 2, &fill64);
  EXPECT_EQ(std::vector<u64>(b, b + 2), std::vector<u64>(2, 7));
  Kill(b);
  u32* z = IArrNewZeroed(&status, 3);
  EXPECT_EQ(std::vector<u32>(z, z + 3), std::vector<u32>(3, 0));
  Kill(z);
  u64* zq = IQArrNewZeroed(&status, 2);
  EXPECT_EQ(std::vector<u64>(zq, zq + 2), std::vector<u64>(2, 0));
  Kill(zq);

  const u64 src[3] = {10, 20, 30};
  // The block holds n + room elements, with the first n copied: 3 + 2 gives five places, so index
  // 4 is writable.
  u64* room = IQArrNewCopyWithRoom(&status, src, 3, 2);
  ASSERT_NE(room, nullptr);
  EXPECT_EQ(std::vector<u64>(room, room + 3), std::vector<u64>(src, src + 3));
  room[4] = 0;  // the room is part of the block
  Kill(room);
  // With nothing to copy, the room alone still gives a block.
  u64* onlyRoom = IQArrNewCopyWithRoom(&status, src, 0, 2);
  EXPECT_NE(onlyRoom, nullptr);
  Kill(onlyRoom);
  const u32 src32[2] = {1, 2};
  u32* r32 = IArrNewCopyWithRoom(&status, src32, 2, 1);
  EXPECT_EQ(r32[1], 2u);
  Kill(r32);

  struct Case {
    const char* what;
    const u64* from;
    u64 n, room;
    u32 status;
  } refused[] = {
      {"null source", nullptr, 3, 2, 0},
      {"nothing asked", src, 0, 0, 0},
      {"n + room wraps", src, 3, VO_ALL - 1, VO_ERR_ALLOC},
      {"n + room at limit", src, 3, (u64{1} << 61) - 3, VO_ERR_ALLOC},
  };
  // A null source gives null with status 0 even when room is asked for. 3 + (VO_ALL - 1) wraps to
  // 1 but must still be VO_ERR_ALLOC, and 3 + (2^61 - 3) is exactly the 2^61 limit.
  for (const auto& c : refused) {
    status = 99;
    EXPECT_EQ(IQArrNewCopyWithRoom(&status, c.from, c.n, c.room), nullptr) << c.what;
    EXPECT_EQ(status, c.status) << c.what;
  }
}

// The kernel checks in the same order as Copy: count 0 succeeds with null pointers, and a missing
// output is reported before a missing input.
TEST(IntArraysInternal, CopyKernelStatusOrder) {
  u64 src[2] = {1, 2}, dst[2] = {0, 0};
  EXPECT_EQ(IQArrCopyKernel(nullptr, 0, nullptr), 0u);
  EXPECT_EQ(IQArrCopyKernel(nullptr, 2, nullptr), VO_ERR_MISSING_OUTPUT);
  EXPECT_EQ(IQArrCopyKernel(nullptr, 2, dst), VO_ERR_MISSING_INPUT);
  EXPECT_EQ(IQArrCopyKernel(src, 2, dst), 0u);
  EXPECT_EQ(dst[1], 2u);
}

#if !defined(__SANITIZE_ADDRESS__)
// Counts one below the limit pass the size check and reach the allocator; the test expects
// std::bad_alloc for a request that large. The test is left out of AddressSanitizer builds.
TEST(IntArraysInternal, CountBelowTheLimitIsAttempted) {
  u32 status = 0;
  EXPECT_THROW(IQArrNew(&status, (u64{1} << 61) - 1), std::bad_alloc);
  EXPECT_THROW(IArrNew(&status, (u64{1} << 62) - 1), std::bad_alloc);
}
#endif

}  // namespace
