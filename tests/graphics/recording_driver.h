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

  i64 width, height;
  i64 textHeight = 12;  // answer of DRV_TEXT_HEIGHT
  i64 charWidth = 0;    // DRV_TEXT_WIDTH answers this times the text's length
  std::vector<DriverCall> calls;
};

}  // namespace graphics_test
