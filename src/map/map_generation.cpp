// map_generation.cpp -- a new world map: places chosen from the catalogue, scattered apart, joined
// by roads thinned to a tree, then painted. Every random number is drawn in a fixed order.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "map/random.h"
#include "map/world_map.h"
#include "media/media.h"

namespace {

constexpr const char* CATALOGUE_FILE = "maplocs.xml";
constexpr int LOCATION_DRAWS = 100;
// Two sites on one spot would hide each other, whatever spacing was asked for.
constexpr float SMALLEST_SPACING = 1.0f;

bool name_in_use(const MapSite* sites, int used, const std::string& name) {
  for (int i = 0; i < used; ++i) {
    if (sites[i].name == name) return true;
  }
  return false;
}

}  // namespace

void load_map_resources() {
  if (location_catalogue.empty()) load_location_catalogue(data_path(CATALOGUE_FILE).c_str());
  prepare_map_background();
}

bool WorldMap::generate(int count, float min_distance) {
  asked_count = count;
  asked_min_distance = min_distance;
  made_from_random = random_state();
  BITMAP* clean = start_picture();
  site_count = std::min(count, MAX_SITES);
  if (location_catalogue.empty()) load_location_catalogue(data_path(CATALOGUE_FILE).c_str());
  printf("allLocs size %d\n", static_cast<int>(location_catalogue.size()));
  if (location_catalogue.empty() || site_count < 1) {
    printf("ERR! No places to put on a map\n");
    report_load_problem(data_path(CATALOGUE_FILE), 0, "no place could be read", "no map can be made, so no game can start",
                        LoadSeverity::CannotStart);
    site_count = 0;
    choose_locations(0);
    clear_roads();
    finish_picture(clean);
    return false;
  }
  choose_locations(site_count);
  place_sites(site_count, min_distance);
  triangulate();
  prune_to_tree([this](int j, int k) { paint_chain(j, k); });
  paint_roads(clean);
  finish_picture(clean);
  return true;
}

// Names repeat only when 100 draws in a row hit names already on the map.
void WorldMap::choose_locations(int count) {
  count = std::clamp(count, 0, MAX_SITES);
  if (location_catalogue.empty()) count = 0;
  const int size = static_cast<int>(location_catalogue.size());
  for (int i = 0; i < count; ++i) {
    int c = 0;
    for (int draw = 0; draw < LOCATION_DRAWS; ++draw) {
      c = random_index(size);
      if (!name_in_use(sites, i, location_catalogue[c].name)) break;
    }
    sites[i] = location_catalogue[c];
    sites[i].x = sites[i].y = 0;
    sites[i].index = i;
    sites[i].explored = 0;
  }
  // Slots past the map hold nothing, so a stale reference into them finds an empty site.
  for (int i = count; i < MAX_SITES; ++i) sites[i] = Location{};
}

void WorldMap::place_sites(int count, float min_distance) {
  count = std::clamp(count, 0, MAX_SITES);
  min_distance = std::max(min_distance, SMALLEST_SPACING);
  placement_restarts = 0;
  placement_fallbacks = 0;
  int first = 0;
  while (!place_sites_from(first, count, min_distance, placement_restarts >= PLACEMENT_RESTARTS)) {
    ++placement_restarts;
    first = 1;  // site 0 always fits; the ones after it boxed themselves in
  }
}

// False when one site found no free position in its draws; with accept_best it takes the draw
// farthest from the sites already placed instead, so placement always ends.
bool WorldMap::place_sites_from(int first, int count, float min_distance, bool accept_best) {
  for (int i = first; i < count; ++i) {
    double best_gap = -1.0;
    int best_x = SITE_MIN_X, best_y = SITE_MIN_Y;
    bool placed = false;
    for (int draw = 0; draw < PLACEMENT_DRAWS_PER_SITE && !placed; ++draw) {
      const int x = random_int(SITE_MIN_X, SITE_END_X);
      const int y = random_int(SITE_MIN_Y, SITE_END_Y);
      double gap = std::numeric_limits<double>::infinity();
      for (int k = 0; k < i; ++k) {
        const double dx = x - sites[k].x, dy = y - sites[k].y;
        gap = std::min(gap, std::sqrt(dx * dx + dy * dy));
      }
      placed = gap >= min_distance;
      if (placed || gap > best_gap) {
        best_gap = gap;
        best_x = x;
        best_y = y;
      }
    }
    if (!placed) {
      if (!accept_best) return false;
      ++placement_fallbacks;
    }
    sites[i].x = best_x;
    sites[i].y = best_y;
  }
  return true;
}
