/*
 * Keeps the program's one descriptor, filled with its defaults during static initialisation, and
 * the narrow and wide version texts, built once from kAppVersion. RunTarnik makes the context
 * through LibCommand, points its callback and argument at the descriptor, runs it and frees it.
 * Without a context, Issue answers VO_ERR_MISSING_INPUT, LastResult answers 0 and ReadDataParam
 * answers nothing. Every command goes through the context's argument, status and result slots, so
 * a caller must read the result before the next command overwrites it.
 */
#include "app/core/app_descriptor.h"

#include <locale.h>
#include <stdlib.h>

#include <cstdio>
#include <optional>

#include "app/core/app_view.h"
#include "framework/commands/lib_command.h"
#include "framework/data/dataset_queries.h"
#include "runtime/special_reals.h"

namespace {

cAppView gWindowlessView;

// Static initialisation gives the descriptor its defaults before anything else runs.
AppDescriptor MakeDescriptor() {
  AppDescriptor d{};
  InitAppInfoHeader(&d.info);
  d.view = &gWindowlessView;
  d.setup = DefaultProcessingSetup();
  d.prefs = DefaultViewPrefs();
  return d;
}

AppDescriptor gApp = MakeDescriptor();

struct VersionTexts {
  char narrow[kVersionTextSize];
  wch wide[kVersionTextSize];
  VersionTexts() {
    std::snprintf(narrow, sizeof narrow, "VoTarnik %u.%u.%u", kAppVersion[0], kAppVersion[1], kAppVersion[2]);
    u32 i = 0;
    // The text is plain ASCII, so each char widens to a wch unchanged; the loop stops at the
    // terminator that snprintf always writes.
    for (; narrow[i]; ++i) wide[i] = static_cast<wch>(narrow[i]);
    wide[i] = 0;
  }
};
const VersionTexts gVersion;

}  // namespace

AppDescriptor& App() { return gApp; }

void SetAppView(cAppView* view) { gApp.view = view ? view : &gWindowlessView; }

const char* AppVersionText() { return gVersion.narrow; }
const wch* AppVersionTextW() { return gVersion.wide; }

void PrepareInfoBlock() {
  AppInfoBlock& info = App().info;
  info.kind = APP_KIND_WINDOW;
  for (u32 i = 0; i < 3; ++i) info.appVersion[i] = kAppVersion[i];
  std::snprintf(info.title, kAppTextCapacity, "%s %u.%u.%u", kProductName, kAppVersion[0], kAppVersion[1],
                kAppVersion[2]);
}

int RunTarnik(cAppView* view, VoGraphicsDriver driver) {
  AppDescriptor& app = App();
  SetAppView(view);
  PrepareInfoBlock();
  app.context = LibCommand(LC_CREATE, nullptr);
  // The program exits with 8 before any callback or driver is stored; no context was made, so
  // nothing is freed.
  if (!app.context) return kExitNoContext;
  app.context->callback = AppEventCallback;
  app.info.graphicsDriver = driver;
  app.context->argument = reinterpret_cast<u64>(&app);
  LibCommand(LC_RUN, app.context);
  // The status is read before LC_FREE, because the context is no longer used after it is freed.
  const int exitCode = static_cast<int>(app.context->status);
  app.context = LibCommand(LC_FREE, app.context);
  return exitCode;
}

ErrorCode Issue(u32 code, u64 argument) {
  AppContext* context = App().context;
  if (!context) return VO_ERR_MISSING_INPUT;
  context->argument = argument;
  LibCommand(code, context);
  return context->status;
}

ErrorCode IssueQuietly(AppContext* context, u32 code, u64 argument) {
  if (!context) return VO_ERR_MISSING_INPUT;
  const u32 quietBefore = context->flags & CTX_QUIET;
  context->flags |= CTX_QUIET;
  context->argument = argument;
  LibCommand(code, context);
  // The bit is cleared and then its earlier value is ORed back, so a context that came in quiet
  // stays quiet and one that did not ends up not quiet.
  context->flags = (context->flags & ~CTX_QUIET) | quietBefore;
  return context->status;
}

// A missing context and an answer of 0 both give 0, and callers cannot tell them apart.
u64 LastResult() { return App().context ? App().context->result : 0; }

u64 CountDataSets() {
  Issue(LC_COUNT_SETS);
  return LastResult();
}

u64 CountDataBlocks(u64 set) {
  Issue(LC_COUNT_BLOCKS, set);
  return LastResult();
}

u64 CountDataPoints(u64 set) {
  Issue(LC_GET_POINTS, set);
  return LastResult();
}

// The quiet bit is put back as the caller had it, so that a read inside a quiet stretch
// leaves it quiet.
std::optional<std::string> ReadDataParam(u64 set, const char* key, bool quiet) {
  AppContext* context = App().context;
  if (!context) return std::nullopt;
  ParamRequest request;
  ClearRequest(&request);
  request.set = set;
  request.key = key;
  const u32 quietBefore = context->flags & CTX_QUIET;
  if (quiet) context->flags |= CTX_QUIET;
  // Zeroed so that a parameter the library does not fill reads as missing rather than as an
  // earlier command's result.
  context->result = 0;
  Issue(LC_GET_PARAMETER, &request);
  context->flags = (context->flags & ~CTX_QUIET) | quietBefore;
  std::optional<std::string> text;
  if (const char* value = reinterpret_cast<const char*>(context->result)) text = value;
  // The text has already been copied into the std::string by this point, so releasing the
  // library's array at the result slot loses nothing.
  Issue(LC_FREE_ARRAY, &context->result);
  return text;
}

std::string GetDataParamText(u64 set, const char* key, bool quiet) {
  return ReadDataParam(set, key, quiet).value_or(std::string());
}

f64 GetDataParamReal(u64 set, const char* key) {
  const std::optional<std::string> text = ReadDataParam(set, key, true);
  return text ? DecimalValue(text->c_str()) : ___NAN;
}

f64 DecimalValue(const char* text, const char** end) {
  // The "C" locale is made once, on the first call; with it, "1.5" reads as 1.5 even where the
  // process locale uses a decimal comma.
  static const locale_t cLocale = ::newlocale(LC_ALL_MASK, "C", nullptr);
  if (end) *end = text;
  if (!text) return 0.0;
  char* stop = nullptr;
  const f64 value = ::strtod_l(text, &stop, cLocale);
  if (end) *end = stop;
  return value;
}
