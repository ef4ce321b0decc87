/*
 * Checks the real, complex, rational and matrix formatters that append to a growable Text of char
 * or wch, and the exported Format* forms that copy the same text into a caller's buffer of
 * kFormatBufferUnits units. Spec builds a FormatSpecT with only width, precision, rows and columns
 * set, and each table case runs through the 8-bit and the wide twin, comparing the wide output
 * after Narrow. The tables pin down where the twins differ: default digit counts, whether a zero
 * exponent is written, and the wide scientific form falling back to fixed for small values.
 */
#include "runtime/formatters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace {

using namespace vo;

// Keeps only the low byte of each unit, which is enough because every expected text here is ASCII.
std::string Narrow(const Text<wch>& s) {
  std::string out;
  for (wch c : s) out += static_cast<char>(c);
  return out;
}

// Every field other than these four keeps the FormatSpecT default, so the cases test just width,
// precision and matrix shape.
template <typename C>
FormatSpecT<C> Spec(u32 width, u32 precision, u32 rows = 1, u32 columns = 1) {
  FormatSpecT<C> s;
  s.width = width;
  s.precision = precision;
  s.rows = rows;
  s.columns = columns;
  return s;
}

// N marks a width or precision that was not given.
constexpr u32 N = kFieldNone;
const f64 kNaN = std::numeric_limits<f64>::quiet_NaN();
const f64 kInf = std::numeric_limits<f64>::infinity();

// A null fixed text means the test builds it itself, since the 1e300 case is too long for a
// literal.
struct RealCase {
  f64 x;
  u32 width, precision;
  const char* fixed;       // the fixed form, both twins
  const char* scientificA;  // the 8-bit scientific form
  const char* scientific;   // the wide scientific form (values below 10 in the fixed form)
};

const RealCase kReal[] = {
    {1.5, N, N, "1.500000", "1.50000", "1.500000"},
    {-2.25, N, N, "-2.250000", "-2.25000", "-2.250000"},
    {0.5, N, N, "0.500000", "5.00000e-1", "0.500000"},
    {0.0, N, N, "0.000000", "0.00000", "0.000000"},
    {-0.0, N, N, "0.000000", "0.00000", "0.000000"},
    {0.0625, N, 4, "0.0625", "6.250e-2", "0.0625"},
    {12.5, 10, 2, "     12.50", "    1.2e+1", "    1.2e+1"},
    {7, N, 0, "7", "7", "7"},
    {0.5, N, 0, "0", "5e-1", "0"},
    {0.96875, N, 2, "0.96", "9.6e-1", "0.96"},
    {199.5, N, 0, "199", "1e+2", "1e+2"},
    {100, N, N, "100.000000", "1.00000e+2", "1.00000e+2"},
    {1, N, N, "1.000000", "1.00000", "1.000000"},
    {-100, N, N, "-100.000000", "-1.00000e+2", "-100.000000"},
    {100, N, 1, "100.0", "1e+2", "1e+2"},
    {2.5, N, 3, "2.500", "2.50", "2.500"},
    {5, N, N, "5.000000", "5.00000", "5.000000"},
    // Exact digits: 123 and 0.3 are not turned into 122.99... and 0.29999...
    {123, N, 0, "123", "1e+2", "1e+2"},
    {123, N, 3, "123.000", "1.23e+2", "1.23e+2"},
    {0.3, N, N, "0.300000", "3.00000e-1", "0.300000"},
    {1e-7, N, 3, "0.000", "1.00e-7", "0.000"},
    {1.25e-5, N, 7, "0.0000125", "1.250000e-5", "0.0000125"},
    {1e300, N, 2, nullptr, "1.0e+300", "1.0e+300"},  // fixed: 1 and 300 zeros, ".00"
    {-123456789.0, 1, 2, "-123456789.00", "-1.2e+8", "-123456789.00"},
    // Special values have texts of their own, right-aligned like any other.
    {kNaN, N, N, "NaN", "NaN", "NaN"},
    {kInf, 6, N, "  +INF", "  +INF", "  +INF"},
    {-kInf, N, 3, "-INF", "-INF", "-INF"},
};

