/*
 * Drives the console readers from console_input.h through the PipeConsole and TerminalConsole
 * doubles, and checks what they return, the flags they set and what they print. A table covers
 * each number reader on a single line. Further tests cover range prompts and their retry limit,
 * line buffers and grooming, real lists, the grid and destination dialogs, byte input from digits,
 * and single keys from a pipe or from a terminal in raw mode. Each test builds its console before
 * calling a reader, so the reader sees that console's descriptors until Output() or the destructor
 * puts the previous ones back.
 */
#include "runtime/console_input.h"

#include <gtest/gtest.h>

#include <atomic>
#include <bit>
#include <cmath>
#include <string>

#include "runtime/console_capture.h"
#include "runtime/console_output.h"
#include "runtime/memory.h"
#include "runtime/numflags.h"

namespace {

using vo_test::PipeConsole;
using vo_test::TerminalConsole;

// The NaN bit pattern the real readers return when they have no value. A NaN never compares equal
// as a double, so the tests compare bits instead.
constexpr u64 kNaNBits = 0x7FF8000000000000ull;

// Lets a real result share the u64 value column with the integer results in the tables.
u64 Bits(f64 x) { return std::bit_cast<u64>(x); }

// Counts overlapping matches too, because each search starts one past the last hit; for example,
// "aaa" holds "aa" twice.
size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// A reader, the lines it gets, and what it returns: the value (as the bits of its type, reals
// included) and the flags.
struct NumberCase {
  const char* name;
  const char* input;
  // Wraps one reader call and widens its result to u64: signed results go through i64, so -7
  // becomes u64(-7), and reals go through Bits.
  u64 (*read)(u32* flags);
  u64 value;
  // Expected flags. The test starts them at 0xDEAD, so a reader that leaves them untouched on
  // success fails the check.
  u32 flags;
};

// Each reader type has its own "no value" result, always paired with NUM_UNDEFINED: 0xFFFFFFFF for
// Dword, INT32_MIN for Long, INT64_MIN for Qlong, all ones for Qword and NaN for Real.
const NumberCase kNumberCases[] = {
    {"Dword", "12\n", [](u32* f) -> u64 { return CinDword(u"n:", f); }, 12, 0},
    {"DwordEmptyLine", "\n", [](u32* f) -> u64 { return CinDword(u"n:", f); }, 0xFFFFFFFF, NUM_UNDEFINED},
    {"DwordEndOfInput", "", [](u32* f) -> u64 { return CinDword(u"n:", f); }, 0xFFFFFFFF, NUM_UNDEFINED},
    {"DwordWindowsLineEnd", "12\r\n", [](u32* f) -> u64 { return CinDwordA("n:", f); }, 12, 0},
    {"DwordRoundedFraction", "2.5\n", [](u32* f) -> u64 { return CinDword(u"n:", f); }, 3, NUM_FRACTIONAL},
    {"LongNegative", "-7\n", [](u32* f) -> u64 { return u64(i64(CinLong(u"n:", f))); }, u64(-7), 0},
    {"LongNothing", "x\n", [](u32* f) -> u64 { return u64(i64(CinLongA("n:", f))); }, u64(i64(INT32_MIN)),
     NUM_UNDEFINED | NUM_ILLEGALCHAR},
    // The strict parsers tell that the value needs more than 32 bits.
    {"QlongStrict", "-9000000000\n", [](u32* f) -> u64 { return u64(CinQlong(u"n:", f)); }, u64(-9000000000ll),
     NUM_I32OVERFLOW_ABOVE | NUM_U32OVERFLOW_ABOVE},
    {"QlongNoPrefix", "0x10\n", [](u32* f) -> u64 { return u64(CinQlongA("n:", f)); }, 0, NUM_ILLEGALCHAR},
    // Nothing read gives the reader's "no value", as for the other widths.
    {"QlongEndOfInput", "", [](u32* f) -> u64 { return u64(CinQlong(u"n:", f)); }, u64(INT64_MIN), NUM_UNDEFINED},
    {"QwordLargest", "18446744073709551615\n", [](u32* f) -> u64 { return CinQwordA("n:", f); }, ~0ull,
     NUM_I32OVERFLOW_ABOVE | NUM_I64OVERFLOW_ABOVE | NUM_U32OVERFLOW_ABOVE},
    {"QwordEmpty", "\n", [](u32* f) -> u64 { return CinQword(u"n:", f); }, ~0ull, NUM_UNDEFINED},
    {"Real", "2.5\n", [](u32* f) -> u64 { return Bits(CinReal(u"x:", f)); }, Bits(2.5), 0},
    {"RealTrailingText", "1.5 x\n", [](u32* f) -> u64 { return Bits(CinReal(u"x:", f)); }, kNaNBits, NUM_ILLEGALCHAR},
    // The wide readers keep the line as typed (a trailing blank is part of it); the 8-bit
    // readers clean it up first.
    {"RealWideKeepsBlanks", " 2.5 \n", [](u32* f) -> u64 { return Bits(CinReal(u"x:", f)); }, kNaNBits,
     NUM_ILLEGALCHAR},
    {"Real8BitGroomed", " 2.5 \n", [](u32* f) -> u64 { return Bits(CinRealA("x:", f)); }, Bits(2.5), 0},
    {"RealEmpty", "\n", [](u32* f) -> u64 { return Bits(CinRealA("x:", f)); }, kNaNBits, NUM_UNDEFINED},
};

class NumberTable : public testing::TestWithParam<NumberCase> {};

TEST_P(NumberTable, ReadsTheLine) {
  const NumberCase& c = GetParam();
  PipeConsole console(c.input);
  // No row expects 0xDEAD, so a reader must overwrite the flags even when it succeeds, which for
  // most rows means clearing them to 0.
  u32 flags = 0xDEAD;
  EXPECT_EQ(c.read(&flags), c.value);
  EXPECT_EQ(flags, c.flags);
}

// The name generator makes each row's name the test's suffix, so a failing row is reported by
// name. Because of this, the names must be unique and valid identifiers.
INSTANTIATE_TEST_SUITE_P(Console, NumberTable, testing::ValuesIn(kNumberCases),
                         [](const testing::TestParamInfo<NumberCase>& info) { return std::string(info.param.name); });

// TerminalConsole turns echo off, so the typed 42 never shows. What remains is the prompt with its
// leading blank, surrounded by the colour and line-clearing escapes.
TEST(ConsoleInput, PromptInYellowTypedTextInCyanOnATerminal) {
  TerminalConsole terminal;
  terminal.Type("42\n");
  // A null flags pointer is accepted.
  EXPECT_EQ(CinDword(u"Count:", nullptr), 42u);
  EXPECT_EQ(terminal.Output(), "\x1b[93m Count: \x1b[K\x1b[96m\x1b[0m");
}

TEST(ConsoleInput, PipeGetsThePromptWithoutEscapes) {
  PipeConsole console("1\n");
  CinDword(u"Count:", nullptr);
  // A pipe is not a terminal, so the same prompt arrives bare: no escapes and no line end.
  EXPECT_EQ(console.Output(), " Count: ");
}

// ---- Range prompts ---------------------------------------------------------------------------

TEST(ConsoleInput, RangePromptRetriesUntilAnAnswerFits) {
  // Each refused line fails a different check, in order: 20 is above 10, abc is no number, and 0
  // is below 1. Only the fourth line, 5, fits.
  PipeConsole console("20\nabc\n0\n5\n");
  u32 flags = 0xDEAD;
  EXPECT_EQ(CinLongMm(u"n:", 1, 10, &flags), 5);
  // The accepted answer leaves no trace of the flags from the refused lines.
  EXPECT_EQ(flags, 0u);
  const std::string out = console.Output();
  const size_t large = out.find("Too large! Try again:"), illegal = out.find("Illegal! Try again:"),
               small = out.find("Too small! Try again:");
  ASSERT_NE(large, std::string::npos);
  EXPECT_LT(large, illegal);
  EXPECT_LT(illegal, small);
  EXPECT_NE(small, std::string::npos);
}

TEST(ConsoleInput, RangePromptStopsAfterFourRefusedLines) {
  PipeConsole console("20\nabc\n0\n30\n5\n");
  u32 flags = 0;
  // After the first ask and three retries the prompt gives up and returns the fourth refused
  // value, 30, carrying only the flag of that last refusal.
  EXPECT_EQ(CinLongMmA("n:", 1, 10, &flags), 30) << "the last value tested, refused";
  EXPECT_EQ(flags, NUM_ABOVELIMIT);
  // The 5 is still unread in the pipe, which shows the prompt stopped at its fourth line.
  EXPECT_EQ(CinLong(u"", nullptr), 5) << "the fifth line was not read";
}

TEST(ConsoleInput, RangePromptsAtTheEndOfTheInput) {
  struct Case {
    const char* input;
    u64 (*read)(u32* flags);
    u64 value;
    u32 flags;
    // The number of "Try again:" prompts expected in the output.
    size_t retries;
  } cases[] = {
      {"", [](u32* f) -> u64 { return CinDwordMm(u"n:", 1, 9, f); }, 0xFFFFFFFF, NUM_UNDEFINED, 3},
      {"20\n", [](u32* f) -> u64 { return u64(i64(CinLongMm(u"n:", 1, 9, f))); }, u64(i64(INT32_MIN)), NUM_UNDEFINED, 3},
      {"", [](u32* f) -> u64 { return u64(CinQlongMmA("n:", 1, 9, f)); }, u64(INT64_MIN), NUM_UNDEFINED, 3},
      {"", [](u32* f) -> u64 { return CinQwordMm(u"n:", 1, 9, f); }, ~0ull, NUM_UNDEFINED, 3},
      {"", [](u32* f) -> u64 { return Bits(CinRealMmA("x:", 0, 1, f)); }, kNaNBits, NUM_UNDEFINED, 3},
  };
  // At the end of the input every attempt fails, so each reader still prints three retries and
  // then returns its type's "no value" with NUM_UNDEFINED. This holds even after a refused 20,
  // whose value is not returned.
  for (const Case& c : cases) {
    PipeConsole console(c.input);
    u32 flags = 0;
    EXPECT_EQ(c.read(&flags), c.value) << c.input;
    EXPECT_EQ(flags, c.flags);
    EXPECT_EQ(Count(console.Output(), "Try again:"), c.retries);
  }
}

// Whether the input has been read to its end: only once a read found nothing more, and
// again not after new descriptors.
TEST(ConsoleInput, TheEndOfTheInputIsKnownOnceAReadFindsIt) {
  // The last line has no line end, so the read that takes "b" also meets the end of the input.
  PipeConsole console("a\nb");
  EXPECT_FALSE(vo::os::ConsoleInputEnded());
  wch* line = CinNewString(u"");
  EXPECT_FALSE(vo::os::ConsoleInputEnded());  // "b" is still to come
  Kill(line);
  line = CinNewString(u"");  // "b" and then the end
  EXPECT_TRUE(vo::os::ConsoleInputEnded());
  Kill(line);
  // The new console's descriptors replace the used-up ones, and its pipe has not been read yet.
  PipeConsole next("c\n");
  EXPECT_FALSE(vo::os::ConsoleInputEnded());
}

TEST(ConsoleInput, RangePromptsOfEachType) {
  struct Case {
    const char* input;
    u64 (*read)(u32* flags);
    u64 value;
    const char* retry;
  } cases[] = {
      {"99999999999999999999\n7\n", [](u32* f) -> u64 { return CinQwordMmA("n:", 1, 9, f); }, 7, "Illegal!"},
      {"5000000000\n7\n", [](u32* f) -> u64 { return CinDwordMm(u"n:", 1, 9, f); }, 7, "Illegal!"},
      {"1.5\n7\n", [](u32* f) -> u64 { return u64(CinQlongMm(u"n:", 1, 9, f)); }, 7, "Illegal!"},
      {"2\n0.5\n", [](u32* f) -> u64 { return Bits(CinRealMm(u"x:", 0, 1, f)); }, Bits(0.5), "Too large!"},
      {"-1e999\n0.5\n", [](u32* f) -> u64 { return Bits(CinRealMm(u"x:", 0, 1, f)); }, Bits(0.5), "Illegal!"},
  };
  // Each first line is refused exactly once. A 20-digit number is above the u64 range and
  // 5000000000 is above u32, so both count as illegal, as does 1.5 for an integer reader. 2 is
  // above the real range 0 to 1, while -1e999 counts as illegal rather than too small.
  for (const Case& c : cases) {
    PipeConsole console(c.input);
    // The accepted second line must clear the flags.
    u32 flags = 0xDEAD;
    EXPECT_EQ(c.read(&flags), c.value) << c.input;
    EXPECT_EQ(flags, 0u);
    EXPECT_EQ(Count(console.Output(), c.retry), 1u) << c.input;
  }
}

// ---- Lines ---------------------------------------------------------------------------------

TEST(ConsoleInput, LongLinesAreCutAtTheBufferAndTheRestReadNext) {
  // Twelve letters overflow the 8-unit wide buffer: seven units and the terminator come first, and
  // the other five arrive on the next call.
  PipeConsole console("abcdefghijkl\nxyz\nabc\nd\n\xC3\xA4\xC3\xB6\xC3\xBC\xC3\x9F\n");
  wch wide[8];
  EXPECT_EQ(CinToBuffer(u"", wide, 8, 0x8000), 0u);
  EXPECT_EQ(std::u16string(wide), u"abcdefg");
  EXPECT_EQ(CinToBuffer(u"", wide, 8, 0x8000), 0u);
  EXPECT_EQ(std::u16string(wide), u"hijkl");
  EXPECT_EQ(CinToBuffer(u"", wide, 8, 0x8000), 0u);
  EXPECT_EQ(std::u16string(wide), u"xyz");
  char narrow[4];
  EXPECT_EQ(CinToBufferA("", narrow, 4, 0), 0u);
  EXPECT_EQ(std::string(narrow), "abc") << "a line that fills the buffer exactly keeps no line end behind";
  EXPECT_EQ(CinToBufferA("", narrow, 4, 0), 0u);
  EXPECT_EQ(std::string(narrow), "d");
  // Wide buffers count UTF-16 units, 8-bit buffers bytes; a character is not split.
  EXPECT_EQ(CinToBuffer(u"", wide, 3, 0x8000), 0u);
  // The line holds four two-byte characters. The 3-unit wide buffer takes two of them plus the
  // terminator. Each 4-byte buffer afterwards takes only one character, because a third byte would
  // split the next character.
  EXPECT_EQ(std::u16string(wide), u"\u00E4\u00F6");
  EXPECT_EQ(CinToBufferA("", narrow, 4, 0), 0u);
  EXPECT_EQ(std::string(narrow), "\xC3\xBC");
  EXPECT_EQ(CinToBufferA("", narrow, 4, 0), 0u);
  EXPECT_EQ(std::string(narrow), "\xC3\x9F");
  // At the end of the input a line reads as empty.
  wide[0] = u'?';
  EXPECT_EQ(CinToBuffer(u"", wide, 8, 0x8000), 0u);
  // The terminator is written even at the end of the input, overwriting the '?'.
  EXPECT_EQ(wide[0], 0);
}

TEST(ConsoleInput, LineReaderBuffersAndGrooming) {
  // The first line has leading, trailing and repeated blanks and a tab. The 8-bit reader collapses
  // them to single blanks, while the wide reader returns "kept" as typed.
  PipeConsole console("  a   b \t c  \nkept\n");
  // A null buffer and a zero size are both refused as a missing output.
  EXPECT_EQ(CinToBuffer(u"", nullptr, 8, 0), VO_ERR_MISSING_OUTPUT);
  wch wide[8];
  EXPECT_EQ(CinToBuffer(u"", wide, 0, 0), VO_ERR_MISSING_OUTPUT);
  char* line = CinNewStringA("");
  EXPECT_STREQ(line, "a b c") << "nothing was read by the refused calls";
  KillString(reinterpret_cast<void**>(&line));
  wch* kept = CinNewString(u"");
  EXPECT_EQ(std::u16string(kept), u"kept");
  KillString(reinterpret_cast<void**>(&kept));
  kept = CinNewString(u"");
  ASSERT_NE(kept, nullptr) << "the end of the input gives an empty string";
  EXPECT_EQ(kept[0], 0);
  KillString(reinterpret_cast<void**>(&kept));
}

TEST(ConsoleInput, RealLinesOf8BitFormTakeFourThousandBytes) {
  // The real reader takes the 2000 blanks and the 2.5 as one line. The Dword reader's line ends
  // long before the 7 that follows the 1100 blanks.
  const std::string input = std::string(2000, ' ') + "2.5\n" + std::string(1100, ' ') + "7\n";
  PipeConsole console(input);
  EXPECT_EQ(CinRealA("x:", nullptr), 2.5);
  u32 flags = 0;
  CinDwordA("n:", &flags);
  EXPECT_EQ(flags, NUM_UNDEFINED) << "1023 blanks and nothing else";
}

// ---- Lists ---------------------------------------------------------------------------------

TEST(ConsoleInput, RealLists) {
  struct Case {
    const char* input;
    u32 count, max;
    // The status CinRArrA must answer; countAfter is the count it must leave behind.
    ErrorCode status;
    u32 countAfter;
    std::vector<f64> stored;  // the first elements afterwards (NaN: the parser's NaN)
  } cases[] = {
      {"1 2 3\n", 0, 4, 0, 3, {1, 2, 3, NAN}},
      {"1 2 3\n", 4, 0, VO_ERR_MISSING_ARGUMENT, 4, {1, 2, 3, NAN}},
      {"1 2 3\n", 0, 2, 0, 2, {1, 2, -1}},
      {"1 2 3\n", 3, 3, 0, 3, {1, 2, 3, -1}},
      {"1,2\n", 0, 4, 0, 1, {1, NAN}},
      {"\n", 0, 4, 0, 0, {NAN}},
      {"", 2, 0, VO_ERR_MISSING_ARGUMENT, 2, {NAN}},
  };
  // A NaN follows the last value read whenever the list ends before the room does (three values
  // with room for four), but not when the room is filled (max 2, or count and max both 3). A comma
  // ends the list after the 1. A non-zero count with max 0 still has the line read and the NaN
  // stored, yet the call answers VO_ERR_MISSING_ARGUMENT and leaves count unchanged.
  for (const Case& c : cases) {
    PipeConsole console(c.input);
    // Filled with -1, so any slot the reader does not write still shows -1.
    f64 values[5] = {-1, -1, -1, -1, -1};
    u32 count = c.count;
    EXPECT_EQ(CinRArrA("x:", &count, values, c.max), c.status) << c.input << " " << c.count;
    EXPECT_EQ(count, c.countAfter);
    for (size_t i = 0; i < c.stored.size(); ++i) {
      // Any NaN is accepted here; the parser's exact NaN bits are not checked.
      if (std::isnan(c.stored[i])) {
        EXPECT_TRUE(std::isnan(values[i])) << i;
      } else {
        EXPECT_EQ(values[i], c.stored[i]) << i;
      }
    }
  }
}

TEST(ConsoleInput, RealListArgumentsAreCheckedBeforeReading) {
  PipeConsole console("1 2\n");
  f64 values[4];
  u32 count = 0;
  // None of these refused calls may read the line, which the last call confirms by still finding
  // two values.
  EXPECT_EQ(CinRArr(u"x:", &count, nullptr, 4), VO_ERR_MISSING_ARGUMENT);
  EXPECT_EQ(CinRArr(u"x:", nullptr, values, 4), VO_ERR_MISSING_ARGUMENT);
  EXPECT_EQ(CinRArr(u"x:", &count, values, 0), VO_ERR_MISSING_ARGUMENT);
  count = 3;
  // A count of 3 with room for only 2 is answered as illegal parameters, not as a missing
  // argument.
  EXPECT_EQ(CinRArr(u"x:", &count, values, 2), VO_ERR_ILLEGAL_PARAMETERS);
  count = 0;
  EXPECT_EQ(CinRArr(u"x:", &count, values, 4), 0u);
  EXPECT_EQ(count, 2u) << "the line was still there";
}

// ---- Grid, destination, bytes ---------------------------------------------------------------

TEST(ConsoleInput, GridDescriptions) {
  struct Case {
    const char* input;
    ErrorCode status;
    u64 type;
    f64 first, last;
    u64 points;
  } cases[] = {
      {"3\n1\n2\n5\n", 0, 4, 1, 2, 5},
      {"0\n-5\n5\n3\n", 0, 1, -5, 5, 3},   // a linear grid may start at or below zero
      {"0\n0\n0\n1\n", 0, 1, 0, 0, 1},
      {"1\n-5\n1e-3\n1e3\n11\n", 0, 2, 1e-3, 1e3, 11},  // a logarithmic one may not
      {"2\n0\n0\n0\n0\n", VO_ERR_ILLEGAL_DATA, 0, 0, 0, 0},
      {"4\n1\n1\n2\n3\n", 0, 2, 1, 2, 3},  // 4 is no grid type: asked again
      {"4\n4\n7\n4\n", VO_ERR_ILLEGAL_DATA, 0, 0, 0, 0},
      {"0\n5\n1\n6\n2\n", 0, 1, 5, 6, 2},  // the last value below the first: asked again
      {"0\nnan\n", VO_ERR_ILLEGAL_DATA, 0, 0, 0, 0},
      {"0\n1\n2\n0\n0\n0\n0\n", VO_ERR_ILLEGAL_DATA, 0, 0, 0, 0},
      {"", VO_ERR_ILLEGAL_DATA, 0, 0, 0, 0},
  };
  // In these rows the stored type is the entered number plus one (0 gives 1, 1 gives 2, 3 gives
  // 4). An entry outside the allowed values is asked for again: a type of 4, a logarithmic start
  // of -5, a last value below the first, or a point count of 0. Four refused answers in a row, a
  // NaN, or the end of the input give VO_ERR_ILLEGAL_DATA, with every output left at 0.
  for (const Case& c : cases) {
    PipeConsole console(c.input);
    u64 type = 0, points = 0;
    f64 first = 0, last = 0;
    EXPECT_EQ(CinRArrGrid(&type, &first, &last, &points), c.status) << c.input;
    EXPECT_EQ(type, c.type) << c.input;
    EXPECT_EQ(first, c.first);
    EXPECT_EQ(last, c.last);
    EXPECT_EQ(points, c.points);
    // Every run, whether it succeeds or fails, begins its output with the heading.
    EXPECT_EQ(console.Output().rfind("\n\n Data-grid specifications:", 0), 0u);
  }
  u64 type, points;
  f64 first;
  // A null output pointer is answered with VO_ERR_MISSING_OUTPUT.
  EXPECT_EQ(CinRArrGrid(&type, &first, nullptr, &points), VO_ERR_MISSING_OUTPUT);
}

TEST(ConsoleInput, OutputDestination) {
  // 1 and 2 select a single destination. Any other answer gives 3, including 9, a non-number and
  // the end of the input.
  const std::pair<const char*, u32> cases[] = {{"1\n", 1}, {"2\n", 2}, {"9\n", 3}, {"x\n", 3}, {"", 3}};
  for (const auto& [input, destination] : cases) {
    PipeConsole console(input);
    EXPECT_EQ(CinOutputDestination(), destination) << input;
    // The choice list is printed the same way whatever the answer.
    EXPECT_EQ(console.Output(),
              " \n Print to:\n 1      only console\n 2      only file\n other  both console and file\n \n");
  }
}

TEST(ConsoleInput, BytesFromDigits) {
  PipeConsole console("0102ff\n00000001 11111111\n");
  u8 bytes[8] = {9, 9, 9, 9, 9, 9, 9, 9};
  // Hex digits give one byte per pair: 01, 02 and ff fill three bytes of the 8, and a zero follows
  // them.
  EXPECT_EQ(CinMemA("hex:", bytes, 8, 3), 0u);
  EXPECT_EQ(bytes[0], 0x01);
  EXPECT_EQ(bytes[1], 0x02);
  EXPECT_EQ(bytes[2], 0xFF);
  EXPECT_EQ(bytes[3], 0);
  // With a size of 2 only the first binary group, 00000001, is stored; the second group, 11111111,
  // is not.
  EXPECT_EQ(CinMemA("bin:", bytes, 2, 1), 0u);
  EXPECT_EQ(bytes[0], 0x01) << "room for one byte and the zero";
  EXPECT_EQ(bytes[1], 0);
}

// ---- Keys ----------------------------------------------------------------------------------

TEST(ConsoleInput, KeysFromAPipeAreTheNextCharacters) {
  // Two ASCII letters, then the same two-byte character twice. The first time it is read as one
  // wide key, the second time as two 8-bit bytes.
  PipeConsole console("ab\xC3\xA9\xC3\xA9");
  EXPECT_EQ(CinGetKey(0), u'a');
  EXPECT_EQ(CinGetKeyA(0), 'b');
  EXPECT_EQ(CinGetKey(0), u'\u00E9') << "wide keys are whole characters";
  EXPECT_EQ(CinGetKeyA(0), '\xC3') << "8-bit keys are bytes";
  EXPECT_EQ(CinGetKeyA(1), '\xA9');
  // The end of the input ends every wait, also one that asks for a key with a character.
  EXPECT_EQ(CinGetKey(0), 0);
  EXPECT_EQ(CinGetKeyA(0), 0);
  EXPECT_EQ(CinWaitKbHit(u"more?", 0), 0);
}

TEST(ConsoleInput, WaitForAKeyShowsPromptAndKey) {
  {
    // x is echoed after the prompt. The tab is read but not shown, and the null prompt prints
    // nothing.
    PipeConsole console("x\t");
    EXPECT_EQ(CinWaitKbHit(u"Go ", 0), u'x');
    EXPECT_EQ(CinWaitKbHitA(nullptr, 0), '\t');
    EXPECT_EQ(console.Output(), "Go x") << "a control key is not echoed";
  }
  // With terminal output, the prompt and the echoed key carry colour escapes even though the key
  // comes from the pipe.
  PipeConsole terminal("y", true);
  EXPECT_EQ(CinWaitKbHitA("Go ", 0), 'y');
  EXPECT_EQ(terminal.Output(), "\x1b[93mGo \x1b[96my\x1b[0m");
}

TEST(ConsoleInput, KeysFromATerminalInRawMode) {
  struct Case {
    const char* typedAhead;  // before the wait: dropped
    const char* first;       // typed once the wait began
    const char* key;         // then typed until taken
    // Passed as the reader's argument. With 1, a key that sends no character, such as an arrow or
    // a function key, ends the wait with 0.
    u32 any;
    // Selects the wide or the 8-bit reader. The 8-bit result goes through u8, so a byte above 127
    // is not sign-extended.
    bool wide;
    u32 expected;
  } cases[] = {
      {"", "", "q", 0, true, u'q'},
      {"x\n", "", "y", 0, true, u'y'},
      {"", "\x1b[A", "z", 0, true, u'z'},  // an arrow sends no character: skipped
      {"", "\x1b[A", "z", 1, false, 0},     // unless any key is asked for
      {"", "\x1bOP", "z", 1, true, 0},      // a function key
      {"", "", "\x03", 0, false, 3},        // Ctrl+C is a key, not a signal
      {"", "", "\xC3\xA4", 0, true, 0xE4},
  };
  // Each row gets a fresh terminal. The typed-ahead lines must reach the console before the wait
  // starts, so the reader has to drop them. The typist then keeps pressing until done is set.
  for (const Case& c : cases) {
    TerminalConsole terminal;
    terminal.TypeAhead(c.typedAhead);
    std::atomic<bool> done{false};
    terminal.PressWhenAsked(c.first, c.key, &done);
    // In the last row, the two typed bytes come back from the wide reader as the single character
    // 0xE4.
    const u32 key = c.wide ? u32(CinGetKey(c.any)) : u32(u8(CinGetKeyA(c.any)));
    // Setting done stops the typist loop, so the join in Output() can finish.
    done = true;
    EXPECT_EQ(key, c.expected) << c.first << c.key;
    EXPECT_FALSE(terminal.InRawMode()) << "the terminal's mode is restored";
  }
}

}  // namespace
