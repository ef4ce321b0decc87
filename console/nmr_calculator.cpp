// Spin physics: the NMR calculator (nuclide data, Larmor frequencies and fields, B1 pulses),
// the statistics of a spin in a field, and the spin-simulation tasks.
#include "console/calculator_forms.h"
#include "console/calculators.h"
#include "runtime/console_input.h"
#include "runtime/console_output.h"
#include "runtime/memory.h"
#include "runtime/special_reals.h"
#include "scalar/nuclides.h"
#include "scalar/physics_fields.h"
#include "scalar/physics_mechanics.h"
#include "scalar/physics_thermal.h"

using namespace vo;
using namespace vo::calc;

namespace {

constexpr u32 kDecimal = 10;

// ---- Nuclides ---------------------------------------------------------------------------

void WriteNuclide(const NuclideRecord& nuclide, const char* name) {
  // Each field goes out on its own line, and the fixed-width labels keep the values in one column,
  // so a new line needs a label of the same width.
  CoutDword(u"\n Atomic number [Z]     ", nuclide.Z, nullptr, 0, kDecimal);
  CoutDword(u"\n Mass number [A]       ", nuclide.A, nullptr, 0, kDecimal);
  // spin2 is printed as stored, in the hbar/2 units the label names, after a cast to the u32 that
  // CoutDword takes.
  CoutDword(u"\n Spin [hbar/2]         ", static_cast<u32>(nuclide.spin2), nullptr, 0, kDecimal);
  CoutReal(u"\n Mass [AU]             ", nuclide.mass, nullptr, 0, kDecimal);
  CoutReal(u"\n Gamma ratio [MHz/T]   ", nuclide.gamma, nullptr, 0, kDecimal);
  // The g-factor and the magnetic moment are not fields of the record: they are looked up again by
  // the name, which is why the caller frees the name only after this function returns.
  CoutReal(u"\n g-factor              ", rNucGfactor(name), nullptr, 0, kDecimal);
  CoutReal(u"\n Magnetic moment [J/T] ", rNucMagneticMoment(name), nullptr, 0, kDecimal);
  CoutReal(u"\n Quadrupole momentum   ", nuclide.quadrupole, nullptr, 0, kDecimal);
  // abundance is held as a fraction and printed as a percentage, so 0.25 shows as 25.
  CoutReal(u"\n Abundance [%]         ", nuclide.abundance * 100.0, nullptr, 0, kDecimal);
}

// Nuclide after nuclide until a name the table does not know, which the menu then reports
// as a missing list item.
ErrorCode NuclideInfo(u32, u64) {
  // The name is freed in every round, the last one included, and the loop then decides whether to
  // go on from the record pointer alone.
  for (;;) {
    char* name = CinNewStringA("\n\n Which nuclide are you interested in? ");
    const NuclideRecord* nuclide = FindNuclide(name);
    if (nuclide) WriteNuclide(*nuclide, name);
    Kill(name);
    if (!nuclide) break;
  }
  // Only an unknown name leaves the loop, so the handler always returns VO_ERR_MISSING_ITEM and
  // never VO_OK.
  Cout(u"\n ! Nuclide not found !");
  Cout(u"\n ..........\n");
  return VO_ERR_MISSING_ITEM;
}

// A nuclide's Larmor frequency and field, round after round: the nuclide's name, then the
// value; an unknown name gives no number, which is printed as such.
struct NuclideConversion {
  const wch* prompt;
  const wch* label;
  // Takes the nuclide's name and the number typed, and returns the number to print.
  f64 (*value)(const char* nuclide, f64 input);
  const wch* unit;
  const wch* wrongInput;
};

// The name is asked before the number and is not checked, so an unknown name still reaches
// form.value. Only an answer that is no number ends the loop, after the name is freed, and the
// handler then returns VO_OK.
ErrorCode RunNuclideConversion(const NuclideConversion& form) {
  for (;;) {
    char* name = CinNewStringA("\n\n Nuclide:");
    const f64 input = CinReal(form.prompt, nullptr);
    if (!rIsNAN(input)) CoutReal(form.label, form.value(name, input), form.unit, 0, kDecimal);
    Kill(name);
    if (rIsNAN(input)) break;
  }
  Cout(form.wrongInput);
  return VO_OK;
}

// A template on the form's reference turns each constexpr form into its own handler with the
// menu's signature; the two arguments are not used.
template <const NuclideConversion& kForm>
ErrorCode ConvertForNuclide(u32, u64) {
  return RunNuclideConversion(kForm);
}

// The form works in MHz: 400 typed becomes 4e8 Hz before rNucHzToTesla, and kNuclideFrequency
// scales its Hz result back by 1e-6.
constexpr NuclideConversion kNuclideField{u"\n Larmor frequency [Mhz]:", u" Magnetic field: ",
                                          [](const char* nuclide, f64 f) { return rNucHzToTesla(nuclide, 1e6 * f); },
                                          u" T", u" Wrong input"};
constexpr NuclideConversion kNuclideFrequency{
    u"\n Magnetic field [Tesla]:", u" Larmor frequency: ",
    [](const char* nuclide, f64 b) { return 1e-6 * rNucTeslaToHz(nuclide, b); }, u" MHz", u"\n Wrong input"};

// ---- 1H conversions ---------------------------------------------------------------------

constexpr Conversion kProtonField{
    .wrongInput = u" Wrong input",
    .prompts = {{u"\n Larmor frequency [Mhz]:"}},
    .results = {{u" Magnetic field: ", [](const f64* in) { return rNmrHzToTesla(1e6 * in[0], kProtonGammaHz); },
                 u" T"}},
    .repeat = true};
// The proton forms mirror the nuclide ones with kProtonGammaHz in place of a looked-up nuclide, so
// no name is asked.
constexpr Conversion kProtonFrequency{
    .wrongInput = u"\n Wrong input",
    .prompts = {{u"\n Magnetic field [Tesla]:"}},
    .results = {{u" Larmor frequency: ", [](const f64* in) { return 1e-6 * rNmrTeslaToHz(in[0], kProtonGammaHz); },
                 u" MHz"}},
    .repeat = true};
// The pulse duration goes in as seconds and the B1 magnitude comes out in tesla; kDurationFromB1
// is the reverse.
constexpr Conversion kB1FromDuration{
    .wrongInput = u"\n Wrong input",
    .prompts = {{u"\n 1H 90-degrees flip B1 pulse duration [s]:"}},
    .results = {{u" B1 magnitude: ", [](const f64* in) { return rNmrPw90ToB1tesla(in[0], kProtonGammaHz); }, u" T"}},
    .repeat = true};
constexpr Conversion kDurationFromB1{
    .wrongInput = u"\n Wrong input",
    .prompts = {{u"\n B1 magnitude [T]:"}},
    .results = {{u" 1H 90-degrees flip B1 pulse duration: ",
                 [](const f64* in) { return rNmrB1teslaToPw90(in[0], kProtonGammaHz); }, u" s"}},
    .repeat = true};

// Each item's text starts with its key; the first entry, with no handler, is the title, and the
// all-null entry ends the table.
constexpr ConMenuItem kNmrCalculator[] = {
    {u"\n\t NMR Calculator:", nullptr, 0x20},
    {u"i Info about a nuclide", NuclideInfo, 0},
    {u"h 1H Larmor frequency [Mhz] to magnetic field [T]", Convert<kProtonField>, 0},
    {u"t Magnetic field [T] to 1H Larmor frequency [MHz]", Convert<kProtonFrequency>, 0},
    {u"0 B0 from a nuclide Larmor frequency", ConvertForNuclide<kNuclideField>, 0},
    {u"l Nuclide Larmor frequency from B0", ConvertForNuclide<kNuclideFrequency>, 0},
    {u"b B1 magnitude from duration", Convert<kB1FromDuration>, 0},
    {u"s B1 duration from magnitude", Convert<kDurationFromB1>, 0},
    {nullptr, nullptr, 0},
};

// ---- PH9b Statistical spin physics ------------------------------------------------------

constexpr const wch* kSpinPrompt = u"\n Insert dimensionless spin 2*S:";

// fDword takes the spin as the integer 2S that parameterPrompt asks for, so a spin of 1/2 is typed
// as 1; the next two forms share this prompt.
constexpr ValueOrTable kSpinPartition{
    .title = u"\n Partition function Z(x) := Sum[exp(mx)]  , with m = -S,...,+S ",
    .prompt = u"\n\n Insert a real value x to calculate Z(x) or anything else to tabulate the function: ",
    .parameterPrompt = kSpinPrompt,
    .valueLabel = u"\n Z(x) = ",
    .fDword = rPartiSpin,
    .tableTitle = u"\n Z(x) := Sum[exp(mx)]  , with m = -S,...,+S "};
constexpr ValueOrTable kSpinMean{
    .title = u"\n Mean spin <m>(x) := Sum[m * exp(mx)] / Z(x)  , with m = -S,...,+S ",
    .prompt = u"\n\n Insert a real value x to calculate <m>(x) or anything else to tabulate the function: ",
    .parameterPrompt = kSpinPrompt,
    .valueLabel = u"\n <m>(x) = ",
    .fDword = rPartiSpinMeanSz,
    .tableTitle = u"\n <m> := Sum[m * exp(mx)] / Z(x)  , with m = -S,...,+S "};
constexpr ValueOrTable kSpinMeanSquare{
    .title = u"\n Mean squared spin <m^2> := Sum[m^2 * exp(mx)] / Z(x)  , with m = -S,...,+S ",
    .prompt = u"\n\n Insert a real value x to calculate <m^2>(x) or anything else to tabulate the function: ",
    .parameterPrompt = kSpinPrompt,
    .valueLabel = u"\n <m^2>(x) = ",
    .fDword = rPartiSpinMeanSz2,
    .tableTitle = u"\n <m^2> := Sum[m^2 * exp(mx)] / Z(x)  , with m = -S,...,+S "};

constexpr ConMenuItem kSpinStatistics[] = {
    {u"\n PH9b Statistical spin physics ", nullptr, 0},
    {u"z Spin partition function ", ValueOrTabulate<kSpinPartition>, 0},
    {u"m Average spin z-component <m>", ValueOrTabulate<kSpinMean>, 0},
    {u"a Average squared spin z-component <m^2>", ValueOrTabulate<kSpinMeanSquare>, 0},
    {nullptr, nullptr, 0},
};

// ---- PH9 --------------------------------------------------------------------------------

constexpr ConMenuItem kSpinSimulationTasks[] = {
    {u"\n PH9s Quorvel tasks", nullptr, 0},
    {u"1 Spin system spectrum/FID simulation", RunSpinSimulationDemo, 0},
    {nullptr, nullptr, 0},
};

// Each item opens a submenu through OpenMenu; SpinPhysicsMenu hands this table out.
constexpr ConMenuItem kSpinPhysics[] = {
    {u"\n PH9 Spin physics ", nullptr, 0},
    {u"a PH9a NMR constants and particles table", OpenMenu<kNmrCalculator>, 0},
    {u"b PH9b Statistical spin physics", OpenMenu<kSpinStatistics>, 0},
    {u"s PH9s Quorvel", OpenMenu<kSpinSimulationTasks>, 0},
    {nullptr, nullptr, 0},
};

}  // namespace

// These getters give outside code the file's tables: physics_calculators.cpp opens SpinPhysicsMenu
// from its own root.
const ConMenuItem* vo::NmrCalculatorMenu() { return kNmrCalculator; }
const ConMenuItem* vo::SpinPhysicsMenu() { return kSpinPhysics; }
