// headless.cpp -- the display-less Allegro set-up shared by all tests.
#include "support/headless.h"

#include <allegro.h>
#include <unistd.h>

#include <cstring>
#include <ostream>

#include "media/media.h"
#include "platform/platform.h"
#include "support/allegro_signals.h"

namespace {
KEYBOARD_DRIVER silent_keyboard;  // zeroed: lets readkey() return simulated keys
}

void init_headless_allegro() {
  char path[4096];
  ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n > 0) {
    path[n] = '\0';
    char* slash = strrchr(path, '/');
    if (slash) {
      *slash = '\0';
      if (chdir(path) != 0) perror("chdir");
    }
  }
  install_allegro_keeping_signals();
  set_color_depth(32);
  // The X11 window's channel order, so colours behave as in the game.
  _rgb_r_shift_32 = 16;
  _rgb_g_shift_32 = 8;
  _rgb_b_shift_32 = 0;
  memset(&silent_keyboard, 0, sizeof silent_keyboard);
  keyboard_driver = &silent_keyboard;
  ttf_engine_init();
  ttf_set_background(-1);  // as the game's start-up: all text without a background
}

bool load_test_fonts() {
  if (!heading_font) heading_font = ttf_load("gamedata/Mordane.ttf");
  if (!body_font) body_font = ttf_load("gamedata/GenR1.ttf");
  return heading_font && body_font;
}

void set_mouse(int x, int y, int buttons) {
  mouse_x = x;
  mouse_y = y;
  mouse_b = buttons;
  set_frame_pointer(x, y, buttons);  // for input steps called outside a whole frame
}

void queue_key(int scancode, int ascii) { simulate_keypress((scancode << 8) | ascii); }

void clear_keys() {
  clear_keybuf();
  forget_waiting_keys();  // and the keys a frame left for the next
  for (int i = 0; i < KEY_MAX; ++i) key[i] = 0;
}

void advance_retrace(int ticks) { retrace_count += ticks; }

Rgb pixel_at(BITMAP* bitmap, int x, int y) {
  int c = getpixel(bitmap, x, y);
  return {getr32(c), getg32(c), getb32(c)};
}

std::string to_string(const Rgb& c) {
  return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ")";
}

bool is_mask_colour(BITMAP* bitmap, int x, int y) {
  return pixel_at(bitmap, x, y) == Rgb{255, 0, 255};
}

std::string fixture_path(const std::string& name) { return std::string(PIPWOLD_FIXTURES) + "/" + name; }
