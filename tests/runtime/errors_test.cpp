#include "runtime/errors.h"

#include <gtest/gtest.h>

#include <string>

#include "runtime/os/last_error.h"

namespace {

struct TextCase {
  u32 code;
  const char* text;
};

// Every named code with its text; anything else reads "Unnamed error".
const TextCase kNamed[] = {
    {0, ""}, {1, "Allocation failure"}, {2, "Cannot start Application"}, {3, "Internal system error"},
    {4, "Shell command error"}, {5, "Console management error"}, {6, "Clipboard access error"},
    {7, "Missing module"}, {8, "Interface error"}, {9, "Not yet implemented"}, {10, "Unknown command"},
    {11, "Illegal mode"}, {12, "Not this list item"}, {13, "Missing list item"}, {14, "Missing input data"},
    {15, "Illegal data"}, {16, "Illegal data type"}, {17, "Illegal data size"}, {18, "Missing output buffer"},
    {19, "Output buffer overrun"}, {20, "Missing/unknown function"}, {21, "Missing parameters"},
    {22, "Missing argument(s)"}, {23, "Missing cVoData object"}, {24, "Illegal input"},
    {25, "Illegal parameters"}, {26, "Illegal argument"}, {27, "Illegal format"}, {28, "Wrong input format"},
    {29, "Wrong output format"}, {30, "Wrong parameters count"}, {31, "Wrong arguments count"},
    {32, "Size mismatch"}, {33, "No solution"}, {34, "Multiple solutions"}, {35, "Solution not found"},
    {36, "No convergence"}, {37, "Time limit exceeded"}, {38, "Too many items"}, {39, "Too many iterations"},
    {40, "Division by zero"}, {41, "Overflow"}, {42, "Underflow"}, {43, "Matrix operation failure"},
    {44, "Unknown ID"}, {45, "Duplicate ID"}, {46, "Impossible task"}, {47, "Internal error"},
    {48, "File system error"}, {49, "Missing disk"}, {50, "Bad disk FAT"}, {51, "Disk not ready"},
    {52, "Wrong disk"}, {53, "Disk is full"}, {54, "Disk is write protected"}, {55, "Missing folder"},
    {56, "Missing file"}, {57, "File sharing error"}, {58, "File not accessible"}, {59, "Illegal file name"},
    {60, "Illegal file"}, {61, "Bad file discriminator"}, {62, "Unexpected file end"}, {63, "Undefined file"},
    {64, "Unknown function"}, {65, "Unknown data source"}, {66, "Unknown experiment"},
    {67, "Missing/Invalid evaluation task script"}, {68, "Unknown evaluation procedure"},
    {69, "Unknown evaluation procedure mode"}, {70, "Illegal evaluation window"},
    {71, "Evaluation window is too small"}, {72, "Expected a sorted array"}, {73, "Too many function calls"},
    {80, "Mixed scoring type"}, {82, "Missing or illegal script"}, {256, "Unkown mol-script type"},
};

std::u16string Widened(const char* s) {
  std::u16string w;
  for (; *s; ++s) w.push_back(static_cast<char16_t>(static_cast<unsigned char>(*s)));
  return w;
}

TEST(ErrorTexts, EveryNamedCodeInBothForms) {
  EXPECT_EQ(std::size(kNamed), 77u);
  for (const auto& c : kNamed) {
    EXPECT_STREQ(VoErrorStringA(c.code), c.text) << c.code;
    EXPECT_EQ(std::u16string(VoErrorString(c.code)), Widened(c.text)) << c.code;
  }
}

TEST(ErrorTexts, UnnamedCodesAndTheMask) {
  for (u32 code : {74u, 79u, 81u, 83u, 255u, 257u, 0x7FFFFu})
    EXPECT_STREQ(VoErrorStringA(code), "Unnamed error") << code;
  EXPECT_STREQ(VoErrorStringA(0x80001), "Allocation failure");
  EXPECT_STREQ(VoErrorStringA(0x80100), "Unkown mol-script type");
  EXPECT_STREQ(VoErrorStringA(0xFFF80000u | 56u), "Missing file");
  EXPECT_NE(VoErrorStringA(0), nullptr);
}

TEST(ErrorTexts, WideTextLivesInOneStaticBuffer) {
  const wch* first = VoErrorString(56);
  EXPECT_EQ(std::u16string(first), u"Missing file");
  const wch* second = VoErrorString(53);
  EXPECT_EQ(first, second);
  EXPECT_EQ(std::u16string(first), u"Disk is full");
}

TEST(OsErrorTranslation, WindowsNumbersToCodes) {
  const std::pair<u32, u32> table[] = {{0, 0},   {2, 56},  {3, 55},  {5, 58},  {12, 58}, {15, 49},
                                       {20, 49}, {19, 54}, {21, 51}, {26, 50}, {32, 57}, {33, 57},
                                       {34, 52}, {39, 53}, {1, 48},  {87, 48}, {80, 48}, {~0u, 48}};
  for (auto [os, code] : table) EXPECT_EQ(OsErrorToErrorCode(os), code) << os;
}

TEST(OsLastError, RecordFetchAndClear) {
  SetOsLastError(87);
  EXPECT_EQ(OsLastError, 87u);
  EXPECT_EQ(FetchOsLastError(), 48u);
  EXPECT_EQ(OsLastError, 48u);
  ClearOsLastError();
  EXPECT_EQ(RecordOsLastError(), 0u);
  EXPECT_EQ(OsLastError, 0u);
  OsSetThreadLastError(2);
  EXPECT_EQ(FetchOsLastError(), 56u);
}

TEST(OsLastError, ErrnoMapping) {
  EXPECT_EQ(OsErrnoToWindowsError(ENOENT, "/tmp/surely-missing-file"), 2u);
  EXPECT_EQ(OsErrnoToWindowsError(ENOENT, "/surely/missing/folder/file"), 3u);
  EXPECT_EQ(OsErrnoToWindowsError(EACCES), 5u);
  EXPECT_EQ(OsErrnoToWindowsError(EPERM), 5u);
  EXPECT_EQ(OsErrnoToWindowsError(ENOSPC), 39u);
  EXPECT_EQ(OsErrnoToWindowsError(EEXIST), 80u);
  EXPECT_EQ(OsErrnoToWindowsError(EROFS), 19u);
  EXPECT_EQ(OsErrorToErrorCode(OsRecordErrno(ENOSPC)), 53u);
}

}  // namespace
