/*
 * Turns the processing settings into key lines and back, and keeps them within what processing can
 * use. One table, kSetupKeys, drives both directions: each entry gives a key word, the type of its
 * values and an accessor to the one or two columns in the record, so writing and reading follow
 * the same order. Reading stops at the first line that does not match its key and values, and
 * keeps what was read before it. SetupCheck then puts back the default of every value outside its
 * limits and words each problem either by configuration key or by Setup dialog caption.
 * SetupFromText and SaveSetup pass the text to and from the configuration file through library
 * commands on the shared context, put its argument back afterwards and alert the user on failure.
 */
#include "app/core/processing_setup.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/core/app_descriptor.h"
#include "app/core/app_messages.h"
#include "framework/commands/lib_command.h"
#include "framework/io/config_file.h"
#include "runtime/errors.h"
#include "runtime/memory.h"
#include "runtime/number_parse.h"
#include "runtime/numflags.h"
#include "runtime/os/utf.h"
#include "runtime/special_reals.h"
#include "runtime/string_search.h"
#include "runtime/strings.h"

namespace {

// Each kind fixes the C type behind the value pointer: kFlag a u8, kCount a u32, kReal an f64.
// AppendValue and ReadValue cast by it, so a key's kind must match its field's type.
enum class Kind { kFlag, kCount, kReal };

// One key of the text: its word, the kind of its values, one or two columns and where the
// value of a column lives in the record.
struct SetupKey {
  const char* word;
  Kind kind;
  u32 columns;
  // Returns the address of the column's value inside the given record; single settings ignore the
  // column.
  void* (*value)(ProcessingSetup&, u32 column);
};

// The key word is the field's own name, so the text's key words are the record's member names; the
// lambda captures nothing and so converts to the plain function pointer.
#define SETUP_COLUMNS(name, kind) \
  { #name, kind, 2, [](ProcessingSetup& s, u32 c) -> void* { return &s.name.value[c]; } }
// The same for a setting with one value, which ignores the column it is given.
#define SETUP_SINGLE(name, kind) \
  { #name, kind, 1, [](ProcessingSetup& s, u32) -> void* { return &s.name.value; } }

// The keys in the order of the text, which is not the order of the record.
const SetupKey kSetupKeys[] = {
    SETUP_COLUMNS(DoNorm, Kind::kFlag),         SETUP_COLUMNS(NormScale, Kind::kReal),
    SETUP_COLUMNS(DoGroupDelay, Kind::kFlag),   SETUP_COLUMNS(DoApod, Kind::kFlag),
    SETUP_COLUMNS(DoApodStanning, Kind::kFlag), SETUP_COLUMNS(ApoStanPar, Kind::kReal),
    SETUP_COLUMNS(DoApodExp, Kind::kFlag),      SETUP_COLUMNS(ApoExpPar, Kind::kReal),
    SETUP_COLUMNS(DoApodGauss, Kind::kFlag),    SETUP_COLUMNS(ApoGaussPar, Kind::kReal),
    SETUP_COLUMNS(DoApodSinc, Kind::kFlag),     SETUP_COLUMNS(ApoSincPar, Kind::kReal),
    SETUP_COLUMNS(DoZeroFill, Kind::kFlag),     SETUP_COLUMNS(ZeroFillPar, Kind::kCount),
    SETUP_COLUMNS(DoFFT, Kind::kFlag),          SETUP_COLUMNS(DoPhasing, Kind::kFlag),
    SETUP_COLUMNS(PhaseMode, Kind::kCount),     SETUP_COLUMNS(DoBaseline, Kind::kFlag),
    SETUP_COLUMNS(BslnMode, Kind::kCount),      SETUP_COLUMNS(BslnNCoeff, Kind::kCount),
    SETUP_SINGLE(DoViza, Kind::kFlag),          SETUP_SINGLE(DiffGrid, Kind::kCount),
    SETUP_SINGLE(NDiff, Kind::kCount),          SETUP_SINGLE(DiffMin, Kind::kReal),
    SETUP_SINGLE(DiffMax, Kind::kReal),         SETUP_SINGLE(DResFac, Kind::kReal),
};

#undef SETUP_COLUMNS
#undef SETUP_SINGLE


// ---- Writing ---------------------------------------------------------------------------------

void AppendValue(std::string* text, Kind kind, void* value) {
  // A flag is written as the number in its byte, so the 255 kept for an oversize flag is written
  // back as 255; reals go through FormatG.
  switch (kind) {
    case Kind::kFlag: *text += std::to_string(*static_cast<u8*>(value)); break;
    case Kind::kCount: *text += std::to_string(*static_cast<u32*>(value)); break;
    case Kind::kReal: *text += FormatG(*static_cast<f64*>(value)); break;
  }
}

// ---- Reading ---------------------------------------------------------------------------------

bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// True when nothing but white space follows, including when the text is empty.
bool OnlySpaceIn(const char* text) {
  while (IsSpace(*text)) ++text;
  return *text == 0;
}

// Reads the text as the one scan format of the key lines would: white space matches any run
// of white space, key words match exactly, each value converts or the scan ends.
class SetupScanner {
 public:
  explicit SetupScanner(const char* text) : p_(text) {}

  // White space is skipped before the comparison, so on a mismatch the position stays after that
  // space.
  bool Word(const char* word) {
    SkipSpace();
    const u64 n = std::strlen(word);
    if (std::strncmp(p_, word, n) != 0) return false;
    p_ += n;
    return true;
  }

  // An unsigned decimal with an optional sign; a negative number wraps as in the standard
  // conversion, a number beyond 32 bits saturates.
  bool Count(u32* value) {
    SkipSpace();
    const char* q = p_;
    bool negative = *q == '-';
    if (*q == '-' || *q == '+') ++q;
    if (*q < '0' || *q > '9') return false;
    u64 n = 0;
    // Once n passes 32 bits it stops growing, so a long run of digits is still consumed without
    // overflowing the u64: "99999999999" ends as 0xFFFFFFFF.
    for (; *q >= '0' && *q <= '9'; ++q) n = n > 0xFFFFFFFFull ? n : n * 10 + static_cast<u64>(*q - '0');
    p_ = q;
    // The sign is applied after saturating: "-1" reads n = 1 and stores 0 - 1, which is
    // 0xFFFFFFFF; "-0" stores 0.
    if (n > 0xFFFFFFFFull) n = 0xFFFFFFFFull;
    *value = negative ? static_cast<u32>(0u - static_cast<u32>(n)) : static_cast<u32>(n);
    return true;
  }

  // The place the next match starts from, before any white space is skipped; ReadKeys keeps it to
  // find the line that failed.
  const char* Position() const { return p_; }

  bool Real(f64* value) {
    SkipSpace();
    u32 flags = 0;
    u64 used = 0;
    // used counts the characters StringToRealA consumed; when nothing converts, or the text reads
    // as undefined, the position stays where it was after the skipped space.
    f64 x = StringToRealA(p_, &flags, &used, 0);
    if ((flags & NUM_UNDEFINED) || used == 0) return false;
    p_ += used;
    *value = x;
    return true;
  }

 private:
  void SkipSpace() {
    while (IsSpace(*p_)) ++p_;
  }
  const char* p_;
};

// A flag too large for its byte is kept as 255: like every value other than 0 and 1 it is no
// switch, and the check names it (wrapped, 256 would read as 0, off).
constexpr u8 kFlagBeyondAByte = 0xFF;

// A flag is converted as a whole number and kept in its byte: converting straight into the
// byte would write past it.
bool ReadValue(SetupScanner* scanner, Kind kind, void* value) {
  switch (kind) {
    case Kind::kFlag: {
      // Example: 300 is kept as 255 and 254 as 254; "-1" wraps in Count to 0xFFFFFFFF and so
      // becomes 255 too.
      u32 n = 0;
      if (!scanner->Count(&n)) return false;
      *static_cast<u8*>(value) = n < kFlagBeyondAByte ? static_cast<u8>(n) : kFlagBeyondAByte;
      return true;
    }
    case Kind::kCount: return scanner->Count(static_cast<u32*>(value));
    case Kind::kReal: return scanner->Real(static_cast<f64*>(value));
  }
  // Reached only with a Kind outside the three, which counts as a value that failed to read.
  return false;
}

}  // namespace

// An index past the list gives the caller's fallback: index 5 of a three-item list returns
// otherwise.
u64 ChoiceValue(std::span<const SetupChoice> choices, u64 index, u64 otherwise) {
  return index < choices.size() ? choices[index].value : otherwise;
}

// Returns the index of the first item with this value, or the item count when no item has it;
// callers test the result against the size.
u64 ChoiceItem(std::span<const SetupChoice> choices, u64 value) {
  u64 i = 0;
  while (i < choices.size() && choices[i].value != value) ++i;
  return i;
}

ProcessingSetup DefaultProcessingSetup() {
  // Value-initialized, so every field not set below starts at zero; both columns get the same
  // defaults.
  ProcessingSetup s{};
  s.DoNorm.value[0] = s.DoNorm.value[1] = 1;
  s.NormScale.value[0] = s.NormScale.value[1] = 1.0;
  s.DoGroupDelay.value[0] = s.DoGroupDelay.value[1] = 1;
  s.DoZeroFill.value[0] = s.DoZeroFill.value[1] = 1;
  s.ZeroFillPar.value[0] = s.ZeroFillPar.value[1] = 0;
  s.DoApod.value[0] = s.DoApod.value[1] = 1;
  s.DoApodStanning.value[0] = s.DoApodStanning.value[1] = 1;
  s.ApoStanPar.value[0] = s.ApoStanPar.value[1] = 4.0;
  s.DoApodExp.value[0] = s.DoApodExp.value[1] = 0;
  s.ApoExpPar.value[0] = s.ApoExpPar.value[1] = 1.0;
  s.DoApodGauss.value[0] = s.DoApodGauss.value[1] = 1;
  s.ApoGaussPar.value[0] = s.ApoGaussPar.value[1] = 2.0;
  s.DoApodSinc.value[0] = s.DoApodSinc.value[1] = 0;
  s.ApoSincPar.value[0] = s.ApoSincPar.value[1] = 1.0;
  s.DoFFT.value[0] = s.DoFFT.value[1] = 1;
  s.DoPhasing.value[0] = s.DoPhasing.value[1] = 1;
  s.PhaseMode.value[0] = s.PhaseMode.value[1] = 0;
  s.DoBaseline.value[0] = s.DoBaseline.value[1] = 1;
  s.BslnMode.value[0] = s.BslnMode.value[1] = 0;
  s.BslnNCoeff.value[0] = s.BslnNCoeff.value[1] = 5;
  s.DoViza.value = 1;
  // The transform's settings begin as the defaults of its step.
  using vo::kVizaFields;
  // The VIZA settings take the fallbacks of the step's own field table rather than numbers written
  // here; the two counts are narrowed to u32.
  s.DiffGrid.value = static_cast<u32>(vo::FieldNamed(kVizaFields, "DiffGrid").fallback);
  s.NDiff.value = static_cast<u32>(vo::FieldNamed(kVizaFields, "NDiff").fallback);
  s.DiffMin.value = vo::FieldNamed(kVizaFields, "DiffMin").fallback;
  s.DiffMax.value = vo::FieldNamed(kVizaFields, "DiffMax").fallback;
  s.DResFac.value = vo::FieldNamed(kVizaFields, "DResFac").fallback;
  return s;
}

u32 SetupColumnOf(const char* nucleus) {
  // Only a label that compares equal to "29Si" under these comparison options selects column 1; a
  // null label gives column 0.
  return nucleus && StringsCompareA(nucleus, "29Si", 1, 0) == 0 ? 1 : 0;
}

char* SetupToText(const ProcessingSetup* setup) {
  std::string text;
  // The const_cast is needed only because the key accessors take a non-const record; the record is
  // only read through them.
  ProcessingSetup& record = const_cast<ProcessingSetup&>(*setup);
  for (const SetupKey& key : kSetupKeys) {
    text += key.word;
    for (u32 c = 0; c < key.columns; ++c) {
      text += ' ';
      // Example: DoNorm with both columns on becomes the line "DoNorm 1 1" followed by CR LF.
      AppendValue(&text, key.kind, key.value(record, c));
    }
    text += "\r\n";
  }
  // The text is copied into a buffer from vo::NewStr that the caller must release, as SaveSetup
  // does with Kill.
  char* buffer = vo::NewStr<char>(kSetupTextSize - 1, 0);
  vo::StrToBuffer<char>(text.c_str(), buffer, kSetupTextSize);
  return buffer;
}

namespace {

// How far a reading of the key lines got: the values taken and, when it stopped early, the
// key it stopped at and where in the text.
struct SetupReading {
  // Counts single values, so a two-column key adds two.
  u32 taken = 0;
  const SetupKey* stoppedAt = nullptr;
  // The position before the white space ahead of the failing key; LineAt skips that space to reach
  // the line.
  const char* stop = nullptr;
};

SetupReading ReadKeys(const char* text, ProcessingSetup* setup) {
  SetupReading reading;
  SetupScanner scanner(text);
  for (const SetupKey& key : kSetupKeys) {
    // Set before each key so that an early return names it; the values of the keys already read
    // stay written in the record.
    reading.stoppedAt = &key;
    reading.stop = scanner.Position();
    if (!scanner.Word(key.word)) return reading;
    for (u32 c = 0; c < key.columns; ++c) {
      // A failure in the second column keeps the first column's new value: "DoNorm 1 x" returns
      // taken = 1 with DoNorm's column 0 set to 1.
      if (!ReadValue(&scanner, key.kind, key.value(*setup, c))) return reading;
      ++reading.taken;
    }
  }
  // Every key was read, so there is no stopping point to report.
  reading.stoppedAt = nullptr;
  return reading;
}

// "line 3 of its Setup section ("DoNurm 1 1")": the line of the text that holds the place.
std::string LineAt(const char* text, const char* place) {
  while (*place == ' ' || *place == '\t' || *place == '\r' || *place == '\n') ++place;
  // From the first character after the skipped space, walk back to the start of its line.
  const char* start = place;
  while (start > text && start[-1] != '\n') --start;
  u64 number = 1;
  // The line number is one plus the newlines before the line's start: a stop on the third line
  // gives 3.
  for (const char* p = text; p < start; ++p) number += *p == '\n';
  const char* end = start;
  while (*end && *end != '\r' && *end != '\n') ++end;
  // The quoted line ends before its CR or LF, so only the key and its values are shown.
  return "line " + std::to_string(number) + " of its Setup section (\"" + std::string(start, end) + "\")";
}

}  // namespace

u32 SetupReadText(const char* text, ProcessingSetup* setup) {
  // Null text or a null record reads nothing and returns 0. Otherwise the result is the count of
  // values taken, every value before a failing key is already in the record, and no check is
  // applied.
  if (!text || !setup) return 0;
  return ReadKeys(text, setup).taken;
}

namespace {

// NaN and the infinities fail: inf - inf and NaN - NaN are NaN, which equals nothing.
bool IsFinite(f64 x) { return x - x == 0.0; }

// Walks the settings that processing can use only within limits. Each unusable value is noted
// (by its key for the configuration file, by the Setup dialog's tab and caption for the
// dialog) and its default is put back.
class SetupCheck {
 public:
  enum class Naming { kKeys, kCaptions };
  // The defaults are built once per check and supply the value put back for each unusable setting.
  SetupCheck(ProcessingSetup* setup, Naming naming)
      : setup_(setup), naming_(naming), defaults_(DefaultProcessingSetup()) {}

  template <typename T, typename Usable>
  void Columns(ColumnSetting<T> ProcessingSetup::*field, const char* key, const char* caption, Usable usable,
               const char* why) {
    for (u32 c = 0; c < 2; ++c) {
      T& value = (setup_->*field).value[c];
      // Each column is checked on its own, so one bad column of a pair leaves the other as it is.
      if (usable(value)) continue;
      Note(kSetupColumnNames[c], key, caption, Text(value), why);
      value = (defaults_.*field).value[c];
    }
  }

  template <typename T, typename Usable>
  void Single(SingleSetting<T> ProcessingSetup::*field, const char* key, const char* caption, Usable usable,
              const char* why) {
    T& value = (setup_->*field).value;
    if (usable(value)) return;
    Note(nullptr, key, caption, Text(value), why);
    value = (defaults_.*field).value;
  }

  // The diffusion range is one setting: both ends go back together.
  void DiffusionRange() {
    const f64 low = setup_->DiffMin.value, high = setup_->DiffMax.value;
    // Example: DiffMin 5 with DiffMax 1 fails and both ends go back, although each is finite and
    // positive.
    if (IsFinite(low) && IsFinite(high) && low > 0.0 && low < high) return;
    Note(nullptr, "DiffMin, DiffMax", "D min, D max", Text(low) + ", " + Text(high),
         "the smallest diffusion coefficient must be above 0 and below the largest");
    setup_->DiffMin.value = defaults_.DiffMin.value;
    setup_->DiffMax.value = defaults_.DiffMax.value;
  }

  std::string problems;

 private:
  static std::string Text(u8 value) {
    // 255 is what ReadValue keeps for any flag of 255 or more, so it is shown as a range.
    return value == kFlagBeyondAByte ? std::to_string(value) + " or more" : std::to_string(value);
  }
  static std::string Text(u32 value) { return std::to_string(value); }
  static std::string Text(f64 value) { return FormatG(value); }

  // "ApoStanPar (1H) 0: why" for the file; "1H, factor = 0: why" for the dialog, whose single
  // settings are all on its VIZA tab.
  void Note(const char* column, const char* key, const char* caption, const std::string& value, const char* why) {
    // In the dialog wording a single setting has no column, so the VIZA tab's name stands in its
    // place.
    if (naming_ == Naming::kKeys)
      problems += std::string(key) + (column ? std::string(" (") + column + ") " : std::string(" ")) + value;
    else
      problems += std::string(column ? column : kSetupVizaTabName) + ", " + caption + " = " + value;
    // Each problem ends with a newline, so the problems collected read as one line each.
    problems += std::string(": ") + why + "\n";
  }

  ProcessingSetup* setup_;
  Naming naming_;
  const ProcessingSetup defaults_;
};

// The switches, by their key and the Setup dialog's caption.
struct ColumnSwitch {
  ColumnSetting<u8> ProcessingSetup::*field;
  const char* key;
  const char* caption;
};
#define SETUP_SWITCH(name, caption) {&ProcessingSetup::name, #name, caption}
// Only the per-column switches; DoViza, the single switch, is checked on its own in CheckSetup.
const ColumnSwitch kColumnSwitches[] = {
    SETUP_SWITCH(DoNorm, "Normalization"),        SETUP_SWITCH(DoGroupDelay, "Correct group delay"),
    SETUP_SWITCH(DoApod, "Apodization"),          SETUP_SWITCH(DoApodStanning, "Stanning"),
    SETUP_SWITCH(DoApodExp, "Exponential"),       SETUP_SWITCH(DoApodGauss, "Gaussian"),
    SETUP_SWITCH(DoApodSinc, "Sinc"),             SETUP_SWITCH(DoZeroFill, "Zero filling"),
    SETUP_SWITCH(DoFFT, "Fourier Transform"),     SETUP_SWITCH(DoPhasing, "Phase correction"),
    SETUP_SWITCH(DoBaseline, "Baseline correction"),
};
#undef SETUP_SWITCH

// Any value from 2 to 255 is no switch.
bool IsSwitch(u8 flag) { return flag <= 1; }
constexpr char kNotASwitch[] = "a switch is 0 (off) or 1 (on)";

// A mode is the index of one of its choice's items.
template <u64 items>
bool IsItemIndex(u32 index) {
  return index < items;
}

void CheckSetup(SetupCheck* check) {
  // The checks run in this order, which is also the order of the problem lines in the message.
  for (const ColumnSwitch& s : kColumnSwitches) check->Columns(s.field, s.key, s.caption, IsSwitch, kNotASwitch);
  check->Single(&ProcessingSetup::DoViza, "DoViza", "Bayesian VIZA transform", IsSwitch, kNotASwitch);
  const auto finite = [](f64 x) { return IsFinite(x); };
  const char* notFinite = "must be a finite number";
  check->Columns(&ProcessingSetup::NormScale, "NormScale", "scale", finite, notFinite);
  check->Columns(&ProcessingSetup::ApoStanPar, "ApoStanPar", "Stanning factor", finite, notFinite);
  check->Columns(&ProcessingSetup::ApoExpPar, "ApoExpPar", "Exponential [Hz]", finite, notFinite);
  check->Columns(&ProcessingSetup::ApoGaussPar, "ApoGaussPar", "Gaussian [Hz]", finite, notFinite);
  check->Columns(&ProcessingSetup::ApoSincPar, "ApoSincPar", "Sinc [Hz]", finite, notFinite);
  // 0 passes here, since it asks for the size to be doubled rather than for 2^0 points.
  check->Columns(
      &ProcessingSetup::ZeroFillPar, "ZeroFillPar", "zero filling size", [](u32 k) { return k <= kMaxZeroFillExponent; },
      "the zero-filling size is 0 (double) or k = 1 to 20 (2^k points)");
  // Modes are stored as item indexes, so any index below the list's length passes; ChoiceValue
  // later turns the index into the engine's value.
  check->Columns(&ProcessingSetup::PhaseMode, "PhaseMode", "phase correction mode",
                 IsItemIndex<std::size(kPhaseChoices)>,
                 "the phase correction mode is 0 (Auto), 1 (Magnitude) or 2 (Power)");
  check->Columns(&ProcessingSetup::BslnMode, "BslnMode", "baseline correction mode",
                 IsItemIndex<std::size(kBaselineChoices)>, "the baseline correction mode is 0 (Ablative) or 1 (PcBc)");
  check->Columns(
      &ProcessingSetup::BslnNCoeff, "BslnNCoeff", "# coefficients",
      [](u32 n) { return n <= kMaxBaselineCoefficients; }, "the number of baseline coefficients is 0 to 10");
  // The grid is stored as the choice's value, not its index, so it is looked up with ChoiceItem: a
  // value that no item has gives the list's size and fails.
  check->Single(
      &ProcessingSetup::DiffGrid, "DiffGrid", "grid",
      [](u32 g) { return ChoiceItem(kGridChoices, g) < std::size(kGridChoices); },
      "the diffusion grid is 1 (LIN) or 2 (LOG)");
  check->Single(
      &ProcessingSetup::NDiff, "NDiff", "# points", [](u32 n) { return n >= 2 && n <= kMaxDiffusionPoints; },
      "the number of diffusion points is 2 to 4096");
  // The range is checked between NDiff and DResFac, so its problem line appears between theirs.
  check->DiffusionRange();
  check->Single(
      &ProcessingSetup::DResFac, "DResFac", "D resolution factor", [](f64 x) { return IsFinite(x) && x > 0.0; },
      "the resolution factor must be a positive number");
}

}  // namespace

std::string RepairSetup(ProcessingSetup* setup) {
  // Changes the record in place and names problems by their configuration keys; a null record
  // gives no problems.
  if (!setup) return {};
  SetupCheck check(setup, SetupCheck::Naming::kKeys);
  CheckSetup(&check);
  return check.problems;
}

std::string SetupEntryProblems(const ProcessingSetup& setup) {
  // Checked on a copy so the caller's entries stay as typed; only the problem text comes back,
  // worded by the dialog's captions.
  ProcessingSetup copy = setup;
  SetupCheck check(&copy, SetupCheck::Naming::kCaptions);
  CheckSetup(&check);
  return check.problems;
}

f64 ReadSetupReal(const char* text) {
  const char* end = text;
  const f64 value = DecimalValue(text, &end);
  // Example: "2.5" and "2.5  " give 2.5; "abc" and "2.5x" give NaN, which the finite checks then
  // refuse.
  return end != text && OnlySpaceIn(end) ? value : ___NAN;
}

u32 ReadSetupCount(const char* text) {
  if (!text) return 0;
  errno = 0;
  char* end = nullptr;
  const unsigned long long value = std::strtoull(text, &end, 10);
  // Trailing text is not refused: "12abc" gives 12 and "abc" gives 0. "-1" wraps in strtoull past
  // 32 bits and, like any value beyond 32 bits or out of strtoull's range, gives 0xFFFFFFFF.
  return errno == ERANGE || value > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<u32>(value);
}

namespace {

std::string ConfigPathText(AppContext* context, bool forWriting) {
  // The path is the one the file is read from or written to, depending on forWriting, converted to
  // UTF-8 for the alert text.
  return vo::os::ToUtf8(vo::ConfigFilePath(context, forWriting));
}

// Why the configuration file cannot be read or written, as the rest of a sentence that
// begins with its name.
std::string ConfigFileReason(AppContext* context, ErrorCode status, bool forWriting) {
  // Statuses with a known cause get a fixed sentence; for any other status CheckConfigFile is
  // asked for a reason first.
  switch (status) {
    case kConfigNotConfigFile:
      return std::string("is not a configuration file: its first line is not \"") + kConfigDiscriminator +
             "\". Move or rename it, and Save writes a new one there";
    case kConfigUnclosedScript:
      return "holds a user's script whose closing double quote is missing, so that no section after it "
             "can be found. Add the quote or remove the script";
    case kConfigTooLarge:
      return "would grow beyond 4 MiB with them, far beyond any configuration file, and could not be read "
             "again";
    case VO_ERR_DISK_FULL:
      return "cannot be written: the disk is full. Make room on it and Save again";
    default: break;
  }
  std::string why;
  if (vo::CheckConfigFile(vo::ConfigFilePath(context, forWriting), forWriting, &why) != 0) return why;
  // The status's own text is all that is known of the reason.
  return std::string(forWriting ? "cannot be written" : "cannot be read") + " (" + VoErrorStringA(status) + ")";
}

}  // namespace

void SetupFromText(AppContext* context, ProcessingSetup* setup) {
  if (!context || !setup) return;
  // The argument is saved because the free below repoints it; result is cleared so that a command
  // giving no text leaves a null pointer.
  const u64 argument = context->argument;
  context->result = 0;
  const ErrorCode status = IssueQuietly(context, LC_GET_SETUP, 0);
  const char* text = reinterpret_cast<const char*>(context->result);
  std::string stop;
  if (text) {
    // Values read up to a failing key stay in the record; the stopping point only becomes a
    // problem line here.
    const SetupReading reading = ReadKeys(text, setup);
    if (reading.stoppedAt)
      stop = LineAt(text, reading.stop) + " does not read as " + reading.stoppedAt->word + " and its " +
             (reading.stoppedAt->columns == 2 ? "two values" : "value") +
             ": this setting and the ones after it keep their defaults\n";
  }
  // LC_FREE_ARRAY takes the address of the result through the argument; the text is released
  // whatever the status, before any return.
  context->argument = reinterpret_cast<u64>(&context->result);
  LibCommand(LC_FREE_ARRAY, context);
  context->argument = argument;
  // On a failed read the alert gives the file's reason and no check runs on the record.
  if (status != 0) {
    AppAlert("The settings are not read from the configuration file " + ConfigPathText(context, false) + ": it " +
             ConfigFileReason(context, status, false) + ".");
    return;
  }
  // The stopping line comes first, then the unusable values that RepairSetup replaced; an empty
  // string means there is nothing to tell.
  const std::string problems = stop + RepairSetup(setup);
  if (!problems.empty())
    AppAlert("The configuration file " + ConfigPathText(context, false) +
             " holds settings that cannot be used; they are replaced by their defaults:\n\n" + problems);
}

ErrorCode SaveSetup(AppContext* context, const ProcessingSetup* setup) {
  if (!context || !setup) return VO_ERR_MISSING_INPUT;
  char* text = SetupToText(setup);
  const u64 argument = context->argument;
  const ErrorCode status = IssueQuietly(context, LC_SET_SETUP, reinterpret_cast<u64>(text));
  // The text buffer is freed right after the command, whatever its status.
  Kill(text);
  context->argument = argument;
  if (status != 0)
    AppAlert("The settings are not saved: the configuration file " + ConfigPathText(context, true) + " " +
             ConfigFileReason(context, status, true) + ".");
  // The status is both left in the context and returned.
  context->status = status;
  return status;
}
