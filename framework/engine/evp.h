// The evaluation task record: one line of a task script (or one task an application hands
// in directly) with the scratch fields through which a step's pre-pass passes its result to
// the main step of the same task.
#pragma once

#include <string>

#include "framework/data/data_kinds.h"
#include "framework/engine/step_rows.h"
#include "runtime/vo_types.h"
#include "spectra/fit_engine.h"

// Task ids, one per row of the step list; 0 names no step.
#define VO_STEP_ID(name, id, ...) name = id,
enum : u64 {
  EVP_NONE = 0,
  VO_STEP_ROWS(VO_STEP_ID)
};
#undef VO_STEP_ID

// Task flag bits.
enum : u32 {
  EVP_EACH_CHILD = 0x1,         // run on each child of the target node
  EVP_REF_FIRST = 0x2,          // with EVP_EACH_CHILD: the first child alone gets the pre-pass
  EVP_REF_LAST = 0x4,           // ... the last child
  EVP_REF_STRONGEST = 0x8,      // ... the child with the largest power
  EVP_FILL_WINDOW = 0x20,       // quantification: write the values into the window
  EVP_REAL_ONLY = 0x100,        // quantification: no second value
  EVP_MAGNITUDE = 0x200,        // QUANTIFY: work on the magnitude
  EVP_POWER = 0x400,            // QUANTIFY: work on the power
  EVP_WHOLE_ROW = 0x800,        // quantification: second value over the whole real row
  EVP_NOTICE = 0x40000000u,     // set by a step whose report holds what the user must be told after the run
  EVP_CHANGED = 0x80000000u,    // set by a main step that changed the data
};

struct Evp {
  u64 id;        // task id; all ones when none
  u32 flags;
  u64 mode;      // 0: the task is not run
  u64 level;     // height of the nodes the task runs on
  u64 zone;      // child index at a node of height 2; all ones = every child
  u64 block;     // child index at a node of height 1; all ones = every child
  char* label;       // owned
  char* parameters;  // owned, comma-separated items
  f64* inputArray;         // not owned; QARRAY mode 6 reads it and leaves it sorted
  FitObserver fitObserver;
  char* report;      // owned
  // Step scratch.
  u64 ipoint, epoint;
  f64 phase0, phase1;
  f64 scale;
  u64 coefCount;
  f64* coefs;        // owned
  f64 result;
  f64 decay;
  void* resultRef;
};

VO_API void InitEvp(Evp* record);
// Each returns the flags word after the change (TestEvpFlags: flags AND mask); 0 without a
// record.
VO_API u32 SetEvpFlags(Evp* record, u32 mask);
VO_API u32 ClearEvpFlags(Evp* record, u32 mask);
VO_API u32 TestEvpFlags(const Evp* record, u32 mask);
// A new copy of parameter item i (counted from 0, items split at ","); null when there are
// fewer items. The caller releases it with KillStringA.
VO_API char* NewGetEvpParameterAsString(const Evp* record, u64 i);
// All ones when the item is missing, empty or negative; 0 when it is not a number;
// 0xFFFFFFFFFFFFFFFE from 2^64 on; otherwise the value rounded half away from zero.
VO_API u64 GetEvpParameterAsQword(const Evp* record, u64 i);
// 0x8000000000000000 when the item is missing or empty.
VO_API i64 GetEvpParameterAsQlong(const Evp* record, u64 i);
// ___NAN when the item is missing or empty.
VO_API f64 GetEvpParameterAsReal(const Evp* record, u64 i);
// Parameters 0 and 1 as a point window over n points, clamped and ordered; returns its length
// (0 for n = 0).
VO_API u64 GetEvpIpointEpoint(const Evp* record, u64* first, u64* last, u64 n);

namespace vo {

// Releases the record's owned texts and arrays (label, parameters, report, coefficients).
void ReleaseEvp(Evp* record);

// The first parameter item, groomed, that begins with a number and goes on with other text
// ("1e308*10", "5 6"); empty when there is none. The accessors would read such an item as its
// leading number and drop the rest unseen. An item that is no number at all is not one of
// them: the accessors say what it reads as.
std::string NumberWithTrailingText(const Evp* record);

}  // namespace vo
