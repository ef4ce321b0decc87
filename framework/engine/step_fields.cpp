/*
 * The helpers that write and check step fields. FieldAccepts tests a value read for a field
 * against its limits, and FormatG writes reals the same way in every locale. TaskLine builds a
 * task line by field name. Put stores each value's text in the item slot its field holds in
 * StepFields(id), and Default fills a slot from the field's fallback. Naming a field the step
 * lacks, or giving a value of another kind, marks the line broken, and Text then returns an empty
 * string.
 */
#include "framework/engine/step_fields.h"

#include <charconv>

#include "framework/engine/task_scripts.h"
#include "runtime/special_reals.h"

using namespace vo;

bool vo::FieldAccepts(const StepField& field, u64 value) {
  // All ones means missing and is refused before the conversion, since fields with kNoLimit limits
  // would otherwise accept it as about 1.8e19.
  if (value == VO_ALL) return false;
  const f64 x = static_cast<f64>(value);
  return x >= field.low && x <= field.high;
}

bool vo::FieldAccepts(const StepField& field, f64 value) {
  return !rIsNAN(value) && value >= field.low && value <= field.high;
}

std::string vo::FormatG(f64 value) {
  char digits[64];
  // General form with precision 6 matches "%g", for example 1e-8 gives "1e-08"; 64 characters hold
  // any such text.
  const auto result = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::general, 6);
  return std::string(digits, result.ptr);
}

TaskLine::TaskLine(u64 id, u64 mode, u32 flags, u64 level, u64 set)
    : id_(id), mode_(mode), level_(level), set_(set), flags_(flags), items_(StepFields(id).size()) {}

void TaskLine::Put(std::string_view field, FieldKind kind, std::string text) {
  const std::span<const StepField> fields = StepFields(id_);
  for (u64 i = 0; i < fields.size(); ++i) {
    if (fields[i].name != field) continue;
    // A field found under another kind ends the search, so the line is marked broken.
    if (fields[i].kind != kind) break;
    items_[i] = std::move(text);
    return;
  }
  broken_ = true;
}

TaskLine& TaskLine::Count(std::string_view field, u64 value) {
  Put(field, FieldKind::Count, std::to_string(value));
  return *this;
}

TaskLine& TaskLine::Signed(std::string_view field, i64 value) {
  Put(field, FieldKind::Signed, std::to_string(value));
  return *this;
}

TaskLine& TaskLine::Real(std::string_view field, f64 value) {
  Put(field, FieldKind::Real, FormatG(value));
  return *this;
}

namespace {

std::string DefaultText(const StepField& field) {
  // For example, "scale" is written as "1.0", not as FormatG's "1".
  if (!field.fallbackText.empty()) return std::string(field.fallbackText);
  switch (field.kind) {
    case FieldKind::Count: return std::to_string(static_cast<u64>(field.fallback));
    case FieldKind::Signed: return std::to_string(static_cast<i64>(field.fallback));
    case FieldKind::Real: return FormatG(field.fallback);
    case FieldKind::Window: break;  // a window's default is always given as its text
  }
  return {};
}

}  // namespace

TaskLine& TaskLine::Default(std::string_view field) {
  for (const StepField& f : StepFields(id_))
    if (f.name == field) {
      Put(field, f.kind, DefaultText(f));
      return *this;
    }
  broken_ = true;
  return *this;
}

std::string TaskLine::Text() const {
  const char* name = EvpTaskName(id_);
  if (broken_ || !name) return {};
  std::string line = std::string("#") + name + ", " + std::to_string(mode_) + ", " + std::to_string(flags_) + ", " +
                     std::to_string(level_) + "z" + std::to_string(set_);
  u64 given = items_.size();
  while (given > 0 && items_[given - 1].empty()) --given;
  if (given > 0) {
    const std::span<const StepField> fields = StepFields(id_);
    line += ", ";  // the empty label
    // Gaps before the last given item take their defaults: given only "size" 4096, ZEROFILL ends
    // ", , 1, 4096".
    for (u64 i = 0; i < given; ++i) line += ", " + (items_[i].empty() ? DefaultText(fields[i]) : items_[i]);
  }
  return line + "\r\n";
}
