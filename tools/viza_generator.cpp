/*
 * Writes a synthetic acquisition folder: parameter files, an optional second-dimension file and
 * difflist, binary data, and a truth file holding the values the files were built from.
 * WriteVizaFolder checks the options and creates the folder. MakeTruth then derives the sizes,
 * frequencies, diffusion delays, per-block gradients and attenuated amplitudes. The writers read
 * that Truth, so the files and the truth file agree. Parameter text is gathered by AcqusText and
 * given its line ends by WriteText. Each data block is built by CleanBlock, gets seeded Gaussian
 * noise, is encoded by PutElement and is padded to a multiple of 1024 bytes.
 */
#include "tools/viza_generator.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <numbers>
#include <sstream>

namespace vizagen {
namespace {

namespace fs = std::filesystem;

// Length of every written D, P and PLW array; the fixed slots set below (1, 2, 16, 17, 20, 30) all
// fall inside it.
constexpr u32 kArrayLength = 64;
constexpr i32 kSincHalfWidth = 32;  // points on each side of a fractional-delay kernel

// Shortest text that reads back as the same double, so that the truth and the files agree;
// plain decimals ("0.0002") for the magnitudes parameter files usually hold.
std::string Num(f64 x) {
  // Fixed notation is used only for zero and for magnitudes from 1e-6 up to 1e15. Outside that
  // range, to_chars picks the shorter of fixed and scientific, so 2.5e-8 comes out as "2.5e-08".
  char buffer[400];
  const f64 magnitude = std::fabs(x);
  const bool plain = magnitude == 0 || (magnitude >= 1e-6 && magnitude < 1e15);
  const auto result = plain ? std::to_chars(buffer, buffer + sizeof buffer, x, std::chars_format::fixed)
                            : std::to_chars(buffer, buffer + sizeof buffer, x);
  return std::string(buffer, result.ptr);
}

// Rounds to exactly `decimals` digits, so Fixed(0.6667, 3) gives "0.667"; CheckOptions keeps
// decimals within 0..17.
std::string Fixed(f64 x, i32 decimals) {
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, x, std::chars_format::fixed, decimals);
  return std::string(buffer, result.ptr);
}

// Leading spaces are skipped. When from_chars finds no number, it leaves value untouched, so the
// result is NaN. Text written by Num or Fixed reads back to the value actually stored in the
// files.
f64 ParseReal(const std::string& text) {
  const char* begin = text.data();
  const char* end = begin + text.size();
  while (begin < end && *begin == ' ') ++begin;
  f64 value = std::numeric_limits<f64>::quiet_NaN();
  std::from_chars(begin, end, value);
  return value;
}

bool StartsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

// Text built with '\n' line ends, converted on the way to the file.
void WriteText(const fs::path& path, const std::string& text, LineEnd lineEnd) {
  // Reserving twice the size covers the worst case, in which every character is a newline that
  // gains a CR.
  std::string out;
  out.reserve(text.size() * 2);
  for (char c : text) {
    if (c == '\n' && lineEnd == LineEnd::CrLf) out += '\r';
    out += c;
  }
  // Binary mode keeps the stream from translating '\n' a second time. The single check after write
  // catches both a failed open and a failed write.
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(out.data(), static_cast<std::streamsize>(out.size()));
  if (!file) throw GeneratorError("cannot write " + path.string());
}

// Collects one parameter file in call order: Header first, then Key and Array lines, then Finish
// adds the end marker. Any key listed in omitAcqusKeys is skipped without notice. It keeps a
// reference to the options, so it must not outlive them.
class AcqusText {
 public:
  explicit AcqusText(const Options& options) : options_(options) {}

  void Header(const char* title) {
    text_ += std::string("##TITLE= ") + title + "\n";
    text_ += "##JCAMPDX= 5.0\n##DATATYPE= Parameter Values\n##ORIGIN= synthetic diffusion series\n";
    text_ += "##OWNER= tests\n$$ generated for the import tests; every value is made up\n";
  }

  void Key(const std::string& key, const std::string& value) {
    if (Omitted(key)) return;
    text_ += "##$" + key + "= " + value + "\n";
  }

