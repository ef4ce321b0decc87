/*
 * Exercises LibCommand's data commands: LC_LOAD reading text relax curves and FFC profiles into
 * the context's dataRoot tree, LC_EXPORT writing CSV tables from a set's blocks, and
 * LC_WRITE_TEXT_FILE. DataIoTest gives each test its own temporary folder and a fresh context. The
 * context's callback records each event into the fixture's events vector through gEvents, and it
 * answers import and export events with gAnswer. Run clears that record, passes the argument
 * through context->argument and returns context->status. ExportTest builds trees in memory with
 * MakeTree, and ParseCsv and Number read the written tables back for checking.
 */
#include "framework/io/data_io.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <charconv>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "framework/commands/lib_command.h"
#include "runtime/os/scripted_ui.h"
#include "runtime/special_reals.h"
#include "tests/runtime/file_fixture.h"

namespace {

namespace fs = std::filesystem;

// Each byte becomes one char16_t, so the result matches the path only while the path is ASCII.
std::u16string Wide(const std::string& text) { return std::u16string(text.begin(), text.end()); }

// The file is read in binary mode so that CR LF pairs, NUL and Ctrl-Z bytes reach the caller
// unchanged.
std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The table split at CR LF and ",".
using Table = std::vector<std::vector<std::string>>;
// Every comma starts a new field, and empty fields are kept. For example, "a,,b" gives "a", "",
// "b", and an empty line gives one empty field. A tail without CR LF records a failure and ends
// the parse.
Table ParseCsv(const std::string& text) {
  Table table;
  u64 start = 0;
  while (start < text.size()) {
    u64 end = text.find("\r\n", start);
    EXPECT_NE(end, std::string::npos) << "every line ends with CR LF";
    if (end == std::string::npos) break;
    std::vector<std::string> fields;
    std::string line = text.substr(start, end - start);
    u64 from = 0;
    for (u64 comma = line.find(','); comma != std::string::npos; comma = line.find(',', from)) {
      fields.push_back(line.substr(from, comma - from));
      from = comma + 1;
    }
    fields.push_back(line.substr(from));
    table.push_back(fields);
    start = end + 2;
  }
  return table;
}

// The value starts as NaN, so a failed parse leaves NaN and any following EXPECT_DOUBLE_EQ fails.
// The check that ptr reaches the end rejects fields with trailing text, such as "1.5x".
f64 Number(const std::string& field) {
  f64 value = ___NAN;
  auto result = std::from_chars(field.data(), field.data() + field.size(), value);
  EXPECT_EQ(result.ptr, field.data() + field.size()) << "'" << field << "'";
  return value;
}

// Each Event holds an event code together with context->argument as it stood when the event was
// raised.
struct Event {
  u32 code;
  u64 argument;
};
// The callback is a plain function with no user data, so its targets live in globals. SetUp points
// gEvents at the fixture's vector and resets the others.
std::vector<Event>* gEvents = nullptr;
ImportRequest gImport{};
cVoData* gExportNode = nullptr;
u64 gAnswer = 0;

// The import request is copied whole and only the node is kept from an export request, so the test
// reads them after the command is done. Only EV_IMPORT and EV_EXPORT get gAnswer; every other
// event gets 0.
u64 RecordingCallback(u32 event, AppContext* context) {
  gEvents->push_back({event, context->argument});
  if (event == EV_IMPORT) gImport = *reinterpret_cast<const ImportRequest*>(context->argument);
  if (event == EV_EXPORT) gExportNode = reinterpret_cast<const ExportRequest*>(context->argument)->node;
  return (event == EV_IMPORT || event == EV_EXPORT) ? gAnswer : 0;
}

class DataIoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The test name and process id keep concurrent runs and different tests out of each other's
    // folders. remove_all first clears anything left by an earlier run with the same name.
    folder = fs::temp_directory_path() / ("dataio_" + std::string(info->name()) + "_" + std::to_string(getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    gEvents = &events;
    gAnswer = 0;
    gImport = {};
    gExportNode = nullptr;
    context = LibCommand(LC_CREATE, nullptr);
    ASSERT_NE(context, nullptr);
    // From here on, every event the commands raise passes through RecordingCallback into events.
    context->callback = RecordingCallback;
  }
  void TearDown() override {
    LibCommand(LC_FREE, context);
    gEvents = nullptr;
    // The error_code overload keeps a failed cleanup from throwing inside TearDown.
    std::error_code ignored;
    fs::remove_all(folder, ignored);
  }
  // The temporary ofstream is flushed and closed at the end of its statement, before the path is
  // returned, and binary mode keeps the exact bytes of text.
  std::u16string WriteFile(const std::string& name, const std::string& text) {
    std::ofstream(folder / name, std::ios::binary) << text;
    return Wide((folder / name).string());
  }
  // Clearing events first means Sent sees only what this one command raised. The check afterwards
  // requires the command to leave context->argument as the caller set it.
  ErrorCode Run(u32 code, void* argument) {
    events.clear();
    context->argument = reinterpret_cast<u64>(argument);
    LibCommand(code, context);
    EXPECT_EQ(context->argument, reinterpret_cast<u64>(argument)) << "the caller's argument is back";
    return context->status;
  }
  bool Sent(u32 code) const {
    for (const auto& e : events)
      if (e.code == code) return true;
    return false;
  }

  fs::path folder;
  std::vector<Event> events;
  AppContext* context = nullptr;
};

// ---- Loading ------------------------------------------------------------------------------------

TEST_F(DataIoTest, RelaxCurveEndsAtTheFirstEmptyLine) {
  // A comment line and an empty line before the data are skipped. Commas and blanks both separate
  // the two numbers, and the data end at the first empty line after them, so "9 9" is never read.
  std::u16string name = WriteFile("curve.txt", "// decay\r\n\r\n1.0, 2.0\r\n2.0 3.0\r\n\r\n9 9\r\n");
  LoadRequest request{DATA_TYPE_RELAXCURVE, name.c_str(), LOAD_NAME_GIVEN, nullptr};
  ASSERT_EQ(Run(LC_LOAD, &request), 0u);
  cVoData* root = context->dataRoot;
  ASSERT_NE(root, nullptr);
  ASSERT_EQ(root->ChildCount(), 1u);
  cVoData* set = root->FirstChild();
  EXPECT_EQ(set->type, DATA_TYPE_RELAXCURVE);
  EXPECT_STREQ(set->typeName, "RELAXCURVE");
  EXPECT_STREQ(set->experiment, "Relax Curve");
  // The set is two rows of two points: row 0 holds the x values 1 and 2, row 1 the y values 2 and
  // 3. BINI and BEND are the first and last x, and NBLK is the point count 2.
  ASSERT_EQ(set->points, 2u);
  ASSERT_EQ(set->rows, 2u);
  EXPECT_EQ(set->RowPointer(0)[0], 1.0);
  EXPECT_EQ(set->RowPointer(0)[1], 2.0);
  EXPECT_EQ(set->RowPointer(1)[0], 2.0);
  EXPECT_EQ(set->RowPointer(1)[1], 3.0);
  EXPECT_EQ(set->parameters.GetReal("BINI"), 1.0);
  EXPECT_EQ(set->parameters.GetReal("BEND"), 2.0);
  EXPECT_EQ(set->parameters.GetQword("NBLK"), 2u);
  // Only the name is kept, without the folder.
  EXPECT_EQ(std::u16string(set->fileName), u"curve.txt");
  EXPECT_EQ(root->Height(), 1u);
}

TEST_F(DataIoTest, FfcProfileIsTheRootItself) {
  // LF-only line ends, a comment line with leading blanks and a last line without a line end are
  // all accepted here.
  std::u16string name = WriteFile("profile.txt", "  // comment\n10 0.5\n1 0.25\n100 1.5");
  LoadRequest request{DATA_TYPE_FFCPROFILE, name.c_str(), LOAD_NAME_GIVEN, nullptr};
  ASSERT_EQ(Run(LC_LOAD, &request), 0u);
  cVoData* root = context->dataRoot;
  // Height 0 means the profile is the root node itself, not a child added under it.
  EXPECT_EQ(root->Height(), 0u);
  EXPECT_EQ(root->type, DATA_TYPE_FFCPROFILE);
  ASSERT_EQ(root->points, 3u);
  // The file begins with x = 10, yet xStart and xEnd are 1 and 100, the least and greatest x.
  EXPECT_EQ(root->xStart, 1.0);
  EXPECT_EQ(root->xEnd, 100.0);
  EXPECT_EQ(root->RowPointer(1)[2], 1.5);
  EXPECT_STREQ(root->experiment, "FFC Profile");
}

TEST_F(DataIoTest, BadTextFilesAndTheStatusTheyGive) {
  const struct {
    std::string text;
    ErrorCode status;
  } cases[] = {
      {"abc\r\n", VO_ERR_WRONG_INPUT_FORMAT},               // a data line that is not two numbers
      {"1.0\r\n", VO_ERR_WRONG_INPUT_FORMAT},               // one number only
      {"1 2\r\n3 x\r\n", VO_ERR_WRONG_INPUT_FORMAT},
      {"", VO_ERR_ILLEGAL_FORMAT},                      // no data line at all
      {"// only\r\n\r\n  \r\n", VO_ERR_ILLEGAL_FORMAT},
      // Text after the two numbers would be dropped unseen.
      {"1 2\r\n3 4 5\r\n", VO_ERR_WRONG_INPUT_FORMAT},
      {"1 2 // first\r\n", VO_ERR_WRONG_INPUT_FORMAT},
      {"1, 2,\r\n", VO_ERR_WRONG_INPUT_FORMAT},
      // A Ctrl-Z or a NUL inside the data would end it early.
      {"1 2\r\n3 4\x1A\r\n5 6\r\n7 8\r\n", VO_ERR_WRONG_INPUT_FORMAT},
      {"1 2\r\n3 4\x1A" "5 6\r\n", VO_ERR_WRONG_INPUT_FORMAT},
      {std::string("1 2\r\n3 4") + '\0' + "\r\n5 6\r\n", VO_ERR_WRONG_INPUT_FORMAT},
      // No NaN and no infinity, written or reached by a number beyond the range of a double.
      {"1 2\r\nnan 1\r\n", VO_ERR_WRONG_INPUT_FORMAT},
      {"1, inf\r\n", VO_ERR_WRONG_INPUT_FORMAT},
      {"-inf, 2\r\n", VO_ERR_WRONG_INPUT_FORMAT},
      {"1 2\r\n4e400 1\r\n", VO_ERR_WRONG_INPUT_FORMAT},
      {"1 -1" + std::string(400, '0') + "\r\n", VO_ERR_WRONG_INPUT_FORMAT},
  };
  // Each case overwrites the same file. The fresh context had no tree before the load, so a null
  // dataRoot afterwards shows the failed load removed the root it made.
  for (const auto& c : cases) {
    std::u16string name = WriteFile("bad.txt", c.text);
    LoadRequest request{DATA_TYPE_RELAXCURVE, name.c_str(), LOAD_NAME_GIVEN, nullptr};
    EXPECT_EQ(Run(LC_LOAD, &request), c.status) << c.text;
    EXPECT_EQ(context->dataRoot, nullptr) << "the root made for the failed load is gone";
  }
  // A missing file gives the same status as an empty one, VO_ERR_ILLEGAL_FORMAT.
  std::u16string missing = Wide((folder / "missing.txt").string());
  LoadRequest request{DATA_TYPE_RELAXCURVE, missing.c_str(), LOAD_NAME_GIVEN, nullptr};
  EXPECT_EQ(Run(LC_LOAD, &request), VO_ERR_ILLEGAL_FORMAT);
}

// Blanks after the numbers and a Ctrl-Z as the file's very last byte (the old end-of-file mark)
// change nothing.
TEST_F(DataIoTest, TrailingBlanksAndAnEndOfFileMarkAreRead) {
  // The three texts cover blanks and a tab after the numbers, a Ctrl-Z after the last CR LF, and a
  // Ctrl-Z directly after the last number.
  for (const char* text : {"1 2 \t\r\n3, 4  \r\n", "1 2\r\n3 4\r\n\x1A", "1 2\r\n3 4\x1A"}) {
    std::u16string name = WriteFile("good.txt", text);
    LoadRequest request{DATA_TYPE_RELAXCURVE, name.c_str(), LOAD_NAME_GIVEN, nullptr};
    ASSERT_EQ(Run(LC_LOAD, &request), 0u) << text;
    const cVoData* set = context->dataRoot->FirstChild();
    ASSERT_EQ(set->points, 2u) << text;
    EXPECT_EQ(set->RowPointer(1)[1], 4.0) << text;
  }
}

// A number of 400 digits whose value a double holds is read as that value: the digits are
// not what makes a number unreadable, its range is.
TEST_F(DataIoTest, LongNumbersWithinRangeAreRead) {
  // The 300 nines make 10^300 − 1, whose nearest double is that of 1e300, so a correctly rounded
  // read gives exactly 1e300.
  const std::string tiny = "0." + std::string(399, '0') + "1";  // 1e-400: 0 as a double
  const std::string one = "1." + std::string(400, '0');
  std::u16string name = WriteFile("long.txt", tiny + " " + one + "\r\n2 " + std::string(300, '9') + "\r\n");
  LoadRequest request{DATA_TYPE_RELAXCURVE, name.c_str(), LOAD_NAME_GIVEN, nullptr};
  ASSERT_EQ(Run(LC_LOAD, &request), 0u);
  const cVoData* set = context->dataRoot->FirstChild();
  ASSERT_EQ(set->points, 2u);
  EXPECT_EQ(set->RowPointer(0)[0], 0.0);
  EXPECT_EQ(set->RowPointer(1)[0], 1.0);
  EXPECT_EQ(set->RowPointer(1)[1], 1e300);
}

// A file larger than 16 MiB is refused before a byte of it is read, with a message that names
// it; one of 16 MiB is read. (The files are sparse: their data end at the empty second line.)
TEST_F(DataIoTest, DataFilesBeyond16MiBAreRefused) {
  // The limit is 16 × 2^20 = 16,777,216 bytes. The first pass uses one byte more and must be
  // refused; the second uses exactly the limit and must load.
  constexpr u64 kLimit = u64{16} << 20;
  for (u64 size : {kLimit + 1, kLimit}) {
    // resize_file fills the rest with zero bytes, which lie after the empty line that ends the
    // data.
    std::u16string name = WriteFile("large.txt", "1 2\n\n");
    fs::resize_file(folder / "large.txt", size);
    // A new responder for each size means its message list holds only that size's two loads.
    vo::os::ScriptedUiResponder ui;
    for (u64 type : {DATA_TYPE_RELAXCURVE, DATA_TYPE_FFCPROFILE}) {
      LoadRequest request{type, name.c_str(), LOAD_NAME_GIVEN, nullptr};
      const ErrorCode status = Run(LC_LOAD, &request);
      if (size == kLimit) {
        EXPECT_EQ(status, 0u);
        continue;
      }
      EXPECT_EQ(status, VO_ERR_ILLEGAL_FILE);
      EXPECT_EQ(context->dataRoot, nullptr);
    }
    const auto messages = ui.Of(vo::os::UiRequest::kMessageBox);
    if (size == kLimit) {
      EXPECT_TRUE(messages.empty());
      continue;
    }
    // There is one message box per refused type, so two for the oversized pass.
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_NE(messages[0].text.find((folder / "large.txt").string()), std::string::npos) << messages[0].text;
    EXPECT_NE(messages[0].text.find("larger than 16 MiB"), std::string::npos) << messages[0].text;
  }
}

// The bytes this process has read so far, as the system counts them over every read call.
u64 BytesReadSoFar() {
  // /proc/self/io is read as key and value pairs until rchar:, the count of bytes passed to every
  // read call of this process.
  std::ifstream io("/proc/self/io");
  std::string key;
  u64 count = 0;
  while (io >> key >> count)
    if (key == "rchar:") return count;
  ADD_FAILURE() << "/proc/self/io holds no read count";
  return 0;
}

// The size at open says nothing of what a file holds by the time it is read: one that grows
// while it is read is read only up to the limit and then refused like a file too large from
// the start. /dev/zero is such a file at its utmost: its size at open is 0 and it never ends,
// so only a read that stops somewhere comes back at all; the system's count of the bytes read
// shows that it stops at the limit and the one byte that shows the limit passed, not later.
TEST_F(DataIoTest, AFileThatGrowsWhileItIsReadIsRefusedAtTheLimit) {
  constexpr u64 kLimit = u64{16} << 20;
  // This margin covers the bytes that reading /proc/self/io itself adds to the count.
  constexpr u64 kOtherReads = 4096;  // the count's own reads of a few hundred bytes
  ASSERT_TRUE(fs::exists("/dev/zero"));
  const std::u16string name = u"/dev/zero";
  vo::os::ScriptedUiResponder ui;
  for (u64 type : {DATA_TYPE_RELAXCURVE, DATA_TYPE_FFCPROFILE}) {
    LoadRequest request{type, name.c_str(), LOAD_NAME_GIVEN, nullptr};
    const u64 before = BytesReadSoFar();
    EXPECT_EQ(Run(LC_LOAD, &request), VO_ERR_ILLEGAL_FILE) << type;
    const u64 read = BytesReadSoFar() - before;
    // At least limit + 1 bytes must be read, because only the byte past the limit shows the limit
    // was passed.
    EXPECT_GE(read, kLimit + 1) << type;
    EXPECT_LE(read, kLimit + 1 + kOtherReads) << type;
    EXPECT_EQ(context->dataRoot, nullptr);
  }
  const auto messages = ui.Of(vo::os::UiRequest::kMessageBox);
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_NE(messages[0].text.find("/dev/zero"), std::string::npos) << messages[0].text;
  EXPECT_NE(messages[0].text.find("larger than 16 MiB"), std::string::npos) << messages[0].text;
}

TEST_F(DataIoTest, FailedLoadLeavesThePreviousTree) {
  std::u16string good = WriteFile("good.txt", "1 2\n");
  LoadRequest request{DATA_TYPE_RELAXCURVE, good.c_str(), LOAD_NAME_GIVEN, nullptr};
  ASSERT_EQ(Run(LC_LOAD, &request), 0u);
  cVoData* root = context->dataRoot;
  std::u16string bad = WriteFile("bad.txt", "1 2\nx\n");
  request.fileName = bad.c_str();
  EXPECT_EQ(Run(LC_LOAD, &request), VO_ERR_WRONG_INPUT_FORMAT);
  // The failed load hands back neither a new root nor a changed one: the first load's single set
  // with one point is still there.
  EXPECT_EQ(context->dataRoot, root);
  ASSERT_EQ(root->ChildCount(), 1u);
  EXPECT_EQ(root->FirstChild()->points, 1u);
}

// A simulation without its block size fails: the set made for it must not stay.
TEST_F(DataIoTest, FailedSimulationLeavesNoSet) {
  std::u16string good = WriteFile("good.txt", "1 2\n");
  LoadRequest load{DATA_TYPE_RELAXCURVE, good.c_str(), LOAD_NAME_GIVEN, nullptr};
  ASSERT_EQ(Run(LC_LOAD, &load), 0u);
  // No file name is given, only the text argument, which names no block size.
  LoadRequest simulation{DATA_TYPE_SIMULATION, nullptr, 0, "EXP=S1P="};
  EXPECT_EQ(Run(LC_LOAD, &simulation), VO_ERR_MISSING_PARAMETERS);
  EXPECT_EQ(context->dataRoot->ChildCount(), 1u);
  // No EV_IMPORT means the simulation fails inside the library before anything is handed to the
  // application.
  EXPECT_FALSE(Sent(EV_IMPORT));
}

TEST_F(DataIoTest, UnreadTypeIsHandedToTheApplication) {
  // DATA_TYPE_BRUKER is not read by the library. It goes to the callback as EV_IMPORT with a root
  // already made, no file name and a zero field.
  LoadRequest request{DATA_TYPE_BRUKER, nullptr, 0, nullptr};
  gAnswer = 0;
  ASSERT_EQ(Run(LC_LOAD, &request), 0u);
  ASSERT_TRUE(Sent(EV_IMPORT));
  EXPECT_EQ(gImport.type, DATA_TYPE_BRUKER);
  EXPECT_EQ(gImport.root, context->dataRoot);
  EXPECT_NE(gImport.root, nullptr);
  EXPECT_EQ(gImport.fileName, nullptr);
  EXPECT_EQ(gImport.zero, 0u);
}

TEST_F(DataIoTest, ImportStatusIsTheCallbacksAnswer) {
  LoadRequest request{DATA_TYPE_BRUKER, nullptr, 0, nullptr};
  // With the answer 65, the load fails with VO_ERR_UNKNOWN_DATA_SOURCE, EV_COMMAND_FAILED is
  // raised and the root made for the import is removed.
  gAnswer = 65;
  EXPECT_EQ(Run(LC_LOAD, &request), VO_ERR_UNKNOWN_DATA_SOURCE);
  EXPECT_TRUE(Sent(EV_COMMAND_FAILED));
  EXPECT_EQ(context->dataRoot, nullptr);
}

TEST_F(DataIoTest, WithoutCallbackOrWhenQuietTheTypeIsUnknown) {
  LoadRequest request{DATA_TYPE_BRUKER, nullptr, 0, nullptr};
  // CTX_QUIET stops every event, not only the import, so the record stays empty.
  context->flags |= CTX_QUIET;
  EXPECT_EQ(Run(LC_LOAD, &request), VO_ERR_UNKNOWN_DATA_SOURCE);
  EXPECT_TRUE(events.empty());
  // The flags are cleared first so that the second call tests the null callback on its own.
  context->flags = 0;
  context->callback = nullptr;
  EXPECT_EQ(Run(LC_LOAD, &request), VO_ERR_UNKNOWN_DATA_SOURCE);
  EXPECT_EQ(context->dataRoot, nullptr);
}

TEST_F(DataIoTest, LoadRequestChecks) {
  // A null argument does nothing and still reports status 0.
  EXPECT_EQ(Run(LC_LOAD, nullptr), 0u);
  // LOAD_NAME_GIVEN with a null name fails at once with VO_ERR_MISSING_FILE instead of opening a
  // file dialog.
  LoadRequest named{DATA_TYPE_RELAXCURVE, nullptr, LOAD_NAME_GIVEN, nullptr};
  EXPECT_EQ(Run(LC_LOAD, &named), VO_ERR_MISSING_FILE);
  LoadRequest text{DATA_TYPE_TEXT, nullptr, 0, nullptr};
  EXPECT_EQ(Run(LC_LOAD, &text), VO_ERR_NOT_IMPLEMENTED);
  EXPECT_FALSE(Sent(EV_IMPORT));
}

TEST_F(DataIoTest, CancelledFileDialogGives63) {
  // Without LOAD_NAME_GIVEN the load asks for a file. The responder answers that dialog with a
  // cancel, which becomes VO_ERR_UNDEFINED_FILE.
  vo::os::ScriptedUiResponder ui;
  ui.PlanFileCancel();
  LoadRequest request{DATA_TYPE_RELAXCURVE, nullptr, 0, nullptr};
  EXPECT_EQ(Run(LC_LOAD, &request), VO_ERR_UNDEFINED_FILE);
  auto asked = ui.Of(vo::os::UiRequest::kFileDialog);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].file.title, "Select an existing text data file");
}

