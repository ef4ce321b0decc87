// SVG output: any plot tree drawn into an SVG file through the library's own graphics driver.
//
// The file: an XML declaration, the SVG 1.1 document type, an svg element in the SVG
// namespace holding a second svg element with the viewBox "0 0 width height", then one g
// element per style change (fill and stroke in its one colour) with circle, line, rect,
// path and text elements in device coordinates. Text is XML-escaped; labels are not
// measured (a text width of 0), so centred labels start at their anchor.
//
// A file that cannot be written completely is removed and its failure reported; it is
// never left half-written.
#pragma once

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

class VO_CLASS cVoSVG {
 public:
  cVoSVG(u32 pictureWidth, u32 pictureHeight);
  // Closes the file.
  virtual ~cVoSVG();

  cVoSVG(const cVoSVG&) = delete;
  cVoSVG& operator=(const cVoSVG&) = delete;

  // Creates (or replaces) the file and writes the header: 0, or 48 when no name was chosen
  // or the file cannot be created, or the failure status when the header cannot be written.
  u32 Create(const wch* path, u32 flags);
  // Nothing and false without a file. A failed write closes the file and keeps its status;
  // nothing more is written.
  bool Write(const char* text);
  // Closes the open groups and both svg elements and the file; false when any write of the
  // file failed.
  bool Close();
  // 0, or the status of the first write that failed.
  u32 Failure() const { return failure; }
  // Removes the file this writer made (a regular file only), after a failure.
  void RemoveFile();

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
  void Fail();

  u32 failure;
};

namespace vo {

// The SVG graphics driver; its device handle is the address of a cVoSVG.
u64 SvgDriver(u64 device, u32 operation, i64 a, i64 b, i64 c, i64 d, void* pointer);

// Appends text as XML character data: &, < and > escaped, control characters that XML does
// not allow become blanks, and bytes that are not UTF-8 are read as Latin-1 characters.
void AppendXmlText(std::string* out, const char* text);

}  // namespace vo
