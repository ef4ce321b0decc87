// The SVG writer, its graphics driver and the export of a plot tree into an SVG file.
#include "graphics/svg.h"

#include <cinttypes>
#include <cstdarg>
#include <cstdio>

#include "graphics/gw.h"
#include "runtime/errors.h"
#include "runtime/memory.h"
#include "runtime/os/folders.h"
#include "runtime/os/replacement_file.h"
#include "runtime/os/ui_hooks.h"
#include "runtime/os/utf.h"
#include "runtime/paths.h"
#include "runtime/strings.h"

namespace {

// The document prologue and the outer svg element. Create adds a second svg element that carries
// the viewBox, and Close writes two closing tags to match the pair.
constexpr char kHeader[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<!DOCTYPE svg PUBLIC \"-//W3C//DTD SVG 1.1//EN\" \"http://www.w3.org/Graphics/SVG/1.1/DTD/svg11.dtd\">\n"
    "<svg xmlns=\"http://www.w3.org/2000/svg\">\n";

// FileOpen: read and write, create always (an existing file is replaced). As dialog flags:
// a save dialog that asks before overwriting (bit 18).
constexpr u32 kOpenWord = 0x40011;
// Cleared from kOpenWord when SVG_NO_OVERWRITE_QUESTION is passed.
constexpr u32 kOverwriteQuestion = 0x40000;

constexpr i32 kInitialFontSize = 10;

// The file-system statuses run from 48 to 63.
constexpr u32 kFirstFileStatus = 48, kLastFileStatus = 63;

// Drops the low byte of the colour word; for example, 0x12345600 prints as #123456.
unsigned long RgbOf(u32 colour) { return colour >> 8; }

// ---- XML text ------------------------------------------------------------------------------

// Length of the well-formed UTF-8 sequence at s that XML allows, 0 when it is not one.
int Utf8SequenceLength(const unsigned char* s) {
  // A NUL byte is never a continuation byte, and the && and || chains stop at the first failed
  // check, so no byte after the terminator is read. The leads 0xC0, 0xC1 and 0xF5 or above, as
  // well as bare continuation bytes, give 0.
  const unsigned char lead = s[0];
  auto continuation = [&](int k) { return s[k] >= 0x80 && s[k] <= 0xBF; };
  if (lead >= 0xC2 && lead <= 0xDF) return continuation(1) ? 2 : 0;
  if (lead >= 0xE0 && lead <= 0xEF) {
    if (!continuation(1) || !continuation(2)) return 0;
    if (lead == 0xE0 && s[1] < 0xA0) return 0;  // overlong
    if (lead == 0xED && s[1] > 0x9F) return 0;  // surrogates
    if (lead == 0xEF && s[1] == 0xBF && s[2] >= 0xBE) return 0;  // U+FFFE and U+FFFF
    return 3;
  }
  if (lead >= 0xF0 && lead <= 0xF4) {
    if (!continuation(1) || !continuation(2) || !continuation(3)) return 0;
    if (lead == 0xF0 && s[1] < 0x90) return 0;  // overlong
    if (lead == 0xF4 && s[1] > 0x8F) return 0;  // beyond U+10FFFF
    return 4;
  }
  return 0;
}

std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));

std::string Format(const char* format, ...) {
  // Output longer than 4095 characters is cut off by vsnprintf.
  char buffer[4096];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  return buffer;
}

// Opens a group whose fill and stroke both use one colour; every drawing element written after it
// inherits these until it is closed.
std::string GroupElement(u32 colour, u32 width) {
  return Format("\n<g fill=\"#%06lx\" stroke=\"#%06lx\" stroke-width=\"%li\" >", RgbOf(colour), RgbOf(colour),
                static_cast<long>(width));
}

}  // namespace

