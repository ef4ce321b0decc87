/*
 * Draws the program's pictures in code as XPM text that Fl_Pixmap reads. A Picture holds one
 * string per row, each character a colour code; Fill, Peaks and Text paint into those rows, and
 * Xpm then turns them into the header, colour and row lines. The logo and the icon each come from
 * a function-local static Picture built on first call, so the lines their pixmaps point at last as
 * long as the program. The Setup and Exit menu pictures are fixed static XPM arrays instead.
 */
#include "app/pictures.h"

#include <FL/Fl_Pixmap.H>
#include <FL/Fl_RGB_Image.H>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "runtime/vo_types.h"

namespace {

// Each code is the first character of a colour line in Xpm; a new code needs its own line there
// and a larger colour count in the header.
constexpr char kBlue = 'b', kGrey = 'g', kClear = ' ';

// An XPM picture drawn pixel by pixel, kept alive for the pixmaps made from it.
class Picture {
 public:
  Picture(int width, int height) : width_(width), height_(height), rows_(height, std::string(width, kClear)) {}

  void Set(int x, int y, char colour) {
    // Points outside the picture are dropped, so Fill, Peaks and Text may reach past the edges.
    if (x >= 0 && x < width_ && y >= 0 && y < height_) rows_[y][x] = colour;
  }
  void Fill(int x0, int y0, int x1, int y1, char colour) {
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) Set(x, y, colour);
  }
  // Lorentzian lines standing on a baseline: the decays of a diffusion series, seen as the
  // first spectrum of the series.
  void Peaks(int x0, int x1, int baseline, std::initializer_list<std::pair<f64, f64>> lines, f64 width) {
    for (int x = x0; x < x1; ++x) {
      f64 height = 0.0;
      for (const auto& [centre, top] : lines) {
        // Each line adds top / (1 + u²): its full top at its centre and half of it one width away.
        // For the logo line at 28 with top 62 and width 3.5, x = 31.5 gives u = 1 and adds 31.
        const f64 u = (x - centre) / width;
        height += top / (1.0 + u * u);
      }
      // One column, from the rounded height above the baseline down to it; a height below 0.5
      // fills nothing, because y0 equals y1.
      Fill(x, baseline - static_cast<int>(height + 0.5), x + 1, baseline, kBlue);
    }
  }
  // Text in a 5 x 7 block font, each dot `scale` pixels wide.
  void Text(const char* text, int x, int y, int scale, int gap, char colour) {
    for (; *text; ++text, x += 5 * scale + gap) {
      // A character with no glyph, such as a space, leaves a blank cell of the same width.
      const char* const* glyph = Glyph(*text);
      for (int row = 0; glyph && row < 7; ++row)
        for (int column = 0; column < 5; ++column)
          if (glyph[row][column] == '#')
            Fill(x + column * scale, y + row * scale, x + (column + 1) * scale, y + (row + 1) * scale, colour);
    }
  }

  // The XPM lines: size, the three colours, the rows. Made once: the pixmaps keep pointing
  // at them.
  const char* const* Xpm() {
    // The lines are built on the first call only, so anything drawn after it is not shown; header_
    // and rows_ must not change, since xpm_ keeps their c_str pointers.
    if (!xpm_.empty()) return xpm_.data();
    // Width, height, three colours, one character per pixel.
    header_ = std::to_string(width_) + " " + std::to_string(height_) + " 3 1";
    xpm_.push_back(header_.c_str());
    xpm_.push_back("  c None");
    xpm_.push_back("b c #0070E0");
    xpm_.push_back("g c #505050");
    for (const std::string& row : rows_) xpm_.push_back(row.c_str());
    return xpm_.data();
  }

 private:
  static const char* const* Glyph(char c) {
    static const char* const kT[] = {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."};
    static const char* const kA[] = {".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"};
    static const char* const kR[] = {"####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"};
    static const char* const kN[] = {"#...#", "##..#", "#.#.#", "#..##", "#...#", "#...#", "#...#"};
    static const char* const kI[] = {".###.", "..#..", "..#..", "..#..", "..#..", "..#..", ".###."};
    static const char* const kK[] = {"#...#", "#..#.", "#.#..", "##...", "#.#..", "#..#.", "#...#"};
    switch (c) {
      case 'T': return kT;
      case 'A': return kA;
      case 'R': return kR;
      case 'N': return kN;
      case 'I': return kI;
      case 'K': return kK;
      default: return nullptr;
    }
  }

  int width_, height_;
  std::vector<std::string> rows_;
  std::string header_;
  std::vector<const char*> xpm_;
};

Picture& LogoDrawing() {
  static Picture logo = [] {
    Picture p(390, 95);
    p.Peaks(4, 118, 80, {{28.0, 62.0}, {62.0, 38.0}, {96.0, 22.0}}, 3.5);
    p.Fill(4, 80, 118, 82, kGrey);
    p.Text("TARNIK", 128, 24, 7, 10, kBlue);
    p.Fill(128, 80, 386, 82, kGrey);
    return p;
  }();
  return logo;
}

}  // namespace

// Each call gives a new pixmap over the same shared lines; deleting it leaves the drawing intact.
Fl_Pixmap* NewLogoPicture() { return new Fl_Pixmap(LogoDrawing().Xpm()); }

// Three sliders with their knobs.
Fl_Pixmap* SetupMenuPicture() {
  static const char* const kXpm[] = {
      "16 16 3 1",        "  c None",         "b c #0070E0",      "g c #505050",
      "                ", "                ", "   bbb          ", "gggbbbgggggggg  ",
      "   bbb          ", "                ", "         bbb    ", "gggggggggbbbgg  ",
      "         bbb    ", "                ", "      bbb       ", "ggggggbbbggggg  ",
      "      bbb       ", "                ", "                ", "                ",
  };
  static Fl_Pixmap picture(kXpm);
  return &picture;
}

// An open door with an arrow leading out.
Fl_Pixmap* ExitMenuPicture() {
  static const char* const kXpm[] = {
      "15 17 3 1",       "  c None",        "b c #0070E0",     "g c #505050",     "  ggggggggg    ",
      "  g       g    ", "  g       g    ", "  g       g    ", "  g    b  g    ", "  g    bb g    ",
      "  g bbbbbbb    ", "  g bbbbbbbb   ", "  g bbbbbbb    ", "  g    bb g    ", "  g    b  g    ",
      "  g       g    ", "  g       g    ", "  g       g    ", "  g       g    ", "  ggggggggg    ",
      "               ",
  };
  static Fl_Pixmap picture(kXpm);
  return &picture;
}

const Fl_RGB_Image* WindowIcon() {
  static Picture drawing = [] {
    Picture p(32, 32);
    p.Peaks(1, 31, 27, {{8.0, 22.0}, {17.0, 14.0}, {25.0, 8.0}}, 1.5);
    p.Fill(1, 27, 31, 29, kGrey);
    return p;
  }();
  static Fl_Pixmap pixmap(drawing.Xpm());
  // Converting the pixmap fills its transparent pixels with white, which the icon's RGB data
  // cannot leave clear.
  static Fl_RGB_Image icon(&pixmap, FL_WHITE);
  return &icon;
}
