// window.cpp -- the game's window: opening it, its scale, and the pointer's place in game pixels.
#include <allegro.h>

#include "shell/display.h"
#include "shell/settings.h"

bool open_game_window(bool fullscreen) {
  set_window_title("Pipwold");
  set_color_depth(COLOUR_DEPTH);
  int mode = fullscreen ? GFX_AUTODETECT_FULLSCREEN : GFX_AUTODETECT_WINDOWED;
  return set_gfx_mode(mode, SCREEN_WIDTH, SCREEN_HEIGHT, 0, 0) == 0;
}

void change_window_scale(int step) { (void)step; }

void window_to_game(int window_x, int window_y, int& game_x, int& game_y) {
  game_x = window_x;
  game_y = window_y;
}
