/*
 * Tests a generator that writes an acquisition folder (acqus, acqu2s, difflist, a ser or fid data
 * file and a truth file) by reading the folder back with small readers written here rather than
 * with the generator's own code. Slurp, Lines, KeyText, ArrayItem, Between and R parse the text
 * files; ReadRaw decodes the binary blocks from the format keys it is given. The fixture gives
 * each test its own temporary folder, named by process id and test name, and empties it before and
 * after the test. The checks cover block layout and padding, the keys written, sample values in
 * each number format, diffusion decay, group delay, noise, the truth file's round trip and the
 * command-line program.
 */
#include "tools/viza_generator.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Samples = std::vector<std::complex<f64>>;

// ---- A tiny reader that follows the import's rules, independent of the generator. ----

std::string Slurp(const fs::path& path) {
  // Opened in binary mode so CRLF line ends reach Lines unchanged and data bytes are not
  // translated.
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    // Dropping a trailing '\r' makes CRLF and LF files give the same lines; getline yields no
    // extra empty line after a final newline.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// The text after the first '=' of the line on which "##$KEY=" starts.
std::optional<std::string> KeyText(const std::string& file, const std::string& key) {
  // The tag includes "##$" and "=", so asking for "P" does not match "##$PLW=". The first line
  // that starts with the tag wins, and the returned text keeps its leading space, which is why the
  // tests compare against strings such as " 16384".
  const std::string tag = "##$" + key + "=";
  for (const auto& line : Lines(file))
    if (line.rfind(tag, 0) == 0) return line.substr(tag.size());
  return std::nullopt;
}

// Item `index` of an array, counted over the value lines after the array's header line.
std::optional<std::string> ArrayItem(const std::string& file, const std::string& key, size_t index) {
  // Only the whole tag counts, as in KeyText; the header line itself (for example " (0..63)")
  // holds no items.
  const std::string tag = "##$" + key + "=";
  const auto lines = Lines(file);
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].rfind(tag, 0) != 0) continue;
    size_t seen = 0;
    // Items are counted across value lines until the next line beginning with "##". With 10 items
    // per line, item 16 is the seventh word of the second value line.
    for (size_t k = i + 1; k < lines.size() && lines[k].rfind("##", 0) != 0; ++k) {
      std::istringstream words(lines[k]);
      // seen advances once per word, so it is the zero-based index of w within the whole array.
      for (std::string w; words >> w; ++seen)
        if (seen == index) return w;
    }
  }
  return std::nullopt;
}

std::string Between(const std::string& s, char open, char close) {
  // Uses the first occurrence of each character, so "<19F>" gives "19F"; if either character is
  // missing the result is empty.
  const size_t a = s.find(open), b = s.find(close);
  return a == std::string::npos || b == std::string::npos ? std::string() : s.substr(a + 1, b - a - 1);
}

// Text that does not parse as a number gives 0.
f64 R(const std::string& text) { return std::strtod(text.c_str(), nullptr); }

// NBLK blocks of BS (real, imaginary) pairs, padded to 1024 bytes, in the stated byte order.
std::vector<Samples> ReadRaw(const fs::path& path, u32 nblk, u32 bs, i32 dtypa, i32 bytorda) {
  const std::string bytes = Slurp(path);
  // DTYPA 2 means 8-byte doubles; every other value read here is treated as a 4-byte signed
  // integer.
  const size_t size = dtypa == 2 ? 8 : 4;
  // Each block's data is rounded up to whole kilobytes. For example, 1000 integer pairs take 8000
  // bytes; 8000 mod 1024 is 832, so 192 zero bytes follow and the block spans 8192.
  const size_t rest = (2 * bs * size) % 1024;
  const size_t padding = rest ? 1024 - rest : 0;
  size_t at = 0;
  auto element = [&]() -> f64 {
    unsigned char b[8];
    std::memcpy(b, bytes.data() + at, size);
    at += size;
    u64 bits = 0;
    // With BYTORDA 1 the bytes are taken from the end, so a big-endian element is assembled as if
    // it were little-endian.
    for (size_t k = 0; k < size; ++k) bits |= u64(b[bytorda == 1 ? size - 1 - k : k]) << (8 * k);
    // The integer path goes through u32 before i32 so that the sign bit of the 4-byte value is
    // kept.
    return dtypa == 2 ? std::bit_cast<f64>(bits) : f64(i32(u32(bits)));
  };
  std::vector<Samples> blocks;
  // Only complete data parts are read, so a truncated file gives fewer blocks rather than reading
  // past its end. Padding after the last block need not be present.
  for (u32 b = 0; b < nblk && at + 2 * bs * size <= bytes.size(); ++b) {
    Samples s(bs);
    for (auto& z : s) {
      // The real part is read first into its own variable so that the two reads, which both
      // advance at, happen in file order.
      const f64 re = element();
      z = {re, element()};
    }
    blocks.push_back(s);
    at += padding;
  }
  return blocks;
}