// ---- Export ------------------------------------------------------------------------------------

// A root with one set of `blocks` blocks of `rows` rows; block b, row r, point p holds
// 100 b + 10 r + p (row 0: p / 10).
cVoData* MakeTree(u64 blocks, u64 rows, u64 points) {
  // For example, block 2, row 1, point 3 holds 213, and row 0 point 3 holds 0.3. Row 0 thus
  // carries the x values and later rows the y values.
  auto* root = new cVoData(0);
  auto* set = new cVoData(0);
  root->AddChild(set);
  for (u64 b = 0; b < blocks; ++b) {
    auto* block = new cVoData(0);
    set->AddChild(block);
    EXPECT_EQ(block->Allocate(points, rows, 0, 0.0, 1.0), 0u);
    for (u64 r = 0; r < rows; ++r)
      for (u64 p = 0; p < points; ++p)
        block->RowPointer(r)[p] = r == 0 ? static_cast<f64>(p) / 10 : static_cast<f64>(100 * b + 10 * r + p);
  }
  return root;
}

class ExportTest : public DataIoTest {
 protected:
  void Load(u64 blocks, u64 rows, u64 points) { context->dataRoot = MakeTree(blocks, rows, points); }
  std::u16string Path(const std::string& name) { return Wide((folder / name).string()); }
  // The request is kept in a member so a test can read request.node after the call. set and child
  // index the tree, and the type defaults to DATA_TYPE_EXCEL.
  ErrorCode Export(const std::u16string& path, u64 set, u64 child, u32 options, u32 type = DATA_TYPE_EXCEL) {
    request = ExportRequest{type, path.c_str(), nullptr, set, child, options};
    return Run(LC_EXPORT, &request);
  }
  ExportRequest request{};
};

