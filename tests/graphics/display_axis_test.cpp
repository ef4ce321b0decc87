// The display axis and the ppm axis of a spectrum: from the spectral width, the base
// frequency, the carrier offset and the point count to the shift shown at the first and the
// last point.
#include <gtest/gtest.h>

#include <cmath>

#include "graphics/display_axis.h"

namespace {

using vo::DisplayAxis;
using vo::PpmAxisKind;

const f64 kNaN = std::nan("");

// The shown values are checked against the frequencies they stand for: point i lies at
// F1 + SW/2 - i SW/n Hz above SF, so the first point shows (F1 + SW/2)/SF ppm, the carrier
// (point n/2) F1/SF ppm, the last (F1 + SW/2 - (n-1) SW/n)/SF. The unreferenced axis runs
// from SW/SYF1 at the first point to 0 at the last. Without a width, without any reference
// frequency or with a single point there is no ppm axis: the point axis without a unit.
TEST(PpmAxis, FirstAndLastShift) {
  struct Case {
    const char* what;
    u64 points;
    f64 sw, sf, f1, syf1;
    PpmAxisKind kind;
    f64 first, last;  // for the two ppm kinds
  };
  const Case cases[] = {
      {"carrier 2 ppm above the reference", 8192, 5000, 500, 1000, 500.002, PpmAxisKind::kReferenced, 7.0,
       -2.998779296875},
      {"carrier at the reference", 4, 400, 100, 0, 100, PpmAxisKind::kReferenced, 2.0, -1.0},
      {"carrier below the reference", 1024, 10000, 400, -2000, 399.995, PpmAxisKind::kReferenced, 7.5,
       -17.4755859375},
      {"no SYF1 needed with SF and F1", 16, 1600, 400, 400, kNaN, PpmAxisKind::kReferenced, 3.0, -0.75},
      {"without F1", 8192, 5000, 500, kNaN, 500, PpmAxisKind::kUnreferenced, 10.0, 0.0},
      {"without SF", 8192, 5000, kNaN, 1000, 500, PpmAxisKind::kUnreferenced, 10.0, 0.0},
      {"SF of 0", 2, 1000, 0, 1000, 250, PpmAxisKind::kUnreferenced, 4.0, 0.0},
      {"no SW", 1024, kNaN, 500, 1000, 500, PpmAxisKind::kNoWidth, 0, 0},
      {"SW of 0", 1024, 0, 500, 1000, 500, PpmAxisKind::kNoWidth, 0, 0},
      {"no F1 and no SYF1", 1024, 5000, 500, kNaN, kNaN, PpmAxisKind::kNoWidth, 0, 0},
      {"no SF and SYF1 of 0", 1024, 5000, kNaN, 1000, 0, PpmAxisKind::kNoWidth, 0, 0},
      {"one point", 1, 5000, 500, 1000, 500, PpmAxisKind::kTooFewPoints, 0, 0},
      {"no point", 0, 5000, 500, 1000, 500, PpmAxisKind::kTooFewPoints, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DisplayAxis axis{-3.0, 7.0, "s"};
    EXPECT_EQ(vo::MakePpmAxis({c.sw, c.sf, c.f1, c.syf1}, c.points, &axis), c.kind);
    if (c.kind == PpmAxisKind::kNoWidth || c.kind == PpmAxisKind::kTooFewPoints) {
      EXPECT_EQ(axis.scale, 1.0);
      EXPECT_EQ(axis.offset, 0.0);
      EXPECT_EQ(axis.unit, nullptr);
      continue;
    }
    EXPECT_TRUE(axis.IsPpm());
    EXPECT_NEAR(axis.Shown(0.0), c.first, 1e-12 * std::fabs(c.first) + 1e-12);
    EXPECT_NEAR(axis.Shown(static_cast<f64>(c.points - 1)), c.last, 1e-12 * std::fabs(c.last) + 1e-12);
    if (c.kind == PpmAxisKind::kReferenced) {
      EXPECT_NEAR(axis.Shown(static_cast<f64>(c.points / 2)), c.f1 / c.sf, 1e-12) << "the carrier shows F1/SF";
    }
  }
}

TEST(DisplayAxis, UnitAndHertz) {
  struct Case {
    const char* unit;
    bool hasUnit, ppm;
  };
  const Case cases[] = {
      {nullptr, false, false}, {"", false, false}, {"ppm", true, true},  {"PPM", true, false},
      {"ppm ", true, false},   {"s", true, false}, {"Hz", true, false}, {"cm^2/s", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.unit ? c.unit : "(null)");
    const DisplayAxis axis{0.5, 1.0, c.unit};
    EXPECT_EQ(axis.HasUnit(), c.hasUnit);
    EXPECT_EQ(axis.IsPpm(), c.ppm);
    EXPECT_EQ(axis.ShowsHertz(400.0), c.ppm);
    EXPECT_FALSE(axis.ShowsHertz(kNaN));
    EXPECT_FALSE(axis.ShowsHertz(INFINITY)) << "an infinite frequency is none";
    EXPECT_EQ(axis.Shown(5.0), 2.0);
  }
}

}  // namespace
