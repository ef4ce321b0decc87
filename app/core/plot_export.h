// Exporting what a canvas shows: the plot's data as CSV text (written by the library), the
// plot as an SVG image (written by the graphics layer), or the data set back into a Bruker
// acquisition folder (written by the program's Bruker export through EV_EXPORT).
#pragma once

#include <string>

#include "framework/io/data_io.h"
#include "runtime/vo_types.h"

enum : u32 { EXPORT_TEXT_CSV = 0, EXPORT_IMAGE_SVG = 1, EXPORT_BRUKER = 2 };

// The formats the export dialog offers, in the order of its choice, each with its item text.
struct ExportFormat {
  u32 format;
  const char* label;
};
inline constexpr ExportFormat kExportFormats[] = {
    {EXPORT_TEXT_CSV, "Text CSV"},
    {EXPORT_IMAGE_SVG, "Image SVG"},
    {EXPORT_BRUKER, "Bruker TopSpin"},
};

// The format of the dialog's item `index`, and the item of a format; SVG for an index beyond the
// items (as the export itself treats an unknown format), 0 for a format the dialog does not offer.
u32 ExportFormatOfItem(u64 index);
u64 ExportItemOfFormat(u32 format);

// CSV options of each plot kind: the 2D map puts every block side by side with the x values
// once, the 1D plot writes x and the real part of its block, the projection the set itself.
inline constexpr u32 kCsvOptionsMap = CSV_EACH_CHILD | CSV_FIRST_X_ONLY | CSV_TWO_ROWS;
inline constexpr u32 kCsvOptionsOneD = CSV_TWO_ROWS;
inline constexpr u32 kCsvOptionsProjection = 0;
// The size of an exported SVG image.
inline constexpr u32 kSvgExportSize = 1000;

inline constexpr char kNothingToExport[] = "Nothing to export.";
inline constexpr char kPlotNotShown[] = "The chosen plot shows nothing yet, so there is nothing to export.";

// Data type 0, no path, no node, the whole tree, the set itself, no options.
void InitExportRequest(ExportRequest* request);

// Exports the plot of the canvas with identifier `canvasId` (for a 1D plot with the block it
// shows) in one of the formats; the file or folder is asked for. Returns the status: 0 when
// written, the failed command's status (already shown in its alert) otherwise, 23 with an
// alert when the canvas has no plot. A file that cannot be written is named in the alert with
// the system's reason; a cancelled dialog ends the export without one.
u32 ExportCanvasPlot(u64 canvasId, u64 plot, u32 format);

// The system's reason for a failed file operation, by the error number the file layer recorded
// ("Permission denied", "No space left on device", ...), or the library's for a link it does not
// follow.
std::string SystemReasonText(u32 osError);