TEST_F(ExportTest, OneBlockWithTwoRowsOption) {
  Load(1, 3, 4);
  std::u16string path = Path("one.csv");
  // CSV_TWO_ROWS writes only row 0 as x and row 1 as the value: four lines, one per point, each
  // led by an empty label field. Point 2, for example, gives 0.2 and 12.
  ASSERT_EQ(Export(path, 0, 0, CSV_TWO_ROWS), 0u);
  EXPECT_EQ(request.node, context->dataRoot->FirstChild()->FirstChild());
  Table table = ParseCsv(ReadText(folder / "one.csv"));
  ASSERT_EQ(table.size(), 4u);
  for (u64 p = 0; p < 4; ++p) {
    ASSERT_EQ(table[p].size(), 3u) << "the x column and one value column";
    EXPECT_EQ(table[p][0], "");
    EXPECT_DOUBLE_EQ(Number(table[p][1]), p / 10.0);
    EXPECT_DOUBLE_EQ(Number(table[p][2]), 10.0 + p);
  }
  // The node remembers only the file name it was exported to.
  EXPECT_EQ(std::u16string(request.node->exportName), u"one.csv");
}

TEST_F(ExportTest, SecondExportToTheSamePathFails) {
  Load(1, 3, 4);
  std::u16string path = Path("twice.csv");
  ASSERT_EQ(Export(path, 0, 0, 0), 0u);
  const std::string first = ReadText(folder / "twice.csv");
  // The second export must fail and must leave the first file's bytes as they were.
  EXPECT_EQ(Export(path, 0, 0, 0), VO_ERR_ILLEGAL_FILE_NAME);
  EXPECT_EQ(ReadText(folder / "twice.csv"), first);
}

