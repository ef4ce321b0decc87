#include "app/label_symbols.h"

#include <FL/fl_draw.H>

// Symbols draw in the toolkit's symbol frame: -1 to 1 on both axes, y downwards.

namespace {

// A bar filled with the colour and outlined in its darker shade, as the toolkit draws its own
// box-shaped symbols.
void Bar(double top, double bottom, Fl_Color colour) {
  const double left = -0.65, right = 0.65;
  fl_color(colour);
  fl_begin_polygon();
  fl_vertex(left, top);
  fl_vertex(right, top);
  fl_vertex(right, bottom);
  fl_vertex(left, bottom);
  fl_end_polygon();
  fl_color(fl_darker(colour));
  fl_begin_loop();
  fl_vertex(left, top);
  fl_vertex(right, top);
  fl_vertex(right, bottom);
  fl_vertex(left, bottom);
  fl_end_loop();
}

}  // namespace

void draw_options_symbol(Fl_Color colour) {
  Bar(0.6, 0.4, colour);
  Bar(0.2, 0.0, colour);
  Bar(-0.2, -0.4, colour);
}

void draw_help_symbol(Fl_Color colour) {
  fl_color(colour);
  fl_begin_loop();
  fl_circle(0.0, 0.75, 0.2);
  fl_end_loop();
  static const double kHook[][2] = {{0.0, 0.3},  {0.1, 0.1},   {0.6, -0.4},   {0.5, -0.6},  {0.0, -0.7},   {-0.5, -0.6},
                                    {-0.6, -0.4}, {-0.5, -0.45}, {0.0, -0.5}, {0.25, -0.25}, {-0.1, 0.0}};
  fl_begin_complex_polygon();
  for (const auto& point : kHook) fl_vertex(point[0], point[1]);
  fl_end_complex_polygon();
}

void AddLabelSymbols() {
  fl_add_symbol("options", draw_options_symbol, 1);
  fl_add_symbol("help", draw_help_symbol, 1);
}