class VizaGenerator : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and test name keep concurrent runs and different tests from sharing a folder;
    // remove_all clears anything left by an earlier run.
    folder_ = fs::temp_directory_path() /
              ("viza_gen_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }

  // TD 512 gives 256 complex points. With the default integer format a block is 256 × 2 × 4 = 2048
  // bytes, exactly two kilobytes, so it needs no padding.
  vizagen::Options Base(const std::string& sub = "a") const {
    vizagen::Options o;
    o.folder = folder_ / sub;
    o.blocks = 4;
    o.td = 512;
    return o;
  }

  fs::path folder_;
};

// ---- Layout: sizes and padding. ----

TEST_F(VizaGenerator, BlocksFillWholeKilobytes) {
  // TD counts reals and imaginaries, so the block size is TD / 2 pairs. For example, doubles with
  // TD 130 give 65 × 16 = 1040 bytes, 16 past a kilobyte, so 1008 bytes of padding fill a
  // 2048-byte block.
  struct Case { i32 dtypa; u32 td; u32 padding; u64 blockBytes; } cases[] = {
      {0, 2000, 192, 8192}, {2, 2000, 384, 16384}, {0, 1024, 0, 4096}, {2, 128, 0, 1024}, {0, 2, 1016, 1024},
      {2, 130, 1008, 2048}};
  for (const auto& c : cases) {
    auto o = Base("d" + std::to_string(c.dtypa) + "_" + std::to_string(c.td));
    o.dtypa = c.dtypa;
    o.td = c.td;
    o.blocks = 3;
    const auto t = vizagen::WriteVizaFolder(o);
    EXPECT_EQ(t.paddingBytes, c.padding) << c.td;
    EXPECT_EQ(fs::file_size(o.folder / "ser"), 3 * c.blockBytes) << c.td;
    EXPECT_EQ(t.dataFileBytes, 3 * c.blockBytes);
    // The padding is zero bytes.
    const std::string bytes = Slurp(o.folder / "ser");
    // In each block the padding starts right after the data part.
    const size_t data = 2ull * t.bs * t.elementSize;
    for (u32 b = 0; b < 3; ++b)
      for (size_t k = 0; k < c.padding; ++k) ASSERT_EQ(bytes[b * c.blockBytes + data + k], '\0') << c.td;
  }
}

TEST_F(VizaGenerator, SingleFidHasNoSecondDimension) {
  auto o = Base();
  o.serial = false;
  o.blocks = 9;  // ignored for a single FID
  const auto t = vizagen::WriteVizaFolder(o);
  EXPECT_EQ(t.dataFile, "fid");
  EXPECT_EQ(t.nblk, 1u);
  EXPECT_TRUE(fs::exists(o.folder / "fid"));
  EXPECT_FALSE(fs::exists(o.folder / "ser"));
  EXPECT_FALSE(fs::exists(o.folder / "acqu2s"));
  // A single block of 256 integer pairs: 2048 bytes with no padding.
  EXPECT_EQ(fs::file_size(o.folder / "fid"), 2048u);
  // With one block the gradient list holds one entry, and the first and last entries are the same.
  const auto diff = Lines(Slurp(o.folder / "difflist"));
  ASSERT_EQ(diff.size(), 1u);
  EXPECT_EQ(diff[0], t.bini);
  EXPECT_EQ(t.bend, t.bini);
}

TEST_F(VizaGenerator, ShortDataFileOnRequest) {
  auto o = Base();
  o.dropTrailingDataBytes = 1500;
  const auto t = vizagen::WriteVizaFolder(o);
  // 6692 bytes hold three whole 2048-byte blocks; the fourth block is partial, so the reader drops
  // it.
  EXPECT_EQ(fs::file_size(o.folder / "ser"), 4 * 2048u - 1500);
  EXPECT_EQ(ReadRaw(o.folder / "ser", t.nblk, t.bs, 0, 0).size(), 3u);  // the complete blocks
}

// ---- The parameter files hold every key the import reads. ----

