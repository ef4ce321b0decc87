// Command line front end of the synthetic diffusion-series generator.
//   viza_generate FOLDER [option value]...
// The options are listed in kUsage (their defaults in viza_generator.h).
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

#include "tools/viza_generator.h"

namespace {

using vizagen::GeneratorError;

// Help prints this text to stdout with exit 0; a command line without a folder first prints it to
// stderr with exit 2.
constexpr const char* kUsage =
    "usage: viza_generate FOLDER [option value]...\n"
    "Writes a synthetic Bruker diffusion series into FOLDER (made when missing).\n"
    "Options:\n"
    "  --fid                 one FID in \"fid\" instead of \"ser\" with acqu2s\n"
    "  --blocks N            gradient steps            --td N        real values per block\n"
    "  --sw HZ               spectral width            --bf1 MHZ     --o1 HZ    --no-sfo1\n"
    "  --nucleus NAME        --pulprog NAME            --p30 US      --d16 S    --d20 S\n"
    "  --grpdly POINTS       digital-filter delay stated in the file\n"
    "  --grpdly-table POINTS DECIM DSPFVS   \"##$GRPDLY= -1\"; POINTS is the table's delay\n"
    "  --double              DTYPA 2 (doubles)         --big-endian  BYTORDA 1\n"
    "  --crlf                CR LF line ends           --squared     gradients linear in g^2\n"
    "  --gmin G  --gmax G    gradient range in G/cm    --decimals N  digits in difflist\n"
    "  --noise SIGMA  --seed N\n"
    "  --line OFFSET_HZ,AMPLITUDE,WIDTH_HZ,D[,PHASE]   (repeatable; replaces the default line)\n"
    "  --truth PATH          where the true values go (default FOLDER/truth.txt)\n"
    "  -h, --help            this text\n";

// Help is recognised both as the first argument, before the folder check, and anywhere in the
// later option loop.
bool IsHelp(const std::string& a) { return a == "--help" || a == "-h"; }

// The usage was asked for, or the command line has no folder where one is expected: an
// option there would otherwise become the name of the folder made.
struct UsageRequest {
  // True for -h or --help. False when argv[1] is missing or starts with '-'; main then names that
  // argument, prints the usage to stderr and returns 2.
  bool asked;
};

// Trailing characters throw: for "1.5x", strtod stops at 'x', so *end is not the terminator.
f64 Real(const char* text) {
  char* end = nullptr;
  const f64 v = std::strtod(text, &end);
  if (!end || *end) throw GeneratorError(std::string("not a number: ") + text);
  return v;
}

// Base 10 only, with the same full-text check as Real. The callers cast the 64-bit result down to
// u32 or i32 themselves.
u64 Unsigned(const char* text) {
  char* end = nullptr;
  const u64 v = std::strtoull(text, &end, 10);
  if (!end || *end) throw GeneratorError(std::string("not an unsigned integer: ") + text);
  return v;
}

// Splits on commas and parses each field with Real; four fields give phase 0. For example,
// "120,1,2.5,1e-9" becomes offset 120 Hz, amplitude 1, width 2.5 Hz, D 1e-9 and phase 0.
vizagen::Line ParseLine(const std::string& spec) {
  std::istringstream in(spec);
  std::vector<f64> v;
  for (std::string item; std::getline(in, item, ',');) v.push_back(Real(item.c_str()));
  if (v.size() != 4 && v.size() != 5) throw GeneratorError("--line takes OFFSET,AMPLITUDE,WIDTH,D[,PHASE]");
  return vizagen::Line{v[0], v[1], v[2], v[3], v.size() == 5 ? v[4] : 0.0};
}

// Options are read left to right after the folder, so a repeated scalar option keeps its last
// value.
vizagen::Options ParseArguments(int argc, char** argv) {
  if (argc >= 2 && IsHelp(argv[1])) throw UsageRequest{true};
  if (argc < 2 || argv[1][0] == '-') throw UsageRequest{false};
  vizagen::Options o;
  o.folder = argv[1];
  bool linesGiven = false;
  for (int i = 2; i < argc; ++i) {
    const std::string a = argv[i];
    // value(k) returns the k-th argument after the option and throws when the command line ends
    // first. It never advances i, so each branch skips the values it consumed.
    auto value = [&](int k = 1) -> const char* {
      if (i + k >= argc) throw GeneratorError(a + " needs a value");
      return argv[i + k];
    };
    // Flag options set one field. Valued options use the comma operator to store the parsed value
    // and then step i past it.
    if (IsHelp(a)) throw UsageRequest{true};
    else if (a == "--fid") o.serial = false;
    else if (a == "--no-sfo1") o.writeSfo1 = false;
    else if (a == "--double") o.dtypa = 2;
    else if (a == "--big-endian") o.bytorda = 1;
    else if (a == "--crlf") o.lineEnd = vizagen::LineEnd::CrLf;
    else if (a == "--squared") o.spacing = vizagen::GradientSpacing::LinearInGSquared;
    else if (a == "--blocks") o.blocks = static_cast<u32>(Unsigned(value())), ++i;
    else if (a == "--td") o.td = static_cast<u32>(Unsigned(value())), ++i;
    else if (a == "--sw") o.swHz = Real(value()), ++i;
    else if (a == "--bf1") o.bf1MHz = Real(value()), ++i;
    else if (a == "--o1") o.o1Hz = Real(value()), ++i;
    else if (a == "--nucleus") o.nucleus = value(), ++i;
    else if (a == "--pulprog") o.pulseProgram = value(), ++i;
    else if (a == "--p30") o.p30Us = Real(value()), ++i;
    else if (a == "--d16") o.d16S = Real(value()), ++i;
    else if (a == "--d20") o.d20S = Real(value()), ++i;
    else if (a == "--grpdly") o.groupDelay = Real(value()), ++i;
    else if (a == "--grpdly-table") {
      // acqus then states GRPDLY as -1, while groupDelay still sets the shift applied to the data.
      // "--grpdly-table 68 16 20" consumes three values.
      o.groupDelayFromDecimation = true;
      o.groupDelay = Real(value(1));
      o.decim = static_cast<u32>(Unsigned(value(2)));
      o.dspfvs = static_cast<u32>(Unsigned(value(3)));
      i += 3;
    }
    else if (a == "--gmin") o.gMin = Real(value()), ++i;
    else if (a == "--gmax") o.gMax = Real(value()), ++i;
    else if (a == "--decimals") o.gradientDecimals = static_cast<i32>(Unsigned(value())), ++i;
    else if (a == "--noise") o.noiseSigma = Real(value()), ++i;
    else if (a == "--seed") o.seed = Unsigned(value()), ++i;
    else if (a == "--truth") o.truthFile = value(), ++i;
    else if (a == "--line") {
      // The first --line discards the default lines and later ones append, so "--line A --line B"
      // yields exactly A and B.
      if (!linesGiven) o.lines.clear();
      linesGiven = true;
      o.lines.push_back(ParseLine(value()));
      ++i;
    }
    else throw GeneratorError("unknown option " + a);
  }
  return o;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    const vizagen::Options options = ParseArguments(argc, argv);
    const vizagen::Truth truth = vizagen::WriteVizaFolder(options);
    // LITDEL and BIGDEL are NaN for a pulse program that matches none of the known prefixes, and
    // %g prints them as nan.
    std::printf("%s: %u block(s) of %u points in \"%s\", LITDEL %.9g s, BIGDEL %.9g s\n",
                options.folder.string().c_str(), truth.nblk, truth.bs, truth.dataFile.c_str(), truth.litdel,
                truth.bigdel);
    return 0;
  } catch (const UsageRequest& request) {
    if (request.asked) {
      std::fputs(kUsage, stdout);
      return 0;
    }
    // With argc 1 there is no argument to name, so only the usage is printed.
    if (argc >= 2) std::fprintf(stderr, "viza_generate: the folder comes first, not the option %s\n", argv[1]);
    std::fputs(kUsage, stderr);
    return 2;
  } catch (const GeneratorError& e) {
    // Option, range and file-writing errors all end here with exit 2, and nothing after the
    // failing step is written.
    std::fprintf(stderr, "viza_generate: %s\n", e.what());
    return 2;
  }
}
