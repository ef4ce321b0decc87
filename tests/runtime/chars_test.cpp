/*
 * Checks the character helpers against the C library: letter, digit and case answers over the
 * first 0x180 wide units and every byte, the round trip between hex digits and their values, the
 * writing of one unit with its terminator, and the fixed bit values of the numeric flags.
 */
#include "runtime/chars.h"

#include <gtest/gtest.h>

#include <cctype>

#include "runtime/numflags.h"

namespace {

// The classification tables against the C library's "C"-locale answers, over every unit
// below 0x180 (only ASCII letters and digits may qualify).
TEST(CharClasses, AgreeWithAsciiForEveryUnit) {
  // Units from 128 to 0x17F reach beyond ASCII, so each one must be refused by every class and
  // left unchanged by the case maps.
  for (u32 c = 0; c < 0x180; ++c) {
    const bool ascii = c < 128;
    const wch w = static_cast<wch>(c);
    EXPECT_EQ(chIsAnyLetter(w), ascii && std::isalpha(static_cast<int>(c)) != 0) << c;
    EXPECT_EQ(chIsCapLetter(w), ascii && std::isupper(static_cast<int>(c)) != 0) << c;
    EXPECT_EQ(chIsSmallLetter(w), ascii && std::islower(static_cast<int>(c)) != 0) << c;
    EXPECT_EQ(chIsDecDigit(w), ascii && std::isdigit(static_cast<int>(c)) != 0) << c;
    EXPECT_EQ(chIsHexDigit(w), ascii && std::isxdigit(static_cast<int>(c)) != 0) << c;
    EXPECT_EQ(chIsOctalDigit(w), c >= '0' && c <= '7') << c;
    EXPECT_EQ(chIsBinaryDigit(w), c == '0' || c == '1') << c;
    EXPECT_EQ(chToUcase(w), ascii ? wch(std::toupper(static_cast<int>(c))) : w) << c;
    EXPECT_EQ(chToLcase(w), ascii ? wch(std::tolower(static_cast<int>(c))) : w) << c;
  }
  // Each byte is cast to char, which can be negative, but the C library is given the int 0 to 255
  // so its argument stays in range.
  for (int c = 0; c < 256; ++c) {
    const char b = static_cast<char>(c);
    EXPECT_EQ(chToUcaseA(b), c < 128 ? char(std::toupper(c)) : b) << c;
    EXPECT_EQ(chToLcaseA(b), c < 128 ? char(std::tolower(c)) : b) << c;
  }
}

TEST(HexDigits, BothDirections) {
  for (u64 v = 0; v < 16; ++v) {
    EXPECT_EQ(chHexToDigit(chDigitToHex(v)), v);
    EXPECT_EQ(chHexToDigitA(chDigitToHexA(v)), v);
  }
  // 26 is 0x1A, whose low four bits are 0xA, giving 'A'.
  EXPECT_EQ(chDigitToHex(26), u'A');  // only the low four bits count
  EXPECT_EQ(chDigitToHexA(15), 'F');
  EXPECT_EQ(chHexToDigit(u'f'), 15u);
  // VO_ALL is what a unit that is no hex digit gives back, whether it is an ASCII letter past 'f'
  // or a unit outside ASCII.
  EXPECT_EQ(chHexToDigit(u'g'), VO_ALL);
  EXPECT_EQ(chHexToDigitA('\xC1'), VO_ALL);
  EXPECT_EQ(chHexToDigit(u'\uFF11'), VO_ALL);
}

TEST(CharToString, WritesUnitAndTerminator) {
  // Every cell starts at 9, so w[2] still holding 9 shows that only the unit and its terminator
  // were written.
  wch w[3] = {9, 9, 9};
  EXPECT_EQ(chToStringBuffer(w, u'x'), w);
  EXPECT_EQ(w[0], u'x');
  EXPECT_EQ(w[1], 0);
  EXPECT_EQ(w[2], 9);
  char a[3] = {9, 9, 9};
  EXPECT_EQ(chToStringBufferA(a, 'y'), a);
  EXPECT_STREQ(a, "y");
}

TEST(NumFlags, BitValues) {
  EXPECT_EQ(NUM_OVERFLOW | NUM_I32OVERFLOW_ABOVE | NUM_U32OVERFLOW_ABOVE, 0x11100u);
  EXPECT_EQ(NUM_ACCEPTPREFIX | NUM_KEEPTRUNCATED, 3u);
  const u32 bits[] = {NUM_UNDEFINED, NUM_ILLEGALCHAR, NUM_FRACTIONAL, NUM_NOSTRUCT, NUM_OVERFLOW,
                      NUM_UNDERFLOW, NUM_PRECISIONLIM, NUM_ABOVELIMIT, NUM_BELOWLIMIT, NUM_BADRADIX};
  const u32 want[] = {0x10, 0x20, 0x40, 0x80, 0x100, 0x200, 0x400, 1u << 28, 1u << 29, 1u << 30};
  for (size_t i = 0; i < std::size(bits); ++i) EXPECT_EQ(bits[i], want[i]);
  EXPECT_EQ(NUM_I64OVERFLOW, 0xC000u);
  EXPECT_EQ(NUM_U64OVERFLOW, 0xC0000u);
}

}  // namespace
