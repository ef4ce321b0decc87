// Bruker acquisition folders in and out of the data tree: BrukerImport reads "acqus",
// "acqu2s", "difflist" and the raw data file ("ser" or "fid") into one data set with one FID
// block per gradient step; BrukerExport writes a set back into a folder that BrukerImport
// reads again. The framework reaches both through EV_IMPORT and EV_EXPORT for data type 8.
#pragma once

#include "framework/vo_data.h"
#include "runtime/vo_types.h"

// Statuses of the import and export (the library's error codes and their texts).
inline constexpr ErrorCode BRUKER_MISSING_INPUT = 14;       // "Missing input data": no node, blocks missing or short
inline constexpr ErrorCode BRUKER_ILLEGAL_DATA = 15;        // "Illegal data": not FIDs, or not numbers
inline constexpr ErrorCode BRUKER_ILLEGAL_DATA_TYPE = 16;   // "Illegal data type": DTYPA or BYTORDA unknown
inline constexpr ErrorCode BRUKER_NO_ROOT = 18;             // no data root
inline constexpr ErrorCode BRUKER_MISSING_PARAMETERS = 21;  // "Missing parameters": array too short, key absent
inline constexpr ErrorCode BRUKER_ILLEGAL_PARAMETERS = 25;  // "Illegal parameters": a value that cannot be used
inline constexpr ErrorCode BRUKER_WRONG_FORMAT = 28;        // "Wrong input format": a difflist line
// "File system error": a key missing from "acqus" or "acqu2s"; no folder chosen; a file not written.
inline constexpr ErrorCode BRUKER_FILE_SYSTEM = 48;
inline constexpr ErrorCode BRUKER_MISSING_FILE = 56;        // "Missing file"
inline constexpr ErrorCode BRUKER_ILLEGAL_FILE_NAME = 59;   // "Illegal file name"
inline constexpr ErrorCode BRUKER_ILLEGAL_FILE = 60;        // "Illegal file": a parameter file far too long
inline constexpr ErrorCode BRUKER_UNEXPECTED_END = 62;      // "Unexpected file end": data file or difflist short
inline constexpr ErrorCode BRUKER_CANCELLED = 63;           // "Undefined file": the file dialog was cancelled
inline constexpr ErrorCode BRUKER_UNKNOWN_EXPERIMENT = 66;  // "Unknown experiment": no delays for the pulse program

// Digital-filter group delay in points, rows by DECIM (2, 3, 4, 6, 8, 12, ... 2048), columns
// DSPFVS 10, 11, 12; -1 where the filter has no entry.
extern const f64 BrukerGroupDelayTable[21][3];

// The group delay of a DECIM and DSPFVS pair from the table; -1.0 when the table has none.
f64 BrukerGroupDelay(u64 decim, u64 dspfvs);

// Reads the folder of the data file `path` ("ser" or "fid"; null asks the user) into a new
// data set appended to the root. On failure the tree stays as it was.
u32 BrukerImport(cVoData* root, const wch* path);

// Writes the data set (spectra are turned back into FIDs on a copy first) into `folder`
// (null asks the user): the raw data file, "acqus", and for a gradient series "acqu2s" and
// "difflist". Everything is checked before anything is written; each file is written under a
// temporary name and renamed into place, and a file it replaces is first copied to the same
// name with ".backup" (once: an existing backup is kept).
u32 BrukerExport(cVoData* node, const wch* folder);
