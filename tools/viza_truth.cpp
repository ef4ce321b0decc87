// The truth file: one "KEY=value" per line; a line's or block's numbers separated by blanks.
// Reals are written in their shortest exact form, so reading gives back the same doubles.
#include <charconv>
#include <fstream>
#include <limits>
#include <map>
#include <sstream>

#include "tools/viza_generator.h"

namespace vizagen {
namespace {

// std::to_chars with no format or precision writes the shortest text that parses back to the
// identical double, so the truth file keeps values bit for bit. A NaN, such as LITDEL for an
// unknown sequence type, becomes "nan" or "-nan", which from_chars reads back.
std::string Num(f64 x) {
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, x);
  return std::string(buffer, result.ptr);
}

// from_chars leaves value untouched when the text does not parse, so a malformed number comes back
// as NaN instead of throwing. Characters after a valid prefix are ignored.
f64 Real(const std::string& text) {
  f64 value = std::numeric_limits<f64>::quiet_NaN();
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

// Splits on whitespace and parses each word on its own. A bad word still adds one NaN entry, so
// the record-length checks in ReadTruthFile still count it.
std::vector<f64> Reals(const std::string& text) {
  std::vector<f64> values;
  std::istringstream words(text);
  for (std::string word; words >> word;) values.push_back(Real(word));
  return values;
}

// Holds the text after the first '=' of each key. Text throws GeneratorError naming a missing key.
// Unsigned and Int rely on stoull and stoi, which throw their own standard exceptions on
// unparsable text.
class Fields {
 public:
  explicit Fields(std::map<std::string, std::string> values) : values_(std::move(values)) {}
  const std::string& Text(const std::string& key) const {
    const auto it = values_.find(key);
    if (it == values_.end()) throw GeneratorError("truth file lacks " + key);
    return it->second;
  }
  f64 Real(const std::string& key) const { return vizagen::Real(Text(key)); }
  u64 Unsigned(const std::string& key) const { return std::stoull(Text(key)); }
  i32 Int(const std::string& key) const { return std::stoi(Text(key)); }

 private:
  std::map<std::string, std::string> values_;
};

}  // namespace

// The whole text is built in memory and written in one call. Binary mode keeps '\n' line ends on
// every platform, and trunc replaces any earlier file. A failure to open or to write surfaces as
// GeneratorError through the stream state.
void WriteTruthFile(const Truth& t, const std::filesystem::path& path) {
  std::ostringstream out;
  out << "# true values of a synthetic diffusion series (times in s, frequencies in Hz, D in cm^2/s,\n"
         "# gradients in G/cm, b in s/cm^2; LINEk: offset amplitude width D phase;\n"
         "# BLOCKi: gradient b b-on-linear-grid, then each line's amplitude at that gradient)\n";
  auto put = [&out](const char* key, const std::string& value) { out << key << '=' << value << '\n'; };
  put("DATAFILE", t.dataFile);
  put("NBLK", std::to_string(t.nblk));
  put("BS", std::to_string(t.bs));
  put("SW", Num(t.sw));
  put("DW", Num(t.dw));
  put("XOFF", Num(t.xoff));
  put("GDLY", Num(t.groupDelay));
  put("GDLY_FROM_DECIM", t.groupDelayFromDecimation ? "1" : "0");
  put("DECIM", std::to_string(t.decim));
  put("DSPFVS", std::to_string(t.dspfvs));
  put("BF1", Num(t.bf1));
  put("O1", Num(t.o1));
  put("SFO1", Num(t.sfo1));
  put("NUC", t.nucleus);
  put("PULPROG", t.pulseProgram);
  put("SEQUENCE_TYPE", std::to_string(t.sequenceType));
  put("GREC", Num(t.grec));
  put("DIFFT", Num(t.difft));
  put("PW90", Num(t.pw90));
  put("PW180", Num(t.pw180));
  put("PGRAD", Num(t.pgrad));
  put("LITDEL", Num(t.litdel));
  put("BIGDEL", Num(t.bigdel));
  put("GRADIENT_FACTOR", Num(t.gradientFactor));
  put("BINI", t.bini);
  put("BEND", t.bend);
  put("DTYPA", std::to_string(t.dtypa));
  put("BYTORDA", std::to_string(t.bytorda));
  put("ELEMENT_SIZE", std::to_string(t.elementSize));
  put("PADDING", std::to_string(t.paddingBytes));
  put("DATA_BYTES", std::to_string(t.dataFileBytes));
  put("NOISE_SIGMA", Num(t.noiseSigma));
  put("SEED", std::to_string(t.seed));
  put("LINES", std::to_string(t.lines.size()));
  // Five numbers in the field order of Line, which ReadTruthFile feeds straight into Line's
  // aggregate initialisation.
  for (size_t k = 0; k < t.lines.size(); ++k) {
    const Line& l = t.lines[k];
    out << "LINE" << k << '=' << Num(l.offsetHz) << ' ' << Num(l.amplitude) << ' ' << Num(l.widthHz) << ' '
        << Num(l.diffusion) << ' ' << Num(l.phase) << '\n';
  }
  // Each record is gradient, b and bOnLinearGrid followed by one amplitude per line. With 2 lines
  // that makes 5 numbers, matching the 3 + LINES check on reading.
  for (size_t i = 0; i < t.blocks.size(); ++i) {
    const BlockTruth& b = t.blocks[i];
    out << "BLOCK" << i << '=' << Num(b.gradient) << ' ' << Num(b.b) << ' ' << Num(b.bOnLinearGrid);
    for (f64 a : b.amplitudes) out << ' ' << Num(a);
    out << '\n';
  }
  const std::string text = out.str();
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(text.data(), static_cast<std::streamsize>(text.size()));
  if (!file) throw GeneratorError("cannot write " + path.string());
}

// Keys may come in any order because they go into a map. Blank lines, '#' lines and lines without
// '=' are skipped, and a repeated key keeps its last value.
Truth ReadTruthFile(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) throw GeneratorError("cannot read " + path.string());
  std::map<std::string, std::string> values;
  for (std::string line; std::getline(file, line);) {
    if (line.empty() || line[0] == '#') continue;
    const size_t eq = line.find('=');
    if (eq != std::string::npos) values[line.substr(0, eq)] = line.substr(eq + 1);
  }
  const Fields f(std::move(values));
  Truth t;
  t.dataFile = f.Text("DATAFILE");
  t.nblk = static_cast<u32>(f.Unsigned("NBLK"));
  t.bs = static_cast<u32>(f.Unsigned("BS"));
  t.sw = f.Real("SW");
  t.dw = f.Real("DW");
  t.xoff = f.Real("XOFF");
  t.groupDelay = f.Real("GDLY");
  // Only the exact text "1" reads as true; anything else, "0" included, gives false.
  t.groupDelayFromDecimation = f.Text("GDLY_FROM_DECIM") == "1";
  t.decim = static_cast<u32>(f.Unsigned("DECIM"));
  t.dspfvs = static_cast<u32>(f.Unsigned("DSPFVS"));
  t.bf1 = f.Real("BF1");
  t.o1 = f.Real("O1");
  t.sfo1 = f.Real("SFO1");
  t.nucleus = f.Text("NUC");
  t.pulseProgram = f.Text("PULPROG");
  t.sequenceType = f.Int("SEQUENCE_TYPE");
  t.grec = f.Real("GREC");
  t.difft = f.Real("DIFFT");
  t.pw90 = f.Real("PW90");
  t.pw180 = f.Real("PW180");
  t.pgrad = f.Real("PGRAD");
  t.litdel = f.Real("LITDEL");
  t.bigdel = f.Real("BIGDEL");
  t.gradientFactor = f.Real("GRADIENT_FACTOR");
  t.bini = f.Text("BINI");
  t.bend = f.Text("BEND");
  t.dtypa = f.Int("DTYPA");
  t.bytorda = f.Int("BYTORDA");
  t.elementSize = static_cast<u32>(f.Unsigned("ELEMENT_SIZE"));
  t.paddingBytes = static_cast<u32>(f.Unsigned("PADDING"));
  t.dataFileBytes = f.Unsigned("DATA_BYTES");
  t.noiseSigma = f.Real("NOISE_SIGMA");
  t.seed = f.Unsigned("SEED");
  // LINES decides which LINEk keys are required, LINE0 to LINE(LINES-1). Any extra LINE keys are
  // ignored.
  const u64 lines = f.Unsigned("LINES");
  for (u64 k = 0; k < lines; ++k) {
    const std::vector<f64> v = Reals(f.Text("LINE" + std::to_string(k)));
    if (v.size() != 5) throw GeneratorError("truth file: bad line record");
    t.lines.push_back(Line{v[0], v[1], v[2], v[3], v[4]});
  }
  // Exactly NBLK block records, BLOCK0 to BLOCK(NBLK-1), are read. A missing one throws, and
  // surplus ones are ignored.
  for (u32 i = 0; i < t.nblk; ++i) {
    const std::vector<f64> v = Reals(f.Text("BLOCK" + std::to_string(i)));
    // The first three numbers fill the per-block fields, and the rest become the amplitudes, one
    // per line.
    if (v.size() != 3 + lines) throw GeneratorError("truth file: bad block record");
    t.blocks.push_back(BlockTruth{v[0], v[1], v[2], std::vector<f64>(v.begin() + 3, v.end())});
  }
  return t;
}

}  // namespace vizagen