// A disk that fills up under a table or a text file is reported as such ("Disk is full"),
// and the table's part is not left behind.
TEST_F(ExportTest, AFullDiskIsReportedAsSuch) {
  using vo_test::AtSizeLimit;
  // Three rows of 2000 points need far more than the 4096-byte file limit, so a write fails
  // partway. The expectations require VO_ERR_DISK_FULL and no partial full.csv left behind.
  Load(1, 3, 2000);
  const int exported = vo_test::RunWithFileSizeLimit(4096, AtSizeLimit::kWriteFails,
                                                     [&] { return static_cast<int>(Export(Path("full.csv"), 0, 0, 0)); });
  EXPECT_EQ(exported, static_cast<int>(VO_ERR_DISK_FULL));
  EXPECT_FALSE(fs::exists(folder / "full.csv"));
  const std::u16string name = Path("full.txt");
  const std::string text(10000, 't');
  // The 10,000-byte text likewise passes the 4096-byte limit.
  TextFileRequest note{TEXT_FILE_PLAIN, 0, name.c_str(), text.c_str()};
  const int written = vo_test::RunWithFileSizeLimit(4096, AtSizeLimit::kWriteFails,
                                                    [&] { return static_cast<int>(Run(LC_WRITE_TEXT_FILE, &note)); });
  EXPECT_EQ(written, static_cast<int>(VO_ERR_DISK_FULL));
}