// Only AppendFixed's return is checked: it must equal the number of units appended, in both twins.
TEST(Formatters, RealFormsTable) {
  for (const auto& c : kReal) {
    // For 1e300 the fixed text is 1 followed by 300 zeros and ".00", 304 characters.
    const std::string fixed = c.fixed ? c.fixed : "1" + std::string(300, '0') + ".00";
    Text<char> a;
    Text<wch> w;
    EXPECT_EQ(AppendFixed(&c.x, a, Spec<char>(c.width, c.precision)), fixed.size());
    EXPECT_EQ(AppendFixed(&c.x, w, Spec<wch>(c.width, c.precision)), fixed.size());
    EXPECT_EQ(a, fixed) << c.x;
    EXPECT_EQ(Narrow(w), fixed) << c.x;
    a.clear();
    w.clear();
    AppendScientific(&c.x, a, Spec<char>(c.width, c.precision));
    AppendScientific(&c.x, w, Spec<wch>(c.width, c.precision));
    EXPECT_EQ(a, c.scientificA) << c.x;
    EXPECT_EQ(Narrow(w), c.scientific) << c.x;
  }
}

// Without a precision the 8-bit twin writes ten decimals per part and the wide twin six. The
// imaginary part always carries a written sign, even -0 after cutting -0.125 to precision 0,
// except NaN, which is written bare. Width pads the whole text: "0.00 +0.00*i" is 12 units, so
// width 14 adds two spaces.
TEST(Formatters, ComplexForm) {
  struct Case {
    COMPLEX z;
    u32 width, precision;
    const char* wide;
    const char* bytes;
  } cases[] = {
      {{1.5, -2.25}, N, N, "1.500000 -2.250000*i", "1.5000000000 -2.2500000000*i"},
      {{0.5, 0.5}, N, N, "0.500000 +0.500000*i", "0.5000000000 +0.5000000000*i"},
      {{-3, 0}, N, 1, "-3.0 +0.0*i", "-3.0 +0.0*i"},
      {{0, 0}, 14, 2, "  0.00 +0.00*i", "  0.00 +0.00*i"},
      {{0.25, -0.125}, N, 0, "0 -0*i", "0 -0*i"},
      {{kNaN, 1}, N, 1, "NaN +1.0*i", "NaN +1.0*i"},
      {{1, -kInf}, N, 1, "1.0 -INF*i", "1.0 -INF*i"},
      {{kInf, kNaN}, N, 1, "+INF NaN*i", "+INF NaN*i"},
  };
  for (const auto& c : cases) {
    Text<char> a;
    Text<wch> w;
    AppendComplex(&c.z, a, Spec<char>(c.width, c.precision));
    AppendComplex(&c.z, w, Spec<wch>(c.width, c.precision));
    EXPECT_EQ(a, c.bytes);
    EXPECT_EQ(Narrow(w), c.wide);
  }
}

// The sign of the value goes before a space, so a positive value starts with a bare space. A
// negative denominator's sign moves to the front, two negatives cancel, and a zero numerator shows
// no sign. A zero denominator is written as it stands, and the returned length equals the appended
// text's size.
TEST(Formatters, RationalForm) {
  struct Case {
    Qrat q;
    const char* want;
  } cases[] = {
      {Qrat(3, 4), " 3 / 4"},
      {Qrat(-3, 4), "- 3 / 4"},
      {Qrat(3, -4), "- 3 / 4"},
      {Qrat(-3, -4), " 3 / 4"},
      {Qrat(12, 5), " 12 / 5"},
      {Qrat(0, 1), " 0 / 1"},
      {Qrat(0, -5), " 0 / 5"},
      {Qrat(1, 0), " 1 / 0"},
      {Qrat(-1, 0), "- 1 / 0"},
      // The most negative numerator has no positive twin; its digits are written as they are.
      {Qrat(std::numeric_limits<i64>::min(), 1), "- 9223372036854775808 / 1"},
      {Qrat(1, std::numeric_limits<i64>::min()), "- 1 / 9223372036854775808"},
  };
  for (const auto& c : cases) {
    Text<char> a;
    Text<wch> w;
    EXPECT_EQ(AppendRational(&c.q, a), std::string(c.want).size());
    AppendRational(&c.q, w);
    EXPECT_EQ(a, c.want);
    EXPECT_EQ(Narrow(w), c.want);
  }
}

