// Synthetic Bruker diffusion (VIZA) acquisition folders for the tests: "acqus", "acqu2s",
// "difflist" and the raw data file "ser" or "fid", holding Lorentzian lines whose amplitudes
// decay with the gradient as exp(-D b), and a side file with the true values.
//
// The generator is test tooling built on the standard library alone; it shares no code with
// the library whose import it feeds, so a fault there cannot hide itself here.
#pragma once

#include <complex>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "runtime/vo_types.h"

namespace vizagen {

// One spectral line: a Lorentzian at offsetHz from the carrier (exp(+i 2 pi offset t)),
// with amplitude (in counts for integer data) at zero gradient, full width at half height
// widthHz, phase in radians, and the diffusion coefficient D in cm^2/s.
struct Line {
  f64 offsetHz = 0.0;
  f64 amplitude = 1e6;
  f64 widthHz = 5.0;
  f64 diffusion = 1e-5;
  f64 phase = 0.0;
};

enum class GradientSpacing {
  LinearInG,         // g_i evenly spaced from gMin to gMax
  LinearInGSquared,  // g_i^2 evenly spaced from gMin^2 to gMax^2
};

enum class LineEnd { Lf, CrLf };

struct Options {
  std::filesystem::path folder;  // created when missing
  bool serial = true;            // "ser" plus "acqu2s"; false: "fid" with one block
  u32 blocks = 16;               // gradient steps (ignored for "fid", which has one)
  u32 td = 2048;                 // "##$TD=": real values per block, twice the complex points
  f64 swHz = 5000.0;             // "##$SW_h="
  f64 bf1MHz = 400.13;           // "##$BF1="
  f64 o1Hz = 1880.0;             // "##$O1="
  bool writeSfo1 = true;         // false leaves "##$SFO1=" out (the import then computes it)
  std::string nucleus = "1H";    // "##$NUC1= <...>"

  // Pulse program and timing: PULPROG decides how the diffusion delays follow from the
  // gradient pulse P[30] (microseconds), the recovery delay D[16] and the diffusion time
  // D[20] (seconds).
  std::string pulseProgram = "ledbpgp2s";
  f64 p1Us = 10.0;
  f64 p2Us = 20.0;
  f64 p30Us = 1000.0;
  f64 d16S = 0.0002;
  f64 d20S = 0.05;

  // Digital filter: the data are delayed by groupDelay points (fractional delays by windowed
  // sinc interpolation). With groupDelayFromDecimation the file states "##$GRPDLY= -1" and
  // leaves the delay to the DECIM/DSPFVS table; the caller then gives the table's value for
  // (decim, dspfvs) as groupDelay (e.g. 70.184 for 24 and 12).
  f64 groupDelay = 0.0;
  bool groupDelayFromDecimation = false;
  u32 decim = 24;
  u32 dspfvs = 12;

  i32 dtypa = 0;    // 0: 32-bit signed integers, 2: doubles
  i32 bytorda = 0;  // 0: little-endian, 1: big-endian
  LineEnd lineEnd = LineEnd::Lf;

  // Gradient list in G/cm, one value per line of "difflist".
  f64 gMin = 2.0;
  f64 gMax = 50.0;
  GradientSpacing spacing = GradientSpacing::LinearInG;
  i32 gradientDecimals = 6;  // digits after the point in "difflist"
  bool writeDifflist = true;

  u32 arrayItemsPerLine = 8;  // items per value line of the "##$D=" and "##$P=" arrays

  f64 noiseSigma = 0.0;  // standard deviation of the Gaussian noise of each real and imaginary value
  u64 seed = 1;

  std::vector<Line> lines = {Line{}};

  std::vector<std::string> omitAcqusKeys;  // e.g. "GRPDLY" or "D": written without these keys
  u64 dropTrailingDataBytes = 0;           // cut the data file short by this many bytes

