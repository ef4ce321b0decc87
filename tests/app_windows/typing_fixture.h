// A person at the keyboard and the mouse, in a window test: keys and clicks handed to the
// toolkit as it hands them on to the windows, from its own loop.
#pragma once

#include <FL/Fl.H>
#include <FL/Fl_Window.H>

#include <cstring>
#include <deque>
#include <initializer_list>

#include "window_fixture.h"

namespace window_test {

struct Keystroke {
  int key;
  int state = 0;
  const char* text = "";
};

// The keys not yet typed. Each goes to the toolkit from its own loop, a moment after the one
// before: a key that pops up a menu starts the menu's own loop, which then takes the next keys,
// as it would a person's.
inline std::deque<Keystroke> gKeys;

inline void TypeNextKey(void*) {
  if (gKeys.empty()) return;
  const Keystroke k = gKeys.front();
  gKeys.pop_front();
  if (!gKeys.empty()) Fl::add_timeout(0.05, TypeNextKey);
  // The toolkit may change the text it is handed (it tries a shortcut in the other case too).
  static char text[8];
  std::strncpy(text, k.text, sizeof text - 1);
  Fl::e_keysym = k.key;
  Fl::e_state = k.state;
  Fl::e_text = text;
  Fl::e_length = static_cast<int>(std::strlen(text));
  Fl_Window* target = Fl::grab() ? Fl::grab() : Fl::modal() ? Fl::modal() : Fl::first_window();
  Fl::handle(FL_KEYBOARD, target);
}

// Types the keys into the window that takes them: an open menu, else the modal dialog, else the
// window shown last.
inline void Type(std::initializer_list<Keystroke> keys) {
  gKeys.assign(keys);
  Fl::add_timeout(0.05, TypeNextKey);
  for (int i = 0; i < 400 && !gKeys.empty(); ++i) Fl::wait(0.05);
  Settle();
}

// A click on a widget of a window; the keys given are typed while the click is held (into the
// menu it pops up).
inline void ClickOn(Fl_Window* window, Fl_Widget* widget, std::initializer_list<Keystroke> keysWhileHeld = {}) {
  gKeys.assign(keysWhileHeld);
  if (!gKeys.empty()) Fl::add_timeout(0.3, TypeNextKey);
  Fl::e_x = widget->x() + widget->w() / 2;
  Fl::e_y = widget->y() + widget->h() / 2;
  Fl::e_x_root = window->x() + Fl::e_x;
  Fl::e_y_root = window->y() + Fl::e_y;
  Fl::e_keysym = FL_Button + FL_LEFT_MOUSE;
  Fl::e_state = FL_BUTTON1;
  Fl::e_is_click = 1;
  Fl::handle(FL_PUSH, window);
  Fl::e_state = 0;
  Fl::handle(FL_RELEASE, window);
  Settle();
}

}  // namespace window_test