TEST_F(VizaGenerator, AcqusHoldsTheImportedKeys) {
  auto o = Base();
  o.td = 16384;
  o.swHz = 5000;
  o.blocks = 8;
  o.groupDelay = 67.7;
  o.o1Hz = 1234.5;
  o.nucleus = "19F";
  o.bf1MHz = 376.5;
  o.p30Us = 1000;
  o.d16S = 0.0002;
  o.d20S = 0.1;
  o.arrayItemsPerLine = 10;
  const auto t = vizagen::WriteVizaFolder(o);
  const std::string acqus = Slurp(o.folder / "acqus");

  EXPECT_EQ(KeyText(acqus, "TD"), " 16384");
  // TD / 2 complex points and a dwell time of 1 / SW_h seconds are how the values are read back.
  EXPECT_EQ(std::stoul(*KeyText(acqus, "TD")) / 2, 8192u);
  EXPECT_EQ(KeyText(acqus, "SW_h"), " 5000");
  EXPECT_DOUBLE_EQ(1.0 / R(*KeyText(acqus, "SW_h")), 0.0002);
  EXPECT_EQ(KeyText(acqus, "GRPDLY"), " 67.7");
  EXPECT_EQ(Between(*KeyText(acqus, "NUC1"), '<', '>'), "19F");
  EXPECT_EQ(R(*KeyText(acqus, "BF1")), 376.5);
  EXPECT_EQ(R(*KeyText(acqus, "O1")), 1234.5);
  // SFO1 in MHz is BF1 plus O1, with O1 converted from Hz by the factor 1e-6.
  EXPECT_DOUBLE_EQ(R(*KeyText(acqus, "SFO1")), 376.5 + 1234.5e-6);
  EXPECT_EQ(R(*KeyText(acqus, "SFO1")), t.sfo1);
  // The pulse program is not set in these options, so this is the generator's default.
  EXPECT_EQ(Between(*KeyText(acqus, "PULPROG"), '<', '>'), "ledbpgp2s");
  EXPECT_EQ(KeyText(acqus, "BYTORDA"), " 0");
  EXPECT_EQ(KeyText(acqus, "DTYPA"), " 0");
  EXPECT_TRUE(KeyText(acqus, "DECIM").has_value());
  EXPECT_TRUE(KeyText(acqus, "DSPFVS").has_value());

  // The arrays span several value lines; the import takes items 16, 20 of D and 1, 2, 30 of P.
  EXPECT_EQ(KeyText(acqus, "D"), " (0..63)");
  EXPECT_EQ(R(*ArrayItem(acqus, "D", 16)), 0.0002);
  EXPECT_EQ(R(*ArrayItem(acqus, "D", 20)), 0.1);
  EXPECT_EQ(R(*ArrayItem(acqus, "P", 1)), 10);
  EXPECT_EQ(R(*ArrayItem(acqus, "P", 2)), 20);
  EXPECT_EQ(R(*ArrayItem(acqus, "P", 30)), 1000);
  EXPECT_TRUE(ArrayItem(acqus, "P", 63).has_value());
  EXPECT_FALSE(ArrayItem(acqus, "P", 64).has_value());
  EXPECT_FALSE(ArrayItem(acqus, "D", 64).has_value());

  // ledbp: LITDEL = 2 P30, BIGDEL = D20 - D16/2.
  EXPECT_DOUBLE_EQ(t.litdel, 0.002);
  EXPECT_DOUBLE_EQ(t.bigdel, 0.1 - 0.0001);

  const std::string acqu2s = Slurp(o.folder / "acqu2s");
  // The second dimension's TD equals the number of blocks, one gradient per block.
  EXPECT_EQ(KeyText(acqu2s, "TD"), " 8");
  const auto diff = Lines(Slurp(o.folder / "difflist"));
  ASSERT_EQ(diff.size(), 8u);
  EXPECT_EQ(diff.front(), t.bini);
  EXPECT_EQ(diff[7], t.bend);
  // The default gradient range, written with six decimals.
  EXPECT_EQ(t.bini, "2.000000");
  EXPECT_EQ(t.bend, "50.000000");
}

TEST_F(VizaGenerator, GroupDelayLeftToTheDecimationTable) {
  auto o = Base();
  o.groupDelayFromDecimation = true;
  o.groupDelay = 70.184;
  o.decim = 24;
  o.dspfvs = 12;
  const auto t = vizagen::WriteVizaFolder(o);
  const std::string acqus = Slurp(o.folder / "acqus");
  // GRPDLY −1 in the file leaves the delay to DECIM and DSPFVS, while the truth record still holds
  // the delay that was used.
  EXPECT_EQ(KeyText(acqus, "GRPDLY"), " -1");
  EXPECT_EQ(KeyText(acqus, "DECIM"), " 24");
  EXPECT_EQ(KeyText(acqus, "DSPFVS"), " 12");
  EXPECT_EQ(t.groupDelay, 70.184);
  EXPECT_TRUE(t.groupDelayFromDecimation);
}

TEST_F(VizaGenerator, KeysLeftOutOnRequest) {
  auto o = Base();
  o.writeSfo1 = false;
  o.omitAcqusKeys = {"GRPDLY", "P"};
  vizagen::WriteVizaFolder(o);
  const std::string acqus = Slurp(o.folder / "acqus");
  EXPECT_FALSE(KeyText(acqus, "SFO1"));
  EXPECT_FALSE(KeyText(acqus, "GRPDLY"));
  EXPECT_FALSE(KeyText(acqus, "P"));
  // The omitted key "P" must not take away keys that only share its first letter.
  EXPECT_TRUE(KeyText(acqus, "PLW"));  // other keys that begin alike stay
  EXPECT_TRUE(KeyText(acqus, "D"));
}

TEST_F(VizaGenerator, LineEnds) {
  for (auto end : {vizagen::LineEnd::Lf, vizagen::LineEnd::CrLf}) {
    auto o = Base(end == vizagen::LineEnd::Lf ? "lf" : "crlf");
    o.lineEnd = end;
    vizagen::WriteVizaFolder(o);
    for (const char* name : {"acqus", "acqu2s", "difflist"}) {
      const std::string text = Slurp(o.folder / name);
      size_t newlines = 0, pairs = 0, returns = 0;
      // Counts every '\n', every '\r', and the '\n' characters preceded by '\r'. CRLF requires all
      // three counts to be equal, so there is no lone '\r' or '\n'; LF requires no '\r' at all.
      for (size_t i = 0; i < text.size(); ++i) {
        newlines += text[i] == '\n';
        returns += text[i] == '\r';
        pairs += text[i] == '\n' && i > 0 && text[i - 1] == '\r';
      }
      ASSERT_GT(newlines, 3u) << name;
      EXPECT_EQ(text.back(), '\n') << name;
      if (end == vizagen::LineEnd::CrLf) {
        EXPECT_EQ(pairs, newlines) << name;
        EXPECT_EQ(returns, newlines) << name;
      } else {
        EXPECT_EQ(returns, 0u) << name;
      }
    }
  }
}

