// The application's processing settings: FID processing in two columns (column 0 for every
// data set whose nucleus is not 29Si, column 1 for 29Si) and one set of VIZA-transform
// settings, with their text form (one key line per setting) kept in the configuration file's
// "Setup:" section.
#pragma once

#include <span>
#include <string>

#include "framework/engine/step_fields.h"
#include "realarray/grids.h"
#include "runtime/vo_types.h"

struct AppContext;

// A setting of both columns: the Setup dialog's widgets of column 0 and 1, then the values.
template <typename T>
struct ColumnSetting {
  void* widget[2];
  T value[2];
};

// A setting with one value: its widget, then the value.
template <typename T>
struct SingleSetting {
  void* widget;
  T value;
};

// Flags are bytes holding 0 or 1.
struct ProcessingSetup {
  void* setupDialog;
  ColumnSetting<u8> DoNorm;
  ColumnSetting<f64> NormScale;  // shown and stored only
  ColumnSetting<u8> DoGroupDelay;
  ColumnSetting<u8> DoZeroFill;
  ColumnSetting<u32> ZeroFillPar;  // 0: double the size; k >= 1: 2^k points
  ColumnSetting<u8> DoApod;
  ColumnSetting<u8> DoApodStanning;
  ColumnSetting<f64> ApoStanPar;
  ColumnSetting<u8> DoApodExp;
  ColumnSetting<f64> ApoExpPar;    // Hz
  ColumnSetting<u8> DoApodGauss;
  ColumnSetting<f64> ApoGaussPar;  // Hz
  ColumnSetting<u8> DoApodSinc;
  ColumnSetting<f64> ApoSincPar;   // Hz
  ColumnSetting<u8> DoFFT;
  ColumnSetting<u8> DoPhasing;
  ColumnSetting<u32> PhaseMode;    // 0 Auto, 1 Magnitude, 2 Power
  ColumnSetting<u8> DoBaseline;
  ColumnSetting<u32> BslnMode;     // 0 Ablative, 1 PcBc
  ColumnSetting<u32> BslnNCoeff;
  SingleSetting<u8> DoViza;
  SingleSetting<u32> DiffGrid;     // 1 LIN, 2 LOG
  SingleSetting<u32> NDiff;
  SingleSetting<f64> DiffMin;      // cm^2/s
  SingleSetting<f64> DiffMax;      // cm^2/s
  SingleSetting<f64> DResFac;
};

inline constexpr u64 kSetupTextSize = 8192;
// The largest zero-filling exponent (2^20 points), the most baseline coefficients and the
// diffusion points a VIZA transform may ask for. The Setup dialog offers no more; beyond a
// few thousand trial coefficients the transform's matrices outgrow any real use.
inline constexpr u32 kMaxZeroFillExponent = 20;
inline constexpr u32 kMaxBaselineCoefficients = 10;
inline constexpr u32 kMaxDiffusionPoints = 4096;

// The settings every start begins with (no widgets, no dialog).
ProcessingSetup DefaultProcessingSetup();

// The column of a data set's nucleus label: 1 for "29Si" in any case, 0 otherwise.
u32 SetupColumnOf(const char* nucleus);

// A new 8192-byte text holding the key lines, one per setting, each ended by CR LF, column 0
// first; the caller releases it with KillStringA.
char* SetupToText(const ProcessingSetup* setup);

// Reads key lines in the fixed order into the record; white space between the items does not
// matter. A flag keeps its number in its byte (255 for any larger one), for RepairSetup to
// name. Reading stops at the first key that differs or value that does not convert, and
// the values after that point keep what they held. Returns the number of values taken.
u32 SetupReadText(const char* text, ProcessingSetup* setup);

// A real as the standard "%g" writes it, as the task lines write their reals.
using vo::FormatG;

// Replaces every value that processing cannot use (a switch other than 0 and 1, a phase or
// baseline mode that is no item of its choice, a grid type other than LIN and LOG, a
// zero-filling exponent above 20, a baseline coefficient count above 10, fewer than 2 or more
// than 4096 diffusion points, a diffusion range that is not 0 < min < max, a resolution factor
// that is not positive, a real that is not a finite number) by its default. Returns one line
// per replaced setting, empty when every value was usable.
std::string RepairSetup(ProcessingSetup* setup);

// An item of one of the Setup dialog's choices with the value it stands for: the settings keep
// the item's index (PhaseMode, BslnMode) or its value (DiffGrid), and the task lines the value.
struct SetupChoice {
  const char* item;
  u64 value;
};
// Phase correction: the PHASING mode of each item.
inline constexpr SetupChoice kPhaseChoices[] = {
    {"Auto", vo::PHASE_CORRECTION}, {"Magnitude", vo::PHASE_MAGNITUDE}, {"Power", vo::PHASE_POWER}};
// Baseline correction: the BASELINE mode of each item.
inline constexpr SetupChoice kBaselineChoices[] = {
    {"Ablative", vo::BASELINE_ABLATIVE}, {"PcBc", vo::BASELINE_PHASE_AND_BASELINE}};
// The diffusion grid: the grid type of each item.
inline constexpr SetupChoice kGridChoices[] = {{"LIN", GRID_LIN}, {"LOG", GRID_LOG}};

// The value of item `index`; `otherwise` for an index beyond the items.
u64 ChoiceValue(std::span<const SetupChoice> choices, u64 index, u64 otherwise);
// The index of the item that stands for `value`; the number of items when none does.
u64 ChoiceItem(std::span<const SetupChoice> choices, u64 value);

// The Setup dialog's names of the two columns' tabs and of the tab of the single settings.
inline constexpr const char* kSetupColumnNames[2] = {"1H", "29Si"};
inline constexpr char kSetupVizaTabName[] = "VIZA";

// What the Setup dialog must refuse: one line per setting that processing cannot use (the
// limits of RepairSetup), named by the dialog's tab and caption; empty when all are usable.
std::string SetupEntryProblems(const ProcessingSetup& setup);

// The dialog's texts as numbers: a real as the standard decimal conversion reads it, NaN when
// the text (blanks aside) is not wholly a number, so that the check above refuses it; a count
// as the standard unsigned conversion in base 10 reads it (0 for a text that is not a number;
// a negative number or one beyond 32 bits gives the largest count).
f64 ReadSetupReal(const char* text);
u32 ReadSetupCount(const char* text);

// Reads the configuration file's "Setup:" section (LC_GET_SETUP) into the record; without a
// section the record stays as it was. Values that processing cannot use are replaced by their
// defaults, and an alert names them, the line where the reading stopped early, or the file
// and why it cannot be read.
void SetupFromText(AppContext* context, ProcessingSetup* setup);

// Saves the record in the configuration file's "Setup:" section (LC_SET_SETUP). A file that
// cannot take it is named in an alert with the reason; returns the command's status.
ErrorCode SaveSetup(AppContext* context, const ProcessingSetup* setup);
