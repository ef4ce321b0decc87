// SVG output: the file's text, its well-formedness (xmllint), its rendering (rsvg-convert,
// then ImageMagick for the pixels) with the curve where it belongs, and the failures that
// must leave no partial file behind.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "graphics/plot.h"
#include "graphics/svg.h"
#include "graphics/svg_rendering.h"
#include "runtime/file_fixture.h"
#include "runtime/os/replacement_file.h"
#include "runtime/os/scripted_ui.h"
#include "runtime/strings.h"

namespace {

using vo_test::ReadWhole;
using vo_test::TempFolder;
using svg_test::Picture;
using svg_test::Render;
using svg_test::RunTool;
namespace fs = std::filesystem;

const char kHeader[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<!DOCTYPE svg PUBLIC \"-//W3C//DTD SVG 1.1//EN\" \"http://www.w3.org/Graphics/SVG/1.1/DTD/svg11.dtd\">\n"
    "<svg xmlns=\"http://www.w3.org/2000/svg\">\n";

u64 CountOf(const std::string& text, const std::string& what) {
  u64 n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// A plot of a sine over 0..10 with labelled axes, drawn with its own window.
struct SinePlot {
  explicit SinePlot(u64 points = 2000) : window(0, nullptr), plot(0, PLOT_CURVES, 0, 0) {
    plot.window = &window;
    plot.trace->plot = &plot;
    plot.axes->SetAxisStyles((AXIS_VERTICAL | AXIS_TICKS_BELOW_LEFT) << 16 | AXIS_HORIZONTAL | AXIS_TICKS_BELOW_LEFT);
    for (u64 i = 0; i < points; ++i) {
      x.push_back(10.0 * static_cast<f64>(i) / static_cast<f64>(points - 1));
      y.push_back(std::sin(x.back()));
    }
    plot.trace->AddArray(x.data(), x.size(), 0, "time", 0, 0, false);
    plot.trace->AddArray(y.data(), y.size(), 0, "real", 0xC0000000u, 0, false);
    plot.SetUserRanges(nullptr, 0, 10, -1.2, 1.2, false);
  }
  cVoGw window;
  cPlot plot;
  std::vector<f64> x, y;
};

std::u16string Wide(const std::string& path) { return vo::os::ToUtf16(path); }

// A copy of a rendering to look at, when VELMORA_KEEP_RENDERINGS names a folder.
void Keep(const std::string& svg, const std::string& name) {
  if (const char* folder = std::getenv("VELMORA_KEEP_RENDERINGS"))
    fs::copy_file(svg + ".png", fs::path(folder) / name, fs::copy_options::overwrite_existing);
}

// ---- The file's text -----------------------------------------------------------------------

TEST(SvgOutput, HeaderViewBoxFirstGroupAndEnd) {
  TempFolder folder;
  SinePlot sine(50);
  const std::string path = folder.At("plot.svg");
  ASSERT_EQ(GrobToSvgFile(SVG_NO_OVERWRITE_QUESTION, &sine.plot, 1000, 1000, Wide(path).c_str()), 0u);
  const std::string text = ReadWhole(path);
  const std::string start = std::string(kHeader) + "<svg viewBox = \"0 0 1000 1000\">" +
                            "\n<g fill=\"#000000\" stroke=\"#000000\" stroke-width=\"1\" >";
  EXPECT_EQ(text.compare(0, start.size(), start), 0) << text.substr(0, 400);
  EXPECT_EQ(text.substr(text.size() - 14), "\n</svg>\n</svg>");
  EXPECT_EQ(CountOf(text, "<g "), CountOf(text, "</g>"));
  // The background, then the curve's colour as six hex digits (never sign-extended).
  EXPECT_NE(text.find("<rect x=\"0\" y=\"0\" width=\"1000\" height=\"1000\" />"), std::string::npos);
  EXPECT_NE(text.find("<g fill=\"#c00000\" stroke=\"#c00000\" stroke-width=\"1\" >"), std::string::npos);
  // Labels at the window's font size, sent before the ticks.
  EXPECT_NE(text.find("font-size=\"12\"> 0.5 </text>"), std::string::npos);
}

// The driver's elements, written through a writer of our own.
TEST(SvgOutput, DriverElements) {
  TempFolder folder;
  const std::string path = folder.At("ops.svg");
  cVoSVG svg(300, 200);
  ASSERT_EQ(svg.Create(Wide(path).c_str(), SVG_NO_OVERWRITE_QUESTION), 0u);
  const u64 device = reinterpret_cast<u64>(&svg);
  GraphicsState state{0x12345600u, 2, 0, 0, 0xABCDEF00u, 0, 0, 14};
  auto op = [&](u32 operation, i64 a, i64 b, i64 c, i64 d) { return vo::SvgDriver(device, operation, a, b, c, d, &state); };
  EXPECT_EQ(op(DRV_DEVICE_WIDTH, 0, 0, 0, 0), 300u);
  EXPECT_EQ(op(DRV_DEVICE_HEIGHT, 0, 0, 0, 0), 200u);
  EXPECT_EQ(op(DRV_TEXT_HEIGHT, 0, 0, 0, 0), 10u);
  op(DRV_APPLY_STATE, 0, 0, 0, 0);
  op(DRV_LINE, 5, 6, 5, 6);  // equal ends: a circle
  op(DRV_LINE, 1, 2, 3, 4);
  state.lineStyle = 1;
  op(DRV_LINE, 1, 2, 3, 4);
  op(DRV_FILL_RECT, 10, 50, 30, 20);
  op(DRV_FRAME_RECT, 10, 50, 30, 20);
  op(DRV_PATH_MOVE, 7, -8, 0, 0);
  op(DRV_PATH_LINE, 0, 0, 9, 10);
  op(DRV_PATH_ARC, 4, 3, 11, 12);
  op(DRV_PATH_ARC, 4, 7, 11, 12);  // no such kind: nothing
  op(DRV_PATH_CLOSE, 0, 0, 0, 0);
  op(DRV_FONT, 0, 0, 0, 0);
  EXPECT_EQ(op(DRV_TEXT_HEIGHT, 0, 0, 0, 0), 14u);
  EXPECT_EQ(vo::SvgDriver(device, DRV_TEXT_WIDTH, 0, 0, 0, 0, const_cast<char*>("wide")), 0u);
  vo::SvgDriver(device, DRV_TEXT, 20, 30, 0, 0, const_cast<char*>("a & b < c > d"));
  op(DRV_FILL_STYLE, 0, 0, 0, 0);
  op(DRV_LINE_STYLE, 0, 0, 0, 0);
  op(DRV_APPLY_STATE, 0, 0, 0, 0);
  EXPECT_EQ(op(99, 1, 2, 3, 4), 0u);
  EXPECT_EQ(svg.openGroups, 2);
  EXPECT_TRUE(svg.Close());
  const std::string text = ReadWhole(path);
  const std::string body = text.substr(text.find("<svg viewBox"));
  EXPECT_EQ(body,
            "<svg viewBox = \"0 0 300 200\">"
            "\n<g fill=\"#123456\" stroke=\"#123456\" stroke-width=\"2\" >"
            "\n <circle cx=\"5\" cy=\"6\" r=\"1\" />"
            "\n<line x1=\"1\" y1=\"2\" x2=\"3\" y2=\"4\" />"
            "\n<line x1=\"1\" y1=\"2\" x2=\"3\" y2=\"4\" stroke-dasharray=\"10 5\" />"
            "\n<rect x=\"10\" y=\"20\" width=\"20\" height=\"30\" />"
            "\n<path d= \" M  10  50 L 10 20 L 30 20 L 30 50 Z \" fill=\"transparent\" />"
            "\n<path d= \" M  7 -8  L 9 10  A 4 4 0 1 0 11 12  Z \" />"
            "\r\n<text x=\"20\" y=\"30\" font-size=\"14\"> a &amp; b &lt; c &gt; d </text>"
            "\n</g>\n<g fill=\"#abcdef\" stroke=\"#abcdef\" stroke-width=\"2\" >"
            "\n</g>\n<g fill=\"#123456\" stroke=\"#123456\" stroke-width=\"2\" >"
            "\n<g fill=\"#123456\" stroke=\"#123456\" stroke-width=\"2\" >"
            "\n</g>\n</g>\n</svg>\n</svg>");
}

// A style change before any group has been opened closes nothing, so the groups stay paired.
TEST(SvgOutput, AStyleChangeBeforeAnyGroupClosesNothing) {
  TempFolder folder;
  const std::string path = folder.At("first.svg");
  cVoSVG svg(10, 10);
  ASSERT_EQ(svg.Create(Wide(path).c_str(), SVG_NO_OVERWRITE_QUESTION), 0u);
  GraphicsState state{0xFF000000u, 1, 0, 0, COLOUR_WHITE, 0, 0, 12};
  vo::SvgDriver(reinterpret_cast<u64>(&svg), DRV_LINE_STYLE, 0, 0, 0, 0, &state);
  EXPECT_TRUE(svg.Close());
  const std::string text = ReadWhole(path);
  EXPECT_EQ(text.substr(text.find("<svg viewBox")),
            "<svg viewBox = \"0 0 10 10\">\n<g fill=\"#ff0000\" stroke=\"#ff0000\" stroke-width=\"1\" >"
            "\n</g>\n</svg>\n</svg>");
  EXPECT_TRUE(RunTool("xmllint --noout --nonet '" + path + "'"));
}

// Each writer keeps its own font size: what an earlier drawing set does not carry over into
// the next file. A title drawn before any font operation shows the writer's default.
TEST(SvgOutput, FontSizeBelongsToTheWriter) {
  TempFolder folder;
  cVoSVG earlier(10, 10);
  GraphicsState state{};
  state.fontSize = 31;
  vo::SvgDriver(reinterpret_cast<u64>(&earlier), DRV_FONT, 0, 0, 0, 0, &state);
  EXPECT_EQ(earlier.fontSize, 31);

  SinePlot sine(20);
  sine.plot.axes->SetAxisStyles(0);  // no labels, so no font operation
  sine.plot.title = NewCopyStringA("title", 0, VO_ALL);
  const std::string path = folder.At("title.svg");
  ASSERT_EQ(GrobToSvgFile(SVG_NO_OVERWRITE_QUESTION, &sine.plot, 400, 300, Wide(path).c_str()), 0u);
  EXPECT_NE(ReadWhole(path).find("font-size=\"10\"> title </text>"), std::string::npos);
}

// ---- Well-formed and rendered --------------------------------------------------------------

TEST(SvgOutput, FilesParseAsXmlWhateverTheTitles) {
  TempFolder folder;
  const char* titles[] = {"plain", "R&D <test> \"q\" 'a'", "&amp; &lt;", "ctrl\x01\x1f", "latin \xb5s", "utf-8 \xc2\xb5s"};
  int n = 0;
  for (const char* title : titles) {
    SinePlot sine(30);
    sine.plot.title = NewCopyStringA(title, 0, VO_ALL);
    const std::string path = folder.At("t" + std::to_string(n++) + ".svg");
    ASSERT_EQ(GrobToSvgFile(SVG_NO_OVERWRITE_QUESTION, &sine.plot, 640, 480, Wide(path).c_str()), 0u);
    EXPECT_TRUE(RunTool("xmllint --noout --nonet '" + path + "'")) << title << "\n" << ReadWhole(path);
  }
  const std::string text = ReadWhole(folder.At("t1.svg"));
  EXPECT_NE(text.find("> R&amp;D &lt;test&gt; \"q\" 'a' </text>"), std::string::npos);
}

// The curve lands where the view puts it: every column of the rendering holds red pixels,
// all of them within the band that the sine covers at that column.
TEST(SvgOutput, RenderedCurveLiesInItsBand) {
  TempFolder folder;
  SinePlot sine;
  const std::string path = folder.At("sine.svg");
  const i64 W = 400, H = 300;
  ASSERT_EQ(GrobToSvgFile(SVG_NO_OVERWRITE_QUESTION, &sine.plot, W, H, Wide(path).c_str()), 0u);
  const Picture picture = Render(path, W, H);
  ASSERT_EQ(picture.width, W);
  Keep(path, "sine.png");

  auto row = [&](f64 v) { return (1.2 - v) / 2.4 * static_cast<f64>(H); };
  u64 outside = 0, emptyColumns = 0;
  for (i64 c = 3; c < W - 3; ++c) {
    f64 lo = 1e9, hi = -1e9;
    for (f64 t = (c - 1.5) / W * 10.0; t <= (c + 1.5) / W * 10.0; t += 0.001) {
      lo = std::min(lo, std::sin(t));
      hi = std::max(hi, std::sin(t));
    }
    bool any = false;
    for (i64 r = 0; r < H; ++r) {
      if (!picture.IsRed(c, r)) continue;
      any = true;
      if (r < row(hi) - 3 || r > row(lo) + 3) ++outside;
    }
    emptyColumns += !any;
  }
  EXPECT_EQ(emptyColumns, 0u);
  EXPECT_EQ(outside, 0u);
}

// A rotated plot is exported as the screen shows it: with rotation A the user y axis runs
// from right to left, so the level y = 0.75 of 0..1 is a vertical line a quarter from the left.
TEST(SvgOutput, ExportKeepsTheRotation) {
  TempFolder folder;
  cVoGw window(0, nullptr);
  window.frameFlags = GW_ROTATION_A;
  cPlot plot(0, PLOT_CURVES | PLOT_ROTATED_A, 0, 0);
  plot.window = &window;
  plot.trace->plot = &plot;
  std::vector<f64> x, y;
  for (int i = 0; i <= 1000; ++i) {
    x.push_back(i / 1000.0);
    y.push_back(0.75);
  }
  plot.trace->AddArray(x.data(), x.size(), 0, "tau", 0, 0, false);
  plot.trace->AddArray(y.data(), y.size(), 0, "qr", 0xC0000000u, ARRAY_NO_MARKERS, false);
  plot.SetUserRanges(nullptr, 0, 1, 0, 1, false);
  const std::string path = folder.At("rotated.svg");
  const i64 W = 200, H = 160;
  ASSERT_EQ(GrobToSvgFile(SVG_NO_OVERWRITE_QUESTION, &plot, W, H, Wide(path).c_str()), 0u);
  const Picture picture = Render(path, W, H);
  ASSERT_EQ(picture.width, W);
  Keep(path, "rotated.png");
  u64 inBand = 0, outside = 0;
  for (i64 r = 0; r < H; ++r)
    for (i64 c = 0; c < W; ++c)
      if (picture.IsRed(c, r)) (std::abs(c - W / 4) <= 2 ? inBand : outside)++;
  EXPECT_GE(inBand, static_cast<u64>(H - 4));
  EXPECT_EQ(outside, 0u);
}

// A stacked 2D map of four blocks: block 0 in the bottom strip, each block in its colour of
// the wheel and nowhere else. Rendered at twice the size, so that the one-unit strokes fill
// whole pixels in their own colour.
TEST(SvgOutput, StackedMapShowsEachBlockInItsStripAndColour) {
  TempFolder folder;
  cVoGw window(0, nullptr);
  cPlot plot(0, PLOT_BLOCKS | PLOT_STACKED | PLOT_STACK_SEPARATORS, 0, 0);
  plot.window = &window;
  plot.trace->plot = &plot;
  plot.trace->blockCount = 4;
  std::vector<f64> x;
  for (int i = 0; i < 500; ++i) x.push_back(i / 499.0);
  plot.trace->AddArray(x.data(), x.size(), 0, "time", 0, 0, false);
  for (u64 b = 0; b < 4; ++b) {
    std::vector<f64> peak;
    for (f64 t : x) peak.push_back(0.8 * std::exp(-std::pow((t - 0.2 - 0.2 * static_cast<f64>(b)) / 0.02, 2)));
    plot.trace->AddArray(peak.data(), peak.size(), b, "real", 0xC0000000u, ARRAY_NO_MARKERS, true);
  }
  plot.SetUserRanges(nullptr, 0, 1, 0, 4, false);  // one unit of y per strip
  const std::string path = folder.At("stacked.svg");
  ASSERT_EQ(GrobToSvgFile(SVG_NO_OVERWRITE_QUESTION, &plot, 200, 200, Wide(path).c_str()), 0u);
  const Picture picture = Render(path, 400, 400);
  ASSERT_EQ(picture.width, 400);
  Keep(path, "stacked.png");
  for (u64 b = 0; b < 4; ++b) {
    const u32 colour = vo::BlockColour(4, b);
    const int red = colour >> 24, green = colour >> 16 & 0xFF, blue = colour >> 8 & 0xFF;
    u64 inStrip = 0, elsewhere = 0;
    const i64 top = 400 - static_cast<i64>(b + 1) * 100, bottom = 400 - static_cast<i64>(b) * 100;
    for (i64 r = 0; r < 400; ++r)
      for (i64 c = 0; c < 400; ++c) {
        const auto* p = reinterpret_cast<const unsigned char*>(picture.rgb.data() + 3 * (r * 400 + c));
        if (std::abs(p[0] - red) > 30 || std::abs(p[1] - green) > 30 || std::abs(p[2] - blue) > 30) continue;
        // The baseline lies on the strip's lower edge; its dots reach 3 pixels past it.
        (r >= top && r <= bottom + 3 ? inStrip : elsewhere)++;
      }
    EXPECT_GT(inStrip, 400u) << "block " << b;  // the baseline alone is 400 pixels wide
    EXPECT_EQ(elsewhere, 0u) << "block " << b;
  }
}

// ---- Failures ------------------------------------------------------------------------------

TEST(SvgOutput, RefusedRequestsCreateNothing) {
  TempFolder folder;
  SinePlot sine(10);
  const std::string path = folder.At("x.svg");
  EXPECT_EQ(GrobToSvgFile(0, nullptr, 100, 100, Wide(path).c_str()), 14u);
  EXPECT_EQ(GrobToSvgFile(0, &sine.plot, 0, 100, Wide(path).c_str()), 26u);
  EXPECT_EQ(GrobToSvgFile(0, &sine.plot, 100, 0, Wide(path).c_str()), 26u);
  EXPECT_FALSE(fs::exists(path));
  // A folder that does not exist, a name that is a folder.
  EXPECT_EQ(GrobToSvgFile(0, &sine.plot, 100, 100, Wide(folder.At("missing/x.svg")).c_str()), 48u);
  EXPECT_EQ(GrobToSvgFile(0, &sine.plot, 100, 100, Wide(folder.At("")).c_str()), 48u);
  EXPECT_TRUE(fs::is_empty(folder.path));
}

// A disk that fills up at any write, the header's included: the call reports it and no
// part of the file stays behind.
TEST(SvgOutput, AFullDiskLeavesNoPartialFile) {
  TempFolder folder;
  SinePlot sine(40);
  const std::string path = folder.At("full.svg");
  u64 n = 1;
  for (;; ++n) {
    ASSERT_LT(n, 2000u) << "the export never completed";
    u32 status;
    {
      vo_test::WriteFailureHook hook(n);
      status = GrobToSvgFile(SVG_NO_OVERWRITE_QUESTION, &sine.plot, 320, 240, Wide(path).c_str());
    }
    if (status == 0) break;
    EXPECT_EQ(status, VO_ERR_DISK_FULL) << "write " << n;  // "Disk is full"
    EXPECT_FALSE(fs::exists(path)) << "write " << n;
  }
  EXPECT_GT(n, 20u);  // every element of the drawing was a write that could fail
  EXPECT_TRUE(RunTool("xmllint --noout --nonet '" + path + "'"));
}

// A file-size limit makes the writes fail for real, at the header or anywhere in the drawing:
// the export answers "disk full" and the file it was to replace stays whole. An export killed
// part-way leaves that file whole too, and its temporary is removed by the next export.
TEST(SvgOutput, AFailedOrKilledExportKeepsTheFileItWasToReplace) {
  using vo_test::AtSizeLimit;
  TempFolder folder;
  SinePlot sine;
  const std::string path = folder.At("old.svg");
  const std::string old = "<svg>the earlier picture</svg>\n";
  const std::vector<std::string> onlyOld{"old.svg"};
  const struct {
    u64 limit;
    AtSizeLimit at;
    int status;
  } cases[] = {
      {0, AtSizeLimit::kWriteFails, VO_ERR_DISK_FULL},
      {1024, AtSizeLimit::kWriteFails, VO_ERR_DISK_FULL},
      {4096, AtSizeLimit::kWriteFails, VO_ERR_DISK_FULL},
      {16384, AtSizeLimit::kWriteFails, VO_ERR_DISK_FULL},
      {4096, AtSizeLimit::kKilled, 128 + SIGXFSZ},
  };
  for (const auto& c : cases) {
    const bool killed = c.at == AtSizeLimit::kKilled;
    SCOPED_TRACE(std::to_string(c.limit) + (killed ? " bytes, killed" : " bytes"));
    vo_test::WriteWhole(path, old);
    const int status = vo_test::RunWithFileSizeLimit(c.limit, c.at, [&] {
      return static_cast<int>(GrobToSvgFile(SVG_NO_OVERWRITE_QUESTION, &sine.plot, 1000, 1000, Wide(path).c_str()));
    });
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(ReadWhole(path), old);
    // A killed export leaves its temporary, under a name the next export knows as a leftover.
    std::vector<std::string> names = vo_test::NamesIn(folder.path);
    ASSERT_EQ(names.size(), killed ? 2u : 1u);
    if (killed) {
      EXPECT_NE(vo::os::ReplacementTemporaryWriter("old.svg", names[0]), 0) << names[0];
      names.erase(names.begin());
    }
    EXPECT_EQ(names, onlyOld);
  }
  ASSERT_EQ(GrobToSvgFile(SVG_NO_OVERWRITE_QUESTION, &sine.plot, 1000, 1000, Wide(path).c_str()), 0u);
  EXPECT_GT(fs::file_size(path), 16384u);  // beyond every limit above
  EXPECT_EQ(vo_test::NamesIn(folder.path), onlyOld);
  EXPECT_TRUE(RunTool("xmllint --noout --nonet '" + path + "'"));
}

// The files beside the picture are the user's: one named like the picture plus ".~tmp" stays as
// it was when the picture is written over. A name of 255 bytes, the longest a folder takes, is
// written and written over.
TEST(SvgOutput, TheFilesBesideThePictureStayAndALongNameIsWritten) {
  TempFolder folder;
  SinePlot sine(10);
  const std::string path = folder.At("t.svg");
  vo_test::WriteWhole(path, "<svg>the earlier picture</svg>\n");
  vo_test::WriteWhole(path + ".~tmp", "PRECIOUS\n");
  ASSERT_EQ(GrobToSvgFile(SVG_NO_OVERWRITE_QUESTION, &sine.plot, 100, 100, Wide(path).c_str()), 0u);
  EXPECT_EQ(ReadWhole(path + ".~tmp"), "PRECIOUS\n");
  EXPECT_NE(ReadWhole(path), "<svg>the earlier picture</svg>\n");
  EXPECT_EQ(vo_test::NamesIn(folder.path), (std::vector<std::string>{"t.svg", "t.svg.~tmp"}));

  const std::string longName = std::string(251, 'p') + ".svg";
  for (int i = 0; i < 2; ++i) {
    ASSERT_EQ(GrobToSvgFile(SVG_NO_OVERWRITE_QUESTION, &sine.plot, 100, 100, Wide(folder.At(longName)).c_str()), 0u)
        << "export " << i;
  }
  EXPECT_TRUE(RunTool("xmllint --noout --nonet '" + folder.At(longName) + "'"));
  EXPECT_EQ(vo_test::NamesIn(folder.path), (std::vector<std::string>{longName, "t.svg", "t.svg.~tmp"}));
}

TEST(SvgOutput, TheFullDeviceIsReportedAndLeftAlone) {
  struct stat info;
  if (::stat("/dev/full", &info) != 0) GTEST_SKIP() << "no /dev/full";
  SinePlot sine(10);
  EXPECT_NE(GrobToSvgFile(SVG_NO_OVERWRITE_QUESTION, &sine.plot, 100, 100, u"/dev/full"), 0u);
  struct stat after;
  ASSERT_EQ(::stat("/dev/full", &after), 0);
  EXPECT_TRUE(S_ISCHR(after.st_mode));
}

TEST(SvgOutput, AskingForTheFileAndOpeningItAfterwards) {
  TempFolder folder;
  SinePlot sine(10);
  vo::os::ScriptedUiResponder ui;
  ui.PlanFileCancel();
  EXPECT_EQ(GrobToSvgFile(0, &sine.plot, 100, 100, nullptr), 48u);
  const std::string path = folder.At("chosen.svg");
  ui.PlanFile(path);
  EXPECT_EQ(GrobToSvgFile(SVG_OPEN_AFTERWARDS | SVG_NO_OVERWRITE_QUESTION, &sine.plot, 100, 100, u""), 0u);
  EXPECT_TRUE(fs::exists(path));
  const auto dialogs = ui.Of(vo::os::UiRequest::kFileDialog);
  ASSERT_EQ(dialogs.size(), 2u);
  EXPECT_EQ(dialogs[0].file.title, "Create a new SVG file");
  EXPECT_EQ(dialogs[0].file.defaultExtension, "svg");
  EXPECT_TRUE(dialogs[0].file.save);
  EXPECT_TRUE(dialogs[0].file.options & vo::os::OFN_OVERWRITEPROMPT);
  EXPECT_FALSE(dialogs[1].file.options & vo::os::OFN_OVERWRITEPROMPT);
  const auto opened = ui.Of(vo::os::UiRequest::kShellOpen);
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0].caption, "open");
  EXPECT_EQ(opened[0].text, path);
}

}  // namespace
