// Utility commands: error texts, the local time, opening documents and folders with the
// desktop, releasing returned blocks and objects, the nuclide calculator, the notification
// hook and the console primitives of console front ends.
#include "framework/utility/utility_commands.h"

#include <string>

#include "framework/context/app_context.h"
#include "framework/data/vo_data.h"
#include "runtime/console_menus.h"
#include "runtime/console_output.h"
#include "runtime/desktop.h"
#include "runtime/errors.h"
#include "runtime/lists.h"
#include "runtime/memory.h"
#include "runtime/number_text.h"
#include "runtime/strings.h"
#include "scalar/nuclides.h"

namespace {

template <typename T>
T* RequestOf(AppContext* context) {
  auto* request = reinterpret_cast<T*>(context->argument);
  if (!request) context->status = VO_ERR_MISSING_INPUT;
  return request;
}

}  // namespace

void vo::CmdErrorText(AppContext* context) {
  if (auto* request = RequestOf<ErrorTextRequest>(context)) request->wideText = VoErrorString(request->code);
}

void vo::CmdErrorTextA(AppContext* context) {
  if (auto* request = RequestOf<ErrorTextRequest>(context)) request->text = VoErrorStringA(request->code);
}

// The argument is a wide path or address; the desktop's answer is the command's status.
void vo::CmdShellOpen(AppContext* context) {
  const auto* target = reinterpret_cast<const wch*>(context->argument);
  if (!target || !*target) {
    context->status = VO_ERR_UNDEFINED_FILE;
    return;
  }
  context->status = OsShellOpen(target);
}

// Opening the folder of a data set is a convenience: whether the desktop could show it is
// not the command's concern, so the status stays 0.
void vo::CmdOpenFolder(AppContext* context) {
  const cVoData* root = context->dataRoot;
  const cVoData* set = root ? root->ChildAt(context->argument) : nullptr;
  if (set && set->folder && *set->folder) OsShellOpen(set->folder);
}

char* vo::NewLocalTimeText(const OsDateTime& time) {
  const std::string text = std::to_string(time.year) + "-" + std::to_string(time.month) + "-" +
                           std::to_string(time.day) + " " + std::to_string(time.hour) + ":" +
                           std::to_string(time.minute) + ":" + std::to_string(time.second);
  char* answer = vo::NewStr<char>(kLocalTimeTextSize, 0);
  vo::StrToBuffer<char>(text.c_str(), answer, kLocalTimeTextSize + 1);
  return answer;
}

void vo::CmdLocalTime(AppContext* context) {
  OsDateTime now{};
  tOsLocalTime(&now);
  context->result = reinterpret_cast<u64>(NewLocalTimeText(now));
}

// The argument is the address of the pointer that holds the block (the desktop application
// passes the address of the context's result slot); a null address or pointer does nothing.
void vo::CmdFreeArray(AppContext* context) { KillString(reinterpret_cast<void**>(context->argument)); }

// Every object the library hands out for deletion (data nodes, plot objects) is a list item,
// whose destructor is virtual.
void vo::CmdDeleteObject(AppContext* context) { DeleteAndNull(reinterpret_cast<cVoListItem**>(context->argument)); }

// ---- Nuclide calculator ----------------------------------------------------------------------

namespace {

// The answer of kinds 1 to 4 lives here; the caller gets its address.
thread_local f64 g_nuclideAnswer = 0.0;

// gamma in Hz/T; the conversions of a frequency, a field and a 90-degree pulse.
f64 NuclideConversion(u32 kind, f64 value, f64 gamma) {
  switch (kind) {
    case NUCLIDE_HZ_TO_TESLA:
      return value / gamma;
    case NUCLIDE_TESLA_TO_HZ:
      return value * gamma;
    default:  // a quarter turn takes 0.25 / (gamma B1) seconds, whichever of the two is given
      return 0.25 / (gamma * value);
  }
}

void AppendReal(std::string* text, const char* label, f64 value) {
  char number[64];
  RealToBufferA(value, number, 0, 10);
  text->append(label).append(number);
}

void AppendCount(std::string* text, const char* label, u64 value) {
  char number[32];
  QwordToBufferA(value, number, 10);
  text->append(label).append(number);
}

// Tab-separated labels and values of one nuclide.
char* NewNuclideText(const NuclideRecord& r) {
  std::string text = std::string("Name\t") + r.name;
  AppendCount(&text, "\tAtomic number [Z]\t", r.Z);
  AppendCount(&text, "\tMass number [A]\t", r.A);
  AppendCount(&text, "\tSpin [hbar/2]\t", r.spin2);
  AppendReal(&text, "\tMass [AU]\t", r.mass);
  AppendReal(&text, "\tGamma ratio [MHz/T]\t", r.gamma);
  AppendReal(&text, "\tg-factor\t", rNucGfactor(r.name));
  AppendReal(&text, "\tMagnetic moment [J/T]\t", rNucMagneticMoment(r.name));
  AppendReal(&text, "\tQuadrupole momentum\t", r.quadrupole);
  AppendReal(&text, "\tAbundance [%]\t", r.abundance * 100.0);
  if (text.size() > kNuclideTextLimit) text.resize(kNuclideTextLimit);
  return vo::NewCopyStr<char>(text.c_str());
}

const char* NameAt(const void* address) {
  const auto* name = static_cast<const char* const*>(address);
  return name ? *name : nullptr;
}

}  // namespace

void vo::CmdNuclideCalc(AppContext* context) {
  const auto* request = RequestOf<NuclideRequest>(context);
  if (!request) return;
  const u32 kind = request->kind;
  if (kind < NUCLIDE_HZ_TO_TESLA || kind > NUCLIDE_TEXT) return;
  const char* name = kind == NUCLIDE_TEXT ? NameAt(request->value) : NameAt(request->name);
  const NuclideRecord* nuclide = FindNuclide(name);
  context->result = 0;
  if (!nuclide) return;
  if (kind == NUCLIDE_TEXT) {
    context->result = reinterpret_cast<u64>(NewNuclideText(*nuclide));
    return;
  }
  const auto* value = static_cast<const f64*>(request->value);
  if (!value) {
    context->status = VO_ERR_MISSING_INPUT;
    return;
  }
  g_nuclideAnswer = NuclideConversion(kind, *value, 1e6 * nuclide->gamma);
  context->result = reinterpret_cast<u64>(&g_nuclideAnswer);
}

// ---- Notification --------------------------------------------------------------------------

void vo::CmdNotify(AppContext* context) {
  const auto* request = reinterpret_cast<const NotifyRequest*>(context->argument);
  context->result = (request && request->words[4] == kNotifyAnswer) ? kNotifyAnswer : 0;
  SendEvent(context, EV_NOTIFY);
}

// ---- Console ---------------------------------------------------------------------------------

// One line of console markup (wide text); what a command in it answers is not passed on.
void vo::CmdConMarkup(AppContext* context) { ConScipio(reinterpret_cast<const wch*>(context->argument)); }

void vo::CmdConPrint(AppContext* context) { Cout(reinterpret_cast<const wch*>(context->argument)); }

void vo::CmdConPrintA(AppContext* context) { CoutA(reinterpret_cast<const char*>(context->argument)); }

// The menu's flags travel in the argument of its title item; its handlers receive the context.
void vo::CmdConMenu(AppContext* context) {
  const auto* table = reinterpret_cast<const ConMenuItem*>(context->argument);
  ConMenu(table, table ? table[0].argument : 0, reinterpret_cast<u64>(context));
}
