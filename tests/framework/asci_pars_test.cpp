// Parameter text: its format, the setters, the readers and the expressions in values.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <string>
#include <vector>

#include "framework/data/asci_pars.h"
#include "runtime/special_reals.h"

namespace {

constexpr u32 kPlainNaN = 0;        // a NaN that carries no status
constexpr u32 kMalformed = 27;      // an expression with an error
constexpr u32 kTooDeep = 39;        // a key that refers to itself, or too long a chain
constexpr u32 kNumber = ~u32{0};    // the case expects a number

// ---------------------------------------------------------------------------------------------
// Format and setters

TEST(AsciPars, EmptySet) {
  // A set that was never filled has no buffer at all, so Text is null rather than an empty string,
  // and every reader answers VO_ALL, a NaN or a missing-parameter status.
  cVoAsciPars pars;
  EXPECT_EQ(pars.Text(), nullptr);
  EXPECT_EQ(pars.KeyCount(), 0u);
  EXPECT_TRUE(rIsNAN(pars.GetReal("BS")));
  EXPECT_EQ(pars.NextKey(0, nullptr, nullptr, nullptr), VO_ALL);
  EXPECT_EQ(pars.DeleteKey("BS"), VO_ERR_MISSING_PARAMETERS);
  EXPECT_EQ(pars.LocateKey("BS"), VO_ALL);
}

// The text always starts with a CR and ends each line with one, so every key sits right after a
// CR; the trailing '=' appears unless both values are empty, as "K=" against "BS=4=" shows.
struct AppendCase {
  const char* key;
  const char* value;
  const char* value2;
  ErrorCode status;
  const char* text;  // the whole text afterwards (null: still empty)
};

class AppendTable : public testing::TestWithParam<AppendCase> {};

TEST_P(AppendTable, OneLine) {
  const AppendCase& c = GetParam();
  cVoAsciPars pars;
  // An empty or null key returns status 0 yet writes nothing, so the text stays null; a '=' or CR
  // in any field is refused, since reading would split the line there.
  EXPECT_EQ(pars.AppendKey(c.key, c.value, c.value2), c.status);
  if (!c.text) {
    EXPECT_EQ(pars.Text(), nullptr);
    EXPECT_EQ(pars.KeyCount(), 0u);
    return;
  }
  EXPECT_STREQ(pars.Text(), c.text);
  // Length counts the text's bytes without the terminator, the same count std::string::size gives.
  EXPECT_EQ(pars.Length(), std::string(c.text).size());
  EXPECT_EQ(pars.KeyCount(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    AsciPars, AppendTable,
    testing::Values(AppendCase{"BS", "4", nullptr, 0, "\rBS=4=\r"}, AppendCase{"K", "", nullptr, 0, "\rK=\r"},
                    AppendCase{"K", nullptr, nullptr, 0, "\rK=\r"}, AppendCase{"G", "1.5", "0.3", 0, "\rG=1.5=0.3\r"},
                    AppendCase{"G", "", "0.3", 0, "\rG==0.3\r"}, AppendCase{"", "4", nullptr, 0, nullptr},
                    AppendCase{nullptr, "4", nullptr, 0, nullptr},
                    // refused: the line could not be read back as written
                    AppendCase{"A=B", "1", nullptr, VO_ERR_ILLEGAL_PARAMETERS, nullptr}, AppendCase{"A\rB", "1", nullptr, VO_ERR_ILLEGAL_PARAMETERS, nullptr},
                    AppendCase{"A", "1=2", nullptr, VO_ERR_ILLEGAL_PARAMETERS, nullptr}, AppendCase{"A", "1\r2", nullptr, VO_ERR_ILLEGAL_PARAMETERS, nullptr},
                    AppendCase{"A", "1", "x=y", VO_ERR_ILLEGAL_PARAMETERS, nullptr}, AppendCase{"A", "1", "x\ry", VO_ERR_ILLEGAL_PARAMETERS, nullptr}));

TEST(AsciPars, SetKeyMovesTheLineToTheEndAndKeepsTheCount) {
  cVoAsciPars pars;
  pars.AppendKey("A", "1", nullptr);
  pars.AppendKey("BS", "4", nullptr);
  pars.AppendKey("C", "3", nullptr);
  // SetKey removes the old line and appends a new one, so BS moves behind C while the key count
  // stays at three.
  EXPECT_EQ(pars.SetKey("BS", "8"), 0u);
  EXPECT_STREQ(pars.Text(), "\rA=1=\rC=3=\rBS=8=\r");
  EXPECT_EQ(pars.KeyCount(), 3u);
  EXPECT_EQ(pars.SetKey("NEW", "x"), 0u);  // an absent key is appended
  EXPECT_EQ(pars.KeyCount(), 4u);
  // An empty value shrinks the line to "A=" with no trailing '=', the same form AppendKey writes.
  EXPECT_EQ(pars.SetKey("A", ""), 0u);
  EXPECT_STREQ(pars.Text(), "\rC=3=\rBS=8=\rNEW=x=\rA=\r");
}

// A text that holds a key on two lines (a raw text can): the value set is the one read.
TEST(AsciPars, SetKeyReplacesEveryLineOfTheKey) {
  cVoAsciPars pars;
  // AppendLine takes lines without the leading CR and adds the missing ones; here A occurs on two
  // lines.
  ASSERT_EQ(pars.AppendLine("A=1=\rB=(A*2)=\rA=7=\rC=3="), 0u);
  ASSERT_EQ(pars.SetKey("A", "12.5"), 0u);
  EXPECT_EQ(pars.GetReal("A"), 12.5);
  // Both old A lines are gone, so B's expression (A*2) sees only the new 12.5 and gives 25.
  EXPECT_EQ(pars.GetReal("B"), 25.0);
  EXPECT_EQ(pars.GetReal("C"), 3.0);
  EXPECT_EQ(std::string(pars.Text()), "\rB=(A*2)=\rC=3=\rA=12.5=\r");
}

TEST(AsciPars, SetKeyRefusesSeparatorsAndKeepsTheOldValue) {
  cVoAsciPars pars;
  pars.AppendKey("BS", "4", nullptr);
  for (const char* value : {"8=9", "8\r9"}) EXPECT_EQ(pars.SetKey("BS", value), VO_ERR_ILLEGAL_PARAMETERS) << value;
  EXPECT_EQ(pars.SetKey("B=S", "8"), VO_ERR_ILLEGAL_PARAMETERS);
  // The refused calls leave the text byte for byte as before.
  EXPECT_STREQ(pars.Text(), "\rBS=4=\r");
  EXPECT_EQ(pars.KeyCount(), 1u);
}

TEST(AsciPars, DeleteKey) {
  cVoAsciPars pars;
  for (const char* key : {"A", "B", "C"}) pars.AppendKey(key, "1", nullptr);
  EXPECT_EQ(pars.DeleteKey("X"), VO_ERR_MISSING_PARAMETERS);
  EXPECT_EQ(pars.DeleteKey("B"), 0u);
  EXPECT_STREQ(pars.Text(), "\rA=1=\rC=1=\r");
  EXPECT_EQ(pars.DeleteKey("A"), 0u);
  EXPECT_EQ(pars.DeleteKey("C"), 0u);
  // Deleting the last key leaves a single CR, not the null text of a set never filled.
  EXPECT_STREQ(pars.Text(), "\r");
  EXPECT_EQ(pars.KeyCount(), 0u);
  EXPECT_EQ(pars.DeleteKey("A"), VO_ERR_MISSING_PARAMETERS);
}

TEST(AsciPars, LocateKeyFindsWholeKeysAtLineStartsOnly) {
  cVoAsciPars pars;
  pars.AppendKey("BSX", "1", nullptr);
  pars.AppendKey("ABS", "2", nullptr);
  pars.AppendKey("X", "BS", nullptr);
  // BS is a prefix of BSX, a suffix of ABS and the value of X; none of these is a whole key at a
  // line start.
  EXPECT_EQ(pars.LocateKey("BS"), VO_ALL);
  EXPECT_EQ(pars.LocateKey("bsx"), VO_ALL);  // keys are case-sensitive
  // The answer is the offset just past the key's '=': in "\rBSX=1=\r" the value 1 sits at byte 5.
  EXPECT_EQ(pars.LocateKey("BSX"), 5u);
  EXPECT_EQ(pars.LocateKey(""), VO_ALL);
  EXPECT_EQ(pars.LocateKey(nullptr), VO_ALL);
  // A query that holds '=' never matches a key followed by its value.
  EXPECT_EQ(pars.LocateKey("BSX=1"), VO_ALL);
  pars.AppendKey("BS", "3", nullptr);
  // Once a real BS line exists it is found despite the near misses written before it.
  EXPECT_EQ(pars.GetReal("BS"), 3);
}

TEST(AsciPars, AppendLineCountsTheLinesItAdds) {
  cVoAsciPars pars;
  // Null and empty input add nothing and allocate nothing.
  EXPECT_EQ(pars.AppendLine(nullptr), 0u);
  EXPECT_EQ(pars.AppendLine(""), 0u);
  EXPECT_EQ(pars.Text(), nullptr);
  EXPECT_EQ(pars.AppendLine("EXP=S1P="), 0u);
  EXPECT_EQ(pars.KeyCount(), 1u);
  // Three keys are added here: the blank line between NBLK and DW is kept in the text but is not
  // counted as a key.
  EXPECT_EQ(pars.AppendLine("BS=64=\rNBLK=8=\r\rDW=0.001="), 0u);
  EXPECT_EQ(pars.KeyCount(), 4u);
  EXPECT_STREQ(pars.Text(), "\rEXP=S1P=\rBS=64=\rNBLK=8=\r\rDW=0.001=\r");
  EXPECT_EQ(pars.GetReal("DW"), 0.001);
  EXPECT_EQ(pars.GetReal("NBLK"), 8);
}

TEST(AsciPars, TextGrowsAndKeepsItsContent) {
  cVoAsciPars pars;
  pars.AppendKey("A", "1", nullptr);
  // A small first line takes exactly one growth step of capacity.
  EXPECT_EQ(pars.Capacity(), u64{cVoAsciPars::kGrowth});
  std::string big(25000, '7');
  EXPECT_EQ(pars.AppendKey("BIG", big.c_str(), nullptr), 0u);
  EXPECT_GE(pars.Capacity(), pars.Length());
  EXPECT_EQ(pars.Length(), 1 + 5 + 4 + big.size() + 2);  // CR, "A=1=" CR, "BIG=", value, "=" CR
  // After the text grows for the 25000-byte value, the earlier line still reads back.
  EXPECT_EQ(pars.GetReal("A"), 1);
  EXPECT_EQ(pars.AppendKey("Z", "2", nullptr), 0u);
  EXPECT_EQ(pars.GetReal("Z"), 2);
}

TEST(AsciPars, CopiesAreIndependent) {
  cVoAsciPars pars;
  pars.AppendKey("A", "1", nullptr);
  pars.AppendKey("B", "2", "3");
  cVoAsciPars copy(pars);
  EXPECT_STREQ(copy.Text(), pars.Text());
  EXPECT_EQ(copy.KeyCount(), 2u);
  // A copy allocates only the length in use, so its first change must grow it.
  EXPECT_EQ(copy.Capacity(), copy.Length());
  copy.SetKey("A", "5");  // grows the tight copy
  // The grown copy writes into its own buffer; the source still reads 1.
  EXPECT_EQ(pars.GetReal("A"), 1);
  EXPECT_EQ(copy.GetReal("A"), 5);
  cVoAsciPars assigned;
  assigned.AppendKey("X", "9", nullptr);
  assigned = pars;
  EXPECT_STREQ(assigned.Text(), pars.Text());
  // Assignment replaces the target's lines; the X it held before is gone.
  EXPECT_EQ(assigned.LocateKey("X"), VO_ALL);
  cVoAsciPars& self = assigned;
  // Assigning a set to itself keeps its text intact.
  assigned = self;
  EXPECT_STREQ(assigned.Text(), pars.Text());
  cVoAsciPars empty;
  assigned = empty;
  // Assigning from a set that was never filled leaves a null text again.
  EXPECT_EQ(assigned.Text(), nullptr);
  EXPECT_EQ(assigned.KeyCount(), 0u);
  assigned.Clear();
  EXPECT_EQ(assigned.Length(), 0u);
}

// ---------------------------------------------------------------------------------------------
// Readers

TEST(AsciPars, FindKeyCopiesBothValuesAndAnswersTheNextLine) {
  cVoAsciPars pars;
  pars.AppendKey("G", "1.5", "0.3");
  pars.AppendKey("BS", "4", nullptr);
  char value[1024] = "junk", value2[1024] = "junk";
  u64 next = pars.FindKey("G", value, value2);
  EXPECT_STREQ(value, "1.5");
  EXPECT_STREQ(value2, "0.3");
  // "\rG=1.5=0.3\r" takes bytes 0 to 10, so the offset after the matched line, 11, is the B of the
  // next key.
  EXPECT_EQ(next, 11u);
  EXPECT_EQ(pars.Text()[next], 'B');
  pars.FindKey("BS", value, value2);
  EXPECT_STREQ(value, "4");
  // A line without a second value writes an empty string over the old junk.
  EXPECT_STREQ(value2, "");
  EXPECT_EQ(pars.FindKey("NONE", value, value2), VO_ALL);
  // A key that is not found still clears the value buffer.
  EXPECT_STREQ(value, "");
}

TEST(AsciPars, NextKeyEnumeratesInTextOrder) {
  cVoAsciPars pars;
  pars.AppendKey("A", "1", nullptr);
  pars.AppendKey("B", "", "x");
  pars.AppendKey("C", "", nullptr);
  // The raw text adds D and E; the blank line between them yields no entry.
  pars.AppendLine("D=4=\r\rE=5=6");
  struct Line {
    std::string key, value, value2;
  };
  std::vector<Line> lines;
  char key[1024], value[4096], value2[1024];
  // Each call takes the offset the previous one returned, starting at 0, and answers VO_ALL after
  // the last line.
  for (u64 at = pars.NextKey(0, key, value, value2); at != VO_ALL; at = pars.NextKey(at, key, value, value2))
    lines.push_back({key, value, value2});
  ASSERT_EQ(lines.size(), 5u);
  const Line expected[] = {{"A", "1", ""}, {"B", "", "x"}, {"C", "", ""}, {"D", "4", ""}, {"E", "5", "6"}};
  for (u64 i = 0; i < 5; ++i) {
    EXPECT_EQ(lines[i].key, expected[i].key) << i;
    EXPECT_EQ(lines[i].value, expected[i].value) << i;
    EXPECT_EQ(lines[i].value2, expected[i].value2) << i;
  }
  EXPECT_EQ(pars.KeyCount(), 5u);
  // An offset past the end answers VO_ALL and leaves an empty key.
  EXPECT_EQ(pars.NextKey(pars.Length() + 5, key, value, value2), VO_ALL);
  EXPECT_STREQ(key, "");
}

TEST(AsciPars, OverlongKeysAndValuesAreCutByTheBufferReaders) {
  cVoAsciPars pars;
  const std::string longKey(1100, 'K'), longValue(5000, '1');
  pars.AppendKey(longKey.c_str(), "2", nullptr);
  pars.AppendKey("LONG", longValue.c_str(), "9");
  char key[1024], value[4096], value2[1024];
  u64 at = pars.NextKey(0, key, value, value2);
  // The key buffer holds 1023 characters plus the terminator, so an 1100-character key comes back
  // cut to 1023; the 4096-byte value buffer cuts at 4095 in the same way.
  EXPECT_EQ(std::string(key), longKey.substr(0, 1023));
  EXPECT_STREQ(value, "2");
  at = pars.NextKey(at, key, value, value2);
  EXPECT_STREQ(key, "LONG");
  EXPECT_EQ(std::string(value).size(), 4095u);
  EXPECT_STREQ(value2, "9");
  EXPECT_EQ(pars.NextKey(at, key, value, value2), VO_ALL);
  char found[1024];
  pars.FindKey("LONG", found, nullptr);
  // FindKey with a null value2 still fills value, cut at 1023 characters.
  EXPECT_EQ(std::string(found).size(), 1023u);
  EXPECT_EQ(pars.GetReal(longKey.c_str()), 2);  // the key itself is matched whole
}

// A number longer than the reader's buffer is read whole, not cut into another number.
TEST(AsciPars, GetRealReadsLongValuesWhole) {
  cVoAsciPars pars;
  // The digits come only after 1500 zeros, so a read cut to a 1024-byte buffer would see nothing
  // but zeros.
  pars.AppendKey("PADDED", (std::string(1500, '0') + "1.5").c_str(), nullptr);
  pars.AppendKey("HUGE", ("1" + std::string(1500, '0')).c_str(), nullptr);
  std::string sum = "(";
  for (int i = 0; i < 600; ++i) sum += "1+";
  pars.AppendKey("SUM", (sum + "1)").c_str(), nullptr);
  EXPECT_EQ(pars.GetReal("PADDED"), 1.5);
  // A 1 followed by 1500 zeros is too large for a double and reads as plus infinity, not as an
  // error.
  EXPECT_EQ(pars.GetReal("HUGE"), vo::kPlsInf);
  // 600 terms of "1+" and a final 1 add up to 601.
  EXPECT_EQ(pars.GetReal("SUM"), 601);
}

// Keys that each name the next one twice double the work with every link: ten links read
// 1023 expressions and give 1024; thirty links would read about 10^9 and are cut off with
// status 39 long before.
TEST(AsciPars, ExpressionsThatFanOutAreBounded) {
  cVoAsciPars pars;
  for (u32 i = 0; i < 30; ++i) {
    const std::string next = "F" + std::to_string(i + 1);
    pars.AppendKey(("F" + std::to_string(i)).c_str(), ("(" + next + "+" + next + ")").c_str(), nullptr);
  }
  pars.AppendKey("F30", "1", nullptr);
  // Each Fi is (Fi+1 + Fi+1) and F30 is 1, so F20 is 2^10 = 1024.
  EXPECT_EQ(pars.GetReal("F20"), 1024.0);
  // F0 would need 2^30 as its value and as many readings, so the reading is stopped and yields a
  // NaN with a status.
  const f64 x = pars.GetReal("F0");
  EXPECT_TRUE(rIsNAN(x));
  EXPECT_EQ(rGetERR(x), VO_ERR_TOO_MANY_ITERATIONS);
  EXPECT_EQ(pars.GetReal("F20"), 1024.0) << "every reading starts with a fresh budget";
}

// The parameter set behind the table of readings.
cVoAsciPars& Sample() {
  // The set is built on the first call and kept for good, so every table below reads the same set;
  // the tests only read it.
  static cVoAsciPars* pars = [] {
    auto* p = new cVoAsciPars;
    const char* lines[][3] = {
        {"BS", "4", nullptr},           {"SW", "5000", nullptr},         {"GRAD", "1.5", "0.3"},
        {"EMPTY", "", nullptr},         {"WORD", "abc", nullptr},        {"LEAD", "12abc", nullptr},
        {"SPACED", "  12.5 \t ", nullptr}, {"NEGONE", "-1", nullptr},    {"FRAC", "2.5", nullptr},
        {"BIG", "1e30", nullptr},       {"HALF", "(SW/2)", nullptr},     {"NEG1", "(-2*3)", nullptr},
        {"NEG2", "(2*-3)", nullptr},    {"SUB", "(SW-4000)", nullptr},   {"ADD", "(BS+0.5)", nullptr},
        {"MUL", "(BS*2.5)", nullptr},   {"DIV", "(SW/BS/BS)", nullptr},  {"UNARY", "(-(BS+1)*2)", nullptr},
        {"ALL", "((BS+1)*(SW-4990)/5-(-2))", nullptr},                   {"BLANKS", " ( BS * ( 1 + 1 ) ) ", nullptr},
        {"REF", "(HALF+BS)", nullptr},  {"REF2", "(REF*2)", nullptr},    {"TWOREF", "(GRAD*2)", nullptr},
        {"MISSREF", "(NOPE+1)", nullptr}, {"WORDREF", "(WORD)", nullptr}, {"ZERODIV", "(1/(BS-4))", nullptr},
        {"SELF", "(SELF)", nullptr},    {"SELF2", "(1+SELF*2)", nullptr}, {"PING", "(PONG)", nullptr},
        {"PONG", "(PING*2)", nullptr},  {"USESELF", "(SELF+1)", nullptr}, {"BAD", "(2+)", nullptr},
        {"OPEN", "(BS+1", nullptr},     {"TRAIL", "(2)x", nullptr},      {"FUNC", "(sqrt(4))", nullptr},
        {"UNDERSCORE", "(SW_h)", nullptr}, {"LETTERS", "(bs)", nullptr},
    };
    for (auto& line : lines) p->AppendKey(line[0], line[1], line[2]);
    // A chain C0 = (C1 + 1), ..., C31 = (C32 + 1), C32 = 0, and one link more in D0 .. D33.
    for (u32 i = 0; i < 32; ++i) {
      p->AppendKey(("C" + std::to_string(i)).c_str(), ("(C" + std::to_string(i + 1) + "+1)").c_str(), nullptr);
      p->AppendKey(("D" + std::to_string(i)).c_str(), ("(D" + std::to_string(i + 1) + "+1)").c_str(), nullptr);
    }
    p->AppendKey("C32", "0", nullptr);
    p->AppendKey("D32", "(D33+1)", nullptr);
    p->AppendKey("D33", "0", nullptr);
    return p;
  }();
  return *pars;
}

struct RealCase {
  const char* key;
  f64 value;   // when status is kNumber
  u32 status;  // kNumber, or the code the NaN carries
};

void ExpectReading(const RealCase& c) {
  // A NaN never compares equal, so failure cases are checked with rIsNAN and their status is read
  // with rGetERR.
  f64 x = Sample().GetReal(c.key);
  if (c.status == kNumber) {
    EXPECT_DOUBLE_EQ(x, c.value) << c.key;
  } else {
    EXPECT_TRUE(rIsNAN(x)) << c.key << " read " << x;
    EXPECT_EQ(rGetERR(x), c.status) << c.key;
  }
}

// DIV reads left to right, 5000/4/4 = 312.5; ALL is (4+1)*(5000-4990)/5-(-2) = 5*10/5+2 = 12. LEAD
// keeps its leading 12 and ignores the letters, while WORD and EMPTY give a plain NaN. ZERODIV
// divides by BS-4 = 0 and gives plus infinity. Lowercase bs is just an unknown key, but an
// underscore or a function call makes the expression malformed.
const RealCase kRealCases[] = {
    {"BS", 4, kNumber},          {"SW", 5000, kNumber},        {"GRAD", 1.5, kNumber},  // two values: the first
    {"NONE", 0, kPlainNaN},      {"bs", 0, kPlainNaN},         {"EMPTY", 0, kPlainNaN},
    {"WORD", 0, kPlainNaN},      {"LEAD", 12, kNumber},        {"SPACED", 12.5, kNumber},
    {"NEGONE", -1, kNumber},     {"HALF", 2500, kNumber},      {"NEG1", -6, kNumber},
    {"NEG2", -6, kNumber},       {"SUB", 1000, kNumber},       {"ADD", 4.5, kNumber},
    {"MUL", 10, kNumber},        {"DIV", 312.5, kNumber},      {"UNARY", -10, kNumber},
    {"ALL", 12, kNumber},        {"BLANKS", 8, kNumber},       {"REF", 2504, kNumber},
    {"REF2", 5008, kNumber},     {"TWOREF", 3, kNumber},       {"MISSREF", 0, kPlainNaN},
    {"WORDREF", 0, kPlainNaN},   {"ZERODIV", vo::kPlsInf, kNumber},
    {"SELF", 0, kTooDeep},       {"SELF2", 0, kTooDeep},       {"PING", 0, kTooDeep},
    {"PONG", 0, kTooDeep},       {"USESELF", 0, kTooDeep},     {"BAD", 0, kMalformed},
    {"OPEN", 0, kMalformed},     {"TRAIL", 0, kMalformed},     {"FUNC", 0, kMalformed},
    {"UNDERSCORE", 0, kMalformed}, {"LETTERS", 0, kPlainNaN},  {"C0", 32, kNumber},
    {"D0", 0, kTooDeep},
};

class RealTable : public testing::TestWithParam<RealCase> {};

TEST_P(RealTable, GetReal) { ExpectReading(GetParam()); }

INSTANTIATE_TEST_SUITE_P(AsciPars, RealTable, testing::ValuesIn(kRealCases),
                         [](const testing::TestParamInfo<RealCase>& info) { return std::string(info.param.key); });

// A decimal-comma locale changes none of the readings.
TEST(AsciPars, ReadingsDoNotFollowTheLocale) {
  const char* found = nullptr;
  for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE", "fr_FR.UTF-8", "fr_FR.utf8", "nl_NL.UTF-8"}) {
    // setlocale returns null for a locale that is not installed, so the loop takes the first
    // installed one whose decimal point is a comma.
    if (setlocale(LC_NUMERIC, name) && std::string(localeconv()->decimal_point) == ",") {
      found = name;
      break;
    }
  }
  if (!found) {
    setlocale(LC_NUMERIC, "C");
    GTEST_SKIP() << "no decimal-comma locale installed";
  }
  // strtod now reads a comma as the decimal point, so the table passing below shows the readings
  // do not depend on it.
  ASSERT_EQ(strtod("0,5", nullptr), 0.5);
  for (const RealCase& c : kRealCases) ExpectReading(c);
  f64 values[3];
  EXPECT_EQ(Sample().GetReals("GRAD", 1, values), 0u);
  EXPECT_EQ(values[0], 1.5);
  // Restoring "C" keeps the changed locale out of later tests.
  setlocale(LC_NUMERIC, "C");
}

struct QwordCase {
  const char* key;
  u64 value;
};

class QwordTable : public testing::TestWithParam<QwordCase> {};

// FRAC 2.5 gives 3 and GRAD 1.5 gives 2, so halves round up; negative, missing, non-numeric and
// self-referring values give VO_ALL, and 1e30 or infinity give 0xFFFFFFFFFFFFFFFE.
TEST_P(QwordTable, GetQword) { EXPECT_EQ(Sample().GetQword(GetParam().key), GetParam().value) << GetParam().key; }

INSTANTIATE_TEST_SUITE_P(AsciPars, QwordTable,
                         testing::Values(QwordCase{"BS", 4}, QwordCase{"FRAC", 3}, QwordCase{"GRAD", 2},
                                         QwordCase{"HALF", 2500}, QwordCase{"NEGONE", VO_ALL},
                                         QwordCase{"NONE", VO_ALL}, QwordCase{"WORD", VO_ALL},
                                         QwordCase{"SELF", VO_ALL}, QwordCase{"BIG", 0xFFFFFFFFFFFFFFFEull},
                                         QwordCase{"ZERODIV", 0xFFFFFFFFFFFFFFFEull}));

struct RealsCase {
  const char* value;  // the key's value (null: the key is absent)
  u64 n;
  ErrorCode status;
  std::vector<f64> read;  // the values expected in the output, in order
};

class RealsTable : public testing::TestWithParam<RealsCase> {};

TEST_P(RealsTable, GetReals) {
  const RealsCase& c = GetParam();
  cVoAsciPars pars;
  // The keys on either side carry numbers of their own, so reading past NOIS's value would show up
  // in the output.
  pars.AppendKey("OTHER", "7 8 9", nullptr);
  if (c.value) pars.AppendKey("NOIS", c.value, nullptr);
  pars.AppendKey("AFTER", "4 5 6", nullptr);
  std::vector<f64> out(c.n + 1, -99.0);
  EXPECT_EQ(pars.GetReals("NOIS", c.n, out.data()), c.status);
  for (u64 i = 0; i < c.read.size(); ++i) EXPECT_EQ(out[i], c.read[i]) << i;
  EXPECT_EQ(out[c.n], -99.0);  // nothing written past n
}

// Only digits, a point after digits and an exponent make up a number, and every other character
// separates numbers. So "2,3" gives 2 and 3, "-1" gives 1, and ".5" gives 5. Too few numbers give
// VO_ERR_WRONG_INPUT_FORMAT after writing the ones found, an absent key gives
// VO_ERR_NOT_THIS_ITEM, and n = 0 succeeds without reading.
INSTANTIATE_TEST_SUITE_P(
    AsciPars, RealsTable,
    testing::Values(RealsCase{"1.0 2,3", 3, 0, {1, 2, 3}}, RealsCase{"-1 2 3", 3, 0, {1, 2, 3}},  // signs skipped
                    RealsCase{"1e-3;.5", 2, 0, {1e-3, 5}}, RealsCase{"1.0 2,3", 2, 0, {1, 2}},
                    RealsCase{"1 2", 3, VO_ERR_WRONG_INPUT_FORMAT, {1, 2}},  // stops at the end of its own value
                    RealsCase{"", 1, VO_ERR_WRONG_INPUT_FORMAT, {}}, RealsCase{"abc", 1, VO_ERR_WRONG_INPUT_FORMAT, {}}, RealsCase{nullptr, 1, VO_ERR_NOT_THIS_ITEM, {}},
                    RealsCase{"5", 0, 0, {}}));

TEST(AsciPars, GetRealsWithoutAnOutputArray) {
  cVoAsciPars pars;
  pars.AppendKey("NOIS", "1 2", nullptr);
  // A null output array is refused only when values are requested; with n = 0 nothing is written
  // and the call succeeds.
  EXPECT_EQ(pars.GetReals("NOIS", 2, nullptr), VO_ERR_MISSING_OUTPUT);
  EXPECT_EQ(pars.GetReals("NOIS", 0, nullptr), 0u);
}

}  // namespace
