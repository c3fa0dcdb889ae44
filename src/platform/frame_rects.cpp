// frame_rects.cpp -- the rectangles a frame sends to the display, clipped to the frame and joined
// where they overlap, so no pixel of an overlap travels twice.
#include <allegro.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

#include "platform/platform.h"

namespace {

FrameRect bounds(const FrameRect& a, const FrameRect& b) {
  const int x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
  const int x1 = std::max(a.x + a.w, b.x + b.w), y1 = std::max(a.y + a.h, b.y + b.h);
  return {x0, y0, x1 - x0, y1 - y0};
}

long long area(const FrameRect& r) { return static_cast<long long>(r.w) * r.h; }

}  // namespace

bool rects_overlap(const FrameRect& a, const FrameRect& b) {
  return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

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
        if (!rects_overlap(rects[i], rects[j]) || area(box) > area(rects[i]) + area(rects[j])) continue;
        rects[i] = box;
        rects.erase(rects.begin() + static_cast<long>(j));
        joined = true;
      }
  }
}

namespace {

// Rows of differing pixels closer than this join one band: a box's own request costs more than
// a few unchanged rows.
constexpr int BAND_JOIN_GAP = 16;

int row_bytes(BITMAP* b) { return b->w * ((bitmap_color_depth(b) + 7) / 8); }

// The first and one past the last differing column of row y, as bytes; {0, 0} where it is the same.
std::pair<int, int> differing_bytes(BITMAP* before, BITMAP* after, int y) {
  const unsigned char* a = before->line[y];
  const unsigned char* b = after->line[y];
  const int n = row_bytes(after);
  if (std::memcmp(a, b, n) == 0) return {0, 0};
  int first = 0, last = n;
  while (a[first] == b[first]) ++first;
  while (a[last - 1] == b[last - 1]) --last;
  return {first, last};
}

}  // namespace

std::vector<FrameRect> changed_boxes(BITMAP* before, BITMAP* after, int most) {
  std::vector<FrameRect> boxes;
  if (!before || !after || before->w != after->w || before->h != after->h || most <= 0 ||
      bitmap_color_depth(before) != bitmap_color_depth(after))
    return {{0, 0, after ? after->w : 0, after ? after->h : 0}};
  const int bytes_per_pixel = (bitmap_color_depth(after) + 7) / 8;
  int band_x0 = 0, band_x1 = 0, band_y0 = -1, band_y1 = 0;  // bytes across, rows down
  auto close_band = [&] {
    if (band_y0 < 0) return;
    const int x0 = band_x0 / bytes_per_pixel, x1 = (band_x1 + bytes_per_pixel - 1) / bytes_per_pixel;
    boxes.push_back({x0, band_y0, x1 - x0, band_y1 - band_y0});
    band_y0 = -1;
  };
  for (int y = 0; y < after->h; ++y) {
    const auto [first, last] = differing_bytes(before, after, y);
    if (first == last) continue;
    if (band_y0 >= 0 && y - band_y1 >= BAND_JOIN_GAP && static_cast<int>(boxes.size()) + 1 < most) close_band();
    if (band_y0 < 0) {
      band_y0 = y;
      band_x0 = first;
      band_x1 = last;
    }
    band_x0 = std::min(band_x0, first);
    band_x1 = std::max(band_x1, last);
    band_y1 = y + 1;
  }
  close_band();
  return boxes;
}

namespace {

// The first and one past the last column of row y that masked_blit draws; {0, 0} where none is.
std::pair<int, int> drawn_columns(BITMAP* sprite, int w, int y) {
  const int mask = bitmap_mask_color(sprite);
  int first = 0, last = w;
  if (bitmap_color_depth(sprite) == 32) {
    const auto* row = reinterpret_cast<const uint32_t*>(sprite->line[y]);
    const auto masked = static_cast<uint32_t>(mask);
    while (first < w && row[first] == masked) ++first;
    while (last > first && row[last - 1] == masked) --last;
  } else {
    while (first < w && getpixel(sprite, first, y) == mask) ++first;
    while (last > first && getpixel(sprite, last - 1, y) == mask) --last;
  }
  return first < last ? std::pair{first, last} : std::pair{0, 0};
}

}  // namespace

std::vector<FrameRect> drawn_boxes(BITMAP* sprite, int w, int h, int rows) {
  std::vector<FrameRect> boxes;
  if (!sprite || rows <= 0) return boxes;
  w = std::min(w, sprite->w);
  h = std::min(h, sprite->h);
  for (int top = 0; top < h; top += rows) {
    const int bottom = std::min(h, top + rows);
    int x0 = w, x1 = 0;
    for (int y = top; y < bottom; ++y) {
      const auto [first, last] = drawn_columns(sprite, w, y);
      if (first == last) continue;
      x0 = std::min(x0, first);
      x1 = std::max(x1, last);
    }
    if (x0 < x1) boxes.push_back({x0, top, x1 - x0, bottom - top});
  }
  return boxes;
}

void join_boxes_in_rows(std::vector<FrameRect>& boxes) {
  std::sort(boxes.begin(), boxes.end(), [](const FrameRect& a, const FrameRect& b) {
    return a.y != b.y ? a.y < b.y : a.h != b.h ? a.h < b.h : a.x < b.x;
  });
  size_t kept = 0;
  for (size_t i = 0; i < boxes.size(); ++i) {
    const FrameRect box = boxes[i];
    if (box.w <= 0 || box.h <= 0) continue;
    if (kept > 0) {
      FrameRect& last = boxes[kept - 1];
      if (last.y == box.y && last.h == box.h && box.x <= last.x + last.w) {
        last.w = std::max(last.x + last.w, box.x + box.w) - last.x;
        continue;
      }
    }
    boxes[kept++] = box;
  }
  boxes.resize(kept);
}

FrameRect measured_drawing_area(const std::function<void(BITMAP*)>& draw) {
  BITMAP* blank[2] = {create_bitmap(SCREEN_WIDTH, SCREEN_HEIGHT), create_bitmap(SCREEN_WIDTH, SCREEN_HEIGHT)};
  FrameRect area{0, 0, 0, 0};
  if (blank[0] && blank[1]) {
    const int colours[2] = {makecol(0, 0, 0), makecol(255, 255, 255)};
    int x0 = SCREEN_WIDTH, y0 = SCREEN_HEIGHT, x1 = 0, y1 = 0;
    for (int k = 0; k < 2; ++k) {
      clear_to_color(blank[k], colours[k]);
      draw(blank[k]);
      const bool rows_of_32 = bitmap_color_depth(blank[k]) == 32;
      for (int y = 0; y < SCREEN_HEIGHT; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(blank[k]->line[y]);
        for (int x = 0; x < SCREEN_WIDTH; ++x) {
          const int pixel = rows_of_32 ? static_cast<int>(row[x]) : getpixel(blank[k], x, y);
          if (pixel == colours[k]) continue;
          x0 = std::min(x0, x), x1 = std::max(x1, x + 1), y0 = std::min(y0, y), y1 = std::max(y1, y + 1);
        }
      }
    }
    if (x0 < x1) area = {x0, y0, x1 - x0, y1 - y0};
  }
  for (BITMAP* b : blank)
    if (b) destroy_bitmap(b);
  return area;
}
