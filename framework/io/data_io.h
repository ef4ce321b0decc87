// Data in and out of the tree. Both directions dispatch on the data-type code: the library
// reads relaxation curves and field-cycling profiles itself and writes CSV result tables;
// every other type goes to the application through EV_IMPORT or EV_EXPORT, so an application
// adds its own formats.
#pragma once

#include "framework/data/vo_data.h"
#include "runtime/vo_types.h"

struct AppContext;

// Argument of LC_LOAD.
struct LoadRequest {
  u64 type;            // the low 32 bits are used
  const wch* fileName; // null: the reader asks the user
  u64 flags;           // LOAD_NAME_GIVEN
  const char* parameters;  // parameter text of a simulation (type 12)
};
inline constexpr u64 LOAD_NAME_GIVEN = 0x200;  // the request names a file: null is an error

// Argument of EV_IMPORT, built by LC_LOAD.
struct ImportRequest {
  u64 type;
  cVoData* root;
  const wch* fileName;  // null when none was given
  u64 zero;
};

// Argument of LC_EXPORT (and of EV_EXPORT).
struct ExportRequest {
  u32 type;
  const wch* path;  // null: ask the user
  cVoData* node;    // filled in by the command
  u64 setIndex;     // all ones: the whole tree
  u64 childIndex;   // all ones: the set itself
  u32 options;      // CSV_* bits
};

// CSV export option bits.
enum : u32 {
  CSV_EACH_CHILD = 0x1,      // the node's blocks side by side
  CSV_ATTACHED = 0x2,        // the node's attached result node instead of the node
  CSV_CHANNEL_LINE = 0x4,    // a "Chn" line with the row numbers
  CSV_NO_X = 0x8,            // leave out row 0
  CSV_FIRST_X_ONLY = 0x10,   // with CSV_EACH_CHILD: x values only for the first block
  CSV_TWO_ROWS = 0x20,       // at most x and the first value row; Results items 0 and 1 only
  CSV_FLAGS_LINE = 0x40,     // a "Flags" line with each row's flag word
  CSV_POINT_FLAGS = 0x80,    // each data line starts with the point's flag word
  CSV_QVAL_LINES = 0x100,    // ten "Qval" lines with the result slots of each row
  CSV_RESULTS_LINES = 0x200, // "Results" lines with the node's step parameters
};

// Argument of LC_WRITE_TEXT_FILE.
struct TextFileRequest {
  u64 kind;  // TEXT_FILE_PLAIN or TEXT_FILE_CSV
  u64 unused;
  const wch* fileName;  // null: ask
  const char* text;
};
inline constexpr u64 TEXT_FILE_PLAIN = 1;
inline constexpr u64 TEXT_FILE_CSV = 10;

namespace vo {

ErrorCode LoadDataByType(cVoData* root, u64 type, const wch* fileName);
// Type 14: the root is cleared and gets one data set of two rows (x, y).
ErrorCode ReadRelaxCurve(cVoData* root, const wch* fileName);
// Type 15: the root itself becomes the profile, two rows (x, y), no children.
ErrorCode ReadFfcProfile(cVoData* root, const wch* fileName);

ErrorCode ExportDataByType(cVoData* node, u32 type, u32 options, const wch* path);
ErrorCode ExportCsv(cVoData* node, u32 options, const wch* path);

// ---- Commands: each handler is named in the row of its code in the command table
// (framework/commands/command_table.cpp).
void CmdLoad(AppContext* context);           // LC_LOAD
void CmdExport(AppContext* context);         // LC_EXPORT
void CmdWriteTextFile(AppContext* context);  // LC_WRITE_TEXT_FILE

}  // namespace vo
