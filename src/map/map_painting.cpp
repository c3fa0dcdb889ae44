// map_painting.cpp -- the map picture: background, mountain chains across removed roads,
// brown-edged Bezier trails for the roads, and the site icons on top.
#include <allegro.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <string>
#include <utility>

#include "map/random.h"
#include "map/world_map.h"
#include "media/media.h"

namespace {

constexpr const char* BACKGROUND_FILE = "map.jpg";
constexpr int ICON_SIZE = 64;
constexpr int SPRITE_WIDTH = 16, SPRITE_HEIGHT = 15, SPRITE_COUNT = 6;
constexpr int PIXELS_PER_SPRITE = 6;
constexpr int ROAD_BEND = 50;  // control points stray up to this far from the straight line

bool paintable(BITMAP* b) { return b && b->w > 0 && b->h > 0; }

// Blits between colour depths are not safe in Allegro; such a picture is left out.
bool can_copy(BITMAP* from, BITMAP* to) {
  return paintable(from) && paintable(to) && bitmap_color_depth(from) == bitmap_color_depth(to);
}

struct Bezier {
  double x[4], y[4];
  void at(double t, int& bx, int& by) const {
    const double u = 1 - t;
    const double w0 = u * u * u, w1 = 3 * t * u * u, w2 = 3 * t * t * u, w3 = t * t * t;
    bx = static_cast<int>(w0 * x[0] + w1 * x[1] + w2 * x[2] + w3 * x[3]);
    by = static_cast<int>(w0 * y[0] + w1 * y[1] + w2 * y[2] + w3 * y[3]);
  }
};

// The background file as it is now: which file, its size and its time; empty when it can't be seen.
std::string background_file_state() {
  struct stat file;
  if (stat(data_path(BACKGROUND_FILE).c_str(), &file) != 0) return "";
  return std::to_string(file.st_dev) + ':' + std::to_string(file.st_ino) + ':' + std::to_string(file.st_size) + ':' +
         std::to_string(file.st_mtim.tv_sec) + '.' + std::to_string(file.st_mtim.tv_nsec);
}

// The background picture decoded once for each file and colour format (decoding it took half of
// every map generation). Null when the file cannot be seen or does not decode to a whole 800×600
// picture: the map then loads it as before, and gets whatever the loader gives.
BITMAP* decoded_background() {
  static BITMAP* picture = nullptr;
  static std::string picture_key;
  const std::string state = background_file_state();
  if (state.empty()) return nullptr;
  const std::string key = state + ':' + std::to_string(get_color_depth()) + ':' + std::to_string(_rgb_r_shift_32) +
                          std::to_string(_rgb_b_shift_32);
  if (key != picture_key) {
    if (picture) destroy_bitmap(picture);
    picture = load_jpeg_for(data_path(BACKGROUND_FILE).c_str(), 0, SCREEN_PICTURE);
    picture_key = key;
  }
  const bool whole = picture && picture->w == MAP_WIDTH && picture->h == MAP_HEIGHT &&
                     bitmap_color_depth(picture) == get_color_depth();
  return whole ? picture : nullptr;
}

// A map is made for every game: a background that can't be used is told once for each state of
// its file (and each folder it is read from), not again at every map.
void report_unusable_background() {
  static std::string told;
  char folder[4096] = "";
  const std::string key = std::string(getcwd(folder, sizeof folder) ? folder : "") + '|' + data_path(BACKGROUND_FILE) +
                          '|' + background_file_state() + '|' + last_picture_problem();
  if (key == told) return;
  told = key;
  report_load_problem(data_path(BACKGROUND_FILE), 0, last_picture_problem(),
                      "the map is drawn on black, its sites found by pointing");
}

}  // namespace

void draw_road(BITMAP* dst, BITMAP* clean, int x0, int y0, int x1, int y1) {
  const int dx = x1 - x0, dy = y1 - y0;
  // The offsets are drawn one by one: their order is part of the map.
  const int r1 = random_int(-ROAD_BEND, ROAD_BEND);
  const int r2 = random_int(-ROAD_BEND, ROAD_BEND);
  const int r3 = random_int(-ROAD_BEND, ROAD_BEND);
  const int r4 = random_int(-ROAD_BEND, ROAD_BEND);
  const Bezier curve = {
      {double(x0), double(static_cast<int>(x0 + dx / 4.0) + r1),
       double(static_cast<int>(x0 + 3.0 * dx / 4.0) + r3), double(x1)},
      {double(y0), double(static_cast<int>(y0 + dy / 4.0) + r2),
       double(static_cast<int>(y0 + 3.0 * dy / 4.0) + r4), double(y1)},
  };
  // About one dot for every two pixels of the straight distance.
  const double step = 1.0 / (0.5 * std::sqrt(double(dx) * dx + double(dy) * dy));
  const bool visible = paintable(dst);
  const int outline = makecol(115, 41, 2);
  int bx, by;
  for (double t = 0; t < 1; t += step) {
    const int radius = 4 + random_index(2);
    curve.at(t, bx, by);
    if (visible) circlefill(dst, bx, by, radius, outline);
  }
  // The middle shows the bare ground again, clearing any mountain the road runs over.
  for (double t = 0; t < 1; t += step) {
    curve.at(t, bx, by);
    const int ground = clean ? getpixel(clean, bx, by) : outline;
    const int radius = 2 + random_index(2);
    if (visible) circlefill(dst, bx, by, radius, ground);
  }
}

