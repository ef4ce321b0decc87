// The step list and the named fields of the steps: the task table made from the list keeps
// every id and name in its order, and a line the program's writer makes of a step's fields
// reads back, field by field, to what was written.
#include "framework/engine/step_fields.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "framework/engine/step_dispatch.h"
#include "framework/engine/task_scripts.h"
#include "runtime/named_ids.h"
#include "runtime/special_reals.h"

using namespace vo;

namespace {

TEST(StepRows, TheTaskTableKeepsItsIdsNamesAndOrder) {
  const NamedIdRowA expected[] = {
      {2, "FUNCTION"},   {1, "WINDOW"},      {3, "PHASOR"},    {4, "QUANTIFY"}, {5, "QARRAY"},
      {6, "FIT"},        {7, "ILT"},         {8, "FFCPROFILE"}, {20, "DENOISING"}, {22, "APODIZE"},
      {23, "NORMALIZE"}, {24, "GROUPDELAY"}, {25, "ZEROFILL"},  {26, "FOURIER"},   {27, "PHASING"},
      {28, "BASELINE"},  {29, "VIZA"},       {21, "DERIVATIVE"}, {100, "EXPORT"},  {101, "REPORT"},
  };
  const NamedIdRowA* table = EvpTaskTable();
  u64 i = 0;
  for (; table[i].id != 0; ++i) {
    ASSERT_LT(i, std::size(expected));
    EXPECT_EQ(table[i].id, expected[i].id) << i;
    EXPECT_STREQ(table[i].name, expected[i].name) << i;
    EXPECT_STREQ(EvpTaskName(table[i].id), expected[i].name);
  }
  EXPECT_EQ(i, std::size(expected));
  EXPECT_EQ(table[i].name, nullptr);
  EXPECT_EQ(EvpTaskName(EVP_NONE), nullptr);
  EXPECT_EQ(u64{EVP_VIZA}, 29u);
  EXPECT_EQ(u64{EVP_DERIVATIVE}, 21u);
}

// The item each field begins at, counted as the step counts it.
u64 ItemOf(std::span<const StepField> fields, u64 index) {
  u64 item = 0;
  for (u64 f = 0; f < index; ++f) item += FieldItems(fields[f]);
  return item;
}

struct WrittenField {
  const char* name;
  f64 value;  // a window is always the whole row
};

struct RowCase {
  u64 id;
  std::vector<WrittenField> values;  // one per field, in the row's order, not the defaults
};

// Writes the fields with the writer the program uses and reads them back as the steps read
// them: the task line's parts, and each field at its item with its kind's reader.
void ExpectReadBack(u64 id, const std::string& line, const std::vector<f64>& values) {
  SCOPED_TRACE(line);
  ASSERT_FALSE(line.empty());
  ASSERT_EQ(line.substr(line.size() - 2), "\r\n");
  Evp record;
  InitEvp(&record);
  ASSERT_EQ(ReadEvpLine(line.c_str() + 1, &record), 0u);
  EXPECT_EQ(record.id, id);
  EXPECT_EQ(record.mode, 3u);
  EXPECT_EQ(record.flags, EVP_EACH_CHILD | EVP_REF_FIRST);
  EXPECT_EQ(record.level, u64{LEVEL_SET});
  EXPECT_EQ(record.zone, 4u);
  EXPECT_STREQ(record.label, "");
  const std::span<const StepField> fields = StepFields(id);
  for (u64 f = 0; f < fields.size(); ++f) {
    SCOPED_TRACE(std::string(fields[f].name));
    const u64 item = ItemOf(fields, f);
    switch (fields[f].kind) {
      case FieldKind::Count: EXPECT_EQ(GetEvpParameterAsQword(&record, item), static_cast<u64>(values[f])); break;
      case FieldKind::Signed: EXPECT_EQ(GetEvpParameterAsQlong(&record, item), static_cast<i64>(values[f])); break;
      case FieldKind::Real: EXPECT_EQ(GetEvpParameterAsReal(&record, item), values[f]); break;
      case FieldKind::Window: {
        u64 first = 0, last = 0;
        EXPECT_EQ(GetEvpIpointEpoint(&record, &first, &last, 100), 100u);
        EXPECT_EQ(first, 0u);
        EXPECT_EQ(last, 99u);
        break;
      }
    }
  }
  // Nothing after the last field.
  EXPECT_EQ(NewGetEvpParameterAsString(&record, ItemOf(fields, fields.size())), nullptr);
  ReleaseEvp(&record);
}

TEST(StepRows, EveryFieldReadsBackAsWritten) {
  const RowCase cases[] = {
      {EVP_NORMALIZE, {{"scale", 2.5}}},
      {EVP_APODIZE, {{"window", 0}, {"p0", 0.125}, {"p1", 3e-7}}},
      {EVP_ZEROFILL, {{"doublings", 0}, {"size", 65536}}},
      {EVP_BASELINE, {{"coefficients", 7}, {"phases", 0}, {"baseline", 0}}},
      {EVP_VIZA, {{"NDiff", 4096}, {"DiffGrid", 1}, {"DiffMin", 1.5e-9}, {"DiffMax", 0.000125}, {"DResFac", 0.75},
                  {"Magnitude", 1}}},
      {EVP_QARRAY, {{"first", 341}, {"last", -1}}},
  };
  u64 rowsWithFields = 0;
  for (const NamedIdRowA* row = EvpTaskTable(); row->id; ++row) rowsWithFields += !StepFields(row->id).empty();
  EXPECT_EQ(rowsWithFields, std::size(cases)) << "a step with fields that this table does not cover";

  for (const RowCase& c : cases) {
    const std::span<const StepField> fields = StepFields(c.id);
    ASSERT_EQ(fields.size(), c.values.size()) << EvpTaskName(c.id);
    TaskLine given(c.id, 3, EVP_EACH_CHILD | EVP_REF_FIRST, LEVEL_SET, 4);
    TaskLine defaults(c.id, 3, EVP_EACH_CHILD | EVP_REF_FIRST, LEVEL_SET, 4);
    std::vector<f64> values, fallbacks;
    for (u64 f = 0; f < fields.size(); ++f) {
      const WrittenField& w = c.values[f];
      ASSERT_EQ(fields[f].name, w.name);
      switch (fields[f].kind) {
        case FieldKind::Count: given.Count(w.name, static_cast<u64>(w.value)); break;
        case FieldKind::Signed: given.Signed(w.name, static_cast<i64>(w.value)); break;
        case FieldKind::Real: given.Real(w.name, w.value); break;
        case FieldKind::Window: given.Default(w.name); break;
      }
      defaults.Default(w.name);
      values.push_back(w.value);
      fallbacks.push_back(fields[f].fallback);
    }
    ExpectReadBack(c.id, given.Text(), values);
    ExpectReadBack(c.id, defaults.Text(), fallbacks);
  }
}

// Fields before the last one given take their defaults; the line ends after the last one.
TEST(StepRows, FieldsNotGivenTakeTheirDefaults) {
  EXPECT_EQ(TaskLine(EVP_VIZA, 1, 0, LEVEL_SET, 0).Count("Magnitude", 1).Text(),
            "#VIZA, 1, 0, 1z0, , 128, 2, 1e-08, 2.5e-05, 1, 1\r\n");
  EXPECT_EQ(TaskLine(EVP_APODIZE, 2, 9, LEVEL_SET, 1).Real("p0", 4).Text(), "#APODIZE, 2, 9, 1z1, , 0,-1, 4\r\n");
  EXPECT_EQ(TaskLine(EVP_NORMALIZE, 1, 9, LEVEL_SET, 0).Default("scale").Text(), "#NORMALIZE, 1, 9, 1z0, , 1.0\r\n");
  EXPECT_EQ(TaskLine(EVP_FOURIER, 1, 0, LEVEL_BLOCK, 2).Text(), "#FOURIER, 1, 0, 0z2\r\n");
  EXPECT_EQ(TaskLine(EVP_QARRAY, 3, EVP_WHOLE_ROW, LEVEL_SET, 0).Signed("first", 0).Text(),
            "#QARRAY, 3, 2048, 1z0, , 0\r\n");
}

// A field the step does not have, or a value of another kind, gives no line at all rather than
// a line whose items the step would read at the wrong places.
TEST(StepRows, TheWriterRefusesFieldsTheStepDoesNotHave) {
  EXPECT_EQ(TaskLine(EVP_VIZA, 1, 0, LEVEL_SET, 0).Count("NPoints", 5).Text(), "");
  EXPECT_EQ(TaskLine(EVP_VIZA, 1, 0, LEVEL_SET, 0).Real("NDiff", 5).Text(), "");
  EXPECT_EQ(TaskLine(EVP_FOURIER, 1, 0, LEVEL_BLOCK, 0).Default("scale").Text(), "");
  EXPECT_EQ(TaskLine(12345, 1, 0, LEVEL_BLOCK, 0).Text(), "") << "no step has this id";
}

// The limits the VIZA step refuses a task by.
TEST(StepRows, LimitsOfTheVizaFields) {
  const struct {
    const char* field;
    f64 value;
    bool accepted;
  } reals[] = {
      {"DiffMin", 0.0, true},      {"DiffMin", -1e-300, false},   {"DiffMin", 1e-8, true},
      {"DiffMax", 2.5e-5, true},   {"DiffMax", -1.0, false},      {"DiffMin", ___NAN, false},
      {"DiffMax", HUGE_VAL, false}, {"DResFac", -3.0, true},      {"DResFac", -HUGE_VAL, false},
  };
  for (const auto& c : reals) {
    const StepField* field = nullptr;
    for (const StepField& f : kVizaFields)
      if (f.name == c.field) field = &f;
    ASSERT_NE(field, nullptr) << c.field;
    EXPECT_EQ(FieldAccepts(*field, c.value), c.accepted) << c.field << " " << c.value;
  }
  const StepField& trials = kVizaFields[0];
  ASSERT_EQ(trials.name, "NDiff");
  EXPECT_FALSE(FieldAccepts(trials, u64{0}));
  EXPECT_TRUE(FieldAccepts(trials, u64{1}));
  EXPECT_TRUE(FieldAccepts(trials, u64{0xFFFFFFFFFFFFFFFEull}));
  EXPECT_FALSE(FieldAccepts(trials, VO_ALL)) << "a missing count";
}

}  // namespace
