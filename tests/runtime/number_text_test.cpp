/*
 * Tests the writers that turn numbers into text: integers in any radix, sizes with K/M/P units,
 * pointers, booleans and reals. Every writer is checked against its 8-bit twin, and its returned
 * length must equal the strlen of what it wrote. Real text is checked against fixed rows, against
 * a strtod round trip, and against std::to_chars through vo::ShortestDigits. The last tests cover
 * MemToBufferA, NewAsciFromMem and MemFromAsci, which turn byte blocks into binary or hex digits
 * and back according to a mode. Strings from NewString* and NewAsciFromMem are freed with Kill.
 */
#include "runtime/number_text.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "runtime/memory.h"
#include "runtime/real_digits.h"

namespace {

// Keeps the low 8 bits of each unit. A null pointer gives an empty string, so a refused NewString*
// call compares as "".
std::string Narrow(const wch* s) {
  std::string out;
  for (; s && *s; ++s) out += static_cast<char>(*s);
  return out;
}

// Runs a wide writer and its 8-bit twin and checks that both give the same text and length.
template <typename Wide, typename Bytes>
std::string Both(Wide wide, Bytes bytes) {
  // Both buffers are filled with 0x55 first, so a writer that leaves old bytes in place or skips
  // its terminator cannot match by chance.
  wch wbuf[256];
  char abuf[256];
  std::memset(wbuf, 0x55, sizeof wbuf);
  std::memset(abuf, 0x55, sizeof abuf);
  const u64 wn = wide(wbuf);
  const u64 an = bytes(abuf);
  EXPECT_EQ(Narrow(wbuf), std::string(abuf));
  EXPECT_EQ(wn, an);
  // The returned count excludes the terminator.
  EXPECT_EQ(wn, std::strlen(abuf));
  return abuf;
}

// Radix 0 or 1 writes an empty string and returns 0. Sizes stay plain below 16384 and move up one
// 1024-fold unit at a time: 20000/1024 is 19.53, written "19 K+", where '+' marks a dropped
// remainder and true appends the exact value in brackets. 3<<20 = 3145728 stays "3072 K", with no
// '+' because it divides evenly. 2^64-1 is 16383.99·2^50, so "16383 P+". Pointer 0 is "NULL" and
// all ones is "INVALID".
TEST(IntegerText, Table) {
  struct Case {
    const char* what;
    std::string got;
    const char* want;
  } cases[] = {
      {"dword 0 r16", Both([](wch* b) { return DwordToBuffer(0, b, 16); }, [](char* b) { return DwordToBufferA(0, b, 16); }), "0"},
      {"dword 255 r16", Both([](wch* b) { return DwordToBuffer(255, b, 16); }, [](char* b) { return DwordToBufferA(255, b, 16); }), "FF"},
      {"dword 5 r2", Both([](wch* b) { return DwordToBuffer(5, b, 2); }, [](char* b) { return DwordToBufferA(5, b, 2); }), "101"},
      {"qword max r10", Both([](wch* b) { return QwordToBuffer(~u64{0}, b, 10); }, [](char* b) { return QwordToBufferA(~u64{0}, b, 10); }), "18446744073709551615"},
      {"qword max r2", Both([](wch* b) { return QwordToBuffer(~u64{0}, b, 2); }, [](char* b) { return QwordToBufferA(~u64{0}, b, 2); }), "1111111111111111111111111111111111111111111111111111111111111111"},
      {"long min", Both([](wch* b) { return LongToBuffer(-2147483647 - 1, b, 10); }, [](char* b) { return LongToBufferA(-2147483647 - 1, b, 10); }), "-2147483648"},
      {"long -255 r16", Both([](wch* b) { return LongToBuffer(-255, b, 16); }, [](char* b) { return LongToBufferA(-255, b, 16); }), "-FF"},
      {"qlong min", Both([](wch* b) { return QlongToBuffer(std::numeric_limits<i64>::min(), b, 10); }, [](char* b) { return QlongToBufferA(std::numeric_limits<i64>::min(), b, 10); }), "-9223372036854775808"},
      {"qlong radix 1", Both([](wch* b) { return QlongToBuffer(-1, b, 1); }, [](char* b) { return QlongToBufferA(-1, b, 1); }), ""},
      // A radix below 2 is refused by every integer writer instead of dividing by zero or looping.
      {"dword radix 0", Both([](wch* b) { return DwordToBuffer(7, b, 0); }, [](char* b) { return DwordToBufferA(7, b, 0); }), ""},
      {"qword radix 1", Both([](wch* b) { return QwordToBuffer(7, b, 1); }, [](char* b) { return QwordToBufferA(7, b, 1); }), ""},
      {"long radix 1", Both([](wch* b) { return LongToBuffer(-7, b, 1); }, [](char* b) { return LongToBufferA(-7, b, 1); }), ""},
      {"kmg 16383", Both([](wch* b) { return QwordToKMGbuffer(16383, b, true); }, [](char* b) { return QwordToKMGbufferA(16383, b, true); }), "16383"},
      {"kmg 16384", Both([](wch* b) { return QwordToKMGbuffer(16384, b, false); }, [](char* b) { return QwordToKMGbufferA(16384, b, false); }), "16 K"},
      {"kmg 20000", Both([](wch* b) { return QwordToKMGbuffer(20000, b, true); }, [](char* b) { return QwordToKMGbufferA(20000, b, true); }), "19 K+ [20000]"},
      {"kmg max", Both([](wch* b) { return QwordToKMGbuffer(~u64{0}, b, false); }, [](char* b) { return QwordToKMGbufferA(~u64{0}, b, false); }), "16383 P+"},
      {"kmg 3 M exact", Both([](wch* b) { return QwordToKMGbuffer(3u << 20, b, true); }, [](char* b) { return QwordToKMGbufferA(3u << 20, b, true); }), "3072 K [3145728]"},
      {"pointer", Both([](wch* b) { return PointerToBuffer(0x1A2B, b); }, [](char* b) { return PointerToBufferA(0x1A2B, b); }), "0x1A2B"},
      {"pointer null", Both([](wch* b) { return PointerToBuffer(0, b); }, [](char* b) { return PointerToBufferA(0, b); }), "NULL"},
      {"pointer invalid", Both([](wch* b) { return PointerToBuffer(~u64{0}, b); }, [](char* b) { return PointerToBufferA(~u64{0}, b); }), "INVALID"},
      {"true", Both([](wch* b) { return BoolToBuffer(true, b); }, [](char* b) { return BoolToBufferA(true, b); }), "true"},
      {"false", Both([](wch* b) { return BoolToBuffer(false, b); }, [](char* b) { return BoolToBufferA(false, b); }), "false"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
}

// digits 0 asks for all digits. The wide and 8-bit forms differ only for zero and subnormals.
struct RealCase {
  f64 x;
  i32 digits;
  u32 radix;
  const char* wide;   // RealToBuffer and NewStringFromReal
  const char* bytes;  // RealToBufferA and NewStringFromRealA
};

const f64 kSubnormal = std::numeric_limits<f64>::denorm_min();

// digits counts significant digits: 0.001 with 2 is "0.0010", but 0.0001 switches to "1.0e-4". A
// point is kept with no fraction ("7."). In radix 2, 1024 = 2^10 is written "1.0_1010", with the
// exponent 10 written in binary after '_'.
const RealCase kRealCases[] = {
    {123.456, 6, 10, "123.456", "123.456"},
    {123.456, 0, 10, "123.456000000000", "123.456000000000"},
    {0.1, 0, 10, "0.100000000000000", "0.100000000000000"},
    {0.001, 2, 10, "0.0010", "0.0010"},
    {0.0001, 2, 10, "1.0e-4", "1.0e-4"},
    {1e20, 5, 10, "1.0000e20", "1.0000e20"},
    {12345678, 3, 10, "1.23e7", "1.23e7"},
    {-2.5, 4, 10, "-2.500", "-2.500"},
    {7, 1, 10, "7.", "7."},
    {255, 4, 16, "FF.00", "FF.00"},
    {-0.75, 3, 2, "-0.110", "-0.110"},
    {1024, 2, 2, "1.0_1010", "1.0_1010"},
    {0.0625, 2, 16, "0.10", "0.10"},
    // Digits come from the exact shortest form: 123 is "123." (not 122.999... cut to "122.").
    {123, 3, 10, "123.", "123."},
    {1.23, 3, 10, "1.23", "1.23"},
    {0.3, 6, 10, "0.300000", "0.300000"},
    {1000, 4, 10, "1000.", "1000."},
    {2.0 / 3.0, 4, 10, "0.6666", "0.6666"},  // cut, not rounded
    {0.96875, 2, 10, "0.96", "0.96"},
    // All digits: at least the 15 a double holds, more when the value needs them to read back.
    {0.1 + 0.2, 0, 10, "0.30000000000000004", "0.30000000000000004"},
    {1.0 / 3.0, 0, 10, "0.3333333333333333", "0.3333333333333333"},
    {kSubnormal, 0, 10, "5.00000000000000e-324", "0"},
    {kSubnormal, 3, 10, "0", "0"},
    {1e-310, 0, 10, "1.00000000000000e-310", "0"},
    {1.7976931348623157e308, 0, 10, "1.7976931348623157e308", "1.7976931348623157e308"},
    {10, 0, 2, "1010.000000000000000000000000000000000000000000000000", "1010.000000000000000000000000000000000000000000000000"},
    // Zero: no exponent, and with all digits only as many zeros as a double holds.
    {0.0, 0, 10, "0.00000000000000", "0"},
    {-0.0, 0, 10, "0.00000000000000", "0"},
    {0.0, 3, 10, "0", "0"},
    {0.0, 0, 16, "0.000000000000", "0"},
    // Special values.
    {std::numeric_limits<f64>::quiet_NaN(), 6, 10, "NaN", "NaN"},
    {std::numeric_limits<f64>::infinity(), 0, 10, "+INF", "+INF"},
    {-std::numeric_limits<f64>::infinity(), 3, 2, "-INF", "-INF"},
    // Refused: radix outside 2..16, negative digit count.
    {1.5, 3, 1, "", ""},
    {1.5, 3, 0, "", ""},
    {1.5, 3, 17, "", ""},
    {1.5, -1, 10, "", ""},
};

// Each row goes through RealToBuffer, RealToBufferA and both NewString forms, and the two pairs
// must agree.
TEST(RealText, BufferAndNewStringTable) {
  for (const auto& c : kRealCases) {
    wch wbuf[128];
    char abuf[128];
    const u64 wn = RealToBuffer(c.x, wbuf, c.digits, c.radix);
    const u64 an = RealToBufferA(c.x, abuf, c.digits, c.radix);
    EXPECT_EQ(Narrow(wbuf), c.wide) << c.x << " digits " << c.digits << " radix " << c.radix;
    EXPECT_EQ(std::string(abuf), c.bytes) << c.x << " digits " << c.digits << " radix " << c.radix;
    EXPECT_EQ(wn, std::strlen(c.wide));
    EXPECT_EQ(an, std::strlen(c.bytes));
    wch* ws = NewStringFromReal(c.x, c.digits, c.radix);
    char* as = NewStringFromRealA(c.x, c.digits, c.radix);
    EXPECT_EQ(Narrow(ws), c.wide);
    EXPECT_EQ(std::string(as), c.bytes);
    Kill(ws);
    Kill(as);
  }
}

// The 100-unit local buffer of the text form is gone: any digit count gets room.
TEST(RealText, LargeDigitCountsDoNotOverrun) {
  // "0." plus 500 digits is 502 characters. Past the sixteen 3s of the shortest form, every digit
  // is '0'.
  char* s = NewStringFromRealA(1.0 / 3.0, 500, 10);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(std::strlen(s), 502u);
  EXPECT_EQ(std::string(s, 20), "0.333333333333333300");
  EXPECT_EQ(std::string(s + 490), "000000000000");
  Kill(s);
  wch* w = NewStringFromReal(-1e300, 200, 10);
  // Sign, 200 digits, point, 'e' and the exponent "300": 1+200+1+1+3 = 206.
  EXPECT_EQ(Narrow(w).size(), 1u + 200 + 1 + 1 + 3);
  Kill(w);
}

// Every double, written with all its digits, reads back as itself, and the digit search
// agrees with the standard library's shortest form.
TEST(RealText, AllDigitsRoundTrip) {
  // A fixed seed makes the run repeatable. Random bit patterns cover every exponent. Non-finite
  // values and the tiniest magnitudes are skipped, since the 8-bit writer prints "0" for
  // subnormals.
  std::mt19937_64 rng(12345);
  for (int i = 0; i < 20000; ++i) {
    f64 x;
    const u64 bits = rng();
    std::memcpy(&x, &bits, sizeof x);
    if (!std::isfinite(x) || std::abs(x) < 5.562684646268003e-309) continue;
    char text[128];
    RealToBufferA(x, text, 0, 10);
    EXPECT_EQ(std::strtod(text, nullptr), x) << text;

    char ref[64];
    // to_chars in scientific form with no precision gives the shortest text that reads back
    // exactly.
    auto res = std::to_chars(ref, ref + sizeof ref, x, std::chars_format::scientific);
    *res.ptr = 0;
    const vo::RealDigits d = vo::ShortestDigits(x, 10);
    std::string mine;
    for (u32 k = 0; k < d.count; ++k) mine += static_cast<char>('0' + d.digit[k]);
    std::string theirs;
    // The sign, point, exponent and trailing zeros are removed, so only the bare digit strings are
    // compared; "1.500e3" becomes "15".
    const char* p = ref + (ref[0] == '-');
    for (; *p && *p != 'e'; ++p)
      if (*p != '.') theirs += *p;
    while (theirs.size() > 1 && theirs.back() == '0') theirs.pop_back();
    EXPECT_EQ(mine, theirs) << ref;
    EXPECT_EQ(d.exponent, std::atoi(std::strchr(ref, 'e') + 1)) << ref;
  }
}

// In the power-of-two radices the digits are the exact bits, so they read back exactly.
TEST(RealText, BinaryAndHexDigitsAreExact) {
  std::mt19937_64 rng(777);
  for (int i = 0; i < 2000; ++i) {
    // The mantissa is at most 53 bits (rng()>>11), so x is exact, and it is scaled by 2^-153 up to
    // 2^46.
    const f64 x = std::ldexp(static_cast<f64>(rng() >> 11), static_cast<int>(rng() % 200) - 100 - 53);
    if (x == 0) continue;
    for (u32 radix : {2u, 16u}) {
      const vo::RealDigits d = vo::ShortestDigits(x, radix);
      f64 back = 0;
      // Each term is a digit times a power of the radix, and the sum must come back bit for bit
      // with no rounding allowed.
      for (u32 k = 0; k < d.count; ++k) back += d.digit[k] * std::pow(radix, d.exponent - static_cast<i32>(k));
      EXPECT_EQ(back, x) << radix;
    }
  }
}

// Radix 0 still returns an allocated empty string, so every entry is freed with Kill.
TEST(NewStringFromIntegers, Table) {
  struct Case {
    wch* wide;
    char* bytes;
    const char* want;
  } cases[] = {
      {NewStringFromDword(4294967295u, 16), NewStringFromDwordA(4294967295u, 16), "FFFFFFFF"},
      {NewStringFromLong(-42, 10), NewStringFromLongA(-42, 10), "-42"},
      {NewStringFromQword(8, 8), NewStringFromQwordA(8, 8), "10"},
      {NewStringFromQlong(std::numeric_limits<i64>::min(), 2), NewStringFromQlongA(std::numeric_limits<i64>::min(), 2),
       "-1000000000000000000000000000000000000000000000000000000000000000"},
      {NewStringFromQlong(5, 0), NewStringFromQlongA(5, 0), ""},
  };
  for (auto& c : cases) {
    EXPECT_EQ(Narrow(c.wide), c.want);
    EXPECT_EQ(std::string(c.bytes), c.want);
    Kill(c.wide);
    Kill(c.bytes);
  }
}

// Mode 1 writes 8 binary digits per byte, mode 3 writes 2 hex digits, and mode 2 writes nothing
// and leaves the buffer untouched. The return value is the number of characters written.
TEST(ByteBlocks, MemToBufferA) {
  const u8 bytes[] = {0x05, 0xA0};
  char buffer[100];
  EXPECT_EQ(MemToBufferA(bytes, 2, buffer, 100, 1), 16u);
  EXPECT_STREQ(buffer, "0000010110100000");
  EXPECT_EQ(MemToBufferA(bytes, 2, buffer, 100, 3), 4u);
  EXPECT_STREQ(buffer, "05A0");
  std::strcpy(buffer, "keep");
  EXPECT_EQ(MemToBufferA(bytes, 2, buffer, 100, 2), 0u);
  EXPECT_STREQ(buffer, "keep");
  // Only whole bytes that fit with the terminator are written.
  EXPECT_EQ(MemToBufferA(bytes, 2, buffer, 4, 3), 2u);
  EXPECT_STREQ(buffer, "05");
  EXPECT_EQ(MemToBufferA(bytes, 2, buffer, 2, 3), 0u);
  EXPECT_STREQ(buffer, "");
}

TEST(ByteBlocks, NewAsciFromMem) {
  const u8 bytes[] = {0xFF, 0x00, 0x7E};
  // Address 1 is only compared, never read; it shows whether text was written.
  char* text = reinterpret_cast<char*>(1);
  u64 length = 99;
  // A byte count of 0 succeeds and leaves both outputs as they were.
  EXPECT_EQ(NewAsciFromMem(3, bytes, 0, &text, &length), 0u);
  EXPECT_EQ(text, reinterpret_cast<char*>(1));
  EXPECT_EQ(length, 99u);
  EXPECT_EQ(NewAsciFromMem(3, nullptr, 3, &text, &length), VO_ERR_MISSING_INPUT);
  // Mode 2 fails but clears text to null and length to 0.
  EXPECT_EQ(NewAsciFromMem(2, bytes, 3, &text, &length), VO_ERR_NOT_IMPLEMENTED);
  EXPECT_EQ(text, nullptr);
  EXPECT_EQ(length, 0u);
  EXPECT_EQ(NewAsciFromMem(3, bytes, 3, &text, &length), 0u);
  EXPECT_STREQ(text, "FF007E");
  EXPECT_EQ(length, 6u);
  Kill(text);
  EXPECT_EQ(NewAsciFromMem(1, bytes, 1, &text, &length), 0u);
  EXPECT_STREQ(text, "11111111");
  EXPECT_EQ(length, 8u);
  Kill(text);
}

}  // namespace

namespace {

// count goes in as the buffer's capacity and comes out as the number of bytes read, and a zero is
// written after them. So capacity 3 gives at most 2 bytes, and "05A0F" drops its lone last digit.
TEST(ByteBlocks, MemFromAsci) {
  struct Case {
    u64 mode;
    const char* text;
    u64 capacity;
    ErrorCode status;
    u64 count;
    std::vector<u8> bytes;  // the bytes read and the closing zero
  } cases[] = {
      {3, "05A0F", 10, 0, 2, {0x05, 0xA0, 0}},
      {1, "0000010110100000", 10, 0, 2, {0x05, 0xA0, 0}},
      {3, "FF00FF", 3, 0, 2, {0xFF, 0x00, 0}},  // capacity - 1 bytes, then the zero
      {3, "7G", 4, 0, 1, {0x07, 0}},             // leading valid digits only
      {3, "", 4, 0, 0, {0}},
      {3, "AB", 0, 0, 0, {}},                    // no room at all: nothing written
      {2, "AB", 4, VO_ERR_NOT_IMPLEMENTED, 4, {}},
  };
  for (const auto& c : cases) {
    u8 bytes[16];
    std::memset(bytes, 0xEE, sizeof bytes);
    u64 count = c.capacity;
    EXPECT_EQ(MemFromAsci(c.mode, c.text, bytes, &count), c.status) << c.text;
    EXPECT_EQ(count, c.count) << c.text;
    for (size_t i = 0; i < c.bytes.size(); ++i) EXPECT_EQ(bytes[i], c.bytes[i]) << c.text << " byte " << i;
    if (c.bytes.empty()) {
      EXPECT_EQ(bytes[0], 0xEE) << c.text;
    }
  }
  u64 count = 4;
  // Missing input is reported before missing output.
  EXPECT_EQ(MemFromAsci(3, nullptr, nullptr, &count), VO_ERR_MISSING_INPUT);
  EXPECT_EQ(MemFromAsci(3, "AB", nullptr, &count), VO_ERR_MISSING_OUTPUT);
  // Text written by MemToBufferA reads back to the same bytes.
  const u8 original[] = {0x00, 0x7F, 0x80, 0xFF, 0x5A};
  // back holds 8, room for the 5 bytes and the closing zero.
  for (u64 mode : {1u, 3u}) {
    char text[64];
    MemToBufferA(original, 5, text, sizeof text, mode);
    u8 back[8];
    u64 n = sizeof back;
    EXPECT_EQ(MemFromAsci(mode, text, back, &n), 0u);
    ASSERT_EQ(n, 5u);
    EXPECT_EQ(std::memcmp(back, original, 5), 0);
  }
}

}  // namespace
