/*
 * Checks the status-code layer: each named ErrorCode against its number and its narrow and wide
 * texts, the fallback text for numbers without a name, and how high bits of a code are dropped
 * before the lookup. It also checks the single buffer behind the wide text, and the translation of
 * Windows error numbers and errno values into codes. The OsLastError tests fix the order of set,
 * fetch and clear, where a fetch replaces the raw number with its translated code.
 */
#include "runtime/errors.h"

#include <gtest/gtest.h>

#include <string>

#include "runtime/os/last_error.h"

using namespace vo;

namespace {

// One row of the text table. The name and the number are held apart so the test can prove the enum
// still carries the listed value.
struct TextCase {
  ErrorCode name;  // the status by its name
  u32 code;        // the number it must stand for
  const char* text;
};

// Every named code with its number and its text; anything else reads "Unnamed error".
const TextCase kNamed[] = {
    {VO_OK, 0, ""},
    {VO_ERR_ALLOCATION, 1, "Allocation failure"},
    {VO_ERR_CANNOT_START_APP, 2, "Cannot start Application"},
    {VO_ERR_INTERNAL_SYSTEM, 3, "Internal system error"},
    {VO_ERR_SHELL_COMMAND, 4, "Shell command error"},
    {VO_ERR_CONSOLE, 5, "Console management error"},
    {VO_ERR_CLIPBOARD, 6, "Clipboard access error"},
    {VO_ERR_MISSING_MODULE, 7, "Missing module"},
    {VO_ERR_INTERFACE, 8, "Interface error"},
    {VO_ERR_NOT_IMPLEMENTED, 9, "Not yet implemented"},
    {VO_ERR_UNKNOWN_COMMAND, 10, "Unknown command"},
    {VO_ERR_ILLEGAL_MODE, 11, "Illegal mode"},
    {VO_ERR_NOT_THIS_ITEM, 12, "Not this list item"},
    {VO_ERR_MISSING_ITEM, 13, "Missing list item"},
    {VO_ERR_MISSING_INPUT, 14, "Missing input data"},
    {VO_ERR_ILLEGAL_DATA, 15, "Illegal data"},
    {VO_ERR_ILLEGAL_DATA_TYPE, 16, "Illegal data type"},
    {VO_ERR_ILLEGAL_DATA_SIZE, 17, "Illegal data size"},
    {VO_ERR_MISSING_OUTPUT, 18, "Missing output buffer"},
    {VO_ERR_OUTPUT_OVERRUN, 19, "Output buffer overrun"},
    {VO_ERR_MISSING_FUNCTION, 20, "Missing/unknown function"},
    {VO_ERR_MISSING_PARAMETERS, 21, "Missing parameters"},
    {VO_ERR_MISSING_ARGUMENT, 22, "Missing argument(s)"},
    {VO_ERR_MISSING_DATA_OBJECT, 23, "Missing cVoData object"},
    {VO_ERR_ILLEGAL_INPUT, 24, "Illegal input"},
    {VO_ERR_ILLEGAL_PARAMETERS, 25, "Illegal parameters"},
    {VO_ERR_ILLEGAL_ARGUMENT, 26, "Illegal argument"},
    {VO_ERR_ILLEGAL_FORMAT, 27, "Illegal format"},
    {VO_ERR_WRONG_INPUT_FORMAT, 28, "Wrong input format"},
    {VO_ERR_WRONG_OUTPUT_FORMAT, 29, "Wrong output format"},
    {VO_ERR_WRONG_PARAMETER_COUNT, 30, "Wrong parameters count"},
    {VO_ERR_WRONG_ARGUMENT_COUNT, 31, "Wrong arguments count"},
    {VO_ERR_SIZE_MISMATCH, 32, "Size mismatch"},
    {VO_ERR_NO_SOLUTION, 33, "No solution"},
    {VO_ERR_MULTIPLE_SOLUTIONS, 34, "Multiple solutions"},
    {VO_ERR_SOLUTION_NOT_FOUND, 35, "Solution not found"},
    {VO_ERR_NO_CONVERGENCE, 36, "No convergence"},
    {VO_ERR_TIME_LIMIT, 37, "Time limit exceeded"},
    {VO_ERR_TOO_MANY_ITEMS, 38, "Too many items"},
    {VO_ERR_TOO_MANY_ITERATIONS, 39, "Too many iterations"},
    {VO_ERR_DIVISION_BY_ZERO, 40, "Division by zero"},
    {VO_ERR_OVERFLOW, 41, "Overflow"},
    {VO_ERR_UNDERFLOW, 42, "Underflow"},
    {VO_ERR_MATRIX_OPERATION, 43, "Matrix operation failure"},
    {VO_ERR_UNKNOWN_ID, 44, "Unknown ID"},
    {VO_ERR_DUPLICATE_ID, 45, "Duplicate ID"},
    {VO_ERR_IMPOSSIBLE_TASK, 46, "Impossible task"},
    {VO_ERR_INTERNAL, 47, "Internal error"},
    {VO_ERR_FILE_SYSTEM, 48, "File system error"},
    {VO_ERR_MISSING_DISK, 49, "Missing disk"},
    {VO_ERR_BAD_DISK_FAT, 50, "Bad disk FAT"},
    {VO_ERR_DISK_NOT_READY, 51, "Disk not ready"},
    {VO_ERR_WRONG_DISK, 52, "Wrong disk"},
    {VO_ERR_DISK_FULL, 53, "Disk is full"},
    {VO_ERR_WRITE_PROTECTED, 54, "Disk is write protected"},
    {VO_ERR_MISSING_FOLDER, 55, "Missing folder"},
    {VO_ERR_MISSING_FILE, 56, "Missing file"},
    {VO_ERR_FILE_SHARING, 57, "File sharing error"},
    {VO_ERR_FILE_NOT_ACCESSIBLE, 58, "File not accessible"},
    {VO_ERR_ILLEGAL_FILE_NAME, 59, "Illegal file name"},
    {VO_ERR_ILLEGAL_FILE, 60, "Illegal file"},
    {VO_ERR_BAD_FILE_DISCRIMINATOR, 61, "Bad file discriminator"},
    {VO_ERR_UNEXPECTED_FILE_END, 62, "Unexpected file end"},
    {VO_ERR_UNDEFINED_FILE, 63, "Undefined file"},
    {VO_ERR_UNKNOWN_FUNCTION, 64, "Unknown function"},
    {VO_ERR_UNKNOWN_DATA_SOURCE, 65, "Unknown data source"},
    {VO_ERR_UNKNOWN_EXPERIMENT, 66, "Unknown experiment"},
    {VO_ERR_TASK_SCRIPT, 67, "Missing/Invalid evaluation task script"},
    {VO_ERR_UNKNOWN_TASK, 68, "Unknown evaluation procedure"},
    {VO_ERR_UNKNOWN_TASK_MODE, 69, "Unknown evaluation procedure mode"},
    {VO_ERR_ILLEGAL_EVAL_WINDOW, 70, "Illegal evaluation window"},
    {VO_ERR_EVAL_WINDOW_TOO_SMALL, 71, "Evaluation window is too small"},
    {VO_ERR_UNSORTED, 72, "Expected a sorted array"},
    {VO_ERR_TOO_MANY_CALLS, 73, "Too many function calls"},
    {VO_ERR_MIXED_SCORING, 80, "Mixed scoring type"},
    {VO_ERR_SCRIPT, 82, "Missing or illegal script"},
    {VO_ERR_MOL_SCRIPT_TYPE, 256, "Unkown mol-script type"},
};

// Builds the expected wide text by zero-extending each byte; going through unsigned char keeps a
// byte of 0x80 or above from being sign-extended. This is a plain widening, not a UTF-8 decode,
// which is enough because the table's texts are plain ASCII.
std::u16string Widened(const char* s) {
  std::u16string w;
  for (; *s; ++s) w.push_back(static_cast<char16_t>(static_cast<unsigned char>(*s)));
  return w;
}

TEST(ErrorTexts, EveryNamedCodeInBothForms) {
  // Pins the row count so that a dropped row fails too. The numbers skip 74 to 79, 81 and 83 to
  // 255, and the unnamed-code test probes those gaps.
  EXPECT_EQ(std::size(kNamed), 77u);
  for (const auto& c : kNamed) {
    // Compares the enumerator with the literal number, so a renumbered enum fails here and not
    // only in the text lookups.
    EXPECT_EQ(c.name, c.code) << c.text;
    EXPECT_STREQ(VoErrorStringA(c.code), c.text) << c.code;
    // The wide text is copied into a u16string at once because it lives in a shared buffer, as a
    // later test shows.
    EXPECT_EQ(std::u16string(VoErrorString(c.code)), Widened(c.text)) << c.code;
  }
}

// Numbers in the gaps of the table, and just above the largest named code, read "Unnamed error".
// The expectations show that bits from 0x80000 upward are dropped before the lookup: 0x80100
// leaves 0x100, which is 256, the mol-script row, and 0xFFF80000 | 56 leaves 56, "Missing file".
// 0x7FFFF, with every kept bit set, matches no row.
TEST(ErrorTexts, UnnamedCodesAndTheMask) {
  for (u32 code : {74u, 79u, 81u, 83u, 255u, 257u, 0x7FFFFu})
    EXPECT_STREQ(VoErrorStringA(code), "Unnamed error") << code;
  EXPECT_EQ(VO_ERR_ALLOC, 0x80001u);
  EXPECT_STREQ(VoErrorStringA(VO_ERR_ALLOC), "Allocation failure");
  EXPECT_STREQ(VoErrorStringA(0x80100), "Unkown mol-script type");
  EXPECT_STREQ(VoErrorStringA(0xFFF80000u | 56u), "Missing file");
  // Code 0 yields the empty text of VO_OK, not a null pointer, so the result can be printed
  // without a check.
  EXPECT_NE(VoErrorStringA(0), nullptr);
}

// VoErrorString answers with the same buffer on every call and overwrites it. A caller that keeps
// a text across another lookup must copy it first; here the first pointer reads "Disk is full"
// after the second call.
TEST(ErrorTexts, WideTextLivesInOneStaticBuffer) {
  const wch* first = VoErrorString(56);
  EXPECT_EQ(std::u16string(first), u"Missing file");
  const wch* second = VoErrorString(53);
  EXPECT_EQ(first, second);
  EXPECT_EQ(std::u16string(first), u"Disk is full");
}

// Each pair is a Windows error number and the code it must become. Several numbers share a code (5
// and 12, 15 and 20, 32 and 33), and 1, 80, 87 and ~0u all end up as VO_ERR_FILE_SYSTEM.
TEST(OsErrorTranslation, WindowsNumbersToCodes) {
  const std::pair<u32, ErrorCode> table[] = {
      {0, VO_OK},                       {2, VO_ERR_MISSING_FILE},      {3, VO_ERR_MISSING_FOLDER},
      {5, VO_ERR_FILE_NOT_ACCESSIBLE},  {12, VO_ERR_FILE_NOT_ACCESSIBLE}, {15, VO_ERR_MISSING_DISK},
      {20, VO_ERR_MISSING_DISK},        {19, VO_ERR_WRITE_PROTECTED},  {21, VO_ERR_DISK_NOT_READY},
      {26, VO_ERR_BAD_DISK_FAT},        {32, VO_ERR_FILE_SHARING},     {33, VO_ERR_FILE_SHARING},
      {34, VO_ERR_WRONG_DISK},          {39, VO_ERR_DISK_FULL},        {1, VO_ERR_FILE_SYSTEM},
      {87, VO_ERR_FILE_SYSTEM},         {80, VO_ERR_FILE_SYSTEM},      {~0u, VO_ERR_FILE_SYSTEM}};
  for (auto [os, code] : table) EXPECT_EQ(OsErrorToErrorCode(os), code) << os;
}

// SetOsLastError stores the raw number. FetchOsLastError translates it and writes the translated
// code back into OsLastError. After ClearOsLastError, RecordOsLastError reads 0, and a number set
// through OsSetThreadLastError is what the next fetch translates.
TEST(OsLastError, RecordFetchAndClear) {
  SetOsLastError(87);
  EXPECT_EQ(OsLastError, 87u);
  EXPECT_EQ(FetchOsLastError(), VO_ERR_FILE_SYSTEM);
  EXPECT_EQ(OsLastError, VO_ERR_FILE_SYSTEM);
  ClearOsLastError();
  EXPECT_EQ(RecordOsLastError(), 0u);
  EXPECT_EQ(OsLastError, 0u);
  OsSetThreadLastError(2);
  EXPECT_EQ(FetchOsLastError(), VO_ERR_MISSING_FILE);
}

// ENOENT alone cannot tell a missing file from a missing folder, so the path is consulted. Under
// /tmp, which exists, it becomes 2; under a path whose folder is missing it becomes 3.
// OsRecordErrno answers the translated number, which OsErrorToErrorCode turns into a code.
TEST(OsLastError, ErrnoMapping) {
  EXPECT_EQ(OsErrnoToWindowsError(ENOENT, "/tmp/surely-missing-file"), 2u);
  EXPECT_EQ(OsErrnoToWindowsError(ENOENT, "/surely/missing/folder/file"), 3u);
  EXPECT_EQ(OsErrnoToWindowsError(EACCES), 5u);
  EXPECT_EQ(OsErrnoToWindowsError(EPERM), 5u);
  EXPECT_EQ(OsErrnoToWindowsError(ENOSPC), 39u);
  EXPECT_EQ(OsErrnoToWindowsError(EEXIST), 80u);
  EXPECT_EQ(OsErrnoToWindowsError(EROFS), 19u);
  EXPECT_EQ(OsErrorToErrorCode(OsRecordErrno(ENOSPC)), VO_ERR_DISK_FULL);
}

}  // namespace
