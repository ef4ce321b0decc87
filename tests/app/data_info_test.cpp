// The data-information text of a data set: its items in their order, left out where the set
// has none, the file's path in UTF-8, and the bound of the text.
#include "app/core/data_info.h"

#include <cstring>

#include "desktop_fixture.h"
#include "framework/data/dataset_queries.h"
#include "runtime/memory.h"
#include "runtime/strings.h"

namespace {

using namespace desktop_test;

// Every lead byte is followed by as many continuation bytes as it announces.
bool WholeUtf8(const char* text) {
  for (const auto* p = reinterpret_cast<const unsigned char*>(text); *p;) {
    const int follow = *p < 0x80 ? 0 : (*p & 0xE0) == 0xC0 ? 1 : (*p & 0xF0) == 0xE0 ? 2 : (*p & 0xF8) == 0xF0 ? 3 : -1;
    if (follow < 0) return false;
    ++p;
    for (int i = 0; i < follow; ++i, ++p)
      if ((*p & 0xC0) != 0x80) return false;
  }
  return true;
}

class DataInfo : public DesktopProgram {
 protected:
  std::string InfoOf(u64 set) {
    char* text = DataInfoText(set);
    std::string copy = text ? text : "<null>";
    Kill(text);
    return copy;
  }
  void SetParam(u64 set, const char* key, const std::string& value) {
    ParamRequest request;
    ClearRequest(&request);
    request.set = set;
    request.key = key;
    request.value = value.c_str();
    ASSERT_EQ(Issue(LC_SET_PARAMETER, &request), 0u);
  }
};

TEST_F(DataInfo, BrukerSetShowsItsFileOriginNucleusFrequencyAndSize) {
  const vizagen::Options o = Series("Probe_\xC3\xBC");  // a folder name with a non-ASCII letter
  PlanFolder(o);
  OpenVizaData(kBrukerDataType, 1);
  ASSERT_NE(Root(), nullptr);
  const std::string sf = GetDataParamText(0, "SF", true);
  ASSERT_FALSE(sf.empty());
  EXPECT_EQ(InfoOf(0), "File: " + DataFile(o).string() + "\r\nOrigin: BRUKER\r\nNuclide: 1H\r\nSpectrometer frequency: " +
                           sf + "\r\n# blocks: 8\r\n# points: 512");
  EXPECT_TRUE(Alerts().empty());
}

TEST_F(DataInfo, ItemsComeInTheirOrderOnlyWhereTheSetHasThem) {
  PlanFolder(Series("one"));
  OpenVizaData(kBrukerDataType, 1);
  ASSERT_NE(Root(), nullptr);
  // Everything but the operator.
  SetParam(0, "TEMP", "298.1");
  SetParam(0, "INST", "spect");
  SetParam(0, "TEXT", "sucrose in D2O");
  SetParam(0, "SMPL", "S-17");
  SetParam(0, "USER", "anna");
  Root()->ChildAt(0)->experiment = vo::NewCopyStr<char>("ledbpgp2s");
  const std::string info = InfoOf(0);
  std::vector<u64> at;
  for (const char* line : {"File: ", "\r\nOrigin: BRUKER", "\r\nExperiment: ledbpgp2s", "\r\nUser: anna",
                           "\r\nSample: S-17", "\r\nText: sucrose in D2O", "\r\nNuclide: 1H", "\r\nInstrument: spect",
                           "\r\nSpectrometer frequency: ", "\r\nTemperature: 298.1", "\r\n# blocks: 8",
                           "\r\n# points: 512"}) {
    at.push_back(info.find(line));
    EXPECT_NE(at.back(), std::string::npos) << line << " in\n" << info;
  }
  EXPECT_TRUE(std::is_sorted(at.begin(), at.end())) << info;
  EXPECT_EQ(info.find("Operator"), std::string::npos);
  EXPECT_TRUE(Alerts().empty()) << "missing items raise no alert";
  EXPECT_EQ(Context()->flags & CTX_QUIET, 0u) << "the context is not left quiet";

  // A set of one block shows no block count; its experiment came along with the block.
  ASSERT_EQ(Issue(LC_EXTRACT_BLOCK, u64{0} | (u64{3} << kExtractBlockShift)), 0u);
  const std::string single = InfoOf(1);
  EXPECT_EQ(single.find("# blocks"), std::string::npos) << single;
  EXPECT_NE(single.find("\r\nExperiment: ledbpgp2s"), std::string::npos) << single;
  EXPECT_NE(single.find("\r\n# points: 512"), std::string::npos) << single;

  // A quiet caller stays quiet; a set that is not there gives an empty text and no alert.
  Context()->flags |= CTX_QUIET;
  EXPECT_FALSE(InfoOf(0).empty());
  EXPECT_EQ(Context()->flags & CTX_QUIET, u32{CTX_QUIET});
  Context()->flags &= ~CTX_QUIET;
  EXPECT_EQ(InfoOf(7), "");
  EXPECT_TRUE(Alerts().empty());
}

TEST_F(DataInfo, LongValuesAreCutAtACharacterBoundaryWithinTheBound) {
  PlanFolder(Series("one"));
  OpenVizaData(kBrukerDataType, 1);
  ASSERT_NE(Root(), nullptr);
  std::string umlauts;
  for (int i = 0; i < 500; ++i) umlauts += "\xC3\xBC";  // 1000 bytes of two-byte letters
  // With and without an odd start, so that the bound falls inside a letter in one of the two.
  for (const char* start : {"", "x"}) {
    for (const char* key : {"USER", "OPER", "SMPL", "TEXT", "INST", "TEMP", "NUC", "SF", "BS"})
      SetParam(0, key, start + umlauts);
    char* text = DataInfoText(0);
    const u64 n = std::strlen(text);
    EXPECT_LE(n, kDataInfoTextSize - 1);
    EXPECT_GE(n, kDataInfoTextSize - 2) << "filled up to the bound, less at most a split letter";
    EXPECT_TRUE(WholeUtf8(text)) << "no letter is split";
    EXPECT_NE(std::strstr(text, "\r\nTemperature: "), nullptr);
    Kill(text);
  }
}

}  // namespace