void draw_mountain_chain(BITMAP* dst, BITMAP* strip, int x0, int y0, int x1, int y1) {
  const int dx = x1 - x0, dy = y1 - y0;
  const int sprites = static_cast<int>(std::sqrt(double(dx) * dx + double(dy) * dy) / PIXELS_PER_SPRITE);
  const bool visible = can_copy(strip, dst);
  for (int n = 0; n < sprites; ++n) {
    const float t = static_cast<float>(random_unit());
    const int f = random_index(SPRITE_COUNT);
    const int g = random_int(-10, 20);
    const int jy = random_int(-10, 10);
    const int jx = random_int(-10, 10);
    const int side = g + 16;
    const int half = g / 2 + 8;
    const int x = static_cast<int>(jx + (x0 + dx * t - half));
    const int y = static_cast<int>(jy + (y0 + dy * t - half));
    // A strip too small for this sprite leaves it out.
    if (visible && SPRITE_WIDTH * (f + 1) <= strip->w && SPRITE_HEIGHT <= strip->h)
      masked_stretch_blit(strip, dst, SPRITE_WIDTH * f, 0, SPRITE_WIDTH, SPRITE_HEIGHT, x, y, side, side);
  }
}

void draw_site_icons(BITMAP* dst, const MapSite* sites, int count) {
  for (int i = 0; i < count; ++i) {
    const int kind = sites[i].kind;
    if (kind < 0 || kind >= static_cast<int>(location_icons.size())) continue;
    BITMAP* strip = location_icons[kind];
    if (!strip) continue;
    const int frame = strip->w > ICON_SIZE ? random_index(strip->w / ICON_SIZE) : 0;
    if (can_copy(strip, dst))
      masked_blit(strip, dst, ICON_SIZE * frame, 0, sites[i].x - ICON_SIZE / 2, sites[i].y - ICON_SIZE / 2,
                  ICON_SIZE, ICON_SIZE);
  }
}

void prepare_map_background() { decoded_background(); }

void WorldMap::reserve_picture() {
  if (reserved_picture) return;
  reserved_picture = create_bitmap(MAP_WIDTH, MAP_HEIGHT);
  if (reserved_picture) clear_bitmap(reserved_picture);
}

BITMAP* WorldMap::start_picture() {
  ++picture_serial;
  if (!bitmap) std::swap(bitmap, reserved_picture);
  if (BITMAP* background = decoded_background()) {
    // The last map's picture is painted over whole: a new one would cost its memory afresh.
    const bool reusable = bitmap && bitmap->w == MAP_WIDTH && bitmap->h == MAP_HEIGHT &&
                          bitmap_color_depth(bitmap) == bitmap_color_depth(background);
    if (!reusable) {
      if (bitmap) destroy_bitmap(bitmap);
      bitmap = create_bitmap(MAP_WIDTH, MAP_HEIGHT);
    }
    if (bitmap) {
      blit(background, bitmap, 0, 0, 0, 0, MAP_WIDTH, MAP_HEIGHT);
      return background;  // the untouched copy the road painter reads; finish_picture keeps it
    }
  }
  if (bitmap) destroy_bitmap(bitmap);
  bitmap = load_jpeg_for(data_path(BACKGROUND_FILE).c_str(), 0, SCREEN_PICTURE);
  if (!paintable(bitmap)) report_unusable_background();
  BITMAP* clean = create_bitmap(MAP_WIDTH, MAP_HEIGHT);
  if (clean) {
    clear_bitmap(clean);
    if (can_copy(bitmap, clean)) blit(bitmap, clean, 0, 0, 0, 0, MAP_WIDTH, MAP_HEIGHT);
  }
  return clean;
}

void WorldMap::paint_chain(int j, int k) {
  const Ridge* ridge = roads[j][k].ridge;
  if (ridge)
    draw_mountain_chain(bitmap, mountain_strip, static_cast<int>(ridge->x1), static_cast<int>(ridge->y1),
                        static_cast<int>(ridge->x2), static_cast<int>(ridge->y2));
}

// Each road runs from the higher-numbered site to the lower one.
void WorldMap::paint_roads(BITMAP* clean) {
  const int n = used_sites();
  for (int a = 0; a < n; ++a) {
    for (int b = 0; b < a; ++b) {
      if (roads[a][b].road) draw_road(bitmap, clean, sites[a].x, sites[a].y, sites[b].x, sites[b].y);
    }
  }
}

void WorldMap::finish_picture(BITMAP* clean) {
  draw_site_icons(bitmap, sites, used_sites());
  if (clean && clean != decoded_background()) destroy_bitmap(clean);
}