namespace vo {

void AppendXmlText(std::string* out, const char* text) {
  if (!text) return;
  const auto* s = reinterpret_cast<const unsigned char*>(text);
  while (*s) {
    // Control bytes other than tab, LF and CR become spaces. Quotes pass unchanged because the
    // result is used only as element content.
    const unsigned char c = *s;
    if (c == '&') *out += "&amp;";
    else if (c == '<') *out += "&lt;";
    else if (c == '>') *out += "&gt;";
    else if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') *out += ' ';
    else if (c < 0x80) *out += static_cast<char>(c);
    else if (int n = Utf8SequenceLength(s)) {
      out->append(reinterpret_cast<const char*>(s), n);
      s += n;
      continue;
    } else {  // a byte of an 8-bit code page: its Latin-1 character
      *out += static_cast<char>(0xC0 | (c >> 6));
      *out += static_cast<char>(0x80 | (c & 0x3F));
    }
    ++s;
  }
}

u64 SvgDriver(u64 device, u32 operation, i64 a, i64 b, i64 c, i64 d, void* pointer) {
  // The device handle is the address of the cVoSVG that the window was built with.
  auto* svg = reinterpret_cast<cVoSVG*>(device);
  if (!svg) return 0;
  const auto* state = static_cast<const GraphicsState*>(pointer);
  std::string element;
  switch (operation) {
    case DRV_APPLY_STATE:
      if (!state) return 0;
      element = GroupElement(state->lineColour, state->lineWidth);
      // No group is closed here; openGroups counts every open group, so Close can close each of
      // them.
      ++svg->openGroups;
      break;
    case DRV_FILL_STYLE:
    case DRV_LINE_STYLE:
      if (!state) return 0;
      // One group is swapped for another, so a style change does not deepen the nesting.
      if (svg->openGroups > 0) {
        element = "\n</g>";
        --svg->openGroups;
      }
      element += GroupElement(operation == DRV_FILL_STYLE ? state->fillColour : state->lineColour, state->lineWidth);
      ++svg->openGroups;
      break;
    case DRV_FONT:
      if (state) svg->fontSize = static_cast<i32>(state->fontSize);
      return 0;
    case DRV_POINT:
      element = Format("\n <circle cx=\"%" PRIi64 "\" cy=\"%" PRIi64 "\" r=\"%li\" />", a, b, 1L);
      break;
    case DRV_LINE:
      // A zero-length line is drawn as a dot of radius 1.
      if (a == c && b == d) return SvgDriver(device, DRV_POINT, a, b, 0, 0, pointer);
      element = Format("\n<line x1=\"%" PRIi64 "\" y1=\"%" PRIi64 "\" x2=\"%" PRIi64 "\" y2=\"%" PRIi64 "\" ", a,
                       b, c, d);
      if (state && state->lineStyle != 0) element += "stroke-dasharray=\"10 5\" ";
      element += "/>";
      break;
    case DRV_FILL_RECT:
      // The rectangle's top edge is d and its bottom edge is b in device y, which grows downward;
      // the height is therefore b - d.
      element = Format("\n<rect x=\"%" PRIi64 "\" y=\"%" PRIi64 "\" width=\"%" PRIi64 "\" height=\"%" PRIi64
                       "\" />",
                       a, d, c - a, b - d);
      break;
    case DRV_FRAME_RECT:
      element = Format("\n<path d= \" M % " PRIi64 " % " PRIi64 " L %" PRIi64 " %" PRIi64 " L %" PRIi64
                       " %" PRIi64 " L %" PRIi64 " %" PRIi64 " Z \" fill=\"transparent\" />",
                       a, b, a, d, c, d, c, b);
      break;
    case DRV_PATH_MOVE:
      element = Format("\n<path d= \" M % " PRIi64 " % " PRIi64 " ", a, b);
      break;
    case DRV_PATH_LINE:
      // The end point comes from c and d, not from a and b.
      element = Format(" L %" PRIi64 " %" PRIi64 " ", c, d);
      break;
    case DRV_PATH_ARC: {
      if (b < 1 || b > 4) return 0;
      // b selects the arc flags: 1 gives (0,0), 2 gives (0,1), 3 gives (1,0) and 4 gives (1,1). a
      // is used as both radii.
      const int largeArc = b >= 3 ? 1 : 0, sweep = (b == 2 || b == 4) ? 1 : 0;
      element = Format(" A %" PRIi64 " %" PRIi64 " 0 %d %d %" PRIi64 " %" PRIi64 " ", a, a, largeArc, sweep, c, d);
      break;
    }
    case DRV_PATH_CLOSE:
      element = " Z \" />";
      break;
    case DRV_TEXT: {
      const char* text = static_cast<const char*>(pointer);
      if (!text) return 0;
      element = Format("\r\n<text x=\"%" PRIi64 "\" y=\"%" PRIi64 "\" font-size=\"%i\"> ", a, b, svg->fontSize);
      AppendXmlText(&element, text);
      element += " </text>";
      break;
    }
    case DRV_TEXT_HEIGHT:
      // The font size stands in for the text height, and text width is not measured (0).
      return static_cast<u64>(static_cast<i64>(svg->fontSize));
    case DRV_TEXT_WIDTH:
      return 0;
    case DRV_DEVICE_HEIGHT:
      return svg->height;
    case DRV_DEVICE_WIDTH:
      return svg->width;
    default:
      return 0;
  }
  svg->Write(element.c_str());
  return 0;
}

}  // namespace vo

// ---- cVoSVG --------------------------------------------------------------------------------

cVoSVG::cVoSVG(u32 pictureWidth, u32 pictureHeight)
    : word(0),
      header(kHeader),
      file(0),
      fileName(nullptr),
      width(pictureWidth),
      height(pictureHeight),
      openGroups(0),
      fontSize(kInitialFontSize),
      failure(0) {}

// The result of Close is not used here; the file name is released after the file.
cVoSVG::~cVoSVG() {
  Close();
  Kill(fileName);
}

