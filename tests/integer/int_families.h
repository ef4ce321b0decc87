// The four integer families as GoogleTest types: each bundles the element type with the
// exported routines under that family's names, so one typed table runs over all of them.
#pragma once

#include "integer/int_array_search.h"
#include "integer/int_array_sort.h"
#include "integer/int_arrays.h"
#include "integer/int_matrices.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#define VO_FAMILY_ROUTINES(Arr, Mat)                                   \
  static constexpr auto New = Arr##New;                                \
  static constexpr auto New0 = Arr##New0;                              \
  static constexpr auto NewCopy = Arr##NewCopy;                        \
  static constexpr auto Fill = Arr##Fill;                              \
  static constexpr auto Zero = Arr##Zero;                              \
  static constexpr auto SkipFill = Arr##SkipFill;                      \
  static constexpr auto Copy = Arr##Copy;                              \
  static constexpr auto IsValuePresent = Arr##IsValuePresent;          \
  static constexpr auto Min = Arr##Min;                                \
  static constexpr auto Max = Arr##Max;                                \
  static constexpr auto MinMax = Arr##MinMax;                          \
  static constexpr auto AboveCount = Arr##AboveCount;                  \
  static constexpr auto BelowCount = Arr##BelowCount;                  \
  static constexpr auto BandCount = Arr##BandCount;                    \
  static constexpr auto LongestBlock = Arr##LongestBlock;              \
  static constexpr auto HeapSort = Arr##HeapSort;                      \
  static constexpr auto IsIncreasing = Arr##IsIncreasing;              \
  static constexpr auto IsDecreasing = Arr##IsDecreasing;              \
  static constexpr auto IsMonotonous = Arr##IsMonotonous;              \
  static constexpr auto MatNew = Mat##New;                             \
  static constexpr auto MatNew0 = Mat##New0;                           \
  static constexpr auto MatNewCopy = Mat##NewCopy;                     \
  static constexpr auto MatCopy = Mat##Copy;                           \
  static constexpr auto MatFill = Mat##Fill;                           \
  static constexpr auto MatZero = Mat##Zero;                           \
  static constexpr auto MatTranspose = Mat##Transpose;

struct IArrFamily {
  using T = i32;
  VO_FAMILY_ROUTINES(IArr, IMat)
};
struct UArrFamily {
  using T = u32;
  VO_FAMILY_ROUTINES(UArr, UMat)
};
struct IQArrFamily {
  using T = i64;
  VO_FAMILY_ROUTINES(IQArr, IQMat)
};
struct UQArrFamily {
  using T = u64;
  VO_FAMILY_ROUTINES(UQArr, UQMat)
};

#undef VO_FAMILY_ROUTINES

using IntFamilies = ::testing::Types<IArrFamily, UArrFamily, IQArrFamily, UQArrFamily>;

struct IntFamilyNames {
  template <typename F>
  static std::string GetName(int) {
    if (std::is_same_v<F, IArrFamily>) return "IArr";
    if (std::is_same_v<F, UArrFamily>) return "UArr";
    if (std::is_same_v<F, IQArrFamily>) return "IQArr";
    return "UQArr";
  }
};

// Element values written as small signed numbers in the tables: a negative entry becomes the
// family's own bits for it (so -1 is 0xFFFFFFFF in UArr, the largest unsigned value).
template <typename T>
std::vector<T> Elements(const std::vector<i64>& values) {
  std::vector<T> out;
  for (i64 v : values) out.push_back(static_cast<T>(v));
  return out;
}

// A heap block of the family holding the given elements, released at scope end.
template <typename F>
struct Block {
  using T = typename F::T;
  T* data = nullptr;
  u64 n = 0;
  explicit Block(const std::vector<T>& values) : n(values.size()) {
    u32 status = 1;
    data = F::NewCopy(&status, values.data(), n);
    EXPECT_EQ(status, 0u);
  }
  ~Block() { Kill(data); }
  Block(const Block&) = delete;
  Block& operator=(const Block&) = delete;
  std::vector<T> Values() const { return std::vector<T>(data, data + n); }
};