  void Array(const std::string& key, const std::vector<f64>& items) {
    if (Omitted(key)) return;
    // The header line states the index range, then the values follow perLine to a row. For
    // example, 64 items at 10 per line give six full rows and one row of four. A setting of 0 is
    // treated as 1.
    text_ += "##$" + key + "= (0.." + std::to_string(items.size() - 1) + ")\n";
    const u32 perLine = options_.arrayItemsPerLine ? options_.arrayItemsPerLine : 1;
    for (size_t i = 0; i < items.size(); ++i) {
      text_ += Num(items[i]);
      text_ += (i + 1) % perLine == 0 || i + 1 == items.size() ? "\n" : " ";
    }
  }

  std::string Finish() { return text_ + "##END=\n"; }

 private:
  bool Omitted(const std::string& key) const {
    for (const auto& k : options_.omitAcqusKeys)
      if (k == key) return true;
    return false;
  }

  const Options& options_;
  std::string text_;
};

// Slot 16 carries what MakeTruth takes as grec and slot 20 what it takes as difft; every other
// delay is 0.
std::vector<f64> DelayArray(const Options& o) {
  std::vector<f64> d(kArrayLength, 0.0);
  d[1] = 1.0;  // relaxation delay
  d[16] = o.d16S;
  d[20] = o.d20S;
  return d;
}

std::vector<f64> PulseArray(const Options& o) {
  std::vector<f64> p(kArrayLength, 0.0);
  p[1] = o.p1Us;
  p[2] = o.p2Us;
  p[17] = 2500.0;  // eddy-current settling pulse, not read
  p[30] = o.p30Us;
  return p;
}

std::vector<f64> PowerArray() {
  std::vector<f64> plw(kArrayLength, -1.0);
  plw[1] = 14.5;
  return plw;
}

// SW in ppm is SW_h divided by the truth's sfo1, which is the same rounded value written as SFO1.
// For example, 6000 Hz over 600.13 MHz gives about 9.998. BF2 and SFO2 reuse bf1.
std::string AcqusContent(const Options& o, const Truth& t) {
  AcqusText a(o);
  a.Header("Parameter file, synthetic diffusion series");
  a.Key("AQ_mod", "3");
  a.Key("BF1", Num(o.bf1MHz));
  a.Key("BF2", Num(o.bf1MHz));
  a.Key("BYTORDA", std::to_string(o.bytorda));
  a.Array("D", DelayArray(o));
  a.Key("DE", "6.5");
  a.Key("DECIM", std::to_string(o.decim));
  a.Key("DIGMOD", "1");
  a.Key("DS", "2");
  a.Key("DSPFVS", std::to_string(o.dspfvs));
  a.Key("DTYPA", std::to_string(o.dtypa));
  // "-1" is written when the delay is to be taken from DECIM and DSPFVS; the data itself is still
  // shifted by groupDelay.
  a.Key("GRPDLY", o.groupDelayFromDecimation ? std::string("-1") : Num(o.groupDelay));
  a.Key("NS", "16");
  a.Key("NUC1", "<" + o.nucleus + ">");
  a.Key("NUC2", "<off>");
  a.Key("O1", Num(o.o1Hz));
  a.Key("O2", "0");
  a.Array("P", PulseArray(o));
  a.Array("PLW", PowerArray());
  a.Key("PULPROG", "<" + o.pulseProgram + ">");
  // With --no-sfo1 the key is left out, but SW above is still computed from the truth's sfo1.
  if (o.writeSfo1) a.Key("SFO1", Num(t.sfo1));
  a.Key("SFO2", Num(o.bf1MHz));
  a.Key("SW", Num(o.swHz / t.sfo1));
  a.Key("SW_h", Num(o.swHz));
  a.Key("TD", std::to_string(o.td));
  a.Key("TD0", "1");
  return a.Finish();
}

std::string Acqu2sContent(const Options& o, const Truth& t) {
  AcqusText a(o);
  a.Header("Parameter file, synthetic diffusion series, second dimension");
  a.Key("FnMODE", "0");
  a.Key("NUC1", "<" + o.nucleus + ">");
  a.Key("TD", std::to_string(t.nblk));
  return a.Finish();
}

// Block 0 is always gMin, and for n = 1 the loop never runs, so n - 1 is never zero. Linear, gMin
// 2, gMax 50, n 5: 2, 14, 26, 38, 50. Squared spacing spreads g² evenly instead: gMin 0, gMax 10,
// n 3 gives 0, 7.071…, 10.
std::vector<f64> GradientValues(const Options& o, u32 n) {
  std::vector<f64> g(n, o.gMin);
  for (u32 i = 1; i < n; ++i) {
    const f64 s = static_cast<f64>(i) / (n - 1);
    g[i] = o.spacing == GradientSpacing::LinearInG
               ? o.gMin + s * (o.gMax - o.gMin)
               : std::sqrt(o.gMin * o.gMin + s * (o.gMax * o.gMax - o.gMin * o.gMin));
  }
  return g;
}

// The group delay must stay below bs = TD/2 points, because Delayed shifts within a block of that
// length.
void CheckOptions(const Options& o) {
  if (o.folder.empty()) throw GeneratorError("no folder given");
  if (o.td < 2 || o.td % 2) throw GeneratorError("TD must be even and at least 2");
  if (o.serial && o.blocks == 0) throw GeneratorError("a ser file needs at least one block");
  if (!(o.swHz > 0)) throw GeneratorError("SW_h must be positive");
  if (o.dtypa != 0 && o.dtypa != 2) throw GeneratorError("DTYPA must be 0 or 2");
  if (o.bytorda != 0 && o.bytorda != 1) throw GeneratorError("BYTORDA must be 0 or 1");
  if (!(o.groupDelay >= 0) || o.groupDelay >= o.td / 2) throw GeneratorError("group delay out of range");
  if (o.gradientDecimals < 0 || o.gradientDecimals > 17) throw GeneratorError("gradient decimals out of range");
}

// The delays as the evaluation derives them from the pulse program and the D and P items.
void DeriveDiffusionDelays(Truth& t) {
  const f64 p = t.pgrad * 1e-6;
  const f64 nan = std::numeric_limits<f64>::quiet_NaN();
  switch (t.sequenceType) {
    case 1: t.litdel = p; t.bigdel = t.difft; break;
    case 2: t.litdel = 2 * p; t.bigdel = t.difft - t.grec / 2; break;
    case 3: t.litdel = p; t.bigdel = t.difft - 4 * p / 3 - t.grec; break;
    case 4: t.litdel = 2 * p; t.bigdel = t.difft - 8 * p / 3 - 3 * t.grec; break;
    default: t.litdel = nan; t.bigdel = nan; break;
  }
  t.gradientFactor = t.sequenceType ? GradientFactor(t.litdel, t.bigdel) : 0.0;
}

// gradientLines receives the difflist text. Gradients are then read back from that text, so the b
// values follow the rounded numbers in the file rather than the exact ones.
Truth MakeTruth(const Options& o, std::vector<std::string>& gradientLines) {
  Truth t;
  t.dataFile = o.serial ? "ser" : "fid";
  t.nblk = o.serial ? o.blocks : 1;
  t.bs = o.td / 2;
  t.sw = o.swHz;
  t.dw = 1.0 / t.sw;
  t.xoff = t.dw / 2;
  t.groupDelay = o.groupDelay;
  t.groupDelayFromDecimation = o.groupDelayFromDecimation;
  t.decim = o.decim;
  t.dspfvs = o.dspfvs;
  t.bf1 = o.bf1MHz;
  t.o1 = o.o1Hz;
  // Combines bf1 in MHz with o1 in Hz and round-trips through Num, so the truth holds exactly what
  // acqus states. For example, 600.13 + 3000e-6 gives 600.133.
  t.sfo1 = ParseReal(Num(o.bf1MHz + o.o1Hz * 1e-6));
  t.nucleus = o.nucleus;
  t.pulseProgram = o.pulseProgram;
  t.sequenceType = SequenceType(o.pulseProgram);
  t.grec = o.d16S;
  t.difft = o.d20S;
  t.pw90 = o.p1Us;
  t.pw180 = o.p2Us;
  t.pgrad = o.p30Us;
  DeriveDiffusionDelays(t);
  t.dtypa = o.dtypa;
  t.bytorda = o.bytorda;
  t.elementSize = ElementSize(o.dtypa);
  t.paddingBytes = BlockPadding(t.bs, o.dtypa);
  // For example, TD 1000 gives bs 500; with 4-byte integers that is 4000 bytes, plus 96 padding
  // bytes, making 4096 per block.
  const u64 blockBytes = 2ull * t.bs * t.elementSize + t.paddingBytes;
  const u64 full = blockBytes * t.nblk;
  // Dropping at least the full size leaves an empty data file instead of a negative length.
  t.dataFileBytes = o.dropTrailingDataBytes < full ? full - o.dropTrailingDataBytes : 0;
  t.noiseSigma = o.noiseSigma;
  t.seed = o.seed;
  t.lines = o.lines;

  gradientLines.clear();
  for (f64 g : GradientValues(o, t.nblk)) gradientLines.push_back(Fixed(g, o.gradientDecimals));
  t.bini = gradientLines.front();
  t.bend = gradientLines.back();
  const f64 first = ParseReal(t.bini), last = ParseReal(t.bend);
  for (u32 i = 0; i < t.nblk; ++i) {
    BlockTruth block;
    block.gradient = ParseReal(gradientLines[i]);
    // b is g² · gradientFactor · 10000, and each line's amplitude decays as exp(−D·b).
    block.b = block.gradient * block.gradient * t.gradientFactor * 10000.0;
    // This is the b the block would have on an evenly spaced grid between the rounded first and
    // last gradients; a single block takes the first one.
    const f64 onGrid = t.nblk > 1 ? first + (last - first) * i / (t.nblk - 1) : first;
    block.bOnLinearGrid = onGrid * onGrid * t.gradientFactor * 10000.0;
    for (const Line& line : o.lines) block.amplitudes.push_back(line.amplitude * std::exp(-line.diffusion * block.b));
    t.blocks.push_back(std::move(block));
  }
  return t;
}

// Reproducible noise: splitmix64 drives Box-Muller pairs.
class NoiseSource {
 public:
  // The state starts at the seed and changes only through Bits, so one seed always reproduces the
  // same noise sequence.
  explicit NoiseSource(u64 seed) : state_(seed) {}
  // Values come in pairs: the cosine value is returned first and the sine value is kept for the
  // next call.
  f64 Next() {
    if (hasSpare_) {
      hasSpare_ = false;
      return spare_;
    }
    const f64 u1 = Uniform(), u2 = Uniform();
    const f64 radius = std::sqrt(-2.0 * std::log(u1));
    const f64 angle = 2.0 * std::numbers::pi * u2;
    spare_ = radius * std::sin(angle);
    hasSpare_ = true;
    return radius * std::cos(angle);
  }

