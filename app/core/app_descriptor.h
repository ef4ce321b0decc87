// The application descriptor: the one record that holds the program's state (the info block
// it hands to the library, the context, the processing settings and the view preferences),
// and the small helpers every part of the program issues its commands with.
#pragma once

#include <cstring>
#include <optional>
#include <string>

#include "app/core/processing_setup.h"
#include "app/core/view_prefs.h"
#include "framework/context/app_context.h"
#include "framework/context/app_info.h"

class cAppView;
class cVoData;

inline constexpr char kProductName[] = "Tarnik";
inline constexpr wch kProductNameW[] = u"Tarnik";
inline constexpr u32 kAppVersion[3] = {1, 0, 483};
inline constexpr u32 kVersionTextSize = 256;
// The data type of a Bruker acquisition folder.
inline constexpr u64 kBrukerDataType = 8;
// Exit code when no application context can be made.
inline constexpr int kExitNoContext = 8;

struct AppDescriptor {
  AppInfoBlock info;  // first: LC_RUN takes the descriptor's address as the info block's
  AppContext* context;
  cAppView* view;     // never null: a view without windows until the program installs its own
  ProcessingSetup setup;
  ViewPrefs prefs;
};

// The one descriptor, with the defaults of every setting and preference.
AppDescriptor& App();
// Installs the program's windows; null puts back the view without windows.
void SetAppView(cAppView* view);

// "VoTarnik 1.0.483", narrow and wide.
const char* AppVersionText();
const wch* AppVersionTextW();

// The info block as the program hands it to the library: window kind, version 1.0.483 and
// the title "Tarnik 1.0.483".
void PrepareInfoBlock();

// The program's entry: fills the info block, makes the context, runs the user interface
// through LC_RUN with the view's windows and the graphics driver that draws on them, and
// returns the exit code (the context's status; 8 without a context).
int RunTarnik(cAppView* view, VoGraphicsDriver driver);

// Zeroes a request record of four 64-bit words and returns it; every command record the
// program builds starts from it.
template <typename Request>
Request* ClearRequest(Request* request) {
  static_assert(sizeof(Request) == 4 * sizeof(u64), "command requests are four 64-bit words");
  std::memset(static_cast<void*>(request), 0, sizeof(Request));
  return request;
}

// Issues a command on the program's context with the given argument; returns its status.
ErrorCode Issue(u32 code, u64 argument = 0);
template <typename T>
ErrorCode Issue(u32 code, T* argument) {
  return Issue(code, reinterpret_cast<u64>(argument));
}
// Issues a command on a context without the library's own alert and events of a failure, for a
// caller that says itself what failed; the context's quiet bit is put back as it was.
ErrorCode IssueQuietly(AppContext* context, u32 code, u64 argument);
// The result slot after the last command.
u64 LastResult();
// The number of data sets, of blocks in a set and of points in a set's first block.
u64 CountDataSets();
u64 CountDataBlocks(u64 set);
u64 CountDataPoints(u64 set);

// A data set's parameter as text; nothing when the set has no such parameter.
std::optional<std::string> ReadDataParam(u64 set, const char* key, bool quiet);
// A data set's parameter as text, "" when it is missing. Quiet reads raise no alert for a
// missing parameter.
std::string GetDataParamText(u64 set, const char* key, bool quiet);
// A data set's parameter as a number, NaN when it is missing; a text that does not begin with
// a number reads as 0, as the standard decimal conversion gives.
f64 GetDataParamReal(u64 set, const char* key);
// The standard decimal conversion (leading blanks, a sign, "inf", "nan") in the "C" locale.
// When asked, *end is left where the conversion stopped (at the text itself when it does not
// begin with a number).
f64 DecimalValue(const char* text, const char** end = nullptr);

// The application callback and the answers it gives.
u64 AppEventCallback(u32 event, AppContext* context);
void ReportError(AppContext* context);
u32 OnImportFile(cVoData* root, u64 type, const wch* file);
u32 OnExportFile(cVoData* node, u32 type, const wch* path);
void OnCanvasPlotQuery(AppContext* context);
void OnCanvasFlagsQuery(AppContext* context);
