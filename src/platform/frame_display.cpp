// frame_display.cpp -- which display the frames go to (the window's, or another that fills in the
// same table), and the memory display: a bitmap that receives exactly the 1× pixels sent to it.
#include <allegro.h>

#include "platform/platform.h"

namespace {

BITMAP* memory_target = nullptr;
bool memory_blank = false;  // a new memory display holds nothing the frames sent before it

bool memory_open() { return memory_target != nullptr; }

void send_to_memory(BITMAP* frame, const FrameRect& r, const std::vector<FrameRect>* parts) {
  if (!parts)
    blit(frame, memory_target, r.x, r.y, r.x, r.y, r.w, r.h);
  else
    for (const FrameRect& part : *parts) blit(frame, memory_target, part.x, part.y, part.x, part.y, part.w, part.h);
}

// It keeps all it was sent: only a new one asks for a whole frame, once.
bool memory_needs_whole_frame() {
  const bool blank = memory_blank;
  memory_blank = false;
  return blank;
}

constexpr FrameDisplay memory_display{memory_open, send_to_memory, memory_needs_whole_frame};

const FrameDisplay* current_display = nullptr;

const FrameDisplay& current() { return current_display ? *current_display : window_frame_display(); }

}  // namespace

void use_frame_display(const FrameDisplay& display) { current_display = &display; }

void use_memory_display(BITMAP* memory) {
  memory_target = memory;
  memory_blank = memory != nullptr;
  current_display = memory ? &memory_display : nullptr;
}

bool display_open() { return current().open(); }

bool display_needs_whole_frame() { return current().needs_whole_frame(); }

void display_rectangle(BITMAP* frame, int x, int y, int w, int h) { current().send(frame, {x, y, w, h}, nullptr); }

void display_parts(BITMAP* frame, const FrameRect& bounds, const std::vector<FrameRect>& parts) {
  current().send(frame, bounds, &parts);
}
