// map_test_support.cpp -- helpers shared by the world map tests.
#include "map/map_test_support.h"

#include <cstdint>
#include <cstdio>
#include <sstream>

#include "map/random.h"
#include "support/headless.h"

#include <allegro.h>

// Helpers that let the world map tests build a map without drawing it and read the outcome back.
// build_graph runs the map steps on null bitmaps, and describe_map and road_count turn the result
// into text or a number. OwnedMap destroys its bitmap, if it has one.
OwnedMap::~OwnedMap() {
  if (bitmap) destroy_bitmap(bitmap);
}

void use_fixture_catalogue(const std::string& name) {
  reset_location_catalogue();
  load_location_catalogue(fixture_path("map/" + name));
}

void build_graph(WorldMap& map, int count, float min_distance) {
  map.site_count = count;
  map.choose_locations(count);
  map.place_sites(count, min_distance);
  map.triangulate();
  map.prune_to_tree([&map](int j, int k) {
    const Ridge* r = map.roads[j][k].ridge;
    if (r) draw_mountain_chain(nullptr, nullptr, int(r->x1), int(r->y1), int(r->x2), int(r->y2));
  });
}

// Tries r from 0 to 32767 and returns the smallest that fits, or -1 if none does: (0, 10, 5) gives
// 16384. The largest r makes 32767 * 32769 = 2^30 - 1, so with hi above lo the value hi itself
// gives -1.
int r_for(int lo, int hi, int value) {
  for (int r = 0; r <= 32767; ++r) {
    if (lo + static_cast<int64_t>(r) * 32769 * (hi - lo) / (int64_t(1) << 30) == value) return r;
  }
  return -1;
}

std::string describe_map(const WorldMap& map) {
  std::ostringstream out;
  out << "sites " << map.site_count << "\n";
  for (int i = 0; i < map.site_count; ++i) {
    const MapSite& s = map.sites[i];
    out << s.index << " " << s.name << " | kind " << s.kind << " at " << s.x << "," << s.y << "\n";
  }
  out << "roads " << road_count(map) << "\n";
  for (int a = 0; a < map.site_count; ++a) {
    for (int b = 0; b < a; ++b) {
      if (map.roads[a][b].road) out << a << "-" << b << "\n";
    }
  }
  return out.str();
}

int road_count(const WorldMap& map) {
  int roads = 0;
  for (int a = 0; a < map.site_count; ++a) {
    for (int b = 0; b < a; ++b) roads += map.roads[a][b].road;
  }
  return roads;
}
