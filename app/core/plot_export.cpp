#include "app/core/plot_export.h"

#include <iterator>

#include "app/core/app_descriptor.h"
#include "app/core/app_messages.h"
#include "app/core/canvas_id.h"
#include "framework/data/data_kinds.h"
#include "framework/plot/plot_commands.h"
#include "graphics/svg.h"

namespace {

u32 ExportPlotCsv(u64 id) {
  ExportRequest request;
  InitExportRequest(&request);
  request.type = DATA_TYPE_EXCEL;
  request.setIndex = id & kCanvasSetMask;
  if (CanvasKindOf(id) == CanvasKind2dMap) {
    request.options = kCsvOptionsMap;
  } else if (CanvasKindOf(id) == CanvasKind1d) {
    request.options = kCsvOptionsOneD;
    request.childIndex = (id >> kCanvasBlockShift) & kCanvasBlockMask;
  } else {
    request.options = kCsvOptionsProjection;
  }
  return Issue(LC_EXPORT, &request);
}

u32 ExportSetToBruker(u64 id) {
  ExportRequest request;
  InitExportRequest(&request);
  request.type = static_cast<u32>(kBrukerDataType);
  request.setIndex = id & kCanvasSetMask;
  return Issue(LC_EXPORT, &request);
}

// The library asks for the file and opens the finished picture.
u32 ExportPlotSvg(u64 plot) {
  PlotRequest request;
  request.plot = reinterpret_cast<void*>(plot);
  request.arrayMask = SVG_OPEN_AFTERWARDS;
  request.values[0].size = kSvgExportSize;
  request.values[1].size = kSvgExportSize;
  return Issue(LC_PLOT_TO_SVG, &request);
}

}  // namespace

u32 ExportFormatOfItem(u64 index) {
  return index < std::size(kExportFormats) ? kExportFormats[index].format : EXPORT_IMAGE_SVG;
}

u64 ExportItemOfFormat(u32 format) {
  for (u64 i = 0; i < std::size(kExportFormats); ++i)
    if (kExportFormats[i].format == format) return i;
  return 0;
}

void InitExportRequest(ExportRequest* request) {
  if (!request) return;
  *request = ExportRequest{};
  request->setIndex = VO_ALL;
  request->childIndex = VO_ALL;
}

u32 ExportCanvasPlot(u64 canvasId, u64 plot, u32 format) {
  if (!plot) {
    AppAlert(kPlotNotShown);
    return VO_ERR_MISSING_DATA_OBJECT;
  }
  switch (format) {
    case EXPORT_TEXT_CSV: return ExportPlotCsv(canvasId);
    case EXPORT_BRUKER: return ExportSetToBruker(canvasId);
    default: return ExportPlotSvg(plot);
  }
}