// ---- Data values round-trip through the reader. ----

TEST_F(VizaGenerator, ValuesRoundTripInEveryFormat) {
  // Integer formats round each value to a whole number, hence the tolerance of 0.5; doubles must
  // match exactly.
  struct Case { i32 dtypa, bytorda; f64 tolerance; } cases[] = {{0, 0, 0.5}, {0, 1, 0.5}, {2, 0, 0.0}, {2, 1, 0.0}};
  for (const auto& c : cases) {
    auto o = Base("f" + std::to_string(c.dtypa) + std::to_string(c.bytorda));
    o.dtypa = c.dtypa;
    o.bytorda = c.bytorda;
    // Each line is given as offset Hz, amplitude, width Hz, diffusion coefficient and phase, in
    // the order the truth file compares them.
    o.lines = {{250.0, 2e6, 4.0, 2e-5, 0.3}, {-800.0, 5e5, 8.0, 5e-6, -1.0}};
    const auto t = vizagen::WriteVizaFolder(o);
    const std::string acqus = Slurp(o.folder / "acqus");
    // The format is taken from acqus rather than from the options, so the written keys must agree
    // with the data file.
    const auto blocks = ReadRaw(o.folder / "ser", t.nblk, t.bs, std::stoi(*KeyText(acqus, "DTYPA")),
                                std::stoi(*KeyText(acqus, "BYTORDA")));
    ASSERT_EQ(blocks.size(), 4u);
    for (u32 b = 0; b < t.nblk; ++b) {
      // The generator's own samples for block b are the reference for what the reader decodes.
      const Samples clean = vizagen::CleanBlock(o, t, b);
      for (u32 j = 0; j < t.bs; ++j) {
        ASSERT_NEAR(blocks[b][j].real(), clean[j].real(), c.tolerance) << b << " " << j;
        ASSERT_NEAR(blocks[b][j].imag(), clean[j].imag(), c.tolerance) << b << " " << j;
      }
    }
  }
}

TEST_F(VizaGenerator, BigEndianIsTheByteSwappedLittleEndian) {
  for (i32 dtypa : {0, 2}) {
    auto little = Base("le" + std::to_string(dtypa)), big = Base("be" + std::to_string(dtypa));
    little.dtypa = big.dtypa = dtypa;
    // Noise fills every element, so a byte-order mistake would show in nearly every position.
    little.noiseSigma = big.noiseSigma = 100.0;
    big.bytorda = 1;
    vizagen::WriteVizaFolder(little);
    vizagen::WriteVizaFolder(big);
    std::string a = Slurp(little.folder / "ser");
    const std::string b = Slurp(big.folder / "ser");
    ASSERT_EQ(a.size(), b.size());
    const size_t size = dtypa == 2 ? 8 : 4;
    // Reversing each element of the little-endian file in place must give the big-endian file byte
    // for byte.
    for (size_t at = 0; at < a.size(); at += size) std::reverse(a.begin() + at, a.begin() + at + size);
    EXPECT_EQ(a, b) << dtypa;
  }
}

TEST_F(VizaGenerator, IntegerValuesSaturate) {
  auto o = Base();
  // An amplitude of 3e9 is above the 32-bit limit, so the first point is clipped to 2147483647.
  // The negative amplitude clips to −2147483647, not to −2147483648.
  o.lines = {{0.0, 3e9, 1.0, 0.0, 0.0}};
  vizagen::WriteVizaFolder(o);
  const auto blocks = ReadRaw(o.folder / "ser", 4, 256, 0, 0);
  EXPECT_EQ(blocks[0][0].real(), 2147483647.0);
  o.folder = folder_ / "neg";
  o.lines = {{0.0, -3e9, 1.0, 0.0, 0.0}};
  vizagen::WriteVizaFolder(o);
  EXPECT_EQ(ReadRaw(o.folder / "ser", 4, 256, 0, 0)[0][0].real(), -2147483647.0);
}

// ---- The diffusion decay follows b from the parameter files. ----

