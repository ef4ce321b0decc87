// The named parameters of the steps whose lines an application writes, and the modes it asks
// for. A field is one parameter item of a task line (a point window two), at the place its row
// gives it: the application writes a line by naming the fields (TaskLine), and the step reads
// each field at the item its name gives (FieldItem), so that neither side counts items.
//
// A field's default is what the line carries when the writer is told to write the default
// (and what an application's settings begin with); a line that lacks the item still reads it
// as missing, as every item does (all ones, NaN), and the step decides what that means. The
// limits are the values the step accepts: a required field outside them (or missing) refuses
// the task, FieldAccepts says which.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "framework/engine/evp.h"
#include "runtime/vo_types.h"

namespace vo {

enum class FieldKind : u8 {
  Count,   // an unsigned whole number (all ones when missing)
  Signed,  // a point index that may be written -1 for the last point
  Real,    // a real, written as "%g" writes it (6 significant digits)
  Window,  // two items, the first and the last point, written "first,last"
};

inline constexpr f64 kNoLimit = __builtin_huge_val();

struct StepField {
  std::string_view name;
  FieldKind kind;
  f64 fallback;                   // the default value
  std::string_view fallbackText;  // how the default is written, when not as its kind writes it
  f64 low = -kNoLimit, high = kNoLimit;
};

// NORMALIZE: the value the strongest block is scaled to.
inline constexpr StepField kNormalizeFields[] = {
    {"scale", FieldKind::Real, 1.0, "1.0"},
};

// APODIZE: the point window and the window function's two parameters (spectra/apodization.h
// says what p0 and p1 mean for each mode; the Stanning window takes p1 from the pre-pass).
inline constexpr StepField kApodizeFields[] = {
    {"window", FieldKind::Window, 0.0, "0,-1"},
    {"p0", FieldKind::Real, 0.0, {}},
    {"p1", FieldKind::Real, 0.0, {}},
};

// ZEROFILL: the number of doublings of the block size, or (with 0 doublings) the new size.
inline constexpr StepField kZeroFillFields[] = {
    {"doublings", FieldKind::Count, 1.0, {}},
    {"size", FieldKind::Count, 0.0, {}},
};

// BASELINE mode BASELINE_PHASE_AND_BASELINE: the baseline coefficients per half and whether the
// phases and the baseline are corrected (a missing item counts as yes).
inline constexpr StepField kBaselineFields[] = {
    {"coefficients", FieldKind::Count, 5.0, {}},
    {"phases", FieldKind::Count, 1.0, {}},
    {"baseline", FieldKind::Count, 1.0, {}},
};

// VIZA: the trial diffusion coefficients (count, grid type of realarray/grids.h, range in
// cm^2/s), the transform's resolution factor and whether the spectra hold magnitude or power
// values (the signal-region search then looks at the real part as it is).
inline constexpr StepField kVizaFields[] = {
    {"NDiff", FieldKind::Count, 128.0, {}, 1.0},
    {"DiffGrid", FieldKind::Count, 2.0, {}},
    {"DiffMin", FieldKind::Real, 1e-8, {}, 0.0},
    {"DiffMax", FieldKind::Real, 2.5e-5, {}, 0.0},
    {"DResFac", FieldKind::Real, 1.0, {}},
    {"Magnitude", FieldKind::Count, 0.0, {}},
};

// QARRAY: the point window of every block, -1 for the last point.
inline constexpr StepField kQArrayFields[] = {
    {"first", FieldKind::Signed, 0.0, {}},
    {"last", FieldKind::Signed, -1.0, {}},
};

// The parameter items a field takes.
constexpr u64 FieldItems(const StepField& field) { return field.kind == FieldKind::Window ? 2 : 1; }

// The item at which the named field begins. A name the fields do not have stops the compilation
// where it is asked for as a constant.
consteval u64 FieldItem(std::span<const StepField> fields, std::string_view name) {
  u64 item = 0;
  for (const StepField& field : fields) {
    if (field.name == name) return item;
    item += FieldItems(field);
  }
  throw "no field of that name";
}

consteval const StepField& FieldNamed(std::span<const StepField> fields, std::string_view name) {
  for (const StepField& field : fields)
    if (field.name == name) return field;
  throw "no field of that name";
}

// Whether the step accepts the value read for the field: a count that is not missing (all
// ones), a real that is a finite number, each within the field's limits.
bool FieldAccepts(const StepField& field, u64 value);
bool FieldAccepts(const StepField& field, f64 value);

// The named fields of a step; empty for a step without any or an id without a row.
std::span<const StepField> StepFields(u64 id);

// Modes an application asks for. A step with a single variant runs in mode 1.
inline constexpr u64 EVP_RUN = 1;
enum : u64 {
  PHASE_CORRECTION = 1,
  PHASE_MAGNITUDE = 2,
  PHASE_POWER = 3,
};
enum : u64 {
  BASELINE_ABLATIVE = 1,
  BASELINE_PHASE_AND_BASELINE = 2,  // automatic phase and baseline correction
};
enum : u64 {
  QUANTITY_MEAN = 1,
  QUANTITY_MAX = 2,
  QUANTITY_SUM = 3,
  QUANTITY_SAVGOL_AT_ZERO = 4,
  QUANTITY_CHEBY_AT_ZERO = 5,
  QARRAY_FROM_CALLER = 6,
  QARRAY_FROM_CHILD = 7,
};

// Target levels: the blocks of a data set, and the data set itself.
enum : u64 { LEVEL_BLOCK = 0, LEVEL_SET = 1 };

// One task line as an application writes it:
//   #NAME, mode, flags, level "z" set[, , parameters], ended by CR LF,
// with an empty label and the parameters in the order of the step's fields, joined by ", ",
// up to the last field given; a field before it that was not given takes its default.
class TaskLine {
 public:
  TaskLine(u64 id, u64 mode, u32 flags, u64 level, u64 set);

  TaskLine& Count(std::string_view field, u64 value);
  TaskLine& Signed(std::string_view field, i64 value);
  TaskLine& Real(std::string_view field, f64 value);
  TaskLine& Default(std::string_view field);

  // The line; empty when a field was named that the step does not have, or given a value of
  // another kind.
  std::string Text() const;

 private:
  void Put(std::string_view field, FieldKind kind, std::string text);

  u64 id_, mode_, level_, set_;
  u32 flags_;
  bool broken_ = false;
  std::vector<std::string> items_;  // one per field of the step; empty until given
};

// A real as the standard "%g" writes it (6 significant digits, the shorter of the fixed and
// the exponent form), whatever the process locale.
std::string FormatG(f64 value);

}  // namespace vo
