// display_check.cpp -- compares what reached a memory display with a full redraw, frame by frame.
#include "support/display_check.h"

#include <allegro.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "screens/screens.h"

void start_display_check(DisplayCheck& check) {
  if (!check.display) check.display = create_bitmap(SCREEN_WIDTH, SCREEN_HEIGHT);
  if (!check.fresh) check.fresh = create_bitmap(SCREEN_WIDTH, SCREEN_HEIGHT);
  clear_to_color(check.display, makecol(4, 5, 6));
  use_memory_display(check.display);
}

std::string differing_pixels_box(BITMAP* a, BITMAP* b) {
  int left = a->w, top = a->h, right = -1, bottom = -1;
  long count = 0;
  for (int y = 0; y < a->h; ++y) {
    if (std::memcmp(a->line[y], b->line[y], static_cast<size_t>(a->w) * 4) == 0) continue;
    const uint32_t* p = reinterpret_cast<const uint32_t*>(a->line[y]);
    const uint32_t* q = reinterpret_cast<const uint32_t*>(b->line[y]);
    for (int x = 0; x < a->w; ++x) {
      if (p[x] == q[x]) continue;
      ++count;
      left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
    }
  }
  if (right < 0) return "";
  return std::to_string(count) + " pixels in (" + std::to_string(left) + ", " + std::to_string(top) + ")-(" +
         std::to_string(right) + ", " + std::to_string(bottom) + ")";
}

std::string check_displayed_frame(DisplayCheck& check) {
  ++check.frames_compared;
  clear_to_color(check.fresh, makecol(1, 2, 3));
  draw_whole_screen(check.fresh);
  const FrameInput& input = frame_input();
  put_cursor_on(check.fresh, shell.cursor_image, input.mouse_x, input.mouse_y);
  const std::string box = differing_pixels_box(check.display, check.fresh);
  if (box.empty()) return "";
  return "screen " + std::to_string(shell.current_screen) + (rules_page_open() ? " (rules page)" : "") +
         ": the display differs from a full redraw in " + box;
}