TEST_F(ExportTest, BlocksSideBySideWithHeaderLines) {
  Load(3, 3, 5);
  std::u16string path = Path("map.csv");
  const u32 options = CSV_EACH_CHILD | CSV_CHANNEL_LINE | CSV_FLAGS_LINE | CSV_QVAL_LINES | CSV_RESULTS_LINES;
  cVoData* set = context->dataRoot->FirstChild();
  // These 20 step parameters become the Results lines: line k holds k + 0.5, giving 0.5 first and
  // 19.5 last.
  for (u32 k = 0; k < cVoData::kStepParameters; ++k) set->stepParameters[k] = k + 0.5;
  // Flag 0xAB is set on row 2 of the first block; the Flags line shows it in hex in column 3,
  // under channel 2.
  set->FirstChild()->rowFlags[2] = 0xAB;
  ASSERT_EQ(Export(path, 0, VO_ALL, options), 0u);
  Table table = ParseCsv(ReadText(folder / "map.csv"));
  // Block, 20 Results lines and an empty one, Chn, Flags, 10 Qval, 5 data lines.
  ASSERT_EQ(table.size(), 1u + 21u + 1u + 1u + 10u + 5u);
  // Each block takes three columns (x, row 1, row 2), with its 1-based number in the first of
  // them.
  EXPECT_EQ(table[0], (std::vector<std::string>{"Block", "1", "", "", "2", "", "", "3"}));
  EXPECT_EQ(table[1][0], "Results");
  EXPECT_DOUBLE_EQ(Number(table[1][1]), 0.5);
  EXPECT_EQ(table[20][0], "");
  EXPECT_DOUBLE_EQ(Number(table[20][1]), 19.5);
  EXPECT_EQ(table[21], std::vector<std::string>{""});
  EXPECT_EQ(table[22], (std::vector<std::string>{"Chn", "0", "1", "2"}));
  ASSERT_EQ(table[23].size(), 4u);
  EXPECT_EQ(table[23][0], "Flags");
  EXPECT_EQ(std::stoul(table[23][3], nullptr, 16), 0xABu);
  EXPECT_EQ(table[24][0], "Qval0");
  EXPECT_EQ(table[33][0], "Qval9");
  for (u64 p = 0; p < 5; ++p) {
    const auto& line = table[34 + p];
    // A line has one label field plus three per block: 1 + 3 × 3 = 10. Block b's x is at column 1
    // + 3b.
    ASSERT_EQ(line.size(), 10u);
    for (u64 b = 0; b < 3; ++b) {
      EXPECT_DOUBLE_EQ(Number(line[1 + 3 * b]), p / 10.0);
      EXPECT_DOUBLE_EQ(Number(line[2 + 3 * b]), 100.0 * b + 10 + p);
      EXPECT_DOUBLE_EQ(Number(line[3 + 3 * b]), 100.0 * b + 20 + p);
    }
  }
}