f64 ExpectedB(const std::string& acqus, const std::string& gradientText) {
  // Recomputes b from the files alone: P30 (µs to s), D16, D20, the pulse program name and the
  // gradient from difflist.
  const std::string pulprog = Between(*KeyText(acqus, "PULPROG"), '<', '>');
  const f64 p = R(*ArrayItem(acqus, "P", 30)) * 1e-6;
  const f64 grec = R(*ArrayItem(acqus, "D", 16)), difft = R(*ArrayItem(acqus, "D", 20));
  auto starts = [&](const char* s) { return pulprog.rfind(s, 0) == 0; };
  f64 delta = 0, bigDelta = 0;
  // The longer prefixes are tested before the shorter ones: "stebp" and "ledbp" before "ste" and
  // "led", and "dstebp" before "dste". Otherwise a bipolar sequence would take the simple
  // sequence's delays. A name matching none of these means no diffusion weighting, so b is 0.
  if (starts("stebp") || starts("ledbp")) delta = 2 * p, bigDelta = difft - grec / 2;
  else if (starts("dstebp")) delta = 2 * p, bigDelta = difft - 8 * p / 3 - 3 * grec;
  else if (starts("ste") || starts("led")) delta = p, bigDelta = difft;
  else if (starts("dste")) delta = p, bigDelta = difft - 4 * p / 3 - grec;
  else return 0.0;
  const f64 gamma = 267.5153361426958;
  const f64 g = R(gradientText);
  return g * g * (gamma * delta) * (gamma * delta) * (bigDelta - delta / 3) * 1e4;
}

TEST_F(VizaGenerator, AmplitudesDecayWithTheDiffusionWeighting) {
  // The expected sequence types follow the branches of ExpectedB: 2 for stebp or ledbp, 4 for
  // dstebp, 1 for ste or led, 3 for dste and 0 for anything else.
  struct Case { const char* pulprog; i32 type; } cases[] = {{"ledbpgp2s", 2}, {"stebpgp1s", 2}, {"dstebpgp3s", 4},
                                                         {"stegp1s", 1},    {"ledgp2s", 1},   {"dstegp3s", 3},
                                                         {"zg30", 0}};
  for (const auto& c : cases) {
    auto o = Base(c.pulprog);
    o.pulseProgram = c.pulprog;
    o.dtypa = 2;
    o.blocks = 6;
    o.p30Us = 1500;
    o.d20S = 0.08;
    o.gMax = 40;
    o.lines = {{0.0, 1000.0, 3.0, 2.3e-5, 0.0}, {600.0, 400.0, 3.0, 4e-6, 0.0}};
    const auto t = vizagen::WriteVizaFolder(o);
    EXPECT_EQ(t.sequenceType, c.type) << c.pulprog;
    EXPECT_EQ(vizagen::SequenceType(c.pulprog), c.type);
    const std::string acqus = Slurp(o.folder / "acqus");
    const auto diff = Lines(Slurp(o.folder / "difflist"));
    const auto blocks = ReadRaw(o.folder / "ser", t.nblk, t.bs, 2, 0);
    ASSERT_EQ(blocks.size(), 6u);
    for (u32 b = 0; b < 6; ++b) {
      const f64 bValue = ExpectedB(acqus, diff[b]);
      EXPECT_NEAR(t.blocks[b].b, bValue, 1e-9 * bValue) << c.pulprog << " " << b;
      // At t = 0 every line contributes its amplitude: the sum decays line by line.
      const f64 want = 1000.0 * std::exp(-2.3e-5 * bValue) + 400.0 * std::exp(-4e-6 * bValue);
      EXPECT_NEAR(blocks[b][0].real(), want, 1e-9 * 1400) << c.pulprog << " " << b;
      EXPECT_NEAR(blocks[b][0].imag(), 0.0, 1e-9) << c.pulprog << " " << b;
      EXPECT_NEAR(t.blocks[b].amplitudes[0], 1000.0 * std::exp(-2.3e-5 * bValue), 1e-9);
    }
    if (c.type) {
      EXPECT_LT(blocks[5][0].real(), 0.5 * blocks[0][0].real()) << c.pulprog;  // a real decay
    } else {
      // With no diffusion sequence, LITDEL is NaN and every block is the same.
      EXPECT_TRUE(std::isnan(t.litdel));
      EXPECT_EQ(blocks[5][0].real(), blocks[0][0].real());
    }
  }
}

TEST_F(VizaGenerator, LineFrequencyWidthAndPhase) {
  auto o = Base();
  o.dtypa = 2;
  o.lines = {{312.5, 100.0, 6.0, 0.0, 0.7}};
  const auto t = vizagen::WriteVizaFolder(o);
  const auto blocks = ReadRaw(o.folder / "ser", t.nblk, t.bs, 2, 0);
  for (u32 j : {0u, 1u, 17u, 255u}) {
    // With a dwell of 1 / 5000 s, each point is the amplitude times exp(−π · width · t) times
    // exp(i(2π · offset · t + phase)).
    const f64 time = j / 5000.0;
    const std::complex<f64> want =
        100.0 * std::exp(-M_PI * 6.0 * time) * std::exp(std::complex<f64>(0, 2 * M_PI * 312.5 * time + 0.7));
    // Block 2 is checked, but with a diffusion coefficient of 0 every block holds the same
    // samples.
    EXPECT_NEAR(std::abs(blocks[2][j] - want), 0.0, 1e-10) << j;
  }
}

