// headless.h -- Allegro without a display for the tests: memory bitmaps, scripted mouse, keys
// and retrace counter, and the game's fonts loaded from gamedata.
#pragma once

#include <string>

struct BITMAP;

// Called once by the test main: Allegro with no system driver, 32-bit colour in the window's
// channel order, a keyboard that readkey() can drain, text drawn without a background as in the
// game, and the working directory beside gamedata.
void init_headless_allegro();

// Loads heading_font and body_font from gamedata (once) and returns whether both loaded.
bool load_test_fonts();

void set_mouse(int x, int y, int buttons);
void queue_key(int scancode, int ascii = 0);
void clear_keys();
void advance_retrace(int ticks);

// Colour components of one pixel, as {r, g, b}.
struct Rgb {
  int r, g, b;
  bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
};
Rgb pixel_at(BITMAP* bitmap, int x, int y);
std::string to_string(const Rgb& c);
bool is_mask_colour(BITMAP* bitmap, int x, int y);

// Path of a file under tests/fixtures.
std::string fixture_path(const std::string& name);
