#include "runtime/errors.h"

#include "runtime/os/last_error.h"

u32 OsLastError = 0;

namespace {

constexpr const char* kTexts[74] = {
    "",
    "Allocation failure",
    "Cannot start Application",
    "Internal system error",
    "Shell command error",
    "Console management error",
    "Clipboard access error",
    "Missing module",
    "Interface error",
    "Not yet implemented",
    "Unknown command",
    "Illegal mode",
    "Not this list item",
    "Missing list item",
    "Missing input data",
    "Illegal data",
    "Illegal data type",
    "Illegal data size",
    "Missing output buffer",
    "Output buffer overrun",
    "Missing/unknown function",
    "Missing parameters",
    "Missing argument(s)",
    "Missing cVoData object",
    "Illegal input",
    "Illegal parameters",
    "Illegal argument",
    "Illegal format",
    "Wrong input format",
    "Wrong output format",
    "Wrong parameters count",
    "Wrong arguments count",
    "Size mismatch",
    "No solution",
    "Multiple solutions",
    "Solution not found",
    "No convergence",
    "Time limit exceeded",
    "Too many items",
    "Too many iterations",
    "Division by zero",
    "Overflow",
    "Underflow",
    "Matrix operation failure",
    "Unknown ID",
    "Duplicate ID",
    "Impossible task",
    "Internal error",
    "File system error",
    "Missing disk",
    "Bad disk FAT",
    "Disk not ready",
    "Wrong disk",
    "Disk is full",
    "Disk is write protected",
    "Missing folder",
    "Missing file",
    "File sharing error",
    "File not accessible",
    "Illegal file name",
    "Illegal file",
    "Bad file discriminator",
    "Unexpected file end",
    "Undefined file",
    "Unknown function",
    "Unknown data source",
    "Unknown experiment",
    "Missing/Invalid evaluation task script",
    "Unknown evaluation procedure",
    "Unknown evaluation procedure mode",
    "Illegal evaluation window",
    "Evaluation window is too small",
    "Expected a sorted array",
    "Too many function calls",
};

wch gErrorTextBuffer[256];

}  // namespace

VO_API const char* VoErrorStringA(u32 code) {
  code &= 0x7FFFF;
  if (code < 74) return kTexts[code];
  switch (code) {
    case 80: return "Mixed scoring type";
    case 82: return "Missing or illegal script";
    case 256: return "Unkown mol-script type";
    default: return "Unnamed error";
  }
}

VO_API const wch* VoErrorString(u32 code) {
  const char* text = VoErrorStringA(code);
  u64 i = 0;
  for (; text[i] && i < 255; ++i) gErrorTextBuffer[i] = static_cast<wch>(static_cast<signed char>(text[i]));
  gErrorTextBuffer[i] = 0;
  return gErrorTextBuffer;
}

VO_API void SetOsLastError(u32 value) {
  OsSetThreadLastError(value);
  OsLastError = value;
}

VO_API void ClearOsLastError() { SetOsLastError(0); }

VO_API u32 RecordOsLastError() {
  OsLastError = OsThreadLastError();
  return OsLastError;
}

VO_API u32 FetchOsLastError() {
  OsLastError = OsErrorToErrorCode(RecordOsLastError());
  return OsLastError;
}

VO_API ErrorCode OsErrorToErrorCode(u32 osError) {
  switch (osError) {
    case 0: return VO_OK;
    case 2: return 56;
    case 3: return 55;
    case 5:
    case 12: return 58;
    case 15:
    case 20: return 49;
    case 19: return 54;
    case 21: return 51;
    case 26: return 50;
    case 32:
    case 33: return 57;
    case 34: return 52;
    case 39: return 53;
    default: return VO_ERR_FILE_SYSTEM;
  }
}
