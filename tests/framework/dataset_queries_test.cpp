// The data-set query and parameter commands, issued through LibCommand on a small data tree
// built by hand: a root with parameters, set 0 (a Bruker set of four blocks) and set 1 (no
// blocks, no parameters of its own).
#include <gtest/gtest.h>

#include <bit>
#include <string>

#include "framework/commands/lib_command.h"
#include "framework/data/dataset_queries.h"
#include "framework/data/snapshots.h"
#include "framework/data/vo_data.h"
#include "runtime/memory.h"
#include "runtime/strings.h"

using namespace vo;

namespace {

// Set 0's block count; the block-count, NBLK and extraction expectations are all built on it.
constexpr u64 kBlocks = 4;

class DataSetCommands : public testing::Test {
 protected:
  void SetUp() override {
    context = LibCommand(LC_CREATE, nullptr);
    ASSERT_NE(context, nullptr);
    context->dataRoot = BuildTree();
  }
  void TearDown() override { LibCommand(LC_FREE, context); }

  static cVoData* BuildTree() {
    auto* root = new cVoData();
    // The root also carries NUC, with a different value from set 0, which shows that a set's
    // lookup does not fall back to the root.
    root->parameters.AppendKey("NUC", "29Si", nullptr);
    auto* set = new cVoData();
    root->AddChild(set);
    set->SetType(DATA_TYPE_BRUKER);
    set->folder = vo::NewCopyStr<wch>(u"/data/viza/");
    set->fileName = vo::NewCopyStr<wch>(u"ser");
    set->path = vo::NewCopyStr<wch>(u"/data/viza/ser");
    set->experiment = vo::NewCopyStr<char>("abc/S");
    set->xUnit = vo::NewCopyStr<char>("G/cm");
    set->xStart = 2.5;
    set->xEnd = 47.5;
    set->gridType = 2;
    set->sourceWord = 77;
    set->parameters.AppendKey("BS", "4", nullptr);
    set->parameters.AppendKey("NUC", "1H", nullptr);
    // GRAD carries a second value, 0.3. The parameter text keeps it, but lookups and the list show
    // only the first value.
    set->parameters.AppendKey("GRAD", "1.5", "0.3");
    set->parameters.AppendKey("NBLK", "4", nullptr);
    for (u64 b = 0; b < kBlocks; ++b) {
      auto* block = new cVoData(0x1000000);
      set->AddChild(block);
      // Block b has 8 + b points, so block 3 has 11. Block 0 runs from 0.5 to 0.5 + 7 × 0.25 =
      // 2.25.
      EXPECT_EQ(block->Allocate(8 + b, 3, 1, 0.5, 0.5 + 7 * 0.25), 0u);
      block->xUnit = vo::NewCopyStr<char>("s");
      // Row 1 starts with 100 + b, so an extracted block 3 can be recognised by 103.
      block->RowPointer(1)[0] = 100.0 + b;
    }
    // Set 1 has no blocks and no parameters of its own.
    root->AddChild(new cVoData());
    return root;
  }

  void Run(u32 code, u64 argument) {
    context->argument = argument;
    // Every command is expected to answer the context it was given.
    ASSERT_EQ(LibCommand(code, context), context);
  }
  template <typename T>
  void Run(u32 code, T* argument) {
    // A request travels to LibCommand as its address in the u64 argument.
    Run(code, reinterpret_cast<u64>(argument));
  }
  // Runs LC_GET_PARAMETER and answers the text (released here), or "<none>".
  std::string Parameter(u64 set, const char* key) {
    // The fields are the set index, the key and a value pointer, which is left null for a lookup.
    ParamRequest request{set, key, 0, nullptr};
    Run(LC_GET_PARAMETER, &request);
    // A zero result means the lookup produced no text.
    if (!context->result) return "<none>";
    std::string value = reinterpret_cast<const char*>(context->result);
    // LC_FREE_ARRAY receives the address of the result, so it can release the text and set the
    // result to zero.
    Run(LC_FREE_ARRAY, &context->result);
    return value;
  }
  u64 SetCount() {
    Run(LC_COUNT_SETS, u64{0});
    return context->result;
  }
  cVoData* Set(u64 i) { return context->dataRoot->ChildAt(i); }

