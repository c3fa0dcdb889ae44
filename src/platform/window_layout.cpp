// window_layout.cpp -- the window's arithmetic, apart from X: which scale fits a desktop's work
// area, where the window and the full-screen picture stand, and which game pixel a window pixel is.
#include <algorithm>
#include <cmath>

#include "platform/platform.h"

namespace {

// Scales are whole halves (1, 1.5, 2 ...): kept as a count of halves, the picture's size is exact.
int halves(double scale) { return static_cast<int>(std::lround(scale * 2)); }

bool window_fits(double scale, int area_w, int area_h) {
  return SCREEN_WIDTH * halves(scale) <= 2 * area_w && SCREEN_HEIGHT * halves(scale) <= 2 * area_h;
}

}  // namespace

bool is_window_scale(double scale) {
  for (double allowed : window_scales)
    if (scale == allowed) return true;
  return false;
}

double largest_fitting_scale(int area_w, int area_h) {
  double best = window_scales[0];
  for (double scale : window_scales)
    if (window_fits(scale, area_w, area_h)) best = scale;
  return best;
}

double starting_window_scale(double asked, double remembered, const WorkArea& area) {
  if (is_window_scale(asked)) return asked;
  const double fits = largest_fitting_scale(area.w, area.h);
  // A scale remembered from a larger desktop is no use on a smaller one.
  if (is_window_scale(remembered)) return std::min(remembered, fits);
  return fits;
}

double stepped_window_scale(double current, int step, const WorkArea& area) {
  int index = 0;
  for (int i = 0; i < WINDOW_SCALE_COUNT; ++i)
    if (window_scales[i] <= current) index = i;
  const int wanted = std::clamp(index + step, 0, WINDOW_SCALE_COUNT - 1);
  if (step > 0 && !window_fits(window_scales[wanted], area.w, area.h)) return current;
  return window_scales[wanted];
}

PictureLayout window_layout(double scale) {
  const int w = SCREEN_WIDTH * halves(scale) / 2, h = SCREEN_HEIGHT * halves(scale) / 2;
  return {w, h, 0, 0, w, h, halves(scale) % 2 == 0};
}

PictureLayout fullscreen_layout(int screen_w, int screen_h, bool sharp_picture) {
  const int whole = std::max(1, std::min(screen_w / SCREEN_WIDTH, screen_h / SCREEN_HEIGHT));
  if (sharp_picture) {
    const int w = SCREEN_WIDTH * whole, h = SCREEN_HEIGHT * whole;
    return {screen_w, screen_h, std::max(0, (screen_w - w) / 2), std::max(0, (screen_h - h) / 2), w, h, true};
  }
  // The largest 4:3 picture the screen holds, centred; sharp when that is a whole scale.
  int w = screen_w, h = screen_w * SCREEN_HEIGHT / SCREEN_WIDTH;
  if (h > screen_h) {
    h = screen_h;
    w = screen_h * SCREEN_WIDTH / SCREEN_HEIGHT;
  }
  const bool sharp = w % SCREEN_WIDTH == 0 && h == w / SCREEN_WIDTH * SCREEN_HEIGHT;
  return {screen_w, screen_h, (screen_w - w) / 2, (screen_h - h) / 2, w, h, sharp};
}

WindowPlace centred_window(const PictureLayout& layout, const WorkArea& area) {
  // A window larger than the area keeps its title bar on the screen: it starts at the area's corner.
  return {area.x + std::max(0, (area.w - layout.window_w) / 2), area.y + std::max(0, (area.h - layout.window_h) / 2)};
}

void layout_to_game(const PictureLayout& layout, int window_x, int window_y, int& game_x, int& game_y) {
  // Floor division, so a pixel left of or above the picture is never game pixel 0.
  auto to_game = [](int from_picture, int picture_size, int game_size) {
    if (picture_size <= 0) return 0;
    const long long scaled = static_cast<long long>(from_picture) * game_size;
    const long long game = scaled >= 0 ? scaled / picture_size : -((-scaled + picture_size - 1) / picture_size);
    return static_cast<int>(std::clamp<long long>(game, 0, game_size - 1));
  };
  game_x = to_game(window_x - layout.x, layout.w, SCREEN_WIDTH);
  game_y = to_game(window_y - layout.y, layout.h, SCREEN_HEIGHT);
}