// As in real folders, the carrier sits off 0 ppm (O1 not 0) and SFO1 differs from BF1; a
// line's chemical shift is its frequency above BF1 over BF1.
TEST_F(VizaGenerator, CarrierOffsetAndChemicalShift) {
  auto o = Base();
  const auto t = vizagen::WriteVizaFolder(o);
  const std::string acqus = Slurp(o.folder / "acqus");
  EXPECT_NE(R(*KeyText(acqus, "O1")), 0.0);
  EXPECT_NE(R(*KeyText(acqus, "SFO1")), R(*KeyText(acqus, "BF1")));
  EXPECT_DOUBLE_EQ(vizagen::ChemicalShift(t, {-1880.0}), 0.0);
  EXPECT_DOUBLE_EQ(vizagen::ChemicalShift(t, {0.0}), 1880.0 / 400.13);
  EXPECT_DOUBLE_EQ(vizagen::ChemicalShift(t, {-600.0}), 1280.0 / 400.13);
}

TEST_F(VizaGenerator, GradientLists) {
  for (auto spacing : {vizagen::GradientSpacing::LinearInG, vizagen::GradientSpacing::LinearInGSquared}) {
    const bool linear = spacing == vizagen::GradientSpacing::LinearInG;
    auto o = Base(linear ? "lin" : "sq");
    // Eleven gradients from 3 to 45 make ten steps: 4.2 each when linear in g, or (2025 − 9) / 10
    // = 201.6 each in g² when linear in g².
    o.blocks = 11;
    o.gMin = 3;
    o.gMax = 45;
    o.spacing = spacing;
    const auto t = vizagen::WriteVizaFolder(o);
    const auto diff = Lines(Slurp(o.folder / "difflist"));
    ASSERT_EQ(diff.size(), 11u);
    EXPECT_EQ(R(diff.front()), 3.0);
    EXPECT_EQ(R(diff.back()), 45.0);
    for (size_t i = 1; i < diff.size(); ++i) {
      const f64 a = R(diff[i - 1]), b = R(diff[i]);
      if (linear) {
        EXPECT_NEAR(b - a, 4.2, 2e-6) << i;
      } else {
        EXPECT_NEAR(b * b - a * a, (45.0 * 45 - 9) / 10, 1e-4) << i;
      }
      EXPECT_EQ(t.blocks[i].gradient, b);
    }
    // The linear grid between the ends is what the evaluation assumes; it matches only the
    // list that is linear in g.
    const f64 gap = std::fabs(t.blocks[5].b - t.blocks[5].bOnLinearGrid) / t.blocks[5].b;
    if (linear) {
      EXPECT_LT(gap, 1e-6);
    } else {
      EXPECT_GT(gap, 0.1);
    }
  }
}

// ---- Digital-filter delay. ----

TEST_F(VizaGenerator, WholeGroupDelayShiftsThePoints) {
  auto plain = Base("plain"), delayed = Base("delayed");
  plain.dtypa = delayed.dtypa = 2;
  plain.lines = delayed.lines = {{410.0, 50.0, 5.0, 1e-5, 0.2}};
  delayed.groupDelay = 12;
  const auto t = vizagen::WriteVizaFolder(plain);
  vizagen::WriteVizaFolder(delayed);
  // Both folders come from the same options apart from the delay, so the shifted points must be
  // exactly equal.
  const auto a = ReadRaw(plain.folder / "ser", 4, t.bs, 2, 0), b = ReadRaw(delayed.folder / "ser", 4, t.bs, 2, 0);
  for (u32 blk = 0; blk < 4; ++blk) {
    // A whole delay of 12 points leaves the first 12 samples zero and moves every later sample by
    // exactly 12 positions.
    for (u32 j = 0; j < 12; ++j) EXPECT_EQ(b[blk][j], std::complex<f64>()) << j;
    for (u32 j = 12; j < t.bs; ++j) ASSERT_EQ(b[blk][j], a[blk][j - 12]) << blk << " " << j;
  }
}

TEST_F(VizaGenerator, FractionalGroupDelayInterpolates) {
  auto o = Base();
  o.dtypa = 2;
  o.td = 2048;
  o.groupDelay = 20.4;
  o.lines = {{410.0, 50.0, 5.0, 0.0, 0.2}};
  const auto t = vizagen::WriteVizaFolder(o);
  const auto data = ReadRaw(o.folder / "ser", 4, t.bs, 2, 0);
  // Away from the start of the record and from its end the points sample the delayed decay.
  for (u32 j = 80; j < 900; j += 37) {
    // A delay of 20.4 points moves the decay's time origin by 20.4 dwells.
    const f64 time = (j - 20.4) / 5000.0;
    const std::complex<f64> want =
        50.0 * std::exp(-M_PI * 5.0 * time) * std::exp(std::complex<f64>(0, 2 * M_PI * 410.0 * time + 0.2));
    EXPECT_LT(std::abs(data[0][j] - want), 1e-4 * 50.0) << j;
  }
  // Before the signal arrives only the small ringing of the filter remains.
  for (u32 j = 0; j < 5; ++j) EXPECT_LT(std::abs(data[0][j]), 0.05 * 50.0) << j;
}

// ---- Noise. ----