  AppContext* context = nullptr;
};

// ---- Single fields of a set and of its first block -----------------------------------------

enum class Kind { Number, Real, Text8, Text16 };

struct FieldCase {
  const char* name;
  u32 code;
  u64 set;
  ErrorCode status;
  Kind kind;
  u64 number;
  f64 real;
  const char* text8;
  const wch* text16;
};

class FieldTable : public DataSetCommands, public testing::WithParamInterface<FieldCase> {};

TEST_P(FieldTable, Answer) {
  const FieldCase& c = GetParam();
  // The result is preset to 0xDEAD so an answer that never writes the result fails.
  context->result = 0xDEAD;
  Run(c.code, c.set);
  ASSERT_EQ(context->status, c.status);
  // For an error case, only the status is checked.
  if (c.status) return;
  switch (c.kind) {
    case Kind::Number: EXPECT_EQ(context->result, c.number); break;
    // A real number comes back as its bit pattern in the u64 result.
    case Kind::Real: EXPECT_EQ(std::bit_cast<f64>(context->result), c.real); break;
    case Kind::Text8:
      // A null expected text means the command must answer a zero result.
      if (!c.text8) {
        EXPECT_EQ(context->result, 0u);
      } else {
        EXPECT_STREQ(reinterpret_cast<const char*>(context->result), c.text8);
      }
      break;
    case Kind::Text16:
      EXPECT_EQ(std::u16string(reinterpret_cast<const wch*>(context->result)), std::u16string(c.text16));
      break;
  }
}

FieldCase Num(const char* name, u32 code, u64 set, u64 value) {
  return {name, code, set, 0, Kind::Number, value, 0, nullptr, nullptr};
}
FieldCase Real(const char* name, u32 code, u64 set, f64 value) {
  return {name, code, set, 0, Kind::Real, 0, value, nullptr, nullptr};
}
FieldCase Text(const char* name, u32 code, u64 set, const char* value) {
  return {name, code, set, 0, Kind::Text8, 0, 0, value, nullptr};
}
FieldCase Wide(const char* name, u32 code, u64 set, const wch* value) {
  return {name, code, set, 0, Kind::Text16, 0, 0, nullptr, value};
}
// Error cases use Kind::Number only as filler, because the status check ends the test first.
FieldCase Error(const char* name, u32 code, u64 set, ErrorCode status) {
  return {name, code, set, status, Kind::Number, 0, 0, nullptr, nullptr};
}

// Set index 2 lies past the two sets, and VO_ALL is no valid set index here. The per-block fields
// read a set's first block, so set 1, which has no blocks, answers VO_ERR_ILLEGAL_ARGUMENT.
INSTANTIATE_TEST_SUITE_P(
    DataSet, FieldTable,
    testing::Values(
        Wide("Folder", LC_GET_FOLDER, 0, u"/data/viza/"), Wide("FolderB", LC_GET_FOLDER_B, 0, u"/data/viza/"),
        Wide("FileName", LC_GET_FILE_NAME, 0, u"ser"), Wide("Path", LC_GET_PATH, 0, u"/data/viza/ser"),
        Num("CountParameters", LC_COUNT_PARAMETERS, 0, 4), Num("CountParametersEmpty", LC_COUNT_PARAMETERS, 1, 0),
        Num("CountBlocks", LC_COUNT_BLOCKS, 0, kBlocks), Num("CountBlocksEmpty", LC_COUNT_BLOCKS, 1, 0),
        Text("Experiment", LC_GET_EXPERIMENT, 0, "abc/S"),
        Text("ExperimentOfTheRoot", LC_GET_EXPERIMENT, 1, nullptr),  // the root holds parameters, no name
        Num("Type", LC_GET_TYPE, 0, DATA_TYPE_BRUKER), Text("TypeName", LC_GET_TYPE_NAME, 0, "BRUKER"),
        Real("SetXStart", LC_GET_SET_X_START, 0, 2.5), Real("SetXEnd", LC_GET_SET_X_END, 0, 47.5),
        Text("SetXUnit", LC_GET_SET_X_UNIT, 0, "G/cm"), Num("SetGrid", LC_GET_SET_GRID, 0, 2),
        Num("StateNeverSet", LC_GET_STATE, 0, VO_ALL),
        Num("Points", LC_GET_POINTS, 0, 8), Real("XStart", LC_GET_X_START, 0, 0.5),
        Real("XEnd", LC_GET_X_END, 0, 2.25), Text("XUnit", LC_GET_X_UNIT, 0, "s"), Num("Grid", LC_GET_GRID, 0, 1),
        Error("PointsOfASetWithoutBlocks", LC_GET_POINTS, 1, VO_ERR_ILLEGAL_ARGUMENT),
        Error("XStartOfASetWithoutBlocks", LC_GET_X_START, 1, VO_ERR_ILLEGAL_ARGUMENT), Error("FolderOfNoSet", LC_GET_FOLDER, 2, VO_ERR_ILLEGAL_ARGUMENT),
        Error("PointsOfNoSet", LC_GET_POINTS, 2, VO_ERR_ILLEGAL_ARGUMENT), Error("StateOfNoSet", LC_GET_STATE, VO_ALL, VO_ERR_ILLEGAL_ARGUMENT)),
    [](const testing::TestParamInfo<FieldCase>& info) { return std::string(info.param.name); });

// Without data every set-indexed command answers 23; counting the sets answers 0.
TEST_F(DataSetCommands, WithoutDataRoot) {
  // CloseData is called directly, not through LibCommand, to remove the tree first.
  CloseData(context);
  ASSERT_EQ(context->dataRoot, nullptr);
  const u32 codes[] = {LC_GET_FOLDER,       LC_GET_FOLDER_B,    LC_GET_FILE_NAME,  LC_GET_PATH,
                       LC_COUNT_PARAMETERS, LC_COUNT_BLOCKS,    LC_GET_EXPERIMENT, LC_GET_TYPE,
                       LC_GET_TYPE_NAME,    LC_GET_SET_X_START, LC_GET_SET_X_END,  LC_GET_SET_X_UNIT,
                       LC_GET_SET_GRID,     LC_GET_STATE,       LC_GET_POINTS,     LC_GET_X_START,
                       LC_GET_X_END,        LC_GET_X_UNIT,      LC_GET_GRID,       LC_LIST_PARAMETERS};
  for (u32 code : codes) {
    Run(code, u64{0});
    // Every listed command reports the missing data object in its status.
    EXPECT_EQ(context->status, VO_ERR_MISSING_DATA_OBJECT) << code;
  }
  ParamRequest request{0, "NUC", 0, "1"};
  Run(LC_GET_PARAMETER, &request);
  EXPECT_EQ(context->status, VO_ERR_MISSING_DATA_OBJECT);
  Run(LC_SET_PARAMETER, &request);
  EXPECT_EQ(context->status, VO_ERR_MISSING_DATA_OBJECT);
  u32 state = 1;
  StateRequest stateRequest{0, &state, {0, 0}};
  Run(LC_SET_STATE, &stateRequest);
  EXPECT_EQ(context->status, VO_ERR_MISSING_DATA_OBJECT);
  // Counting sets without data is no error: it answers 0 with status 0.
  EXPECT_EQ(SetCount(), 0u);
  EXPECT_EQ(context->status, 0u);
}

// ---- Parameters ------------------------------------------------------------------------------

TEST_F(DataSetCommands, CountSets) { EXPECT_EQ(SetCount(), 2u); }

TEST_F(DataSetCommands, ListParameters) {
  Run(LC_LIST_PARAMETERS, u64{0});
  ASSERT_EQ(context->status, 0u);
  // The list gives each key and its first value, each followed by a tab; GRAD's second value is
  // left out.
  EXPECT_STREQ(reinterpret_cast<const char*>(context->result), "BS\t4\tNUC\t1H\tGRAD\t1.5\tNBLK\t4\t");
  Run(LC_FREE_ARRAY, &context->result);
  EXPECT_EQ(context->result, 0u);
  // A set with no parameters answers an empty text, which is still freed.
  Run(LC_LIST_PARAMETERS, u64{1});
  ASSERT_EQ(context->status, 0u);
  EXPECT_STREQ(reinterpret_cast<const char*>(context->result), "");
  Run(LC_FREE_ARRAY, &context->result);
  // Index 5 names no set: the status reports it and the result stays zero.
  Run(LC_LIST_PARAMETERS, u64{5});
  EXPECT_EQ(context->status, VO_ERR_ILLEGAL_ARGUMENT);
  EXPECT_EQ(context->result, 0u);
}

TEST_F(DataSetCommands, GetParameter) {
  EXPECT_EQ(Parameter(0, "NUC"), "1H");
  EXPECT_EQ(context->status, 0u);
  EXPECT_EQ(Parameter(0, "GRAD"), "1.5");
  EXPECT_EQ(Parameter(1, "NUC"), "<none>");  // the root has NUC, the set itself has not
  EXPECT_EQ(context->status, VO_ERR_MISSING_PARAMETERS);
  EXPECT_EQ(Parameter(0, "SW"), "<none>");
  EXPECT_EQ(context->status, VO_ERR_MISSING_PARAMETERS);
  EXPECT_EQ(Parameter(7, "NUC"), "<none>");
  EXPECT_EQ(context->status, VO_ERR_ILLEGAL_ARGUMENT);
  context->result = 0xDEAD;
  // A zero argument stands for no request at all: the status is VO_ERR_MISSING_INPUT and the
  // result is set to 0.
  Run(LC_GET_PARAMETER, u64{0});
  EXPECT_EQ(context->status, VO_ERR_MISSING_INPUT);
  EXPECT_EQ(context->result, 0u);
}

TEST_F(DataSetCommands, SetParameterOnOneSet) {
  ParamRequest request{0, "BS", 0, "8"};
  Run(LC_SET_PARAMETER, &request);
  EXPECT_EQ(context->status, 0u);
  EXPECT_EQ(Parameter(0, "BS"), "8");
  // Replacing an existing key keeps the count at four.
  EXPECT_EQ(Set(0)->parameters.KeyCount(), 4u);
  // Set 1 has no parameters, and setting one adds the key.
  request = {1, "GDLY", 0, "-0.3"};
  Run(LC_SET_PARAMETER, &request);
  EXPECT_EQ(Parameter(1, "GDLY"), "-0.3");
  request = {2, "BS", 0, "8"};
  Run(LC_SET_PARAMETER, &request);
  EXPECT_EQ(context->status, VO_ERR_ILLEGAL_ARGUMENT);
  // A value containing '=' is rejected, because '=' separates the fields of a parameter line, and
  // the old value stays.
  request = {0, "BS", 0, "8=9"};
  Run(LC_SET_PARAMETER, &request);
  EXPECT_EQ(context->status, VO_ERR_ILLEGAL_PARAMETERS);
  EXPECT_EQ(Parameter(0, "BS"), "8");
  Run(LC_SET_PARAMETER, u64{0});
  EXPECT_EQ(context->status, VO_ERR_MISSING_INPUT);
}

TEST_F(DataSetCommands, SetParameterOnEverySetMovesTheLineToTheEnd) {
  ParamRequest request{VO_ALL, "BS", 0, "16"};
  Run(LC_SET_PARAMETER, &request);
  EXPECT_EQ(context->status, 0u);
  // With VO_ALL, every set is written. An existing key is removed and appended, so BS moves to the
  // end; lines are separated by '\r' and fields by '='.
  EXPECT_STREQ(Set(0)->parameters.Text(), "\rNUC=1H=\rGRAD=1.5=0.3\rNBLK=4=\rBS=16=\r");
  EXPECT_STREQ(Set(1)->parameters.Text(), "\rBS=16=\r");
  EXPECT_EQ(Parameter(1, "BS"), "16");
  // The root is not a set, so it gets no BS; LocateKey answers VO_ALL for a missing key.
  EXPECT_EQ(context->dataRoot->parameters.LocateKey("BS"), VO_ALL);  // the root is no set
  // A '\r' would split the line, so this value is rejected and 16 stays.
  request.value = "1\r2";
  Run(LC_SET_PARAMETER, &request);
  EXPECT_EQ(context->status, VO_ERR_ILLEGAL_PARAMETERS);
  EXPECT_EQ(Parameter(0, "BS"), "16");
}

// ---- Processing state ------------------------------------------------------------------------

TEST_F(DataSetCommands, StateFollowsSnapshots) {
  u32 state = 2;
  // The fields are the set index, a pointer to the new state and two zeros.
  StateRequest request{0, &state, {0, 0}};
  Run(LC_SET_STATE, &request);
  EXPECT_EQ(context->status, 0u);
  Run(LC_GET_STATE, u64{0});
  EXPECT_EQ(context->result, 2u);
  ASSERT_NE(PushDataSnapshot(&context->dataRoot), nullptr);
  state = 1;
  Run(LC_SET_STATE, &request);
  Run(LC_GET_STATE, u64{0});
  EXPECT_EQ(context->result, 1u);
  // Undo brings back the snapshot taken while the state was 2.
  Run(LC_UNDO, u64{0});
  Run(LC_GET_STATE, u64{0});
  EXPECT_EQ(context->result, 2u);
  request.set = 3;
  Run(LC_SET_STATE, &request);
  EXPECT_EQ(context->status, VO_ERR_ILLEGAL_ARGUMENT);
  // A request with a null state pointer is VO_ERR_MISSING_ARGUMENT, and a null request is
  // VO_ERR_MISSING_INPUT; neither changes the state.
  request = {0, nullptr, {0, 0}};
  Run(LC_SET_STATE, &request);
  EXPECT_EQ(context->status, VO_ERR_MISSING_ARGUMENT);
  Run(LC_SET_STATE, u64{0});
  EXPECT_EQ(context->status, VO_ERR_MISSING_INPUT);
  Run(LC_GET_STATE, u64{0});
  EXPECT_EQ(context->result, 2u);
}

// ---- Extracting a block ----------------------------------------------------------------------

TEST_F(DataSetCommands, ExtractBlock) {
  // The set index sits in the low bits and the block index starts at bit 12, so 3 << 12 names
  // block 3 of set 0. Bit 36 shows that higher bits do not change the choice.
  const u64 id = 0 | (u64{3} << 12) | (u64{1} << 36);  // set 0, block 3; higher bits are ignored
  Run(LC_EXTRACT_BLOCK, id);
  ASSERT_EQ(context->status, 0u);
  // Extraction appends a new set holding a copy of the block, which makes three sets.
  ASSERT_EQ(SetCount(), 3u);
  cVoData* fresh = Set(2);
  ASSERT_EQ(fresh->ChildCount(), 1u);
  cVoData* copy = fresh->ChildAt(0);
  EXPECT_NE(copy, Set(0)->ChildAt(3));
  EXPECT_EQ(copy->points, 11u);
  EXPECT_EQ(copy->RowPointer(1)[0], 103.0);
  EXPECT_EQ(Set(0)->ChildCount(), kBlocks);  // the source keeps its block
  EXPECT_EQ(Parameter(2, "NBLK"), "1");
  EXPECT_EQ(Parameter(0, "NBLK"), "4");
  // The new set's experiment loses its "/S" ending, which also appears as the EXP parameter. The
  // source's parameters, NUC among them, are copied, and NBLK is set to 1.
  EXPECT_EQ(Parameter(2, "EXP"), "abc");
  EXPECT_EQ(Parameter(2, "NUC"), "1H");
  Run(LC_GET_EXPERIMENT, u64{2});
  EXPECT_STREQ(reinterpret_cast<const char*>(context->result), "abc");
  Run(LC_GET_EXPERIMENT, u64{0});
  EXPECT_STREQ(reinterpret_cast<const char*>(context->result), "abc/S");
  Run(LC_GET_TYPE_NAME, u64{2});
  EXPECT_STREQ(reinterpret_cast<const char*>(context->result), "BRUKER");
  Run(LC_GET_PATH, u64{2});
  EXPECT_EQ(std::u16string(reinterpret_cast<const wch*>(context->result)), u"/data/viza/ser");
  // The path is copied, not shared with the source set.
  EXPECT_NE(reinterpret_cast<const wch*>(context->result), Set(0)->path);
  EXPECT_EQ(fresh->sourceWord, 77u);
  Run(LC_GET_POINTS, u64{2});
  EXPECT_EQ(context->result, 11u);
}

TEST_F(DataSetCommands, ExtractBlockKeepsAnExperimentWithoutTheEnding) {
  Kill(Set(0)->experiment);
  Set(0)->experiment = vo::NewCopyStr<char>("plain");
  Run(LC_EXTRACT_BLOCK, u64{1} << 12);
  ASSERT_EQ(context->status, 0u);
  Run(LC_GET_EXPERIMENT, u64{2});
  EXPECT_STREQ(reinterpret_cast<const char*>(context->result), "plain");
  // An experiment without the ending is taken whole, and no EXP parameter is added.
  EXPECT_EQ(Parameter(2, "EXP"), "<none>");
}

TEST_F(DataSetCommands, ExtractBlockThatDoesNotExistChangesNothing) {
  // The ids name block 4, which set 0 lacks; set 1, which has no blocks; set 2, which does not
  // exist; and a huge block index. Each answers VO_ERR_ALLOC and adds no set.
  for (u64 id : {u64{4} << 12, u64{1}, u64{2}, u64{0xFFFFF} << 12}) {
    Run(LC_EXTRACT_BLOCK, id);
    EXPECT_EQ(context->status, VO_ERR_ALLOC) << id;
    EXPECT_EQ(SetCount(), 2u);
  }
  CloseData(context);
  // Without data, extraction also answers VO_ERR_ALLOC.
  Run(LC_EXTRACT_BLOCK, u64{0});
  EXPECT_EQ(context->status, VO_ERR_ALLOC);
}

}  // namespace