TEST_F(ExportTest, MapOptionsWriteXOnceAndHeaderAboveEachBlock) {
  Load(3, 3, 2);
  std::u16string path = Path("map2.csv");
  // CSV_FIRST_X_ONLY writes the x column once, and CSV_TWO_ROWS keeps only row 1 of each block.
  // The result is one header line and one line per point, with five fields.
  ASSERT_EQ(Export(path, 0, VO_ALL, CSV_EACH_CHILD | CSV_FIRST_X_ONLY | CSV_TWO_ROWS), 0u);
  Table table = ParseCsv(ReadText(folder / "map2.csv"));
  ASSERT_EQ(table.size(), 3u);
  EXPECT_EQ(table[0], (std::vector<std::string>{"Block", "", "1", "2", "3"}));
  ASSERT_EQ(table[2].size(), 5u);
  EXPECT_DOUBLE_EQ(Number(table[2][1]), 0.1);
  EXPECT_DOUBLE_EQ(Number(table[2][2]), 11.0);
  EXPECT_DOUBLE_EQ(Number(table[2][3]), 111.0);
  EXPECT_DOUBLE_EQ(Number(table[2][4]), 211.0);
}

TEST_F(ExportTest, ManyBlocksAndPointsAndAShortBlock) {
  const u64 blocks = 40, points = 3000;
  Load(blocks, 3, points);
  cVoData* set = context->dataRoot->FirstChild();
  cVoData* last = set->LastChild();
  // The last block shrinks to 10 points while the others keep 3000.
  ASSERT_EQ(last->Allocate(10, 3, 0, 0.0, 1.0), 0u);  // a block shorter than the first
  std::u16string path = Path("big.csv");
  // CSV_NO_X drops the x column and CSV_POINT_FLAGS adds one flag column in front. Each of the 40
  // blocks then takes two columns, for rows 1 and 2, giving 81 fields per line.
  ASSERT_EQ(Export(path, 0, VO_ALL, CSV_EACH_CHILD | CSV_NO_X | CSV_POINT_FLAGS), 0u);
  Table table = ParseCsv(ReadText(folder / "big.csv"));
  ASSERT_EQ(table.size(), 1 + points);
  // The points checked are 0, 997, 1994 and 2991. Only the last three lie past the short block's
  // 10 points.
  for (u64 p = 0; p < points; p += 997) {
    const auto& line = table[1 + p];
    ASSERT_EQ(line.size(), 1 + 2 * blocks);
    EXPECT_EQ(line[0], "0");  // the point's flag word
    EXPECT_DOUBLE_EQ(Number(line[1 + 2 * 38]), 3800.0 + 10 + p);
    if (p >= 10) {
      EXPECT_EQ(line[1 + 2 * 39], "") << "no value where the block has no point";
    }
  }
}

