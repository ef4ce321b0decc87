// The block reader of the raw data file: every point as the element reader reads it, for both
// element types in both byte orders, and the first point that is not a finite number found.
#include "app/core/bruker_raw_data.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace {

// The file bytes of the values (real, imaginary, ...) as the raw data file holds them.
std::vector<u8> FileBytes(const std::vector<f64>& values, i64 dtypa, bool bigEndian) {
  const u64 size = bruker::ElementSize(dtypa);
  std::vector<u8> bytes(values.size() * size);
  for (u64 k = 0; k < values.size(); ++k) {
    if (dtypa == bruker::kDtypaDouble) bruker::WriteDouble(bytes.data() + k * size, values[k], bigEndian);
    else bruker::WriteInt32(bytes.data() + k * size, static_cast<i32>(values[k]), bigEndian);
  }
  return bytes;
}

TEST(BrukerBlockValues, EveryPointAsTheElementReaderReadsIt) {
  const f64 integers[] = {0, 1, -1, 2147483647, -2147483647, -2147483648.0, 65536, -300, 7};
  const f64 doubles[] = {0.0, -0.0, 1.5, -2.25e300, 4.9e-324, 1e-310, -7.0, 3.0e8, 123.456};
  for (const i64 dtypa : {bruker::kDtypaInt32, bruker::kDtypaDouble})
    for (const bool bigEndian : {false, true})
      for (u64 bs : {1u, 4u, 37u}) {
        std::vector<f64> values(2 * bs);
        for (u64 k = 0; k < values.size(); ++k) values[k] = dtypa == bruker::kDtypaDouble ? doubles[k % 9] : integers[k % 9];
        const std::vector<u8> bytes = FileBytes(values, dtypa, bigEndian);
        std::vector<f64> re(bs + 1, -9.0), im(bs + 1, -9.0);
        u64 bad = 77;
        ASSERT_TRUE(bruker::ReadBlockValues(bytes.data(), bs, dtypa, bigEndian, re.data(), im.data(), &bad));
        EXPECT_EQ(bad, 77u);
        const u64 size = bruker::ElementSize(dtypa);
        for (u64 j = 0; j < bs; ++j) {
          const f64 wantRe = bruker::ReadElement(bytes.data() + 2 * j * size, dtypa, bigEndian);
          const f64 wantIm = bruker::ReadElement(bytes.data() + (2 * j + 1) * size, dtypa, bigEndian);
          ASSERT_EQ(std::memcmp(&re[j], &wantRe, sizeof(f64)), 0) << dtypa << bigEndian << " point " << j;
          ASSERT_EQ(std::memcmp(&im[j], &wantIm, sizeof(f64)), 0) << dtypa << bigEndian << " point " << j;
        }
        EXPECT_EQ(re[bs], -9.0);
        EXPECT_EQ(im[bs], -9.0);
      }
}

TEST(BrukerBlockValues, TheFirstPointThatIsNoFiniteNumber) {
  const f64 inf = std::numeric_limits<f64>::infinity();
  struct Case {
    u64 at;     // the element that is no finite number
    f64 value;
    u64 point;  // the point it belongs to
  };
  const Case cases[] = {{0, std::nan(""), 0}, {5, inf, 2}, {8, -inf, 4}, {9, std::nan(""), 4}};
  for (const bool bigEndian : {false, true})
    for (const Case& c : cases) {
      std::vector<f64> values(12, 1.0);
      values[c.at] = c.value;
      values[11] = inf;  // a later one does not count
      const std::vector<u8> bytes = FileBytes(values, bruker::kDtypaDouble, bigEndian);
      std::vector<f64> re(6), im(6);
      u64 bad = 0;
      EXPECT_FALSE(bruker::ReadBlockValues(bytes.data(), 6, bruker::kDtypaDouble, bigEndian, re.data(), im.data(), &bad));
      EXPECT_EQ(bad, c.point) << c.at;
    }
}

}  // namespace
