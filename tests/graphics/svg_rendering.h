// SVG files drawn as pixels for the tests that look at them: rsvg-convert renders the file,
// ImageMagick gives the raw RGB values back.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "runtime/file_fixture.h"
#include "runtime/vo_types.h"

namespace svg_test {

inline bool RunTool(const std::string& command) {
  return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

// ImageMagick's converter from the package itself.
inline std::string Convert() { return std::filesystem::exists("/usr/bin/convert") ? "/usr/bin/convert" : "convert"; }

// An RGB image read back from a rendering of the file.
struct Picture {
  i64 width = 0, height = 0;
  std::string rgb;
  const unsigned char* At(i64 c, i64 r) const {
    return reinterpret_cast<const unsigned char*>(rgb.data() + 3 * (r * width + c));
  }
  bool IsRed(i64 c, i64 r) const {
    const unsigned char* p = At(c, r);
    // The curve's dark red, also where anti-aliasing blends it with the white background.
    return p[0] - p[1] > 50 && p[0] - p[2] > 50;
  }
};

// The file's outer svg element has no size of its own: it fills whatever viewport shows it
// (a browser window). The rendering gives it a viewport of the picture's size, as such a
// window would; without one the renderer sizes the picture from the extent of its content.
inline Picture Render(const std::string& svg, i64 width, i64 height) {
  Picture picture;
  const std::string shown = svg + ".shown.svg", png = svg + ".png", raw = svg + ".rgb";
  const std::string outer = "<svg xmlns=\"http://www.w3.org/2000/svg\">";
  std::string text = vo_test::ReadWhole(svg);
  const std::size_t at = text.find(outer);
  EXPECT_NE(at, std::string::npos);
  if (at == std::string::npos) return picture;
  text.replace(at, outer.size(), "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(width) +
                                     "\" height=\"" + std::to_string(height) + "\">");
  vo_test::WriteWhole(shown, text);
  EXPECT_TRUE(RunTool("rsvg-convert -b white '" + shown + "' -o '" + png + "'")) << "rsvg-convert " << svg;
  EXPECT_TRUE(RunTool(Convert() + " '" + png + "' -depth 8 'rgb:" + raw + "'")) << "convert " << png;
  picture.rgb = vo_test::ReadWhole(raw);
  if (picture.rgb.size() == static_cast<std::size_t>(3 * width * height)) {
    picture.width = width;
    picture.height = height;
  }
  return picture;
}

}  // namespace svg_test
