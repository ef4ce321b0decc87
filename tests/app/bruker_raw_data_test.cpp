// The block reader of the raw data file: every point as it was written, for both element
// types in both byte orders, and the first point that is not a finite number found.
#include "app/core/bruker_raw_data.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace {

// The file bytes of the values (real, imaginary, ...) as the raw data file holds them, made
// here from the machine's own bytes of each value rather than by the module's writers.
template <typename T>
void PutElement(u8* p, T value, bool bigEndian) {
  std::memcpy(p, &value, sizeof value);
  if (bigEndian != (std::endian::native == std::endian::big)) std::reverse(p, p + sizeof value);
}

std::vector<u8> FileBytes(const std::vector<f64>& values, i64 dtypa, bool bigEndian) {
  const u64 size = bruker::ElementSize(dtypa);
  std::vector<u8> bytes(values.size() * size);
  for (u64 k = 0; k < values.size(); ++k) {
    if (dtypa == bruker::kDtypaDouble) PutElement(bytes.data() + k * size, values[k], bigEndian);
    else PutElement(bytes.data() + k * size, static_cast<i32>(values[k]), bigEndian);
  }
  return bytes;
}

// The values written of each element type: its extremes, -0 and subnormals among them.
std::vector<f64> ValuesOf(i64 dtypa) {
  if (dtypa == bruker::kDtypaDouble) return {0.0, -0.0, 1.5, -2.25e300, 4.9e-324, 1e-310, -7.0, 3.0e8, 123.456};
  return {0, 1, -1, 2147483647, -2147483647, -2147483648.0, 65536, -300, 7};
}

bool SameBits(f64 a, f64 b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// One element: the element reader gives the value written, bit for bit, and the element
// writers make the same bytes.
TEST(BrukerElements, ReadAndWrittenAsTheFileHoldsThem) {
  for (const i64 dtypa : {bruker::kDtypaInt32, bruker::kDtypaDouble})
    for (const bool bigEndian : {false, true})
      for (const f64 value : ValuesOf(dtypa)) {
        const std::vector<u8> bytes = FileBytes({value}, dtypa, bigEndian);
        EXPECT_TRUE(SameBits(bruker::ReadElement(bytes.data(), dtypa, bigEndian), value)) << value;
        std::vector<u8> written(bytes.size());
        if (dtypa == bruker::kDtypaDouble) bruker::WriteDouble(written.data(), value, bigEndian);
        else bruker::WriteInt32(written.data(), static_cast<i32>(value), bigEndian);
        EXPECT_EQ(written, bytes) << dtypa << bigEndian << " " << value;
      }
}

// Every point of a block comes back as the value written, bit for bit.
TEST(BrukerBlockValues, EveryPointAsWritten) {
  for (const i64 dtypa : {bruker::kDtypaInt32, bruker::kDtypaDouble})
    for (const bool bigEndian : {false, true})
      for (u64 bs : {1u, 4u, 37u}) {
        const std::vector<f64> written = ValuesOf(dtypa);
        std::vector<f64> values(2 * bs);
        for (u64 k = 0; k < values.size(); ++k) values[k] = written[k % written.size()];
        const std::vector<u8> bytes = FileBytes(values, dtypa, bigEndian);
        std::vector<f64> re(bs + 1, -9.0), im(bs + 1, -9.0);
        u64 bad = 77;
        ASSERT_TRUE(bruker::ReadBlockValues(bytes.data(), bs, dtypa, bigEndian, re.data(), im.data(), &bad));
        EXPECT_EQ(bad, 77u);
        for (u64 j = 0; j < bs; ++j) {
          ASSERT_TRUE(SameBits(re[j], values[2 * j]))
              << dtypa << bigEndian << " point " << j << ": " << re[j] << " for " << values[2 * j];
          ASSERT_TRUE(SameBits(im[j], values[2 * j + 1]))
              << dtypa << bigEndian << " point " << j << ": " << im[j] << " for " << values[2 * j + 1];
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