// Elements are read column-major, each row starts with a newline and elements within a row are
// tab-separated. For the 2x3 case, row one is 1, 300 and 0.5, and row two is 20, 4000 and 6. In
// the wide scientific form, values below 10 come out fixed with two decimals.
TEST(Formatters, MatrixPrintOuts) {
  const f64 m[] = {1, 2, 3, 4};
  Text<char> a;
  AppendMatrixFixed(m, a, Spec<char>(N, 1, 2, 2));
  EXPECT_EQ(a, "\n1.0\t3.0\n2.0\t4.0");

  const f64 six[] = {1, 20, 300, 4000, 0.5, 6};
  a.clear();
  AppendMatrixScientific(six, a, Spec<char>(N, 2, 2, 3));
  EXPECT_EQ(a, "\n1.0\t3.0e+2\t5.0e-1\n2.0e+1\t4.0e+3\t6.0");
  Text<wch> w;
  AppendMatrixScientific(six, w, Spec<wch>(N, 2, 2, 3));
  EXPECT_EQ(Narrow(w), "\n1.00\t3.0e+2\t0.50\n2.0e+1\t4.0e+3\t6.00");

  const COMPLEX z[] = {{1, 2}, {-1, -2}};
  w.clear();
  AppendMatrixComplex(z, w, Spec<wch>(N, 1, 1, 2));
  EXPECT_EQ(Narrow(w), "\n1.0 +2.0*i\t-1.0 -2.0*i");

  a.clear();
  // A zero-row shape or a null data pointer appends nothing and returns 0.
  EXPECT_EQ(AppendMatrixFixed(m, a, Spec<char>(N, 0, 0, 4)), 0u);
  EXPECT_EQ(AppendMatrixFixed(nullptr, a, Spec<char>(N, 0, 2, 2)), 0u);
  EXPECT_EQ(a, "");
}

// A matrix with no elements, or whose text could pass kMatrixTextLimit, is printed as
// nothing: rows without columns would otherwise be billions of newlines.
TEST(Formatters, MatricesWithoutElementsOrBeyondTheLimit) {
  const f64 m[] = {1, 2, 3, 4};
  const COMPLEX z[] = {{1, 2}, {-1, -2}};
  // Zero-element shapes never fit, and neither do shapes too large for the limit. Width counts as
  // well: 2000 rows at width 65535 do not fit, while 1000 rows at width 65535 and precision 0 do.
  struct Case { u32 width, precision, rows, columns; bool fits; } cases[] = {
      {N, 0, 3, 0, false},          {N, 0, 0, 4, false},         {N, N, 4000000000u, 0, false},
      {N, N, 65535, 65535, false},  {65535, N, 2000, 1, false},  {N, N, 2, 2, true},
      {N, 6, 400, 5, true},         {N, 1, 300, 300, true},      {65535, 0, 1000, 1, true}};
  for (const Case& c : cases) {
    const FormatSpecA spec = Spec<char>(c.width, c.precision, c.rows, c.columns);
    EXPECT_EQ(MatrixFits(spec), c.fits) << c.rows << " x " << c.columns;
    EXPECT_EQ(MatrixFits(Spec<wch>(c.width, c.precision, c.rows, c.columns)), c.fits);
    // Only refused shapes go on to the append checks; each must return 0 and leave its text empty.
    if (c.fits) continue;
    Text<char> a;
    Text<wch> w;
    EXPECT_EQ(AppendMatrixFixed(m, a, spec), 0u);
    EXPECT_EQ(AppendMatrixScientific(m, a, spec), 0u);
    EXPECT_EQ(AppendMatrixComplex(z, w, Spec<wch>(c.width, c.precision, c.rows, c.columns)), 0u);
    EXPECT_TRUE(a.empty() && w.empty());
  }
}

// The text grows as needed: a width or a matrix far beyond 1024 units is written whole.
TEST(Formatters, LongTextsGrow) {
  const f64 x = 2.5;
  Text<char> a;
  // 2.5 with 3000 decimals is 3002 units, so width 5000 puts 1998 spaces in front of it.
  EXPECT_EQ(AppendFixed(&x, a, Spec<char>(5000, 3000)), 5000u);
  EXPECT_EQ(a.substr(0, 1998), std::string(1998, ' '));
  EXPECT_EQ(a.substr(1998, 4), "2.50");
  std::vector<f64> big(400 * 5, 1.0 / 3.0);
  a.clear();
  AppendMatrixFixed(big.data(), a, Spec<char>(N, 6, 400, 5));
  // Each of the 400 rows holds a newline, five 8-unit "0.333333" elements and four tabs: 45 units.
  EXPECT_EQ(a.size(), 400u * (1 + 5 * 8 + 4));
}

