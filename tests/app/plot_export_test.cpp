// Exporting what a canvas shows: the CSV tables of the three plot kinds parsed back against
// the data, a Bruker folder that opens again with the same parameters, and failures that say
// why and leave no file behind.
#include "app/core/plot_export.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>

#include "app/core/canvas_id.h"
#include "desktop_fixture.h"
#include "graphics/svg_rendering.h"
#include "runtime/os/replacement_file.h"

namespace {

using namespace desktop_test;

// A plot as the export sees it: only whether there is one matters to the CSV and Bruker forms.
constexpr u64 kSomePlot = 1;

using Table = std::vector<std::vector<std::string>>;

Table ReadCsv(const fs::path& path) {
  Table table;
  std::ifstream in(path, std::ios::binary);
  std::string line;
  while (std::getline(in, line)) {
    EXPECT_FALSE(line.empty() || line.back() != '\r') << "every line ends with CR LF";
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::vector<std::string> fields;
    for (u64 start = 0;;) {
      const u64 comma = line.find(',', start);
      fields.push_back(line.substr(start, comma - start));
      if (comma == std::string::npos) break;
      start = comma + 1;
    }
    table.push_back(fields);
  }
  return table;
}

// Written with six significant digits: within one unit of the sixth.
void ExpectWritten(const std::string& field, f64 value, const std::string& where) {
  char* end = nullptr;
  const f64 read = std::strtod(field.c_str(), &end);
  ASSERT_TRUE(!field.empty() && *end == 0) << where << ": " << field;
  EXPECT_NEAR(read, value, 1e-5 * std::fabs(value) + 1e-300) << where;
}

// Every parameter of a set, by key, without the blanks a value read from a Bruker file keeps
// in front.
std::map<std::string, std::string> Parameters(const cVoData* set) {
  std::map<std::string, std::string> values;
  for (const std::string& key : KeyOrder(set)) {
    const std::string value = Param(set, key.c_str());
    values[key] = value.substr(std::min(value.find_first_not_of(' '), value.size()));
  }
  return values;
}

// Pixels of a picture that are not white: what was drawn.
u64 Drawn(const svg_test::Picture& picture) {
  u64 n = 0;
  for (i64 y = 0; y < picture.height; ++y)
    for (i64 x = 0; x < picture.width; ++x) {
      const unsigned char* p = picture.At(x, y);
      n += p[0] < 230 || p[1] < 230 || p[2] < 230;
    }
  return n;
}

void ExpectSays(const std::string& alert, const std::vector<std::string>& parts) {
  for (const std::string& part : parts) EXPECT_NE(alert.find(part), std::string::npos) << part << " in\n" << alert;
}

// Runs `work` in a child process for which a read-only folder is one: as root, the child takes
// the user nobody first. Answers the text `work` returned; "child failed" when it did not end
// well.
std::string InAProcessOfAnotherUser(const std::function<std::string()>& work) {
  int ends[2];
  if (::pipe(ends) != 0) return "no pipe";
  std::fflush(nullptr);
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(ends[0]);
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(1);
    const std::string text = work();
    const bool sent = ::write(ends[1], text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ::_exit(sent ? 0 : 1);
  }
  ::close(ends[1]);
  std::string text;
  char buffer[4096];
  for (ssize_t got; (got = ::read(ends[0], buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<size_t>(got));
  ::close(ends[0]);
  int status = 0;
  if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return "child failed";
  return text;
}

class PlotExport : public DesktopProgram {
 protected:
  void OpenAndProcess() {
    PlanFolder(Series("one"));
    OpenVizaData(kBrukerDataType, 1);
    ASSERT_NE(Root(), nullptr);
    RunProcessing(true, false);
    ASSERT_EQ(ProcessingState(0), u32{STATE_FID_DONE});
  }
  // The processed set's map, as a canvas plots it; 0 when it cannot be made.
  u64 OpenAndPlotMap() {
    OpenAndProcess();
    u64 id = CanvasKind2dMap;
    Issue(LC_PLOT_CREATE, &id);
    return LastResult();
  }
  cVoData* Set(u64 i) const { return Root()->ChildAt(i); }
};

TEST_F(PlotExport, RequestStartsEmpty) {
  ExportRequest request;
  std::memset(static_cast<void*>(&request), 0xA5, sizeof request);
  InitExportRequest(&request);
  EXPECT_EQ(request.type, 0u);
  EXPECT_EQ(request.path, nullptr);
  EXPECT_EQ(request.node, nullptr);
  EXPECT_EQ(request.setIndex, VO_ALL);
  EXPECT_EQ(request.childIndex, VO_ALL);
  EXPECT_EQ(request.options, 0u);
  InitExportRequest(nullptr);
}

TEST_F(PlotExport, MapTableHoldsEveryBlockSideBySide) {
  OpenAndProcess();
  const fs::path file = scratch / "map.csv";
  ui.PlanFile(file.string());
  ASSERT_EQ(ExportCanvasPlot(CanvasKind2dMap, kSomePlot, EXPORT_TEXT_CSV), 0u);
  const cVoData* set = Set(0);
  const u64 blocks = set->ChildCount(), points = set->FirstChild()->points;
  const Table table = ReadCsv(file);
  ASSERT_EQ(table.size(), points + 1);
  std::vector<std::string> header = {"Block", ""};
  for (u64 b = 1; b <= blocks; ++b) header.push_back(std::to_string(b));
  EXPECT_EQ(table[0], header);
  for (u64 p = 0; p < points; p += 37) {
    const auto& line = table[p + 1];
    ASSERT_EQ(line.size(), blocks + 2);
    EXPECT_EQ(line[0], "");
    ExpectWritten(line[1], set->FirstChild()->RowPointer(0)[p], "x");
    for (u64 b = 0; b < blocks; ++b)
      ExpectWritten(line[2 + b], set->ChildAt(b)->RowPointer(1)[p], "block " + std::to_string(b));
  }
  EXPECT_TRUE(Alerts().empty());
}

TEST_F(PlotExport, OneDTableIsTheBlockTheCanvasShows) {
  OpenAndProcess();
  const fs::path file = scratch / "block.csv";
  ui.PlanFile(file.string());
  const u64 id = CanvasKind1d | (u64{5} << kCanvasBlockShift);
  ASSERT_EQ(ExportCanvasPlot(id, kSomePlot, EXPORT_TEXT_CSV), 0u);
  const cVoData* block = Set(0)->ChildAt(5);
  const Table table = ReadCsv(file);
  ASSERT_EQ(table.size(), block->points);
  for (u64 p = 0; p < block->points; p += 41) {
    ASSERT_EQ(table[p].size(), 3u) << "x and the real part";
    ExpectWritten(table[p][1], block->RowPointer(0)[p], "x");
    ExpectWritten(table[p][2], block->RowPointer(1)[p], "real");
  }
  // Another block gives other values.
  ExpectWritten(table[block->points / 2][2], block->RowPointer(1)[block->points / 2], "middle");
  EXPECT_NE(Set(0)->ChildAt(0)->RowPointer(1)[block->points / 2], block->RowPointer(1)[block->points / 2]);
}

TEST_F(PlotExport, ProjectionTableIsTheSetsQuantification) {
  OpenAndProcess();
  const fs::path file = scratch / "projection.csv";
  ui.PlanFile(file.string());
  ASSERT_EQ(ExportCanvasPlot(CanvasKindProjection, kSomePlot, EXPORT_TEXT_CSV), 0u);
  const cVoData* set = Set(0);
  const Table table = ReadCsv(file);
  ASSERT_EQ(table.size(), set->points);
  ASSERT_EQ(set->points, 8u) << "one value per block";
  for (u64 k = 0; k < set->points; ++k) {
    ASSERT_EQ(table[k].size(), set->rows + 1);
    for (u64 r = 0; r < set->rows; ++r) ExpectWritten(table[k][1 + r], set->RowPointer(r)[k], "row " + std::to_string(r));
  }
}

TEST_F(PlotExport, FailuresSayWhyAndLeaveNoFile) {
  OpenAndProcess();
  // No plot on the canvas: nothing is asked, the user is told.
  const u64 dialogs = ui.Of(UiRequest::kFileDialog).size();
  EXPECT_EQ(ExportCanvasPlot(CanvasKind2dMap, 0, EXPORT_TEXT_CSV), u32{VO_ERR_MISSING_DATA_OBJECT});
  EXPECT_EQ(Alerts(), std::vector<std::string>{kPlotNotShown});
  EXPECT_EQ(ui.Of(UiRequest::kFileDialog).size(), dialogs);

  // An existing file is not overwritten.
  const fs::path existing = scratch / "kept.csv";
  Spill(existing, "mine\r\n");
  ui.PlanFile(existing.string());
  EXPECT_NE(ExportCanvasPlot(CanvasKind2dMap, kSomePlot, EXPORT_TEXT_CSV), 0u);
  EXPECT_EQ(Slurp(existing), "mine\r\n");
  ASSERT_EQ(Alerts().size(), 2u);
  ExpectSays(Alerts()[1], {"The table is not exported", existing.string(), "File exists"});

  // A write that fails takes the part already written with it; a full disk is named as such.
  const fs::path broken = scratch / "broken.csv";
  ui.PlanFile(broken.string());
  {
    WriteFailureHook hook(1);
    EXPECT_NE(ExportCanvasPlot(CanvasKind2dMap, kSomePlot, EXPORT_TEXT_CSV), 0u);
  }
  EXPECT_FALSE(fs::exists(broken));
  ASSERT_EQ(Alerts().size(), 3u);
  ExpectSays(Alerts()[2], {broken.string(), "Disk is full"});

  // The same for a Bruker folder: nothing is left in it.
  const fs::path folder = scratch / "out";
  fs::create_directories(folder);
  ui.PlanFolder(folder.string());
  {
    WriteFailureHook hook(1);
    EXPECT_NE(ExportCanvasPlot(CanvasKindProjection, kSomePlot, EXPORT_BRUKER), 0u);
  }
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(folder)) left.push_back(entry.path().filename().string());
  EXPECT_EQ(left, std::vector<std::string>{});
  ASSERT_EQ(Alerts().size(), 4u);
  ExpectSays(Alerts()[3], {"File system error", (folder / "ser").string(), "No space left on device"});
}

// The dialog's items name each format by its value, whatever their order: every format is
// offered once, and an item beyond the list exports as the export treats an unknown format.
TEST(ExportFormats, EachItemNamesItsFormat) {
  const struct {
    u32 format;
    const char* label;
  } cases[] = {{EXPORT_TEXT_CSV, "Text CSV"}, {EXPORT_IMAGE_SVG, "Image SVG"}, {EXPORT_BRUKER, "Bruker TopSpin"}};
  ASSERT_EQ(std::size(kExportFormats), std::size(cases));
  for (const auto& c : cases) {
    const u64 item = ExportItemOfFormat(c.format);
    ASSERT_LT(item, std::size(kExportFormats)) << c.label;
    EXPECT_EQ(ExportFormatOfItem(item), c.format) << c.label;
    EXPECT_STREQ(kExportFormats[item].label, c.label);
  }
  EXPECT_EQ(ExportFormatOfItem(std::size(kExportFormats)), u32{EXPORT_IMAGE_SVG});
}

// Cancelling the file or folder dialog of any form ends the export with its status and leaves
// the dialog open for another try, without an alert or a beep; a failure after it is
// reported as ever.
TEST_F(PlotExport, ACancelledDialogEndsTheExportWithoutAWord) {
  OpenAndProcess();
  u64 id = CanvasKind2dMap;
  Issue(LC_PLOT_CREATE, &id);
  void* plot = reinterpret_cast<void*>(LastResult());
  ASSERT_NE(plot, nullptr);
  const u64 fileDialogs = ui.Of(UiRequest::kFileDialog).size();
  const struct {
    const char* what;
    u32 format;
    u32 status;
  } cases[] = {{"CSV", EXPORT_TEXT_CSV, VO_ERR_UNDEFINED_FILE},
               {"SVG", EXPORT_IMAGE_SVG, VO_ERR_FILE_SYSTEM},
               {"Bruker folder", EXPORT_BRUKER, VO_ERR_FILE_SYSTEM}};
  for (const auto& c : cases) {
    if (c.format == EXPORT_BRUKER)
      ui.PlanFolderCancel();
    else
      ui.PlanFileCancel();
    EXPECT_EQ(ExportCanvasPlot(CanvasKind2dMap, reinterpret_cast<u64>(plot), c.format), c.status) << c.what;
  }
  Issue(LC_PLOT_DELETE, &plot);
  EXPECT_EQ(ui.Of(UiRequest::kFileDialog).size(), fileDialogs + 2);
  EXPECT_EQ(ui.Of(UiRequest::kFolderDialog).size(), 1u);
  EXPECT_EQ(Alerts(), std::vector<std::string>{});
  for (const auto& beep : ui.Of(UiRequest::kMessageBeep))
    EXPECT_NE(beep.code, u32{vo::os::MB_ICONASTERISK}) << "the beep of an error report";

  const fs::path existing = scratch / "kept.csv";
  Spill(existing, "mine\r\n");
  ui.PlanFile(existing.string());
  EXPECT_NE(ExportCanvasPlot(CanvasKind2dMap, kSomePlot, EXPORT_TEXT_CSV), 0u);
  ASSERT_EQ(Alerts().size(), 1u);
  ExpectSays(Alerts()[0], {existing.string(), "File exists"});
}

// A file that cannot be written is named in the alert with the system's reason, in each form;
// the status stays the one the form always gave. A read-only folder refuses a user who is not
// root, so that case runs as another user.
TEST_F(PlotExport, ExportFailuresNameTheFileAndTheSystemsReason) {
  u64 plot = OpenAndPlotMap();
  ASSERT_NE(plot, 0u);
  const fs::path readOnly = scratch / "read-only";
  fs::create_directories(readOnly);
  fs::permissions(readOnly, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
  const fs::path notAFolder = scratch / "a file";
  Spill(notAFolder, "x");
  const struct {
    const char* what;
    u32 format;
    fs::path place;  // the file, or the folder of a Bruker export
    bool asAnotherUser;
    u64 failingWrite;  // 0: none
    u32 status;
    std::vector<std::string> says;
  } cases[] = {
      {"CSV in a read-only folder", EXPORT_TEXT_CSV, readOnly / "t.csv", true, 0, VO_ERR_ILLEGAL_FILE_NAME,
       {"The table is not exported: the file " + (readOnly / "t.csv").string() + " cannot be written: Permission denied."}},
      {"CSV named without its extension, in a read-only folder", EXPORT_TEXT_CSV, readOnly / "t", true, 0,
       VO_ERR_ILLEGAL_FILE_NAME, {(readOnly / "t.csv").string(), "Permission denied"}},
      {"CSV in a file as if it were a folder", EXPORT_TEXT_CSV, notAFolder / "t.csv", false, 0,
       VO_ERR_ILLEGAL_FILE_NAME, {(notAFolder / "t.csv").string(), "No such file or directory"}},
      {"SVG in a read-only folder", EXPORT_IMAGE_SVG, readOnly / "p.svg", true, 0, VO_ERR_FILE_SYSTEM,
       {"The picture is not exported: the file " + (readOnly / "p.svg").string() +
        " cannot be written: Permission denied."}},
      {"SVG on a full disk", EXPORT_IMAGE_SVG, scratch / "p.svg", false, 1, VO_ERR_DISK_FULL,
       {(scratch / "p.svg").string(), "No space left on device"}},
      {"Bruker into a read-only folder", EXPORT_BRUKER, readOnly, true, 0, VO_ERR_FILE_SYSTEM,
       {"File system error", (readOnly / "ser").string() + " cannot be written: Permission denied"}},
      {"Bruker into a folder inside a file", EXPORT_BRUKER, notAFolder / "out", false, 0, VO_ERR_FILE_SYSTEM,
       {"Cannot make the folder " + (notAFolder / "out").string(), "No such file or directory"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto exportOnce = [&] {
      ui.requests.clear();
      if (c.format == EXPORT_BRUKER)
        ui.PlanFolder(c.place.string());
      else
        ui.PlanFile(c.place.string());
      WriteFailureHook hook(c.failingWrite);
      const u32 status = ExportCanvasPlot(CanvasKind2dMap, plot, c.format);
      std::string alerts;
      for (const std::string& alert : Alerts()) alerts += alert + "\x1f";
      return std::to_string(status) + "\x1e" + alerts;
    };
    const std::string answer = c.asAnotherUser ? InAProcessOfAnotherUser(exportOnce) : exportOnce();
    const u64 split = answer.find('\x1e');
    ASSERT_NE(split, std::string::npos) << answer;
    EXPECT_EQ(answer.substr(0, split), std::to_string(c.status));
    const std::string alerts = answer.substr(split + 1);
    ASSERT_EQ(std::count(alerts.begin(), alerts.end(), '\x1f'), 1) << alerts;
    ExpectSays(alerts, c.says);
  }
  Issue(LC_PLOT_DELETE, &plot);
  EXPECT_TRUE(fs::is_empty(readOnly));
  EXPECT_FALSE(fs::exists(scratch / "p.svg"));
  fs::permissions(readOnly, fs::perms::owner_all);
}

// A picture exported onto a link that another user put in a shared folder (sticky, everyone may
// write) is refused, as the system refuses to follow such a link: the file it leads to stays,
// and the alert names the file chosen and why. The owners are told through the hook.
u32 PlantedByAnotherUser(const char* path, u32 owner) {
  std::error_code unknown;
  return fs::is_symlink(path, unknown) ? owner + 1 : fs::is_directory(path, unknown) ? owner + 2 : owner;
}

TEST_F(PlotExport, APictureIsNotWrittenThroughALinkPlantedInASharedFolder) {
  u64 plot = OpenAndPlotMap();
  ASSERT_NE(plot, 0u);
  const fs::path shared = scratch / "pub", victim = scratch / "victim";
  fs::create_directories(shared);
  fs::create_directories(victim);
  fs::permissions(shared, fs::perms(01777));
  Spill(victim / "notes.txt", "the victim's notes");
  fs::create_symlink(victim / "notes.txt", shared / "plot.svg");
  vo::os::SetOwnerForTesting(PlantedByAnotherUser);
  ui.PlanFile((shared / "plot.svg").string());
  const u32 status = ExportCanvasPlot(CanvasKind2dMap, plot, EXPORT_IMAGE_SVG);
  vo::os::SetOwnerForTesting(nullptr);
  EXPECT_EQ(status, u32{VO_ERR_FILE_SYSTEM});
  ASSERT_EQ(Alerts().size(), 1u);
  ExpectSays(Alerts()[0], {"The picture is not exported: the file " + (shared / "plot.svg").string() +
                               " cannot be written: it is a link that another user put in a shared folder"});
  EXPECT_EQ(Slurp(victim / "notes.txt"), "the victim's notes");
  EXPECT_TRUE(fs::is_symlink(shared / "plot.svg"));
  EXPECT_TRUE(ui.Of(UiRequest::kShellOpen).empty());
  Issue(LC_PLOT_DELETE, &plot);
}

TEST_F(PlotExport, BrukerFolderOpensAgainWithTheSameParameters) {
  OpenAndProcess();
  const std::map<std::string, std::string> processed = Parameters(Set(0));
  const u64 points = Set(0)->FirstChild()->points;
  const fs::path folder = scratch / "exported";
  fs::create_directories(folder);
  ui.PlanFolder(folder.string());
  ASSERT_EQ(ExportCanvasPlot(CanvasKind1d | (u64{2} << kCanvasBlockShift), kSomePlot, EXPORT_BRUKER), 0u);
  for (const char* name : {"ser", "acqus", "acqu2s", "difflist"}) EXPECT_TRUE(fs::exists(folder / name)) << name;
  EXPECT_EQ(ProcessingState(0), u32{STATE_FID_DONE}) << "the shown spectra stay";

  ui.PlanFile((folder / "ser").string());
  OpenVizaData(kBrukerDataType, 1);
  ASSERT_EQ(Root()->ChildCount(), 1u);
  EXPECT_EQ(Parameters(Set(0)), processed);
  EXPECT_EQ(Set(0)->FirstChild()->points, points);
  EXPECT_EQ(Set(0)->ChildCount(), 8u);
  EXPECT_TRUE(Alerts().empty());
}

// Each of the three plots as an SVG picture of 1000 x 1000: well-formed, opened afterwards,
// and drawn.
TEST_F(PlotExport, SvgPicturesOfTheThreePlots) {
  OpenAndProcess();
  RunProcessing(false, true);
  ASSERT_EQ(ProcessingState(0), u32{STATE_VIZA_DONE});
  const struct {
    const char* name;
    u64 id;
  } plots[] = {{"projection", CanvasKindProjection}, {"map", CanvasKind2dMap}, {"spectrum", CanvasKind1d | (u64{40} << kCanvasBlockShift)}};
  for (const auto& p : plots) {
    u64 id = p.id;
    Issue(LC_PLOT_CREATE, &id);  // the identifier's address is the surface's handle
    void* plot = reinterpret_cast<void*>(LastResult());
    ASSERT_NE(plot, nullptr) << p.name;
    const fs::path file = scratch / (std::string(p.name) + ".svg");
    ui.PlanFile(file.string());
    EXPECT_EQ(ExportCanvasPlot(p.id, reinterpret_cast<u64>(plot), EXPORT_IMAGE_SVG), 0u) << p.name;
    Issue(LC_PLOT_DELETE, &plot);
    ASSERT_TRUE(fs::exists(file)) << p.name;
    EXPECT_TRUE(svg_test::RunTool("xmllint --noout --nonet '" + file.string() + "'")) << p.name;
    const auto opened = ui.Of(UiRequest::kShellOpen);
    ASSERT_FALSE(opened.empty());
    EXPECT_EQ(opened.back().text, file.string()) << "the finished picture is opened";
    const svg_test::Picture picture = svg_test::Render(file.string(), kSvgExportSize, kSvgExportSize);
    ASSERT_EQ(picture.width, i64{kSvgExportSize}) << p.name << ": rendered";
    // Curves and axes, on a white ground.
    const u64 drawn = Drawn(picture);
    EXPECT_GT(drawn, 1000u) << p.name;
    EXPECT_LT(drawn, 1000u * 1000u / 2) << p.name;
    // A copy to look at, when TARNIK_KEEP_RENDERINGS names a folder.
    if (const char* keep = std::getenv("TARNIK_KEEP_RENDERINGS"))
      fs::copy_file(file.string() + ".png", fs::path(keep) / (std::string(p.name) + ".png"),
                    fs::copy_options::overwrite_existing);
  }
  EXPECT_TRUE(Alerts().empty());
}

}  // namespace
