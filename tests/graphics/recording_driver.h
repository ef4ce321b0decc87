// A graphics driver for tests: it records every operation with its arguments, a copy of the
// graphics state (or the text, for the text operations) and answers the size and text
// questions from its settings. Its device handle is the address of the RecordingDevice, so
// several devices can record side by side.
//
// Any test folder can use it: #include "graphics/recording_driver.h".
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "graphics/graphics_driver.h"

namespace graphics_test {

struct DriverCall {
  u64 device;
  u32 op;
  i64 a, b, c, d;
  GraphicsState state;  // a copy for the state and drawing operations, zeros for text ones
  std::string text;     // DRV_TEXT and DRV_TEXT_WIDTH
};

class RecordingDevice {
 public:
  RecordingDevice(i64 deviceWidth, i64 deviceHeight) : width(deviceWidth), height(deviceHeight) {}

  u64 Handle() const { return reinterpret_cast<u64>(this); }

  static u64 Driver(u64 device, u32 op, i64 a, i64 b, i64 c, i64 d, void* pointer) {
    auto* self = reinterpret_cast<RecordingDevice*>(device);
    if (!self) return 0;
    DriverCall call{device, op, a, b, c, d, GraphicsState{}, {}};
    const bool textOperation = op == DRV_TEXT || op == DRV_TEXT_WIDTH;
    if (textOperation && pointer) call.text = static_cast<const char*>(pointer);
    if (!textOperation && pointer) std::memcpy(&call.state, pointer, sizeof call.state);
    self->calls.push_back(call);
    switch (op) {
      case DRV_DEVICE_HEIGHT: return static_cast<u64>(self->height);
      case DRV_DEVICE_WIDTH: return static_cast<u64>(self->width);
      case DRV_TEXT_HEIGHT: return static_cast<u64>(self->textHeight);
      case DRV_TEXT_WIDTH: return static_cast<u64>(self->charWidth * static_cast<i64>(call.text.size()));
      default: return 0;
    }
  }

  std::vector<DriverCall> Of(u32 op) const {
    std::vector<DriverCall> found;
    for (const DriverCall& call : calls)
      if (call.op == op) found.push_back(call);
    return found;
  }
  std::size_t Count(u32 op) const { return Of(op).size(); }
  std::vector<std::string> Texts() const {
    std::vector<std::string> texts;
    for (const DriverCall& call : Of(DRV_TEXT)) texts.push_back(call.text);
    return texts;
  }
  void Clear() { calls.clear(); }

  // Where a recorded text lies on the device: its baseline starts at (a, b), it reaches the
  // text height above the baseline and `perChar` a character along it. The driver's own
  // character width serves unless the caller names the width the drawing assumed (a driver
  // that measures no text, as an SVG file, leaves the drawing to estimate it).
  struct Box {
    i64 left, top, right, bottom;
  };
  Box TextBox(const DriverCall& text) const { return TextBox(text, static_cast<f64>(charWidth)); }
  Box TextBox(const DriverCall& text, f64 perChar) const {
    const i64 width = static_cast<i64>(perChar * static_cast<f64>(text.text.size()) + 0.5);
    return {text.a, text.b - textHeight, text.a + width, text.b};
  }
  bool WhollyInside(const Box& box) const {
    return box.left >= 0 && box.right <= width && box.top >= 0 && box.bottom <= height;
  }
  bool WhollyOutside(const Box& box) const {
    return box.right <= 0 || box.left >= width || box.bottom <= 0 || box.top >= height;
  }

  // The texts drawn whole inside the device, and those cut at its edge (partly inside, partly
  // out): a label nobody can read whole. Texts wholly outside are in neither list.
  std::vector<std::string> TextsInside() const { return TextsInside(static_cast<f64>(charWidth)); }
  std::vector<std::string> TextsInside(f64 perChar) const {
    return TextsWhere([&](const Box& box) { return WhollyInside(box); }, perChar);
  }
  std::vector<std::string> TextsCut() const { return TextsCut(static_cast<f64>(charWidth)); }
  std::vector<std::string> TextsCut(f64 perChar) const {
    return TextsWhere([&](const Box& box) { return !WhollyInside(box) && !WhollyOutside(box); }, perChar);
  }

  i64 width, height;
  i64 textHeight = 12;  // answer of DRV_TEXT_HEIGHT
  i64 charWidth = 0;    // DRV_TEXT_WIDTH answers this times the text's length
  std::vector<DriverCall> calls;

 private:
  template <typename Test>
  std::vector<std::string> TextsWhere(Test test, f64 perChar) const {
    std::vector<std::string> texts;
    for (const DriverCall& call : calls)
      if (call.op == DRV_TEXT && test(TextBox(call, perChar))) texts.push_back(call.text);
    return texts;
  }
};

}  // namespace graphics_test