TEST_F(VizaGenerator, NoiseIsReproducibleAndHasItsSigma) {
  auto o = Base("one");
  o.dtypa = 2;
  o.td = 4096;
  o.lines.clear();
  o.noiseSigma = 3.0;
  o.seed = 77;
  vizagen::WriteVizaFolder(o);
  // Same seed in another folder: the data bytes must be identical. A different seed must change
  // them.
  auto same = o;
  same.folder = folder_ / "two";
  vizagen::WriteVizaFolder(same);
  auto other = o;
  other.folder = folder_ / "three";
  other.seed = 78;
  vizagen::WriteVizaFolder(other);
  EXPECT_EQ(Slurp(o.folder / "ser"), Slurp(same.folder / "ser"));
  EXPECT_NE(Slurp(o.folder / "ser"), Slurp(other.folder / "ser"));

  // 4 blocks of 2048 pairs give 16384 values, enough for the mean and standard deviation to fall
  // within 0.1.
  const auto blocks = ReadRaw(o.folder / "ser", 4, 2048, 2, 0);
  f64 sum = 0, squares = 0;
  size_t n = 0;
  for (const auto& block : blocks)
    for (const auto& z : block) {
      sum += z.real() + z.imag();
      squares += z.real() * z.real() + z.imag() * z.imag();
      n += 2;
    }
  const f64 mean = sum / n;
  EXPECT_NEAR(mean, 0.0, 0.1);
  // Standard deviation computed as sqrt(E[x²] − mean²), with real and imaginary parts pooled.
  EXPECT_NEAR(std::sqrt(squares / n - mean * mean), 3.0, 0.1);
}

// ---- The truth file. ----

void ExpectSameTruth(const vizagen::Truth& a, const vizagen::Truth& b) {
  EXPECT_EQ(a.dataFile, b.dataFile);
  EXPECT_EQ(a.nblk, b.nblk);
  EXPECT_EQ(a.bs, b.bs);
  // Doubles are compared by their bits, so NaN values such as LITDEL of a non-diffusion sequence
  // count as equal, which EXPECT_EQ on the values would not allow.
  for (auto [x, y] : {std::pair{a.sw, b.sw}, {a.dw, b.dw}, {a.xoff, b.xoff}, {a.groupDelay, b.groupDelay},
                      {a.bf1, b.bf1}, {a.o1, b.o1}, {a.sfo1, b.sfo1}, {a.grec, b.grec}, {a.difft, b.difft},
                      {a.pw90, b.pw90}, {a.pw180, b.pw180}, {a.pgrad, b.pgrad}, {a.litdel, b.litdel},
                      {a.bigdel, b.bigdel}, {a.gradientFactor, b.gradientFactor}, {a.noiseSigma, b.noiseSigma}})
    EXPECT_EQ(std::bit_cast<u64>(x), std::bit_cast<u64>(y));
  EXPECT_EQ(a.groupDelayFromDecimation, b.groupDelayFromDecimation);
  EXPECT_EQ(a.decim, b.decim);
  EXPECT_EQ(a.dspfvs, b.dspfvs);
  EXPECT_EQ(a.nucleus, b.nucleus);
  EXPECT_EQ(a.pulseProgram, b.pulseProgram);
  EXPECT_EQ(a.sequenceType, b.sequenceType);
  EXPECT_EQ(a.bini, b.bini);
  EXPECT_EQ(a.bend, b.bend);
  EXPECT_EQ(a.dtypa, b.dtypa);
  EXPECT_EQ(a.bytorda, b.bytorda);
  EXPECT_EQ(a.elementSize, b.elementSize);
  EXPECT_EQ(a.paddingBytes, b.paddingBytes);
  EXPECT_EQ(a.dataFileBytes, b.dataFileBytes);
  EXPECT_EQ(a.seed, b.seed);
  ASSERT_EQ(a.lines.size(), b.lines.size());
  for (size_t k = 0; k < a.lines.size(); ++k) {
    EXPECT_EQ(a.lines[k].offsetHz, b.lines[k].offsetHz);
    EXPECT_EQ(a.lines[k].amplitude, b.lines[k].amplitude);
    EXPECT_EQ(a.lines[k].widthHz, b.lines[k].widthHz);
    EXPECT_EQ(a.lines[k].diffusion, b.lines[k].diffusion);
    EXPECT_EQ(a.lines[k].phase, b.lines[k].phase);
  }
  ASSERT_EQ(a.blocks.size(), b.blocks.size());
  for (size_t i = 0; i < a.blocks.size(); ++i) {
    EXPECT_EQ(a.blocks[i].gradient, b.blocks[i].gradient);
    EXPECT_EQ(a.blocks[i].b, b.blocks[i].b);
    EXPECT_EQ(a.blocks[i].bOnLinearGrid, b.blocks[i].bOnLinearGrid);
    EXPECT_EQ(a.blocks[i].amplitudes, b.blocks[i].amplitudes);
  }
}