  std::filesystem::path truthFile;  // empty: "truth.txt" in the folder
};

struct BlockTruth {
  f64 gradient = 0.0;            // G/cm, as read back from the "difflist" text
  f64 b = 0.0;                   // s/cm^2, from this block's gradient
  f64 bOnLinearGrid = 0.0;       // s/cm^2, from the linear grid between the first and last gradient
  std::vector<f64> amplitudes;   // per line: amplitude * exp(-D b)
};

// The true values of a generated folder. Numbers written into the parameter files are read
// back from their text, so the truth is what a reader of the files can know.
struct Truth {
  std::string dataFile;  // "ser" or "fid"
  u32 nblk = 0;
  u32 bs = 0;
  f64 sw = 0.0, dw = 0.0, xoff = 0.0;
  f64 groupDelay = 0.0;
  bool groupDelayFromDecimation = false;
  u32 decim = 0, dspfvs = 0;
  f64 bf1 = 0.0, o1 = 0.0, sfo1 = 0.0;
  std::string nucleus, pulseProgram;
  i32 sequenceType = 0;          // 0 unknown, 1 ste/led, 2 stebp/ledbp, 3 dste, 4 dstebp
  f64 grec = 0.0, difft = 0.0, pw90 = 0.0, pw180 = 0.0, pgrad = 0.0;
  f64 litdel = 0.0, bigdel = 0.0;  // seconds; NaN for an unknown sequence type
  f64 gradientFactor = 0.0;      // f of b = g^2 f 1e4; 0 for an unknown sequence type
  std::string bini, bend;        // "difflist" first line and line NBLK, as they stand
  i32 dtypa = 0, bytorda = 0;
  u32 elementSize = 0, paddingBytes = 0;
  u64 dataFileBytes = 0;
  f64 noiseSigma = 0.0;
  u64 seed = 0;
  std::vector<Line> lines;
  std::vector<BlockTruth> blocks;
};

struct GeneratorError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Writes the whole folder and the truth file; throws GeneratorError on bad options or a
// file that cannot be written.
Truth WriteVizaFolder(const Options& options);

// `count` lines of widthHz and the same amplitude spread evenly over `share` of the window swHz
// about the carrier, the k-th with the diffusion coefficient diffusion[5 k mod size], so that
// neighbours differ: a spectrum whose lines cover a given part of the width.
std::vector<Line> EvenlySpreadLines(u64 count, f64 share, f64 swHz, f64 amplitude, f64 widthHz,
                                    const std::vector<f64>& diffusion);

// The values of one block before noise and before integer rounding, as written (the digital
// filter delay included): BS complex points.
std::vector<std::complex<f64>> CleanBlock(const Options& options, const Truth& truth, u32 block);

// The diffusion weighting of the evaluation: f = (gamma delta)^2 (Delta - delta/3) with the
// proton gamma of 267.5153361426958 (in 1e6 rad/(s T)), so that b = g^2 f 1e4 in s/cm^2 for g
// in G/cm.
f64 GradientFactor(f64 litdel, f64 bigdel);

// The chemical shift of a line in ppm: its frequency above the base frequency BF1, to which
// shifts are referred, over BF1. The carrier sits at SFO1 = BF1 + O1 1e-6 MHz and the line
// offsetHz above it, so the shift is (O1 + offsetHz) / BF1.
f64 ChemicalShift(const Truth& truth, const Line& line);

// The sequence type by the beginning of the pulse program's name.
i32 SequenceType(const std::string& pulseProgram);

void WriteTruthFile(const Truth& truth, const std::filesystem::path& path);
Truth ReadTruthFile(const std::filesystem::path& path);

// The element of each raw value: 4 bytes (int32) for DTYPA 0, 8 bytes (double) for DTYPA 2.
u32 ElementSize(i32 dtypa);
// Zero bytes after a block of bs complex points so that the next block starts on a multiple of 1024.
u32 BlockPadding(u32 bs, i32 dtypa);

}  // namespace vizagen
