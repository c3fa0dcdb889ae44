// floor_loop.cpp -- the floor the game is measured against: an Allegro program that opens the same
// 800×600 window with the same 70 Hz timer and does nothing but wait for the retrace and present
// one full frame, forever or for a given number of frames.
// Usage: pipwold_floor [FRAMES]   (0 or none: until killed or Escape)
#include <allegro.h>

#include <cstdio>
#include <cstdlib>

namespace {

void frame_timer() {}
END_OF_STATIC_FUNCTION(frame_timer)

}  // namespace

int main(int argc, char** argv) {
  long frames = argc > 1 ? atol(argv[1]) : 0;
  if (allegro_init() != 0) return 1;
  set_window_title("Pipwold floor");
  set_color_depth(32);
  if (set_gfx_mode(GFX_AUTODETECT_WINDOWED, 800, 600, 0, 0) != 0) {
    fprintf(stderr, "can't open the window: %s\n", allegro_error);
    return 1;
  }
  BITMAP* frame = create_bitmap(800, 600);
  if (!frame) return 1;
  clear_to_color(frame, makecol(40, 60, 90));
  install_keyboard();
  install_mouse();
  install_timer();
  LOCK_FUNCTION(frame_timer);
  install_int_ex(frame_timer, BPS_TO_TIMER(70));
  for (long shown = 0; frames == 0 || shown < frames; ++shown) {
    vsync();
    acquire_screen();
    blit(frame, screen, 0, 0, 0, 0, 800, 600);
    release_screen();
    rest(0);
    if (key[KEY_ESC]) break;
  }
  return 0;
}
END_OF_MAIN()
