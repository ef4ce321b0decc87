// SVG output: any plot tree drawn into an SVG file through the library's own graphics driver.
//
// The file: an XML declaration, the SVG 1.1 document type, an svg element in the SVG
// namespace holding a second svg element with the viewBox "0 0 width height", then one g
// element per style change (fill and stroke in its one colour) with circle, line, rect,
// path and text elements in device coordinates. Text is XML-escaped; labels are not
// measured (a text width of 0), so centred labels start at their anchor.
//
// The file is written beside its place and renamed into it once complete (see
// vo::os::ReplacementFile): a file that cannot be written completely is never left
// half-written, and the file it was to replace stays as it was.
#pragma once

#include <memory>
#include <string>

#include "graphics/grob.h"
#include "runtime/files.h"
#include "runtime/vo_types.h"

// Flags of GrobToSvgFile.
enum : u32 {
  SVG_OPEN_AFTERWARDS = 0x1,  // open the finished file with the shell
  SVG_NO_OVERWRITE_QUESTION = 0x2,
};

// Draws the object's tree at width x height into the file at path (null or empty: asks the
// user for one), with the ranges, origins and rotation of the object's window. 0 on
// success; 14 without an object, 26 for a width or height of 0, 48 when no file is chosen
// or it cannot be created, a file-system status (53 disk full, ...) when it cannot be
// written completely.
VO_API u32 GrobToSvgFile(u32 flags, cGrob* object, u32 width, u32 height, const wch* path);

namespace vo::os {
class ReplacementFile;
}

class VO_CLASS cVoSVG {
 public:
  cVoSVG(u32 pictureWidth, u32 pictureHeight);
  // Closes the file as Close does.
  virtual ~cVoSVG();

  cVoSVG(const cVoSVG&) = delete;
  cVoSVG& operator=(const cVoSVG&) = delete;

  // Starts the file that is to be created (or to replace the one at the path) and writes the
  // header: 0, or 48 when no name was chosen or the file cannot be started, or the failure
  // status when the header cannot be written.
  u32 Create(const wch* path, u32 flags);
  // Nothing and false without a file. A failed write gives the file up and keeps its status;
  // nothing more is written, and the path stays as it was.
  bool Write(const char* text);
  // Closes the open groups and both svg elements and puts the file in its place; false when
  // any write failed, and then the path stays as it was.
  bool Close();
  // 0, or the status of the first write that failed.
  u32 Failure() const { return failure; }

  u32 word;  // 0, not used
  const char* header;
  FileHandle file;  // 0 when no file is open
  wch* fileName;    // owned
  u32 width;
  u32 height;
  i32 openGroups;
  i32 fontSize;  // the driver's current font size, per writer

 private:
  bool IsOpen() const { return file != 0 && file != kNoFileHandle; }
  void Fail(u32 osStatus);
  void ReleaseFile();

  u32 failure;
  std::unique_ptr<vo::os::ReplacementFile> replacement;  // the file being written, until Close
};

namespace vo {

// The SVG graphics driver; its device handle is the address of a cVoSVG.
u64 SvgDriver(u64 device, u32 operation, i64 a, i64 b, i64 c, i64 d, void* pointer);

// Appends text as XML character data: &, < and > escaped, control characters that XML does
// not allow become blanks, and bytes that are not UTF-8 are read as Latin-1 characters.
void AppendXmlText(std::string* out, const char* text);

}  // namespace vo
