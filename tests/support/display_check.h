// display_check.h -- what reached the display, compared with a full redraw after every frame: the
// frame loop presents into a memory display, and the current screen (or the rules page), the note
// and the cursor are drawn afresh into another picture; one stale pixel is a fault.
#pragma once

#include <string>

struct BITMAP;

struct DisplayCheck {
  BITMAP* display = nullptr;
  BITMAP* fresh = nullptr;
  long long frames_compared = 0;
};

// Makes the memory display the frames go to (before the first frame).
void start_display_check(DisplayCheck& check);
// After run_frame: "" when the display shows what a full redraw shows, else where they differ.
std::string check_displayed_frame(DisplayCheck& check);
// "" when the pictures are the same, else the box of the pixels that differ and their count.
std::string differing_pixels_box(BITMAP* a, BITMAP* b);