// The exported forms write the engine's text into the caller's buffer of kFormatBufferUnits
// units, terminated.
TEST(Formatters, ExportedFormsFillTheCallersBuffer) {
  const f64 x = -2.25, m[] = {1, 2, 3, 4};
  const COMPLEX z = {1.5, -2.25}, zm[] = {{1, 2}, {-1, -2}};
  const Qrat q(-3, 4);
  // a1 is a 2x2 shape at precision 1, and w1 is 1x2, so the wide matrix forms read only the first
  // two elements. A null spec, as in the complex calls, yields the default form.
  const FormatSpecA a1 = Spec<char>(N, 1, 2, 2);
  const FormatSpec w1 = Spec<wch>(N, 1, 1, 2);
  struct Case {
    const char* want;
    std::function<u64(char*, wch*)> call;
    bool wide;
  } cases[] = {
      {"-2.2", [&](char* a, wch*) { return FormatFixedA(&x, a, &a1); }, false},
      {"-2", [&](char* a, wch*) { return FormatScientificA(&x, a, &a1); }, false},
      {"1.5000000000 -2.2500000000*i", [&](char* a, wch*) { return FormatComplexA(&z, a, nullptr); }, false},
      {"- 3 / 4", [&](char* a, wch*) { return FormatRationalA(&q, a); }, false},
      {"\n1.0\t3.0\n2.0\t4.0", [&](char* a, wch*) { return FormatMatrixFixedA(m, a, &a1); }, false},
      {"\n1\t3\n2e+1\t4", [&](char* a, wch*) {
         const f64 big[] = {1, 20, 3, 4};
         return FormatMatrixScientificA(big, a, &a1);
       }, false},
      {"", [&](char* a, wch*) { return FormatComplexA(nullptr, a, &a1); }, false},
      {"-2.2", [&](char*, wch* w) { return FormatFixed(&x, w, &w1); }, true},
      {"-2.2", [&](char*, wch* w) { return FormatScientific(&x, w, &w1); }, true},  // below 10: fixed
      {"1.500000 -2.250000*i", [&](char*, wch* w) { return FormatComplex(&z, w, nullptr); }, true},
      {"- 3 / 4", [&](char*, wch* w) { return FormatRational(&q, w); }, true},
      {"\n1.0\t2.0", [&](char*, wch* w) { return FormatMatrixFixed(m, w, &w1); }, true},  // one row of two
      {"\n1.0\t2.0", [&](char*, wch* w) { return FormatMatrixScientific(m, w, &w1); }, true},
      {"\n1.0 +2.0*i\t-1.0 -2.0*i", [&](char*, wch* w) { return FormatMatrixComplex(zm, w, &w1); }, true},
  };
  for (const auto& c : cases) {
    // Both buffers are pre-filled with 'x', so a missing terminator or stray text would show up in
    // the comparison.
    char a[kFormatBufferUnits];
    wch w[kFormatBufferUnits];
    std::fill(a, a + kFormatBufferUnits, 'x');
    std::fill(w, w + kFormatBufferUnits, u'x');
    const u64 length = c.call(a, w);
    // The wide buffer is read up to its terminator and narrowed before comparing.
    const std::string text = c.wide ? Narrow(Text<wch>(w)) : std::string(a);
    EXPECT_EQ(text, c.want);
    EXPECT_EQ(length, text.size()) << c.want;
  }
}

// A text longer than the buffer is cut after kFormatBufferUnits - 1 units; no buffer, no text.
TEST(Formatters, ExportedFormsStayInTheBuffer) {
  // A width of 5000 is far larger than the buffer, so only leading spaces fit.
  const f64 x = 2.5;
  const FormatSpecA huge = Spec<char>(5000, 3);
  std::vector<char> a(kFormatBufferUnits + 8, 'x');
  EXPECT_EQ(FormatFixedA(&x, a.data(), &huge), kFormatBufferUnits - 1);
  EXPECT_EQ(a[kFormatBufferUnits - 1], 0);
  // The vector is longer than kFormatBufferUnits, which shows whether anything is written past the
  // buffer.
  EXPECT_EQ(a[kFormatBufferUnits], 'x') << "nothing written past the buffer";
  EXPECT_EQ(std::string(a.data()), std::string(kFormatBufferUnits - 1, ' '));
  // A null buffer, or a null value together with a null buffer, returns 0 rather than writing.
  EXPECT_EQ(FormatFixedA(&x, nullptr, &huge), 0u);
  EXPECT_EQ(FormatRational(nullptr, nullptr), 0u);
}

}  // namespace