 private:
  u64 Bits() {
    u64 z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // The top 53 bits plus one half keep u strictly above 0, so log(u1) in Next stays finite.
  f64 Uniform() { return (static_cast<f64>(Bits() >> 11) + 0.5) * 0x1.0p-53; }  // in (0, 1)

  u64 state_;
  f64 spare_ = 0.0;
  bool hasSpare_ = false;
};

// Kernel of a fractional delay: sinc tapered by a raised cosine over kSincHalfWidth points.
f64 DelayKernel(f64 u) {
  if (std::fabs(u) >= kSincHalfWidth) return 0.0;
  const f64 taper = 0.5 + 0.5 * std::cos(std::numbers::pi * u / kSincHalfWidth);
  if (u == 0.0) return 1.0;
  const f64 x = std::numbers::pi * u;
  return std::sin(x) / x * taper;
}

// Output point j takes the signal at time j − delay, so the record moves later. A delay of 3 gives
// x[0..2] = 0 and x[3] = s[0]. A fractional delay sums the input points within ±kSincHalfWidth of
// that time, with the window cut off at the record ends.
std::vector<std::complex<f64>> Delayed(const std::vector<std::complex<f64>>& s, f64 delay) {
  const i64 n = static_cast<i64>(s.size());
  std::vector<std::complex<f64>> x(s.size());
  if (delay == std::floor(delay)) {  // a whole number of points: an exact shift
    const i64 d = static_cast<i64>(delay);
    for (i64 j = d; j < n; ++j) x[j] = s[j - d];
    return x;
  }
  for (i64 j = 0; j < n; ++j) {
    const f64 centre = j - delay;
    const i64 lo = std::max<i64>(0, static_cast<i64>(std::ceil(centre - kSincHalfWidth)));
    const i64 hi = std::min<i64>(n - 1, static_cast<i64>(std::floor(centre + kSincHalfWidth)));
    std::complex<f64> sum = 0.0;
    for (i64 m = lo; m <= hi; ++m) sum += s[m] * DelayKernel(centre - m);
    x[j] = sum;
  }
  return x;
}

// Rounds half away from zero (2.5 → 3, −2.5 → −3), clamps to ±2147483647, and maps NaN to 0.
i32 ToInt32(f64 x) {
  if (std::isnan(x)) return 0;
  const f64 r = x < 0 ? -std::floor(-x + 0.5) : std::floor(x + 0.5);
  if (r >= 2147483647.0) return 2147483647;
  if (r <= -2147483647.0) return -2147483647;
  return static_cast<i32>(r);
}

// Appends one element in the file's byte order.
void PutElement(std::string& out, f64 value, i32 dtypa, i32 bytorda) {
  unsigned char bytes[8];
  u32 size = 0;
  if (dtypa == 0) {
    const u32 bits = static_cast<u32>(ToInt32(value));
    for (u32 k = 0; k < 4; ++k) bytes[k] = static_cast<unsigned char>(bits >> (8 * k));
    size = 4;
  } else {
    const u64 bits = std::bit_cast<u64>(value);
    for (u32 k = 0; k < 8; ++k) bytes[k] = static_cast<unsigned char>(bits >> (8 * k));
    size = 8;
  }
  if (bytorda == 1)
    for (u32 k = 0; k < size; ++k) out += static_cast<char>(bytes[size - 1 - k]);
  else
    out.append(reinterpret_cast<const char*>(bytes), size);
}

// Noise is drawn in a fixed order: real, then imaginary, point by point and block by block. The
// seed therefore fixes the noise at every point. Zero padding follows each block, and resize trims
// the buffer to dataFileBytes.
void WriteData(const Options& o, const Truth& t, const fs::path& path) {
  NoiseSource noise(o.seed);
  std::string out;
  out.reserve(static_cast<size_t>(t.nblk) * (2ull * t.bs * t.elementSize + t.paddingBytes));
  for (u32 b = 0; b < t.nblk; ++b) {
    for (const auto& z : CleanBlock(o, t, b)) {
      f64 re = z.real(), im = z.imag();
      if (o.noiseSigma > 0) {
        re += o.noiseSigma * noise.Next();
        im += o.noiseSigma * noise.Next();
      }
      PutElement(out, re, o.dtypa, o.bytorda);
      PutElement(out, im, o.dtypa, o.bytorda);
    }
    out.append(t.paddingBytes, '\0');
  }
  out.resize(static_cast<size_t>(t.dataFileBytes));
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(out.data(), static_cast<std::streamsize>(out.size()));
  if (!file) throw GeneratorError("cannot write " + path.string());
}

std::string DifflistContent(const std::vector<std::string>& gradientLines) {
  std::string text;
  for (const auto& line : gradientLines) text += line + "\n";
  return text;
}

}  // namespace

u32 ElementSize(i32 dtypa) { return dtypa == 2 ? 8 : 4; }

// Pads each block to the next multiple of 1024 bytes; with 2 · 500 · 4 = 4000 bytes, the remainder
// is 928, so 96 bytes are added.
u32 BlockPadding(u32 bs, i32 dtypa) {
  const u64 rest = (2ull * bs * ElementSize(dtypa)) % 1024;
  return rest ? static_cast<u32>(1024 - rest) : 0;
}

// The longer prefixes are tested first, because "stebp…" would also match "ste". For example,
// "ledbpgp2s" gives 2 and "dstegp3s" gives 3.
i32 SequenceType(const std::string& p) {
  if (StartsWith(p, "stebp") || StartsWith(p, "ledbp")) return 2;
  if (StartsWith(p, "dstebp")) return 4;
  if (StartsWith(p, "ste") || StartsWith(p, "led")) return 1;
  if (StartsWith(p, "dste")) return 3;
  return 0;
}

// Returns (k · litdel)² · (bigdel − litdel/3), where k is the constant below.
f64 GradientFactor(f64 litdel, f64 bigdel) {
  const f64 gammaDelta = 267.5153361426958 * litdel;
  return gammaDelta * gammaDelta * (bigdel - litdel * 0.3333333333333333);
}

// Result is in ppm of bf1; for example, (3000 + 120) Hz over 600 MHz gives 5.2.
f64 ChemicalShift(const Truth& t, const Line& line) { return (t.o1 + line.offsetHz) / t.bf1; }

// Offsets are spread symmetrically across share · swHz, and a single line sits at offset 0.
// Diffusion values are taken cyclically at index 5k mod size.
std::vector<Line> EvenlySpreadLines(u64 count, f64 share, f64 swHz, f64 amplitude, f64 widthHz,
                                    const std::vector<f64>& diffusion) {
  std::vector<Line> lines;
  for (u64 k = 0; k < count; ++k) {
    const f64 u = count > 1 ? static_cast<f64>(k) / static_cast<f64>(count - 1) : 0.5;
    lines.push_back({share * swHz * (u - 0.5), amplitude, widthHz, diffusion[(k * 5) % diffusion.size()], 0.0});
  }
  return lines;
}

// at() throws std::out_of_range for a block index past the truth's blocks. The group delay is
// applied after all lines are summed.
std::vector<std::complex<f64>> CleanBlock(const Options& o, const Truth& t, u32 block) {
  std::vector<std::complex<f64>> s(t.bs);
  const BlockTruth& bt = t.blocks.at(block);
  for (size_t k = 0; k < t.lines.size(); ++k) {
    const Line& line = t.lines[k];
    const std::complex<f64> start = bt.amplitudes[k] * std::complex<f64>(std::cos(line.phase), std::sin(line.phase));
    // Each point from its own exponential, not by repeated multiplication, so that long
    // records gather no rounding drift.
    for (u32 m = 0; m < t.bs; ++m) {
      // Each line decays at rate π · width per second and turns at its offset frequency.
      const f64 time = m * t.dw;
      s[m] += start * std::exp(std::complex<f64>(-std::numbers::pi * line.widthHz * time,
                                                 2 * std::numbers::pi * line.offsetHz * time));
    }
  }
  return o.groupDelay > 0 ? Delayed(s, o.groupDelay) : s;
}

// The truth is built before any file is written. Errors from create_directories are ignored here,
// because is_directory decides. With no truth path given, the truth file goes to FOLDER/truth.txt.
Truth WriteVizaFolder(const Options& o) {
  CheckOptions(o);
  std::error_code ec;
  fs::create_directories(o.folder, ec);
  if (!fs::is_directory(o.folder)) throw GeneratorError("cannot create " + o.folder.string());

  std::vector<std::string> gradientLines;
  Truth t = MakeTruth(o, gradientLines);
  WriteText(o.folder / "acqus", AcqusContent(o, t), o.lineEnd);
  if (o.serial) WriteText(o.folder / "acqu2s", Acqu2sContent(o, t), o.lineEnd);
  if (o.writeDifflist) WriteText(o.folder / "difflist", DifflistContent(gradientLines), o.lineEnd);
  WriteData(o, t, o.folder / t.dataFile);
  WriteTruthFile(t, o.truthFile.empty() ? o.folder / "truth.txt" : o.truthFile);
  return t;
}

}  // namespace vizagen