TEST_F(VizaGenerator, TruthFileReadsBackExactly) {
  auto o = Base();
  o.lines = {{123.456, 7.5e5, 2.5, 1.7e-5, 0.1}, {-99.0, 1e6, 9.0, 3.3e-6, -2.0}};
  o.groupDelayFromDecimation = true;
  o.groupDelay = 70.184;
  o.noiseSigma = 12.5;
  o.seed = 1234567890123ull;
  const auto t = vizagen::WriteVizaFolder(o);
  ExpectSameTruth(vizagen::ReadTruthFile(o.folder / "truth.txt"), t);

  auto unknown = Base("unknown");
  // "zg" matches no diffusion prefix, so the NaN fields must also survive the round trip.
  unknown.pulseProgram = "zg";
  // With a truth file path given, nothing named truth.txt is written into the folder itself.
  unknown.truthFile = folder_ / "elsewhere.txt";
  const auto u = vizagen::WriteVizaFolder(unknown);
  EXPECT_FALSE(fs::exists(unknown.folder / "truth.txt"));
  ExpectSameTruth(vizagen::ReadTruthFile(folder_ / "elsewhere.txt"), u);
}

TEST_F(VizaGenerator, RefusesImpossibleOptions) {
  // Each option set here breaks one rule: an odd TD, a DTYPA other than 0 or 2, a BYTORDA other
  // than 0 or 1, a delay of 300 points beyond a 256-point block, or no folder. Each must throw
  // GeneratorError.
  auto odd = Base();
  odd.td = 513;
  auto dtype = Base();
  dtype.dtypa = 1;
  auto order = Base();
  order.bytorda = 2;
  auto delay = Base();
  delay.groupDelay = 300;  // beyond the 256 points of a block
  auto none = Base();
  none.folder.clear();
  for (const auto& o : {odd, dtype, order, delay, none})
    EXPECT_THROW(vizagen::WriteVizaFolder(o), vizagen::GeneratorError);
}

// ---- The command-line program. ----

TEST_F(VizaGenerator, CommandLineProgram) {
  const fs::path out = folder_ / "cli";
  // TD 1000 in doubles gives 500 pairs × 16 = 8000 bytes, padded by 192 to 8192 per block.
  const std::string command = std::string(VIZA_GENERATE_PROGRAM) + " " + out.string() +
                              " --blocks 5 --td 1000 --double --big-endian --crlf --squared --gmin 1 --gmax 30"
                              " --grpdly-table 70.184 24 12 --pulprog stebpgp1s --line 100,5e5,4,1.5e-5"
                              " --line -200,2e5,6,3e-6,0.5 --noise 2 --seed 9 > /dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0);
  const auto t = vizagen::ReadTruthFile(out / "truth.txt");
  EXPECT_EQ(t.nblk, 5u);
  EXPECT_EQ(t.bs, 500u);
  EXPECT_EQ(t.dtypa, 2);
  EXPECT_EQ(t.bytorda, 1);
  EXPECT_EQ(t.groupDelay, 70.184);
  EXPECT_EQ(t.sequenceType, 2);
  ASSERT_EQ(t.lines.size(), 2u);
  EXPECT_EQ(t.lines[1].phase, 0.5);
  EXPECT_EQ(fs::file_size(out / "ser"), 5u * (8000 + 192));
  // --grpdly-table sets the delay through the decimation table, so the file holds −1 while the
  // truth keeps 70.184.
  EXPECT_EQ(KeyText(Slurp(out / "acqus"), "GRPDLY"), " -1");
  EXPECT_NE(Slurp(out / "difflist").find("\r\n"), std::string::npos);

  const std::string bad = std::string(VIZA_GENERATE_PROGRAM) + " " + (folder_ / "bad").string() +
                          " --no-such-option 2> /dev/null";
  const int status = std::system(bad.c_str());
  // An unknown option must end the program normally with exit status 2.
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 2);
}

// Asked for its usage, or given an option where the folder belongs, the program prints the
// usage and makes nothing: no folder named after the option in the current folder.
TEST_F(VizaGenerator, UsageAndOptionsInPlaceOfTheFolderMakeNothing) {
  const struct {
    const char* arguments;
    int exitCode;
    bool usageOnStdout;
  } cases[] = {
      {"--help", 0, true},
      {"-h", 0, true},
      {"out --blocks 3 --help", 0, true},
      {"--blocks 3", 2, false},
      {"--no-such-option", 2, false},
      {"", 2, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments);
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    const fs::path out = folder_ / "stdout.txt", err = folder_ / "stderr.txt";
    // Running from inside the empty test folder means a folder wrongly named after an option would
    // appear there.
    const std::string command = "cd '" + folder_.string() + "' && " + VIZA_GENERATE_PROGRAM + " " + c.arguments +
                                " > '" + out.string() + "' 2> '" + err.string() + "'";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), c.exitCode);
    // Usage text goes to stdout when help is asked for, and to stderr with exit status 2
    // otherwise.
    const std::string usage = c.usageOnStdout ? Slurp(out) : Slurp(err);
    EXPECT_NE(usage.find("usage: viza_generate FOLDER"), std::string::npos) << usage;
    EXPECT_NE(usage.find("--blocks N"), std::string::npos) << usage;
    if (c.usageOnStdout) {
      EXPECT_EQ(Slurp(err), "");
    }
    // Nothing but the two captured streams in the current folder.
    std::vector<std::string> made;
    for (const auto& entry : fs::directory_iterator(folder_)) made.push_back(entry.path().filename().string());
    std::sort(made.begin(), made.end());
    EXPECT_EQ(made, (std::vector<std::string>{"stderr.txt", "stdout.txt"}));
  }
}

}  // namespace
