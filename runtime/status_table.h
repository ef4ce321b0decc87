// The library's status codes: every code with its name and its text, in one list.
//
// A routine reports failure as an ErrorCode (u32): 0 is success, bits 0 to 18 carry the code,
// bit 19 may mark a failure of the resource kind on top of it (VO_ERR_ALLOC). The names below
// become enumerators in runtime/vo_types.h; VoErrorStringA (runtime/errors.cpp) answers the
// texts from the same list, and any code not listed reads "Unnamed error".
//
// Groups: 1 to 47 general failures, 48 to 63 file-system failures, 64 to 71, 80, 82 and 256
// failures of the data, evaluation and scripting layers, 72 and 73 failures of numerical
// drivers.
//
// To add a status: add one line X(NAME, code, "text") at its code's place. A folder may give a
// code a second name where that says more at its call sites (BRUKER_CANCELLED for "the dialog
// was cancelled"); define such an alias from the name here, never from a number.
#pragma once

#define VO_STATUS_TABLE(X)                                                        \
  X(VO_OK, 0, "")                                                                 \
  X(VO_ERR_ALLOCATION, 1, "Allocation failure")                                   \
  X(VO_ERR_CANNOT_START_APP, 2, "Cannot start Application")                      \
  X(VO_ERR_INTERNAL_SYSTEM, 3, "Internal system error")                          \
  X(VO_ERR_SHELL_COMMAND, 4, "Shell command error")                              \
  X(VO_ERR_CONSOLE, 5, "Console management error")                               \
  X(VO_ERR_CLIPBOARD, 6, "Clipboard access error")                               \
  X(VO_ERR_MISSING_MODULE, 7, "Missing module")                                  \
  X(VO_ERR_INTERFACE, 8, "Interface error")                                      \
  X(VO_ERR_NOT_IMPLEMENTED, 9, "Not yet implemented")                            \
  X(VO_ERR_UNKNOWN_COMMAND, 10, "Unknown command")                               \
  X(VO_ERR_ILLEGAL_MODE, 11, "Illegal mode")                                     \
  X(VO_ERR_NOT_THIS_ITEM, 12, "Not this list item")                              \
  X(VO_ERR_MISSING_ITEM, 13, "Missing list item")                                \
  X(VO_ERR_MISSING_INPUT, 14, "Missing input data")                              \
  X(VO_ERR_ILLEGAL_DATA, 15, "Illegal data")                                     \
  X(VO_ERR_ILLEGAL_DATA_TYPE, 16, "Illegal data type")                           \
  X(VO_ERR_ILLEGAL_DATA_SIZE, 17, "Illegal data size")                           \
  X(VO_ERR_MISSING_OUTPUT, 18, "Missing output buffer")                          \
  X(VO_ERR_OUTPUT_OVERRUN, 19, "Output buffer overrun")                          \
  X(VO_ERR_MISSING_FUNCTION, 20, "Missing/unknown function")                     \
  X(VO_ERR_MISSING_PARAMETERS, 21, "Missing parameters")                         \
  X(VO_ERR_MISSING_ARGUMENT, 22, "Missing argument(s)")                          \
  X(VO_ERR_MISSING_DATA_OBJECT, 23, "Missing cVoData object")                    \
  X(VO_ERR_ILLEGAL_INPUT, 24, "Illegal input")                                   \
  X(VO_ERR_ILLEGAL_PARAMETERS, 25, "Illegal parameters")                         \
  X(VO_ERR_ILLEGAL_ARGUMENT, 26, "Illegal argument")                             \
  X(VO_ERR_ILLEGAL_FORMAT, 27, "Illegal format")                                 \
  X(VO_ERR_WRONG_INPUT_FORMAT, 28, "Wrong input format")                         \
  X(VO_ERR_WRONG_OUTPUT_FORMAT, 29, "Wrong output format")                       \
  X(VO_ERR_WRONG_PARAMETER_COUNT, 30, "Wrong parameters count")                  \
  X(VO_ERR_WRONG_ARGUMENT_COUNT, 31, "Wrong arguments count")                    \
  X(VO_ERR_SIZE_MISMATCH, 32, "Size mismatch")                                   \
  X(VO_ERR_NO_SOLUTION, 33, "No solution")                                       \
  X(VO_ERR_MULTIPLE_SOLUTIONS, 34, "Multiple solutions")                         \
  X(VO_ERR_SOLUTION_NOT_FOUND, 35, "Solution not found")                         \
  X(VO_ERR_NO_CONVERGENCE, 36, "No convergence")                                 \
  X(VO_ERR_TIME_LIMIT, 37, "Time limit exceeded")                                \
  X(VO_ERR_TOO_MANY_ITEMS, 38, "Too many items")                                 \
  X(VO_ERR_TOO_MANY_ITERATIONS, 39, "Too many iterations")                       \
  X(VO_ERR_DIVISION_BY_ZERO, 40, "Division by zero")                             \
  X(VO_ERR_OVERFLOW, 41, "Overflow")                                             \
  X(VO_ERR_UNDERFLOW, 42, "Underflow")                                           \
  X(VO_ERR_MATRIX_OPERATION, 43, "Matrix operation failure")                     \
  X(VO_ERR_UNKNOWN_ID, 44, "Unknown ID")                                         \
  X(VO_ERR_DUPLICATE_ID, 45, "Duplicate ID")                                     \
  X(VO_ERR_IMPOSSIBLE_TASK, 46, "Impossible task")                               \
  X(VO_ERR_INTERNAL, 47, "Internal error")                                       \
  X(VO_ERR_FILE_SYSTEM, 48, "File system error")                                 \
  X(VO_ERR_MISSING_DISK, 49, "Missing disk")                                     \
  X(VO_ERR_BAD_DISK_FAT, 50, "Bad disk FAT")                                     \
  X(VO_ERR_DISK_NOT_READY, 51, "Disk not ready")                                 \
  X(VO_ERR_WRONG_DISK, 52, "Wrong disk")                                         \
  X(VO_ERR_DISK_FULL, 53, "Disk is full")                                        \
  X(VO_ERR_WRITE_PROTECTED, 54, "Disk is write protected")                       \
  X(VO_ERR_MISSING_FOLDER, 55, "Missing folder")                                 \
  X(VO_ERR_MISSING_FILE, 56, "Missing file")                                     \
  X(VO_ERR_FILE_SHARING, 57, "File sharing error")                               \
  X(VO_ERR_FILE_NOT_ACCESSIBLE, 58, "File not accessible")                       \
  X(VO_ERR_ILLEGAL_FILE_NAME, 59, "Illegal file name")                           \
  X(VO_ERR_ILLEGAL_FILE, 60, "Illegal file")                                     \
  X(VO_ERR_BAD_FILE_DISCRIMINATOR, 61, "Bad file discriminator")                 \
  X(VO_ERR_UNEXPECTED_FILE_END, 62, "Unexpected file end")                       \
  X(VO_ERR_UNDEFINED_FILE, 63, "Undefined file")                                 \
  X(VO_ERR_UNKNOWN_FUNCTION, 64, "Unknown function")                             \
  X(VO_ERR_UNKNOWN_DATA_SOURCE, 65, "Unknown data source")                       \
  X(VO_ERR_UNKNOWN_EXPERIMENT, 66, "Unknown experiment")                         \
  X(VO_ERR_TASK_SCRIPT, 67, "Missing/Invalid evaluation task script")            \
  X(VO_ERR_UNKNOWN_TASK, 68, "Unknown evaluation procedure")                     \
  X(VO_ERR_UNKNOWN_TASK_MODE, 69, "Unknown evaluation procedure mode")           \
  X(VO_ERR_ILLEGAL_EVAL_WINDOW, 70, "Illegal evaluation window")                 \
  X(VO_ERR_EVAL_WINDOW_TOO_SMALL, 71, "Evaluation window is too small")          \
  X(VO_ERR_UNSORTED, 72, "Expected a sorted array")                              \
  X(VO_ERR_TOO_MANY_CALLS, 73, "Too many function calls")                        \
  X(VO_ERR_MIXED_SCORING, 80, "Mixed scoring type")                              \
  X(VO_ERR_SCRIPT, 82, "Missing or illegal script")                              \
  X(VO_ERR_MOL_SCRIPT_TYPE, 256, "Unkown mol-script type")