u32 cVoSVG::Create(const wch* path, u32 flags) {
  // A writer can be reused: the previous file is closed and the failure status and group count are
  // cleared.
  Close();
  file = 0;
  Kill(fileName);
  failure = 0;
  openGroups = 0;
  u32 openWord = kOpenWord;
  if (flags & SVG_NO_OVERWRITE_QUESTION) openWord &= ~kOverwriteQuestion;

  wch* chosen = nullptr;
  if (!path || !*path) {
    chosen = NewOsFileSelectDialog(u"Create a new SVG file", u"D:", u"svg", u".svg|*.svg|", openWord, nullptr,
                                   nullptr);
    // A cancelled dialog also gives VO_ERR_FILE_SYSTEM.
    if (!chosen) return VO_ERR_FILE_SYSTEM;
    path = chosen;
  }
  // path may point into chosen, so the copy is taken before chosen is killed.
  fileName = NewCopyString(path, 0, VO_ALL);
  Kill(chosen);
  // Written beside the path and put in its place by Close: a file it replaces stays whole
  // until the new one is.
  replacement = std::make_unique<vo::os::ReplacementFile>();
  if (!replacement->Begin(vo::os::ToSystemPath(fileName))) {
    ReleaseFile();
    return VO_ERR_FILE_SYSTEM;
  }
  file = replacement->Handle();

  std::string start = header;
  start += "<svg viewBox = \"0 0 " + std::to_string(width) + " " + std::to_string(height) + "\">";
  // A failed write has already recorded its status through Fail.
  return Write(start.c_str()) ? 0 : failure;
}

// Closes the file: one that Close put in place stays there, any other is given up.
void cVoSVG::ReleaseFile() {
  replacement.reset();
  file = 0;
}

// Keeps the file-system status of a failure (53 disk full, ...), 48 for any other, and gives
// the file up.
void cVoSVG::Fail(u32 osStatus) {
  // For example, status 53 is kept as it is, and an operating-system code outside 48 to 63 is
  // reported as VO_ERR_FILE_SYSTEM.
  failure = (osStatus >= kFirstFileStatus && osStatus <= kLastFileStatus) ? osStatus : VO_ERR_FILE_SYSTEM;
  ReleaseFile();
}

bool cVoSVG::Write(const char* text) {
  if (!IsOpen()) return false;
  // On failure, Fail records the status and gives the file up, so later writes return false at
  // once.
  if (FileWriteA(file, text)) return true;
  Fail(OsLastError);
  return false;
}

bool cVoSVG::Close() {
  if (!IsOpen()) {
    openGroups = 0;
    // With no file open, the result is just whether an earlier failure was recorded.
    return failure == 0;
  }
  bool written = true;
  // The count always goes down to 0, even after a write has failed.
  for (; openGroups > 0; --openGroups)
    if (written) written = Write("\n</g>");
  if (written) written = Write("\n</svg>");
  if (written) written = Write("\n</svg>");
  if (!IsOpen()) return false;  // a write failed and gave the file up
  // The new file takes the place of the old one only after every closing tag has been written.
  if (!replacement->Commit()) {
    Fail(FetchOsLastError());
    return false;
  }
  ReleaseFile();
  return true;
}

// ---- Export --------------------------------------------------------------------------------

VO_API u32 GrobToSvgFile(u32 flags, cGrob* object, u32 width, u32 height, const wch* path) {
  if (!object) return VO_ERR_MISSING_INPUT;
  // A width or height of 0 is refused before any file is created.
  if (width == 0 || height == 0) return VO_ERR_ILLEGAL_ARGUMENT;  // a picture without area
  cVoSVG writer(width, height);
  if (u32 status = writer.Create(path, flags)) return status;
  {
    // The window lives only inside this block, so it is gone before the writer closes the file it
    // drew into.
    cVoGw window(reinterpret_cast<u64>(&writer), vo::SvgDriver);
    if (const cVoGw* source = object->window) {
      // The object's own window supplies the user ranges and origins, so the file shows the same
      // view. Without a window, the new window keeps its defaults.
      window.SetXRange(source->userXRange);
      window.SetYRange(source->userYRange);
      window.SetXOrigin(source->userXOrigin);
      window.SetYOrigin(source->userYOrigin);
      // A rotated plot expects its frame rotated: the file shows what the screen shows.
      window.frameFlags = source->frameFlags & (GW_ROTATION_A | GW_ROTATION_B);
    }
    object->Draw(&window, 0);
  }
  // A close that failed without recording a status still reports VO_ERR_FILE_SYSTEM.
  if (!writer.Close()) return writer.Failure() ? writer.Failure() : VO_ERR_FILE_SYSTEM;
  // The file is opened only after it has been closed successfully.
  if (flags & SVG_OPEN_AFTERWARDS) vo::os::ShellOpen("open", vo::os::ToUtf8(writer.fileName));
  return 0;
}