TEST_F(ExportTest, WrongRequestsAndEmptyNodes) {
  std::u16string path = Path("x.csv");
  EXPECT_EQ(Run(LC_EXPORT, nullptr), VO_ERR_ILLEGAL_ARGUMENT);
  // With no data root there is nothing to index, which gives VO_ERR_ILLEGAL_ARGUMENT, like a set
  // or child index out of range.
  EXPECT_EQ(Export(path, 0, VO_ALL, 0), VO_ERR_ILLEGAL_ARGUMENT);  // no data at all
  Load(1, 3, 4);
  EXPECT_EQ(Export(path, 5, VO_ALL, 0), VO_ERR_ILLEGAL_ARGUMENT);
  EXPECT_EQ(Export(path, 0, 7, 0), VO_ERR_ILLEGAL_ARGUMENT);
  // Child VO_ALL selects the set node itself, and only its blocks hold matrices.
  EXPECT_EQ(Export(path, 0, VO_ALL, 0), VO_ERR_MISSING_INPUT);  // the set holds no matrix
  // Child 0 is a block without children, so neither per-child output nor attached output finds a
  // node.
  EXPECT_EQ(Export(path, 0, 0, CSV_EACH_CHILD), VO_ERR_MISSING_DATA_OBJECT);
  EXPECT_EQ(Export(path, 0, 0, CSV_ATTACHED), VO_ERR_MISSING_DATA_OBJECT);
  EXPECT_EQ(Export(path, 0, 0, 0, DATA_TYPE_TEXT), VO_ERR_NOT_IMPLEMENTED);
  // None of the failed requests may create the file.
  EXPECT_FALSE(fs::exists(folder / "x.csv"));
}

