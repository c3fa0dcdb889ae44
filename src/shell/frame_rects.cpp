// frame_rects.cpp -- the rectangles a frame sends to the display, clipped to the frame and joined
// where they overlap, so no pixel of an overlap travels twice.
#include <algorithm>
#include <vector>

#include "shell/display.h"

namespace {

bool overlap(const FrameRect& a, const FrameRect& b) {
  return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

FrameRect bounds(const FrameRect& a, const FrameRect& b) {
  const int x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
  const int x1 = std::max(a.x + a.w, b.x + b.w), y1 = std::max(a.y + a.h, b.y + b.h);
  return {x0, y0, x1 - x0, y1 - y0};
}

long long area(const FrameRect& r) { return static_cast<long long>(r.w) * r.h; }

}  // namespace

FrameRect clipped_to_frame(const FrameRect& r) {
  const int x0 = std::max(r.x, 0), y0 = std::max(r.y, 0);
  const int x1 = std::min(r.x + r.w, SCREEN_WIDTH), y1 = std::min(r.y + r.h, SCREEN_HEIGHT);
  return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

void join_overlapping(std::vector<FrameRect>& rects) {
  rects.erase(std::remove_if(rects.begin(), rects.end(), [](const FrameRect& r) { return r.w <= 0 || r.h <= 0; }),
              rects.end());
  // A joined box may overlap a rectangle passed earlier: look again until nothing joins.
  for (bool joined = true; joined;) {
    joined = false;
    for (size_t i = 0; i < rects.size() && !joined; ++i)
      for (size_t j = i + 1; j < rects.size() && !joined; ++j) {
        const FrameRect box = bounds(rects[i], rects[j]);
        if (!overlap(rects[i], rects[j]) || area(box) > area(rects[i]) + area(rects[j])) continue;
        rects[i] = box;
        rects.erase(rects.begin() + static_cast<long>(j));
        joined = true;
      }
  }
}
