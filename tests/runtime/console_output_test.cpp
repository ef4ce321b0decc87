/*
 * Tests the console output routines by capturing what they write, both into a plain pipe and into
 * a console that behaves like a terminal. A table of cases runs each routine in its wide form and,
 * where one exists, its 8-bit form, and expects the same plain text from both. The other tests
 * check the terminal escapes for colours, clearing and cursor moves, and check that a pipe never
 * receives them. They also check how cursor queries fail without a terminal and how an error line
 * waits for a key.
 */
#include "runtime/console_output.h"

#include <gtest/gtest.h>

#include <string>

#include "runtime/console_input.h"
#include "runtime/errors.h"
#include "runtime/os/last_error.h"
#include "runtime/numflags.h"
#include "runtime/console_capture.h"

namespace {

using vo_test::PipeConsole;
using vo_test::TerminalConsole;

// One routine in both forms and the text it writes (no colours: a pipe gets plain text).
struct OutputCase {
  const char* name;
  void (*wide)();
  // When this is null, the test runs only the wide form.
  void (*narrow)();  // null: the routine has no 8-bit form, or it is shown elsewhere
  const char* text;
};

// Worked widths: with 5, the value 42 becomes "   42", and with 1 it is not padded; -12 in 4
// becomes " -12". INT64_MIN and all-ones 64-bit values print the invalid markers instead of
// digits. In the flag cases 0x4000 and 0x8000 each print NUM_I64OVERFLOW, and
// NUM_U32OVERFLOW_BELOW prints as NUM_U32OVERFLOW. The names follow a fixed order whatever order
// the bits were ORed in.
const OutputCase kOutputCases[] = {
    {"JoinedInOrder", [] { Cout(u"a", u"b", u"c", u"d", u"e", u"f"); },
     [] { CoutA("a", "b", "c", "d", "e", "f"); }, "abcdef"},
    {"NullPartsSkipped", [] { Cout(nullptr, u"b", nullptr, u"d"); }, [] { CoutA(nullptr, "b", nullptr, "d"); }, "bd"},
    {"StrNullAndEmpty", [] { CoutStr(nullptr); CoutStr(u""); CoutStr(u"x"); },
     [] { CoutStrA(nullptr); CoutStrA(""); CoutStrA("x"); }, "x"},
    {"Formatted", [] { Coutf(u"%d-%s", 42, "ok"); }, [] { CoutfA("%d-%s", 42, "ok"); }, "42-ok"},
    {"Prompt", [] { CoutPrompt(u"Go", u"!"); }, [] { CoutPromptA("Go", "!"); }, "Go!"},
    {"Chr", [] { CoutChr(u'Q'); }, [] { CoutChrA('Q'); }, "Q"},
    {"Char", [] { CoutChar(u"<", u'c', u">"); }, [] { CoutCharA("<", 'c', ">"); }, "<c>"},
    {"Bool", [] { CoutBool(u"b=", true, u";"); CoutBool(nullptr, false, nullptr); },
     [] { CoutBoolA("b=", true, ";"); CoutBoolA(nullptr, false, nullptr); }, "b=true;false"},
    {"DwordPadded", [] { CoutDword(u" n = ", 42, u"\n", 5, 10); }, [] { CoutDwordA(" n = ", 42, "\n", 5, 10); },
     " n =    42\n"},
    {"DwordWidthFilled", [] { CoutDword(u" n = ", 42, u"\n", 1, 10); }, [] { CoutDwordA(" n = ", 42, "\n", 1, 10); },
     " n = 42\n"},
    {"DwordHex", [] { CoutDword(nullptr, 0xBEEF, nullptr, 0, 16); }, [] { CoutDwordA(nullptr, 0xBEEF, nullptr, 0, 16); },
     "BEEF"},
    {"LongNegativePadded", [] { CoutLong(u"[", -12, u"]", 4, 10); }, [] { CoutLongA("[", -12, "]", 4, 10); }, "[ -12]"},
    {"Qlong", [] { CoutQlong(u"", -255, u"", 16); }, [] { CoutQlongA("", -255, "", 16); }, "-FF"},
    {"QlongInvalid", [] { CoutQlong(u"v=", INT64_MIN, u".", 10); }, [] { CoutQlongA("v=", INT64_MIN, ".", 10); },
     "v=_InvalidQLONG."},
    {"Qword", [] { CoutQword(u"", 18446744073709551614ull, u"", 10); },
     [] { CoutQwordA("", 18446744073709551614ull, "", 10); }, "18446744073709551614"},
    {"QwordInvalid", [] { CoutQword(u"v=", ~0ull, u".", 10); }, [] { CoutQwordA("v=", ~0ull, ".", 10); },
     "v=_InvalidQWORD."},
    {"Real", [] { CoutReal(u"x=", 1.5, u"|", 3, 10); }, [] { CoutRealA("x=", 1.5, "|", 3, 10); }, "x=1.50|"},
    {"Pointer", [] { CoutPointer(u"p=", 0x1F, u";"); CoutPointer(u"", 0, u";"); CoutPointer(u"", ~0ull, u""); },
     [] { CoutPointerA("p=", 0x1F, ";"); CoutPointerA("", 0, ";"); CoutPointerA("", ~0ull, ""); },
     "p=0x1F;NULL;INVALID"},
    {"NumFlagsPairsTwice", [] { CoutNumFlags(u"", 0x10 | 0x4000 | 0x8000, nullptr); },
     [] { CoutNumFlagsA("", 0x10 | 0x4000 | 0x8000, nullptr); }, "NUM_UNDEFINED NUM_I64OVERFLOW NUM_I64OVERFLOW "},
    {"NumFlagsOrder", [] { CoutNumFlags(u"f: ", NUM_BADRADIX | NUM_U32OVERFLOW_BELOW | NUM_ILLEGALCHAR, u"."); },
     [] { CoutNumFlagsA("f: ", NUM_BADRADIX | NUM_U32OVERFLOW_BELOW | NUM_ILLEGALCHAR, "."); },
     "f: NUM_ILLEGALCHAR NUM_U32OVERFLOW NUM_BADRADIX ."},
    {"ErrorText", [] { CoutError(0, u"Done", 0); }, [] { CoutErrorA(0, "Done", 0); }, "Done\n"},
    {"ErrorCode", [] { CoutError(22, u"ignored", 0); }, [] { CoutErrorA(22, "ignored", 0); },
     " Error 22: Missing argument(s)\n"},
    {"MemHex", [] { CoutMemA("m: ", "\x01\xAB", 2, 3); }, nullptr, "m: 01AB"},
    {"MemBinary", [] { CoutMemA("", "\x05", 1, 1); }, nullptr, "00000101"},
    // Wide text reaches the terminal as UTF-8; a lone surrogate as the replacement character.
    {"WideAsUtf8", [] { Cout(u"Gr\u00FC\u00DFe \u2211 \U0001F600"); }, nullptr,
     "Gr\xC3\xBC\xC3\x9F" "e \xE2\x88\x91 \xF0\x9F\x98\x80"},
    {"LoneSurrogate", [] { const wch s[] = {u'a', 0xD800, u'b', 0}; CoutStr(s); }, nullptr, "a\xEF\xBF\xBD" "b"},
    {"Utf8PassesThrough", [] { CoutA("\xC3\xA4"); }, nullptr, "\xC3\xA4"},
};

class OutputTable : public testing::TestWithParam<OutputCase> {};

TEST_P(OutputTable, PipeGetsThePlainText) {
  const OutputCase& c = GetParam();
  {
    // Each form gets its own capture, so the wide output cannot leak into the 8-bit comparison.
    PipeConsole console;
    c.wide();
    EXPECT_EQ(console.Output(), c.text) << "wide";
  }
  if (c.narrow) {
    PipeConsole console;
    c.narrow();
    EXPECT_EQ(console.Output(), c.text) << "8-bit";
  }
}

// The case name becomes the test name, so every name in the table must be unique and usable as an
// identifier.
INSTANTIATE_TEST_SUITE_P(Console, OutputTable, testing::ValuesIn(kOutputCases),
                         [](const testing::TestParamInfo<OutputCase>& info) { return std::string(info.param.name); });

// On a terminal the coloured routines wrap their text in the colour and return to the normal
// text (id 0) when done; plain routines add nothing.
TEST(ConsoleOutput, TerminalGetsColoursThatEndInNormalText) {
  const char* kNormal = "\x1b[0m";
  struct Case {
    void (*write)();
    std::string text;
  } cases[] = {
      {[] { Cout(u"plain"); }, "plain"},
      {[] { CoutPrompt(u"Go"); }, std::string("\x1b[93mGo") + kNormal},
      {[] { CoutPromptA("Go"); }, std::string("\x1b[93mGo") + kNormal},
      {[] { CoutError(0, u"Done", 0); }, std::string("\x1b[91mDone\n") + kNormal},
      {[] { CoutErrorA(3, nullptr, 0); }, std::string("\x1b[91m Error 3: Internal system error\n") + kNormal},
  };
  for (const Case& c : cases) {
    // With true as the second argument the capture counts as a terminal, which makes the routines
    // emit escapes.
    PipeConsole console("", true);
    c.write();
    EXPECT_EQ(console.Output(), c.text);
  }
}

TEST(ConsoleOutput, ColourIdsSelectTheirTerminalColours) {
  const char* kSequences[] = {"\x1b[0m", "\x1b[91m", "\x1b[92m", "\x1b[94m", "\x1b[93m", "\x1b[96m", "\x1b[95m",
                              "\x1b[37m", "\x1b[0m", "\x1b[0m"};
  for (u32 id = 0; id < std::size(kSequences); ++id) {
    // Ids 8 and 9 both expect the normal-text escape; id 9 asks with all ones to cover that value.
    const u32 asked = id == 9 ? 0xFFFFFFFFu : id;  // 8 and all ones are normal text too
    PipeConsole terminal("", true);
    EXPECT_TRUE(ConSetTextColorID(asked));
    EXPECT_EQ(terminal.Output(), kSequences[id]) << id;
    // The same call without a terminal returns false and writes nothing.
    PipeConsole pipe;
    EXPECT_FALSE(ConSetTextColorID(asked)) << "no terminal, nothing to colour";
    EXPECT_EQ(pipe.Output(), "");
  }
}

TEST(ConsoleOutput, ScreenControlOnATerminal) {
  struct Case {
    void (*control)();
    const char* sequence;
  } cases[] = {
      {[] { ConClear(); }, "\x1b[H\x1b[J"},
      {[] { ConClearEndOfLine(); }, "\x1b[K"},
      {[] { ConClearEndOfScreen(); }, "\x1b[J"},
      // Five cells of row 0, then the cursor to (0, 0).
      {[] { ConClearSection(0, 0, 5, 0, true); }, "\x1b" "7\x1b[1;1H\x1b[5X\x1b" "8\x1b[1;1H"},
      // An end beyond the 80 columns is the last column, which itself stays.
      {[] { ConClearSection(70, 2, 500, 2, false); }, "\x1b" "7\x1b[3;71H\x1b[9X\x1b" "8"},
      // Across rows: the rest of row 0 from column 78, then row 1 up to column 3.
      {[] { ConClearSection(78, 0, 3, 1, false); }, "\x1b" "7\x1b[1;79H\x1b[2X\x1b" "8\x1b" "7\x1b[2;1H\x1b[3X\x1b" "8"},
      {[] { ConClearSection(5, 3, 5, 3, true); }, ""},  // an empty run does nothing
      {[] { ConClearSection(9, 3, 2, 3, true); }, ""},
  };
  // Every control runs twice, first on a terminal and then on a pipe, and the pipe must stay
  // empty.
  for (const Case& c : cases) {
    PipeConsole terminal("", true);
    c.control();
    EXPECT_EQ(terminal.Output(), c.sequence);
    PipeConsole pipe;
    c.control();
    EXPECT_EQ(pipe.Output(), "") << "no escapes in redirected output";
  }
}

TEST(ConsoleOutput, CursorLocationFromAndToTheTerminal) {
  TerminalConsole terminal;
  // The terminal reports row 5, column 10, counted from 1. The routine stores them counted from 0,
  // so x is 9 and y is 4.
  terminal.AnswerCursorQuery(5, 10);
  // This input is queued before the query, so the routine must keep it while it reads the cursor
  // report.
  terminal.Type("typed ahead\n");
  u32 x = 0, y = 0;
  ASSERT_EQ(ConGetOrSetCursorLocation(&x, &y, true), 0u);
  EXPECT_EQ(x, 9u);
  EXPECT_EQ(y, 4u);
  // Keys typed while the console asked stay for the next reader.
  wch line[32];
  EXPECT_EQ(CinToBuffer(u"", line, 32, 0x8000), 0u);
  EXPECT_EQ(std::u16string(line), u"typed ahead");
  x = 7;
  y = 2;
  // Setting works the other way: x 7 and y 2 go out as the one-based escape "row 3; column 8".
  EXPECT_EQ(ConGetOrSetCursorLocation(&x, &y, false), 0u);
  EXPECT_NE(terminal.Output().find("\x1b[3;8H"), std::string::npos);
}

TEST(ConsoleOutput, CursorLocationWithoutATerminalIsAConsoleError) {
  PipeConsole pipe;
  u32 x = 1, y = 1;
  // Without a terminal the routine returns 5 and sets the invalid-handle error. It does this for
  // getting, for setting and for a null pointer, and writes nothing.
  EXPECT_EQ(ConGetOrSetCursorLocation(&x, &y, true), 5u);
  EXPECT_EQ(OsLastError, OS_ERROR_INVALID_HANDLE);  // the system's "invalid handle"
  EXPECT_EQ(ConGetOrSetCursorLocation(&x, &y, false), 5u);
  EXPECT_EQ(ConGetOrSetCursorLocation(nullptr, &y, true), 5u);
  EXPECT_EQ(pipe.Output(), "");
}

TEST(ConsoleOutput, ErrorLineWaitsForAKeyWhenAsked) {
  PipeConsole console("k");
  // A last argument of 1 adds a blank line and the prompt, then echoes the key read from the
  // capture's input, here "k".
  CoutError(0, u"Stop", 1);
  EXPECT_EQ(console.Output(), "Stop\n\n Hit any key to continuek");
}

}  // namespace
