// Bruker acquisition folders in and out of the data tree: BrukerImport reads "acqus",
// "acqu2s", "difflist" and the raw data file ("ser" or "fid") into one data set with one FID
// block per gradient step; BrukerExport writes a set back into a folder that BrukerImport
// reads again. The framework reaches both through EV_IMPORT and EV_EXPORT for data type 8.
#pragma once

#include <string>

#include "framework/data/vo_data.h"
#include "runtime/vo_types.h"

// The import and export answer with the table's codes: VO_ERR_MISSING_INPUT (no node, blocks
// missing or short), VO_ERR_ILLEGAL_DATA (not FIDs, or not numbers), VO_ERR_ILLEGAL_DATA_TYPE
// (DTYPA or BYTORDA unknown), VO_ERR_MISSING_PARAMETERS (array too short, key absent),
// VO_ERR_ILLEGAL_PARAMETERS (a value that cannot be used), VO_ERR_WRONG_INPUT_FORMAT (a difflist
// line), VO_ERR_FILE_SYSTEM (a key missing from "acqus" or "acqu2s"; no folder chosen; a file not
// written), VO_ERR_MISSING_FILE, VO_ERR_ILLEGAL_FILE_NAME, VO_ERR_ILLEGAL_FILE (a parameter file
// far too long), VO_ERR_UNEXPECTED_FILE_END (data file or difflist short),
// VO_ERR_UNKNOWN_EXPERIMENT (no delays for the pulse program), and two more under the names that
// say what they report here:
inline constexpr ErrorCode BRUKER_NO_ROOT = VO_ERR_MISSING_OUTPUT;     // no data root to import into
inline constexpr ErrorCode BRUKER_CANCELLED = VO_ERR_UNDEFINED_FILE;   // the file dialog was cancelled

// Digital-filter group delay in points, rows by DECIM (2, 3, 4, 6, 8, 12, ... 2048), columns
// DSPFVS 10, 11, 12; -1 where the filter has no entry.
extern const f64 BrukerGroupDelayTable[21][3];

// The group delay of a DECIM and DSPFVS pair from the table; -1.0 when the table has none.
f64 BrukerGroupDelay(u64 decim, u64 dspfvs);

// The keys the import makes of an "acqus" text, appended to `keys` as it appends them to a
// set: 0, or the import's status and note for a file it would refuse.
ErrorCode BrukerAcqusKeys(const std::string& text, cVoAsciPars* keys);

// Reads the folder of the data file `path` ("ser" or "fid"; null asks the user) into a new
// data set appended to the root. On failure the tree stays as it was.
u32 BrukerImport(cVoData* root, const wch* path);

// Writes the data set (spectra are turned back into FIDs on a copy first) into `folder`
// (null asks the user): the raw data file, and the set's own "acqus" (and for a gradient series
// "acqu2s" and "difflist") edited to describe the data written, whatever the folder held. An
// "acqus" in the set's folder that no longer describes the set (another set's export there, an
// edit) is refused by name with VO_ERR_ILLEGAL_PARAMETERS. Everything is checked before anything
// is written; each file is written under a temporary name and renamed into place, and a file it
// replaces is first copied to the same name with ".backup" (once: an existing backup is kept);
// a data file of the other kind ("fid" beside a "ser", or the reverse) is moved to its backup's
// name. Either every file goes in place or the folder is left as it was found. One export at a
// time writes into a folder: another one meanwhile is refused (VO_ERR_FILE_SYSTEM, the folder
// busy). While the files are put in place the folder holds the marker below, so that a folder
// whose export was cut short (a crash, a kill, a power cut) is refused by the import instead of
// being read half old, half new.
u32 BrukerExport(cVoData* node, const wch* folder);

// Test seam: called by an export once it holds the folder and has checked what it replaces,
// before it writes anything, with the folder (ending with its separator); null for none.
using BrukerExportCheckedCall = void (*)(const wch* folder);
void SetBrukerExportCheckedForTesting(BrukerExportCheckedCall call);

namespace bruker {

// The marker an export keeps in the folder from before its first file goes in place until the
// last one is there and durable. Its name, hidden and with the library's mark, is none a
// spectrometer or a user gives a file.
inline constexpr char16_t kUnfinishedExportMarker[] = u".velmora-export-unfinished";
// The import refuses a folder that holds the marker with this status.
inline constexpr ErrorCode kUnfinishedExport = VO_ERR_FILE_SHARING;

}  // namespace bruker