TEST_F(ExportTest, UnknownTypeGoesToTheApplication) {
  Load(1, 3, 4);
  gAnswer = 0;
  // With VO_ALL, the node sent in EV_EXPORT is the set itself. An answer of 48 turns into
  // VO_ERR_FILE_SYSTEM.
  EXPECT_EQ(Export(Path("bruker"), 0, VO_ALL, 0, DATA_TYPE_BRUKER), 0u);
  EXPECT_TRUE(Sent(EV_EXPORT));
  EXPECT_EQ(gExportNode, context->dataRoot->FirstChild());
  gAnswer = 48;
  EXPECT_EQ(Export(Path("bruker"), 0, VO_ALL, 0, DATA_TYPE_BRUKER), VO_ERR_FILE_SYSTEM);
}

// ---- Plain text files -------------------------------------------------------------------------

TEST_F(DataIoTest, WriteTextFileCreatesANewFileOnly) {
  vo::os::ScriptedUiResponder ui;
  std::u16string name = Wide((folder / "note.txt").string());
  // The text is written byte for byte, with no line end added.
  TextFileRequest request{TEXT_FILE_PLAIN, 0, name.c_str(), "line 1\r\nline 2"};
  EXPECT_EQ(Run(LC_WRITE_TEXT_FILE, &request), 0u);
  EXPECT_EQ(ReadText(folder / "note.txt"), "line 1\r\nline 2");
  // An existing file is never overwritten: the call fails, leaves the file as it was and shows
  // "Invalid file.".
  request.text = "other";
  EXPECT_EQ(Run(LC_WRITE_TEXT_FILE, &request), VO_ERR_FILE_SYSTEM) << "a file not created is no success";
  EXPECT_EQ(ReadText(folder / "note.txt"), "line 1\r\nline 2");
  // A missing folder fails the same way, with the same message box.
  std::u16string lost = Wide((folder / "no such folder" / "note.txt").string());
  request.fileName = lost.c_str();
  EXPECT_EQ(Run(LC_WRITE_TEXT_FILE, &request), VO_ERR_FILE_SYSTEM);
  auto boxes = ui.Of(vo::os::UiRequest::kMessageBox);
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].text, "Invalid file.");
  EXPECT_EQ(boxes[1].text, "Invalid file.");
}

TEST_F(DataIoTest, WriteTextFileAsksOnceForAName) {
  vo::os::ScriptedUiResponder ui;
  ui.PlanFileCancel();
  // Without a name, one file dialog asks for a new .txt file. Its cancel still gives status 0.
  TextFileRequest request{TEXT_FILE_PLAIN, 0, nullptr, "text"};
  EXPECT_EQ(Run(LC_WRITE_TEXT_FILE, &request), 0u);
  auto asked = ui.Of(vo::os::UiRequest::kFileDialog);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].file.title, "Select a new file");
  ASSERT_EQ(asked[0].file.filters.size(), 1u);
  EXPECT_EQ(asked[0].file.filters[0].second, "*.txt");
  // Kind 5 without a name writes nothing and opens no dialog, yet also gives status 0.
  request.kind = 5;  // another kind without a name: nothing is asked
  EXPECT_EQ(Run(LC_WRITE_TEXT_FILE, &request), 0u);
  EXPECT_EQ(ui.Of(vo::os::UiRequest::kFileDialog).size(), 1u);
}

}  // namespace
